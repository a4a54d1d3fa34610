// SoundFade against the real sound engine (mixed by hand, no device) and a sound resource of
// the Game's table: the fade at start, the end handling once the engine's ramp is over, a
// sound that is not playing, and a name the Game does not know.
#include "EffectTestSupport.h"

#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/SoundChannel.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Foundation/Sound/SoundSource.h"

#include "fixtures/AudioFixtures.h"

#include <algorithm>

namespace ZYL::Fixtures {
namespace {

// Loads a written wave file through a ResourceManager rooted at its temp folder, makes the
// fixture's engine the global one and enters the sound in the Game's table as "tone", so the
// effect's "Sound name" finds it through GetSound.
class SoundFadeEffect : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        const auto file = WriteTempFile("fadetone.wav", MakeWave({.samples = DistinctSamples(4410, 2)}));
        const String root = file.parent_path().string() + "/";
        manager = std::make_unique<ResourceManager>(root);
        manager->SetDataRoot(root);
        GlobalSoundEngine = &engine;
        // The 0.3 given here is the volume a negative volume in the effect stands for, as the
        // negative-volume test shows.
        tone = manager->GetSound("fadetone.wav", InternString("tone"), {0.3f, 0, false, false});
        soundTable.sounds["tone"] = tone.Get();
    }
    void TearDown() override {
        // The sound handle is dropped before the manager that loaded it is destroyed, and the
        // global engine pointer is cleared before the fixture's engine goes away.
        tone = {};
        manager.reset();
        GlobalSoundEngine = nullptr;
        EffectTest::TearDown();
    }

    // Fades from 1.0 to 0.2 in 0.1 s; atEnd indexes AtEndWords for the word the "At end" parameter
    // takes.
    SoundFade* AddFade(const char* name, int32_t atEnd) {
        auto* fade = Add<SoundFade>("SoundFade", name);
        box.SetEffectParam(name, "Sound name", Property("tone"));
        box.SetEffectParam(name, "At end", Property(AtEndWords[atEnd]));
        box.SetEffectParam(name, "Start volume", Property(1.0));
        box.SetEffectParam(name, "End volume", Property(0.2));
        box.SetEffectParam(name, "In time", Property(0.1));
        return fade;
    }
    // The channel the sound's source opened last, or null while the sound has no source because it
    // was never played.
    SoundChannel* Channel() const {
        return tone->GetSource() ? tone->GetSource()->GetLastChannel() : nullptr;
    }
    bool Fading() const { return Channel() && (Channel()->GetFlags() & ChannelFading); }
    // Mixes callbacks until the ramp is over (a fade of 0.1 s takes a handful).
    void MixUntilTheFadeEnds() {
        // 2048 16-bit samples, 4096 bytes per callback; after 50 callbacks the assertion fails the
        // test rather than looping on.
        std::vector<int16_t> out(2048);
        for (int i = 0; i < 50 && Fading(); ++i)
            SoundEngine::MixAudio(&engine, reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
        ASSERT_FALSE(Fading());
    }

    SoundEngine engine;
    std::unique_ptr<ResourceManager> manager;
    ResourcePtr<Resource::Sound> tone;
};

TEST_F(SoundFadeEffect, TheEndIsHandledOnceTheEnginesRampIsOver) {
    struct Case {
        int32_t atEnd;
        float volume; // right after the update that handled the end
        float target; // of the fade it may have started
        bool fading;
        Ended ends;
    };
    // Stop keeps 0.2 and ends; Reverse starts a ramp back to 1.0 and keeps running; Restart puts
    // 1.0 back and ramps to 0.2 again; Reset puts 1.0 back with no ramp and ends.
    const Case cases[] = {
        {AtEndStop, 0.2f, 0.2f, false, {"Stop"}},
        {AtEndReverse, 0.2f, 1.0f, true, {}},
        {AtEndRestart, 1.0f, 0.2f, true, {}},
        {AtEndReset, 1.0f, 0.2f, false, {"Reset"}},
    };
    for (const Case& c : cases) {
        const char* name = AtEndWords[c.atEnd]; // the effect is named after its end handling
        tone->Play("sounds", true, false, 0.0f, 0.5f);
        auto* fade = AddFade(name, c.atEnd);
        box.StartEffect(name);
        EXPECT_FLOAT_EQ(Channel()->GetVolume(), 1.0f) << "the start volume at once";
        EXPECT_FLOAT_EQ(Channel()->GetTargetVolume(), 0.2f);
        EXPECT_TRUE(Fading());
        // The effect waits on the channel's fade flag, not on its own clock, so 0.05 s of the 0.1
        // s passes with no end.
        EXPECT_EQ(Tick(0.05), Ended{}) << name << ": nothing while the engine fades";
        MixUntilTheFadeEnds();
        EXPECT_FLOAT_EQ(Channel()->GetVolume(), 0.2f);
        EXPECT_EQ(Tick(0.05), c.ends) << name;
        EXPECT_FLOAT_EQ(Channel()->GetVolume(), c.volume) << name;
        EXPECT_FLOAT_EQ(Channel()->GetTargetVolume(), c.target) << name;
        EXPECT_EQ(Fading(), c.fading) << name;
        // Started stays true just when no end was raised.
        EXPECT_EQ(fade->Started, c.ends.empty()) << name;
        // Stopped, drained and silenced so the next case plays from a fresh channel with no stale
        // end.
        box.StopEffect(name);
        Tick(0.0);
        tone->Stop(0.0f);
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SoundFadeEffect, ReverseSwapsTheVolumesForEachLeg) {
    tone->Play("sounds", true, false, 0.0f, 0.5f);
    auto* fade = AddFade("fade", AtEndReverse);
    box.StartEffect("fade");
    // Each leg is a ramp followed by the update that sees it over and swaps the ends: 1 to 0.2,
    // then 0.2 to 1, then 1 to 0.2, leaving the ends at 0.2 and 1.0 for the next ramp.
    for (int leg = 0; leg < 3; ++leg) {
        MixUntilTheFadeEnds();
        Tick(0.1);
    }
    EXPECT_EQ(fade->StartValue, 0.2);
    EXPECT_EQ(fade->EndValue, 1.0);
    EXPECT_FLOAT_EQ(Channel()->GetTargetVolume(), 1.0f);
    // The swap is written back into the effect's parameters as well.
    EXPECT_EQ(box.GetEffectParam("fade", "Start volume").GetNumber(), 0.2);
}

TEST_F(SoundFadeEffect, ASoundThatIsNotPlayingEndsInsideStart) {
    auto* fade = AddFade("fade", AtEndStop);
    box.StartEffect("fade");
    EXPECT_FALSE(fade->Started) << "no channel, so no fade: the end is handled in the first update";
    EXPECT_EQ(Tick(0.0), Ended{"fade"});
    EXPECT_EQ(tone->GetSource(), nullptr) << "a sound without data is left alone";
}

TEST_F(SoundFadeEffect, ANegativeVolumeIsTheSoundsDefaultVolume) {
    tone->Play("sounds", true, false, 0.0f, 0.5f);
    AddFade("fade", AtEndStop);
    box.SetEffectParam("fade", "Start volume", Property(-1.0));
    // A start volume of -1 means the sound's own volume, 0.3.
    box.StartEffect("fade");
    EXPECT_FLOAT_EQ(Channel()->GetVolume(), 0.3f);
    // Set after the start: the channel is at 0.3 once the end is handled, so the end volume is
    // read again then, and -1 again means 0.3.
    box.SetEffectParam("fade", "End volume", Property(-1.0));
    MixUntilTheFadeEnds();
    EXPECT_EQ(Tick(0.1), Ended{"fade"});
    EXPECT_FLOAT_EQ(Channel()->GetVolume(), 0.3f);
}

TEST_F(SoundFadeEffect, ANameTheGameDoesNotKnowWarnsOnceAndEnds) {
    auto* fade = AddFade("fade", AtEndRestart);
    box.SetEffectParam("fade", "Sound name", Property("nope"));
    box.StartEffect("fade");
    EXPECT_FALSE(fade->Started);
    for (int i = 0; i < 3; ++i)
        Tick(0.1);
    EXPECT_EQ(std::count_if(Warnings().begin(), Warnings().end(),
                            [](const std::string& w) {
                                return w.find("Could not find sound `nope`") != std::string::npos;
                            }),
              1);
    // One miss over the start and three updates: the name is looked up once.
    EXPECT_EQ(soundTable.misses, 1);
    EXPECT_EQ(tone->GetSource(), nullptr) << "no other sound is touched";
}

TEST_F(SoundFadeEffect, WithoutAGameNoSoundIsKnown) {
    // With no Game services there is no table, and the sound is reported unknown.
    SetGameServices(nullptr);
    auto* fade = AddFade("fade", AtEndStop);
    box.StartEffect("fade");
    EXPECT_FALSE(fade->Started);
    EXPECT_TRUE(Warned("Could not find sound `tone`"));
}

} // namespace
} // namespace ZYL::Fixtures

// Sound resources through the resource manager: preloading and states, playing (unique sounds
// too), stopping, fading, the playing test, freeing and the load failure.
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "fixtures/AudioFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ZYL {
namespace {

using Resource::Sound;

// An engine without a device (the test mixes by hand) behind a manager whose data root holds
// the generated sound files.
class SoundResource : public testing::Test {
protected:
    // Writes 1000 stereo frames of distinct values as a WAVE file and 20000 stereo frames of a 440
    // Hz tone as Ogg Vorbis. The data root is then taken from the WAVE file's folder.
    void SetUp() override {
        const auto wave = Fixtures::WriteTempFile(
            "click.wav", Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(1000, 2)}));
        Fixtures::WriteTempFile(
            "theme.ogg", Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(20000, 2, 44100, 440.0, 9000.0)));
        root = wave.parent_path().string() + "/";
        manager = std::make_unique<ResourceManager>(root);
        manager->SetDataRoot(root);
        // Resources reach the engine through this global. TearDown resets the manager before
        // clearing it, so sounds are released while the pointer is still valid.
        GlobalSoundEngine = &engine;
    }
    void TearDown() override {
        manager.reset();
        GlobalSoundEngine = nullptr;
    }
    // The file name doubles as the interned sound name.
    ResourcePtr<Sound> Get(const char* file, SoundOptions options = {}) {
        return manager->GetSound(file, InternString(file), options);
    }
    // count is in 16-bit values while MixAudio takes bytes, hence count * 2. Mix(400) passes 800
    // bytes and moves a channel to position 400.
    void Mix(uint32_t count = 4096) {
        std::vector<int16_t> out(count);
        SoundEngine::MixAudio(&engine, reinterpret_cast<uint8_t*>(out.data()), int(count * 2));
    }

    String root;
    SoundEngine engine;
    std::unique_ptr<ResourceManager> manager;
};

TEST_F(SoundResource, GetSoundKeepsTheNameAndOptionsItWasCreatedWith) {
    // Options read as default volume, streaming behavior, unique, preload. The second get differs
    // in case, name and options, yet returns the same object with two references. The first call's
    // name and options are kept, and the path is stored in lower case under the data root.
    auto first = manager->GetSound("Click.WAV", InternString("click"), {0.4f, 2, true, false});
    auto second = manager->GetSound("click.wav", InternString("other"), {0.9f, 1, false, true});
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(first->GetTypeBit(), 8u);
    EXPECT_EQ(first->GetName(), root + "click.wav");
    EXPECT_STREQ(first->GetSoundName(), "click");
    EXPECT_FLOAT_EQ(first->GetDefaultVolume(), 0.4f);
    EXPECT_EQ(first->GetStreamingBehavior(), 2);
    EXPECT_TRUE(first->IsUnique());
    EXPECT_FALSE(first->IsPreloaded());
}

TEST_F(SoundResource, APreloadedSoundLoadsItsSourceWhenLoadingIsRequested) {
    auto sound = Get("click.wav", {1.0f, 0, false, true});
    EXPECT_EQ(sound->GetSource(), nullptr);
    // A synchronous request of an unloaded sound makes the source but leaves the state.
    sound->Request(Resource::LevelSynchronous);
    ASSERT_NE(sound->GetSource(), nullptr);
    EXPECT_EQ(sound->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(manager->GetLoadedBytes(), sound->GetSource()->GetMemorySize());
    // 1000 stereo frames of 16-bit values: 1000 × 2 × 2 = 4000 bytes of samples on top of the
    // source object itself.
    EXPECT_EQ(sound->GetSource()->GetMemorySize(), sizeof(SoundSource) + 4000u);

    // Queued through the loader thread: ready, with a source.
    auto queued = Get("theme.ogg", {1.0f, 1, false, true});
    // The loader thread has to run for a normal-level request to finish. The poll below waits at
    // most 6000 × 10 ms = 60 s.
    manager->ResumeLoaderThread();
    queued->Request(Resource::LevelNormal);
    for (int i = 0; i < 6000 && queued->GetState() != Resource::StateReady; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(queued->GetState(), Resource::StateReady);
    ASSERT_NE(queued->GetSource(), nullptr);
    // Streaming behavior 1 leads to a streaming source.
    EXPECT_TRUE(queued->GetSource()->IsStreaming());
}

TEST_F(SoundResource, ASoundWithoutPreloadGetsItsSourceAtTheFirstPlay) {
    auto sound = Get("click.wav");
    // Without preload, even a synchronous request creates no source and counts no bytes. The
    // source appears at the first Play.
    sound->Request(Resource::LevelSynchronous);
    EXPECT_EQ(sound->GetSource(), nullptr);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    // Play takes the group, looping, paused, fade-in time and volume.
    sound->Play("sounds", false, false, 0.0f, 0.5f);
    ASSERT_NE(sound->GetSource(), nullptr);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_GT(manager->GetLoadedBytes(), 0u);
}

TEST_F(SoundResource, PlayWithANegativeVolumeUsesTheDefaultVolume) {
    auto sound = Get("click.wav", {0.3f, 0, false, false});
    // A volume of -1 falls back to the default of 0.3, and looping sets ChannelLooping on the new
    // channel.
    sound->Play("music", true, false, 0.0f, -1.0f);
    SoundChannel* channel = sound->GetSource()->GetLastChannel();
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.3f);
    EXPECT_STREQ(channel->GetGroup()->GetName().c_str(), "music");
    EXPECT_FLOAT_EQ(channel->GetPan(), 0.0f);
    EXPECT_TRUE(channel->GetFlags() & ChannelLooping);
    // A negative target in FadeTo likewise resolves to the default volume.
    sound->FadeTo(-1.0f, 1.0f);
    EXPECT_FLOAT_EQ(channel->GetTargetVolume(), 0.3f);
    sound->Play("music", false, false, 0.0f, 0.8f);
    EXPECT_EQ(sound->GetSource()->GetChannels().size(), 2u); // not unique: a second channel
}

TEST_F(SoundResource, AUniqueSoundThatIsAudibleOnlyTakesTheNewValues) {
    auto sound = Get("click.wav", {1.0f, 0, true, false});
    sound->Play("sounds", false, false, 0.0f, 0.5f);
    SoundChannel* channel = sound->GetSource()->GetLastChannel();
    // Mixing 400 values moves the channel to position 400 before the second Play.
    Mix(400);
    engine.FadeChannels({channel}, 0.2f, 1.0f);
    // Unique and still audible: the same channel keeps its position and running fade. It only
    // takes the new volume and looping, and the 2.0 fade-in is not applied.
    sound->Play("sounds", true, false, 2.0f, 0.9f);
    EXPECT_EQ(sound->GetSource()->GetChannels().size(), 1u);
    EXPECT_EQ(sound->GetSource()->GetLastChannel(), channel);
    EXPECT_EQ(channel->GetPosition(), 400u); // not restarted
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.9f);
    EXPECT_FLOAT_EQ(channel->GetTargetVolume(), 0.2f); // the running fade goes on, no fade-in
    EXPECT_EQ(channel->GetFadeSteps(), 44);
    EXPECT_TRUE(channel->GetFlags() & ChannelLooping);
    sound->Play("sounds", true, true, 0.0f, 0.9f); // the paused flag is applied
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundResource, AUniqueSoundWhoseChannelEndedStartsAgainFromTheBeginning) {
    auto sound = Get("click.wav", {1.0f, 0, true, false});
    sound->Play("sounds", false, false, 0.0f, 1.0f);
    // Two mixes of 4096 values (8192 in all) exceed the clip's 2000 values, so the channel has
    // ended. The next Play restarts it at position 0.
    Mix(4096);
    Mix(4096);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play("sounds", false, false, 0.0f, 1.0f);
    ASSERT_EQ(sound->GetSource()->GetChannels().size(), 1u);
    EXPECT_EQ(sound->GetSource()->GetLastChannel()->GetPosition(), 0u);
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(SoundResource, IsPlayingIsFalseForPausedStoppedAndUnloadedSounds) {
    auto sound = Get("click.wav");
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play("sounds", true, true, 0.0f, 1.0f);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play("sounds", true, false, 0.0f, 1.0f);
    EXPECT_TRUE(sound->IsPlaying());
    // A stop with a 0.5 fade still counts as playing. Only a stop with zero time ends it, leaving
    // no channel mixed.
    sound->Stop(0.5f);
    EXPECT_TRUE(sound->IsPlaying()); // fading out
    sound->Stop(0.0f);
    EXPECT_FALSE(sound->IsPlaying());
    for (SoundChannel* channel : sound->GetSource()->GetChannels())
        EXPECT_FALSE(channel->IsMixed());
}

TEST_F(SoundResource, UnloadingDestroysTheSourceAndItsChannels) {
    auto sound = Get("click.wav", {1.0f, 0, false, true});
    sound->Request(Resource::LevelSynchronous);
    sound->Play("sounds", true, false, 0.0f, 1.0f);
    std::vector<SoundChannel*> all;
    EXPECT_EQ(engine.GetAllChannels(all), 1);
    // Unloading removes the source, its byte count, the engine's source entry and every one of its
    // channels.
    EXPECT_EQ(sound->Unload(), 0);
    EXPECT_EQ(sound->GetSource(), nullptr);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    EXPECT_TRUE(engine.GetSources().empty());
    all.clear();
    EXPECT_EQ(engine.GetAllChannels(all), 0);
    // Stop, fade and the playing test do nothing without a source.
    sound->Stop(0.0f);
    sound->FadeTo(0.5f, 1.0f);
    EXPECT_FALSE(sound->IsPlaying());
    // Dropping the last reference unloads too; a later get returns the same object.
    Sound* raw = sound.Get();
    // Play recreates the source; dropping the last reference then unloads it again. The manager
    // keeps the object, so a later get returns the same pointer.
    sound->Play("sounds", true, false, 0.0f, 1.0f);
    sound.Reset();
    EXPECT_EQ(raw->GetSource(), nullptr);
    EXPECT_EQ(Get("click.wav").Get(), raw);
}

TEST_F(SoundResource, AMissingFileIsAFatalReport) {
    auto sound = Get("missing.ogg", {1.0f, 0, false, true});
    // The death test expects exit code 3 and a message naming the file inside braces.
    EXPECT_EXIT(sound->Request(Resource::LevelSynchronous), testing::ExitedWithCode(3),
                "Could not load sound \\{.*missing.ogg\\}");
    const auto bad =
        Fixtures::WriteTempFile("bad.wav", Fixtures::MakeWave({.rate = 200000, .samples = {1, 2}}));
    auto refused = Get("bad.wav");
    EXPECT_EXIT(refused->Play("sounds", false, false, 0.0f, 1.0f), testing::ExitedWithCode(3),
                "Could not load sound \\{.*bad.wav\\}");
}

} // namespace
} // namespace ZYL

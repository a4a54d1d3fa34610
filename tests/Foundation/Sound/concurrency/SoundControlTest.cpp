// Control calls on the main thread against the mixer running on SDL's audio thread.
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "fixtures/AudioFixtures.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>

namespace ZYL {
namespace {

using Fixtures::Bytes;

// The disk driver writing to /dev/null without a delay runs the callback back to back, so the
// mixer and the control calls overlap as much as they can.
class SoundControl : public testing::Test {
protected:
    // SDL picks its audio driver from these variables when the audio subsystem starts, so they
    // must be set before SDL_InitSubSystem; the overwrite flag 1 replaces any value inherited from
    // the shell.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // The engine is started only after SDL audio is up, and a zero device stops the test here
        // rather than letting every later call run against no mixer.
        engine.StartSoundEngine();
        ASSERT_NE(engine.GetDevice(), 0u);
    }
    // Teardown runs in reverse order of setup, so the engine stops its device while SDL's audio
    // subsystem still exists.
    void TearDown() override {
        engine.StopSoundEngine();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Every source reads the fixture bytes through its own stream; sources made here are only ever
    // released through engine.DestroySource.
    SoundSource* Load(const Bytes& bytes, int32_t behavior) {
        return engine.CreateSource(Fixtures::StreamOver(bytes), "test", behavior);
    }
    // Bounded wait for a condition that the audio thread makes true.
    template <typename Condition> bool WaitFor(Condition condition) {
        // The bound is 60000 checks with a 1 ms sleep between them, so at least a minute. A
        // condition that already holds returns at once, and a timeout returns false so the
        // caller's ASSERT fails instead of the test hanging.
        for (int i = 0; i < 60000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    SoundEngine engine;
};

// The test passes when 400 random control calls neither crash nor deadlock against the live mixer
// and everything can still be stopped and purged at the end.
TEST_F(SoundControl, EveryControlCallAgainstTheRunningMixer) {
    const Bytes shortWave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(500, 2)});
    const Bytes longWave =
        Fixtures::MakeWave({.channels = 1, .rate = 22050, .samples = Fixtures::DistinctSamples(40000, 1)});
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(30000, 2, 44100, 440.0, 9000.0));

    // The Ogg channel is started before the random calls, and the test waits until its position
    // moves, so every later call races a mixer that is really consuming data.
    SoundChannel* music = Load(ogg, StreamAlways)->Play("music", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    const uint32_t before = music->GetPosition();
    ASSERT_TRUE(WaitFor([&] { return music->GetPosition() != before; })); // the mixer runs

    // A fixed seed gives the same sequence of calls on every run, so a failing interleaving of
    // calls can be repeated.
    std::mt19937 random(42);
    std::vector<SoundSource*> sources;
    for (int round = 0; round < 400; ++round) {
        // Twelve outcomes, each taken about one time in twelve; cases 1 and 2 share a body, so
        // plays come up about twice as often as the others.
        switch (random() % 12) {
        case 0:
            // random() % 3 passes behaviors 0, 1 and 2, and the choice between waves mixes a short
            // and a long buffer.
            sources.push_back(Load(random() % 2 ? shortWave : longWave, int32_t(random() % 3)));
            break;
        case 1:
        case 2:
            // Every index draw is guarded by a non-empty check, because random() % 0 is undefined.
            if (!sources.empty())
                sources[random() % sources.size()]->Play(random() % 2 ? "sounds" : "music", random() % 2,
                                                         random() % 4 == 0, float(random() % 3) * 0.05f,
                                                         float(int(random() % 21) - 10) / 10.0f, 0.0, 0.8f);
            break;
        case 3:
            if (!sources.empty()) {
                SoundSource* source = sources[random() % sources.size()];
                // The fade and the pause hit the same channel list back to back, so the audio
                // thread can meet two pending changes on one channel.
                engine.FadeChannels(source->GetChannels(), float(random() % 10) / 10.0f, 0.05f);
                engine.PauseChannels(source->GetChannels(), random() % 2, 0.02f);
            }
            break;
        case 4:
            if (!sources.empty())
                if (SoundChannel* last = sources[random() % sources.size()]->GetLastChannel()) {
                    // The seek fraction runs from 0.00 to 0.99, and the stop is either faded over
                    // 0.05 or immediate. The IsMixed result is dropped; the call is there only to
                    // read state the mixer is writing.
                    last->Seek(double(random() % 100) / 100.0);
                    last->Stop(random() % 2 ? 0.05f : 0.0f);
                    (void)last->IsMixed();
                }
            break;
        case 5:
            // Both a named group and nullptr are passed, with volumes 0.0 to 0.9.
            engine.SetGroupVolume(random() % 2 ? "sounds" : nullptr, float(random() % 10) / 10.0f);
            break;
        case 6:
            engine.SuspendGroup(random() % 2 ? "sounds" : nullptr);
            break;
        case 7:
            engine.ResumeSuspended();
            break;
        case 8:
            // Only the "sounds" group is stopped, so music channels, including the first one, keep
            // running through the rest of the rounds.
            engine.StopGroup("sounds");
            break;
        case 9:
            engine.PurgeStoppedChannels();
            break;
        case 10:
            if (!sources.empty()) {
                const size_t index = random() % sources.size();
                // The pointer is erased right after it is destroyed, so later draws only pick live
                // sources. The long cast is there for iterator arithmetic.
                engine.DestroySource(sources[index]);
                sources.erase(sources.begin() + long(index));
            }
            break;
        case 11: {
            std::vector<SoundChannel*> all;
            // The mixer can stop any of these channels between GetAllChannels and GetFlags; only
            // the flags are read.
            engine.GetAllChannels(all);
            for (SoundChannel* channel : all)
                (void)channel->GetFlags();
            break;
        }
        }
        // Rounds 0, 50, …, 350 sleep for 1 ms, eight pauses in all, so audio callbacks also run
        // between bursts of calls and not only alongside them.
        if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Everything stops and can be purged while the mixer keeps running.
    engine.StopGroup(nullptr);
    // After every group is stopped, the purge must leave zero channels, including the looping
    // music started at the top.
    engine.PurgeStoppedChannels();
    std::vector<SoundChannel*> all;
    EXPECT_EQ(engine.GetAllChannels(all), 0);
    // Pausing and resuming the device with no channels left must return while the audio thread is
    // still running.
    engine.SetDevicePaused(true);
    engine.SetDevicePaused(false);
}

// A missing Ogg page makes decoding fail partway through; the channel must stop being mixed on its
// own, with a report left queued for the main thread.
TEST_F(SoundControl, ABrokenStreamStopsOnTheAudioThreadAndWaitsForTheMainThread) {
    const Bytes ogg = Fixtures::OggVorbisWithMissingPage();
    SoundChannel* channel = Load(ogg, StreamAlways)->Play("music", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    ASSERT_TRUE(WaitFor([&] { return !channel->IsMixed(); }));
    // A report still pending shows the audio thread queued the failure and did not handle it
    // itself.
    EXPECT_TRUE(engine.HasPendingReport());
    // A position short of the source length shows that the stop came from the broken page and not
    // from playback reaching the end.
    EXPECT_LT(channel->GetPosition(), channel->GetSource()->GetLength());
}

TEST_F(SoundControl, PreloadedSoundsLoadOnTheLoaderThreadWhilePlaysLoadUrgently) {
    const Bytes wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(3000, 2)});
    const Bytes ogg = Fixtures::EncodeOggVorbis(1, 22050, Fixtures::Tone(6000, 1, 22050, 440.0, 9000.0));
    std::vector<std::string> names;
    std::string root;
    for (int i = 0; i < 24; ++i) {
        names.push_back("sound" + std::to_string(i) + (i % 2 ? ".ogg" : ".wav"));
        // Every file lands in the same temporary folder, so root is simply overwritten on each
        // pass and ends with a slash for joining names. Odd indexes get the Ogg bytes and even
        // ones the wave.
        root = Fixtures::WriteTempFile(names.back(), i % 2 ? ogg : wave).parent_path().string() + "/";
    }
    // The manager is given the fixture's engine through this global, and the global is cleared at
    // the end so no later test sees a pointer to an engine that no longer exists.
    GlobalSoundEngine = &engine;
    auto manager = std::make_unique<ResourceManager>(root);
    manager->SetDataRoot(root);
    // The loader thread is resumed before any request, so it competes with the plays below.
    manager->ResumeLoaderThread();

    std::vector<ResourcePtr<Resource::Sound>> sounds;
    for (int i = 0; i < 24; ++i) {
        // The second field cycles through 0, 1 and 2 across the 24 sounds.
        sounds.push_back(manager->GetSound(names[size_t(i)], InternString(names[size_t(i)]),
                                           {1.0f, int32_t(i % 3), false, true}));
        sounds.back()->Request(Resource::LevelNormal);
    }
    // Plays of sounds the loader thread has not reached yet load them at once instead.
    for (size_t i = 0; i < sounds.size(); i += 3)
        sounds[i]->Play("sounds", true, false, 0.0f, 0.5f);
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(sounds.begin(), sounds.end(),
                           [](const auto& sound) { return sound->GetState() == Resource::StateReady; });
    }));
    for (const auto& sound : sounds)
        EXPECT_NE(sound->GetSource(), nullptr);
    // The count shows that each sound made exactly one source, whether the loader thread loaded it
    // or a play did.
    EXPECT_EQ(engine.GetSources().size(), sounds.size());
    for (size_t i = 0; i < sounds.size(); i += 3)
        EXPECT_TRUE(sounds[i]->IsPlaying()) << i;

    // Handles are dropped before the manager, and afterwards the engine holds no sources, so
    // releasing the sound resources also destroys their sources.
    sounds.clear();
    manager.reset();
    EXPECT_TRUE(engine.GetSources().empty());
    GlobalSoundEngine = nullptr;
}

} // namespace
} // namespace ZYL

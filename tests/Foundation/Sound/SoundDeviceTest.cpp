// The engine on real SDL audio drivers: the dummy driver, the fall-back when no device opens,
// and the disk driver whose captured output must equal the mixer called directly.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Foundation/Sound/SoundSubsystem.h"
#include "Platform/System/MessageBox.h"

#include "fixtures/AudioFixtures.h"
#include "fixtures/LogCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace ZYL {
namespace {

using Fixtures::Bytes;

// Waits (in steps of 10 ms, at most a minute) until the channel is no longer mixed.
bool WaitUntilSilent(SoundChannel* channel) {
    // Polls 6000 times at 10 ms each, which is the one-minute cap; returns false if the channel is
    // still mixed after that.
    for (int i = 0; i < 6000; ++i) {
        if (!channel->IsMixed()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class SoundDevice : public testing::Test {
protected:
    void TearDown() override {
        // The engine is destroyed first, while SDL audio is still initialised. SDL_AudioQuit then
        // shuts audio down entirely, so the next test starts without it, which the fallback test
        // relies on.
        engine.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_AudioQuit();
    }
    void StartAudio(const char* driver) {
        // SDL reads SDL_AUDIODRIVER when the audio subsystem initialises, so it must be set before
        // the call below. Overwrite flag 1 replaces any value left by an earlier test.
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    SoundSource* Load(const Bytes& bytes, int32_t behavior) {
        // Creates the source in the fixture's engine under the name "test"; behavior picks
        // streamed or whole loading.
        return engine->CreateSource(Fixtures::StreamOver(bytes), "test", behavior);
    }

    Testing::LogCapture log;
    // Held through a pointer so TearDown can end the engine before SDL audio goes down.
    std::unique_ptr<SoundEngine> engine = std::make_unique<SoundEngine>();
};

TEST_F(SoundDevice, APlayedSoundRunsOnTheDummyDriverUntilItEnds) {
    StartAudio("dummy");
    // Any message box during a normal start counts as a failure; the handler is cleared again
    // right after the start.
    SetMessageBoxHandler([](const std::string& text, const std::string&, int, int) {
        ADD_FAILURE() << "unexpected box: " << text;
        return MessageBoxResultOK;
    });
    EXPECT_EQ(engine->StartSoundEngine(), 0);
    SetMessageBoxHandler({});
    ASSERT_NE(engine->GetDevice(), 0u);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    // 4096 values of 16 bits are 8192 bytes, and 2048 stereo frames at 44100 Hz last 46.4399 ms,
    // matching the log line checked below.
    EXPECT_EQ(engine->GetBufferLength(), 4096u);
    EXPECT_TRUE(log.Contains("Starting Sound Engine"));
    EXPECT_TRUE(log.Contains("  Audio Device: dummy"));
    EXPECT_TRUE(log.Contains("  Buffer Size: 8192 (46.4399 ms)"));

    const Bytes wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(8000, 2)});
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(8000, 2, 44100, 440.0, 9000.0));
    // A whole wave of 8000 stereo frames and a streamed Ogg tone of the same frame count play at
    // the same time.
    SoundChannel* whole = Load(wave, StreamNever)->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    SoundChannel* streamed = Load(ogg, StreamAlways)->Play("music", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    EXPECT_TRUE(whole->IsMixed());
    EXPECT_TRUE(WaitUntilSilent(whole));
    EXPECT_TRUE(WaitUntilSilent(streamed));
    // 8000 stereo frames are 16000 values, so a finished channel's position sits at the end of its
    // data.
    EXPECT_EQ(whole->GetPosition(), 16000u);

    engine->StopSoundEngine();
    EXPECT_EQ(engine->GetDevice(), 0u);
    EXPECT_TRUE(engine->GetSources().empty());
}

TEST_F(SoundDevice, WithoutADeviceTheEngineFallsBackToTheDummyDriverAndSaysSo) {
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](const std::string& text, const std::string& caption, int icon, int buttons) {
        // Each box is recorded as caption|text|icon|buttons so the whole call can be compared as
        // one string.
        boxes.push_back(caption + "|" + text + "|" + std::to_string(icon) + "|" + std::to_string(buttons));
        return MessageBoxResultOK;
    });
    // SDL's audio is not initialised, so the default device cannot open.
    EXPECT_EQ(engine->StartSoundEngine(), 0);
    SetMessageBoxHandler({});
    // No StartAudio here, yet the engine still ends with an open device, on the dummy driver.
    EXPECT_NE(engine->GetDevice(), 0u);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    const std::string text =
        "There is no valid audio device found. Game will run with no sound. After connecting "
        "valid sound device please restart the game.";
    EXPECT_TRUE(log.Contains(text));
    // Exactly one box, captioned Info, carrying the same text that went to the log.
    EXPECT_EQ(boxes, std::vector<std::string>{"Info|" + text + "|64|0"});
    // Sound calls keep working.
    const Bytes wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(2000, 2)});
    SoundChannel* channel = Load(wave, StreamNever)->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    // Pausing and resuming the fallback device must not keep the channel from running to its end.
    engine->SetDevicePaused(true);
    engine->SetDevicePaused(false);
    EXPECT_TRUE(WaitUntilSilent(channel));
}

TEST_F(SoundDevice, DiskDriverCaptureEqualsTheDirectCallbackReference) {
    // The file starts empty; SDL's disk driver writes every callback's output into it.
    const auto capture = Fixtures::WriteTempFile("capture.raw", {});
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    // Sets the disk driver's delay per buffer to 1 ms so the run finishes quickly.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    StartAudio("disk");
    engine->StartSoundEngine();
    ASSERT_NE(engine->GetDevice(), 0u);
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    // The device's buffer length in 16-bit values. The reference below mixes blocks of exactly
    // this size, so its callbacks line up with the device's.
    const uint32_t callbackValues = engine->GetBufferLength();

    const Bytes wave =
        Fixtures::MakeWave({.channels = 1, .rate = 22050, .samples = Fixtures::DistinctSamples(6000, 1)});
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(20000, 2, 44100, 440.0, 9000.0));
    // Builds the same two channels in any engine: a mono 22050 Hz whole wave and a streamed stereo
    // Ogg, with different fades, pans and volumes. It returns the Ogg channel, the longer of the
    // two (0.45 s against 0.27 s).
    auto playPlan = [&](SoundEngine& target) {
        SoundSource* a = target.CreateSource(Fixtures::StreamOver(wave), "a", StreamNever);
        SoundSource* b = target.CreateSource(Fixtures::StreamOver(ogg), "b", StreamAlways);
        // Holding the lock keeps a device callback from running between the two Play calls.
        SoundEngine::Lock lock(&target); // both start in the same callback
        a->Play("sounds", false, false, 0.0f, 0.3f, 0.0, 0.7f);
        return b->Play("music", false, false, 0.1f, -0.5f, 0.0, 0.9f);
    };

    // The device run.
    SoundChannel* longest = playPlan(*engine);
    ASSERT_TRUE(WaitUntilSilent(longest));
    engine->StopSoundEngine(); // closes the capture file

    // The reference: the same plan mixed by calling the callback directly.
    SoundEngine direct;
    SoundChannel* reference = playPlan(direct);
    std::vector<int16_t> expected;
    // Mixes callback-sized blocks until the longest channel is no longer mixed, so the reference
    // ends with the same callback the device needed.
    while (reference->IsMixed()) {
        std::vector<int16_t> out(callbackValues);
        // The length argument is in bytes, two per 16-bit value.
        SoundEngine::MixAudio(&direct, reinterpret_cast<uint8_t*>(out.data()), int(callbackValues * 2));
        expected.insert(expected.end(), out.begin(), out.end());
    }

    std::ifstream file(capture, std::ios::binary);
    std::vector<int16_t> captured;
    int16_t value;
    // Reads the raw capture back as 16-bit values, in the layout MixAudio wrote them.
    while (file.read(reinterpret_cast<char*>(&value), 2))
        captured.push_back(value);
    // Silence fills the callbacks before the plan started.
    size_t start = 0;
    while (start < captured.size() && captured[start] == 0)
        ++start;
    // Rounds down to a callback boundary, because the plan's own first values may be zero. For
    // example, with 4096-value callbacks and the first nonzero value at 8195, start becomes 8192.
    start -= start % callbackValues;
    ASSERT_GE(captured.size(), start + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), captured.begin() + long(start)));
    // The device keeps running after the plan with no channel left, so everything after it must be
    // silence.
    EXPECT_TRUE(std::all_of(captured.begin() + long(start + expected.size()), captured.end(),
                            [](int16_t v) { return v == 0; }));
}

TEST_F(SoundDevice, TheProgramsSoundSubsystemOwnsTheGlobalEngine) {
    StartAudio("dummy");
    {
        // Creating the subsystem sets GlobalSoundEngine; the test reaches the engine only through
        // that pointer.
        std::unique_ptr<IAppSoundEngine> subsystem = MakeSoundSubsystem();
        SoundEngine* global = GlobalSoundEngine;
        ASSERT_NE(global, nullptr);
        // Start opens the device; Stop later closes it and clears the sources.
        subsystem->Start();
        EXPECT_NE(global->GetDevice(), 0u);
        // 100000 frames last over two seconds, far longer than the pause check below.
        const Bytes wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(100000, 2)});
        SoundChannel* channel = global->CreateSource(Fixtures::StreamOver(wave), "x", StreamNever)
                                    ->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
        // A paused device holds every channel where it is.
        subsystem->PauseDevice(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a callback already under way ends
        // Read only after the wait, so a callback that began before the pause can no longer move
        // the position.
        const uint32_t held = channel->GetPosition();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(channel->GetPosition(), held);
        subsystem->PauseDevice(false);
        subsystem->Stop();
        EXPECT_EQ(global->GetDevice(), 0u);
        EXPECT_TRUE(global->GetSources().empty());
    }
    // Destroying the subsystem at the end of the scope clears the global pointer.
    EXPECT_EQ(GlobalSoundEngine, nullptr);
}

} // namespace
} // namespace ZYL

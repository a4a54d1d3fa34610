// The mixer callback called directly: exact output values for gains, pan, groups, scaling,
// fades, pausing, looping, seeking and streaming, and the channel bookkeeping around them.
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "fixtures/AudioFixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace ZYL {
namespace {

using Fixtures::Bytes;

// value x gain / 32767, truncated toward zero.
int16_t Scaled(int16_t value, int64_t gain) {
    return int16_t(int64_t(value) * gain / 32767);
}

// Builds interleaved stereo data: one left and one right value per frame.
std::vector<int16_t> Constant(uint32_t frames, int16_t left, int16_t right) {
    std::vector<int16_t> out;
    for (uint32_t f = 0; f < frames; ++f) {
        out.push_back(left);
        out.push_back(right);
    }
    return out;
}

// An engine without a device: the test is the audio thread.
class Mixer : public testing::Test {
protected:
    // Loads a stereo wave from interleaved values. The default StreamNever loads the whole sound.
    SoundSource* Load(const std::vector<int16_t>& stereo, int32_t behavior = StreamNever) {
        return LoadFile(Fixtures::MakeWave({.samples = stereo}), behavior);
    }
    SoundSource* LoadFile(Bytes bytes, int32_t behavior, SoundEngine* target = nullptr) {
        // A deque keeps earlier elements in place when one is appended, so the bytes handed to
        // StreamOver keep their address for as long as the fixture lives.
        files.push_back(std::move(bytes));
        SoundSource* source =
            (target ? target : &engine)->CreateSource(Fixtures::StreamOver(files.back()), "test", behavior);
        EXPECT_NE(source, nullptr);
        return source;
    }
    std::vector<int16_t> Mix(uint32_t count, SoundEngine* target = nullptr) {
        std::vector<int16_t> out(count, 12345); // stale values must not survive
        // The size argument is in bytes, two per value.
        SoundEngine::MixAudio(target ? target : &engine, reinterpret_cast<uint8_t*>(out.data()),
                              int(count * 2));
        return out;
    }

    std::deque<Bytes> files;
    SoundEngine engine;
};

// One row of the gain table: channel volume, pan and group volume go in, and the expected gain of
// each side comes out, where 32767 is unity.
struct GainCase {
    const char* name;
    float volume;
    float pan;
    float groupVolume;
    int32_t leftGain;
    int32_t rightGain;
};

// Readable parameter names in the test log instead of a byte dump.
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class MixerGain : public Mixer, public testing::WithParamInterface<GainCase> {};

TEST_P(MixerGain, OutputIsEachValueTimesTheGainOfItsSide) {
    const GainCase& c = GetParam();
    // A constant left 30000, right -30000 source, long enough that 512 values never reach its end.
    SoundSource* source = Load(Constant(1000, 30000, -30000));
    // The channel's gain uses the product of group and channel volume, as the GroupTimesChannel
    // row shows with 2.0 × 0.5.
    engine.SetGroupVolume("sounds", c.groupVolume);
    source->Play("sounds", false, false, 0.0f, c.pan, 0.0, c.volume);
    const auto out = Mix(512);
    for (size_t i = 0; i < out.size(); i += 2) {
        // For every frame, each side must equal its value times its gain / 32767, truncated.
        ASSERT_EQ(out[i], Scaled(30000, c.leftGain)) << i;
        ASSERT_EQ(out[i + 1], Scaled(-30000, c.rightGain)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MixerGain,
                         testing::Values(GainCase{"FullVolume", 1.0f, 0.0f, 1.0f, 32767, 32767},
                                         GainCase{"Silent", 0.0f, 0.0f, 1.0f, 0, 0},
                                         GainCase{"HalfVolume", 0.5f, 0.0f, 1.0f, 12370, 12370},
                                         GainCase{"HalfGroupVolume", 1.0f, 0.0f, 0.5f, 12370, 12370},
                                         GainCase{"GroupTimesChannel", 0.5f, 0.0f, 2.0f, 32767, 32767},
                                         GainCase{"QuarterGroup", 1.0f, 0.0f, 0.25f, 5416, 5416},
                                         GainCase{"PanRightHalf", 1.0f, 0.5f, 1.0f, 16383, 32767},
                                         GainCase{"PanLeftQuarter", 1.0f, -0.25f, 1.0f, 32767, 24575},
                                         GainCase{"PanFullRight", 1.0f, 1.0f, 1.0f, 0, 32767},
                                         GainCase{"PanClampedLeft", 1.0f, -7.0f, 1.0f, 32767, 0},
                                         GainCase{"NegativeVolumeIsSilence", -2.0f, 0.0f, 1.0f, 0, 0},
                                         GainCase{"HalfVolumePanned", 0.5f, -0.25f, 1.0f, 12370, 9278}),
                         [](const testing::TestParamInfo<GainCase>& info) {
                             // Names each generated test after its row.
                             return std::string(info.param.name);
                         });

TEST_F(Mixer, KnownValuesOfTheGainTable) {
    SoundSource* source = Load(Constant(100, 30000, -30000));
    source->Play("sounds", false, false, 0.0f, 0.5f, 0.0, 1.0f);
    auto out = Mix(4);
    // Pan 0.5 lowers only the left gain, to 16383. 30000 × 16383 / 32767 = 14999.5, which
    // truncates to 14999, while the right side stays -30000.
    EXPECT_EQ(out, (std::vector<int16_t>{14999, -30000, 14999, -30000}));
    // Stops the first channel so the next Play is the only one mixed.
    engine.StopGroup("sounds");
    source->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 0.5f);
    out = Mix(2);
    // Volume 0.5 gives gain 12370, and 30000 × 12370 / 32767 truncates to 11325.
    EXPECT_EQ(out, (std::vector<int16_t>{11325, -11325}));
}

TEST_F(Mixer, NoActiveChannelGivesSilence) {
    // Mix pre-fills its buffer with 12345, so the zeros show that the callback writes the silence
    // itself.
    EXPECT_EQ(Mix(64), std::vector<int16_t>(64, 0));
    SoundSource* source = Load(Constant(100, 30000, -30000));
    // A channel started paused adds nothing.
    source->Play("sounds", false, true, 0.0f, 0.0f, 0.0, 1.0f); // paused
    EXPECT_EQ(Mix(64), std::vector<int16_t>(64, 0));
}

struct ScalingCase {
    const char* name;
    // How many identical channels play the same constant data.
    int channels;
    int16_t left;
    int16_t right;
    float volume;
    int16_t outLeft;
    int16_t outRight;
};

void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class MixerScaling : public Mixer, public testing::WithParamInterface<ScalingCase> {};

TEST_P(MixerScaling, SumsBeyondSixteenBitsAreScaledNotClipped) {
    const ScalingCase& c = GetParam();
    // Each channel gets its own source.
    for (int i = 0; i < c.channels; ++i)
        Load(Constant(64, c.left, c.right))->Play("sounds", false, false, 0.0f, 0.0f, 0.0, c.volume);
    const auto out = Mix(16);
    for (size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], c.outLeft);
        ASSERT_EQ(out[i + 1], c.outRight);
    }
}

// Both sides share one scale factor, chosen from the larger peak. For 60000 and -64000 that factor
// is 32768 / 64000, giving 30720 and -32768. Sums that already fit, such as 32000 and -32768, pass
// untouched. With volume 3 the gain is far above 32767, yet 30000 and -15000 keep their ratio as
// 32767 and -16383.
INSTANTIATE_TEST_SUITE_P(
    Table, MixerScaling,
    testing::Values(
        // 60000 and -60000: the larger magnitude is the positive side's, scaled to 32767.
        ScalingCase{"TwoFullScaleSymmetric", 2, 30000, -30000, 1.0f, 32767, -32767},
        // -64000 outweighs 60000: scaled so the smallest becomes exactly -32768.
        ScalingCase{"TwoFullScaleNegativePeak", 2, 30000, -32000, 1.0f, 30720, -32768},
        ScalingCase{"FitsUnscaled", 2, 16000, -16384, 1.0f, 32000, -32768},
        // Gains above 32767 from loud volumes: 64-bit sums keep the ratio between the sides.
        ScalingCase{"LoudVolumeSixtyFourBitSums", 1, 30000, -15000, 3.0f, 32767, -16383},
        ScalingCase{"ManyLoudChannels", 40, 32767, -32768, 3.0f, 32767, -32768}),
    [](const testing::TestParamInfo<ScalingCase>& info) { return std::string(info.param.name); });

TEST_F(Mixer, GroupVolumeZeroSilencesMusicWhileSoundsPlayOn) {
    // At full gain, music 1000, 1000 plus sounds 200, -200 sum to 1200 and 800 per frame.
    Load(Constant(100, 1000, 1000))->Play("music", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    Load(Constant(100, 200, -200))->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{1200, 800, 1200, 800}));
    engine.SetGroupVolume("music", 0.0f);
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{200, -200, 200, -200}));
    // No name: every existing group.
    engine.SetGroupVolume(nullptr, 0.0f);
    EXPECT_EQ(Mix(4), std::vector<int16_t>(4, 0));
    // An empty name acts like null here and raises every group back to 1.
    engine.SetGroupVolume("", 1.0f);
    EXPECT_EQ(Mix(4), (std::vector<int16_t>{1200, 800, 1200, 800}));
}

TEST_F(Mixer, ALoopShorterThanTheBufferWrapsAsOftenAsNeeded) {
    const auto samples = Fixtures::DistinctSamples(150, 2); // 300 values
    SoundSource* source = Load(samples);
    SoundChannel* channel = source->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    // 1000 values wrap the 300-value sound three times and stop 100 values into the fourth pass,
    // hence position 100.
    const auto out = Mix(1000);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i % 300]) << i;
    // Positions count 16-bit values, not frames.
    EXPECT_EQ(channel->GetPosition(), 100u);
    const auto next = Mix(400);
    for (size_t i = 0; i < next.size(); ++i)
        ASSERT_EQ(next[i], samples[(1000 + i) % 300]) << i;
    // A looping channel never ends on its own.
    EXPECT_TRUE(channel->IsMixed());
}

TEST_F(Mixer, ALoopingEndInsideACallbackContinuesFromTheFirstValue) {
    const auto samples = Fixtures::DistinctSamples(750, 2); // 1500 values
    SoundChannel* channel = Load(samples)->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    // The first callback takes values 0 to 999, leaving 500 before the end.
    Mix(1000);
    const auto out = Mix(1000);
    for (size_t i = 0; i < 500; ++i)
        ASSERT_EQ(out[i], samples[1000 + i]);
    for (size_t i = 500; i < 1000; ++i)
        ASSERT_EQ(out[i], samples[i - 500]);
    // The last 500 values come first, then the loop restarts at value 0 for the other 500, so the
    // position ends at 500.
    EXPECT_EQ(channel->GetPosition(), 500u);
}

TEST_F(Mixer, ASoundEndingInsideACallbackLeavesSilenceAndStopsInTheNext) {
    const auto samples = Fixtures::DistinctSamples(150, 2);
    SoundChannel* channel = Load(samples)->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    const auto out = Mix(1000);
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(out[i], samples[i]);
    for (size_t i = 300; i < 1000; ++i)
        ASSERT_EQ(out[i], 0) << i;
    // The playing flag survives the callback in which the data ran out; only the next callback
    // clears it.
    EXPECT_TRUE(channel->GetFlags() & ChannelPlaying);
    EXPECT_EQ(Mix(100), std::vector<int16_t>(100, 0));
    EXPECT_FALSE(channel->GetFlags() & ChannelPlaying);
    EXPECT_FALSE(channel->IsMixed());
}

TEST_F(Mixer, AnEmptySoundEndsAtOnceEvenWhenLooping) {
    for (int32_t behavior : {StreamNever, StreamAlways}) {
        // An empty vector makes a wave with no samples, tried once whole and once streamed.
        SoundSource* source = Load({}, behavior);
        ASSERT_EQ(source->GetLength(), 0u);
        // Looping and a 0.5 s start offset do not keep a zero-length channel alive.
        SoundChannel* channel = source->Play("sounds", true, false, 0.0f, 0.0f, 0.5, 1.0f);
        EXPECT_EQ(Mix(64), std::vector<int16_t>(64, 0));
        EXPECT_FALSE(channel->GetFlags() & ChannelPlaying);
    }
}

struct SeekCase {
    double seconds;
    uint32_t position;
};

TEST_F(Mixer, SeekSetsAnEvenPositionClampedToTheSound) {
    // Length in values: 70000 stereo frames.
    const uint32_t length = 2 * 70000;
    SoundChannel* channel =
        Load(Fixtures::DistinctSamples(70000, 2))->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    // 1.5 s maps to 132300, which is 88200 values per second. 0.00003 s is 2.646 values, taken
    // down to the even 2. 0.00002 s is 1.764 values, taken down to 0. Negative times give 0, and
    // anything past 140000 is clamped to it.
    for (const SeekCase& c :
         {SeekCase{1.5, 132300}, SeekCase{0.0, 0}, SeekCase{0.00003, 2}, SeekCase{0.00002, 0},
          SeekCase{-3.0, 0}, SeekCase{1.6, length}, SeekCase{1e30, length}}) {
        channel->Seek(c.seconds);
        EXPECT_EQ(channel->GetPosition(), c.position) << c.seconds;
    }
}

TEST_F(Mixer, PlayingFromAStartPositionMixesFromThere) {
    const auto samples = Fixtures::DistinctSamples(70000, 2);
    SoundSource* source = Load(samples);
    source->Play("sounds", false, false, 0.0f, 0.0f, 1.5, 1.0f);
    const auto out = Mix(256);
    // Starting at 1.5 s makes value 132300 the first one mixed.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples.begin() + 132300));
    // A seek past the end plays nothing and ends the channel.
    SoundChannel* late = source->Play("sounds", false, false, 0.0f, 0.0f, 99.0, 1.0f);
    // 99 s is clamped to the 140000-value length.
    EXPECT_EQ(late->GetPosition(), 140000u);
    Mix(256);
    // The following callback finds nothing left and clears the playing flag.
    EXPECT_FALSE(late->GetFlags() & ChannelPlaying);
}

struct FadeCase {
    float seconds;
    int32_t steps;
};

TEST_F(Mixer, FadeStepsAreWholeBlocksOfTwoThousandFortyEightValuesRoundedUp) {
    SoundChannel* channel = Load(Constant(10, 1, 1))->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    // At 88200 values per second, 0.05 s is 4410 values, or 2.15 blocks of 2048, so 3 steps. 1 s
    // is 88200 values, or 43.07 blocks, so 44. 3 s gives 130.
    for (const FadeCase& c : {FadeCase{0.05f, 3}, FadeCase{1.0f, 44}, FadeCase{0.5f, 22},
                              FadeCase{0.0232f, 1}, FadeCase{0.00001f, 0}, FadeCase{3.0f, 130}}) {
        channel->FadeTo(0.5f, c.seconds);
        EXPECT_EQ(channel->GetFadeSteps(), c.steps) << c.seconds;
        // Even the zero-step case leaves the fading flag set.
        EXPECT_TRUE(channel->GetFlags() & ChannelFading);
    }
}

TEST_F(Mixer, AFadeMovesOneStepPerCallbackAndEndsOnTheTarget) {
    SoundSource* source = Load(Constant(100000, 30000, -30000));
    SoundChannel* channel = source->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    {
        SoundEngine::Lock lock(&engine);
        // The fade is requested under the engine lock, the way main-thread code guards against a
        // running device callback.
        channel->FadeTo(0.0f, 0.05f); // three steps
    }
    // The volume moves by 1/3 per callback, to 2/3, 1/3 and 0, then stays at 0.
    const float expected[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f};
    std::vector<int16_t> firstValues;
    for (float volume : expected) {
        // The volume is stepped before the callback scales its values, so the first callback
        // already uses 2/3, which is gain 18072.
        firstValues.push_back(Mix(64)[0]);
        EXPECT_FLOAT_EQ(channel->GetVolume(), volume);
    }
    EXPECT_FALSE(channel->GetFlags() & ChannelFading);
    EXPECT_TRUE(channel->IsMixed()); // a plain fade does not stop the channel
    // The gains of each callback follow its volume: (e^v - 1) / (e - 1).
    EXPECT_EQ(firstValues, (std::vector<int16_t>{Scaled(30000, 18072), Scaled(30000, 7544), 0, 0}));
}

TEST_F(Mixer, AFadeInStartsFromSilence) {
    SoundChannel* channel =
        Load(Constant(100000, 30000, -30000))->Play("sounds", false, false, 0.05f, 0.0f, 0.0, 1.0f);
    // A 0.05 s fade-in is three steps from silence up to the asked 1.0.
    EXPECT_EQ(channel->GetFadeSteps(), 3);
    // The first callback plays at 1/3, gain 7544. The third reaches full volume, and the value
    // passes unchanged.
    EXPECT_EQ(Mix(2)[0], Scaled(30000, 7544));
    Mix(2);
    EXPECT_EQ(Mix(2)[0], 30000);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 1.0f);
}

TEST_F(Mixer, StopWithAFadeKeepsPlayingUntilTheFadeEnds) {
    SoundChannel* channel =
        Load(Constant(100000, 30000, -30000))->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 0.8f);
    // The volume runs down from 0.8 in three steps: about 0.533, 0.267 and 0.
    channel->Stop(0.05f);
    // Three steps down from 0.8: still mixed, audible until the last step reaches 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Mix(2)[0] != 0, i < 2) << i;
        EXPECT_TRUE(channel->IsMixed()) << i;
    }
    Mix(2); // the step that reaches the end of the fade
    EXPECT_FALSE(channel->GetFlags() & ChannelPlaying);
    EXPECT_EQ(Mix(2), std::vector<int16_t>(2, 0));
    // Stop without a fade ends at once.
    SoundChannel* other = channel->GetSource()->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    other->Stop(0.0f);
    // Without a fade, the playing, paused and fading flags are all cleared at once.
    EXPECT_EQ(other->GetFlags() & (ChannelPlaying | ChannelPaused | ChannelFading), 0u);
}

TEST_F(Mixer, PauseAndResumeWithFadesReturnToTheVolumeBeforeThePause) {
    SoundChannel* channel =
        Load(Constant(100000, 30000, -30000))->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 0.8f);
    Mix(64);
    // 0.5 s is 44100 values, or 21.5 blocks of 2048, so 22 steps.
    channel->SetPaused(true, 0.5f);
    int callbacks = 0;
    while (channel->IsMixed()) {
        Mix(64);
        ASSERT_LT(++callbacks, 100);
    }
    EXPECT_EQ(callbacks, 23); // 22 steps, then the step that pauses
    EXPECT_TRUE(channel->GetFlags() & ChannelPaused);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.0f);
    const uint32_t position = channel->GetPosition();
    EXPECT_EQ(Mix(64), std::vector<int16_t>(64, 0));
    EXPECT_EQ(channel->GetPosition(), position); // a paused channel does not move

    // 23 callbacks cover the 22-step fade back up, after which the fading flag is gone.
    channel->SetPaused(false, 0.5f);
    for (int i = 0; i < 23; ++i)
        Mix(64);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.8f);
    EXPECT_FALSE(channel->GetFlags() & ChannelFading);
    // Volume 0.8 gives (e^0.8 - 1) / (e - 1) × 32767 = 23370.
    EXPECT_EQ(Mix(2)[0], Scaled(30000, 23370));
}

TEST_F(Mixer, PausingAtOnceSilencesAndResumingRestores) {
    SoundChannel* channel =
        Load(Constant(1000, 30000, -30000))->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 0.5f);
    channel->SetPaused(true, 0.0f);
    // A zero-length pause sets only the paused flag, without the pause-after-fade flag.
    EXPECT_EQ(channel->GetFlags() & (ChannelPaused | ChannelPauseAfterFade), uint32_t(ChannelPaused));
    EXPECT_EQ(Mix(4), std::vector<int16_t>(4, 0));
    channel->SetPaused(false, 0.0f);
    // Resuming restores volume 0.5, gain 12370, so 30000 becomes 11325.
    EXPECT_EQ(Mix(2)[0], 11325);
}

TEST_F(Mixer, ResumingDuringAPauseFadeCancelsThePause) {
    SoundChannel* channel =
        Load(Constant(100000, 30000, -30000))->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 0.8f);
    channel->SetPaused(true, 0.5f);
    for (int i = 0; i < 5; ++i)
        Mix(64);
    channel->SetPaused(true, 0.5f); // already on its way: keeps the volume to return to
    // Resuming without a fade puts 0.8 back at once, and the pending pause is dropped.
    channel->SetPaused(false, 0.0f);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.8f);
    for (int i = 0; i < 30; ++i)
        Mix(64);
    EXPECT_TRUE(channel->IsMixed());
    // 30 callbacks are more than the 23 the pause fade needed, so a channel still mixed at 0.8
    // shows that the pause was dropped.
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.8f);
}

TEST_F(Mixer, StartingPausedWithAFadeInResumesToTheAskedVolume) {
    SoundChannel* channel =
        Load(Constant(1000, 30000, -30000))->Play("sounds", true, true, 1.0f, 0.0f, 0.0, 0.8f);
    EXPECT_FALSE(channel->IsMixed());
    // Resuming with no fade sets the asked 0.8 directly, instead of the level the fade-in would
    // have started from.
    channel->SetPaused(false, 0.0f);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.8f);
}

TEST_F(Mixer, SuspendedChannelsWaitWhereTheyAreUntilResumed) {
    const auto samples = Fixtures::DistinctSamples(2000, 2);
    SoundSource* source = Load(samples);
    SoundChannel* playing = source->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    // Started paused, so it is not mixed when the group is suspended.
    SoundChannel* paused = source->Play("sounds", true, true, 0.0f, 0.0f, 0.0, 1.0f);
    SoundChannel* music = Load(Constant(10, 7, 7))->Play("music", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    Mix(100);
    engine.SuspendGroup("sounds");
    EXPECT_TRUE(playing->GetFlags() & ChannelSuspended);
    EXPECT_FALSE(paused->GetFlags() & ChannelSuspended); // only channels mixed at the time
    EXPECT_FALSE(music->GetFlags() & ChannelSuspended);
    // Only the music's constant 7 is left.
    EXPECT_EQ(Mix(4), std::vector<int16_t>(4, 7));
    // An unknown group name changes nothing.
    engine.SuspendGroup("nothing by this name");
    engine.ResumeSuspended();
    const auto out = Mix(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], samples[100 + i] + 7);
    // Null suspends every group, music included.
    engine.SuspendGroup(nullptr);
    EXPECT_TRUE(music->GetFlags() & ChannelSuspended);
    EXPECT_EQ(Mix(4), std::vector<int16_t>(4, 0));
}

TEST_F(Mixer, StopGroupStopsOnlyThatGroup) {
    SoundChannel* sound = Load(Constant(100, 5, 5))->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    SoundChannel* music = Load(Constant(100, 9, 9))->Play("music", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    // An unknown group name leaves every channel playing.
    engine.StopGroup("nothing by this name");
    EXPECT_TRUE(sound->IsMixed());
    engine.StopGroup("sounds");
    EXPECT_FALSE(sound->IsMixed());
    EXPECT_TRUE(music->IsMixed());
    EXPECT_EQ(Mix(2), std::vector<int16_t>(2, 9));
    engine.StopGroup(nullptr);
    EXPECT_FALSE(music->IsMixed());
}

TEST_F(Mixer, ChannelListsFollowPurgingRemovalAndDestruction) {
    SoundSource* a = Load(Constant(100, 1, 1));
    SoundSource* b = Load(Constant(100, 2, 2));
    SoundChannel* a1 = a->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);
    SoundChannel* a2 = a->Play("music", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    b->Play("sounds", true, false, 0.0f, 0.0f, 0.0, 1.0f);
    std::vector<SoundChannel*> all;
    // Returns the count across all sources; the vector is cleared before each reuse below.
    EXPECT_EQ(engine.GetAllChannels(all), 3);
    // a2 was the last Play on a.
    EXPECT_EQ(a->GetLastChannel(), a2);

    a2->Stop(0.0f);
    // Purging removes the stopped a2 from its source and clears a's last-channel pointer, even
    // though a1 is still listed.
    engine.PurgeStoppedChannels();
    EXPECT_EQ(a->GetChannels(), std::vector<SoundChannel*>{a1});
    EXPECT_EQ(a->GetLastChannel(), nullptr);
    all.clear();
    EXPECT_EQ(engine.GetAllChannels(all), 2);

    // Removing a channel directly and destroying a whole source both shrink the engine-wide count.
    a->RemoveChannel(a1);
    EXPECT_TRUE(a->GetChannels().empty());
    engine.DestroySource(b);
    all.clear();
    EXPECT_EQ(engine.GetAllChannels(all), 0);
    // Only a remains.
    EXPECT_EQ(engine.GetSources().size(), 1u);
    EXPECT_NE(engine.FindGroup("music"), nullptr); // groups stay
}

TEST_F(Mixer, SourcesLongerThanThreeSecondsStreamUnlessToldOtherwise) {
    struct Case {
        uint32_t frames;
        int32_t behavior;
        bool streams;
    };
    // At 88200 values per second, 132300 frames are exactly three seconds and stay whole, while
    // 441 more frames make automatic mode stream. StreamAlways and StreamNever ignore the length.
    for (const Case& c : {Case{132300, StreamAutomatic, false}, Case{132741, StreamAutomatic, true},
                          Case{10, StreamAlways, true}, Case{140000, StreamNever, false}}) {
        SoundSource* source = Load(Constant(c.frames, 1, 2), c.behavior);
        EXPECT_EQ(source->IsStreaming(), c.streams) << c.frames;
        EXPECT_EQ(source->GetLength(), 2 * c.frames);
        // A whole source adds 4 bytes per stereo frame on top of the object; a streamed one adds
        // none to this count.
        EXPECT_EQ(source->GetMemorySize(), sizeof(SoundSource) + (c.streams ? 0 : 4ull * c.frames));
    }
}

// The same playing plan mixed from a streamed and from a whole source gives the same values.
void ExpectStreamedEqualsWhole(Bytes file) {
    // Two runs in fresh engines: streamed first, then whole.
    std::vector<std::vector<int16_t>> outputs;
    for (int32_t behavior : {StreamAlways, StreamNever}) {
        // Each run reads its own copy of the file bytes.
        Bytes copy = file;
        SoundEngine engine;
        SoundSource* source = engine.CreateSource(Fixtures::StreamOver(copy), "s", behavior);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->IsStreaming(), behavior == StreamAlways);
        // A looping channel started at 0.1 s and a one-shot channel share one source, with
        // different pans and volumes, so a streamed source must serve two positions at once.
        SoundChannel* looped = source->Play("music", true, false, 0.0f, -0.3f, 0.1, 0.9f);
        SoundChannel* once = source->Play("sounds", false, false, 0.0f, 0.6f, 0.0, 1.0f);
        std::vector<int16_t> all;
        for (int i = 0; i < 40; ++i) {
            // A seek partway through, at callback 17, is part of the plan in both runs.
            if (i == 17) looped->Seek(0.02);
            std::vector<int16_t> out(4096);
            // 4096 values are 8192 bytes.
            SoundEngine::MixAudio(&engine, reinterpret_cast<uint8_t*>(out.data()), 8192);
            all.insert(all.end(), out.begin(), out.end());
        }
        // After 40 callbacks the one-shot has ended and the loop is still playing, so the compared
        // output covers a channel's end.
        EXPECT_FALSE(once->IsMixed());
        EXPECT_TRUE(looped->IsMixed());
        outputs.push_back(all);
    }
    // The streamed and whole outputs must match value for value.
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(MixerStreaming, StreamedWaveEqualsWholeWave) {
    ExpectStreamedEqualsWhole(
        Fixtures::MakeWave({.channels = 1, .rate = 22050, .samples = Fixtures::DistinctSamples(9000, 1)}));
}

TEST(MixerStreaming, StreamedOggEqualsWholeOgg) {
    ExpectStreamedEqualsWhole(
        Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(30000, 2, 44100, 330.0, 12000.0)));
}

// Rates that are converted: two channels of one streamed source pull its decoder back and forth.
TEST(MixerStreaming, StreamedConvertedRatesEqualWholeOnes) {
    ExpectStreamedEqualsWhole(
        Fixtures::EncodeOggVorbis(2, 48000, Fixtures::Tone(33000, 2, 48000, 330.0, 12000.0)));
    ExpectStreamedEqualsWhole(
        Fixtures::MakeWave({.channels = 1, .rate = 8000, .samples = Fixtures::DistinctSamples(6000, 1)}));
    ExpectStreamedEqualsWhole(
        Fixtures::MakeWave({.channels = 2, .rate = 32000, .samples = Fixtures::DistinctSamples(25000, 2)}));
}

TEST_F(Mixer, UnreadableStreamsAreRefused) {
    // Ten bytes that the engine does not take as a sound format; creating a source from them ends
    // the process with the message below.
    const Bytes other = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    EXPECT_DEATH(engine.CreateSource(Fixtures::StreamOver(other), "x", StreamNever),
                 "File format not supported");
    const Bytes noData = Fixtures::MakeWave({.samples = {1, 2}, .withData = false});
    // A wave without its data part returns null, and nothing is added to the engine's sources.
    EXPECT_EQ(engine.CreateSource(Fixtures::StreamOver(noData), "x", StreamNever, "sounds/nodata.wav"),
              nullptr);
    EXPECT_TRUE(engine.GetSources().empty());
}

TEST_F(Mixer, ABrokenStreamStopsItsChannelAndReportsOnTheMainThread) {
    const Bytes ogg = Fixtures::OggVorbisWithMissingPage();
    // Always streamed, so the missing page is only met while mixing.
    SoundSource* source = LoadFile(ogg, StreamAlways);
    SoundChannel* channel = source->Play("sounds", false, false, 0.0f, 0.0f, 0.0, 1.0f);

    // Mix on another thread, as SDL's audio thread would, until the damage is reached.
    std::vector<int16_t> last;
    std::thread audio([&] {
        // Stops once the channel is no longer mixed, after at most 200 callbacks of 4096 values.
        for (int i = 0; i < 200 && channel->IsMixed(); ++i)
            last = Mix(4096);
    });
    audio.join();
    EXPECT_FALSE(channel->GetFlags() & ChannelPlaying);
    // The final callback mixed is all zeros.
    EXPECT_EQ(last, std::vector<int16_t>(4096, 0));
    ASSERT_TRUE(engine.HasPendingReport());
    // The report waits until DeliverReports runs on the calling thread, which then exits with code
    // 3 and the message.
    EXPECT_EXIT(engine.DeliverReports(), testing::ExitedWithCode(3), "There was an interruption in the data");
}

} // namespace
} // namespace ZYL

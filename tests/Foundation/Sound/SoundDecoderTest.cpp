// WAVE and Ogg Vorbis decoders: lengths, widening to 44100 Hz stereo, seeking and damaged files.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "fixtures/AudioFixtures.h"

#include <SDL2/SDL_rwops.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <numeric>
#include <random>

namespace ZYL::SoundSystem {
namespace {

using Fixtures::Bytes;

// The widened form of interleaved source values: each frame repeated, mono on both sides.
std::vector<int16_t> Widen(const std::vector<int16_t>& source, uint32_t channels, uint32_t rate) {
    // Each frame is written 44100 / rate times; e.g. 22050 writes it twice. For mono, channels - 1
    // is 0, so both sides take the one value. This matches only rates that divide 44100 evenly.
    std::vector<int16_t> out;
    const uint32_t repeat = 44100 / rate;
    for (size_t f = 0; f < source.size() / channels; ++f)
        for (uint32_t r = 0; r < repeat; ++r) {
            out.push_back(source[f * channels]);
            out.push_back(source[f * channels + (channels - 1)]);
        }
    return out;
}

// Reads until a call returns 0. Inserting before the check is harmless because n = 0 inserts
// nothing.
std::vector<int16_t> ReadAll(SoundDecoder& decoder, uint32_t step = 4096) {
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(step);
    for (;;) {
        const uint32_t n = decoder.Read(buffer.data(), step);
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        if (n == 0) break;
    }
    return out;
}

// Returns the decoder even when Open fails, so callers can inspect GetFailure. The fixed name is
// what failure texts are expected to carry.
template <typename Decoder> std::unique_ptr<Decoder> OpenOver(const Bytes& bytes, bool expectOpen = true) {
    auto decoder = std::make_unique<Decoder>();
    EXPECT_EQ(decoder->Open(Fixtures::StreamOver(bytes), "sounds/test.snd"), expectOpen)
        << decoder->GetFailure().text;
    return decoder;
}

// length counts output values: frames × (44100 / rate) × 2. factor is output values per source
// value. Mono 22050 gives 2 repeats × 2 sides = 4; stereo 11025 gives 333 × 4 × 2 = 2664 values
// with factor 4.
struct WidenCase {
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
    uint32_t length;
    uint32_t factor;
};

// Readable parameter names in the test log instead of a byte dump.
void PrintTo(const WidenCase& c, std::ostream* os) {
    *os << (c.channels == 1 ? "Mono" : "Stereo") << c.rate;
}

class WaveWidening : public testing::TestWithParam<WidenCase> {};

TEST_P(WaveWidening, LengthAndValuesFollowTheFrameRepeat) {
    const WidenCase& c = GetParam();
    const auto samples = Fixtures::DistinctSamples(c.frames, c.channels);
    const Bytes wave = Fixtures::MakeWave({.channels = c.channels, .rate = c.rate, .samples = samples});
    auto decoder = OpenOver<WAVDecoder>(wave);
    EXPECT_EQ(decoder->GetLength(), c.length);
    EXPECT_EQ(decoder->GetExpansionFactor(), c.factor);
    // An odd step splits widened frames between reads.
    EXPECT_EQ(ReadAll(*decoder, 1001), Widen(samples, c.channels, c.rate));
}

// Every rate here divides 44100 evenly, so widening is pure repetition. For mono 4410, each value
// is repeated 10 times on 2 sides: factor 20, and 20 frames give 400 values.
INSTANTIATE_TEST_SUITE_P(
    Formats, WaveWidening,
    testing::Values(WidenCase{2, 44100, 1000, 2000, 1}, WidenCase{1, 44100, 1000, 2000, 2},
                    WidenCase{1, 22050, 1000, 4000, 4}, WidenCase{2, 22050, 1000, 4000, 2},
                    WidenCase{2, 11025, 333, 2664, 4}, WidenCase{1, 14700, 100, 600, 6},
                    WidenCase{2, 8820, 50, 500, 5}, WidenCase{1, 4410, 20, 400, 20}),
    [](const testing::TestParamInfo<WidenCase>& info) {
        return std::string(info.param.channels == 1 ? "Mono" : "Stereo") + std::to_string(info.param.rate);
    });

// At 22050, each of the two frames is written twice with left and right kept apart.
TEST(WaveDecoder, StereoBelowTheOutputRateRepeatsWholeFrames) {
    const Bytes wave = Fixtures::MakeWave({.channels = 2, .rate = 22050, .samples = {100, -100, 200, -200}});
    auto decoder = OpenOver<WAVDecoder>(wave);
    std::vector<int16_t> out(8);
    ASSERT_EQ(decoder->Read(out.data(), 8), 8u);
    EXPECT_EQ(out, (std::vector<int16_t>{100, -100, 100, -100, 200, -200, 200, -200}));
}

// The 27-byte LIST chunk has an odd size, so a pad byte follows it. With the fact chunk and 2
// extra format bytes, all of this must be skipped to reach the samples.
TEST(WaveDecoder, SkipsChunksBeforeTheDataAndALongFormatChunk) {
    const auto samples = Fixtures::DistinctSamples(64, 2);
    const Bytes wave =
        Fixtures::MakeWave({.samples = samples,
                            .extraFormatBytes = 2,
                            .chunksBeforeData = {{"LIST", Bytes(27, 0x55)}, {"fact", Bytes(4, 1)}}});
    auto decoder = OpenOver<WAVDecoder>(wave);
    EXPECT_EQ(ReadAll(*decoder), samples);
}

TEST(WaveDecoder, ChunksBeforeTheFormatChunkAreSkipped) {
    const auto samples = Fixtures::DistinctSamples(64, 1);
    // An odd size checks the pad byte as well.
    for (const char* id : {"LIST", "JUNK", "bext"}) {
        SCOPED_TRACE(id);
        const Bytes wave = Fixtures::MakeWave(
            {.channels = 1,
             .rate = 22050,
             .samples = samples,
             .chunksBeforeFormat = {{id, Bytes(std::string(id) == "JUNK" ? 27 : 602, 0x20)}, {"fact", Bytes(4, 1)}}});
        auto decoder = OpenOver<WAVDecoder>(wave);
        EXPECT_EQ(ReadAll(*decoder), Widen(samples, 1, 22050));
    }
}

// 10 stereo frames make 20 values: a full read of 16, then the remaining 4, then 0.
TEST(WaveDecoder, ReadsPastTheEndReturnFewerValuesThenNone) {
    const auto samples = Fixtures::DistinctSamples(10, 2);
    const Bytes wave = Fixtures::MakeWave({.samples = samples});
    auto decoder = OpenOver<WAVDecoder>(wave);
    std::vector<int16_t> out(64);
    EXPECT_EQ(decoder->Read(out.data(), 16), 16u);
    EXPECT_EQ(decoder->Read(out.data(), 16), 4u);
    EXPECT_EQ(decoder->Read(out.data(), 16), 0u);
}

// The header claims 100000 bytes but only 400 follow. The length comes from what the file holds:
// 100 frames × 2 = 200 values.
TEST(WaveDecoder, ATruncatedDataChunkPlaysWhatTheFileHolds) {
    const auto samples = Fixtures::DistinctSamples(100, 2);
    const Bytes wave = Fixtures::MakeWave({.samples = samples, .claimedDataSize = 100000});
    auto decoder = OpenOver<WAVDecoder>(wave);
    EXPECT_EQ(decoder->GetLength(), 200u);
    EXPECT_EQ(ReadAll(*decoder), samples);
}

// 200 equals the length and 5000 lies past it. Neither seek moves the stream, so the next read
// continues at value 10.
TEST(WaveDecoder, SeekingToTheLengthOrPastLeavesTheStreamWhereItWas) {
    const auto samples = Fixtures::DistinctSamples(100, 2);
    const Bytes wave = Fixtures::MakeWave({.samples = samples});
    auto decoder = OpenOver<WAVDecoder>(wave);
    std::vector<int16_t> out(10);
    decoder->Read(out.data(), 10);
    decoder->Seek(200);
    decoder->Seek(5000);
    ASSERT_EQ(decoder->Read(out.data(), 10), 10u);
    EXPECT_EQ(out, std::vector<int16_t>(samples.begin() + 10, samples.begin() + 20));
}

struct BrokenWave {
    const char* name;
    Fixtures::WaveOptions options;
    const char* message;
};

void PrintTo(const BrokenWave& c, std::ostream* os) { *os << c.name; }

class WaveRefused : public testing::TestWithParam<BrokenWave> {};

// Each damaged file is a non-fatal failure whose text names the file and the specific cause.
TEST_P(WaveRefused, OpenFailsWithAWarningNamingTheFile) {
    const BrokenWave& c = GetParam();
    const Bytes wave = Fixtures::MakeWave(c.options);
    auto decoder = OpenOver<WAVDecoder>(wave, false);
    EXPECT_TRUE(decoder->HasFailed());
    EXPECT_FALSE(decoder->GetFailure().fatal);
    EXPECT_NE(decoder->GetFailure().text.find("sounds/test.snd"), std::string::npos)
        << decoder->GetFailure().text;
    EXPECT_NE(decoder->GetFailure().text.find(c.message), std::string::npos) << decoder->GetFailure().text;
    decoder->Close();
}

// Four values: two stereo frames, or four mono ones.
const std::vector<int16_t> kSome = {1, 2, 3, 4};

// Rates 200000, 7999 and 0 are refused, 8-bit and six-channel data are refused, and so is a file
// whose first chunk is not the expected one.
INSTANTIATE_TEST_SUITE_P(
    Damaged, WaveRefused,
    testing::Values(
        BrokenWave{"NoData", {.samples = kSome, .withData = false}, "no \"data\" chunk"},
        BrokenWave{"NoDataAfterOtherChunks",
                   {.samples = kSome, .chunksBeforeData = {{"LIST", Bytes(9, 1)}}, .withData = false},
                   "no \"data\" chunk"},
        BrokenWave{"RateAboveConversion", {.rate = 200000, .samples = kSome}, "200000 Hz"},
        BrokenWave{"RateBelowConversion", {.rate = 7999, .samples = kSome}, "7999 Hz"},
        BrokenWave{"RateZero", {.rate = 0, .samples = kSome}, "0 Hz"},
        BrokenWave{"EightBit", {.bitsPerSample = 8, .samples = kSome}, "8-bit"},
        BrokenWave{"SixChannels", {.channels = 6, .samples = {1, 2, 3, 4, 5, 6}}, "6 channels"},
        BrokenWave{"NoFormatChunk", {.samples = kSome, .firstChunkId = "junk"}, "no format chunk"}),
    [](const testing::TestParamInfo<BrokenWave>& info) { return std::string(info.param.name); });

TEST(WaveDecoder, AFileCutInsideTheHeaderFails) {
    Bytes wave = Fixtures::MakeWave({.samples = kSome});
    // The file is cut to 30 bytes, before the header is complete.
    wave.resize(30);
    auto decoder = OpenOver<WAVDecoder>(wave, false);
    EXPECT_TRUE(decoder->HasFailed());
}

// Reading from any position after a seek gives what a linear read gives there, including
// positions inside a widened frame.
template <typename Decoder> void ExpectSeekMatchesLinearRead(const Bytes& file) {
    // A linear read gives the reference values, and its size must match the reported length.
    auto linearDecoder = OpenOver<Decoder>(file);
    const std::vector<int16_t> linear = ReadAll(*linearDecoder);
    ASSERT_EQ(linear.size(), linearDecoder->GetLength());
    auto decoder = OpenOver<Decoder>(file);
    const uint32_t length = decoder->GetLength();
    // Positions 2 and 6 land inside widened frames at low rates. The second 4096 and the final 0
    // seek backwards. Positions at or past the length are skipped.
    for (uint32_t position : {0u, 2u, 6u, 4096u, 10002u, length / 2 + 2, length - 2, 4096u, 0u}) {
        if (position >= length) continue;
        SCOPED_TRACE(position);
        decoder->Seek(position);
        std::vector<int16_t> out(3000);
        const uint32_t n = decoder->Read(out.data(), 3000);
        // Near the end, a read returns only what remains: min(3000, length - position).
        ASSERT_EQ(n, std::min<uint32_t>(3000, length - position));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, linear.begin() + position));
    }
}

// 44100 needs no widening, 11025 repeats frames four times, and 8000 does not divide 44100.
TEST(WaveDecoder, SeekMatchesLinearRead) {
    ExpectSeekMatchesLinearRead<WAVDecoder>(
        Fixtures::MakeWave({.channels = 2, .rate = 44100, .samples = Fixtures::DistinctSamples(20000, 2)}));
    ExpectSeekMatchesLinearRead<WAVDecoder>(
        Fixtures::MakeWave({.channels = 1, .rate = 11025, .samples = Fixtures::DistinctSamples(5000, 1)}));
    ExpectSeekMatchesLinearRead<WAVDecoder>(
        Fixtures::MakeWave({.channels = 2, .rate = 8000, .samples = Fixtures::DistinctSamples(4000, 2)}));
}

TEST(OggDecoder, MonoAtTheOutputRateHasTwiceTheSamplesAndPlaysOnBothSides) {
    const uint32_t n = 30000;
    const Bytes ogg = Fixtures::EncodeOggVorbis(1, 44100, Fixtures::Tone(n, 1, 44100, 440.0, 12000.0));
    auto decoder = OpenOver<OggDecoder>(ogg);
    // 30000 mono frames become 60000 values with factor 2, and each left/right pair holds the same
    // value.
    EXPECT_EQ(decoder->GetLength(), 2 * n);
    EXPECT_EQ(decoder->GetExpansionFactor(), 2u);
    const auto values = ReadAll(*decoder);
    ASSERT_EQ(values.size(), 2 * n);
    for (uint32_t f = 0; f < n; ++f)
        ASSERT_EQ(values[2 * f], values[2 * f + 1]) << f;
    // The tone survives the codec: some values are loud.
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 8000);
}

TEST(OggDecoder, StereoBelowTheOutputRateRepeatsWholeFrames) {
    const uint32_t n = 5000;
    std::vector<int16_t> samples = Fixtures::Tone(n, 2, 22050, 300.0, 10000.0);
    for (uint32_t f = 0; f < n; ++f)
        samples[2 * f + 1] = int16_t(-samples[2 * f + 1] / 2); // channels apart
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 22050, samples);
    auto decoder = OpenOver<OggDecoder>(ogg);
    EXPECT_EQ(decoder->GetLength(), 4 * n);
    const auto values = ReadAll(*decoder, 999);
    ASSERT_EQ(values.size(), 4 * n);
    for (uint32_t f = 0; f < n; ++f) {
        // Values 4f and 4f+2 are the left side of a repeated frame, and 4f+1 and 4f+3 are the
        // right side.
        ASSERT_EQ(values[4 * f], values[4 * f + 2]) << f;
        ASSERT_EQ(values[4 * f + 1], values[4 * f + 3]) << f;
    }
}

TEST(OggDecoder, SeekMatchesLinearRead) {
    ExpectSeekMatchesLinearRead<OggDecoder>(
        Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(40000, 2, 44100, 523.0, 9000.0)));
    ExpectSeekMatchesLinearRead<OggDecoder>(
        Fixtures::EncodeOggVorbis(1, 11025, Fixtures::Tone(9000, 1, 11025, 200.0, 9000.0)));
}

TEST(OggDecoder, AChainedFilePlaysFromItsFirstLink) {
    // A loud first link and a silent second one, so where playing starts shows.
    Bytes chained = Fixtures::EncodeOggVorbis(2, 44100, Fixtures::Tone(8000, 2, 44100, 440.0, 12000.0), 0.4f, 1);
    const Bytes second = Fixtures::EncodeOggVorbis(2, 44100, std::vector<int16_t>(2 * 30000, 0), 0.4f, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    auto decoder = OpenOver<OggDecoder>(chained);
    ASSERT_EQ(decoder->GetLength(), 2u * (8000 + 30000));
    // As a source opens it: a seek to the start, then reads.
    decoder->Seek(0);
    const auto values = ReadAll(*decoder);
    ASSERT_EQ(values.size(), decoder->GetLength());
    const auto loudest = [&](size_t from, size_t to) {
        int most = 0;
        for (size_t i = from; i < to; ++i)
            most = std::max(most, std::abs(int(values[i])));
        return most;
    };
    // The first 16000 values are the 8000 loud frames. Checking quiet only from 17000 leaves room
    // for codec spread at the join.
    EXPECT_GT(loudest(0, 16000), 10000);
    EXPECT_LT(loudest(17000, values.size()), 500);
}

TEST(OggDecoder, ABitstreamWithoutVorbisDataIsAFatalOpenFailure) {
    // A valid Ogg page of an unknown codec: the first header packet is not Vorbis.
    Bytes notVorbis;
    {
        // Builds one page by hand with libogg: a 40-byte packet flagged as beginning of stream,
        // whose text is not a Vorbis header.
        ogg_stream_state stream;
        ogg_stream_init(&stream, 7);
        unsigned char payload[40] = "not a vorbis header at all";
        ogg_packet packet{payload, 40, 1, 0, 0, 0};
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        // Flushing forces the buffered packet out as complete pages, which are then copied header
        // first, then body.
        while (ogg_stream_flush(&stream, &page)) {
            notVorbis.insert(notVorbis.end(), page.header, page.header + page.header_len);
            notVorbis.insert(notVorbis.end(), page.body, page.body + page.body_len);
        }
        ogg_stream_clear(&stream);
    }
    auto decoder = OpenOver<OggDecoder>(notVorbis, false);
    // Unlike the rate refusals, this failure is fatal and carries a fixed text.
    EXPECT_TRUE(decoder->GetFailure().fatal);
    EXPECT_EQ(decoder->GetFailure().text, "OGG Decoding - Bitstream does not contain any Vorbis data.");
}

TEST(OggDecoder, ARateOutsideTheConvertedRangeFailsNamingFileAndRate) {
    // 6000 Hz is refused without being fatal, and the text carries both the file in braces and the
    // rate.
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 6000, Fixtures::Tone(3000, 2, 6000, 440.0, 8000.0));
    auto decoder = OpenOver<OggDecoder>(ogg, false);
    EXPECT_FALSE(decoder->GetFailure().fatal);
    EXPECT_NE(decoder->GetFailure().text.find("{sounds/test.snd}"), std::string::npos);
    EXPECT_NE(decoder->GetFailure().text.find("6000 Hz"), std::string::npos);
}

TEST(OggDecoder, DamageInsideTheStreamStopsTheReadWithTheInterruptionReport) {
    // The read stops short of the length, and the failure is fatal with a fixed text.
    const Bytes ogg = Fixtures::OggVorbisWithMissingPage();
    auto decoder = OpenOver<OggDecoder>(ogg);
    const auto values = ReadAll(*decoder);
    EXPECT_LT(values.size(), decoder->GetLength());
    ASSERT_TRUE(decoder->HasFailed());
    EXPECT_TRUE(decoder->GetFailure().fatal);
    EXPECT_EQ(decoder->GetFailure().text, "[OGG] There was an interruption in the data.");
}

struct RateCase {
    uint32_t rate;
    uint16_t channels;
    bool ogg;
};

std::string RateCaseName(const RateCase& c) {
    return std::string(c.ogg ? "Ogg" : "Wave") + (c.channels == 1 ? "Mono" : "Stereo") + std::to_string(c.rate);
}

void PrintTo(const RateCase& c, std::ostream* os) { *os << RateCaseName(c); }

// The tone's frequency from the left channel's upward zero crossings between two frames.
double MeasuredHertz(const std::vector<int16_t>& stereo, size_t fromFrame, size_t toFrame) {
    // Each upward crossing is placed between frames by linear interpolation: at = (f - 1) + (-a) /
    // (b - a), so a = -100 and b = 300 give f - 0.75. The frequency is (crossings - 1) cycles over
    // (last - first) / 44100 seconds, and is 0 with fewer than two crossings.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t f = fromFrame + 1; f < toFrame; ++f) {
        const double a = stereo[2 * (f - 1)], b = stereo[2 * f];
        if (!(a < 0.0 && b >= 0.0)) continue;
        const double at = double(f - 1) + (-a) / (b - a);
        if (first < 0.0) first = at;
        last = at;
        ++crossings;
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) / ((last - first) / 44100.0);
}

class RateConversion : public testing::TestWithParam<RateCase> {};

// Whatever the file's rate, the sound lasts as long as the file, keeps its pitch, stands at the
// right time everywhere, and a seek gives what a linear read gives there.
TEST_P(RateConversion, LengthPitchAndTimeFollowTheFile) {
    const RateCase& c = GetParam();
    constexpr double kHertz = 440.0, kAmplitude = 10000.0;
    // 0.8 s at the file's rate; e.g. 8000 Hz gives 6400 frames.
    const uint32_t frames = c.rate * 4 / 5;
    const auto samples = Fixtures::Tone(frames, c.channels, long(c.rate), kHertz, kAmplitude);
    const Bytes file = c.ogg ? Fixtures::EncodeOggVorbis(c.channels, long(c.rate), samples)
                             : Fixtures::MakeWave({.channels = c.channels, .rate = c.rate, .samples = samples});
    SDL_RWops* stream = Fixtures::StreamOver(file);
    std::unique_ptr<SoundDecoder> decoder(NewDecoderFor(stream));
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->Open(stream, "sounds/tone")) << decoder->GetFailure().text;
    // Only rates that do not divide 44100 are converted: 8000, 16000, 32000, 48000 and 96000. The
    // others are widened by repetition.
    EXPECT_EQ(decoder->IsConverted(), 44100 % c.rate != 0);

    const uint32_t length = decoder->GetLength();
    // length / 2 is output frames. 6400 frames at 8000 Hz should give 6400 × 44100 / 8000 = 35280,
    // within one.
    EXPECT_NEAR(double(length) / 2.0, double(frames) * 44100.0 / double(c.rate), 1.0);
    const auto linear = ReadAll(*decoder, 1001);
    ASSERT_EQ(linear.size(), length);

    // 2000 frames at each end are left out, where codec and conversion edges distort the tone.
    const size_t edge = 2000, end = length / 2 - edge;
    EXPECT_NEAR(MeasuredHertz(linear, edge, end), kHertz, 0.5);
    double worst = 0.0;
    for (size_t f = edge; f < end; ++f) {
        const double expected = kAmplitude * std::sin(2.0 * M_PI * kHertz * double(f) / 44100.0);
        worst = std::max(worst, std::abs(double(linear[2 * f]) - expected));
        ASSERT_EQ(linear[2 * f], linear[2 * f + 1]) << f;
    }
    // A time error of one output frame, or of the held frames where values repeat, moves the
    // tone by 2 pi x 440 / 44100 of its amplitude per frame; the codec adds a little.
    const double heldFrames = 44100 % c.rate == 0 ? 44100.0 / c.rate : 1.0;
    EXPECT_LT(worst, kAmplitude * (2.0 * M_PI * kHertz * heldFrames / 44100.0 + 0.03));

    for (double seconds : {0.1, 0.3337, 0.5, 0.75}) {
        SCOPED_TRACE(seconds);
        // Positions are in values, 88200 per second. Masking off bit 0 puts them on a frame start:
        // 0.3337 × 88200 = 29432.34 gives 29432.
        const uint32_t position = uint32_t(seconds * 88200.0) & ~1u;
        decoder->Seek(position);
        std::vector<int16_t> out(3001);
        const uint32_t n = decoder->Read(out.data(), 3001);
        ASSERT_EQ(n, std::min<uint32_t>(3001, length - position));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, linear.begin() + position));
    }
    decoder->Close();
}

// 8 rates × 2 channel layouts × 2 formats give 32 cases.
std::vector<RateCase> RateTable() {
    std::vector<RateCase> table;
    for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 96000u})
        for (uint16_t channels : {uint16_t(1), uint16_t(2)})
            for (bool ogg : {false, true})
                table.push_back({rate, channels, ogg});
    return table;
}

INSTANTIATE_TEST_SUITE_P(Rates, RateConversion, testing::ValuesIn(RateTable()),
                         [](const testing::TestParamInfo<RateCase>& info) { return RateCaseName(info.param); });

// Seeded byte mutations of valid files: opening, reading and seeking must stay within the
// buffers and the length whatever the bytes say (the sanitizer builds watch the memory).
TEST(DamagedSoundFiles, MutatedFilesNeverReadPastTheirBuffers) {
    const Bytes wave = Fixtures::MakeWave({.channels = 1,
                                           .rate = 11025,
                                           .samples = Fixtures::DistinctSamples(3000, 1),
                                           .chunksBeforeData = {{"LIST", Bytes(13, 7)}}});
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 22050, Fixtures::Tone(8000, 2, 22050, 440.0, 9000.0));
    // A fixed seed makes any failing round reproducible by its number.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        // Odd rounds damage the Ogg file and even rounds the WAVE file.
        Bytes file = round % 2 ? ogg : wave;
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Headers are where the damage matters most.
            const size_t limit = random() % 4 ? std::min<size_t>(file.size(), 200) : file.size();
            file[random() % limit] = uint8_t(random());
        }
        // One round in five also truncates the file to a random length below its size.
        if (random() % 5 == 0) file.resize(random() % file.size());
        SCOPED_TRACE(round);
        SDL_RWops* stream = Fixtures::StreamOver(file);
        std::unique_ptr<SoundDecoder> decoder(NewDecoderFor(stream));
        // Damaged leading bytes may give no decoder at all. In that case the stream is closed here
        // and the round skipped.
        if (!decoder) {
            SDL_RWclose(stream);
            continue;
        }
        if (decoder->Open(stream, "mutated")) {
            // Eight guard values past the 4096-value read area hold 0x5A5A, so writing past the
            // read area changes buffer[4096].
            std::vector<int16_t> buffer(4096 + 8, 0x5A5A);
            uint64_t total = 0;
            // At most 400 reads, so a decoder that never returns 0 cannot hang the test.
            for (int reads = 0; reads < 400; ++reads) {
                const uint32_t n = decoder->Read(buffer.data(), 4096);
                ASSERT_LE(n, 4096u);
                ASSERT_EQ(buffer[4096], 0x5A5A);
                total += n;
                if (n == 0) break;
            }
            EXPECT_LE(total, decoder->GetLength());
            if (decoder->GetLength() > 0) {
                decoder->Seek(uint32_t(random() % decoder->GetLength()));
                EXPECT_LE(decoder->Read(buffer.data(), 4096), 4096u);
            }
        }
        decoder->Close();
    }
}

TEST(NewDecoderFor, PicksTheKindByTheFirstFourBytes) {
    const Bytes wave = Fixtures::MakeWave({.samples = kSome});
    const Bytes ogg = Fixtures::EncodeOggVorbis(1, 22050, Fixtures::Tone(2000, 1, 22050, 440.0, 5000.0));
    // An ID3 prefix and a two-byte file that is too short to hold four bytes must give neither
    // kind.
    const Bytes other = {'I', 'D', '3', 4, 0, 0, 0, 0};
    const Bytes tiny = {'R', 'I'};
    struct Case {
        const Bytes* bytes;
        bool wave, ogg;
    };
    for (const Case& c : {Case{&wave, true, false}, Case{&ogg, false, true}, Case{&other, false, false},
                          Case{&tiny, false, false}}) {
        SDL_RWops* stream = Fixtures::StreamOver(*c.bytes);
        std::unique_ptr<SoundDecoder> decoder(NewDecoderFor(stream));
        // With no decoder, both casts of a null pointer yield null, so both checks expect false.
        EXPECT_EQ(dynamic_cast<WAVDecoder*>(decoder.get()) != nullptr, c.wave);
        EXPECT_EQ(dynamic_cast<OggDecoder*>(decoder.get()) != nullptr, c.ogg);
        // Detection must leave the stream at offset 0 so Open reads from the start.
        EXPECT_EQ(SDL_RWtell(stream), 0);
        SDL_RWclose(stream);
    }
}

} // namespace
} // namespace ZYL::SoundSystem

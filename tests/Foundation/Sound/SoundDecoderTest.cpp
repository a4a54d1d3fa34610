// WAVE and Ogg Vorbis decoders: lengths, widening to 44100 Hz stereo, seeking and damaged files.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "fixtures/AudioFixtures.h"

#include <SDL2/SDL_rwops.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>

#include <memory>
#include <numeric>
#include <random>

namespace ZYL::SoundSystem {
namespace {

using Fixtures::Bytes;

// The widened form of interleaved source values: each frame repeated, mono on both sides.
std::vector<int16_t> Widen(const std::vector<int16_t>& source, uint32_t channels, uint32_t rate) {
    std::vector<int16_t> out;
    const uint32_t repeat = 44100 / rate;
    for (size_t f = 0; f < source.size() / channels; ++f)
        for (uint32_t r = 0; r < repeat; ++r) {
            out.push_back(source[f * channels]);
            out.push_back(source[f * channels + (channels - 1)]);
        }
    return out;
}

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

template <typename Decoder> std::unique_ptr<Decoder> OpenOver(const Bytes& bytes, bool expectOpen = true) {
    auto decoder = std::make_unique<Decoder>();
    EXPECT_EQ(decoder->Open(Fixtures::StreamOver(bytes), "sounds/test.snd"), expectOpen)
        << decoder->GetFailure().text;
    return decoder;
}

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

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveWidening,
    testing::Values(WidenCase{2, 44100, 1000, 2000, 1}, WidenCase{1, 44100, 1000, 2000, 2},
                    WidenCase{1, 22050, 1000, 4000, 4}, WidenCase{2, 22050, 1000, 4000, 2},
                    WidenCase{2, 11025, 333, 2664, 4}, WidenCase{1, 8000, 100, 1000, 10},
                    WidenCase{2, 32000, 50, 100, 1}),
    [](const testing::TestParamInfo<WidenCase>& info) {
        return std::string(info.param.channels == 1 ? "Mono" : "Stereo") + std::to_string(info.param.rate);
    });

TEST(WaveDecoder, StereoBelowTheOutputRateRepeatsWholeFrames) {
    const Bytes wave = Fixtures::MakeWave({.channels = 2, .rate = 22050, .samples = {100, -100, 200, -200}});
    auto decoder = OpenOver<WAVDecoder>(wave);
    std::vector<int16_t> out(8);
    ASSERT_EQ(decoder->Read(out.data(), 8), 8u);
    EXPECT_EQ(out, (std::vector<int16_t>{100, -100, 100, -100, 200, -200, 200, -200}));
}

TEST(WaveDecoder, SkipsChunksBeforeTheDataAndALongFormatChunk) {
    const auto samples = Fixtures::DistinctSamples(64, 2);
    const Bytes wave =
        Fixtures::MakeWave({.samples = samples,
                            .extraFormatBytes = 2,
                            .chunksBeforeData = {{"LIST", Bytes(27, 0x55)}, {"fact", Bytes(4, 1)}}});
    auto decoder = OpenOver<WAVDecoder>(wave);
    EXPECT_EQ(ReadAll(*decoder), samples);
}

TEST(WaveDecoder, ReadsPastTheEndReturnFewerValuesThenNone) {
    const auto samples = Fixtures::DistinctSamples(10, 2);
    const Bytes wave = Fixtures::MakeWave({.samples = samples});
    auto decoder = OpenOver<WAVDecoder>(wave);
    std::vector<int16_t> out(64);
    EXPECT_EQ(decoder->Read(out.data(), 16), 16u);
    EXPECT_EQ(decoder->Read(out.data(), 16), 4u);
    EXPECT_EQ(decoder->Read(out.data(), 16), 0u);
}

TEST(WaveDecoder, ATruncatedDataChunkPlaysWhatTheFileHolds) {
    const auto samples = Fixtures::DistinctSamples(100, 2);
    const Bytes wave = Fixtures::MakeWave({.samples = samples, .claimedDataSize = 100000});
    auto decoder = OpenOver<WAVDecoder>(wave);
    EXPECT_EQ(decoder->GetLength(), 200u);
    EXPECT_EQ(ReadAll(*decoder), samples);
}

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

const std::vector<int16_t> kSome = {1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Damaged, WaveRefused,
    testing::Values(
        BrokenWave{"NoData", {.samples = kSome, .withData = false}, "no \"data\" chunk"},
        BrokenWave{"NoDataAfterOtherChunks",
                   {.samples = kSome, .chunksBeforeData = {{"LIST", Bytes(9, 1)}}, .withData = false},
                   "no \"data\" chunk"},
        BrokenWave{"RateAboveOutput", {.rate = 48000, .samples = kSome}, "48000 Hz"},
        BrokenWave{"RateZero", {.rate = 0, .samples = kSome}, "0 Hz"},
        BrokenWave{"EightBit", {.bitsPerSample = 8, .samples = kSome}, "8-bit"},
        BrokenWave{"SixChannels", {.channels = 6, .samples = {1, 2, 3, 4, 5, 6}}, "6 channels"},
        BrokenWave{"NoFormatChunk", {.samples = kSome, .firstChunkId = "junk"}, "no format chunk"}),
    [](const testing::TestParamInfo<BrokenWave>& info) { return std::string(info.param.name); });

TEST(WaveDecoder, AFileCutInsideTheHeaderFails) {
    Bytes wave = Fixtures::MakeWave({.samples = kSome});
    wave.resize(30);
    auto decoder = OpenOver<WAVDecoder>(wave, false);
    EXPECT_TRUE(decoder->HasFailed());
}

// Reading from any position after a seek gives what a linear read gives there, including
// positions inside a widened frame.
template <typename Decoder> void ExpectSeekMatchesLinearRead(const Bytes& file) {
    auto linearDecoder = OpenOver<Decoder>(file);
    const std::vector<int16_t> linear = ReadAll(*linearDecoder);
    ASSERT_EQ(linear.size(), linearDecoder->GetLength());
    auto decoder = OpenOver<Decoder>(file);
    const uint32_t length = decoder->GetLength();
    for (uint32_t position : {0u, 2u, 6u, 4096u, 10002u, length / 2 + 2, length - 2, 4096u, 0u}) {
        if (position >= length) continue;
        SCOPED_TRACE(position);
        decoder->Seek(position);
        std::vector<int16_t> out(3000);
        const uint32_t n = decoder->Read(out.data(), 3000);
        ASSERT_EQ(n, std::min<uint32_t>(3000, length - position));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, linear.begin() + position));
    }
}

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

TEST(OggDecoder, ABitstreamWithoutVorbisDataIsAFatalOpenFailure) {
    // A valid Ogg page of an unknown codec: the first header packet is not Vorbis.
    Bytes notVorbis;
    {
        ogg_stream_state stream;
        ogg_stream_init(&stream, 7);
        unsigned char payload[40] = "not a vorbis header at all";
        ogg_packet packet{payload, 40, 1, 0, 0, 0};
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page)) {
            notVorbis.insert(notVorbis.end(), page.header, page.header + page.header_len);
            notVorbis.insert(notVorbis.end(), page.body, page.body + page.body_len);
        }
        ogg_stream_clear(&stream);
    }
    auto decoder = OpenOver<OggDecoder>(notVorbis, false);
    EXPECT_TRUE(decoder->GetFailure().fatal);
    EXPECT_EQ(decoder->GetFailure().text, "OGG Decoding - Bitstream does not contain any Vorbis data.");
}

TEST(OggDecoder, ARateAboveTheOutputRateFailsNamingFileAndRate) {
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 48000, Fixtures::Tone(4800, 2, 48000, 440.0, 8000.0));
    auto decoder = OpenOver<OggDecoder>(ogg, false);
    EXPECT_FALSE(decoder->GetFailure().fatal);
    EXPECT_NE(decoder->GetFailure().text.find("{sounds/test.snd}"), std::string::npos);
    EXPECT_NE(decoder->GetFailure().text.find("48000 Hz"), std::string::npos);
}

TEST(OggDecoder, DamageInsideTheStreamStopsTheReadWithTheInterruptionReport) {
    const Bytes ogg = Fixtures::OggVorbisWithMissingPage();
    auto decoder = OpenOver<OggDecoder>(ogg);
    const auto values = ReadAll(*decoder);
    EXPECT_LT(values.size(), decoder->GetLength());
    ASSERT_TRUE(decoder->HasFailed());
    EXPECT_TRUE(decoder->GetFailure().fatal);
    EXPECT_EQ(decoder->GetFailure().text, "[OGG] There was an interruption in the data.");
}

// Seeded byte mutations of valid files: opening, reading and seeking must stay within the
// buffers and the length whatever the bytes say (the sanitizer builds watch the memory).
TEST(DamagedSoundFiles, MutatedFilesNeverReadPastTheirBuffers) {
    const Bytes wave = Fixtures::MakeWave({.channels = 1,
                                           .rate = 11025,
                                           .samples = Fixtures::DistinctSamples(3000, 1),
                                           .chunksBeforeData = {{"LIST", Bytes(13, 7)}}});
    const Bytes ogg = Fixtures::EncodeOggVorbis(2, 22050, Fixtures::Tone(8000, 2, 22050, 440.0, 9000.0));
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        Bytes file = round % 2 ? ogg : wave;
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Headers are where the damage matters most.
            const size_t limit = random() % 4 ? std::min<size_t>(file.size(), 200) : file.size();
            file[random() % limit] = uint8_t(random());
        }
        if (random() % 5 == 0) file.resize(random() % file.size());
        SCOPED_TRACE(round);
        SDL_RWops* stream = Fixtures::StreamOver(file);
        std::unique_ptr<SoundDecoder> decoder(NewDecoderFor(stream));
        if (!decoder) {
            SDL_RWclose(stream);
            continue;
        }
        if (decoder->Open(stream, "mutated")) {
            std::vector<int16_t> buffer(4096 + 8, 0x5A5A);
            uint64_t total = 0;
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
        EXPECT_EQ(dynamic_cast<WAVDecoder*>(decoder.get()) != nullptr, c.wave);
        EXPECT_EQ(dynamic_cast<OggDecoder*>(decoder.get()) != nullptr, c.ogg);
        EXPECT_EQ(SDL_RWtell(stream), 0);
        SDL_RWclose(stream);
    }
}

} // namespace
} // namespace ZYL::SoundSystem

// Bounded random mutation of real ZYLV files: opening and playing each one (seeking, speed changes,
// looping, conversion) must end in a picture or a fatal report, never outside the file or a buffer.
#include "Engine/Foundation/Video/VideoStream.h"

#include "fixtures/LogCapture.h"
#include "fixtures/Mutation.h"
#include "fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace ZYL {
namespace {

using namespace Fixtures;

// Two seed files. The first is a 16 × 8, five-frame colour-only clip with keyframes 0 and 3. The
// second adds an alpha stream, uses other keyframes and has no colour packet for frame 4.
std::vector<Bytes> Seeds() {
    VideoPictures one;
    one.width = 16, one.height = 8, one.frameCount = 5;
    one.colour = [](uint32_t f, uint32_t x, uint32_t y) {
        return Rgba{uint8_t(40 * f + 3 * x), uint8_t(12 * y), uint8_t(200 - 30 * f), 255};
    };
    one.colourKeyframes = {0, 3};
    VideoPictures two = one;
    two.alpha = [](uint32_t f, uint32_t x, uint32_t) { return uint8_t(x * 16 + f); };
    two.colourKeyframes = {0, 2};
    two.alphaKeyframes = {0, 3};
    two.colourAbsent = {4};
    return {BuildVideoContainer(EncodeVideo(one)), BuildVideoContainer(EncodeVideo(two))};
}

TEST(VideoFuzz, MutatedContainersPlayOrFailCleanly) {
    SetMainThread();
    Testing::LogCapture log;
    size_t fatalReports = 0;
    // Fatal reports are counted through the hook, so each refused file can be checked to have
    // produced at least one.
    SetFatalErrorHook([&](const std::string&) { ++fatalReports; });
    TempFolder folder;
    // A fixed seed makes every run mutate the same way, so a failure repeats.
    std::mt19937 random(20261212);
    int opened = 0, refused = 0;
    for (const Bytes& seed : Seeds()) {
        // 250 mutations per seed, 500 files in all.
        for (int round = 0; round < 250; ++round) {
            Bytes bytes = seed;
            MutateBytes(bytes, random);
            const std::string path = folder.Write("fuzz.zylv", bytes);
            VideoStream stream;
            const size_t before = fatalReports;
            if (!OpenVideo(stream, path)) {
                ++refused;
                ASSERT_GT(fatalReports, before) << "a refused file is always reported";
                continue;
            }
            ++opened;
            stream.SetFlag(VideoFlagPlaying | VideoFlagLooping | VideoFlagAlphaMask, true);
            for (int step = 0; step < 12; ++step) {
                // Steps of 0 to 0.08 seconds, in hundredths.
                stream.Advance(0.01 * double(random() % 9));
                if (stream.IsFrameDue()) stream.ShowFrame(nullptr, nullptr);
                switch (random() % 6) {
                case 0:
                    // Targets from -2.25 to 9 in steps of 0.75. They cover negative positions and
                    // positions past the five-frame end.
                    stream.SeekToFrame(float(int(random() % 16) - 3) * 0.75f);
                    break;
                case 1:
                    // Speeds from 0 to 2 in halves; the player refuses 0.
                    stream.SetSpeed(float(random() % 5) * 0.5f);
                    break;
                case 2:
                    stream.Rewind();
                    stream.SetFlag(VideoFlagPlaying, true);
                    break;
                default:
                    break;
                }
            }
        }
    }
    // Clears the hook so later tests do not count into this one's variable.
    SetFatalErrorHook({});
    // Both outcomes must be reached, or the mutations are not exercising the reader.
    EXPECT_GT(opened, 100);
    EXPECT_GT(refused, 50);
}

} // namespace
} // namespace ZYL

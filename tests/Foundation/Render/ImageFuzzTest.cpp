// Bounded random mutation of PNG, JPEG and container files: the decoder must answer every one
// without reading or writing out of bounds, and leave nothing allocated on failure.
#include "Engine/Foundation/Render/ImageDecoder.h"

#include "fixtures/ImageFixtures.h"
#include "fixtures/Mutation.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstdlib>
#include <random>

namespace ZYL {
namespace {

using namespace Fixtures;

std::atomic<long> LiveBlockCount{0};
void* CountedAllocate(size_t size) {
    ++LiveBlockCount;
    return std::malloc(size);
}
void CountedRelease(void* block) {
    --LiveBlockCount;
    std::free(block);
}
const ImageAllocator Counted{CountedAllocate, CountedRelease};

std::vector<Bytes> Seeds() {
    const uint32_t w = 19, h = 11;
    const Bytes rgba = EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(w, h, 4, PatternPixel));
    const Bytes grey = EncodePng(w, h, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(w, h, 1, PatternPixel));
    const Bytes jpeg = EncodeJpeg(w, h, 3, MakeSamples(w, h, 3, PatternPixel), 80);
    const Bytes mask = MakeAlphaMask(w, h, [](uint32_t x, uint32_t) { return x & 1; });
    return {
        rgba,
        grey,
        jpeg,
        BuildImageContainer({ImageContainerJpeg, w, h, w * 2, h * 2, {{ImageChunkAlphaMask, mask}}, jpeg}),
        BuildImageContainer(
            {ImageContainerPng, w, h, w, h, {{ImageChunkAlphaMask, mask}, {5, Bytes(3, 1)}}, rgba}),
        BuildImageContainer({ImageContainerJpegAlpha, w, h, w, h, {}, JpegAlphaPayload(jpeg, grey, 3)}),
    };
}

TEST(ImageFuzz, MutatedFilesDecodeOrFailCleanly) {
    std::mt19937 random(20240611);
    const std::vector<Bytes> seeds = Seeds();
    int decoded = 0, failed = 0;
    for (const Bytes& seed : seeds) {
        ImageDescriptor image;
        ASSERT_EQ(DecodeImageMemory(image, seed.data(), seed.size(), 0, &Counted), 0u) << "seed must decode";
        FreeImageDescriptor(image, &Counted);
        for (int round = 0; round < 2000; ++round) {
            Bytes bytes = seed;
            MutateBytes(bytes, random);
            const uint32_t flags = random() % 2;
            const ResultCode code = DecodeImageMemory(image, bytes.data(), bytes.size(), flags, &Counted);
            if (code == 0) {
                ++decoded;
                ASSERT_NE(image.pixels, nullptr);
                ASSERT_GE(image.canvasWidth, image.width);
                ASSERT_GE(image.canvasHeight, image.height);
                ASSERT_TRUE(image.channels == 3 || image.channels == 4);
                // Touch the last byte of the block: ASan catches a block smaller than its canvas.
                volatile uint8_t last =
                    image.pixels[size_t(image.canvasWidth) * image.canvasHeight * image.channels - 1];
                (void)last;
            } else {
                ++failed;
                ASSERT_EQ(image.pixels, nullptr);
                ASSERT_EQ(image.alphaMask, nullptr);
            }
            FreeImageDescriptor(image, &Counted);
            ASSERT_EQ(LiveBlockCount.load(), 0) << "round " << round;
        }
    }
    // Both outcomes must be reached, or the mutations are not exercising the decoder.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(failed, 100);
}

} // namespace
} // namespace ZYL

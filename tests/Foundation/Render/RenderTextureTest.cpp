// Texture records on the recording device: creation, the queue from other threads, its time budget,
// deletion, updates and picking.
#include "fixtures/RenderRecordingDevice.h"

#include "tests/fixtures/ImageFixtures.h"

#include <gmock/gmock.h>
#include <png.h>

#include <optional>
#include <thread>

namespace ZYL {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::RecordingRendererTest;

class RenderTextureTest : public RecordingRendererTest {
protected:
    // A decoded picture whose pixel i holds the bytes (i, i + 1, i + 2[, alpha]).
    DecodedTexture Picture(uint32_t width, uint32_t height, uint32_t channels, uint32_t canvasWidth = 0,
                           uint32_t canvasHeight = 0) {
        DecodedTexture image;
        image.width = image.nominalWidth = width;
        image.height = image.nominalHeight = height;
        image.canvasWidth = canvasWidth ? canvasWidth : width;
        image.canvasHeight = canvasHeight ? canvasHeight : height;
        image.channels = channels;
        const size_t count = size_t(image.canvasWidth) * image.canvasHeight;
        image.pixels = static_cast<uint8_t*>(SDL_malloc(count * channels));
        for (size_t i = 0; i < count; ++i)
            for (uint32_t c = 0; c < channels; ++c)
                image.pixels[i * channels + c] = c == 3 ? uint8_t(i % 2 ? 200 : 5) : uint8_t(i + c);
        return image;
    }
    Gfx::Recording::RecordingTexture* DeviceTexture(Texture* texture) {
        return static_cast<Gfx::Recording::RecordingTexture*>(texture->deviceTexture);
    }
};

TEST_F(RenderTextureTest, DecodedPicturesUploadAtOnceOnTheRenderThread) {
    Start();
    DecodedTexture image = Picture(3, 2, 3);
    Texture* texture = CreateTextureFromDecoded("rgb.jpg", image);
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_TRUE(texture->ready);
    EXPECT_EQ(texture->flags, TextureFlagDecodedImage);
    EXPECT_THAT(script.Lines("CreateTexture"), ElementsAre("CreateTexture #1 3x2 usage=0 format=1 pool=1"));
    // Three-byte pixels gain an opaque alpha.
    const auto& memory = DeviceTexture(texture)->memory;
    EXPECT_THAT(std::vector<uint8_t>(memory.begin() + 4, memory.begin() + 8), ElementsAre(1, 2, 3, 255));
    EXPECT_EQ(GetTexturePixel(texture, 1, 0), 0xFF030201u);
    // A picture without a mask and without alpha is opaque everywhere it exists.
    EXPECT_EQ(GetTextureAlpha(texture, 2, 1), 255);
    EXPECT_EQ(GetTextureAlpha(texture, 3, 0), 0);
    EXPECT_EQ(GetTextureAlpha(texture, -1, 0), 0);
    renderer->DeleteTexture(texture);
    EXPECT_EQ(script.liveTextures, 0);
}

// Picking runs every frame: a decoded picture answers it from memory, never from the device. A
// four-channel picture without a mask of its own gets one from its alpha (above 8 is opaque), read
// along the picture's rows on a wider canvas; a mask that came with the picture is kept as it is.
TEST_F(RenderTextureTest, PickingAnswersFromMemoryWithoutReadingTheDevice) {
    Start();
    const uint8_t alphas[3][3] = {{0, 8, 9}, {255, 7, 10}, {200, 1, 9}};
    DecodedTexture image = Picture(3, 3, 4, 4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image.pixels[(y * 4 + x) * 4 + 3] = x < 3 && y < 3 ? alphas[y][x] : 255;
    Texture* texels = CreateTextureFromDecoded("rgba.png", image);
    ASSERT_NE(texels->alphaMask, nullptr);

    DecodedTexture masked = Picture(4, 2, 4);
    masked.alphaMask = static_cast<uint8_t*>(SDL_malloc(1));
    masked.alphaMask[0] = 0x21; // pixels 0 and 5
    Texture* withMask = CreateTextureFromDecoded("masked.zyl", masked);
    script.log.clear();
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(GetTextureAlpha(texels, int(x), int(y)), alphas[y][x] > 8 ? 255 : 0) << x << "," << y;
    // Outside the picture, the canvas's opaque border included, nothing is hit.
    EXPECT_EQ(GetTextureAlpha(texels, 3, 0), 0);
    EXPECT_EQ(GetTextureAlpha(texels, 0, 3), 0);
    EXPECT_EQ(GetTextureAlpha(withMask, 0, 0), 255);
    EXPECT_EQ(GetTextureAlpha(withMask, 1, 0), 0);
    EXPECT_EQ(GetTextureAlpha(withMask, 1, 1), 255);
    EXPECT_EQ(script.Count("LockRect"), 0u);
    // The exact texel still comes from the device.
    EXPECT_EQ(GetTexturePixel(texels, 1, 0) >> 24, 8u);
    renderer->DeleteTexture(texels);
    renderer->DeleteTexture(withMask);
}

// Pictures loaded from files keep a picking mask only where it serves: a source with alpha (an alpha
// channel or a tRNS chunk) keeps one, a source without alpha is opaque without one, and a picture
// that is never picked (a font's glyphs) has none. Picking reads nothing from the device.
TEST_F(RenderTextureTest, PicturesKeepAPickingMaskOnlyWhereTheirSourceHasAlpha) {
    Start();
    constexpr uint32_t w = 6, h = 5;
    // Alpha 0, 8, 9 and 255 by column; colours unique but for the black (0, 0, 0) at (0, 0), which
    // is the tRNS key. Grey samples take the red, so the grey key is the whole column 0.
    const auto pixel = [](uint32_t x, uint32_t y) {
        constexpr uint8_t alphas[3] = {0, 8, 9};
        return Fixtures::Rgba{uint8_t(x * 50), uint8_t(y * 60), uint8_t((x + y) * 20),
                              x < 3 ? alphas[x] : uint8_t(255)};
    };
    const Fixtures::Rgba key{0, 0, 0, 255};
    enum class Alpha { Opaque, Channel, GreyKey, ColourKey };
    struct Case {
        const char* name;
        int colourType;
        bool tRNS;
        TexturePicking picking;
        bool mask;
        Alpha alpha;
    };
    const Case cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, false, TexturePicking::ByPixel, false, Alpha::Opaque},
        {"RGB", PNG_COLOR_TYPE_RGB, false, TexturePicking::ByPixel, false, Alpha::Opaque},
        {"grey with tRNS", PNG_COLOR_TYPE_GRAY, true, TexturePicking::ByPixel, true, Alpha::GreyKey},
        {"RGB with tRNS", PNG_COLOR_TYPE_RGB, true, TexturePicking::ByPixel, true, Alpha::ColourKey},
        {"RGBA", PNG_COLOR_TYPE_RGBA, false, TexturePicking::ByPixel, true, Alpha::Channel},
        {"RGBA never picked", PNG_COLOR_TYPE_RGBA, false, TexturePicking::Never, false, Alpha::Channel},
    };
    Fixtures::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t channels = c.colourType == PNG_COLOR_TYPE_GRAY  ? 1
                                  : c.colourType == PNG_COLOR_TYPE_RGB ? 3
                                                                       : 4;
        const std::string path = folder.Write(
            "p.png", Fixtures::EncodePng(w, h, c.colourType, 8, Fixtures::MakeSamples(w, h, channels, pixel),
                                         c.tRNS ? std::optional(key) : std::nullopt));
        Texture* texture = LoadTextureFromFile(path.c_str(), c.picking);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->channels, 4u);
        EXPECT_EQ(texture->alphaMask != nullptr, c.mask);
        EXPECT_EQ((texture->flags & TextureFlagPickingMask) != 0, c.mask);
        if (c.picking == TexturePicking::ByPixel) {
            script.log.clear();
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const Fixtures::Rgba p = pixel(x, y);
                    bool opaque = true;
                    if (c.alpha == Alpha::Channel) opaque = p.a > 8;
                    if (c.alpha == Alpha::GreyKey) opaque = p.r != key.r;
                    if (c.alpha == Alpha::ColourKey) opaque = p.r != key.r || p.g != key.g || p.b != key.b;
                    EXPECT_EQ(GetTextureAlpha(texture, int(x), int(y)), opaque ? 255 : 0) << x << "," << y;
                }
            EXPECT_EQ(GetTextureAlpha(texture, int(w), 0), 0);
            EXPECT_EQ(script.Count("LockRect"), 0u) << "picking read the device";
        }
        renderer->DeleteTexture(texture);
    }
    // Nor does a picture never picked keep the mask its container brought.
    const Fixtures::Bytes allSet = Fixtures::MakeAlphaMask(w, h, [](uint32_t, uint32_t) { return true; });
    const Fixtures::Bytes rgba =
        Fixtures::EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, Fixtures::MakeSamples(w, h, 4, pixel));
    const std::string masked = folder.Write(
        "masked.img", Fixtures::BuildImageContainer(
                          {ImageContainerPng, w, h, w, h, {{ImageChunkAlphaMask, allSet}}, rgba}));
    for (const TexturePicking picking : {TexturePicking::ByPixel, TexturePicking::Never}) {
        Texture* texture = LoadTextureFromFile(masked.c_str(), picking);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->alphaMask != nullptr, picking == TexturePicking::ByPixel);
        renderer->DeleteTexture(texture);
    }
}

// Memory for a mask is not always found. Such a picture is picked by its rectangle: no device
// read, which may fail in turn when memory is short.
TEST_F(RenderTextureTest, APictureWhoseMaskFindsNoMemoryIsPickedByItsRectangle) {
    Start();
    // The mask of a 40 x 40 picture is the only block of 200 bytes the upload asks for.
    static size_t refusedSize;
    static SDL_malloc_func realMalloc;
    static SDL_calloc_func realCalloc;
    SDL_realloc_func realRealloc;
    SDL_free_func realFree;
    SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    refusedSize = 40 * 40 / 8;
    const auto refusingMalloc = [](size_t size) { return size == refusedSize ? nullptr : realMalloc(size); };
    const auto refusingCalloc = [](size_t count, size_t size) {
        return count * size == refusedSize ? nullptr : realCalloc(count, size);
    };
    DecodedTexture image = Picture(40, 40, 4);
    SDL_SetMemoryFunctions(refusingMalloc, refusingCalloc, realRealloc, realFree);
    Texture* texture = CreateTextureFromDecoded("short.png", image);
    SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree);
    ASSERT_TRUE(texture->ready);
    EXPECT_EQ(texture->alphaMask, nullptr);
    EXPECT_TRUE(
        log->Contains("No memory for the picking mask of a 40x40 picture: it is picked by its rectangle"));
    script.log.clear();
    // Alphas 5 and 200 alternate; all of the picture is hit, nothing outside it.
    EXPECT_EQ(GetTextureAlpha(texture, 0, 0), 255);
    EXPECT_EQ(GetTextureAlpha(texture, 1, 0), 255);
    EXPECT_EQ(GetTextureAlpha(texture, 39, 39), 255);
    EXPECT_EQ(GetTextureAlpha(texture, 40, 0), 0);
    EXPECT_EQ(script.Count("LockRect"), 0u) << "picking read the device";
    renderer->DeleteTexture(texture);
}

// When a picture's pixels change, picking answers from the new ones: a decoded picture's mask is
// rewritten in the updated rectangle, whatever made it (the upload, the container, or none for an
// opaque source); a mask made by another rule (the video's, from its grey) is dropped.
TEST_F(RenderTextureTest, UpdatesRefreshWhatPickingAnswers) {
    Start();
    struct Case {
        const char* name;
        uint32_t channels;
        bool opaque;        // the source had no alpha
        bool containerMask; // a mask came with the picture: opaque on the bottom row only
    };
    const Case cases[] = {
        {"mask made at upload", 4, false, false},
        {"opaque source", 4, true, false},
        {"container mask", 4, false, true},
        {"three channels with a container mask", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 4 x 3; before the update: alphas 5 and 200 alternate, or 255 for an opaque source.
        DecodedTexture image = Picture(4, 3, c.channels);
        if (c.opaque)
            for (size_t i = 0; i < 12; ++i)
                image.pixels[i * 4 + 3] = 255;
        image.opaque = c.opaque;
        if (c.containerMask) {
            image.alphaMask = static_cast<uint8_t*>(SDL_malloc(2));
            image.alphaMask[0] = 0x00;
            image.alphaMask[1] = 0x0F; // pixels 8 to 11
        }
        const auto before = [&](int x, int y) -> uint8_t {
            if (c.containerMask) return y == 2 ? 255 : 0;
            if (c.opaque) return 255;
            return (x + 4 * y) % 2 ? 255 : 0;
        };
        Texture* texture = CreateTextureFromDecoded("changing.png", image);
        ASSERT_TRUE(texture->ready);
        // The top-left 3 x 2 pixels become: alpha 9 in column 0, 8 in column 1, 255 in column 2.
        std::vector<uint8_t> pixels(3 * 2 * c.channels, 100);
        if (c.channels == 4)
            for (size_t i = 0; i < 6; ++i)
                pixels[i * 4 + 3] = uint8_t(i % 3 == 0 ? 9 : i % 3 == 1 ? 8 : 255);
        renderer->UpdateTexture(texture, 3, 2, pixels.data());
        script.log.clear();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t want = before(x, y);
                if (x < 3 && y < 2) want = c.channels == 3 || x != 1 ? 255 : 0;
                EXPECT_EQ(GetTextureAlpha(texture, x, y), want) << x << "," << y;
            }
        EXPECT_EQ(script.Count("LockRect"), 0u) << "picking read the device";
        renderer->DeleteTexture(texture);
    }

    Texture* video = renderer->CreateEmptyTexture(3, 3, TextureFlagDynamic, 3, 3);
    std::vector<uint8_t> grey(3 * 3 * 4, 200);
    BuildAlphaMask(video, grey.data());
    ASSERT_NE(video->alphaMask, nullptr);
    renderer->UpdateTexture(video, 3, 3, grey.data());
    EXPECT_EQ(video->alphaMask, nullptr);
    renderer->DeleteTexture(video);
}

TEST_F(RenderTextureTest, BuildAlphaMaskMarksPixelsAboveEight) {
    Start();
    Texture* texture = renderer->CreateEmptyTexture(3, 3, TextureFlagDynamic, 3, 3);
    std::vector<uint8_t> pixels(9 * 4, 0);
    const uint8_t firsts[9] = {0, 8, 9, 255, 1, 100, 0, 0, 200};
    for (int i = 0; i < 9; ++i)
        pixels[i * 4] = firsts[i];
    BuildAlphaMask(texture, pixels.data());
    ASSERT_NE(texture->alphaMask, nullptr);
    EXPECT_EQ(texture->alphaMask[0], 0x2C); // pixels 2, 3 and 5
    EXPECT_EQ(texture->alphaMask[1], 0x01); // pixel 8
    // Building again starts from a cleared mask.
    std::fill(pixels.begin(), pixels.end(), 0);
    BuildAlphaMask(texture, pixels.data());
    EXPECT_EQ(texture->alphaMask[0], 0);
    renderer->DeleteTexture(texture);
}

TEST_F(RenderTextureTest, OversizedCanvasWarnsAndStillUploads) {
    Start(1366, 768, 0, 1);
    ASSERT_TRUE(TexturesNeedPowerOfTwo());
    DecodedTexture image = Picture(3000, 1000, 3, 4096, 1024);
    Texture* texture = CreateTextureFromDecoded("wide.jpg", image);
    EXPECT_TRUE(log->Contains("Texture {wide.jpg} has dimensions: 4096x1024 (bigger than 2048!)"));
    EXPECT_TRUE(texture->ready);
    EXPECT_EQ(texture->width, 3000.0f);
    EXPECT_EQ(texture->textureWidth, 4096.0f);
    renderer->DeleteTexture(texture);
}

TEST_F(RenderTextureTest, EmptyTexturesRoundUpWithoutNonPowerOfTwoSupport) {
    struct Case {
        int npot;
        int width, height, nominalWidth, nominalHeight;
        float textureWidth, textureHeight, expectNominalWidth, expectNominalHeight;
    };
    const Case cases[] = {
        {0, 300, 200, 0, 0, 300, 200, 300, 200},
        {1, 300, 200, 0, 0, 512, 256, 300, 200},
        {1, 64, 1, 32, 0, 64, 1, 64, 1},
        {1, 65, 33, 100, 50, 128, 64, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Start(1366, 768, 0, c.npot);
        Texture* texture = renderer->CreateEmptyTexture(c.width, c.height, TextureFlagDynamic, c.nominalWidth,
                                                        c.nominalHeight);
        EXPECT_EQ(texture->textureWidth, c.textureWidth);
        EXPECT_EQ(texture->textureHeight, c.textureHeight);
        EXPECT_EQ(texture->nominalWidth, c.expectNominalWidth);
        EXPECT_EQ(texture->nominalHeight, c.expectNominalHeight);
        EXPECT_EQ(texture->channels, 4u);
        EXPECT_THAT(script.Lines("CreateTexture"),
                    Contains(HasSubstr(
                        fmt::format("{}x{} usage=1 format=1 pool=0", c.textureWidth, c.textureHeight))));
        renderer->DeleteTexture(texture);
        renderer.reset();
    }
}

TEST_F(RenderTextureTest, DynamicTexturesAreManagedWithoutDeviceSupport) {
    script.caps.caps2 = 0;
    Start();
    Texture* texture = renderer->CreateEmptyTexture(8, 8, TextureFlagDynamic, 8, 8);
    EXPECT_THAT(script.Lines("CreateTexture"), ElementsAre(HasSubstr("8x8 usage=0 format=1 pool=1")));
    EXPECT_TRUE(renderer->dynamicTextures.empty());
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    script.log.clear();
    renderer->UpdateTexture(texture, 8, 8, pixels.data());
    // No discard without dynamic textures: the rectangle is locked.
    EXPECT_THAT(script.Lines("LockRect"), ElementsAre(HasSubstr("0,0,8,8 flags=0")));
    renderer->DeleteTexture(texture);
}

TEST_F(RenderTextureTest, UpdatesRewriteTheTopLeftOfTheTexture) {
    Start();
    Texture* texture = renderer->CreateEmptyTexture(4, 4, TextureFlagDynamic, 4, 4);
    ASSERT_TRUE(texture->ready);
    std::vector<uint8_t> whole(4 * 4 * 4, 9);
    script.log.clear();
    renderer->UpdateTexture(texture, 4, 4, whole.data());
    EXPECT_THAT(script.Lines("LockRect"), ElementsAre(HasSubstr("0,0,4,4 flags=1")));

    // Part of the texture with three-byte pixels: a locked rectangle and opaque alpha.
    texture->channels = 3;
    const uint8_t part[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    script.log.clear();
    renderer->UpdateTexture(texture, 2, 2, part);
    EXPECT_THAT(script.Lines("LockRect"), ElementsAre(HasSubstr("0,0,2,2 flags=0")));
    const auto& memory = DeviceTexture(texture)->memory;
    EXPECT_THAT(std::vector<uint8_t>(memory.begin() + 16, memory.begin() + 24),
                ElementsAre(7, 8, 9, 255, 10, 11, 12, 255));
    EXPECT_EQ(memory[8], 9);

    // A caller claiming more than the texture holds never writes past it.
    std::vector<uint8_t> big(100 * 100 * 4, 1);
    script.log.clear();
    texture->channels = 4;
    renderer->UpdateTexture(texture, 100, 100, big.data());
    EXPECT_THAT(script.Lines("LockRect"), ElementsAre(HasSubstr("0,0,4,4 flags=1")));

    // Off the render thread, or before the texture is ready, nothing happens.
    script.log.clear();
    std::thread([&] { renderer->UpdateTexture(texture, 4, 4, whole.data()); }).join();
    texture->ready = 0;
    renderer->UpdateTexture(texture, 4, 4, whole.data());
    EXPECT_EQ(script.Count("LockRect"), 0u);
    texture->ready = 1;
    renderer->DeleteTexture(texture);
}

TEST_F(RenderTextureTest, OtherThreadsQueueTheirWork) {
    Start();
    Texture* decoded = nullptr;
    Texture* empty = nullptr;
    std::thread([&] {
        DecodedTexture image = Picture(2, 2, 4);
        decoded = CreateTextureFromDecoded("loader.png", image);
        empty = renderer->CreateEmptyTexture(16, 8, TextureFlagDynamic, 16, 8);
    }).join();
    EXPECT_FALSE(decoded->ready);
    EXPECT_FALSE(empty->ready);
    EXPECT_EQ(renderer->PendingTextureCommands(), 2u);
    EXPECT_EQ(script.Count("CreateTexture"), 0u);

    renderer->ProcessTextureCommands();
    EXPECT_TRUE(decoded->ready);
    EXPECT_TRUE(empty->ready);
    EXPECT_EQ(empty->width, 16.0f);
    EXPECT_EQ(renderer->PendingTextureCommands(), 0u);
    EXPECT_EQ(GetTexturePixel(decoded, 1, 0), 0xC8030201u);
    // The queued upload kept the picture's picking mask (alphas 5 and 200 alternate).
    script.log.clear();
    EXPECT_EQ(GetTextureAlpha(decoded, 0, 0), 0);
    EXPECT_EQ(GetTextureAlpha(decoded, 1, 0), 255);
    EXPECT_EQ(script.Count("LockRect"), 0u);

    std::thread([&] {
        renderer->DeleteTexture(decoded);
        renderer->DeleteTexture(empty);
    }).join();
    EXPECT_EQ(renderer->PendingTextureCommands(), 2u);
    renderer->ProcessTextureCommands();
    EXPECT_EQ(script.liveTextures, 0);
}

TEST_F(RenderTextureTest, DeletingAQueuedUploadDropsItsPixelsAndQueuesOneDelete) {
    Start();
    std::thread([&] {
        DecodedTexture image = Picture(2, 2, 4);
        Texture* texture = CreateTextureFromDecoded("gone.png", image);
        renderer->DeleteTexture(texture);
    }).join();
    ASSERT_EQ(renderer->PendingTextureCommands(), 1u);
    EXPECT_EQ(renderer->textureCommands[0].kind, TextureCommandDelete);
    EXPECT_EQ(renderer->textureCommands[0].pixels, nullptr);
    renderer->ProcessTextureCommands();
    EXPECT_EQ(script.Count("CreateTexture"), 0u);
    EXPECT_EQ(renderer->PendingTextureCommands(), 0u);
}

TEST_F(RenderTextureTest, QueueStopsWhenTheBudgetIsSpent) {
    Start();
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            renderer->CreateEmptyTexture(4, 4, TextureFlagDynamic, 4, 4);
    }).join();
    // The first command alone outlasts the 20 ms budget; the check comes before each command.
    script.createTextureDelay = std::chrono::milliseconds(25);
    renderer->ProcessTextureCommands();
    EXPECT_EQ(script.Count("CreateTexture"), 1u);
    EXPECT_EQ(renderer->PendingTextureCommands(), 2u);
    script.createTextureDelay = std::chrono::milliseconds(0);
    renderer->ProcessTextureCommands();
    EXPECT_EQ(renderer->PendingTextureCommands(), 0u);
    for (Texture* texture : std::vector<Texture*>(renderer->dynamicTextures))
        renderer->DeleteTexture(texture);
}

TEST_F(RenderTextureTest, UnknownKindsAreDropped) {
    Start();
    TextureCommand odd;
    odd.texture = renderer->CreateEmptyTexture(4, 4, TextureFlagDecodedImage, 4, 4);
    odd.kind = 2;
    odd.pixels = static_cast<uint8_t*>(SDL_malloc(16));
    renderer->QueueTextureCommand(odd);
    script.log.clear();
    renderer->ProcessTextureCommands();
    EXPECT_EQ(renderer->PendingTextureCommands(), 0u);
    EXPECT_EQ(script.Count("CreateTexture"), 0u);
    renderer->DeleteTexture(odd.texture);
}

TEST_F(RenderTextureTest, DeletingARecordTheFrameStillDrawsWaitsForTheExecution) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture);
    renderer->DeleteTexture(texture);
    EXPECT_EQ(script.liveTextures, 1);
    EXPECT_THAT(renderer->deferredDeletes, ElementsAre(texture));
    renderer->End();
    // It was bound when the frame ran, and freed afterwards.
    EXPECT_THAT(script.log, Contains("SetTexture 0 #1"));
    EXPECT_EQ(script.liveTextures, 0);
    EXPECT_TRUE(renderer->deferredDeletes.empty());

    // Between frames the record goes at once.
    Texture* other = MakeTexture();
    renderer->DeleteTexture(other);
    EXPECT_EQ(script.liveTextures, 0);
}

TEST_F(RenderTextureTest, CreationFailuresAreFatal) {
    Start();
    struct Case {
        Gfx::Result result;
        const char* text;
    };
    const Case cases[] = {{Gfx::OutOfMemory, "Out of memory!"},
                          {Gfx::OutOfVideoMemory, "Out of video memory"},
                          {Gfx::InvalidCall, "Invalid call"},
                          {Gfx::Fail, "Unknown error"}};
    for (const Case& c : cases) {
        script.createTextureResult = c.result;
        EXPECT_EXIT(MakeTexture(), ::testing::ExitedWithCode(3),
                    std::string("Error creating DirectX texture! Error: ") + c.text);
    }
}

TEST_F(RenderTextureTest, LoadingFilesDecodesOnTheCanvasTheDeviceNeeds) {
    Start(1366, 768, 0, 1);
    Fixtures::TempFolder folder;
    const Fixtures::Bytes samples = Fixtures::MakeSamples(300, 200, 4, Fixtures::PatternPixel);
    const std::string path = folder.Write("picture.png", Fixtures::EncodePng(300, 200, 6, 8, samples));
    Texture* texture = LoadTextureFromFile(path.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->ready);
    EXPECT_EQ(texture->width, 300.0f);
    EXPECT_EQ(texture->textureWidth, 512.0f);
    EXPECT_EQ(texture->textureHeight, 256.0f);
    // Picking reads the picture's own alpha, opaque above 8.
    for (const auto& [x, y] : {std::pair{7, 9}, std::pair{0, 0}, std::pair{299, 199}, std::pair{123, 45}})
        EXPECT_EQ(GetTextureAlpha(texture, x, y), Fixtures::PatternPixel(x, y).a > 8 ? 255 : 0) << x << "," << y;
    renderer->DeleteTexture(texture);

    const std::string missing = (folder.Path() / "missing.png").string();
    EXPECT_EQ(LoadTextureFromFile(missing.c_str()), nullptr);
    EXPECT_TRUE(log->Contains("Loading image " + missing + " failed: "));
}

} // namespace
} // namespace ZYL

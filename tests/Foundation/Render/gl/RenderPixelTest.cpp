// Pixel tests of the renderer on the OpenGL device: what a frame leaves in the back buffer and the window.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Platform/Graphics/GLDevice.h"
#include "Platform/Graphics/NativeWindow.h"
#include "fixtures/RenderRecordingDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ZYL {
namespace {

// Channels unpacked as plain ints from 0 to 255, so the comparisons below can take signed
// differences without unsigned wrap-around.
struct Rgb {
    int r, g, b;
};

// Reads a packed 0xAARRGGBB value and drops alpha: 0xFF0000FF gives (0, 0, 255).
Rgb Unpack(uint32_t argb) {
    return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}

// Analytic colours match within two steps of 8-bit rounding.
::testing::AssertionResult Near(uint32_t actual, float r, float g, float b) {
    const Rgb got = Unpack(actual);
    // Expected floats become 8-bit steps by rounding: 0.45 x 255 = 114.75 gives 115, so any actual
    // value from 113 to 117 passes. Each channel is checked on its own and alpha is never
    // compared.
    const int want[3] = {int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
    if (std::abs(got.r - want[0]) <= 2 && std::abs(got.g - want[1]) <= 2 && std::abs(got.b - want[2]) <= 2)
        return ::testing::AssertionSuccess();
    // The failure message carries both triples, so a mismatch shows which channel drifted and by
    // how much.
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") wanted ("
                                         << want[0] << ", " << want[1] << ", " << want[2] << ")";
}

// Hands each Draw call to a test-supplied function, so a test can record the seconds it is given
// and draw its own quads inside the loading frame.
class RecordingAnimation : public Render::ILoadingAnimation {
public:
    explicit RecordingAnimation(std::function<void(float)> draw) : draw(std::move(draw)) {}
    void Draw(float seconds) override { draw(seconds); }
    std::function<void(float)> draw;
};

// Fixture owning one renderer on the OpenGL device. Read sets width and height, which At uses as
// the row stride, so a pixel vector that did not come through Read needs width set by hand first,
// as several tests do.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareRendererEnvironment(true);
        // Stops the test at once when no X display is set, before any renderer tries to open a
        // window.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixel tests need an X display (Xvfb)";
    }
    void TearDown() override {
        // The renderer goes first, so its device and window are gone before the cvar is restored.
        // Flushing SDL's queue keeps this test's window events, such as resizes or fullscreen
        // switches, from reaching the next test.
        renderer.reset();
        cvInstancingType.Set(cvInstancingType.GetDefault());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void Start(int width = 1366, int height = 768, int instancing = 0) {
        // Set before the renderer starts, so it starts in this instancing mode; TearDown puts the
        // default back.
        cvInstancingType.Set(instancing);
        renderer = Testing::StartRenderer(nullptr, width, height, "pixel test");
        // Confirms the window came up at the requested size before any test relies on letterbox
        // numbers derived from that size.
        ASSERT_TRUE(renderer->HasDevice());
        ASSERT_EQ(renderer->windowWidth, width);
        ASSERT_EQ(renderer->windowHeight, height);
        // On X11 the native handle is the window's id.
        EXPECT_NE(renderer->GetWindowHandle(), nullptr);
    }

    // Builds a tightly packed four-channel picture from a function of (x, y) that returns
    // 0xAARRGGBB, then uploads it. Pixel, canvas and nominal sizes are all equal, so there is no
    // padding or scaling.
    Texture* MakePixels(uint32_t width, uint32_t height,
                        const std::function<uint32_t(uint32_t, uint32_t)>& argb) {
        DecodedTexture image;
        image.width = image.canvasWidth = image.nominalWidth = width;
        image.height = image.canvasHeight = image.nominalHeight = height;
        image.channels = 4;
        // The test never frees this buffer; it goes into the decoded record handed to
        // CreateTextureFromDecoded.
        image.pixels = static_cast<uint8_t*>(SDL_malloc(size_t(width) * height * 4));
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t value = argb(x, y);
                uint8_t* p = image.pixels + (size_t(y) * width + x) * 4;
                // Bytes are stored low byte first, so memory order is blue, green, red, alpha:
                // opaque red 0xFFFF0000 becomes 00 00 FF FF. The three-channel photo check later
                // relies on the same blue-first order.
                p[0] = uint8_t(value), p[1] = uint8_t(value >> 8), p[2] = uint8_t(value >> 16),
                p[3] = uint8_t(value >> 24);
            }
        Texture* texture = CreateTextureFromDecoded("pixels", image);
        // The texture must be ready at once, so a test can draw it right after creation without
        // pumping the texture queue.
        EXPECT_TRUE(texture->ready);
        return texture;
    }
    Texture* White() {
        // One white texel is made on first use and reused. Tests that reset the renderer must also
        // clear this pointer, because the texture belonged to the old renderer.
        if (!white) white = MakePixels(1, 1, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
        return white;
    }

    // Draws one quad from (x0, y0) to (x1, y1) in game units. Texture coordinates run to width
    // over textureWidth, the part of the device texture that holds the picture. Opacity goes into
    // the vertices and scales the alpha the blend sees.
    void Rect(Texture* texture, float x0, float y0, float x1, float y1, RenderColor tint, uint32_t blend,
              float opacity = 1.0f) {
        uint32_t first = 0;
        Vertex* v = renderer->AllocVertices(4, first);
        MakeQuadVertices(x0, y0, x1, y1, 0, 0, texture->width / texture->textureWidth,
                         texture->height / texture->textureHeight, v, opacity);
        renderer->DrawQuads(texture, first, tint, blend);
    }
    // Covers the whole 1366 x 768 game area; with BlendReplace it overwrites whatever was there.
    void Background(RenderColor colour) { Rect(White(), 0, 0, 1366, 768, colour, BlendReplace); }

    // Records a frame and reads it back after End, once the frame's commands have run.
    std::vector<uint32_t> Frame(const std::function<void()>& draw) {
        renderer->Begin();
        draw();
        renderer->End();
        return Read();
    }
    std::vector<uint32_t> Read() {
        std::vector<uint32_t> pixels;
        // ReadBackBuffer fills width and height as well as the pixels, so At indexes with this
        // frame's stride.
        EXPECT_TRUE(renderer->ReadBackBuffer(pixels, width, height));
        return pixels;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const {
        // Row-major lookup with no bounds check, so x and y must lie inside the size last read.
        return pixels[size_t(y) * width + x];
    }

    std::unique_ptr<Renderer> renderer;
    Texture* white = nullptr;
    // Zero until the first Read or a manual assignment; At depends on it.
    uint32_t width = 0, height = 0;
};

// Each case pairs a four-byte prefix with shader text. The device must accept code only when the
// prefix matches the shader's own kind, and must reject a swapped prefix, an unknown prefix and a
// prefix with no text after it.
TEST_F(GLRendererTest, ShaderCodeNeedsTheVersionTokenOfItsKind) {
    Start();
    Gfx::Device* device = renderer->GetDevice();
    const std::string vertexText = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string pixelText =
        "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    // Building the strings with an explicit length keeps the leading zero byte, which would end a
    // plain literal.
    const std::string vertexToken("\0\3\xFE\xFF", 4), pixelToken("\0\3\xFF\xFF", 4);
    struct Case {
        bool vertex;
        std::string code;
        Gfx::Result result;
    };
    const Case cases[] = {
        {true, vertexToken + vertexText, Gfx::OK},
        {false, pixelToken + pixelText, Gfx::OK},
        {true, pixelToken + vertexText, Gfx::InvalidCall},
        {false, vertexToken + pixelText, Gfx::InvalidCall},
        {true, std::string("\0\3\xFE\xFE", 4) + vertexText, Gfx::InvalidCall},
        {true, std::string("\0\3\xFE", 3), Gfx::InvalidCall},
    };
    for (const Case& c : cases) {
        // The trace names the prefix bytes and the shader kind, so a failing case can be told
        // apart from the others.
        SCOPED_TRACE(c.code.substr(0, 4) + (c.vertex ? " as vertex shader" : " as pixel shader"));
        if (c.vertex) {
            Gfx::VertexShader* shader = nullptr;
            EXPECT_EQ(device->CreateVertexShader(c.code.data(), uint32_t(c.code.size()), &shader), c.result);
            // Result and out-pointer must agree: a shader object exists exactly when creation
            // returned OK.
            EXPECT_EQ(shader != nullptr, c.result == Gfx::OK);
            Gfx::SafeRelease(shader);
        } else {
            Gfx::PixelShader* shader = nullptr;
            EXPECT_EQ(device->CreatePixelShader(c.code.data(), uint32_t(c.code.size()), &shader), c.result);
            EXPECT_EQ(shader != nullptr, c.result == Gfx::OK);
            Gfx::SafeRelease(shader);
        }
    }
}

// Checks each blend mode against its equation, with source colour 1, 0.5, 0 at alpha 0.5 drawn on
// a 0.2, 0.4, 0.6 background.
TEST_F(GLRendererTest, BlendModesMatchTheirEquations) {
    Start();
    const RenderColor background{0.2f, 0.4f, 0.6f, 1.0f};
    const RenderColor source{1.0f, 0.5f, 0.0f, 0.5f};
    struct Case {
        uint32_t blend;
        float opacity;
        float r, g, b;
    };
    // Alpha blending: 1 x 0.5 + 0.2 x 0.5 = 0.6 red, 0.25 + 0.2 = 0.45 green, 0 + 0.3 = 0.3 blue.
    // Additive adds source times alpha: 0.2 + 0.5 = 0.7, 0.4 + 0.25 = 0.65, 0.6 + 0 = 0.6. With
    // opacity 0.5, red is 0.25 x 1 + 0.75 x 0.2 = 0.4.
    const Case cases[] = {
        {BlendReplace, 1.0f, 1.0f, 0.5f, 0.0f},
        {BlendAlpha, 1.0f, 0.6f, 0.45f, 0.3f},
        {BlendAdditive, 1.0f, 0.7f, 0.65f, 0.6f},
        // The vertex opacity scales the alpha: 0.25 overall.
        {BlendAlpha, 0.5f, 0.4f, 0.425f, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        const auto pixels = Frame([&] {
            Background(background);
            Rect(White(), 100, 100, 300, 300, source, c.blend, c.opacity);
        });
        // (200, 200) lies inside the square from 100 to 300. At 1366 x 768 a game unit is one
        // pixel, so window and game coordinates coincide.
        EXPECT_TRUE(Near(At(pixels, 200, 200), c.r, c.g, c.b));
        // (50, 50) is outside the square and must keep the background, showing the blend touched
        // only the quad.
        EXPECT_TRUE(Near(At(pixels, 50, 50), 0.2f, 0.4f, 0.6f));
    }
}

TEST_F(GLRendererTest, TexelsAreSampledTopRowFirst) {
    Start();
    // A 1 x 2 texture, red in row 0 and blue in row 1, stretched over the screen must show red at
    // the top. A flipped upload or flipped texture coordinates would swap the two.
    Texture* halves =
        MakePixels(1, 2, [](uint32_t, uint32_t y) { return y == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    const auto pixels = Frame([&] { Rect(halves, 0, 0, 1366, 768, {}, BlendReplace); });
    EXPECT_TRUE(Near(At(pixels, 683, 10), 1, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 683, 760), 0, 0, 1));
    // Reads come back from the device's texels, in the same orientation.
    EXPECT_EQ(GetTexturePixel(halves, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(GetTexturePixel(halves, 0, 1), 0xFF0000FFu);
    renderer->DeleteTexture(halves);
}

// Whatever the decoder takes, the device takes: the far corner of the widest and the tallest
// picture reads back from the device.
TEST_F(GLRendererTest, PicturesOfTheLargestSideTheDecoderTakesUpload) {
    Start();
    // Both orientations are tried: MaxPictureSide wide by 2 tall, then 2 wide by MaxPictureSide
    // tall.
    for (const auto& [w, h] : {std::pair{MaxPictureSide, 2u}, std::pair{2u, MaxPictureSide}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto argb = [&](uint32_t x, uint32_t y) {
            // Each pixel carries the low bytes of x and y in red and blue, and the far corner is
            // green. A read from the wrong place or a cut-short upload then shows as a mismatch.
            // For (5, 1) this gives 0xFF050001.
            return x == w - 1 && y == h - 1 ? 0xFF00FF00u : 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF);
        };
        Texture* picture = MakePixels(w, h, argb);
        // A null device texture means the upload was refused, and the reads below would then test
        // nothing.
        ASSERT_NE(picture->deviceTexture, nullptr);
        EXPECT_EQ(GetTexturePixel(picture, int(w - 1), int(h - 1)), 0xFF00FF00u);
        // A middle texel checks that the rows landed in place, not only the last texel.
        EXPECT_EQ(GetTexturePixel(picture, int(w / 2), 1), argb(w / 2, 1));
        renderer->DeleteTexture(picture);
    }
}

// Bytes the process has allocated and not freed, wherever the allocator keeps them.
uint64_t HeapInUse() {
    // glibc's mallinfo2: uordblks counts bytes in chunks handed out from the arenas and hblkhd
    // counts bytes in mmap'ed blocks. Large buffers such as a 4 MiB picture usually land in the
    // latter, so both are summed.
    const struct mallinfo2 info = mallinfo2();
    return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
}

// The device keeps no copy of the texels: pixel reads go to the device, while picking answers from
// the one-bit mask kept at upload (alpha above 8 is opaque).
TEST_F(GLRendererTest, PixelReadsGoToTheDeviceAndPickingToTheMaskWithoutACopy) {
    Start();
    constexpr uint32_t side = 1024;
    // Opaque left half, transparent right half but for a column of alpha 8 and one of alpha 9.
    const auto argb = [](uint32_t x, uint32_t y) {
        // Columns below 512 are opaque; column 600 has alpha 8 and column 601 alpha 9, on either
        // side of the picking threshold; everything else has alpha 0. The colour bytes encode x, y
        // and x + y, so each pixel read can be checked exactly.
        const uint32_t alpha = x < side / 2 ? 255 : x == 600 ? 8 : x == 601 ? 9 : 0;
        return (alpha << 24) | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x + y) & 0xFF);
    };
    // Measured before the upload, so the difference counts only what the picture leaves behind.
    const uint64_t before = HeapInUse();
    Texture* picture = MakePixels(side, side, argb);
    // The decoded pixels are freed after the upload. A software driver keeps its own storage on
    // the heap too, so one copy's worth may stay, and the mask's eighth of a byte a pixel; a second
    // copy may not.
    const uint64_t bytes = uint64_t(side) * side * 4;
    // bytes is 1024 x 1024 x 4 = 4 MiB, so the limit is 6 MiB. One kept copy plus the 128 KiB mask
    // fits under it; two copies (8 MiB) do not.
    EXPECT_LT(HeapInUse() - before, bytes * 3 / 2) << "the device keeps a copy of the texels";

    struct Case {
        int x, y;
        uint8_t alpha;
    };
    // Edge cases: the last opaque column (511) and the first transparent one (512), alpha 8 picked
    // as 0 and alpha 9 as 255, the far corner, and x of 1024 and -1, outside the picture.
    const Case cases[] = {{0, 0, 255},      {511, 1023, 255}, {512, 0, 0},     {600, 77, 0},
                          {601, 77, 255},   {1023, 1023, 0},  {1024, 5, 0},    {-1, 5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetTextureAlpha(picture, c.x, c.y), c.alpha) << c.x << "," << c.y;
        // Outside the picture a pixel read must return 0 rather than wrap or clamp. Inside it must
        // return the exact packed value: (600, 77) yields alpha 8, red 88, green 77, blue 165.
        const bool inside = c.x >= 0 && c.x < int(side) && c.y >= 0 && c.y < int(side);
        EXPECT_EQ(GetTexturePixel(picture, c.x, c.y), inside ? argb(uint32_t(c.x), uint32_t(c.y)) : 0u)
            << c.x << "," << c.y;
    }
    renderer->DeleteTexture(picture);

    // Three-channel pictures read as opaque, and alpha picking needs no read at all.
    DecodedTexture photo;
    photo.width = photo.canvasWidth = photo.nominalWidth = 2;
    photo.height = photo.canvasHeight = photo.nominalHeight = 1;
    photo.channels = 3;
    // Three bytes per pixel, so two pixels take six bytes and carry no alpha.
    photo.pixels = static_cast<uint8_t*>(SDL_malloc(6));
    const uint8_t bgr[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(photo.pixels, bgr, 6);
    Texture* opaque = CreateTextureFromDecoded("photo", photo);
    // Pixel 1 is bytes 4, 5, 6 read blue first, giving red 6, green 5, blue 4, with alpha filled
    // in as 0xFF.
    EXPECT_EQ(GetTexturePixel(opaque, 1, 0), 0xFF060504u);
    // A picture without an alpha channel picks as fully opaque.
    EXPECT_EQ(GetTextureAlpha(opaque, 0, 0), 255);
    renderer->DeleteTexture(opaque);
}

TEST_F(GLRendererTest, UpdatesOfPartOfATextureKeepTheTexelsAroundIt) {
    Start();
    // An 8 x 8 dynamic texture starts empty. ready must already be set, so it can be updated and
    // drawn at once.
    Texture* frame = renderer->CreateEmptyTexture(8, 8, TextureFlagDynamic, 0, 0);
    ASSERT_TRUE(frame->ready);
    // A new texture reads and draws as transparent black.
    EXPECT_EQ(GetTexturePixel(frame, 7, 7), 0u);
    auto pixels = Frame([&] {
        Background({1, 1, 1, 1});
        Rect(frame, 0, 0, 1366, 768, {}, BlendReplace);
    });
    // Replace copies the texel, so the transparent black texels paint the centre black over the
    // white background.
    EXPECT_TRUE(Near(At(pixels, 683, 384), 0, 0, 0));

    // Packs a width x height block of one 0xAARRGGBB colour, low byte first, as MakePixels does.
    const auto fill = [](int width, int height, uint32_t argb) {
        std::vector<uint8_t> bytes(size_t(width) * height * 4);
        for (size_t i = 0; i < bytes.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                bytes[i + size_t(k)] = uint8_t(argb >> (8 * k));
        return bytes;
    };
    const auto red = fill(4, 4, 0xFFFF0000u), blue = fill(2, 2, 0xFF0000FFu), green = fill(8, 8, 0xFF00FF00u);
    // Updates smaller than the texture write its top-left corner: 4 x 4 red first, then 2 x 2 blue
    // inside it.
    renderer->UpdateTexture(frame, 4, 4, red.data());
    renderer->UpdateTexture(frame, 2, 2, blue.data());
    struct Case {
        int x, y;
        uint32_t argb;
    };
    // (0, 0) and (1, 1) are blue from the second update, (2, 0) and (3, 3) stay red from the
    // first, and (4, 0), (0, 4) and (7, 7) keep the initial zeros.
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 0xFF0000FFu}, {1, 1, 0xFF0000FFu}, {2, 0, 0xFFFF0000u}, {3, 3, 0xFFFF0000u},
             {4, 0, 0u},          {0, 4, 0u},          {7, 7, 0u}})
        EXPECT_EQ(GetTexturePixel(frame, c.x, c.y), c.argb) << c.x << "," << c.y;
    pixels = Frame([&] { Rect(frame, 0, 0, 1366, 768, {}, BlendReplace); });
    // Each texel covers 1366 / 8 = 170.75 by 768 / 8 = 96 pixels, so texel (3, 3) spans x 512 to
    // 683 and y 288 to 384, which contains (593, 294).
    EXPECT_TRUE(Near(At(pixels, 683 - 90, 384 - 90), 1, 0, 0)); // texel (3, 3)
    EXPECT_TRUE(Near(At(pixels, 10, 10), 0, 0, 1));              // texel (0, 0)

    // A whole-texture update replaces everything.
    renderer->UpdateTexture(frame, 8, 8, green.data());
    // Both corners of a full-size update must hold the new colour, not the earlier partial writes.
    EXPECT_EQ(GetTexturePixel(frame, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(GetTexturePixel(frame, 7, 7), 0xFF00FF00u);
    renderer->DeleteTexture(frame);
}

TEST_F(GLRendererTest, ClipRectanglesFollowTheLetterbox) {
    // 1280 x 1024: bars of 32 pixels above and below, origin x 176, 0.8 units per pixel.
    Start(1280, 1024);
    const auto pixels = Frame([&] {
        Background({1, 1, 1, 1});
        // The clip is given in game units, x 256 to 336 and y 80 to 160. At 0.8 units per pixel
        // with x origin 176, that is pixels 100 to 200 across, and 100 to 200 plus the 32-pixel
        // bar, 132 to 232, down.
        renderer->SetClipRect(1, 176 + 80, 80, 176 + 160, 160);
        Rect(White(), 0, 0, 1366, 768, {1, 0, 0, 1}, BlendReplace);
        renderer->DisableClip();
        // Game x 176 to 276 maps to pixels 0 to 125, and y 700 to 768 maps to 875 + 32 = 907
        // through 992, which contains (50, 980).
        Rect(White(), 176, 700, 276, 768, {0, 0, 1, 1}, BlendReplace);
    });
    EXPECT_TRUE(Near(At(pixels, 150, 182), 1, 0, 0)); // inside: x 100-200, y 132-232
    EXPECT_TRUE(Near(At(pixels, 99, 182), 1, 1, 1));  // left of the clip
    EXPECT_TRUE(Near(At(pixels, 150, 233), 1, 1, 1)); // below it
    EXPECT_TRUE(Near(At(pixels, 50, 980), 0, 0, 1));  // drawn after the clip was switched off
    EXPECT_TRUE(Near(At(pixels, 640, 10), 0, 0, 0));  // the bar stays black
}

TEST_F(GLRendererTest, ClipThatShowsNothingDrawsNothing) {
    Start();
    const auto pixels = Frame([&] {
        Background({1, 1, 1, 1});
        // The clip lies wholly outside the 1366 x 768 game area, so none of the red rectangle may
        // show; a clip that shows nothing must not act as no clip.
        renderer->SetClipRect(1, 2000, 2000, 2100, 2100);
        Rect(White(), 0, 0, 1366, 768, {1, 0, 0, 1}, BlendReplace);
        renderer->DisableClip();
    });
    EXPECT_TRUE(Near(At(pixels, 683, 384), 1, 1, 1));
    EXPECT_TRUE(Near(At(pixels, 1365, 767), 1, 1, 1));
}

TEST_F(GLRendererTest, RenderToTextureKeepsTheTopAtTheTop) {
    Start();
    // Draws into the scene cache without Begin: the top half red, the bottom half blue.
    renderer->BeginRenderToTexture();
    Rect(White(), 0, 0, 1366, 384, {1, 0, 0, 1}, BlendReplace);
    Rect(White(), 0, 384, 1366, 768, {0, 0, 1, 1}, BlendReplace);
    renderer->EndRenderToTexture();
    ASSERT_NE(renderer->sceneCacheTexture, nullptr);

    std::vector<uint32_t> cache(size_t(1366) * 768);
    // The cache surface is read directly at 1366 x 768 rather than through Read, so width is set
    // by hand for At.
    ASSERT_EQ(renderer->device->GetRenderTargetData(renderer->cacheSurface, cache.data(), 1366, 768),
              Gfx::OK);
    width = 1366;
    EXPECT_TRUE(Near(At(cache, 10, 10), 1, 0, 0));
    EXPECT_TRUE(Near(At(cache, 10, 760), 0, 0, 1));

    Texture* cached = renderer->sceneCacheTexture;
    // Drawing the cache back must keep red on top, so writing to the render target and sampling
    // from it agree in orientation.
    const auto pixels = Frame([&] { Rect(cached, 0, 0, 1366, 768, {}, BlendReplace); });
    EXPECT_TRUE(Near(At(pixels, 683, 10), 1, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 683, 760), 0, 0, 1));

    // The present turns the top-down back buffer into the window's picture the right way up.
    std::vector<uint32_t> window;
    uint32_t ww = 0, wh = 0;
    // Reads the window's picture as shown, a second check of orientation after the present.
    ASSERT_TRUE(Gfx::ReadPresentedWindow(renderer->device, window, ww, wh));
    ASSERT_EQ(ww, 1366u);
    EXPECT_TRUE(Near(window[10 * ww + 683], 1, 0, 0));
    EXPECT_TRUE(Near(window[760 * ww + 683], 0, 0, 1));
}

TEST_F(GLRendererTest, MaskedShaderTakesAlphaFromTheMask) {
    Start();
    Texture* colour =
        MakePixels(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    // The mask's right texel has alpha 0 but colour 0x40. The right half gets 64 / 255 green over
    // black, so the weight comes from the mask's colour, not from either texture's alpha. The left
    // texel is opaque white, giving full red.
    Texture* mask = MakePixels(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0x00404040u; });
    const auto pixels = Frame([&] {
        Background({0, 0, 0, 1});
        uint32_t first = 0;
        Vertex* v = renderer->AllocVertices(4, first);
        MakeQuadVertices(0, 0, 400, 100, 0, 0, 1, 1, v, 1.0f);
        // Colour and mask are sampled at the same coordinates over 0 to 400 by 0 to 100, so (20,
        // 50) falls on texel 0 and (380, 50) on texel 1.
        renderer->DrawMaskedQuads(colour, mask, first, {}, BlendAlpha);
    });
    EXPECT_TRUE(Near(At(pixels, 20, 50), 1, 0, 0));
    // The mask's grey (0x40), not the colour texture's alpha, weighs the right half.
    EXPECT_TRUE(Near(At(pixels, 380, 50), 0, 64.0f / 255.0f, 0));
}

TEST_F(GLRendererTest, InstancingModesDrawTheSamePixels) {
    std::vector<uint32_t> reference;
    // Indexed by cvar value; slot 0 is never used, since the loop runs modes 1 to 3.
    const char* names[] = {"", "none", "shader", "hardware"};
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(names[mode]);
        Start(1366, 768, mode);
        // Mode 1 must set neither instancing capability, mode 2 only shader instancing and mode 3
        // only hardware instancing.
        const uint32_t expected = mode == 1 ? 0 : mode == 2 ? CapShaderInstancing : CapHardwareInstancing;
        ASSERT_EQ(renderer->capabilities & (CapShaderInstancing | CapHardwareInstancing), expected);
        const auto pixels = Frame([&] {
            Background({0, 0, 0, 1});
            Texture* texture = White();
            uint32_t index = 0;
            Vertex* quad = renderer->AllocInstanceTemplate(index);
            // One 20 x 20 template quad centred on the origin; each instance's matrix rotates it,
            // scales it and moves it.
            MakeQuadVertices(-10, -10, 10, 10, 0, 0, 1, 1, quad, 1.0f);
            const int count = 90; // more than one shader-instancing pass
            renderer->BeginInstances(texture, index, count, BlendAdditive);
            for (int i = 0; i < count; ++i) {
                // Rotated and scaled, in rows of 30 that never overlap.
                const float angle = 0.1f * float(i);
                const float scale = 1.0f + 0.005f * float(i);
                // Positions are x = 30 + 45 x (i mod 30) and y = 60 + 60 x (i / 30). The largest
                // scale is 1.445, so the half-diagonal is at most about 20.4 and a quad spans
                // under 41 units, less than the 45-unit spacing.
                Matrix3 m(std::cos(angle) * scale, std::sin(angle) * scale, 0, -std::sin(angle) * scale,
                          std::cos(angle) * scale, 0, 30.0f + 45.0f * float(i % 30),
                          60.0f + 60.0f * float(i / 30), 1);
                // Green cycles through 0, 0.5 and 1 by i mod 3; alpha 0.5 halves each channel
                // under additive blending.
                renderer->AddInstance(m, RenderColor{1.0f, float(i % 3) / 2.0f, 0.25f, 0.5f});
            }
        });
        // Instance 0 at (30, 60): red 1 x 0.5, green 0, blue 0.25 x 0.5 added to black.
        EXPECT_TRUE(Near(At(pixels, 30, 60), 0.5f, 0.0f, 0.125f));
        // Instance 89, in the second pass of shader instancing, at (1335, 180) with green 1.
        EXPECT_TRUE(Near(At(pixels, 1335, 180), 0.5f, 0.5f, 0.125f));
        // (5, 5) lies outside every instance and must stay black.
        EXPECT_TRUE(Near(At(pixels, 5, 5), 0, 0, 0));
        // The first mode's frame becomes the reference; each later mode may differ by at most one
        // step per channel.
        if (reference.empty()) {
            reference = pixels;
        } else {
            size_t differing = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const Rgb a = Unpack(pixels[i]), b = Unpack(reference[i]);
                if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1)
                    ++differing;
            }
            EXPECT_EQ(differing, 0u);
        }
        // Each mode starts its own renderer with its own cvar value. The white texture went with
        // the old renderer, so its pointer is cleared too.
        renderer.reset();
        white = nullptr;
    }
}

TEST_F(GLRendererTest, LetterboxBarsStayBlack) {
    struct Case {
        int w, h;
        uint32_t barPixelX, barPixelY, insideX, insideY;
    };
    // 1280 x 1024 has 32-pixel bars above and below; 1600 x 600 has 266-pixel bars at the sides.
    const Case cases[] = {{1280, 1024, 640, 31, 640, 32}, {1600, 600, 265, 300, 266, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Start(c.w, c.h);
        const auto pixels = Frame([&] { Background({1, 1, 1, 1}); });
        EXPECT_TRUE(Near(At(pixels, c.barPixelX, c.barPixelY), 0, 0, 0));
        // The mirrored pixel (w - 1 - x, h - 1 - y) checks the far bar and the far edge of the
        // picture.
        EXPECT_TRUE(Near(At(pixels, c.w - 1 - c.barPixelX, c.h - 1 - c.barPixelY), 0, 0, 0));
        EXPECT_TRUE(Near(At(pixels, c.insideX, c.insideY), 1, 1, 1));
        EXPECT_TRUE(Near(At(pixels, c.w - 1 - c.insideX, c.h - 1 - c.insideY), 1, 1, 1));
        renderer.reset();
        white = nullptr;
    }
}

TEST_F(GLRendererTest, LoadingFrameShowsTheCachedSceneDimmedUnderTheAnimation) {
    Start();
    std::vector<float> passed;
    // The animation records the seconds it is handed and draws a red square from 600 to 700 by 300
    // to 400.
    renderer->SetLoadingAnimation(std::make_unique<RecordingAnimation>([&](float seconds) {
        passed.push_back(seconds);
        Rect(White(), 600, 300, 700, 400, {1, 0, 0, 1}, BlendReplace);
    }));

    // Without a cached scene the animation shows on black.
    renderer->Pump(true);
    auto pixels = Read();
    EXPECT_TRUE(Near(At(pixels, 100, 100), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 650, 350), 1, 0, 0));
    ASSERT_EQ(passed.size(), 1u);
    // The first loading frame is handed exactly 1.0 seconds.
    EXPECT_FLOAT_EQ(passed[0], 1.0f);

    renderer->BeginRenderToTexture();
    Background({1, 1, 1, 1});
    renderer->EndRenderToTexture();
    // With a white scene cached, the loading frame shows it at half brightness (0.5) with the
    // animation on top.
    renderer->Pump(true);
    pixels = Read();
    EXPECT_TRUE(Near(At(pixels, 100, 100), 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Near(At(pixels, 650, 350), 1, 0, 0));
    ASSERT_EQ(passed.size(), 2u);
    // Later frames are handed no more than 1.0.
    EXPECT_LE(passed[1], 1.0f);
    // The loading frame leaves no commands queued behind it.
    EXPECT_TRUE(renderer->commands.empty());
}

TEST_F(GLRendererTest, ResizingTheWindowResetsTheBackBufferAndLetterbox) {
    Start(1366, 768);
    // The window system resizes the window and reports it.
    SDL_SetWindowSize(renderer->window, 1024, 768);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.windowID = SDL_GetWindowID(renderer->window);
    resized.window.data1 = 1024;
    resized.window.data2 = 768;
    // The event is pushed by hand, so the resize reaches the renderer through PumpSDLEvents
    // whether or not the window system has reported it yet.
    SDL_PushEvent(&resized);
    renderer->PumpSDLEvents();
    ASSERT_EQ(renderer->windowWidth, 1024);
    // At 1024 x 768 a game unit is still one pixel, so only 1024 of the 1366 units show, starting
    // at x 176.
    EXPECT_FLOAT_EQ(renderer->visibleOriginX, 176.0f);
    const auto pixels = Frame([&] {
        Background({0, 0, 0, 1});
        // Game x 176 to 186 lands on window pixels 0 to 10, so (5, 384) is green and (15, 384)
        // black.
        Rect(White(), 176, 0, 186, 768, {0, 1, 0, 1}, BlendReplace);
    });
    // Read picked up the new back buffer width, which shows the frame was sized after the resize.
    ASSERT_EQ(width, 1024u);
    EXPECT_TRUE(Near(At(pixels, 5, 384), 0, 1, 0));
    EXPECT_TRUE(Near(At(pixels, 15, 384), 0, 0, 0));
}

TEST_F(GLRendererTest, FullscreenAndBackKeepBackBufferAndWindowTogether) {
    Start(1200, 700);
    // CreateDevice is called again on a running renderer to switch to fullscreen and back. After
    // each switch the back buffer that is read must match the window size the renderer reports.
    renderer->CreateDevice(1200, 700, true);
    EXPECT_EQ(renderer->fullscreen, 1);
    auto pixels = Frame([&] { Background({1, 1, 1, 1}); });
    EXPECT_EQ(int(width), renderer->windowWidth);
    EXPECT_EQ(int(height), renderer->windowHeight);
    renderer->CreateDevice(1200, 700, false);
    EXPECT_EQ(renderer->fullscreen, 0);
    pixels = Frame([&] { Background({1, 1, 1, 1}); });
    EXPECT_EQ(width, 1200u);
    EXPECT_EQ(height, 700u);
    EXPECT_TRUE(Near(At(pixels, 600, 350), 1, 1, 1));
}

TEST_F(GLRendererTest, FullscreenPictureFillsTheDisplayAndWindowedComesBack) {
    // The display size is what a fullscreen window must fill, whatever size was asked for.
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    // What the window shows at window pixels picked near each corner of the picture: a quad drawn
    // where the mouse mapping puts that pixel, so drawing and mapping must agree.
    auto check = [&](int w, int h) {
        // Checks that window, drawable, back buffer and viewport all agree on w x h. It then draws
        // a marker at four points just inside the picture's corners, mapped from window pixels to
        // game units, and reads them back from the presented window.
        ASSERT_EQ(renderer->windowWidth, w);
        ASSERT_EQ(renderer->windowHeight, h);
        int drawableWidth = 0, drawableHeight = 0;
        Gfx::GetDrawableSize(renderer->window, drawableWidth, drawableHeight);
        EXPECT_EQ(drawableWidth, w);
        EXPECT_EQ(drawableHeight, h);
        EXPECT_EQ(renderer->presentParameters.backBufferWidth, uint32_t(w));
        EXPECT_EQ(renderer->presentParameters.backBufferHeight, uint32_t(h));
        EXPECT_FLOAT_EQ(renderer->viewportRight, float(w) - renderer->barX);
        EXPECT_FLOAT_EQ(renderer->viewportBottom, float(h) - renderer->barY);

        // Points 3 pixels in from the top-left edges of the picture and 4 from the bottom-right
        // edges, so every marker sits clear of the bars.
        const float x0 = renderer->barX + 3, x1 = renderer->viewportRight - 4;
        const float y0 = renderer->barY + 3, y1 = renderer->viewportBottom - 4;
        const struct {
            float px, py;
            RenderColor colour;
        } corners[] = {
            {x0, y0, {1, 0, 0, 1}}, {x1, y0, {0, 1, 0, 1}}, {x0, y1, {0, 0, 1, 1}}, {x1, y1, {1, 1, 0, 1}}};
        renderer->Begin();
        Background({0.5f, 0.5f, 0.5f, 1});
        for (const auto& c : corners) {
            EXPECT_TRUE(renderer->IsInsidePicture(c.px, c.py));
            float gx = 0, gy = 0;
            renderer->WindowToGame(c.px, c.py, gx, gy);
            // A 4 x 4 game-unit quad around the mapped point, so the window pixel is covered even
            // when the mapping lands off by part of a pixel.
            Rect(White(), gx - 2, gy - 2, gx + 2, gy + 2, c.colour, BlendReplace);
        }
        // Ending the scene without a present leaves the frame where ReadPresentedWindow reads it;
        // the present comes after the checks.
        renderer->AddCommand(CmdEndScene, 0, 0);
        renderer->Flush();
        std::vector<uint32_t> window;
        uint32_t ww = 0, wh = 0;
        ASSERT_TRUE(Gfx::ReadPresentedWindow(renderer->device, window, ww, wh));
        ASSERT_EQ(ww, uint32_t(w));
        ASSERT_EQ(wh, uint32_t(h));
        width = ww;
        for (const auto& c : corners)
            EXPECT_TRUE(Near(At(window, uint32_t(c.px), uint32_t(c.py)), c.colour.r, c.colour.g, c.colour.b))
                << "at " << c.px << ", " << c.py;
        EXPECT_TRUE(Near(At(window, uint32_t(w / 2), uint32_t(h / 2)), 0.5f, 0.5f, 0.5f));
        // Bars stay black; without bars the picture reaches the window's edges.
        const bool bars = renderer->barY > 0;
        // With bars, the top and bottom rows are black; without them, the grey background reaches
        // the window's edges.
        EXPECT_TRUE(Near(At(window, uint32_t(w / 2), 0), bars ? 0 : 0.5f, bars ? 0 : 0.5f, bars ? 0 : 0.5f));
        EXPECT_TRUE(Near(At(window, uint32_t(w / 2), uint32_t(h - 1)), bars ? 0 : 0.5f, bars ? 0 : 0.5f,
                         bars ? 0 : 0.5f));
        renderer->AddCommand(CmdPresent, 0, 0);
        renderer->Flush();
    };
    // Straight into the window, and through the off-screen back buffer.
    for (bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "off-screen" : "direct");
        // Runs once drawing straight into the window and once through the off-screen back buffer.
        Renderer::SetReadableBackBuffer(readable);
        // 1280 x 1024 has bars above and below; the display has none.
        Start(1280, 1024);
        // At 1280 x 1024, 1024 - 768 / 0.8 = 64 spare pixels are split as 32 above and 32 below.
        ASSERT_FLOAT_EQ(renderer->barY, 32);
        check(1280, 1024);
        // Fullscreen at another size than the display's still fills the display.
        renderer->CreateDevice(1280, 1024, true);
        EXPECT_EQ(renderer->fullscreen, 1);
        check(display.w, display.h);
        // Pump(false) handles the window events the switch produced; the sizes must stay those of
        // the display.
        renderer->Pump(false); // the switch's own size events change nothing more
        check(display.w, display.h);
        renderer->CreateDevice(1280, 1024, false);
        EXPECT_EQ(renderer->fullscreen, 0);
        renderer->Pump(false);
        check(1280, 1024);
        EXPECT_FLOAT_EQ(renderer->barY, 32);

        // A size the window system reports only through its size-change event is followed too.
        SDL_SetWindowSize(renderer->window, 1366, 768);
        // Only the resize event, seen through Pump, tells the renderer the new size. At 1366 x 768
        // a unit is one pixel.
        renderer->Pump(false);
        check(1366, 768);
        EXPECT_FLOAT_EQ(renderer->unitsPerPixel, 1.0f);
        renderer.reset();
        white = nullptr;
    }

    // A window made fullscreen from the start covers the display as well.
    renderer = std::make_unique<Renderer>();
    RendererSettings settings;
    settings.WindowWidth = 1280;
    settings.WindowHeight = 1024;
    settings.Fullscreen = true;
    // A renderer started with Fullscreen set in its settings must cover the display too, the same
    // as one switched later.
    renderer->Init(settings);
    ASSERT_TRUE(renderer->HasDevice());
    EXPECT_EQ(renderer->fullscreen, 1);
    check(display.w, display.h);
    // Leaves the readable back buffer on when the test ends, the same setting the next test ends
    // with.
    Renderer::SetReadableBackBuffer(true);
}

TEST_F(GLRendererTest, TheWindowShowsWhatTheOffScreenPathDraws) {
    // One frame with what depends on orientation: rows of different colours, a clip, a masked quad,
    // instances, and a picture rendered to a texture first; drawn straight into the window and
    // through the off-screen back buffer, letterboxed and not.
    auto draw = [&] {
        // Four rows, red, green, blue and yellow from the top; stretched over the game area, each
        // covers 192 units of height.
        Texture* rows = MakePixels(1, 4, [](uint32_t, uint32_t y) {
            const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
            return colours[y];
        });
        // A 2 x 2 mask with full weight on the diagonal and 0x40 off it.
        Texture* mask = MakePixels(2, 2, [](uint32_t x, uint32_t y) { return x == y ? 0xFFFFFFFFu : 0xFF404040u; });
        // The cached scene is made before Begin: cyan above y 200, magenta below.
        renderer->BeginRenderToTexture();
        Rect(White(), 0, 0, 1366, 200, {0, 1, 1, 1}, BlendReplace);
        Rect(White(), 0, 200, 1366, 768, {1, 0, 1, 1}, BlendReplace);
        renderer->EndRenderToTexture();
        Texture* cached = renderer->sceneCacheTexture;

        renderer->Begin();
        Rect(rows, 0, 0, 1366, 768, {}, BlendReplace);
        renderer->SetClipRect(1, 100, 40, 420, 260);
        // Half-transparent white inside the clip, 100 to 420 by 40 to 260, lightens the red row
        // there to (1, 0.5, 0.5).
        Rect(White(), 0, 0, 1366, 768, {1, 1, 1, 1}, BlendAlpha, 0.5f);
        renderer->DisableClip();
        uint32_t first = 0;
        Vertex* v = renderer->AllocVertices(4, first);
        MakeQuadVertices(500, 100, 700, 300, 0, 0, 1, 1, v, 1.0f);
        renderer->DrawMaskedQuads(White(), mask, first, {1, 0.5f, 0, 1}, BlendAlpha);
        uint32_t index = 0;
        // Edges stay off pixel centres at both scales (an edge through a centre follows each
        // framebuffer's own fill rule, which turns with its orientation).
        MakeQuadVertices(0, 0, 20, 12, 0, 0, 1, 1, renderer->AllocInstanceTemplate(index), 1.0f);
        renderer->BeginInstances(White(), index, 12, BlendAdditive);
        for (int i = 0; i < 12; ++i)
            renderer->AddInstance(Matrix3::Translation(800.0f + 40.0f * float(i), 600.0f + 8.0f * float(i)),
                                  RenderColor{0.25f, 0.5f, 1.0f, 1.0f});
        Rect(cached, 1000, 40, 1300, 340, {}, BlendReplace);
        // The scene is ended without a present, so the caller can read the frame first.
        renderer->AddCommand(CmdEndScene, 0, 0);
        renderer->Flush();
        return std::make_pair(rows, mask);
    };
    // Where a game point lands in the window.
    float originX = 0, originY = 0, unitsPerPixel = 1, barX = 0, barY = 0;
    // Starts a renderer on the chosen path, records its mapping values for at, draws, reads,
    // presents and tears down. white is cleared because the renderer that owned it is gone.
    auto frame = [&](bool readable, int w, int h) {
        Renderer::SetReadableBackBuffer(readable);
        Start(w, h);
        originX = renderer->visibleOriginX, originY = renderer->visibleOriginY;
        unitsPerPixel = renderer->unitsPerPixel, barX = renderer->barX, barY = renderer->barY;
        // The direct path must be taken exactly when the back buffer is not readable.
        EXPECT_EQ(Gfx::PresentsDirectly(renderer->GetDevice()), !readable);
        const auto [rows, mask] = draw();
        // Read before the present, while the window's back buffer still holds the frame.
        std::vector<uint32_t> pixels = Read();
        renderer->AddCommand(CmdPresent, 0, 0);
        renderer->Flush();
        renderer->DeleteTexture(rows);
        renderer->DeleteTexture(mask);
        renderer.reset();
        white = nullptr;
        return pixels;
    };
    for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1280, 1024}}) {
        SCOPED_TRACE(w);
        const std::vector<uint32_t> offscreen = frame(true, w, h);
        const std::vector<uint32_t> window = frame(false, w, h);
        ASSERT_EQ(window.size(), offscreen.size());
        // Both frames must cover the full window, w x h pixels.
        ASSERT_EQ(window.size(), size_t(w) * h);
        size_t differing = 0, firstDifference = 0;
        for (size_t i = 0; i < window.size(); ++i) {
            const Rgb a = Unpack(window[i]), b = Unpack(offscreen[i]);
            // A difference of more than one step in any channel counts; the first one is kept so
            // the message can name its pixel.
            if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1)
                if (differing++ == 0) firstDifference = i;
        }
        EXPECT_EQ(differing, 0u) << "first at (" << firstDifference % size_t(w) << ", " << firstDifference / size_t(w)
                                 << ")";
        // The picture is the right way up: the rows show top first and the clip where it was set.
        width = uint32_t(w);
        auto at = [&](float x, float y) {
            // Maps a game point to a window pixel: subtract the visible origin, divide by units
            // per pixel, then add the bar. The mapping values come from the last run, which
            // matches because both runs used the same size.
            return At(window, uint32_t((x - originX) / unitsPerPixel + barX), uint32_t((y - originY) / unitsPerPixel + barY));
        };
        // At game (683, 10) the top row must be red, and at y 758 the bottom row yellow.
        EXPECT_TRUE(Near(at(683, 10), 1, 0, 0));
        EXPECT_TRUE(Near(at(683, 758), 1, 1, 0));
        // (300, 60) is inside the clip, red lightened by half-white; (450, 60) is outside it,
        // plain red.
        EXPECT_TRUE(Near(at(300, 60), 1, 0.5f, 0.5f));
        EXPECT_TRUE(Near(at(450, 60), 1, 0, 0));
    }
    // Turns the readable back buffer back on, since the last run left it off.
    Renderer::SetReadableBackBuffer(true);
}

} // namespace
} // namespace ZYL

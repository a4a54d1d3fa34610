// A two-stream VP8 video drawn on the OpenGL device: its alpha stream decides, through the masked
// shader, how much of the background shows through the colour picture.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Video/ResourceVideo.h"
#include "fixtures/RenderRecordingDevice.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/VideoFixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ZYL {
namespace {

using namespace Fixtures;

// Within eight steps: VP8 is lossy and the alpha goes through studio-range luma.
::testing::AssertionResult Near(uint32_t argb, float r, float g, float b) {
    const int got[3] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
    const int want[3] = {int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 8)
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2]
                                                 << ") wanted (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

class VideoPixels : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareRendererEnvironment(true);
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixel tests need an X display (Xvfb)";
        SetMainThread();
        Renderer::SetSystemFactory(nullptr);
        renderer = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        settings.Title = "video pixel test";
        renderer->Init(settings);
        ASSERT_TRUE(renderer->HasDevice());
        manager = std::make_unique<ResourceManager>(Testing::SaveFolderOf(saves));
        manager->SetDataRoot(Testing::SaveFolderOf(data));
    }
    void TearDown() override {
        manager.reset();
        if (white) renderer->DeleteTexture(white);
        renderer.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    Texture* White() {
        DecodedTexture image;
        image.width = image.height = image.canvasWidth = image.canvasHeight = 1;
        image.nominalWidth = image.nominalHeight = 1;
        image.channels = 4;
        image.pixels = static_cast<uint8_t*>(SDL_malloc(4));
        std::memset(image.pixels, 0xFF, 4);
        return CreateTextureFromDecoded("white", image);
    }

    TempFolder data, saves;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceManager> manager;
    Texture* white = nullptr;
};

TEST_F(VideoPixels, TheAlphaStreamBlendsTheColourOverTheBackground) {
    // 64 x 32, red; alpha bands: opaque, half, clear. Frame 1 turns the colour green.
    VideoPictures pictures;
    pictures.width = 64;
    pictures.height = 32;
    pictures.frameCount = 2;
    pictures.colour = [](uint32_t f, uint32_t, uint32_t) {
        return f == 0 ? Rgba{230, 30, 30, 255} : Rgba{30, 220, 30, 255};
    };
    pictures.alpha = [](uint32_t, uint32_t x, uint32_t) { return uint8_t(x < 22 ? 255 : x < 44 ? 128 : 0); };
    data.Write("clip.zylv", BuildVideoContainer(EncodeVideo(pictures)));
    auto video = manager->GetVideo("clip.zylv");
    video->Request(Resource::LevelSynchronous);
    Resource::VideoFrame* frame = video->GetFrame();
    frame->SetNominalSize(128, 64); // drawn at twice its size
    frame->Request(Resource::LevelSynchronous);
    ASSERT_TRUE(frame->IsReady());
    ASSERT_TRUE(frame->UpdateFromVideo());
    white = White();

    auto draw = [&] {
        renderer->Begin();
        uint32_t first = 0;
        Vertex* v = renderer->AllocVertices(4, first);
        MakeQuadVertices(0, 0, 1366, 768, 0, 0, 1, 1, v, 1.0f);
        renderer->DrawQuads(white, first, RenderColor{0, 0, 1, 1}, BlendReplace);
        SetCurrentMatrix(Matrix3::Translation(100, 100));
        frame->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
        SetCurrentMatrix(Matrix3::Identity());
        renderer->End();
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(renderer->ReadBackBuffer(pixels, width, height));
        EXPECT_EQ(width, 1366u);
        return pixels;
    };
    auto at = [](const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[size_t(y) * 1366 + x]; };

    auto pixels = draw();
    // Picture columns 10, 33 and 55, drawn at twice their size from x 100.
    EXPECT_TRUE(Near(at(pixels, 120, 132), 230 / 255.0f, 30 / 255.0f, 30 / 255.0f));
    EXPECT_TRUE(Near(at(pixels, 166, 132), 0.5f * 230 / 255.0f, 0.5f * 30 / 255.0f, 0.5f + 0.5f * 30 / 255.0f));
    EXPECT_TRUE(Near(at(pixels, 210, 132), 0, 0, 1));
    EXPECT_TRUE(Near(at(pixels, 50, 50), 0, 0, 1));
    EXPECT_TRUE(Near(at(pixels, 240, 132), 0, 0, 1)); // past the drawn width

    // The next frame rewrites the colour texture in place.
    VideoStream* stream = video->GetStream();
    stream->SetFlag(VideoFlagPlaying, true);
    stream->Advance(0.04);
    ASSERT_TRUE(frame->UpdateFromVideo());
    pixels = draw();
    EXPECT_TRUE(Near(at(pixels, 120, 132), 30 / 255.0f, 220 / 255.0f, 30 / 255.0f));
    EXPECT_TRUE(Near(at(pixels, 210, 132), 0, 0, 1));
}

} // namespace
} // namespace ZYL

// A two-stream VP8 video drawn on the OpenGL device: its alpha stream decides, through the masked
// shader, how much of the background shows through the colour picture.
#include "Engine/Foundation/Video/ResourceVideo.h"
#include "fixtures/GLPixelTest.h"
#include "fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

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

class VideoPixels : public Testing::GLPixelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GLPixelTest::SetUp());
        StartResources();
    }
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

    auto draw = [&] {
        renderer->Begin();
        uint32_t first = 0;
        Vertex* v = renderer->AllocVertices(4, first);
        MakeQuadVertices(0, 0, WindowWidth, WindowHeight, 0, 0, 1, 1, v, 1.0f);
        renderer->DrawQuads(White(), first, RenderColor{0, 0, 1, 1}, BlendReplace);
        SetCurrentMatrix(Matrix3::Translation(100, 100));
        frame->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
        SetCurrentMatrix(Matrix3::Identity());
        renderer->End();
        ReadBack();
    };

    ASSERT_NO_FATAL_FAILURE(draw());
    // Picture columns 10, 33 and 55, drawn at twice their size from x 100.
    EXPECT_TRUE(Near(At(120, 132), 230 / 255.0f, 30 / 255.0f, 30 / 255.0f));
    EXPECT_TRUE(Near(At(166, 132), 0.5f * 230 / 255.0f, 0.5f * 30 / 255.0f, 0.5f + 0.5f * 30 / 255.0f));
    EXPECT_TRUE(Near(At(210, 132), 0, 0, 1));
    EXPECT_TRUE(Near(At(50, 50), 0, 0, 1));
    EXPECT_TRUE(Near(At(240, 132), 0, 0, 1)); // past the drawn width

    // The next frame rewrites the colour texture in place.
    VideoStream* stream = video->GetStream();
    stream->SetFlag(VideoFlagPlaying, true);
    stream->Advance(0.04);
    ASSERT_TRUE(frame->UpdateFromVideo());
    ASSERT_NO_FATAL_FAILURE(draw());
    EXPECT_TRUE(Near(At(120, 132), 30 / 255.0f, 220 / 255.0f, 30 / 255.0f));
    EXPECT_TRUE(Near(At(210, 132), 0, 0, 1));
}

} // namespace
} // namespace ZYL

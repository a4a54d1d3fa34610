// The letterbox: visible region, bars, scale, viewport and projection for window shapes, and the
// mapping from window pixels back to game positions.
#include "fixtures/RenderRecordingDevice.h"

#include <gmock/gmock.h>

namespace ZYL {
namespace {

using Testing::RecordingRendererTest;

// The fixture adds nothing, and each test starts the renderer at the window size it needs.
class RenderLetterboxTest : public RecordingRendererTest {};

TEST_F(RenderLetterboxTest, WindowShapesGiveTheirRegionsAndBars) {
    struct Case {
        int w, h;
        float originX, barX, barY, unitsPerPixel;
    };
    const Case cases[] = {
        {1366, 768, 0.0f, 0, 0, 1.0f},          {1024, 768, 176.0f, 0, 0, 1.0f},
        {1280, 1024, 176.0f, 0, 32, 0.8f},      {1680, 1050, 70.60585f, 0, 0, 0.7314286f},
        {2560, 1080, 0.0f, 320, 0, 0.7114583f}, {1920, 1080, 0.3430176f, 0, 0, 0.7111111f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each window shape gets a fresh renderer, and it is reset at the end of the case so the
        // next Start builds anew.
        Start(c.w, c.h);
        EXPECT_NEAR(renderer->visibleOriginX, c.originX, 1e-3);
        EXPECT_FLOAT_EQ(renderer->visibleOriginY, 0.0f);
        EXPECT_FLOAT_EQ(renderer->barX, c.barX);
        EXPECT_FLOAT_EQ(renderer->barY, c.barY);
        EXPECT_NEAR(renderer->unitsPerPixel, c.unitsPerPixel, 1e-6);
        // The viewport's right and bottom edges lie one bar in from the window's edges.
        EXPECT_FLOAT_EQ(renderer->viewportRight, float(c.w) - c.barX);
        EXPECT_FLOAT_EQ(renderer->viewportBottom, float(c.h) - c.barY);

        Gfx::Viewport viewport;
        Device().GetViewport(viewport);
        EXPECT_EQ(viewport.x, uint32_t(c.barX));
        EXPECT_EQ(viewport.y, uint32_t(c.barY));
        // The viewport is the window minus a bar on each side, so 1280 by 1024 gives 1280 by 960
        // starting at y = 32.
        EXPECT_EQ(viewport.width, uint32_t(c.w - 2 * c.barX));
        EXPECT_EQ(viewport.height, uint32_t(c.h - 2 * c.barY));

        // The projection maps the visible region onto -1..1, y downwards in the game.
        Gfx::Matrix4 p;
        Device().GetTransform(Gfx::TransformState::Projection, p);
        // The visible width in game units is the viewport width in pixels times unitsPerPixel:
        // 1280 × 0.8 = 1024.
        const float visibleWidth = renderer->unitsPerPixel * float(viewport.width);
        const float left = renderer->visibleOriginX, right = left + visibleWidth;
        EXPECT_NEAR(p.m[0][0] * left + p.m[0][3], -1.0f, 1e-5);
        EXPECT_NEAR(p.m[0][0] * right + p.m[0][3], 1.0f, 1e-4);
        // A translation of 1 in y puts game y 0 at the top of the viewport.
        EXPECT_NEAR(p.m[1][3], 1.0f, 1e-6);
        // Rounding the bars to whole pixels leaves the bottom within a fraction of a pixel.
        EXPECT_NEAR(p.m[1][1] * (float(viewport.height) * renderer->unitsPerPixel) + p.m[1][3], -1.0f, 2e-3);
        renderer.reset();
    }
}

// Mapping subtracts the bar and scales by 0.8, then adds the origin. So (640, 512) gives 176 + 640
// × 0.8 = 688 and (512 − 32) × 0.8 = 384, while y = 10 on the top bar gives (10 − 32) × 0.8 =
// −17.6.
TEST_F(RenderLetterboxTest, WindowPixelsMapToGamePositions) {
    Start(1280, 1024);
    struct Case {
        float px, py, gx, gy;
        bool inside;
    };
    const Case cases[] = {
        {0, 32, 176, 0, true},
        {640, 512, 688, 384, true},
        {1280, 992, 1200, 768, true},
        // A click on a bar lies outside the visible region.
        {640, 10, 688, -17.6f, false},
        {640, 1000, 688, 774.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.py);
        float gx = 0, gy = 0;
        renderer->WindowToGame(c.px, c.py, gx, gy);
        EXPECT_NEAR(gx, c.gx, 1e-3);
        EXPECT_NEAR(gy, c.gy, 1e-3);
        EXPECT_EQ(renderer->IsInsidePicture(c.px, c.py), c.inside);
    }
}

TEST_F(RenderLetterboxTest, LoadingFrameCoversThePictureAndBarsWithTheCache) {
    Start(1280, 1024);
    // Rendering to the texture once fills the cache that the loading frame draws.
    renderer->BeginRenderToTexture();
    renderer->EndRenderToTexture();
    // Clearing the log makes the counts below cover only the loading frame.
    script.log.clear();
    std::vector<Vertex> drawn;
    struct Capture : Render::ILoadingAnimation {
        Renderer* renderer;
        std::vector<Vertex>* out;
        std::vector<float> seconds;
        // Draw copies the renderer's vertices at the moment the animation draws, so drawn holds
        // the quad queued before it.
        void Draw(float s) override {
            seconds.push_back(s);
            *out = renderer->vertices;
        }
    };
    auto capture = std::make_unique<Capture>();
    capture->renderer = renderer.get();
    capture->out = &drawn;
    Capture* animation = capture.get();
    renderer->SetLoadingAnimation(std::move(capture));
    renderer->Pump(true);
    ASSERT_EQ(drawn.size(), 4u);
    // (176, 0)-(1200, 768) widened by the 32-pixel bars: 25.6 units above and below.
    EXPECT_FLOAT_EQ(drawn[0].x, 176.0f);
    EXPECT_FLOAT_EQ(drawn[0].y, -25.6f);
    EXPECT_FLOAT_EQ(drawn[2].x, 1200.0f);
    EXPECT_FLOAT_EQ(drawn[2].y, 793.6f);
    EXPECT_FLOAT_EQ(drawn[2].u, 1.0f);
    EXPECT_FLOAT_EQ(drawn[2].v, 1.0f);
    EXPECT_FLOAT_EQ(drawn[0].w, 1.0f);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(script.Count("Present"), 1u);
    EXPECT_TRUE(renderer->commands.empty());
    // Half-brightness tint in c4, drawn with Replace.
    const auto& tint = Device().vertexConstantUploads.back();
    EXPECT_EQ(tint.first, 4u);
    EXPECT_THAT(tint.second, ::testing::ElementsAre(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_THAT(script.log, ::testing::Contains("SetRenderState DestBlend 1"));
    ASSERT_EQ(animation->seconds.size(), 1u);
    EXPECT_FLOAT_EQ(animation->seconds[0], 1.0f);
    // The first frame passes 1.0 to Draw, and the next frame passes a smaller value.
    renderer->Pump(true);
    ASSERT_EQ(animation->seconds.size(), 2u);
    EXPECT_LT(animation->seconds[1], 1.0f);
}

} // namespace
} // namespace ZYL

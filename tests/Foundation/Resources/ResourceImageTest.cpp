// Image resources on the recording renderer: loading on either thread, readiness after the
// upload, sizes, picking, frame drawing with scrolling and clipping, and freeing.
#include "Engine/Foundation/Resources/ResourceImage.h"

#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/ResourceRendererTest.h"

#include <gtest/gtest.h>
#include <png.h>

namespace ZYL {
namespace {

using namespace Fixtures;
using Resource::DrawModifications;
using Resource::FrameTransform;

// Power-of-two canvases, so that texture coordinates differ from picture fractions.
class ImageResource : public Testing::ResourceRendererTest {
protected:
    // A 12 x 8 RGBA picture of the pattern, on a 16 x 8 canvas.
    ResourcePtr<Resource::Image> LoadedPattern() {
        data.Write("images/pattern.png",
                   EncodePng(12, 8, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(12, 8, 4, PatternPixel)));
        // The file is written in lower case but asked for in mixed case, and the lookup still
        // finds it.
        auto image = manager->GetImage("Images/Pattern.PNG");
        image->Request(Resource::LevelSynchronous);
        return image;
    }
    const Vertex& VertexAt(size_t index) const { return renderer->vertices.at(index); }
    // Adds up the b field of every CmdDrawQuads command; the tests compare this sum with the
    // number of quads they expect drawn.
    size_t DrawnQuads() const {
        size_t quads = 0;
        for (const RenderCommand& command : renderer->commands)
            if (command.type == CmdDrawQuads) quads += command.b;
        return quads;
    }

};

TEST_F(ImageResource, AnUrgentLoadOnTheMainThreadIsReadyAtOnce) {
    auto image = LoadedPattern();
    EXPECT_EQ(image->GetState(), Resource::StateReady);
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_TRUE(image->GetTexture()->ready);
    EXPECT_EQ(image->GetTypeBit(), 2u);
    EXPECT_EQ(image->GetSize().x, 12);
    EXPECT_EQ(image->GetSize().y, 8);
    // The canvas's texels and the picking mask's bit a picture pixel.
    EXPECT_EQ(manager->GetLoadedBytes(), 16u * 8u * 4u + 12u * 8u / 8u);
    const Rgba p = PatternPixel(5, 3);
    // A fractional point reads the pixel it falls in, here (5, 3), packed as alpha, red, green,
    // blue from the high byte down.
    EXPECT_EQ(image->GetPixelAt(5.9f, 3.2f),
              (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b));
    // Points off the picture give 0; x = 12 is already one past the last column.
    EXPECT_EQ(image->GetPixelAt(-1, 0), 0u);
    EXPECT_EQ(image->GetPickAlphaAt(12, 0), 0);
}

// An image is charged its canvas's texels, plus a bit a picture pixel for the picking mask of a
// picture with alpha (an alpha channel or a tRNS chunk); an opaque source needs no mask.
TEST_F(ImageResource, ThePickingMaskIsChargedOnlyForPicturesWithAlpha) {
    // Canvases of the pictures' own size.
    renderer.reset();
    Start();
    constexpr uint32_t w = 1366, h = 768;
    // The mask is one bit a pixel rounded up to whole bytes: 1366 * 768 = 1049088 bits is exactly
    // 131136 bytes.
    constexpr uint64_t texels = uint64_t(w) * h * 4, mask = (uint64_t(w) * h + 7) / 8;
    struct Case {
        const char* name;
        Bytes file;
        uint64_t bytes;
    };
    // Grey and RGB pictures are charged four bytes a pixel like RGBA, but with no mask; the
    // colour-keyed RGB picture gets a mask through its tRNS key; the JPEG is charged three bytes a
    // pixel and no mask.
    const Case cases[] = {
        {"rgb.png", EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, MakeSamples(w, h, 3, PatternPixel)), texels},
        {"grey.png", EncodePng(w, h, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(w, h, 1, PatternPixel)), texels},
        {"keyed.png",
         EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, MakeSamples(w, h, 3, PatternPixel), Rgba{0, 0, 0, 255}),
         texels + mask},
        {"rgba.png", EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(w, h, 4, PatternPixel)),
         texels + mask},
        {"photo.jpg", EncodeJpeg(w, h, 3, MakeSamples(w, h, 3, PatternPixel), 50), uint64_t(w) * h * 3},
    };
    // 1366 * 768 * 4 = 4196352, which confirms the texel count the cases rely on.
    ASSERT_EQ(texels, 4196352u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Write(c.name, c.file);
        auto image = manager->GetImage(c.name);
        image->Request(Resource::LevelSynchronous);
        ASSERT_TRUE(image->IsReady());
        EXPECT_EQ(manager->GetLoadedBytes(), c.bytes);
        // Each case is freed before the next, so the byte count starts from 0 every time.
        image.Reset();
        EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    }
}

TEST_F(ImageResource, AQueuedLoadWaitsForTheUploadOnTheMainThread) {
    data.Write("a.jpg", FlatJpeg(10, 6, {200, 10, 20, 255}));
    auto image = manager->GetImage("a.jpg");
    // A normal request is queued for the loader thread, and resuming the thread lets the decode
    // run.
    image->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(Testing::WaitUntil([&] { return image->GetState() == Resource::StateDecoded; }));
    // Decoded, not uploaded: no size, nothing drawn.
    EXPECT_FALSE(image->IsReady());
    EXPECT_EQ(image->GetSize().x, 0);
    EXPECT_EQ(image->GetPixelAt(1, 1), 0u);
    // Until the upload there is no texture to draw with, so the frame records nothing.
    image->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
    EXPECT_TRUE(renderer->vertices.empty());
    // Processing the texture commands performs the upload on this thread, and only then do
    // readiness and the size appear.
    renderer->ProcessTextureCommands();
    EXPECT_TRUE(image->IsReady());
    EXPECT_EQ(image->GetState(), Resource::StateReady);
    EXPECT_EQ(image->GetSize().x, 10);
    // A JPEG without a mask is opaque everywhere on the picture.
    EXPECT_EQ(image->GetPickAlphaAt(9, 5), 255);
}

TEST_F(ImageResource, PickingScalesNominalPointsToThePicture) {
    // Stored at half its nominal size, with a mask that is opaque on even columns.
    const Bytes mask = MakeAlphaMask(8, 4, [](uint32_t x, uint32_t) { return x % 2 == 0; });
    data.Write("half.img", BuildImageContainer({ImageContainerPng,
                                                8,
                                                4,
                                                16,
                                                8,
                                                {{ImageChunkAlphaMask, mask}},
                                                EncodePng(8, 4, PNG_COLOR_TYPE_RGBA, 8,
                                                          MakeSamples(8, 4, 4, PatternPixel))}));
    auto image = manager->GetImage("half.img");
    image->Request(Resource::LevelSynchronous);
    ASSERT_TRUE(image->IsReady());
    EXPECT_EQ(image->GetSize().x, 16);
    // 5.5 / 2 = 2.75 lands in column 2, an even, opaque one; 7 / 2 = 3.5 lands in odd column 3.
    EXPECT_EQ(image->GetPickAlphaAt(5.5f, 1), 255); // picture column 2
    EXPECT_EQ(image->GetPickAlphaAt(7, 1), 0);      // picture column 3
    const Rgba p = PatternPixel(3, 2);
    // (7, 5) halves to picture pixel (3, 2).
    EXPECT_EQ(image->GetPixelAt(7, 5) & 0xFFFFFFu,
              (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b));
    // Charged for the stored 8 x 4 picture, not the nominal size, plus 8 * 4 / 8 = 4 mask bytes.
    EXPECT_EQ(manager->GetLoadedBytes(), 8u * 4u * 4u + 4u);
}

TEST_F(ImageResource, AMissingImageIsAFatalReportAndStaysFailed) {
    auto image = manager->GetImage("nowhere.png");
    image->Request(Resource::LevelSynchronous);
    ASSERT_EQ(fatalReports.size(), 1u);
    EXPECT_EQ(fatalReports[0], "Could not load image {" + Testing::SaveFolderOf(data) + "nowhere.png}");
    EXPECT_EQ(image->GetState(), Resource::StateFailed);
    EXPECT_EQ(image->GetSize().x, 0);
    image->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
    // A failed image issues no render commands at all, not even an empty draw.
    EXPECT_TRUE(renderer->commands.empty());
}

TEST_F(ImageResource, ReleasingTheLastReferenceFreesTheTexture) {
    auto image = LoadedPattern();
    Resource::Image* raw = image.Get();
    ASSERT_EQ(script.liveTextures, 1);
    image.Reset();
    EXPECT_EQ(script.liveTextures, 0);
    EXPECT_EQ(raw->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(raw->GetTexture(), nullptr);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
}

TEST_F(ImageResource, APlainFrameIsOneQuadUnderTheCurrentMatrix) {
    auto image = LoadedPattern();
    SetCurrentMatrix(Matrix3::Translation(100, 50));
    image->DrawFrame({}, {}, RenderColor{1, 0.5f, 0.5f, 1}, BlendAdditive, 0.25f);
    ASSERT_EQ(renderer->vertices.size(), 4u);
    EXPECT_FLOAT_EQ(VertexAt(0).x, 100);
    EXPECT_FLOAT_EQ(VertexAt(0).y, 50);
    // The far corner is the translation plus the 12 x 8 picture; u stops at 12 / 16 because the
    // canvas is 16 wide, while v reaches 1 since the canvas is as tall as the picture.
    EXPECT_FLOAT_EQ(VertexAt(2).x, 112);
    EXPECT_FLOAT_EQ(VertexAt(2).y, 58);
    EXPECT_FLOAT_EQ(VertexAt(2).u, 12.0f / 16.0f);
    EXPECT_FLOAT_EQ(VertexAt(2).v, 1);
    // The last DrawFrame argument arrives as the vertices' w.
    EXPECT_FLOAT_EQ(VertexAt(1).w, 0.25f);
    EXPECT_EQ(DrawnQuads(), 1u);
    ASSERT_FALSE(renderer->commands.empty());
    EXPECT_EQ(renderer->commands.back().type, uint32_t(CmdDrawQuads));
}

TEST_F(ImageResource, AScrolledFrameWrapsAroundInPieces) {
    auto image = LoadedPattern();
    DrawModifications scroll;
    scroll.uvOffsetX = 3; // a quarter of the width
    image->DrawFrame({}, scroll, RenderColor{}, BlendAlpha, 1);
    ASSERT_EQ(renderer->vertices.size(), 8u);
    // The right three quarters at the left...
    EXPECT_FLOAT_EQ(VertexAt(0).x, 0);
    // The first piece shows picture columns 3 to 12, nine wide, at x 0 to 9; the second puts
    // columns 0 to 3 at x 9 to 12.
    EXPECT_FLOAT_EQ(VertexAt(2).x, 9);
    EXPECT_FLOAT_EQ(VertexAt(0).u, 3.0f / 16.0f);
    EXPECT_FLOAT_EQ(VertexAt(2).u, 12.0f / 16.0f);
    // ...then the left quarter at the right.
    EXPECT_FLOAT_EQ(VertexAt(4).x, 9);
    EXPECT_FLOAT_EQ(VertexAt(6).x, 12);
    EXPECT_FLOAT_EQ(VertexAt(4).u, 0);
    EXPECT_FLOAT_EQ(VertexAt(6).u, 3.0f / 16.0f);
    EXPECT_EQ(DrawnQuads(), 2u);
    // The split draw leaves the matrix stack as it found it.
    EXPECT_EQ(MatrixStackDepth(), 0u);
}

TEST_F(ImageResource, ScrollOffsetsAreDividedByTheScaleAndReduced) {
    auto image = LoadedPattern();
    DrawModifications scroll;
    scroll.uvOffsetX = -6; // with scale 2: -3, reduced to 9
    scroll.uvOffsetY = 16; // with scale 2: 8, reduced to 0
    FrameTransform transform;
    transform.scaleX = transform.scaleY = 2;
    image->DrawFrame(transform, scroll, RenderColor{}, BlendAlpha, 1);
    ASSERT_EQ(renderer->vertices.size(), 8u);
    // Horizontally -3 becomes 9: columns 9 to 12 go first, three wide, then columns 0 to 9 fill x
    // 3 to 12. Vertically 8 reduces to 0, so there is no vertical split and still only two pieces.
    EXPECT_FLOAT_EQ(VertexAt(2).x, 3);
    EXPECT_FLOAT_EQ(VertexAt(0).u, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(VertexAt(4).x, 3);
    EXPECT_FLOAT_EQ(VertexAt(6).x, 12);
}

TEST_F(ImageResource, ClippingCutsTheQuadOrDropsIt) {
    auto image = LoadedPattern();
    DrawModifications clip;
    clip.clip = true;
    clip.clipX0 = 2;
    clip.clipY0 = -5;
    clip.clipX1 = 10;
    clip.clipY1 = 6;
    // The quad spans 0 to 12 by 0 to 8; cut to the clip it becomes 2 to 10 by 0 to 6, and the
    // texture coordinates shrink by the same fractions.
    image->DrawFrame({}, clip, RenderColor{}, BlendAlpha, 1);
    ASSERT_EQ(renderer->vertices.size(), 4u);
    EXPECT_FLOAT_EQ(VertexAt(0).x, 2);
    EXPECT_FLOAT_EQ(VertexAt(0).y, 0);
    EXPECT_FLOAT_EQ(VertexAt(2).x, 10);
    EXPECT_FLOAT_EQ(VertexAt(2).y, 6);
    EXPECT_FLOAT_EQ(VertexAt(0).u, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(VertexAt(2).u, 10.0f / 16.0f);
    EXPECT_FLOAT_EQ(VertexAt(2).v, 6.0f / 8.0f);

    renderer->ResetFrameLists();
    clip.clipX0 = 20;
    clip.clipX1 = 30;
    // A clip wholly beside the quad leaves nothing to draw.
    image->DrawFrame({}, clip, RenderColor{}, BlendAlpha, 1);
    EXPECT_TRUE(renderer->vertices.empty());
}

TEST_F(ImageResource, ClippingWorksInTheObjectsScaledSpace) {
    auto image = LoadedPattern();
    FrameTransform transform;
    transform.scaleX = transform.scaleY = 2;
    transform.translationX = 1;
    DrawModifications clip;
    clip.clip = true;
    clip.clipX0 = 0;
    clip.clipY0 = 0;
    clip.clipX1 = 12; // the scaled quad spans 2 to 26 in local space
    clip.clipY1 = 100;
    image->DrawFrame(transform, clip, RenderColor{}, BlendAlpha, 1);
    ASSERT_EQ(renderer->vertices.size(), 4u);
    // Clipped to 2 to 12 in scaled space, then mapped back through the translation and scale: (2 -
    // 2) / 2 = 0 and (12 - 2) / 2 = 5 in picture units.
    EXPECT_FLOAT_EQ(VertexAt(0).x, 0);
    EXPECT_FLOAT_EQ(VertexAt(2).x, 5);
    EXPECT_FLOAT_EQ(VertexAt(2).u, 5.0f / 16.0f);
}

} // namespace
} // namespace ZYL

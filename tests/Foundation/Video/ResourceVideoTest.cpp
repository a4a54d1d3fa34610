// Video and VideoFrame resources over real VP8 files on the recording renderer: loading, frame
// conversion while playing and seeking, masked drawing, picking at the drawn size, and the memory
// they account for on either thread.
#include "Engine/Foundation/Video/ResourceVideo.h"

#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fixtures/ResourceRendererTest.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ZYL {
namespace {

using namespace Fixtures;

// One flat colour per frame, indexed by frame number, for the four-frame clip.
const Rgba FrameColours[] = {{220, 30, 30, 255}, {30, 200, 40, 255}, {20, 40, 210, 255}, {220, 210, 30, 255}};

// 24 x 12: flat colour per frame; the alpha stream is opaque on the left half in even frames and
// on the right half in odd ones.
VideoPictures ClipPictures(bool withAlpha) {
    VideoPictures p;
    p.width = 24;
    p.height = 12;
    p.frameCount = 4;
    p.colour = [](uint32_t f, uint32_t, uint32_t) { return FrameColours[f]; };
    if (withAlpha)
        p.alpha = [](uint32_t f, uint32_t x, uint32_t) { return uint8_t(((x < 12) == (f % 2 == 0)) ? 255 : 0); };
    // Colour keyframes are 0 and 2 and the only alpha keyframe is 0, so a seek to frame 3 restarts
    // the two decoders from different frames.
    p.colourKeyframes = {0, 2};
    p.alphaKeyframes = {0};
    return p;
}

::testing::AssertionResult NearColour(uint32_t argb, Rgba want, int alpha) {
    // Unpacks ARGB: alpha in the top byte, then red, green and blue. Each channel may be off by up
    // to 8, since VP8 is lossy.
    const int got[4] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    const int wanted[4] = {want.r, want.g, want.b, alpha};
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - wanted[i]) > 8)
            return ::testing::AssertionFailure() << "channel " << i << " is " << got[i] << ", wanted " << wanted[i];
    return ::testing::AssertionSuccess();
}

// Power-of-two canvases: a 24 x 12 video sits on 32 x 16 textures.
class VideoResource : public Testing::ResourceRendererTest {
protected:
    ResourcePtr<Resource::Video> LoadedClip(bool withAlpha) {
        data.Write("clips/intro.zylv", BuildVideoContainer(EncodeVideo(ClipPictures(withAlpha))));
        // The name is cased differently from the written file, and the manager's lookup still
        // finds it.
        auto video = manager->GetVideo("Clips/Intro.ZYLV");
        video->Request(Resource::LevelSynchronous);
        return video;
    }

    // 2048 bytes: 32 × 16 texels of 4 bytes each.
    static constexpr uint64_t CanvasBytes = 32 * 16 * 4;
};

TEST_F(VideoResource, RealFramesPlaySeekAndPickAtTheDrawnSize) {
    auto video = LoadedClip(true);
    ASSERT_EQ(video->GetState(), Resource::StateReady);
    ASSERT_NE(video->GetStream(), nullptr);
    EXPECT_EQ(video->GetTypeBit(), 0x80u);
    Resource::VideoFrame* frame = video->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTypeBit(), 0x100u);
    frame->SetNominalSize(48, 24); // drawn at twice the picture
    video->GetStream()->SetFlag(VideoFlagAlphaMask, true);
    frame->Request(Resource::LevelSynchronous);
    ASSERT_TRUE(frame->IsReady());
    // Colour and alpha textures, each a full 32 × 16 canvas, whatever the nominal size.
    EXPECT_EQ(manager->GetLoadedBytes(), 2 * CanvasBytes);
    EXPECT_EQ(frame->GetSize().x, 48);
    EXPECT_EQ(frame->GetSize().y, 24);

    ASSERT_TRUE(frame->UpdateFromVideo()); // frame 0 is due at once
    EXPECT_FALSE(frame->UpdateFromVideo());
    // Drawn coordinates are halved. (6, 6) is picture pixel (3, 3), in the opaque left half of
    // even frame 0. (40, 18) is (20, 9), in the transparent right half.
    EXPECT_TRUE(NearColour(frame->GetPixelAt(6, 6), FrameColours[0], 255));
    EXPECT_TRUE(NearColour(frame->GetPixelAt(40, 18), FrameColours[0], 0));
    EXPECT_EQ(frame->GetPickAlphaAt(20, 6), 255); // picture column 10
    EXPECT_EQ(frame->GetPickAlphaAt(28, 6), 0);   // picture column 14

    VideoStream* stream = video->GetStream();
    stream->SetFlag(VideoFlagPlaying, true);
    // 0.04 seconds brings frame 1 due. Odd frames are opaque on the right.
    stream->Advance(0.04);
    ASSERT_TRUE(frame->UpdateFromVideo());
    EXPECT_TRUE(NearColour(frame->GetPixelAt(6, 6), FrameColours[1], 0));
    EXPECT_TRUE(NearColour(frame->GetPixelAt(40, 6), FrameColours[1], 255));

    // The colour decoder restarts at its keyframe 2, the alpha decoder at its keyframe 0.
    stream->SeekToFrame(3);
    ASSERT_TRUE(frame->UpdateFromVideo());
    EXPECT_TRUE(NearColour(frame->GetPixelAt(6, 6), FrameColours[3], 0));
    EXPECT_TRUE(NearColour(frame->GetPixelAt(40, 6), FrameColours[3], 255));
    // Frame 3 is odd, so picture column 14 is now opaque.
    EXPECT_EQ(frame->GetPickAlphaAt(28, 6), 255);
    EXPECT_TRUE(fatalReports.empty());

    // With an alpha stream and the mask flag, drawing selects the masked shader and binds the
    // alpha texture to stage 1.
    frame->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
    EXPECT_EQ(renderer->stateCache.pixelShader, &renderer->maskedPixelShader);
    EXPECT_EQ(renderer->stateCache.stageTextures[1], frame->GetAlphaTexture()->deviceTexture);

    // Unloading the video also unloads its frame and gives back all counted memory.
    video->Unload();
    EXPECT_EQ(frame->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(frame->GetTexture(), nullptr);
    EXPECT_EQ(frame->GetAlphaTexture(), nullptr);
    EXPECT_EQ(video->GetStream(), nullptr);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
}

TEST_F(VideoResource, AVideoWithoutAlphaDrawsAndPicksLikeAnImage) {
    auto video = LoadedClip(false);
    Resource::VideoFrame* frame = video->GetFrame();
    frame->Request(Resource::LevelSynchronous);
    ASSERT_TRUE(frame->IsReady());
    // Without an alpha stream there is no second texture, only one canvas of memory is counted,
    // and drawing uses the plain shader.
    EXPECT_EQ(frame->GetAlphaTexture(), nullptr);
    EXPECT_EQ(manager->GetLoadedBytes(), CanvasBytes);
    // With no nominal size set, the frame takes the picture's own 24-pixel width.
    EXPECT_EQ(frame->GetSize().x, 24);
    ASSERT_TRUE(frame->UpdateFromVideo());
    EXPECT_TRUE(NearColour(frame->GetPixelAt(20, 6), FrameColours[0], 255));
    EXPECT_EQ(frame->GetPickAlphaAt(20, 6), 255);
    frame->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
    EXPECT_EQ(renderer->stateCache.pixelShader, &renderer->mainPixelShader);
}

TEST_F(VideoResource, AFrameLoadedOnTheLoaderThreadGivesBackExactlyWhatItTook) {
    auto video = LoadedClip(true);
    Resource::VideoFrame* frame = video->GetFrame();
    // Memory is still counted per 32 × 16 canvas, not by this drawn size.
    frame->SetNominalSize(683, 384);
    frame->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(Testing::WaitUntil([&] { return frame->GetState() == Resource::StateDecoded; }));
    // The textures are only queued, yet their memory is counted at its final size.
    EXPECT_FALSE(frame->IsReady());
    EXPECT_EQ(manager->GetLoadedBytes(), 2 * CanvasBytes);
    // The size stays 0 until the queued texture commands are processed.
    EXPECT_EQ(frame->GetSize().x, 0);
    renderer->ProcessTextureCommands();
    ASSERT_TRUE(frame->IsReady());
    EXPECT_EQ(frame->GetSize().x, 683);
    EXPECT_EQ(frame->GetSize().y, 384);
    // Becoming ready converted the frame that was due.
    EXPECT_TRUE(NearColour(frame->GetPixelAt(10, 10), FrameColours[0], 255));
    EXPECT_EQ(manager->GetLoadedBytes(), 2 * CanvasBytes);
    frame->Unload();
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
}

TEST_F(VideoResource, AMissingVideoIsAFatalReport) {
    auto video = manager->GetVideo("clips/none.zylv");
    video->Request(Resource::LevelSynchronous);
    // Both reports name the full path under the save folder.
    const std::string path = Testing::SaveFolderOf(data) + "clips/none.zylv";
    EXPECT_EQ(fatalReports, (std::vector<std::string>{"Can't open video file " + path,
                                                      "Can't load video clip (" + path + ")"}));
    EXPECT_EQ(video->GetState(), Resource::StateFailed);
    EXPECT_EQ(video->GetStream(), nullptr);
    // Its frame never loads without the video.
    video->GetFrame()->Request(Resource::LevelSynchronous);
    EXPECT_EQ(video->GetFrame()->GetTexture(), nullptr);
    EXPECT_FALSE(video->GetFrame()->IsReady());
}

TEST_F(VideoResource, TheVP8DecoderRefusesBrokenAndOversizedPictures) {
    const VideoContainer good = EncodeVideo(ClipPictures(false));
    // The header claims a 16-pixel width while the packets hold 24-pixel pictures.
    VideoContainer smallerHeader = good;
    smallerHeader.width = 16;
    VideoContainer emptyPacket = good;
    emptyPacket.records[0].colour.clear();
    VideoContainer garbage = good;
    garbage.records[0].colour.assign(40, 0x5A);
    // Frame 0 is decoded while opening, so every broken container fails inside OpenVideo with the
    // same report.
    for (const VideoContainer* container : {&smallerHeader, &emptyPacket, &garbage}) {
        const std::string path = data.Write("broken.zylv", BuildVideoContainer(*container));
        fatalReports.clear();
        VideoStream stream;
        EXPECT_FALSE(OpenVideo(stream, path));
        EXPECT_EQ(fatalReports, std::vector<std::string>{"Can't decode color frame!"});
    }
}

TEST_F(VideoResource, TheSameNameGivesTheSameVideo) {
    // Names that differ only in case give one shared resource, held by both pointers.
    auto first = manager->GetVideo("Clips/A.zylv");
    auto second = manager->GetVideo("clips/a.zylv");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetReferenceCount(), 2);
}

} // namespace
} // namespace ZYL

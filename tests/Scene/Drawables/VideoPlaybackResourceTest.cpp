// Video animations over the real Video resource, stream and VP8 files on the recording renderer:
// loading into the first frame, stepping the clock, the end behaviours and drawing.
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Video/ResourceVideo.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/VideoAnimation.h"
#include "fixtures/RenderRecordingDevice.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using namespace Fixtures;

// One flat colour per video frame, indexed by frame number, which is how Shows tells the decoded
// pictures apart.
const Rgba FrameColours[] = {{220, 30, 30, 255}, {30, 200, 40, 255}, {20, 40, 210, 255}};

// Hands out whichever manager the test sets, so the video resource is loaded through the real
// manager.
class ManagerGameServices : public SceneGameServices {
public:
    ResourceManager* GetResourceManager() const override { return manager; }
    ResourceManager* manager = nullptr;
};

// The scene doubles with a resource manager and the engine's renderer over the recording device.
class VideoPlaybackResource : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
        SetMainThread();
        // Fatal errors are collected rather than raised, so a load test can assert that none were
        // reported.
        SetFatalErrorHook([this](const std::string& text) { fatalReports.push_back(text); });
        Testing::PrepareRendererEnvironment(false);
        script.caps.caps2 = Gfx::Caps2DynamicTextures;
        script.caps.vertexShaderVersion = Gfx::ShaderVersion(3, 0);
        script.caps.pixelShaderVersion = Gfx::ShaderVersion(3, 0);
        Testing::activeScript = &script;
        Renderer::SetSystemFactory(&Testing::MakeRecordingSystem);
        device = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        settings.Title = "test";
        device->Init(settings);
        manager = std::make_unique<ResourceManager>(Testing::SaveFolderOf(saves));
        manager->SetDataRoot(Testing::SaveFolderOf(data));
        services.manager = manager.get();
        SetGameServices(&services);

        // Three flat frames, opaque on the left half only.
        VideoPictures pictures;
        pictures.width = 24;
        pictures.height = 12;
        pictures.frameCount = 3;
        pictures.colour = [](uint32_t f, uint32_t, uint32_t) { return FrameColours[f]; };
        pictures.alpha = [](uint32_t, uint32_t x, uint32_t) { return uint8_t(x < 12 ? 255 : 0); };
        data.Write("clips/loop.zylv", BuildVideoContainer(EncodeVideo(pictures)));
    }
    void TearDown() override {
        // The base services are restored before the manager is destroyed, then the renderer goes,
        // the reverse of the order in SetUp.
        SetGameServices(&game);
        manager.reset();
        device.reset();
        Renderer::SetSystemFactory(nullptr);
        SetFatalErrorHook({});
        // Drops any SDL events the test left queued.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SceneTreeTest::TearDown();
    }

    // The frame size of 48 by 24 is twice the video's 24 by 12; the loading test expects the
    // picture to take the frame's size. The stale source file is expected to be cleared on load.
    std::unique_ptr<VideoAnimation> MakeVideo(int onEnd, float speed = 1) {
        auto animation = std::make_unique<VideoAnimation>();
        animation->VideoFilename = "Clips/Loop.zylv";
        animation->OnEnd = onEnd;
        animation->AnimationSpeed = speed;
        animation->Frames.resize(1);
        animation->Frames[0].Size = {48, 24};
        animation->Frames[0].SourceImageFile = "stale.png";
        return animation;
    }
    // The colour of the picture's opaque half.
    static uint32_t Colour(VideoAnimation& animation) {
        // Pixel (4, 4) lies in the opaque left half; the mask drops the top byte, leaving red,
        // green and blue in bits 16 to 23, 8 to 15 and 0 to 7.
        return animation.Frames[0].Image->GetPixelAt(4, 4) & 0xFFFFFF;
    }
    static bool Shows(VideoAnimation& animation, int frame) {
        const uint32_t c = Colour(animation);
        const Rgba want = FrameColours[frame];
        // Each channel may differ by up to 8 from the encoded colour, because the decoded picture
        // does not reproduce the colour exactly.
        return std::abs(int(c >> 16 & 0xFF) - want.r) < 9 && std::abs(int(c >> 8 & 0xFF) - want.g) < 9 &&
               std::abs(int(c & 0xFF) - want.b) < 9;
    }

    Testing::RecordingScript script;
    std::unique_ptr<Renderer> device;
    TempFolder data, saves;
    std::unique_ptr<ResourceManager> manager;
    ManagerGameServices services;
    std::vector<std::string> fatalReports;
};

TEST_F(VideoPlaybackResource, LoadingPutsTheVideoPictureIntoTheFirstFrame) {
    auto animation = MakeVideo(OnEndAnim::Loop);
    animation->LoadGraphics(Resource::LevelSynchronous, 2);
    ASSERT_TRUE(animation->HasLoadedVideo());
    EXPECT_EQ(animation->FrameCount(), 3u);
    Frame& frame = animation->Frames[0];
    EXPECT_TRUE(frame.SourceImageFile.empty());
    auto* picture = dynamic_cast<Resource::VideoFrame*>(frame.Image.Get());
    ASSERT_NE(picture, nullptr);
    // The first frame's image and the animation's VideoFrame are the same object, so drawing that
    // frame draws the stream's current picture.
    EXPECT_EQ(animation->VideoFrame.Get(), picture);
    EXPECT_TRUE(picture->IsReady());
    EXPECT_EQ(picture->GetSize().x, 48);
    EXPECT_EQ(picture->GetSize().y, 24);
    VideoStream* stream = picture->GetVideo()->GetStream();
    EXPECT_TRUE(stream->IsPlaying());
    EXPECT_TRUE(stream->HasFlag(VideoFlagLooping));
    EXPECT_TRUE(stream->HasFlag(VideoFlagAlphaMask));
    EXPECT_TRUE(animation->IsLoaded());
    EXPECT_TRUE(fatalReports.empty());

    animation->UnloadGraphics();
    EXPECT_FALSE(animation->HasLoadedVideo());
    // After unloading, the manager holds no loaded bytes, so the video's data is released along
    // with the stream.
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
}

TEST_F(VideoPlaybackResource, ALoopingVideoWrapsAndRaisesTheEndOncePerLoop) {
    auto animation = MakeVideo(OnEndAnim::Loop);
    animation->LoadGraphics(Resource::LevelSynchronous, 0);
    animation->Restart();
    ASSERT_TRUE(Shows(*animation, 0));
    // Steps of 40 ms and a little: frames 1, 2, then 0 again with the end raised.
    const int shown[] = {1, 2, 0, 1, 2, 0};
    const bool ended[] = {false, false, true, false, false, true};
    for (size_t step = 0; step < std::size(shown); ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(animation->Update(0.0401));
        EXPECT_TRUE(Shows(*animation, shown[step]));
        EXPECT_EQ(animation->AnimationEnded, ended[step]);
        EXPECT_TRUE(animation->Started);
    }
    // The progress is the clock in frames, wrapped with the video.
    EXPECT_NEAR(animation->AnimationProgress, 6 * 0.0401 / 0.04 - 6, 0.01);
}

// A paused scene updates its objects with no time: a picture left behind its clock by a slow frame
// (one new picture a step) stays as it is until time passes again.
TEST_F(VideoPlaybackResource, UpdatesOfNoTimeKeepALatePicture) {
    auto animation = MakeVideo(OnEndAnim::Loop);
    animation->LoadGraphics(Resource::LevelSynchronous, 0);
    animation->Restart();
    // 0.1 s is 2.5 frames of 40 ms, but only one new picture is decoded per step, so frame 1 is
    // shown while the clock is already in frame 2.
    ASSERT_TRUE(animation->Update(0.1));
    ASSERT_TRUE(Shows(*animation, 1)); // the clock is in frame 2 already
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(animation->Update(0));
        EXPECT_TRUE(Shows(*animation, 1));
    }
    // Any time above zero lets the late picture catch up.
    EXPECT_TRUE(animation->Update(0.001));
    EXPECT_TRUE(Shows(*animation, 2));
}

TEST_F(VideoPlaybackResource, StopAndBackToStartEndAfterTheLastFrame) {
    for (const int onEnd : {OnEndAnim::Stop, OnEndAnim::BackToStart}) {
        SCOPED_TRACE(onEnd);
        auto animation = MakeVideo(onEnd);
        animation->LoadGraphics(Resource::LevelSynchronous, 0);
        animation->Restart();
        animation->Update(0.0401);
        animation->Update(0.0401);
        // After two steps the last frame is shown. Stop ends here at once, while BackToStart stays
        // started for one more update, which shows frame 0 and then ends.
        ASSERT_TRUE(Shows(*animation, 2));
        if (onEnd == OnEndAnim::Stop) {
            EXPECT_FALSE(animation->Started);
            EXPECT_TRUE(animation->AnimationEnded);
            EXPECT_FALSE(animation->Update(0.0401));
            EXPECT_TRUE(Shows(*animation, 2));
            continue;
        }
        // Back to start: the next update shows frame 0, then the animation ends.
        EXPECT_TRUE(animation->Started);
        EXPECT_TRUE(animation->Update(0.0401));
        EXPECT_TRUE(Shows(*animation, 0));
        EXPECT_FALSE(animation->Started);
        EXPECT_TRUE(animation->AnimationEnded);
    }
}

TEST_F(VideoPlaybackResource, SpeedAndProgressReachTheStream) {
    auto animation = MakeVideo(OnEndAnim::Loop, 2);
    animation->LoadGraphics(Resource::LevelSynchronous, 0);
    VideoStream* stream = static_cast<Resource::VideoFrame*>(animation->VideoFrame.Get())->GetVideo()->GetStream();
    // At speed 2 the stream's frame duration is 20000, which is 20 ms in microseconds, half of the
    // 40 ms frame at speed 1.
    EXPECT_EQ(stream->GetFrameDuration(), 20000u);
    // Setting the progress moves the decoder to frame 2 at once, and an update with no time is
    // then enough to put that picture into the frame.
    animation->SetProgress(2);
    EXPECT_EQ(stream->GetDecodedFrame(), 2);
    animation->Update(0);
    EXPECT_TRUE(Shows(*animation, 2));
    animation->Stop();
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_FALSE(animation->Update(1.0));
}

TEST_F(VideoPlaybackResource, DrawingUsesTheMaskedShaderAndAlphaZeroDrawsNothing) {
    auto animation = MakeVideo(OnEndAnim::Loop);
    animation->LoadGraphics(Resource::LevelSynchronous, 0);
    animation->Restart();
    // With an alpha of 0 nothing is submitted; with an alpha of 1 one quad of four vertices is
    // drawn through the masked pixel shader, which reads the video's alpha.
    animation->Draw({}, Color{1, 1, 1, 1}, 0.0f, 1);
    EXPECT_TRUE(device->vertices.empty());
    animation->Draw({}, Color{1, 1, 1, 1}, 1.0f, 1);
    EXPECT_EQ(device->vertices.size(), 4u);
    EXPECT_EQ(device->stateCache.pixelShader, &device->maskedPixelShader);
}

} // namespace
} // namespace ZYL

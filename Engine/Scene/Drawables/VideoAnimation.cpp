// VideoAnimation: loading the video into the first frame, playing, stopping, stepping, and the
// record's extra field.
#include "Engine/Scene/Drawables/VideoAnimation.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Serializer.h"

#include <cmath>

namespace ZYL {

namespace {
// Both hooks start null: until SetVideoPlaybackHooks installs others, no video opens and a frame
// count taken from a picture is 0.
VideoPlaybackHooks videoHooks;
} // namespace

void SetVideoPlaybackHooks(const VideoPlaybackHooks& hooks) {
    videoHooks = hooks;
}

const VideoPlaybackHooks& GetVideoPlaybackHooks() {
    return videoHooks;
}

// The video is unloaded before the playback and the picture handle are released.
VideoAnimation::~VideoAnimation() {
    if (HasLoadedVideo()) Video->Unload();
    VideoFrame.Reset();
    Video.reset();
}

Frame* VideoAnimation::CurrentFrame() {
    FrameList* frames = ShownFrames();
    return frames && !frames->empty() ? &frames->front() : nullptr;
}

// Every index gives the same frame, because the video's picture stands for all of its frames.
Frame* VideoAnimation::GetFrame(uint32_t) {
    return CurrentFrame();
}

// Without external frames the count is the video's, or 0 while it is not loaded. With them, the
// count comes from the hook applied to the first frame's picture.
uint32_t VideoAnimation::FrameCount() {
    if (!HasExternalFrames()) return HasLoadedVideo() ? Video->GetFrameCount() : 0;
    Frame* first = CurrentFrame();
    if (!first || !first->Image || !videoHooks.frameCountOfPicture) return 0;
    return videoHooks.frameCountOfPicture(first->Image.Get());
}

void VideoAnimation::SizePictureToFrame() {
    if (Video && !Frames.empty()) Video->SetFrameSize(Frames.front().Size);
}

void VideoAnimation::LoadGraphics(int level, int picking) {
    if (Frames.empty()) return;
    // The playback is opened only once, through the hook. Without game services, a manager, the
    // hook or a video, the frames stay as they are.
    if (!Video) {
        IGameServices* services = GetGameServices();
        ResourceManager* manager = services ? services->GetResourceManager() : nullptr;
        if (manager && videoHooks.open) Video = videoHooks.open(*manager, VideoFilename);
        if (!Video) return;
    }
    // Loaded synchronously before the settings below; the resource playback ignores every stream
    // setting while no stream exists.
    Video->Request(Resource::LevelSynchronous);
    Frame& first = Frames.front();
    VideoFrame = Video->GetFrameImage();
    // The first frame now draws the video's picture instead of its own image file.
    first.Image = VideoFrame;
    first.SourceImageFile.clear();
    SizePictureToFrame();
    Video->SetLooping(OnEnd == OnEndAnim::Loop);
    if (AnimationSpeed != 1.0f) Video->SetSpeed(AnimationSpeed);
    Video->SetPickingMask(picking == 2);
    // Restores the saved position, and playing if the animation was started, so a reload resumes
    // where it stopped.
    Video->SeekToFrame(AnimationProgress);
    if (Started) Video->SetPlaying(true);
    Animation::LoadGraphics(level, picking);
}

void VideoAnimation::UnloadGraphics() {
    if (!HasLoadedVideo()) return;
    Video->Unload();
    Animation::UnloadGraphics();
}

void VideoAnimation::Play() {
    // Resumes at the saved position when the animation was started and is past 0; a NaN progress
    // starts over like 0.
    if (Started && AnimationProgress != 0.0f && !std::isnan(AnimationProgress)) {
        if (HasLoadedVideo()) {
            Video->SeekToFrame(AnimationProgress);
            Video->SetPlaying(true);
        }
    } else {
        Restart();
    }
    SizePictureToFrame();
}

void VideoAnimation::Stop() {
    if (Frames.empty() || !HasLoadedVideo()) return;
    Started = false;
    Video->SetPlaying(false);
}

void VideoAnimation::Restart() {
    if (Frames.empty() || !HasLoadedVideo()) return;
    AnimationProgress = 0.0f;
    Started = true;
    AnimationEnded = false;
    Video->Rewind();
    Video->SetPlaying(true);
    Video->SetSpeed(AnimationSpeed);
    // A zero step followed by taking the decoded frame puts frame 0 into the picture at once.
    Video->Advance(0.0);
    Video->TakeDecodedFrame();
}

void VideoAnimation::SetSpeed(float speed) {
    // A video cannot stand still or run backwards: the speed stays as it was, here as in the stream.
    if (!(speed > 0)) {
        LogWarning("Refused video speed %g: it must be above 0", double(speed));
        return;
    }
    AnimationSpeed = speed;
    if (HasLoadedVideo()) Video->SetSpeed(speed);
}

void VideoAnimation::SetProgress(float progress) {
    AnimationProgress = progress;
    if (HasLoadedVideo()) Video->SeekToFrame(progress);
}

bool VideoAnimation::Update(double dt) {
    if (!Started || HasExternalFrames() || !HasLoadedVideo()) return false;
    AnimationEnded = false;
    // The shown frame is -1 before the first frame and is clamped to 0 here, so reaching frame 0
    // for the first time does not count as a wrap.
    const int32_t previous = std::max(Video->GetShownFrame(), 0);
    const bool updated = Video->Advance(dt);
    const double duration = Video->GetFrameDuration();
    // Progress is the elapsed time in frame durations: 520000 elapsed over 40000 per frame gives
    // 13. With no duration, progress keeps its old value.
    if (duration > 0.0) AnimationProgress = static_cast<float>(Video->GetElapsedTime() / duration);
    const int32_t shown = Video->GetShownFrame();
    if (!Video->IsPlaying()) {
        // Back to the start shows frame 0 in the next update, then ends.
        if (OnEnd == OnEndAnim::BackToStart && shown != 0) {
            Video->Rewind();
        } else {
            Started = false;
            AnimationEnded = true;
        }
    } else if (updated && shown == 0 && previous != 0) {
        AnimationEnded = true;
    }
    return updated;
}

void VideoAnimation::Deserialize(Serializer& serializer) {
    Animation::Deserialize(serializer);
    serializer.ReadResourceName("VideoFilename", VideoFilename);
    // Brings the loaded video's playing state in line with the Started flag just read.
    if (HasLoadedVideo()) {
        if (Started)
            Play();
        else
            Stop();
    }
}

} // namespace ZYL

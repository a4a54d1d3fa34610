// VideoAnimation: the frames of a video shown through one frame whose picture is the video's.
#pragma once

#include "Engine/Scene/Drawables/VideoPlayback.h"
#include "Engine/Scene/Model/Animation.h"

#include <memory>

namespace ZYL {

class VideoAnimation : public Animation {
public:
    // Unloads a loaded video and releases it and its picture.
    ~VideoAnimation() override;

    int GetAnimationType() const override { return ANIMATION_VIDEO; }
    void Deserialize(Serializer& serializer) override;
    Frame* CurrentFrame() override;
    Frame* GetFrame(uint32_t index) override;
    uint32_t FrameCount() override;
    void LoadGraphics(int level, int picking) override;
    void UnloadGraphics() override;
    void Play() override;
    void Stop() override;
    void Restart() override;
    void SetSpeed(float speed) override;
    void SetProgress(float progress) override;
    bool Update(double dt) override;

    IVideoPlayback* GetVideo() const { return Video.get(); }
    // Loaded and playable.
    bool HasLoadedVideo() const { return Video && Video->IsLoaded(); }

    std::unique_ptr<IVideoPlayback> Video;
    ResourcePtr<Resource::Image> VideoFrame;
    String VideoFilename;

private:
    void SizePictureToFrame();
};

} // namespace ZYL

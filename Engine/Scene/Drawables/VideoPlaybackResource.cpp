// The real video playback of video animations: the Video resource, its frame picture and its
// stream, installed as the playback hooks with the drawable kinds.
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Video/ResourceVideo.h"
#include "Engine/Scene/Drawables/VideoPlayback.h"

namespace ZYL {

namespace {

// Adapts a counted Video resource to the playback interface. Each call looks the stream up again,
// so while there is no stream the setters do nothing and the queries give 0, -1 or false.
class ResourceVideoPlayback : public IVideoPlayback {
public:
    explicit ResourceVideoPlayback(ResourcePtr<Resource::Video> video) : video(std::move(video)) {}

    void Request(int level) override { video->Request(level); }
    void Unload() override { video->Unload(); }
    bool IsLoaded() override { return video->IsLoaded(); }
    uint32_t GetFrameCount() override { return Stream() ? Stream()->GetFrameCount() : 0; }

    // Wraps the video's frame picture in a new counted handle.
    ResourcePtr<Resource::Image> GetFrameImage() override { return ResourcePtr<Resource::Image>(video->GetFrame()); }
    void SetFrameSize(Point size) override { video->GetFrame()->SetNominalSize(size.x, size.y); }
    bool TakeDecodedFrame() override { return video->GetFrame()->UpdateFromVideo(); }

    void SetLooping(bool looping) override { SetFlag(VideoFlagLooping, looping); }
    void SetSpeed(float speed) override {
        if (VideoStream* stream = Stream()) stream->SetSpeed(speed);
    }
    void SetPickingMask(bool mask) override { SetFlag(VideoFlagAlphaMask, mask); }
    void SeekToFrame(float frame) override {
        if (VideoStream* stream = Stream()) stream->SeekToFrame(frame);
    }
    void SetPlaying(bool playing) override { SetFlag(VideoFlagPlaying, playing); }
    bool IsPlaying() override { return Stream() && Stream()->IsPlaying(); }
    void Rewind() override {
        if (VideoStream* stream = Stream()) stream->Rewind();
    }
    // Steps the stream, then lets the picture take the decoded frame; the picture's answer is the
    // result.
    bool Advance(double seconds) override {
        VideoStream* stream = Stream();
        if (!stream) return false;
        stream->Advance(seconds);
        return video->GetFrame()->UpdateFromVideo();
    }
    int32_t GetShownFrame() override { return Stream() ? Stream()->GetShownFrame() : -1; }
    // Both in microseconds: the animation only takes their ratio.
    double GetElapsedTime() override { return Stream() ? double(Stream()->GetElapsed()) : 0.0; }
    double GetFrameDuration() override { return Stream() ? double(Stream()->GetFrameDuration()) : 0.0; }

private:
    VideoStream* Stream() const { return video->GetStream(); }
    void SetFlag(uint32_t flag, bool on) {
        if (VideoStream* stream = Stream()) stream->SetFlag(flag, on);
    }

    ResourcePtr<Resource::Video> video;
};

// Gets or creates the Video resource through the manager; the returned playback holds its handle.
std::unique_ptr<IVideoPlayback> OpenResourceVideo(ResourceManager& manager, const String& videoFilename) {
    ResourcePtr<Resource::Video> video = manager.GetVideo(videoFilename);
    if (!video) return nullptr;
    return std::make_unique<ResourceVideoPlayback>(std::move(video));
}

// The cast gives 0 for any picture that is not a video frame; a video frame whose video has no
// stream also gives 0.
uint32_t FrameCountOfVideoPicture(Resource::Image* picture) {
    auto* frame = dynamic_cast<Resource::VideoFrame*>(picture);
    const Resource::Video* video = frame ? frame->GetVideo() : nullptr;
    const VideoStream* stream = video ? video->GetStream() : nullptr;
    return stream ? stream->GetFrameCount() : 0;
}

} // namespace

// Installs both hooks at once, replacing any that were set before.
void InstallResourceVideoPlayback() {
    SetVideoPlaybackHooks({&OpenResourceVideo, &FrameCountOfVideoPicture});
}

} // namespace ZYL

// The video resource and its stream as a video animation drives them. The video layer supplies
// the real playback at start-up; until then video animations show nothing.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>
#include <memory>

namespace ZYL {

class ResourceManager;

class IVideoPlayback {
public:
    virtual ~IVideoPlayback() = default;

    // The video resource: load at a level, unload, loaded state.
    virtual void Request(int level) = 0;
    virtual void Unload() = 0;
    virtual bool IsLoaded() = 0;
    virtual uint32_t GetFrameCount() = 0;

    // The picture resource the video decodes into (its VideoFrame); counted.
    virtual ResourcePtr<Resource::Image> GetFrameImage() = 0;
    // The size the picture (and, once loaded, its texture) is drawn at.
    virtual void SetFrameSize(Point size) = 0;
    // The picture takes the decoded frame now; true when it took a new one.
    virtual bool TakeDecodedFrame() = 0;

    // The stream.
    virtual void SetLooping(bool looping) = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual void SetPickingMask(bool mask) = 0;
    virtual void SeekToFrame(float frame) = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual bool IsPlaying() = 0;
    virtual void Rewind() = 0;
    // Moves playback on; true when the picture took a new frame.
    virtual bool Advance(double seconds) = 0;
    // The frame number shown; -1 before the first.
    virtual int32_t GetShownFrame() = 0;
    virtual double GetElapsedTime() = 0;
    virtual double GetFrameDuration() = 0;
};

struct VideoPlaybackHooks {
    // The playback of the named video (get-or-create through the manager); null when none.
    std::unique_ptr<IVideoPlayback> (*open)(ResourceManager& manager, const String& videoFilename) = nullptr;
    // The frame count of the video whose picture this image is; 0 for any other image.
    uint32_t (*frameCountOfPicture)(Resource::Image* picture) = nullptr;
};

void SetVideoPlaybackHooks(const VideoPlaybackHooks& hooks);
const VideoPlaybackHooks& GetVideoPlaybackHooks();

} // namespace ZYL

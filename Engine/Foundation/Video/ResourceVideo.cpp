// Video and VideoFrame resources: opening the stream, the frame's dynamic textures, their memory
// accounting, frame conversion on the main thread, masked drawing and picking.
#include "Engine/Foundation/Video/ResourceVideo.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/Texture.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

#include <algorithm>

namespace ZYL {

ResourcePtr<Resource::Video> ResourceManager::GetVideo(const String& name) {
    return GetOrCreate<Resource::Video>(name);
}

namespace Resource {

namespace {

// The bytes an empty texture of this picture size will hold, decided now whichever thread
// creates it, so that freeing subtracts exactly what loading added.
uint64_t EmptyTextureBytes(uint32_t width, uint32_t height) {
    uint64_t w = width, h = height;
    if (!(TheRenderer && (TheRenderer->capabilities & CapNonPowerOfTwo))) {
        w = NextPowerOfTwo(width);
        h = NextPowerOfTwo(height);
    }
    return w * h * 4;
}

} // namespace

Video::Video(ResourceManager* owner, String name) : Resource(owner, name) {
    frameObject = std::make_unique<VideoFrame>(owner, std::move(name), this);
    frame = ResourcePtr<VideoFrame>(frameObject.get());
}

Video::~Video() {
    if (GetStream()) FreeData();
    frame.Reset();
    frameObject.reset();
}

int Video::Load() {
    const int32_t state = GetState();
    if (state != StateUnloaded && state != StateQueued) return 1;
    auto stream = std::make_unique<VideoStream>();
    if (!OpenVideo(*stream, GetName())) {
        ReportLoadFailure(FormatPrintf("Can't load video clip (%s)", GetName().c_str()));
        return 1;
    }
    SetData(stream.release());
    SetState(StateReady);
    return 0;
}

int Video::FreeData() {
    if (VideoStream* stream = GetStream()) {
        SetData(nullptr);
        delete stream;
        if (frame) frame->Unload();
    }
    return 0;
}

VideoFrame::VideoFrame(ResourceManager* owner, String name, Video* video) : Image(owner, std::move(name)) {
    SetData(video);
}

VideoFrame::~VideoFrame() {
    FreeData();
}

VideoStream* VideoFrame::Stream() const {
    const Video* video = GetVideo();
    return video ? video->GetStream() : nullptr;
}

bool VideoFrame::IsLoaded() {
    // The textures' ready bytes belong to the main thread; the loader thread goes by the state.
    if (GetOwner()->OnLoaderThread()) {
        const int32_t state = GetState();
        return state == StateDecoded || state == StateReady;
    }
    const Texture* colour = GetTexture();
    const Texture* alpha = GetAlphaTexture();
    return colour && colour->ready && (!alpha || alpha->ready);
}

int VideoFrame::Load() {
    const int32_t state = GetState();
    Video* video = GetVideo();
    if ((state != StateUnloaded && state != StateQueued) || !video || !video->IsLoaded() || !TheRenderer) return 1;
    const VideoStream* stream = video->GetStream();
    if (!stream) return 1;
    const int width = int(stream->GetWidth()), height = int(stream->GetHeight());
    Texture* colour = TheRenderer->CreateEmptyTexture(width, height, TextureFlagDynamic, int(nominalWidth),
                                                      int(nominalHeight));
    uint64_t bytes = EmptyTextureBytes(uint32_t(width), uint32_t(height));
    Texture* alpha = nullptr;
    if (stream->HasAlpha()) {
        alpha = TheRenderer->CreateEmptyTexture(width, height, TextureFlagDynamic, 0, 0);
        bytes += EmptyTextureBytes(uint32_t(width), uint32_t(height));
    }
    chargedBytes = bytes;
    GetOwner()->AddLoadedBytes(bytes);
    colourTexture.store(colour, std::memory_order_release);
    alphaTexture.store(alpha, std::memory_order_release);
    if (nominalWidth != 0 && nominalHeight != 0) {
        colour->nominalWidth = nominalWidth;
        colour->nominalHeight = nominalHeight;
    } else {
        nominalWidth = colour->nominalWidth;
        nominalHeight = colour->nominalHeight;
    }
    // Off the main thread the textures are only queued, so they cannot be ready yet.
    const bool ready = !GetOwner()->OnLoaderThread() && colour->ready && (!alpha || alpha->ready);
    SetState(ready ? StateReady : StateDecoded);
    return 0;
}

int VideoFrame::FreeData() {
    Texture* colour = colourTexture.exchange(nullptr, std::memory_order_acq_rel);
    Texture* alpha = alphaTexture.exchange(nullptr, std::memory_order_acq_rel);
    if (colour || alpha) {
        GetOwner()->SubtractLoadedBytes(chargedBytes);
        chargedBytes = 0;
    }
    ReleaseTexture(colour);
    ReleaseTexture(alpha);
    return 0;
}

void VideoFrame::Draw(uint32_t firstVertex, const RenderColor& tint, uint32_t blend) {
    if (!TheRenderer) return;
    if (Texture* alpha = GetAlphaTexture()) {
        TheRenderer->DrawMaskedQuads(GetTexture(), alpha, firstVertex, tint, blend);
    } else {
        TheRenderer->DrawQuads(GetTexture(), firstVertex, tint, blend);
    }
}

ImageSize VideoFrame::GetSize() {
    if (!IsReady()) return {};
    if (nominalWidth != 0 && nominalHeight != 0) return {nominalWidth, nominalHeight};
    // Sized on the loader thread before the texture existed: the texture knows its size now.
    const Texture* colour = GetTexture();
    return {colour->nominalWidth, colour->nominalHeight};
}

uint32_t VideoFrame::GetPixelAt(float x, float y) {
    if (!IsReady()) return 0;
    int px, py;
    if (!PicturePixel(GetTexture(), x, y, px, py)) return 0;
    const uint32_t colour = GetTexturePixel(GetTexture(), px, py);
    const Texture* alpha = GetAlphaTexture();
    if (!alpha) return colour;
    // The alpha picture is grey: its blue byte is the coverage the masked shader draws with.
    return (colour & 0x00FFFFFFu) | ((GetTexturePixel(alpha, px, py) & 0xFFu) << 24);
}

uint8_t VideoFrame::GetPickAlphaAt(float x, float y) {
    if (!IsReady()) return 0;
    const Texture* alpha = GetAlphaTexture();
    if (!alpha) return 255;
    // Both textures share the picture size, so the colour texture's drawn size scales the point.
    int px, py;
    if (!PicturePixel(GetTexture(), x, y, px, py)) return 0;
    if (alpha->alphaMask) return GetTextureAlpha(alpha, px, py);
    // Without a mask the converted grey decides, by the mask's own rule.
    return (GetTexturePixel(alpha, px, py) & 0xFFu) > 8 ? 255 : 0;
}

bool VideoFrame::IsReady() {
    if (GetState() == StateDecoded && IsLoaded()) {
        VideoStream* stream = Stream();
        if (stream && stream->IsFrameDue()) stream->ShowFrame(GetTexture(), GetAlphaTexture());
        ChangeState(StateDecoded, StateReady);
    }
    return GetState() == StateReady;
}

bool VideoFrame::UpdateFromVideo() {
    if (!IsReady()) return false;
    VideoStream* stream = Stream();
    if (!stream || !stream->IsFrameDue()) return false;
    stream->ShowFrame(GetTexture(), GetAlphaTexture());
    return true;
}

void VideoFrame::SetNominalSize(float width, float height) {
    nominalWidth = width;
    nominalHeight = height;
    if (Texture* colour = GetTexture()) {
        colour->nominalWidth = width;
        colour->nominalHeight = height;
    }
}

} // namespace Resource
} // namespace ZYL

// Resource::Video holds an open ZYLV stream; its Resource::VideoFrame is an image whose textures
// receive the stream's current frame, so a video frame draws, sizes and picks like any image.
#pragma once

#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Video/VideoStream.h"

#include <atomic>
#include <memory>

namespace ZYL::Resource {

class VideoFrame;

class Video : public Resource {
public:
    // Made by ResourceManager::GetVideo together with its frame.
    Video(ResourceManager* owner, String name);
    ~Video() override;

    uint32_t GetTypeBit() const override { return TypeVideo; }
    // Opens the stream (any thread); a failure is a fatal report.
    int Load() override;
    // Closes the stream and unloads the frame.
    int FreeData() override;

    // Null until loaded.
    VideoStream* GetStream() const { return static_cast<VideoStream*>(GetData()); }
    VideoFrame* GetFrame() const { return frame.Get(); }

private:
    // The frame is made with the video and lives exactly as long; the reference keeps it counted.
    std::unique_ptr<VideoFrame> frameObject;
    ResourcePtr<VideoFrame> frame;
};

class VideoFrame : public Image {
public:
    VideoFrame(ResourceManager* owner, String name, Video* video);
    ~VideoFrame() override;

    // The colour texture exists and is ready, and the alpha texture is absent or ready.
    bool IsLoaded() override;
    uint32_t GetTypeBit() const override { return TypeVideoFrame; }
    // Creates the dynamic textures once the video is loaded.
    int Load() override;
    int FreeData() override;

    // The masked shader with an alpha stream; a plain textured quad without.
    void Draw(uint32_t firstVertex, const RenderColor& tint, uint32_t blend) override;
    Texture* GetTexture() override { return colourTexture.load(std::memory_order_acquire); }
    ImageSize GetSize() override;
    // The colour texel with the alpha stream's grey value as its alpha.
    uint32_t GetPixelAt(float x, float y) override;
    // 255 without an alpha stream; else the alpha stream's coverage, scaled from the drawn size.
    uint8_t GetPickAlphaAt(float x, float y) override;
    // Ready once the textures are: the first due frame is converted on the way.
    bool IsReady() override;

    // Has the video's next frame converted into the textures when it is due; true when it was.
    bool UpdateFromVideo();
    // The size the frame draws at; also the colour texture's nominal size when it exists.
    void SetNominalSize(float width, float height);

    Video* GetVideo() const { return static_cast<Video*>(GetData()); }
    Texture* GetAlphaTexture() const { return alphaTexture.load(std::memory_order_acquire); }

private:
    VideoStream* Stream() const;

    std::atomic<Texture*> colourTexture{nullptr};
    std::atomic<Texture*> alphaTexture{nullptr};
    float nominalWidth = 0, nominalHeight = 0;
};

} // namespace ZYL::Resource

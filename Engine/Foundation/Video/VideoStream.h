// Folder Foundation/Video: the ZYLV video container, its player and the video resources.
// Includes Resources, Render, Storage, Core and Platform.
// VideoStream: reads a ZYLV file, keeps its decoders one frame ahead of the picture on a
// microsecond clock, seeks through the keyframe index and converts frames into textures.
#pragma once

#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZYL {

struct Texture;

// Flag bits of a stream, set by its owner.
constexpr uint32_t VideoFlagPlaying = 2;
constexpr uint32_t VideoFlagLooping = 4;
constexpr uint32_t VideoFlagAlphaMask = 8; // build the alpha texture's picking mask

// Frame-header flag: the stream has no packet for this frame.
constexpr uint16_t VideoPacketAbsent = 4;

constexpr uint32_t VideoHeaderSize = 32;
constexpr uint32_t VideoIndexEntrySize = 8;

struct VideoKeyframe {
    uint32_t frame = 0;
    uint32_t offset = 0;
};

// A decoded picture in I420: three planes with their strides, at its display size. Valid until the
// decoder's next Decode.
struct VideoPicture {
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    uint32_t width = 0, height = 0;
};

// The player's decoder seam: VP8 in the engine, a recording double in tests.
class IVideoDecoder {
public:
    virtual ~IVideoDecoder() = default;
    // Decodes one packet; false when the decoder refuses it.
    virtual bool Decode(const uint8_t* data, size_t size) = 0;
    // The picture of the last Decode, handed out once; false when there is none new.
    virtual bool TakePicture(VideoPicture& out) = 0;
};

// Makes one decoder for pictures of at most the given size; null when it cannot be initialised.
using VideoDecoderFactory = std::unique_ptr<IVideoDecoder> (*)(uint32_t width, uint32_t height);
// libvpx's VP8 decoder with its default configuration. It refuses a keyframe whose picture is
// larger than the given size before decoding it, so a broken file never makes it allocate more.
std::unique_ptr<IVideoDecoder> CreateVP8Decoder(uint32_t width, uint32_t height);
// Replaces the decoder factory for streams opened afterwards; null restores VP8 (tests).
void SetVideoDecoderFactory(VideoDecoderFactory factory);

class VideoStream {
public:
    VideoStream();
    // Closes the file and frees the decoders and the index.
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Stops playback and returns to the start; the next Advance decodes frame 0 again.
    void Rewind();
    // Moves the clock and keeps the decoders one frame ahead of the picture. A step that rounds
    // to no microsecond changes nothing, except that it decodes frame 0 after a rewind.
    void Advance(double seconds);
    // Positions playback at a fractional frame number; frame t is shown at the next chance.
    void SeekToFrame(float position);
    // Keeps the shown frame and the part of it already played. A factor of 0 or less (or NaN)
    // is refused with a warning.
    void SetSpeed(float factor);
    // Converts the decoders' new pictures into the textures (main thread), then handles the
    // loop and the end. Either texture may be null.
    void ShowFrame(Texture* colour, Texture* alpha);
    // A decoded frame other than the shown one waits and the clock has reached it.
    bool IsFrameDue() const;

    // Brings both decoders to frame t (modulo the frame count) from the keyframes before it.
    void SeekDecoders(uint32_t t);
    // The last keyframe of the stream (0 colour, 1 alpha) not after t; frame 0 when none.
    VideoKeyframe FindKeyframe(int stream, uint32_t t) const;

    // Read and decode the next frame record: both streams, colour only or alpha only. False
    // (after a fatal report) when the record cannot be read or decoded.
    bool ReadVideoFrame();
    bool ReadColourFrame();
    bool ReadAlphaFrame();

    void SetFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    bool IsPlaying() const { return HasFlag(VideoFlagPlaying); }

    uint32_t GetElapsed() const { return elapsed; }
    uint32_t GetNominalFrameDuration() const { return nominalFrameDuration; }
    uint32_t GetFrameDuration() const { return frameDuration; }
    int32_t GetShownFrame() const { return shownFrame; }
    int32_t GetDecodedFrame() const { return decodedFrame; }
    uint32_t GetFrameCount() const { return frameCount; }
    uint32_t GetWidth() const { return width; }
    uint32_t GetHeight() const { return height; }
    bool HasAlpha() const { return alphaDecoder != nullptr; }
    uint32_t GetStreamCount() const { return streamCount; }

private:
    friend bool OpenVideo(VideoStream& stream, const String& path);

    // Decodes the frame after the decoded one (frame 0 after the last or after none).
    bool ReadNextFrame();
    // Reads one record; each stream's packet is decoded, skipped or (for colour only) skipped.
    enum class RecordPart { Both, Colour, Alpha };
    bool ReadRecord(RecordPart part);
    bool PositionAt(uint64_t offset);
    // Converts one picture and writes it into the texture; refuses a picture larger than the video.
    void ConvertPicture(const VideoPicture& picture, Texture* texture, bool buildMask);

    FS::File file;
    std::unique_ptr<IVideoDecoder> colourDecoder, alphaDecoder;
    uint32_t elapsed = 0;
    uint32_t nominalFrameDuration = 0;
    uint32_t frameDuration = 0;
    int32_t shownFrame = -1;
    uint32_t frameCount = 0;
    int32_t decodedFrame = -1;
    uint32_t firstFrameOffset = 0;
    uint32_t flags = 0;
    uint32_t width = 0, height = 0;
    std::vector<VideoKeyframe> colourKeyframes, alphaKeyframes;

    uint32_t streamCount = 1;
    uint64_t fileSize = 0;
    // Frame data is read here: each stream has its own, so a stream opened on the loader thread
    // never shares it with one playing on the main thread.
    std::vector<uint8_t> readBuffer;
    // Converted pictures (main thread only); keeps its capacity.
    std::vector<uint8_t> conversionBuffer;
    String path;
};

// Reads the header and the index, creates the decoders and decodes frame 0. Every failure is a
// fatal report; false when the report returns.
bool OpenVideo(VideoStream& stream, const String& path);

} // namespace ZYL

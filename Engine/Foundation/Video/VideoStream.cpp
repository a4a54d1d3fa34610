// The ZYLV reader and player: header and index checks, frame records, keyframe seeking, the
// playback clock, speed, looping and the conversion of pictures into textures.
#include "Engine/Foundation/Video/VideoStream.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/Texture.h"

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace ZYL {

namespace {

std::atomic<VideoDecoderFactory> decoderFactory{nullptr};

uint16_t LE16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Rounds to the nearest whole number, halves away from zero, within [0, UINT32_MAX]; NaN gives 0.
uint32_t NearestUnsigned(double value) {
    if (!(value > 0)) return 0;
    if (value >= double(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(std::llround(value));
}

uint32_t RecordHeaderSize(uint32_t streams) {
    return streams == 2 ? 12 : 6;
}

} // namespace

void SetVideoDecoderFactory(VideoDecoderFactory factory) {
    decoderFactory.store(factory, std::memory_order_release);
}

VideoStream::VideoStream() = default;

VideoStream::~VideoStream() {
    file.Close();
}

bool OpenVideo(VideoStream& stream, const String& path) {
    stream.path = path;
    FS::File& file = stream.file;
    if (file.Open(path, FileModeRead) != 0) {
        LogError("Can't open video file %s", path.c_str());
        return false;
    }
    const int64_t end = file.Seek(0, 2) == 0 ? file.Tell() : -1;
    if (end < 0 || file.Seek(0, 0) != 0) {
        LogError("Can't open video file %s", path.c_str());
        return false;
    }
    stream.fileSize = uint64_t(end);

    uint8_t header[VideoHeaderSize];
    if (file.Read(header, sizeof header) != sizeof header) {
        LogError("Video file %s is too small!", path.c_str());
        return false;
    }
    if (std::memcmp(header, "ZYLV", 4) != 0) {
        LogError("Unsupported format for video in file %s", path.c_str());
        return false;
    }
    if (header[4] != 0) {
        LogError("Unsupported ZYLV file version (%s)", path.c_str());
        return false;
    }
    const uint32_t streams = header[5];
    if (streams != 1 && streams != 2) {
        LogError("Only file with 1 or 2 streams are supported! (%s)", path.c_str());
        return false;
    }
    if (std::memcmp(header + 6, "VP80", 4) != 0) {
        LogError("Unsupported codec in file %s", path.c_str());
        return false;
    }
    stream.streamCount = streams;
    stream.width = LE16(header + 10);
    stream.height = LE16(header + 12);
    stream.frameCount = LE32(header + 14);
    stream.nominalFrameDuration = LE32(header + 18);
    const uint32_t colourCount = LE16(header + 22);
    const uint32_t alphaCount = streams == 2 ? LE16(header + 24) : 0;
    stream.firstFrameOffset = LE32(header + 28);

    // Outside the format, and each would divide by zero or size nothing.
    if (stream.frameCount == 0 || stream.nominalFrameDuration == 0 || stream.width == 0 || stream.height == 0) {
        LogError("Video file %s has no frames, no frame duration or no picture size!", path.c_str());
        return false;
    }
    // Every frame becomes a texture of the picture's size, and the decoders and the conversion
    // buffer are sized by it: a picture over the engine's size is refused before any of them exists.
    if (stream.width > MaxPictureSide || stream.height > MaxPictureSide) {
        LogError("Video file %s has a picture of %ux%u, larger than the engine takes (%ux%u)!", path.c_str(),
                 stream.width, stream.height, MaxPictureSide, MaxPictureSide);
        return false;
    }
    const uint64_t indexBytes = (uint64_t(colourCount) + alphaCount) * VideoIndexEntrySize;
    if (VideoHeaderSize + indexBytes > stream.fileSize) {
        LogError("Reading skip tables failed! (%s)", path.c_str());
        return false;
    }
    std::vector<uint8_t> index(static_cast<size_t>(indexBytes));
    if (indexBytes && file.Read(index.data(), size_t(indexBytes)) != indexBytes) {
        LogError("Reading skip tables failed! (%s)", path.c_str());
        return false;
    }
    // Records past the end of the file (a file cut short) are not refused here: the frames before
    // the cut play, and reading the first missing one is the frame read error.

    auto readIndex = [&](std::vector<VideoKeyframe>& out, size_t first, uint32_t count) {
        out.clear();
        out.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = index.data() + (first + i) * VideoIndexEntrySize;
            const VideoKeyframe keyframe{LE32(entry), LE32(entry + 4)};
            // Seeking relies on ascending frames inside the video. A keyframe past the end of a file
            // cut short fails when it is read, as any missing record does.
            if (keyframe.frame >= stream.frameCount || (!out.empty() && keyframe.frame <= out.back().frame))
                return false;
            out.push_back(keyframe);
        }
        return true;
    };
    if (!readIndex(stream.colourKeyframes, 0, colourCount) ||
        !readIndex(stream.alphaKeyframes, colourCount, alphaCount)) {
        LogError("Bad keyframe index in video file %s!", path.c_str());
        return false;
    }

    VideoDecoderFactory factory = decoderFactory.load(std::memory_order_acquire);
    if (!factory) factory = &CreateVP8Decoder;
    stream.colourDecoder = factory(stream.width, stream.height);
    if (streams == 2) stream.alphaDecoder = factory(stream.width, stream.height);
    if (!stream.colourDecoder || (streams == 2 && !stream.alphaDecoder)) {
        stream.colourDecoder.reset();
        stream.alphaDecoder.reset();
        LogError("Can't initialize codec!");
        return false;
    }

    stream.frameDuration = stream.nominalFrameDuration;
    stream.Rewind();
    return stream.ReadNextFrame();
}

void VideoStream::Rewind() {
    SetFlag(VideoFlagPlaying, false);
    shownFrame = -1;
    decodedFrame = -1;
    elapsed = 0;
    if (file.IsOpen()) file.Seek(firstFrameOffset, 0);
}

bool VideoStream::PositionAt(uint64_t offset) {
    if (file.Seek(int64_t(offset), 0) == 0) return true;
    LogError("Error reading frame header from file!");
    return false;
}

bool VideoStream::ReadNextFrame() {
    if (decodedFrame < 0 || int64_t(decodedFrame) >= int64_t(frameCount) - 1) {
        decodedFrame = 0;
        if (!PositionAt(firstFrameOffset)) return false;
    } else {
        ++decodedFrame;
    }
    return streamCount == 2 ? ReadVideoFrame() : ReadColourFrame();
}

bool VideoStream::ReadVideoFrame() {
    return ReadRecord(RecordPart::Both);
}

bool VideoStream::ReadColourFrame() {
    return ReadRecord(RecordPart::Colour);
}

bool VideoStream::ReadAlphaFrame() {
    return ReadRecord(RecordPart::Alpha);
}

bool VideoStream::ReadRecord(RecordPart part) {
    if (!colourDecoder || (part != RecordPart::Colour && !alphaDecoder)) return false;
    const uint32_t headerSize = part == RecordPart::Colour ? RecordHeaderSize(streamCount) : 12;
    uint8_t header[12];
    const int64_t position = file.Tell();
    if (position < 0 || uint64_t(position) + headerSize > fileSize || file.Read(header, headerSize) != headerSize) {
        LogError("Error reading frame header from file!");
        return false;
    }
    const uint32_t colourSize = LE32(header);
    uint32_t alphaSize = 0;
    uint16_t colourFlags, alphaFlags = 0;
    if (headerSize == 12) {
        alphaSize = LE32(header + 4);
        colourFlags = LE16(header + 8);
        alphaFlags = LE16(header + 10);
    } else {
        colourFlags = LE16(header + 4);
    }
    // Both packets are checked against the file before anything is read or skipped; together they
    // must also fit the 32-bit sizes the record uses, or their sum would wrap.
    const uint64_t dataSize = uint64_t(colourSize) + alphaSize;
    if (uint64_t(position) + headerSize + dataSize > fileSize || dataSize > UINT32_MAX) {
        LogError("Error reading frame data from file!");
        return false;
    }
    auto read = [&](uint32_t size) {
        readBuffer.resize(size);
        if (size && file.Read(readBuffer.data(), size) != size) {
            LogError("Error reading frame data from file!");
            return false;
        }
        return true;
    };
    auto skip = [&](uint32_t size) {
        if (size && file.Seek(size, 1) != 0) {
            LogError("Error reading frame data from file!");
            return false;
        }
        return true;
    };
    auto decode = [&](IVideoDecoder& decoder, const uint8_t* data, uint32_t size, const char* failure) {
        if (decoder.Decode(data, size)) return true;
        LogError("%s", failure);
        return false;
    };

    switch (part) {
    case RecordPart::Both:
        if (!read(uint32_t(dataSize))) return false;
        if (!(colourFlags & VideoPacketAbsent) &&
            !decode(*colourDecoder, readBuffer.data(), colourSize, "Can't decode color frame!"))
            return false;
        if (!(alphaFlags & VideoPacketAbsent) &&
            !decode(*alphaDecoder, readBuffer.data() + colourSize, alphaSize, "Can't decode alpha frame!"))
            return false;
        return true;
    case RecordPart::Colour:
        if (!read(colourSize)) return false;
        if (!(colourFlags & VideoPacketAbsent) &&
            !decode(*colourDecoder, readBuffer.data(), colourSize, "Can't decode color frame!"))
            return false;
        return skip(alphaSize);
    case RecordPart::Alpha:
        if (!skip(colourSize) || !read(alphaSize)) return false;
        return (alphaFlags & VideoPacketAbsent) ||
               decode(*alphaDecoder, readBuffer.data(), alphaSize, "Can't decode alpha frame!");
    }
    return false;
}

VideoKeyframe VideoStream::FindKeyframe(int stream, uint32_t t) const {
    const std::vector<VideoKeyframe>& index = stream == 0 ? colourKeyframes : alphaKeyframes;
    const auto after = std::upper_bound(index.begin(), index.end(), t,
                                        [](uint32_t frame, const VideoKeyframe& entry) { return frame < entry.frame; });
    if (after == index.begin()) return {0, firstFrameOffset};
    return *(after - 1);
}

void VideoStream::SeekDecoders(uint32_t t) {
    if (frameCount == 0 || !colourDecoder) return;
    t %= frameCount;
    if (int64_t(t) == decodedFrame) return;
    // Whatever happens below, the decoders now stand for frame t; a failed read was reported.
    decodedFrame = int32_t(t);
    if (streamCount == 1) {
        const VideoKeyframe k = FindKeyframe(0, t);
        if (!PositionAt(k.offset)) return;
        for (uint32_t f = k.frame; f <= t; ++f)
            if (!ReadColourFrame()) return;
        return;
    }
    const VideoKeyframe kc = FindKeyframe(0, t), ka = FindKeyframe(1, t);
    uint32_t start = kc.frame;
    if (kc.frame == ka.frame) {
        if (!PositionAt(kc.offset)) return;
    } else if (kc.frame < ka.frame) {
        if (!PositionAt(kc.offset)) return;
        for (uint32_t f = kc.frame; f < ka.frame; ++f)
            if (!ReadColourFrame()) return;
        start = ka.frame;
    } else {
        if (!PositionAt(ka.offset)) return;
        for (uint32_t f = ka.frame; f < kc.frame; ++f)
            if (!ReadAlphaFrame()) return;
    }
    for (uint32_t f = start; f <= t; ++f)
        if (!ReadVideoFrame()) return;
}

void VideoStream::Advance(double seconds) {
    const uint32_t dt = NearestUnsigned(seconds * 1000000.0);
    if (decodedFrame < 0) {
        ReadNextFrame();
        return;
    }
    // No time, no new frame: a paused scene updates its objects with steps of 0, and a picture left
    // behind its clock (fewer updates a second than the video has frames) would step on once each.
    if (!IsPlaying() || dt == 0) return;
    // The clock stops at its largest value instead of wrapping to the start.
    elapsed = uint32_t(std::min<uint64_t>(uint64_t(elapsed) + dt, UINT32_MAX));
    const uint32_t target = elapsed / frameDuration;
    // A late player catches up only at keyframes; otherwise it decodes one frame per call.
    if (int64_t(decodedFrame) < int64_t(target) && FindKeyframe(0, target).frame == target) SeekDecoders(target);
    if (decodedFrame == shownFrame) ReadNextFrame();
}

bool VideoStream::IsFrameDue() const {
    return decodedFrame >= 0 && decodedFrame != shownFrame &&
           uint64_t(elapsed) >= (uint64_t(int64_t(shownFrame) + 1)) * frameDuration;
}

void VideoStream::SeekToFrame(float position) {
    if (frameDuration == 0) return;
    elapsed = NearestUnsigned(double(float(frameDuration) * position));
    // Shown frame t - 1 must stay a signed 32-bit number.
    const uint32_t t = std::min<uint32_t>(elapsed / frameDuration, INT32_MAX);
    SeekDecoders(t);
    shownFrame = int32_t(t) - 1;
}

void VideoStream::SetSpeed(float factor) {
    if (!(factor > 0)) {
        LogWarning("Refused video speed %g: it must be above 0", double(factor));
        return;
    }
    if (frameDuration == 0) return; // not open
    // Before anything is shown (after a rewind) the position counts from frame 0, so the clock
    // can never fall below zero and wrap.
    const int64_t shown = std::max<int32_t>(shownFrame, 0);
    const int64_t within = std::max<int64_t>(int64_t(elapsed) - shown * int64_t(frameDuration), 0);
    const uint32_t previous = frameDuration;
    frameDuration = std::max<uint32_t>(NearestUnsigned(double(float(nominalFrameDuration) / factor)), 1);
    // Scaled by the change of duration, so that a change from any speed keeps the fraction.
    const uint64_t position =
        uint64_t(shown) * frameDuration + NearestUnsigned(double(within) * frameDuration / previous);
    elapsed = uint32_t(std::min<uint64_t>(position, UINT32_MAX));
}

void VideoStream::ConvertPicture(const VideoPicture& picture, Texture* texture, bool buildMask) {
    if (picture.width > width || picture.height > height) {
        LogError("Video picture of %ux%u is larger than the video (%ux%u)! (%s)", picture.width, picture.height,
                 width, height, path.c_str());
        return;
    }
    if (picture.width == 0 || picture.height == 0) return;
    const size_t bytes = size_t(picture.width) * picture.height * 4;
    conversionBuffer.resize(bytes);
    libyuv::I420ToARGB(picture.planes[0], picture.strides[0], picture.planes[1], picture.strides[1],
                       picture.planes[2], picture.strides[2], conversionBuffer.data(), int(picture.width * 4),
                       int(picture.width), int(picture.height));
    if (!texture) return;
    if (TheRenderer) TheRenderer->UpdateTexture(texture, int(picture.width), int(picture.height), conversionBuffer.data());
    // The update dropped the old mask. It covers the whole texture, so it is built again only from a
    // picture of the same size; after a smaller one picking reads the grey from the device.
    if (buildMask && texture->ready && uint32_t(texture->width) == picture.width &&
        uint32_t(texture->height) == picture.height)
        BuildAlphaMask(texture, conversionBuffer.data());
}

void VideoStream::ShowFrame(Texture* colour, Texture* alpha) {
    VideoPicture picture;
    if (colourDecoder && colourDecoder->TakePicture(picture)) ConvertPicture(picture, colour, false);
    if (alphaDecoder && alphaDecoder->TakePicture(picture))
        ConvertPicture(picture, alpha, HasFlag(VideoFlagAlphaMask));
    shownFrame = decodedFrame;
    const uint64_t length = uint64_t(frameDuration) * frameCount;
    if (shownFrame == 0 && elapsed >= length) {
        elapsed = uint32_t(elapsed - length);
    } else if (int64_t(shownFrame) == int64_t(frameCount) - 1 && !HasFlag(VideoFlagLooping)) {
        SetFlag(VideoFlagPlaying, false);
    }
}

} // namespace ZYL

// ZYLV videos: the container assembled byte by byte, its frames encoded with libvpx's VP8 encoder
// (a colour stream and, for two streams, an alpha stream).
#pragma once

#include "tools/mediagen/Bytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZYL::MediaGen {

// One frame record: each stream's packet and its flags (4: no packet).
struct VideoRecord {
    Bytes colour, alpha;
    uint16_t colourFlags = 0, alphaFlags = 0;
};

// A container's fields; the index offsets and the first frame offset are computed.
struct VideoContainer {
    uint8_t version = 0;
    uint8_t streams = 1;
    std::string codec = "VP80";
    uint16_t width = 0, height = 0;
    uint32_t frameDuration = 40000;
    std::vector<uint32_t> colourKeyframes{0}, alphaKeyframes{0}; // frame numbers
    std::vector<VideoRecord> records;
    int64_t claimedFrameCount = -1; // a header count other than the records' (-1: the real one)
};

Bytes BuildVideoContainer(const VideoContainer& container);
// The file offset of a frame's record in the container BuildVideoContainer makes.
uint32_t VideoRecordOffset(const VideoContainer& container, uint32_t frame);

// The VP8 encoder's rate control. The defaults keep pictures close to lossless, so decoded pixels
// can be compared with what was drawn.
struct VP8Settings {
    unsigned targetBitrate = 20000; // kbit/s
    unsigned minQuantizer = 0, maxQuantizer = 4;
};

// Pictures to encode: a colour per pixel of each frame, and for two streams an alpha per pixel.
struct VideoPictures {
    uint32_t width = 16, height = 16, frameCount = 1;
    uint32_t frameDuration = 40000;
    std::function<Rgba(uint32_t frame, uint32_t x, uint32_t y)> colour;
    std::function<uint8_t(uint32_t frame, uint32_t x, uint32_t y)> alpha; // empty: one stream
    std::vector<uint32_t> colourKeyframes{0}, alphaKeyframes{0};
    // Frames recorded without a packet (flag 4) for that stream; the encoder never sees them.
    std::vector<uint32_t> colourAbsent, alphaAbsent;
    VP8Settings encoder{};
};

// Encodes the pictures with libvpx's VP8 encoder, forcing keyframes exactly where listed. Throws
// std::runtime_error when the encoder fails.
VideoContainer EncodeVideo(const VideoPictures& pictures);

} // namespace ZYL::MediaGen

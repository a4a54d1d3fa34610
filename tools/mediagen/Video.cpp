// ZYLV containers assembled by hand, frames encoded with libvpx's VP8 encoder after libyuv turns
// the pictures into BT.601 I420.
#include "tools/mediagen/Video.h"

#include <libyuv/convert.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ZYL::MediaGen {

namespace {

bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The picture as the encoder takes it: B G R A bytes, opaque.
void Paint(Bytes& argb, uint32_t width, uint32_t height,
           const std::function<Rgba(uint32_t x, uint32_t y)>& pixel) {
    // argb must hold width x height x 4 bytes. Alpha is always written as 255, whatever the
    // colour's a is.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba v = pixel(x, y);
            uint8_t* px = &argb[(size_t(y) * width + x) * 4];
            px[0] = v.b, px[1] = v.g, px[2] = v.r, px[3] = 255;
        }
}

// Gives the offset of the first record: the 32-byte header plus 8 bytes (frame, offset) per index
// entry, with alpha entries counted only for two streams. One stream with keyframes {0, 10} gives
// 32 + 16 = 48.
uint32_t IndexEnd(const VideoContainer& c) {
    const size_t entries = c.colourKeyframes.size() + (c.streams == 2 ? c.alphaKeyframes.size() : 0);
    return uint32_t(32 + entries * 8);
}

// Each record holds a 4-byte size and a 2-byte flags field per stream ahead of its packets: 12
// bytes for two streams, 6 for one.
uint32_t RecordSize(const VideoContainer& c, const VideoRecord& r) {
    return c.streams == 2 ? uint32_t(12 + r.colour.size() + r.alpha.size()) : uint32_t(6 + r.colour.size());
}

// One VP8 stream: each call encodes the next picture (ARGB bytes, B G R A), optionally as a keyframe.
// Keyframes come only where asked for, so the container's index is exact.
class VP8Encoder {
public:
    // Zero lag makes each Encode call return that picture's packet. With automatic keyframes off,
    // a keyframe comes only from VPX_EFLAG_FORCE_KF. pts counts in 25ths of a second.
    VP8Encoder(uint32_t width, uint32_t height, const VP8Settings& settings) : width(width), height(height) {
        vpx_codec_enc_cfg_t config;
        if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
            throw std::runtime_error("no VP8 encoder configuration");
        config.g_w = width;
        config.g_h = height;
        config.g_timebase = {1, 25};
        config.g_lag_in_frames = 0;
        config.g_threads = 1;
        config.rc_end_usage = VPX_CBR;
        config.rc_target_bitrate = settings.targetBitrate;
        config.rc_min_quantizer = settings.minQuantizer;
        config.rc_max_quantizer = settings.maxQuantizer;
        config.kf_mode = VPX_KF_DISABLED;
        if (vpx_codec_enc_init(&context, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
            throw std::runtime_error("cannot start the VP8 encoder");
        // The context already exists when this throws, and the destructor will not run for a
        // throwing constructor, so the context is destroyed here.
        if (!vpx_img_alloc(&image, VPX_IMG_FMT_I420, width, height, 1)) {
            vpx_codec_destroy(&context);
            throw std::runtime_error("cannot allocate a VP8 picture");
        }
    }
    ~VP8Encoder() {
        vpx_img_free(&image);
        vpx_codec_destroy(&context);
    }
    // Copies are barred because the object owns the encoder context and the picture.
    VP8Encoder(const VP8Encoder&) = delete;
    VP8Encoder& operator=(const VP8Encoder&) = delete;

    Bytes Encode(const Bytes& argb, bool keyframe) {
        libyuv::ARGBToI420(argb.data(), int(width * 4), image.planes[0], image.stride[0], image.planes[1],
                           image.stride[1], image.planes[2], image.stride[2], int(width), int(height));
        // pts goes up by one on each call, and each picture lasts one time-base unit.
        if (vpx_codec_encode(&context, &image, pts++, 1, keyframe ? VPX_EFLAG_FORCE_KF : 0,
                             VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            throw std::runtime_error("VP8 encoding failed");
        Bytes packet;
        vpx_codec_iter_t iterator = nullptr;
        // All frame packets of this call are joined into one byte string; other packet kinds are
        // skipped.
        while (const vpx_codec_cx_pkt_t* out = vpx_codec_get_cx_data(&context, &iterator))
            if (out->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* data = static_cast<const uint8_t*>(out->data.frame.buf);
                packet.insert(packet.end(), data, data + out->data.frame.sz);
            }
        if (packet.empty()) throw std::runtime_error("the VP8 encoder gave no packet");
        return packet;
    }

private:
    uint32_t width, height;
    vpx_codec_ctx_t context{};
    vpx_image_t image{};
    vpx_codec_pts_t pts = 0;
};

} // namespace

// Sums the sizes of the records before frame; a frame past the last record gives the end of the
// last record. For one stream, keyframes {0} and packets of 100 and 50 bytes, frame 2 lies at 40 +
// 106 + 56 = 202.
uint32_t VideoRecordOffset(const VideoContainer& c, uint32_t frame) {
    uint32_t offset = IndexEnd(c);
    for (uint32_t f = 0; f < frame && f < c.records.size(); ++f)
        offset += RecordSize(c, c.records[f]);
    return offset;
}

// The header holds the magic, version, stream count, a four-character codec padded with spaces or
// cut to four, the size, frame count and frame duration, both keyframe counts, a zero field and
// the first record's offset.
Bytes BuildVideoContainer(const VideoContainer& c) {
    Bytes out{'Z', 'Y', 'L', 'V', c.version, c.streams};
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < c.codec.size() ? uint8_t(c.codec[i]) : uint8_t(' '));
    PutLE16(out, c.width);
    PutLE16(out, c.height);
    PutLE32(out, c.claimedFrameCount >= 0 ? uint32_t(c.claimedFrameCount) : uint32_t(c.records.size()));
    PutLE32(out, c.frameDuration);
    PutLE16(out, uint16_t(c.colourKeyframes.size()));
    PutLE16(out, uint16_t(c.alphaKeyframes.size()));
    PutLE16(out, 0);
    PutLE32(out, IndexEnd(c));
    // Each index entry pairs a frame number with the offset VideoRecordOffset computes from the
    // same records, so it points at that frame's record below.
    auto putIndex = [&](const std::vector<uint32_t>& frames) {
        for (uint32_t frame : frames) {
            PutLE32(out, frame);
            PutLE32(out, VideoRecordOffset(c, frame));
        }
    };
    putIndex(c.colourKeyframes);
    if (c.streams == 2) putIndex(c.alphaKeyframes);
    // Each record has its sizes first, then its flags, then its packet bytes; the alpha fields
    // follow the colour ones only for two streams.
    for (const VideoRecord& r : c.records) {
        PutLE32(out, uint32_t(r.colour.size()));
        if (c.streams == 2) PutLE32(out, uint32_t(r.alpha.size()));
        PutLE16(out, r.colourFlags);
        if (c.streams == 2) PutLE16(out, r.alphaFlags);
        out.insert(out.end(), r.colour.begin(), r.colour.end());
        if (c.streams == 2) out.insert(out.end(), r.alpha.begin(), r.alpha.end());
    }
    return out;
}

VideoContainer EncodeVideo(const VideoPictures& p) {
    VideoContainer c;
    c.streams = p.alpha ? 2 : 1;
    // Width and height are cut to 16 bits for the header, while the encoders get the full values.
    c.width = uint16_t(p.width);
    c.height = uint16_t(p.height);
    c.frameDuration = p.frameDuration;
    c.colourKeyframes = p.colourKeyframes;
    c.alphaKeyframes = p.alphaKeyframes;
    VP8Encoder colour(p.width, p.height, p.encoder);
    // The alpha stream has its own encoder, so its pts and keyframes are independent of the colour
    // stream's.
    std::unique_ptr<VP8Encoder> alpha;
    if (p.alpha) alpha = std::make_unique<VP8Encoder>(p.width, p.height, p.encoder);
    // One pixel buffer is repainted for each picture, colour and alpha in turn.
    Bytes pixels(size_t(p.width) * p.height * 4);
    for (uint32_t f = 0; f < p.frameCount; ++f) {
        VideoRecord record;
        // An absent frame gets flag 4 and no packet. Its encoder is not called, so pts does not
        // count that frame.
        if (Contains(p.colourAbsent, f)) {
            record.colourFlags = 4;
        } else {
            Paint(pixels, p.width, p.height, [&](uint32_t x, uint32_t y) { return p.colour(f, x, y); });
            // A keyframe is forced exactly when f is listed in colourKeyframes.
            record.colour = colour.Encode(pixels, Contains(p.colourKeyframes, f));
        }
        if (alpha) {
            if (Contains(p.alphaAbsent, f)) {
                record.alphaFlags = 4;
            } else {
                // The alpha stream is a grey picture: its luma carries the alpha.
                Paint(pixels, p.width, p.height, [&](uint32_t x, uint32_t y) {
                    const uint8_t a = p.alpha(f, x, y);
                    return Rgba{a, a, a, 255};
                });
                record.alpha = alpha->Encode(pixels, Contains(p.alphaKeyframes, f));
            }
        }
        c.records.push_back(std::move(record));
    }
    return c;
}

} // namespace ZYL::MediaGen

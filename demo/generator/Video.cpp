// The demo's short video: frames drawn here, encoded with libvpx's VP8 encoder (a colour stream
// and an alpha stream) into the engine's ZYLV container.
#include "Media.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace Demo {

namespace {

void Put16(std::string& out, unsigned v) {
    out += char(v & 255);
    out += char((v >> 8) & 255);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One VP8 stream; each call encodes the next picture given as Y, U, V functions of the pixel.
class Vp8Stream {
public:
    Vp8Stream(unsigned width, unsigned height) : width(width), height(height) {
        vpx_codec_enc_cfg_t config;
        ok = vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) == VPX_CODEC_OK;
        config.g_w = width;
        config.g_h = height;
        config.g_timebase = {1, 25};
        config.g_lag_in_frames = 0;
        config.g_threads = 1;
        config.rc_end_usage = VPX_CBR;
        config.rc_target_bitrate = 800;
        config.kf_mode = VPX_KF_DISABLED;
        ok = ok && vpx_codec_enc_init(&context, vpx_codec_vp8_cx(), &config, 0) == VPX_CODEC_OK;
        ok = ok && vpx_img_alloc(&image, VPX_IMG_FMT_I420, width, height, 1) != nullptr;
    }
    ~Vp8Stream() {
        vpx_img_free(&image);
        vpx_codec_destroy(&context);
    }
    bool Ok() const { return ok; }

    // `rgb(x, y)` gives the pixel as three bytes; the stream stores it as BT.601 YUV.
    std::string Encode(const std::function<Rgba(unsigned, unsigned)>& rgb, bool keyframe) {
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const Rgba p = rgb(x, y);
                const float r = p.r * 255, g = p.g * 255, b = p.b * 255;
                image.planes[0][y * image.stride[0] + x] = uint8_t(std::clamp(16 + 0.257f * r + 0.504f * g + 0.098f * b, 0.0f, 255.0f));
                if (x % 2 == 0 && y % 2 == 0) {
                    image.planes[1][(y / 2) * image.stride[1] + x / 2] = uint8_t(std::clamp(128 - 0.148f * r - 0.291f * g + 0.439f * b, 0.0f, 255.0f));
                    image.planes[2][(y / 2) * image.stride[2] + x / 2] = uint8_t(std::clamp(128 + 0.439f * r - 0.368f * g - 0.071f * b, 0.0f, 255.0f));
                }
            }
        std::string packet;
        if (vpx_codec_encode(&context, &image, pts++, 1, keyframe ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
            return packet;
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_codec_cx_pkt_t* out = vpx_codec_get_cx_data(&context, &iterator))
            if (out->kind == VPX_CODEC_CX_FRAME_PKT)
                packet.append(static_cast<const char*>(out->data.frame.buf), out->data.frame.sz);
        return packet;
    }

private:
    unsigned width, height;
    bool ok = false;
    vpx_codec_ctx_t context{};
    vpx_image_t image{};
    vpx_codec_pts_t pts = 0;
};

} // namespace

bool WriteLighthouseVideo(const std::string& path) {
    const unsigned width = 192, height = 144, frames = 60;
    const uint32_t frameDuration = 40000;
    Vp8Stream colour(width, height), alpha(width, height);
    if (!colour.Ok() || !alpha.Ok()) return false;
    std::vector<std::pair<std::string, std::string>> packets;
    for (unsigned f = 0; f < frames; ++f) {
        const float angle = f * 6.2831853f / frames;
        auto picture = [&](unsigned x, unsigned y) {
            const float fx = x - 96.0f, fy = y - 100.0f;
            Rgba sky = Mix(Hex("#0b0f2b"), Hex("#35305e"), y / float(height));
            if (y > 100) sky = Mix(Hex("#1f3a57"), Hex("#0c1a2e"), (y - 100) / 44.0f);
            const float a = std::atan2(fy, fx) - angle + 3.1415926f;
            const float wedge = std::fabs(std::remainder(a, 6.2831853f));
            const float beam = std::max(0.0f, 1.0f - wedge / 0.35f) * (y <= 100 ? 1.0f : 0.3f);
            sky = Mix(sky, Hex("#ffe08a"), beam * 0.8f);
            if (std::fabs(fx) < 6 && y > 70 && y <= 104) sky = Hex("#7a2f3a");
            if (std::hypot(fx, fy + 32) < 6) sky = Hex("#fff4c8");
            return sky;
        };
        // Rounded corners through the alpha stream.
        auto mask = [&](unsigned x, unsigned y) {
            const float cx = std::clamp(float(x), 12.0f, width - 13.0f), cy = std::clamp(float(y), 12.0f, height - 13.0f);
            const float inside = std::hypot(x - cx, y - cy) <= 12.0f ? 1.0f : 0.0f;
            return Rgba{inside, inside, inside, 1.0f};
        };
        const bool key = f % 25 == 0;
        packets.emplace_back(colour.Encode(picture, key), alpha.Encode(mask, key));
        if (packets.back().first.empty() || packets.back().second.empty()) return false;
    }
    std::vector<uint32_t> keyframes;
    for (unsigned f = 0; f < frames; f += 25)
        keyframes.push_back(f);
    const uint32_t indexEnd = uint32_t(32 + keyframes.size() * 2 * 8);
    std::vector<uint32_t> offsets;
    uint32_t offset = indexEnd;
    for (const auto& [c, a] : packets) {
        offsets.push_back(offset);
        offset += uint32_t(12 + c.size() + a.size());
    }
    std::string out = "ZYLV";
    out += char(0), out += char(2);
    out += "VP80";
    Put16(out, width), Put16(out, height);
    Put32(out, frames), Put32(out, frameDuration);
    Put16(out, unsigned(keyframes.size())), Put16(out, unsigned(keyframes.size())), Put16(out, 0);
    Put32(out, indexEnd);
    for (int stream = 0; stream < 2; ++stream)
        for (uint32_t frame : keyframes)
            Put32(out, frame), Put32(out, offsets[frame]);
    for (const auto& [c, a] : packets) {
        Put32(out, uint32_t(c.size())), Put32(out, uint32_t(a.size()));
        Put16(out, 0), Put16(out, 0);
        out += c;
        out += a;
    }
    return WriteBytes(path, out);
}

} // namespace Demo

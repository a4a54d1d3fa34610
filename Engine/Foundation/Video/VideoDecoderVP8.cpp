// The player's VP8 decoder: libvpx's VP8 decoder interface behind the decoder seam.
#include "Engine/Foundation/Video/VideoStream.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

namespace ZYL {

namespace {

class VP8Decoder : public IVideoDecoder {
public:
    VP8Decoder(uint32_t width, uint32_t height) : maxWidth(width), maxHeight(height) {}
    ~VP8Decoder() override {
        if (initialised) vpx_codec_destroy(&context);
    }

    bool Init() {
        initialised = vpx_codec_dec_init(&context, vpx_codec_vp8_dx(), nullptr, 0) == VPX_CODEC_OK;
        return initialised;
    }

    bool Decode(const uint8_t* data, size_t size) override {
        // An empty packet would ask libvpx to flush; in a frame record it is simply broken.
        if (!data || size == 0 || size > UINT32_MAX) return false;
        vpx_codec_stream_info_t info{};
        info.sz = sizeof info;
        if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), data, unsigned(size), &info) == VPX_CODEC_OK &&
            info.is_kf && (info.w > maxWidth || info.h > maxHeight))
            return false;
        return vpx_codec_decode(&context, data, unsigned(size), nullptr, 0) == VPX_CODEC_OK;
    }

    bool TakePicture(VideoPicture& out) override {
        // libvpx hands each decoded frame out once, so a packet-less frame yields nothing new.
        vpx_codec_iter_t iterator = nullptr;
        const vpx_image_t* image = vpx_codec_get_frame(&context, &iterator);
        if (!image || image->fmt != VPX_IMG_FMT_I420) return false;
        for (int plane = 0; plane < 3; ++plane) {
            out.planes[plane] = image->planes[plane];
            out.strides[plane] = image->stride[plane];
        }
        out.width = image->d_w;
        out.height = image->d_h;
        return true;
    }

private:
    vpx_codec_ctx_t context{};
    bool initialised = false;
    uint32_t maxWidth, maxHeight;
};

} // namespace

std::unique_ptr<IVideoDecoder> CreateVP8Decoder(uint32_t width, uint32_t height) {
    auto decoder = std::make_unique<VP8Decoder>(width, height);
    if (!decoder->Init()) return nullptr;
    return decoder;
}

} // namespace ZYL

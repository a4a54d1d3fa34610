// Ogg Vorbis encoding: one logical stream, headers on pages of their own, then the audio.
#include "tools/mediagen/OggVorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace ZYL::MediaGen {

namespace {

// With flush, libogg emits every buffered packet, a part-filled page included. Without it, libogg
// gives only pages it considers full and keeps the rest for a later call. Both loops run until no
// page is left to give.
void AppendPages(Bytes& out, ogg_stream_state& stream, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

} // namespace

Bytes EncodeOggVorbis(int channels, long rate, const std::vector<float>& samples, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Only info has been initialised at this point, so only it is cleared before throwing.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("vorbis_encode_init_vbr refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    Bytes out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here puts the three headers on pages before any audio page begins.
    AppendPages(out, stream, true);

    // Trailing samples that do not fill a whole frame are dropped: five samples in two channels
    // make two frames.
    const size_t frames = samples.size() / size_t(channels);
    const size_t step = 1024;
    bool ended = false;
    // Input goes in 1024-frame chunks. For 2500 frames that is 1024, 1024 and 452, then empty
    // passes that report the end of input until a packet marked end-of-stream comes out.
    for (size_t at = 0; !ended;) {
        const size_t n = std::min(step, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            // The encoder's buffer holds one array per channel, so interleaved sample (at + f) *
            // channels + c goes to channel c at frame f.
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[(at + f) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here; with bitrate management the packets come from
            // vorbis_bitrate_flushpacket below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                AppendPages(out, stream, false);
                if (packet.e_o_s) ended = true;
            }
        }
    }
    // The last page may be only partly filled, so only a flush writes it out.
    AppendPages(out, stream, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

Bytes EncodeOggVorbis(int channels, long rate, const std::vector<int16_t>& samples, float quality,
                      int serial) {
    // Full scale maps onto [-1, 1): -32768 becomes -1.0 and 32767 just under 1.
    std::vector<float> scaled(samples.size());
    std::transform(samples.begin(), samples.end(), scaled.begin(),
                   [](int16_t s) { return float(s) / 32768.0f; });
    return EncodeOggVorbis(channels, rate, scaled, quality, serial);
}

} // namespace ZYL::MediaGen

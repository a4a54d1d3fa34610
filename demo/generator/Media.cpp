// Bitmap font rasterising (FreeType), Ogg Vorbis encoding (vorbisenc) and cursor files.
#include "Media.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Demo {

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool WriteBitmapFont(const std::string& ttfPath, int pixelSize, const std::string& base) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    std::vector<unsigned> codes;
    for (unsigned c = 32; c < 127; ++c)
        codes.push_back(c);
    for (unsigned c = 0xC0; c <= 0xFF; ++c)
        codes.push_back(c);
    codes.push_back(0x2019); // typographic apostrophe

    const int atlasWidth = 1024;
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    Canvas atlas(atlasWidth, 512);
    std::string lines;
    int penX = 1, penY = 1, rowHeight = 0, count = 0;
    for (unsigned code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int w = int(bitmap.width), h = int(bitmap.rows);
        if (penX + w + 2 > atlasWidth) {
            penX = 1;
            penY += rowHeight + 2;
            rowHeight = 0;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float alpha = bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
                if (alpha > 0) atlas.Blend(penX + x, penY + y, Rgba{1, 1, 1, alpha});
            }
        const int advance = int(glyph->advance.x >> 6);
        const int left = glyph->bitmap_left;
        const int right = advance - left - w;
        const int top = ascender - glyph->bitmap_top;
        char line[160];
        std::snprintf(line, sizeof line, "%u %d %d %d %d %d %d %d\n", code & 0xFFFF, penX, penY, w, h, left, right, top);
        lines += line;
        ++count;
        penX += w + 2;
        rowHeight = std::max(rowHeight, h);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    char header[160];
    std::snprintf(header, sizeof header, "%d 0 0 %d 0 0\n", count, lineHeight);
    const std::string text = "Demo font rasterised from " + ttfPath + "\n" + header + lines + "0\n";
    return atlas.WritePng(base + ".png") && WriteBytes(base + ".font", text);
}

bool WriteOggVorbis(const std::vector<float>& stereo, const std::string& path) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, 44100, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5eed);
    std::string out;
    auto pages = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    pages(true);
    const size_t frames = stereo.size() / 2;
    for (size_t done = 0;;) {
        const size_t n = std::min<size_t>(4096, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = stereo[(done + i) * 2];
                buffer[1][i] = stereo[(done + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                pages(false);
            }
        }
        if (n == 0) break;
    }
    pages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return WriteBytes(path, out);
}

bool WriteCursorFile(const Canvas& picture, int hotX, int hotY, const std::string& path) {
    const std::vector<uint8_t> png = picture.EncodePng();
    std::string file;
    auto u16 = [&](unsigned v) { file += char(v & 255), file += char((v >> 8) & 255); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(0), u16(2), u16(1);
    file += char(picture.Width() & 255), file += char(picture.Height() & 255), file += char(0), file += char(0);
    u16(unsigned(hotX)), u16(unsigned(hotY));
    u32(unsigned(png.size())), u32(22);
    file.append(reinterpret_cast<const char*>(png.data()), png.size());
    return WriteBytes(path, file);
}

} // namespace Demo

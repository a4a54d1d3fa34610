// Bitmap font rasterising (FreeType), sounds and cursor files through the media generator library.
#include "Media.h"

#include "tools/mediagen/Cursor.h"
#include "tools/mediagen/FontText.h"
#include "tools/mediagen/OggVorbis.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace Demo {

// Opens the file in binary mode and writes all of `bytes`. It returns true only when every byte
// was written and the close succeeded. The close runs even after a short write, so the file is
// never left open once it has been opened.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Renders each chosen character with FreeType and packs the glyphs left to right into a
// 1024-pixel-wide atlas, with 2-pixel gaps between them. It records each glyph's place and metrics
// in the font description, then writes the PNG. The .font text is written only if the PNG write
// succeeds.
bool WriteBitmapFont(const std::string& ttfPath, int pixelSize, const std::string& base,
                     std::set<char32_t>& held) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    // FT_Done_FreeType also discards any face opened from the library, so this one call releases
    // everything when the face or its size fails.
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    // There are 95 printable ASCII codes, 96 Latin-1 codes from 0xA0 to 0xFF and U+2019, so 192
    // candidates in all. Each of them fits in 16 bits, so the mask at the push_back below leaves
    // it unchanged.
    std::vector<unsigned> codes;
    for (unsigned c = 32; c < 127; ++c)
        codes.push_back(c);
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
        codes.push_back(c);
    codes.push_back(0x2019); // typographic apostrophe

    const int atlasWidth = 1024;
    // FreeType size metrics are 26.6 fixed point, and `>> 6` gives whole pixels. The descender is
    // negative, so for example an ascender of 1152 and a descender of -320 give (1152 + 320) >> 6
    // = 23 pixels of line height.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    Canvas atlas(atlasWidth, 512);
    ZYL::MediaGen::FontSpec font;
    font.firstLine = "Demo font rasterised from " + ttfPath;
    font.lineHeight = float(lineHeight);
    int penX = 1, penY = 1, rowHeight = 0;
    for (unsigned code : codes) {
        // A character the file lacks would load its "missing" box.
        if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int w = int(bitmap.width), h = int(bitmap.rows);
        // When the glyph plus its gap would pass the right edge, the pen moves to a new row below
        // the tallest glyph of the current row.
        if (penX + w + 2 > atlasWidth) {
            penX = 1;
            penY += rowHeight + 2;
            rowHeight = 0;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by `pitch` rather than `w`, because FreeType may pad its bitmap
                // rows. Fully transparent pixels are skipped, so the atlas stays untouched there.
                const float alpha = bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
                if (alpha > 0) atlas.Blend(penX + x, penY + y, Rgba{1, 1, 1, alpha});
            }
        const int advance = int(glyph->advance.x >> 6);
        const int left = glyph->bitmap_left;
        // Chosen so that left + w + right equals the advance. For example, an advance of 10 with
        // left 1 and width 7 gives right = 2.
        const int right = advance - left - w;
        // This is the distance from the line's top down to the bitmap's top. An ascender of 18
        // with bitmap_top 13 places the glyph 5 pixels down.
        const int top = ascender - glyph->bitmap_top;
        font.glyphs.push_back({int(code & 0xFFFF), float(penX), float(penY), float(w), float(h), float(left),
                               float(right), true, float(top)});
        penX += w + 2;
        rowHeight = std::max(rowHeight, h);
        // Only characters that were actually placed reach `held`. Codes the face lacks, or that
        // fail to render, are left out.
        held.insert(code);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return atlas.WritePng(base + ".png") && WriteBytes(base + ".font", ZYL::MediaGen::MakeFontText(font));
}

bool WriteOggVorbis(const std::vector<float>& stereo, const std::string& path) {
    try {
        // Asks for 2 channels at 44100 Hz. An encoder exception becomes a message on stderr naming
        // the path, and the function returns false.
        const ZYL::MediaGen::Bytes ogg = ZYL::MediaGen::EncodeOggVorbis(2, 44100, stereo, 0.4f, 0x5eed);
        return WriteBytes(path, std::string(ogg.begin(), ogg.end()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demo_generator: %s: %s\n", path.c_str(), error.what());
        return false;
    }
}

// Builds a one-image cursor file whose entry holds the picture's size, its hot spot narrowed to 16
// bits, and the picture encoded as PNG.
bool WriteCursorFile(const Canvas& picture, int hotX, int hotY, const std::string& path) {
    const ZYL::MediaGen::Bytes cursor = ZYL::MediaGen::CursorDirectory(
        2, {{unsigned(picture.Width()), unsigned(picture.Height()), uint16_t(hotX), uint16_t(hotY), picture.EncodePng()}});
    return WriteBytes(path, std::string(cursor.begin(), cursor.end()));
}

} // namespace Demo

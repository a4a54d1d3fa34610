// The ".font" text of a bitmap font: glyph rectangles and offsets, kerning pairs.
#pragma once

#include <string>
#include <vector>

namespace ZYL::MediaGen {

// A first line, the header, glyph lines (the vertical offset written only when given) and
// kerning lines.
struct FontGlyphLine {
    int code;
    float sourceX, sourceY, width, height, leftOffset, rightOffset;
    bool hasVerticalOffset = false;
    float verticalOffset = 0;
};
struct FontKerningLine {
    int first, second, adjustment;
};
struct FontSpec {
    float headerValue2 = 0, headerValue3 = 0, lineHeight = 0, letterSpacing = 0, lineSpacing = 0;
    std::vector<FontGlyphLine> glyphs;
    std::vector<FontKerningLine> kerning;
    std::string firstLine = "bitmap font"; // the reader skips it
};
std::string MakeFontText(const FontSpec& spec);

} // namespace ZYL::MediaGen

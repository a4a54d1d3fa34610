// Bitmap font metrics: the ".font" reader, glyph lookup, kerning, text width and line layout.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace ZYL {

struct Glyph {
    // The glyph's rectangle in the font image, in pixels of the image's nominal size.
    float sourceX = 0, sourceY = 0, width = 0, height = 0;
    float leftOffset = 0;     // space before the glyph
    float rightOffset = 0;    // space after it, added only between characters
    float verticalOffset = 0; // top of the glyph below the line's top
    uint16_t code = 127;
};

// One glyph of a laid-out line: its rectangle relative to the line's top-left corner.
struct PlacedGlyph {
    float x0, y0, x1, y1;
    const Glyph* glyph;
};

class FontMetrics {
public:
    int32_t glyphCount = 0;
    float headerValue2 = 0, headerValue3 = 0;
    // Subtracted from the advance between two characters; negative: right-to-left text.
    float letterSpacing = 0;
    // Its absolute value is taken off the line height; negative: lines stack in reverse.
    float lineSpacing = 0;
    float lineHeight = -1.0f;
    std::map<uint16_t, Glyph> glyphs;
    std::map<std::pair<uint16_t, uint16_t>, int32_t> kerning;

    // Reads a ".font" text: the first line is skipped (false when there is no line feed), then
    // the header, the glyph lines and the kerning pairs. The kerning map is kept across reloads.
    bool Parse(std::string_view text);
    // Forgets the glyphs (the kerning stays) and sets the line height to -1.
    void ClearGlyphs();

    bool IsRightToLeft() const { return letterSpacing < 0; }
    // The glyph of the code, or the fallback glyph (code 127) when the font has none.
    const Glyph& GetGlyph(uint16_t code) const;
    int32_t GetKerning(uint16_t first, uint16_t second) const;

    // Width of one line of text. The range ends at `end` or at the first 0 unit; the unit at
    // that position (which must be readable: the caller's text goes on or ends with a 0 there)
    // takes part in the kerning of the last character.
    float GetTextWidth(const char16_t* begin, const char16_t* end) const;
    // The glyph rectangles of one line whose top-left corner is the origin, in drawing order.
    // Characters the font lacks take no room and are left out.
    void LayoutLine(const char16_t* begin, const char16_t* end, std::vector<PlacedGlyph>& out) const;
};

} // namespace ZYL

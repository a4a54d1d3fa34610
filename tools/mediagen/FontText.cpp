// ".font" text: numbers written the shortest way, so whole values read as integers.
#include "tools/mediagen/FontText.h"

#include <cstdio>

namespace ZYL::MediaGen {

std::string MakeFontText(const FontSpec& spec) {
    // %g drops trailing zeros, so 12.0 is written "12" and 0.5 "0.5". It keeps six significant
    // digits, so 1234567 becomes "1.23457e+06".
    auto number = [](float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        return std::string(text);
    };
    std::string out = spec.firstLine + "\n";
    // The header opens with the glyph count, which tells the reader how many glyph lines follow.
    // The five float values come after it in the order of the fields.
    out += std::to_string(spec.glyphs.size()) + " " + number(spec.headerValue2) + " " +
           number(spec.headerValue3) + " " + number(spec.lineHeight) + " " + number(spec.letterSpacing) +
           " " + number(spec.lineSpacing) + "\n";
    for (const FontGlyphLine& g : spec.glyphs) {
        out += std::to_string(g.code);
        for (float v : {g.sourceX, g.sourceY, g.width, g.height, g.leftOffset, g.rightOffset})
            out += " " + number(v);
        // Glyph lines therefore have seven values, or eight when a vertical offset is given.
        if (g.hasVerticalOffset) out += " " + number(g.verticalOffset);
        out += "\n";
    }
    // The kerning lines are preceded by their count, as the glyph lines are.
    out += std::to_string(spec.kerning.size()) + "\n";
    for (const FontKerningLine& k : spec.kerning)
        out += std::to_string(k.first) + " " + std::to_string(k.second) + " " + std::to_string(k.adjustment) +
               "\n";
    return out;
}

} // namespace ZYL::MediaGen

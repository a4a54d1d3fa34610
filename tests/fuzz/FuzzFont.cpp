// The ".font" reader on any text, then the layout code on the glyphs and kerning it read.
#include "Engine/Foundation/Resources/FontMetrics.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZYL::FontMetrics font;
    if (!font.Parse(ZYL::Fuzz::AsText(data, size))) return 0;
    static const char16_t line[] = u"AV Wa, \x7f\xe9\x20ac!";
    const char16_t* end = line + sizeof(line) / sizeof(line[0]) - 1;
    volatile float width = font.GetTextWidth(line, end);
    (void)width;
    std::vector<ZYL::PlacedGlyph> placed;
    font.LayoutLine(line, end, placed);
    // A second read keeps the kerning, as a reload does.
    font.ClearGlyphs();
    font.Parse(ZYL::Fuzz::AsText(data, size));
    return 0;
}

// Font metrics against metrics-only fixtures: the ".font" reader, widths, and line layout.
#include "Engine/Foundation/Resources/FontMetrics.h"

#include "fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using Fixtures::FontSpec;
using Fixtures::MakeFontText;

FontMetrics Parsed(const std::string& text) {
    FontMetrics metrics;
    EXPECT_TRUE(metrics.Parse(text));
    return metrics;
}

// A: 10 wide with 1 before and 2 after; V: 8 wide with 3 before and 4 after; kerning A-V -2.
FontSpec LatinSpec(float letterSpacing = 1) {
    FontSpec spec;
    spec.lineHeight = 20;
    spec.letterSpacing = letterSpacing;
    spec.glyphs = {{65, 0, 0, 10, 20, 1, 2}, {86, 10, 0, 8, 18, 3, 4, true, 2}, {32, 20, 0, 5, 1, 0, 0}};
    spec.kerning = {{65, 86, -2}};
    return spec;
}

TEST(FontFile, AnEighthNumberOnTheLineIsTheVerticalOffset) {
    const FontMetrics eight = Parsed("x\n1 0 0 0 0 0\n65 0 0 10 20 1 2 3\n0\n");
    EXPECT_EQ(eight.GetGlyph(65).verticalOffset, 3);
    const FontMetrics seven = Parsed("x\n2 0 0 0 0 0\n65 0 0 10 20 1 2\n66 1 1 1 1 1 1\n0\n");
    EXPECT_EQ(seven.GetGlyph(65).verticalOffset, 0);
    EXPECT_EQ(seven.GetGlyph(66).code, 66);
    // Trailing blanks and carriage returns do not make the next line's code an offset.
    const FontMetrics untidy = Parsed("x\r\n2 0 0 0 0 0\r\n65 0 0 10 20 1 2 \r\n 66 1 1 1 1 1 1\r\n0\r\n");
    EXPECT_EQ(untidy.GetGlyph(65).verticalOffset, 0);
    EXPECT_EQ(untidy.GetGlyph(66).code, 66);
}

TEST(FontFile, HeaderGlyphsAndKerning) {
    FontSpec spec = LatinSpec();
    spec.headerValue2 = 2.5f;
    spec.headerValue3 = -7;
    spec.lineSpacing = -3;
    spec.kerning.push_back({65, 86, 5}); // the last line of a pair wins
    spec.kerning.push_back({65 + 65536, 66, 9});
    const FontMetrics metrics = Parsed(MakeFontText(spec));
    EXPECT_EQ(metrics.glyphCount, 3);
    EXPECT_EQ(metrics.headerValue2, 2.5f);
    EXPECT_EQ(metrics.headerValue3, -7);
    EXPECT_EQ(metrics.letterSpacing, 1);
    EXPECT_EQ(metrics.lineSpacing, -3);
    // max(20, 20 + 0, 18 + 2, 1) - |line spacing|
    EXPECT_EQ(metrics.lineHeight, 17);
    const Glyph& v = metrics.GetGlyph(86);
    EXPECT_EQ(v.sourceX, 10);
    EXPECT_EQ(v.width, 8);
    EXPECT_EQ(v.leftOffset, 3);
    EXPECT_EQ(v.rightOffset, 4);
    EXPECT_EQ(v.verticalOffset, 2);
    EXPECT_EQ(metrics.GetKerning(65, 86), 5);
    EXPECT_EQ(metrics.GetKerning(65, 66), 9);
    EXPECT_EQ(metrics.GetKerning(86, 65), 0);
}

TEST(FontFile, LineHeightGrowsToTheTallestGlyph) {
    FontSpec spec = LatinSpec();
    spec.lineHeight = 5;
    spec.glyphs.push_back({66, 0, 0, 4, 30, 0, 0, true, 6});
    EXPECT_EQ(Parsed(MakeFontText(spec)).lineHeight, 36);
}

TEST(FontFile, CodeThirtyOneIsAlwaysEmptyAndTheFallbackIsCode127) {
    FontSpec spec = LatinSpec();
    spec.glyphs.push_back({31, 5, 5, 5, 5, 5, 5});
    const FontMetrics metrics = Parsed(MakeFontText(spec));
    const Glyph& hidden = metrics.GetGlyph(31);
    EXPECT_EQ(hidden.code, 127);
    EXPECT_EQ(hidden.width, 0);
    EXPECT_EQ(hidden.sourceX, 0);
    const Glyph& missing = metrics.GetGlyph(0x4E2D);
    EXPECT_EQ(missing.code, 127);
    EXPECT_EQ(missing.width, 0);

    spec.glyphs.push_back({127, 30, 0, 6, 6, 1, 1});
    const FontMetrics withOwn = Parsed(MakeFontText(spec));
    EXPECT_EQ(withOwn.GetGlyph(0x4E2D).width, 6);
}

TEST(FontFile, MalformedFieldsKeepThePreviousLinesValues) {
    // The second line's source y does not convert: it keeps 7, and the reader stays on "bad",
    // so the rest of the count repeats that line and the kerning count is not read.
    const FontMetrics metrics =
        Parsed("x\n1000000000 0 0 0 0 0\n65 6 7 8 9 1 2\n66 4 bad 1 1 1 1\n1\n65 66 3\n");
    const Glyph& b = metrics.GetGlyph(66);
    EXPECT_EQ(b.code, 66);
    EXPECT_EQ(b.sourceX, 4);
    EXPECT_EQ(b.sourceY, 7);
    EXPECT_EQ(b.width, 8);
    EXPECT_EQ(metrics.GetKerning(65, 66), 0);
    EXPECT_EQ(metrics.glyphs.size(), 4u); // 65, 66, 31 and the fallback
}

TEST(FontFile, ATextWithoutLineFeedIsRefused) {
    FontMetrics metrics;
    EXPECT_FALSE(metrics.Parse("1 0 0 0 0 0 65 0 0 1 1 1 1 0"));
    EXPECT_TRUE(metrics.glyphs.empty());
}

TEST(FontWidth, KerningRightOffsetAndLetterSpacing) {
    const FontMetrics metrics = Parsed(MakeFontText(LatinSpec(1.5f)));
    const std::u16string av = u"AV";
    // 1 + 10 - 2 + 2 - 1.5, then 3 + 8
    EXPECT_FLOAT_EQ(metrics.GetTextWidth(av.data(), av.data() + 2), 20.5f);
    EXPECT_FLOAT_EQ(metrics.GetTextWidth(av.data(), av.data() + 1), 1 + 10 - 2);
    EXPECT_FLOAT_EQ(metrics.GetTextWidth(av.data(), av.data()), 0);
    EXPECT_FLOAT_EQ(metrics.GetTextWidth(nullptr, nullptr), 0);
    // A 0 unit ends the range early.
    const char16_t stopped[] = {u'A', 0, u'V'};
    EXPECT_FLOAT_EQ(metrics.GetTextWidth(stopped, stopped + 3), 11);
    // A negative letter spacing counts by its size as well.
    EXPECT_FLOAT_EQ(Parsed(MakeFontText(LatinSpec(-1.5f))).GetTextWidth(av.data(), av.data() + 2), 20.5f);
}

TEST(FontLayout, LeftToRightPlacesGlyphsAndSkipsMissingOnes) {
    const FontMetrics metrics = Parsed(MakeFontText(LatinSpec(1)));
    const std::u16string text = u"A\u4E2DV\x1F";
    std::vector<PlacedGlyph> placed;
    metrics.LayoutLine(text.data(), text.data() + text.size(), placed);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].glyph->code, 65);
    EXPECT_FLOAT_EQ(placed[0].x0, 1);
    EXPECT_FLOAT_EQ(placed[0].x1, 11);
    EXPECT_FLOAT_EQ(placed[0].y1, 20);
    // A is followed by a character the font lacks: no kerning, pen = 1 + 10 + 2 - 1.
    EXPECT_EQ(placed[1].glyph->code, 86);
    EXPECT_FLOAT_EQ(placed[1].x0, 12 + 3);
    EXPECT_FLOAT_EQ(placed[1].y0, 2);
    EXPECT_FLOAT_EQ(placed[1].y1, 20);
}

TEST(FontLayout, RightToLeftStartsAtTheWidthAndWalksBack) {
    const FontMetrics metrics = Parsed(MakeFontText(LatinSpec(-1)));
    const std::u16string text = u"AV";
    std::vector<PlacedGlyph> placed;
    metrics.LayoutLine(text.data(), text.data() + 2, placed);
    ASSERT_EQ(placed.size(), 2u);
    // width = 1 + 10 - 2 + 2 - 1 + 3 + 8 = 21; V (last): pen = 21 - 8 = 13; then 13 - 3 = 10.
    EXPECT_EQ(placed[0].glyph->code, 86);
    EXPECT_FLOAT_EQ(placed[0].x0, 13);
    EXPECT_FLOAT_EQ(placed[0].x1, 21);
    // A: pen = 10 - (10 - 2) - (2 - 1) = 1.
    EXPECT_EQ(placed[1].glyph->code, 65);
    EXPECT_FLOAT_EQ(placed[1].x0, 1);
    EXPECT_FLOAT_EQ(placed[1].x1, 11);
}

TEST(FontLayout, NothingToLayOut) {
    const FontMetrics metrics = Parsed(MakeFontText(LatinSpec()));
    std::vector<PlacedGlyph> placed{{0, 0, 0, 0, nullptr}};
    const char16_t empty[] = {0};
    metrics.LayoutLine(empty, empty + 1, placed);
    EXPECT_TRUE(placed.empty());
    metrics.LayoutLine(nullptr, nullptr, placed);
    EXPECT_TRUE(placed.empty());
    const std::u16string missing = u"\u4E2D\u4E2E";
    for (float spacing : {1.0f, -1.0f}) {
        Parsed(MakeFontText(LatinSpec(spacing))).LayoutLine(missing.data(), missing.data() + 2, placed);
        EXPECT_TRUE(placed.empty()) << spacing;
    }
}

} // namespace
} // namespace ZYL

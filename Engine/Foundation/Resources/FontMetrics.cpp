// Bitmap font metrics: the ".font" reader, glyph lookup, kerning, text width and line layout.
#include "Engine/Foundation/Resources/FontMetrics.h"

#include <charconv>
#include <cmath>

namespace ZYL {

namespace {

// Code of the glyph that GetGlyph answers for a code the font lacks; Parse adds an empty one
// unless the file defined it.
constexpr uint16_t FallbackCode = 127;
// Parse overwrites this code's entry with an empty glyph, whose code field is 127, so LayoutLine
// always leaves code 31 out.
constexpr uint16_t HiddenCode = 31;

// Reads numbers token by token, as a scanf would: a token that does not convert stops the
// reader where it stands.
class TokenReader {
public:
    TokenReader(const char* begin, const char* end) : cursor(begin), end(end) {}

    // A leading '+' is stepped over because from_chars rejects it, so "+12" reads as 12. With no
    // digits the cursor stays at the token and every later Read fails there. An out-of-range
    // number is consumed but leaves out unchanged.
    template <typename Number> bool Read(Number& out) {
        SkipSpace();
        const char* start = cursor;
        if (start < end && *start == '+') ++start;
        Number value{};
        const auto [next, error] = std::from_chars(start, end, value);
        if (next == start) return false;
        cursor = next;
        if (error != std::errc()) return false;
        out = value;
        return true;
    }

    // True when another token follows on the same line.
    bool TokenFollowsOnThisLine() const {
        for (const char* p = cursor; p < end; ++p) {
            if (*p == '\n' || *p == '\r') return false;
            if (*p != ' ' && *p != '\t') return true;
        }
        return false;
    }

    const char* Position() const { return cursor; }

private:
    void SkipSpace() {
        while (cursor < end && (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r' ||
                                *cursor == '\f' || *cursor == '\v'))
            ++cursor;
    }

    const char* cursor;
    const char* end;
};

// A function static, so the returned reference stays valid when the map holds no fallback glyph.
const Glyph& EmptyGlyph() {
    static const Glyph empty{};
    return empty;
}

// The unit after position p of a range that stops at `stop` (the end or a 0 unit).
uint16_t UnitAfter(const char16_t* p, const char16_t* stop) {
    return p + 1 < stop ? p[1] : *stop;
}

const char16_t* RangeStop(const char16_t* begin, const char16_t* end) {
    const char16_t* p = begin;
    while (p != end && *p != 0)
        ++p;
    return p;
}

} // namespace

bool FontMetrics::Parse(std::string_view text) {
    const size_t firstLineEnd = text.find('\n');
    if (firstLineEnd == std::string_view::npos) return false;
    TokenReader reader(text.data() + firstLineEnd + 1, text.data() + text.size());

    // A header value that does not convert keeps the member's current value.
    reader.Read(glyphCount);
    reader.Read(headerValue2);
    reader.Read(headerValue3);
    reader.Read(lineHeight);
    reader.Read(letterSpacing);
    reader.Read(lineSpacing);

    // The fields live across lines: one that does not convert keeps the previous line's value.
    long code = 0;
    // Declared outside the loop so that a field which fails to convert keeps the previous glyph's
    // value.
    Glyph glyph;
    for (int32_t i = 0; i < glyphCount; ++i) {
        const char* before = reader.Position();
        float* fields[] = {&glyph.sourceX, &glyph.sourceY,    &glyph.width,
                           &glyph.height,  &glyph.leftOffset, &glyph.rightOffset};
        // The && chain stops reading at the first failure; the remaining fields keep their old
        // values.
        bool complete = reader.Read(code);
        for (float* field : fields)
            complete = complete && reader.Read(*field);
        glyph.verticalOffset = 0;
        // The vertical offset is optional: it is read only when all seven values converted and a
        // token remains on the same line, otherwise it is 0.
        if (complete && reader.TokenFollowsOnThisLine()) reader.Read(glyph.verticalOffset);
        // The code is truncated to 16 bits: 65601 becomes 65.
        glyph.code = uint16_t(code);
        // The line height grows to cover the tallest glyph with its offset. A header value of 20
        // and a glyph 18 high with offset 4 give 22.
        lineHeight = std::max(lineHeight, glyph.height + glyph.verticalOffset);
        glyphs[glyph.code] = glyph;
        // A line that converted nothing leaves the reader in place: every further line would
        // repeat it, so the rest of the count changes nothing.
        if (reader.Position() == before) break;
    }
    glyphs[HiddenCode] = Glyph{};

    long kerningCount = 0;
    // If the count does not convert it stays 0 and no pairs are read.
    reader.Read(kerningCount);
    long first = 0, second = 0, adjustment = 0;
    for (long i = 0; i < kerningCount; ++i) {
        const char* before = reader.Position();
        // A failed read leaves the remaining values from the previous pair, and the entry is still
        // written. Entries from an earlier Parse are kept.
        reader.Read(first) && reader.Read(second) && reader.Read(adjustment);
        kerning[{uint16_t(first), uint16_t(second)}] = int32_t(adjustment);
        if (reader.Position() == before) break;
    }

    // Height 22 with lineSpacing -3 becomes 19; the sign only selects the stacking order.
    lineHeight -= std::fabs(lineSpacing);
    // try_emplace keeps a glyph 127 that the file defined itself.
    glyphs.try_emplace(FallbackCode, Glyph{});
    return true;
}

void FontMetrics::ClearGlyphs() {
    glyphs.clear();
    lineHeight = -1.0f;
}

// The returned glyph's code differs from the requested one when the fallback answers, and
// LayoutLine relies on that.
const Glyph& FontMetrics::GetGlyph(uint16_t code) const {
    auto found = glyphs.find(code);
    if (found == glyphs.end()) found = glyphs.find(FallbackCode);
    return found == glyphs.end() ? EmptyGlyph() : found->second;
}

int32_t FontMetrics::GetKerning(uint16_t first, uint16_t second) const {
    const auto found = kerning.find({first, second});
    return found == kerning.end() ? 0 : found->second;
}

// Characters the font lacks are measured here with the fallback glyph. Two glyphs of width 10,
// left 1, right 2, letterSpacing 1 and no kerning give (1+10)+(2-1)+(1+10) = 23.
float FontMetrics::GetTextWidth(const char16_t* begin, const char16_t* end) const {
    if (!begin) return 0;
    const char16_t* stop = RangeStop(begin, end);
    float width = 0;
    for (const char16_t* p = begin; p != stop; ++p) {
        const Glyph& glyph = GetGlyph(*p);
        width += glyph.leftOffset + glyph.width + float(GetKerning(*p, UnitAfter(p, stop)));
        // fabs makes right-to-left fonts (negative spacing) measure with the same gap as
        // left-to-right ones.
        if (p + 1 != stop) width += glyph.rightOffset - std::fabs(letterSpacing);
    }
    return width;
}

void FontMetrics::LayoutLine(const char16_t* begin, const char16_t* end,
                             std::vector<PlacedGlyph>& out) const {
    out.clear();
    if (!begin || begin == end || *begin == 0) return;
    const char16_t* stop = RangeStop(begin, end);
    if (!IsRightToLeft()) {
        float pen = 0;
        for (const char16_t* p = begin; p != stop; ++p) {
            const Glyph& glyph = GetGlyph(*p);
            // The character is missing or hidden: it gets no rectangle and the pen does not move.
            if (glyph.code != *p) continue;
            const float x = pen + glyph.leftOffset;
            out.push_back(
                {x, glyph.verticalOffset, x + glyph.width, glyph.verticalOffset + glyph.height, &glyph});
            pen += glyph.leftOffset + glyph.width + float(GetKerning(*p, UnitAfter(p, stop)));
            if (p + 1 != stop) pen += glyph.rightOffset - letterSpacing;
        }
        return;
    }
    // Starts at the full width and walks from the last character backwards. In the 23-wide example
    // above, B lands at 13..23 and A at 1..11, the same rectangles as left to right but in reverse
    // order.
    float pen = GetTextWidth(begin, end);
    for (const char16_t* p = stop; p != begin;) {
        --p;
        const Glyph& glyph = GetGlyph(*p);
        if (glyph.code != *p) continue;
        pen -= glyph.width + float(GetKerning(*p, UnitAfter(p, stop)));
        // letterSpacing is negative here, so this takes rightOffset minus |letterSpacing| off the
        // pen, matching GetTextWidth.
        if (p + 1 != stop) pen -= glyph.rightOffset + letterSpacing;
        out.push_back(
            {pen, glyph.verticalOffset, pen + glyph.width, glyph.verticalOffset + glyph.height, &glyph});
        pen -= glyph.leftOffset;
    }
}

} // namespace ZYL

// UTF-8 to 16-bit units and back, malformed input included.
#include "Engine/Foundation/Core/TextConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace ZYL {
namespace {

struct DecodeCase {
    std::string utf8;
    std::u16string units;
};

TEST(Utf8ToUtf16, OneUnitPerCodePoint) {
    const DecodeCase cases[] = {
        {"", u""},
        {"Plain ASCII", u"Plain ASCII"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", std::u16string(1, char16_t(0xF600))}, // U+1F600 keeps its low 16 bits
        {"\xF4\x8F\xBF\xBF", std::u16string(1, char16_t(0xFFFF))}, // U+10FFFF
        {"a\xF4\x90\x80\x80z", u"az"},                             // U+110000 is dropped
        {"a\xF8\x88\x80\x80\x80z", u"az"},                         // old five-byte form: dropped
        {"a\xFC\x84\x80\x80\x80\x80z", u"az"},                     // old six-byte form: dropped
        {"\xED\xA0\x80\xED\xB0\x80", std::u16string{char16_t(0xD800), char16_t(0xDC00)}},
        {"\xFE\xFF", std::u16string{char16_t(0xFFFE), char16_t(0xFFFF)}},
        {"\xEF\xBF\xBE", std::u16string(1, char16_t(0xFFFE))},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.utf8;
}

TEST(Utf8ToUtf16, MalformedSequencesBecomeReplacementCharacters) {
    const std::u16string r(1, char16_t(0xFFFD));
    const DecodeCase cases[] = {
        {"\x80", r}, // stray continuation byte
        {"a\xBF\x62", u"a" + r + u"b"},
        {"\xC3", r}, // truncated at the end
        {"\xE2\x82", r},
        {"\xF0\x9F\x98", r},
        {"\xC3\x41", r + u"A"}, // continuation missing: the next byte is kept
        {"\xE2\x82\x41", r + u"A"},
        {"\xC0\xAF", r}, // overlong "/"
        {"\xE0\x80\xAF", r},
        {"\xF0\x80\x80\xAF", r},
        {"\xC1\xBF\x78", r + u"x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.utf8.size();
}

// A truncated sequence at the very end of a heap block: AddressSanitizer turns any read past the
// end into a failure.
TEST(Utf8ToUtf16, NeverReadsPastTheEnd) {
    const char* tails[] = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xFC\x84\x80\x80\x80", "ab\xF8"};
    for (const char* tail : tails) {
        const size_t size = std::strlen(tail);
        auto block = std::make_unique<char[]>(size);
        std::memcpy(block.get(), tail, size);
        const std::u16string units = Utf8ToUtf16(std::string_view(block.get(), size));
        ASSERT_FALSE(units.empty());
        EXPECT_EQ(units.back(), char16_t(0xFFFD)) << tail;
    }
    // The C-string form stops at the terminating NUL even inside a sequence.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), std::u16string(1, char16_t(0xFFFD)));
    EXPECT_EQ(Utf8ToUtf16(static_cast<const char*>(nullptr)), u"");
}

struct EncodeCase {
    int32_t codePoint;
    std::string bytes;
};

TEST(EncodeUtf8, LengthsAndBytes) {
    const EncodeCase cases[] = {
        {0, std::string(1, '\0')},
        {'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFE, "\xFE"},
        {0xFFFF, "\xFF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {-1, ""},
        {INT32_MIN, ""},
    };
    for (const auto& c : cases) {
        std::string out = "<";
        EncodeUtf8(c.codePoint, out);
        EXPECT_EQ(out, "<" + c.bytes) << c.codePoint;
        EXPECT_EQ(Utf8EncodedLength(c.codePoint), int(c.bytes.size())) << c.codePoint;
    }
}

TEST(Utf16ToUtf8, EveryUnitOnItsOwn) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xFFFF))), "\xFF");
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(Utf16ToUtf8(u"a\u20ACb"), "a\xE2\x82\xAC\x62");
    // A surrogate pair stays two three-byte sequences.
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"x\0y", 3)), std::string("x\0y", 3));
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(Utf16ToUtf8(u"stops\0here"), "stops");
}

// Every 16-bit unit survives a trip through UTF-8, U+FFFE, U+FFFF and lone surrogates included.
TEST(Utf16ToUtf8, EveryUnitRoundTrips) {
    std::u16string all;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit)
        all.push_back(char16_t(unit));
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

} // namespace
} // namespace ZYL

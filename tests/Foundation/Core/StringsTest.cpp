// The intern pool, number parsing, base64 and the small text routines.
#include "Engine/Foundation/Core/Strings.h"

#include "fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ZYL {
namespace {

// Interning goes by text, not by buffer: a string built in two steps and a literal give one
// pointer, while a difference in case gives two.
TEST(InternString, EqualTextsShareOnePointer) {
    std::string a = "Cli";
    a += "ck";
    std::string b = "Click";
    EXPECT_EQ(InternString(a.c_str()), InternString(b.c_str()));
    EXPECT_NE(InternString("Click"), InternString("click"));
    // The pool keeps its own copy: the caller's buffer may change afterwards.
    std::string changing = "Transient";
    Symbol symbol = InternString(changing);
    changing[0] = 'X';
    EXPECT_STREQ(symbol, "Transient");
    // Interning the same text again returns the stored symbol, so the pool holds one entry per
    // distinct text.
    EXPECT_EQ(InternString("Transient"), symbol);
}

// nullptr, an empty C string and an empty std::string all map to one pointer whose text is empty.
TEST(InternString, NullAndEmptyGiveTheSharedEmptyString) {
    EXPECT_EQ(InternString(static_cast<const char*>(nullptr)), InternString(""));
    EXPECT_STREQ(InternString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(InternString(std::string()), InternString(""));
}

// Bytes above 127 are compared as raw bytes with no folding to plain letters, and the C-string and
// std::string overloads agree on them.
TEST(InternString, HighBytesAreDistinctTexts) {
    EXPECT_NE(InternString("\xC3\xA9t\xC3\xA9"), InternString("ete"));
    EXPECT_EQ(InternString("\xC3\xA9t\xC3\xA9"), InternString(std::string("\xC3\xA9t\xC3\xA9")));
}

// The first character goes into the highest byte. 0x41000042 shows the reverse conversion keeps
// zero bytes as embedded NULs in a four-character string.
TEST(FourCC, PacksMostSignificantFirst) {
    EXPECT_EQ(FourCC("FILF"), 0x46494C46u);
    EXPECT_EQ(TypeTagToString(FourCC("SCEN")), "SCEN");
    EXPECT_EQ(TypeTagToString(FourCC("GAME")), "GAME");
    EXPECT_EQ(TypeTagToString(0x41000042u), std::string("A\0\0B", 4));
}

// Two null pointers count as equal, but null never equals a non-empty text.
TEST(StringComparisons, EqualsDiffersAndRanges) {
    const char* text = "Object";
    EXPECT_TRUE(StringEquals(text, "Object"));
    EXPECT_FALSE(StringEquals(text, "object"));
    EXPECT_FALSE(StringEquals(text, "Objec"));
    EXPECT_FALSE(StringEquals(text, nullptr));
    EXPECT_TRUE(StringEquals(nullptr, nullptr));

    std::string engine = "Scene";
    EXPECT_FALSE(StringDiffers(engine, engine.c_str()));
    EXPECT_FALSE(StringDiffers(engine, "Scene"));
    EXPECT_TRUE(StringDiffers(engine, "Scenes"));
    EXPECT_TRUE(StringDiffers(engine, "Scen"));
    EXPECT_TRUE(StringDiffers(engine, nullptr));
    // StringDiffers treats null like the empty text: an empty string against null shows no
    // difference, while "Scene" against null does.
    EXPECT_FALSE(StringDiffers(std::string(), nullptr));

    EXPECT_TRUE(StringRangeEquals("abc", "abc"));
    EXPECT_FALSE(StringRangeEquals("abc", "abcd"));
    // The comparison covers the full length, embedded NULs included, so a byte after a NUL still
    // decides the result.
    EXPECT_FALSE(StringRangeEquals(std::string("a\0b", 3), std::string("a\0c", 3)));
}

struct Base64Case {
    const char* text;
    std::vector<uint8_t> bytes;
};

// Symbols are read in groups of four. A trailing group of three gives two bytes, a group of two
// gives one, and a lone symbol gives none. Decoding ends at '=', a blank, a line feed or a byte
// above 127 instead of skipping them, so "TWFu TWFu" yields only three bytes.
TEST(DecodeBase64, StopsAtPaddingBlankOrForeignByte) {
    const Base64Case cases[] = {
        {"", {}},
        {"TWFu", {'M', 'a', 'n'}},
        {"TWE=", {'M', 'a'}},
        {"TQ==", {'M'}},
        {"TWE", {'M', 'a'}},                   // trailing group of three
        {"TQ", {'M'}},                         // trailing group of two gives one byte
        {"TWFuT", {'M', 'a', 'n'}},            // a single last character gives nothing
        {"TWFu TWFu", {'M', 'a', 'n'}},        // ends at the blank
        {"TW\nFu", {'M'}},                     // and at a line feed
        {"TWFu\xC3\xA9TWFu", {'M', 'a', 'n'}}, // and at a byte above 127
        {"+/+/", {0xFB, 0xFF, 0xBF}},          // the last two symbols of the alphabet
        {"AAAA////", {0, 0, 0, 0xFF, 0xFF, 0xFF}},
        {"aGVsbG8gd29ybGQ=", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64(c.text), c.bytes) << c.text;
}

TEST(DecodeBase64, ReplacesTheOutputAndReservesForTheWholeText) {
    std::vector<uint8_t> out = {1, 2, 3, 4, 5};
    DecodeBase64("TQ==", out);
    EXPECT_EQ(out, std::vector<uint8_t>{'M'});
    // Old contents are replaced, not appended to. The reserve is sized from the whole text: 4
    // characters give 4/4*3 + 2 = 5 bytes of capacity, even though one byte is decoded.
    EXPECT_GE(out.capacity(), 4u / 4 * 3 + 2);
}

struct ParseCase {
    const char* text;
    double value;
    int consumed; // characters used
};

// The returned pointer is just past the last character used. "5e-" consumes 3 because the exponent
// sign is taken even with no digits, while "-" alone consumes 1 and gives 0. An overflowing
// exponent gives a value equal to 1e308 within EXPECT_DOUBLE_EQ's tolerance, and a tiny one gives
// 1e-308.
TEST(ParseDouble, ValuesAndStopPositions) {
    const ParseCase cases[] = {
        {"  -1.5e3x", -1500.0, 8},
        {"42", 42.0, 2},
        {"+7", 7.0, 2},
        {"\t 0.25;1", 0.25, 6},
        {"3.", 3.0, 2},
        {".5", 0.5, 2},
        {"1e400", 1e308, 5},
        {"1e-400", 1e-308, 6},
        {"2E+2", 200.0, 4},
        {"5e", 5.0, 2}, // exponent without digits is 0
        {"5e-", 5.0, 3},
        {"12abc", 12.0, 2},
        {"1e99999999999999999999", 1e308, 22},
        {"123456789", 123456789.0, 9},
        {"0.001", 0.001, 5},
        {"", 0.0, 0},
        {"x", 0.0, 0},
        {"-", 0.0, 1}, // no digits: 0, after the sign
        {"  +abc", 0.0, 3},
        {"-.", 0.0, 1},
        {"e5", 0.0, 0},
        {"\n5", 0.0, 0}, // only blanks and tabs are skipped
    };
    for (const auto& c : cases) {
        // The value is preset to -999 so a case that left it untouched would fail; every case
        // writes a result, even "x".
        double value = -999.0;
        const char* end = ParseDouble(c.text, value);
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(end - c.text, c.consumed) << '"' << c.text << '"';
    }
}

// A mantissa of 400 nines overflows to infinity, unlike the huge exponents above, which stay
// finite. A 1 after 400 zeros underflows to exactly 0. Null input returns null and still sets the
// value to 0.
TEST(ParseDouble, SignOfZeroAndOverflowAndNull) {
    double value = 1.0;
    ParseDouble("-0", value);
    EXPECT_TRUE(std::signbit(value));
    ParseDouble(std::string(400, '9').c_str(), value);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
    ParseDouble(("0." + std::string(400, '0') + "1").c_str(), value);
    EXPECT_EQ(value, 0.0);
    value = 3.0;
    EXPECT_EQ(ParseDouble(nullptr, value), nullptr);
    EXPECT_EQ(value, 0.0);
}

TEST(TextRoutines, SpacesAndWords) {
    // Only blank, line feed, carriage return and tab count as space here. Vertical tab and form
    // feed do not, though RemoveWhitespace below strips them.
    for (char c : std::string(" \n\r\t"))
        EXPECT_TRUE(IsSpace(c)) << int(c);
    for (char c : std::string("\v\fa0\0", 5))
        EXPECT_FALSE(IsSpace(c)) << int(c);

    // Words start at 2 ("alpha"), 8 ("beta") and 14 ("gamma"), and the trailing " \r\n" ends at
    // the NUL at 22. SkipWords(n) skips the leading spaces, then n words with the spaces after
    // each, and stops at the end when words run out.
    const char* text = "  alpha beta\t\tgamma \r\n";
    EXPECT_EQ(SkipWhile(text, true), text + 2);
    EXPECT_EQ(SkipWhile(text + 2, false), text + 7);
    EXPECT_EQ(SkipWhile(text + 19, true), text + 22); // stops at the NUL
    EXPECT_EQ(SkipWords(text, 0), text + 2);
    EXPECT_EQ(SkipWords(text, 1), text + 8);
    EXPECT_EQ(SkipWords(text, 2), text + 14);
    EXPECT_EQ(SkipWords(text, 3), text + 22);
    EXPECT_EQ(SkipWords(text, 9), text + 22);
}

TEST(TextRoutines, SplitLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Lines split on line feed only, so carriage returns stay in the lines. A final line feed adds
    // no empty last line, but an empty line before it still counts: "a\n\n" gives "a" and "".
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one\r", "two\r"}},
        {"\n\na\n", {"", "", "a"}},
        {"a\n\n", {"a", ""}},
    };
    for (const auto& c : cases) {
        // The vector starts with "old" so each case shows that SplitLines replaces the contents
        // rather than appending.
        std::vector<std::string> lines = {"old"};
        SplitLines(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(TextRoutines, PrefixAndWhitespace) {
    // Only the text before the first dash is kept, so a leading dash gives an empty prefix.
    EXPECT_EQ(PrefixBeforeDash("en-US"), "en");
    EXPECT_EQ(PrefixBeforeDash("fr"), "fr");
    EXPECT_EQ(PrefixBeforeDash("-x"), "");
    EXPECT_EQ(PrefixBeforeDash("a-b-c"), "a");
    // RemoveWhitespace also removes vertical tab and form feed, but keeps an embedded NUL byte.
    EXPECT_EQ(RemoveWhitespace(" Meridel\tGame\n\v\f\rSaves "), "MeridelGameSaves");
    EXPECT_EQ(RemoveWhitespace(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Files are found by the lower-cased path, and every check that compares paths in any case must
// fold them the same way, whatever locale the program (or a library in it) has set: only ASCII
// letters change, and a UTF-8 sequence keeps its bytes.
TEST(TextRoutines, ToLowerCopyChangesOnlyAsciiLettersWhateverTheLocale) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"Data/Scenes/Intro.XML", "data/scenes/intro.xml"},
        {"/Locations/LIGHTHOUSE/", "/locations/lighthouse/"},
        {"\xC3\x89GLISE", "\xC3\x89glise"}, // É stays as it is
        {"CH\xC3\x82TEAU", "ch\xC3\x82teau"},
    };
    auto check = [&] {
        for (const auto& c : cases)
            EXPECT_EQ(ToLowerCopy(c.text), c.lowered);
    };
    check();
    // The same cases run again under a one-byte Turkish locale, whose case rules for 'I' differ
    // from ASCII. The test is skipped when that locale cannot be built.
    Testing::ScopedTurkishLocale turkish;
    if (!turkish.Active()) GTEST_SKIP() << "localedef could not build a one-byte locale";
    SCOPED_TRACE("tr_TR.ISO-8859-9");
    check();
}

// The result is the difference of the first differing units, with the narrow byte read as a signed
// char. Byte 0xE9 is -0x17, so it never equals U+00E9 and gives 0xE9 + 0x17. When one text ends
// first, its terminating 0 is compared, giving -'t' or 't'.
TEST(WideText, CompareWideToNarrow) {
    struct Case {
        const char16_t* wide;
        const char* narrow;
        int result;
    };
    const Case cases[] = {
        {u"Intro", "Intro", 0},
        {u"", "", 0},
        {u"Intro", "Intra", 'o' - 'a'},
        {u"In", "Intro", -'t'},
        {u"Intro", "In", 't'},
        {u"\u00E9", "\xE9", 0xE9 - (-0x17)}, // a byte from 0x80 up never equals a unit
        {u"\uFFE9", "\xE9", 0xFFE9 + 0x17},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareWideToNarrow(c.wide, c.narrow), c.result) << c.narrow;
    // A null wide text equals an empty narrow one, and a non-empty wide text is greater than a
    // null narrow one.
    EXPECT_EQ(CompareWideToNarrow(nullptr, ""), 0);
    EXPECT_GT(CompareWideToNarrow(u"a", nullptr), 0);
}

// Each byte is widened as a signed char, so 0xE9 becomes 0xFFE9. AppendWidened takes a length and
// keeps an embedded NUL, while a null C string appends nothing.
TEST(WideText, AppendSignExtendsEveryByte) {
    WideString out = u"<";
    AppendAsciiToWide("ab\xE9", out);
    EXPECT_EQ(out, std::u16string(u"<ab\uFFE9"));
    AppendWidened(std::string_view("\0z", 2), out);
    EXPECT_EQ(out, std::u16string(u"<ab\uFFE9\0z", 6));
    AppendAsciiToWide(nullptr, out);
    EXPECT_EQ(out.size(), 6u);

    // A long append after a short one must keep every character, giving 1 + 1000 units ending in
    // 'q'.
    WideString grown;
    AppendAsciiToWide("x", grown);
    const std::string longText(1000, 'q');
    AppendWidened(longText, grown);
    EXPECT_EQ(grown.size(), 1001u);
    EXPECT_EQ(grown.back(), u'q');
}

} // namespace
} // namespace ZYL

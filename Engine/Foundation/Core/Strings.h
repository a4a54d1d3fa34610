// Engine strings: the intern pool behind Symbol, and small text routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

using String = std::string;

// Text in 16-bit units, one unit per code point (see TextConversion.h).
using WideChar = char16_t;
using WideString = std::u16string;

// Interned text: equal texts share one pointer, so symbols compare by pointer.
using Symbol = const char*;

// An interned name against a text: by pointer when the text is that symbol, else by its bytes, in
// line, as names are short and most differ in the first byte.
inline bool SameName(Symbol name, const char* text) {
    if (name == text) return true;
    while (*name == *text) {
        if (*name == '\0') return true;
        ++name;
        ++text;
    }
    return false;
}

// Null or "" give the shared empty string.
Symbol InternString(const char* text);
inline Symbol InternString(const String& text) {
    return InternString(text.c_str());
}
// The symbol of an interned text, or null when none was interned; the pool is left as it was.
Symbol FindInternedString(const char* text);
// Grows by one with every text interned for the first time.
size_t InternedStringCount();
// Frees every pooled copy; called once at shut-down.
void FreeInternPool();

// Four characters packed into 32 bits, most significant first: 'FILF', 'SCEN'.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// A four-character result code; 0 is success.
using ResultCode = uint32_t;

// Byte-wise equality; a null pointer equals only another null pointer.
bool StringEquals(const char* a, const char* b);
// False when both name the same characters, else whether the bytes differ. Null reads as "".
bool StringDiffers(const String& a, const char* b);
// Same length and same bytes.
bool StringRangeEquals(std::string_view a, std::string_view b);

// The four characters of a type tag, most significant byte first ('GAME' gives "GAME").
String TypeTagToString(uint32_t tag);

// Standard base64 up to the end, the first "=" or the first byte outside the alphabet.
// A trailing group of two or three characters gives one or two bytes; a single one nothing.
void DecodeBase64(std::string_view text, std::vector<uint8_t>& out);
std::vector<uint8_t> DecodeBase64(std::string_view text);

// Decimal number with optional sign, fraction and exponent (clamped to 308) after blanks and
// tabs. Returns the first character not used; without digits, 0 and the pointer after the sign.
const char* ParseDouble(const char* text, double& out);

// Blank, line feed, carriage return or tab.
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
// Advances while IsSpace(*p) equals `space`, never past the terminating NUL.
const char* SkipWhile(const char* p, bool space);
// Skips blanks, then `count` times a word and the blanks after it.
const char* SkipWords(const char* p, int count);

// Replaces `lines` with the parts between line feeds; a last part is kept when not empty.
// Carriage returns stay in the parts.
void SplitLines(std::string_view text, std::vector<String>& lines);
// The text before the first "-", all of it when there is none.
String PrefixBeforeDash(std::string_view text);
// Copy without blank, tab, line feed, vertical tab, form feed and carriage return.
String RemoveWhitespace(std::string_view text);
// Copy with the ASCII letters lower-cased and every other byte kept, whatever locale the C library
// was set to: files are found by this form of their path, and a UTF-8 sequence stays whole.
String ToLowerCopy(std::string_view text);

// Compares unit by unit, each 8-bit character taken as signed; the difference of the first
// unequal pair, 0 when equal. Null reads as "".
int CompareWideToNarrow(const WideChar* wide, const char* narrow);
// Append each byte, sign-extended, as one 16-bit unit.
void AppendAsciiToWide(const char* text, WideString& out);
void AppendWidened(std::string_view bytes, WideString& out);

} // namespace ZYL

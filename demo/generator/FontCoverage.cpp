// Checking the demo's texts against the characters of its font.
#include "FontCoverage.h"

#include <cstdio>
#include <optional>

namespace Demo {

namespace {

// The characters of a UTF-8 text; none when it is not UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
        // A stray continuation byte, or any byte from 0xF8 up, gives 0 and fails.
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For example, "é" is C3 A9: 0x03 << 6 | 0x29 = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes past Unicode's end are not UTF-8.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least is indexed by length and holds the smallest code that needs that many bytes. C0 80
        // decodes to 0, which is below 0x80, so it fails.
        if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return std::nullopt;
        out += code;
        i += length;
    }
    return out;
}

} // namespace

std::vector<std::string> MissingCharacters(const std::set<char32_t>& held,
                                           const std::vector<NamedText>& texts) {
    std::vector<std::string> lines;
    for (const NamedText& text : texts) {
        const std::optional<std::u32string> codes = DecodeUtf8(text.text);
        if (!codes) {
            lines.push_back(text.name + " is not UTF-8");
            continue;
        }
        std::set<char32_t> reported;
        for (char32_t code : *codes) {
            // A missing character is reported once per text, but again for every other text that
            // uses it. Characters the font holds are skipped before the reported set is touched.
            if (held.count(code) || !reported.insert(code).second) continue;
            char name[16];
            // At least four hex digits are printed; 16 bytes fit the longest name, U+10FFFF.
            std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
            lines.push_back("the font has no " + std::string(name) + ", used in " + text.name + ": \"" +
                            text.text + "\"");
        }
    }
    return lines;
}

} // namespace Demo

// The demo generator's check of its texts against its font: every character a text uses that the
// font lacks is named, with the text.
#include "demo/generator/FontCoverage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Printable ASCII and the extra characters given.
std::set<char32_t> Font(const std::u32string& extra) {
    // The extra characters go in first and the loop then adds the 95 printable ASCII code points
    // 32 to 126, so an extra that is already ASCII changes nothing.
    std::set<char32_t> held(extra.begin(), extra.end());
    for (char32_t c = 32; c < 127; ++c)
        held.insert(c);
    return held;
}

// Each case gives a font's extra characters, the named texts and the exact lines expected in
// order. An empty list means every character is held. A character is named once per text in its
// order of first use, so "déjà" yields é before à, and again for each later text that uses it. A
// text that is not valid UTF-8 yields one line and no characters, even for an overlong form of
// '/', which the font holds.
TEST(FontCoverage, NamesEachMissingCharacterOnceWithItsText) {
    struct Case {
        const char* what;
        std::u32string extra;
        std::vector<Demo::NamedText> texts;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain ASCII", U"", {{"en [t]a", "Find a wick!"}}, {}},
        {"every letter held", U"éèà«»", {{"fr [t]a", "Succès « à l'été »"}}, {}},
        {"quotes missing, each named once",
         U"è",
         {{"fr [t]a", "Succès « un » « deux »"}},
         {"the font has no U+00AB, used in fr [t]a: \"Succès « un » « deux »\"",
          "the font has no U+00BB, used in fr [t]a: \"Succès « un » « deux »\""}},
        {"named in every text that uses it",
         U"",
         {{"fr [t]a", "à"}, {"en [t]a", "a"}, {"fr [t]b", "déjà"}},
         {"the font has no U+00E0, used in fr [t]a: \"à\"",
          "the font has no U+00E9, used in fr [t]b: \"déjà\"",
          "the font has no U+00E0, used in fr [t]b: \"déjà\""}},
        {"three- and four-byte characters",
         U"’",
         {{"en [t]a", "keeper’s 🕯"}},
         {"the font has no U+1F56F, used in en [t]a: \"keeper’s 🕯\""}},
        {"a cut sequence", U"", {{"fr [t]a", "d\xC3"}}, {"fr [t]a is not UTF-8"}},
        {"a stray continuation byte", U"", {{"fr [t]a", "\x80x"}}, {"fr [t]a is not UTF-8"}},
        {"an overlong form", U"/", {{"fr [t]a", "\xC0\xAF"}}, {"fr [t]a is not UTF-8"}},
        {"a surrogate", U"", {{"fr [t]a", "\xED\xA0\x80"}}, {"fr [t]a is not UTF-8"}},
    };
    // The case's label is printed with any mismatch, so a failure shows which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(Demo::MissingCharacters(Font(c.extra), c.texts), c.lines) << c.what;
}

} // namespace

// Which characters of the demo's texts a font lacks: a label would show nothing in their place.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace Demo {

// A text the game shows (UTF-8), named by where it comes from, such as "fr [labels]greeting".
struct NamedText {
    std::string name;
    std::string text;
};

// A line for each character a text uses that `held` lacks (once per text), naming it as U+00AB
// with the text; a line for a text that is not UTF-8. Empty when the font holds every character.
std::vector<std::string> MissingCharacters(const std::set<char32_t>& held,
                                           const std::vector<NamedText>& texts);

} // namespace Demo

// Numbered format items in translated texts ({0}, {1:i}, {2:f,2}): the scan over the text and
// the formatting of numbers. Labels and the Game's formatted translations share them.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <functional>
#include <string>
#include <string_view>

namespace ZYL {

// Called for each item with its number and its modifier (the text after ":", empty without);
// it appends the argument's text.
using FormatItemAppender = std::function<void(int32_t item, std::string_view modifier, WideString& out)>;

// Copies the text to `out` with every item replaced. False after the fatal report of an item
// that is no number or a negative one; `out` then holds what was copied before it.
bool ExpandFormatItems(std::u16string_view text, const FormatItemAppender& append, WideString& out);

// A number as an item's modifier asks: the kind letter ("g" without modifier), precision 8 (1 for
// "i"), or the precision after a ","; "i" is the value truncated toward zero. Another letter
// than "i", "f" or "g" warns with the argument index first.
void AppendFormattedNumber(double value, std::string_view modifier, int32_t argumentIndex, WideString& out);

} // namespace ZYL

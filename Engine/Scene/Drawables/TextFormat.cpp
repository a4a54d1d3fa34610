// Format items: scanning a text for them and formatting numbers; never throws.
#include "Engine/Scene/Drawables/TextFormat.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/TextConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace ZYL {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The largest precision that still means something for a double, and keeps the text short.
constexpr int MaxPrecision = 40;

} // namespace

// Copies text up to each `{`, parses a decimal item number and an optional `:modifier`, and passes
// them to append; an item without digits or with a negative number returns false with the partial
// output left in out.
bool ExpandFormatItems(std::u16string_view text, const FormatItemAppender& append, WideString& out) {
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find(u'{', position);
        if (open == std::u16string_view::npos) {
            out.append(text.substr(position));
            return true;
        }
        out.append(text.substr(position, open - position));
        size_t at = open + 1;
        bool negative = false;
        // A sign is accepted, but only -0 survives the check below, so `{-0}` is item 0 and `{+3}`
        // is item 3.
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
        if (at >= text.size() || !IsDigit(text[at])) {
            LogError("Argument format item must be a number");
            return false;
        }
        int64_t number = 0;
        // Digits clamp at INT32_MAX, so an overlong number cannot overflow the cast to int32_t.
        for (; at < text.size() && IsDigit(text[at]); ++at)
            number = std::min<int64_t>(number * 10 + (text[at] - u'0'), INT32_MAX);
        if (negative && number != 0) {
            LogError("Numeric format item must be non-negative");
            return false;
        }
        std::string modifier;
        // A modifier runs to the next `}`, or to the end of the text when none follows; `{2:f,3}`
        // gives item 2 with modifier `f,3`.
        if (at < text.size() && text[at] == u':') {
            const size_t close = text.find(u'}', at + 1);
            const size_t end = close == std::u16string_view::npos ? text.size() : close;
            modifier = Utf16ToUtf8(text.substr(at + 1, end - at - 1));
            at = close == std::u16string_view::npos ? text.size() : close + 1;
        } else if (at < text.size() && text[at] == u'}') {
            ++at;
        } else {
            LogWarning("Argument format item must end with `}`");
            // The character after the number counts as the item's end.
            if (at < text.size()) ++at;
        }
        append(static_cast<int32_t>(number), modifier, out);
        position = at;
    }
    return true;
}

// The first letter picks the kind and `,digits` the precision: an empty modifier formats as g with
// precision 8, `f,3` as fixed with 3 decimals, and precision caps at 40.
void AppendFormattedNumber(double value, std::string_view modifier, int32_t argumentIndex, WideString& out) {
    char kind = modifier.empty() ? 'g' : modifier[0];
    int precision = kind == 'i' ? 1 : 8;
    if (modifier.size() > 1 && modifier[1] == ',') {
        precision = 0;
        for (size_t i = 2; i < modifier.size() && modifier[i] >= '0' && modifier[i] <= '9'; ++i)
            precision = std::min(precision * 10 + (modifier[i] - '0'), MaxPrecision);
    }
    precision = std::clamp(precision, 0, MaxPrecision);
    if (kind != 'i' && kind != 'f' && kind != 'g')
        LogWarning("Modifier for number argument is not a number modifier (is `%c`) (arg %i)", kind, argumentIndex);
    std::string text;
    if (kind == 'i') {
        // Out of range and NaN have no integer: clamp them.
        double truncated = std::isnan(value) ? 0.0 : std::trunc(value);
        // The clamp keeps the cast within int64_t range, so 1e300 prints as 9200000000000000000.
        truncated = std::clamp(truncated, -9.2e18, 9.2e18);
        text = std::to_string(static_cast<int64_t>(truncated));
    } else {
        // Letters the formatting library would refuse for a number format as "g".
        if (!std::strchr("aAeEfFgG", kind)) kind = 'g';
        // The precision is argument 0 and the value argument 1: `{1:.{0}g}` with precision 8
        // prints 3.14159265358 as 3.1415927.
        const std::string format = std::string("{1:.{0}") + kind + "}";
        try {
            text = fmt::format(fmt::runtime(format), precision, value);
        } catch (const std::exception&) {
            text = fmt::format("{}", value);
        }
    }
    AppendAsciiToWide(text.c_str(), out);
}

} // namespace ZYL

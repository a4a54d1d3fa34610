// Number and base64 text of saved values.
#include "Engine/Scene/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZYL {

namespace {

// Accepts ASCII digits only, regardless of the C locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the first significant digit sits relative to the decimal point (1 for "5", -2 for "0.005"),
// exponent included; decides between overflow and underflow when the value is out of range.
long DecimalPosition(const char* begin, const char* end, long exponent) {
    long position = 0;
    const char* p = begin;
    while (p < end && (*p == '0')) ++p;
    // Integer digits after the leading zeros each add one place: "12" with exponent 3 gives 5.
    // Otherwise, each zero right after the point takes one place away.
    if (p < end && IsDigit(*p)) {
        while (p < end && IsDigit(*p)) {
            ++position;
            ++p;
        }
        return position + exponent;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p == '0') {
            --position;
            ++p;
        }
    }
    return position + exponent;
}

} // namespace

const char* ParseSavedNumber(const char* text, double& out) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    const char* mantissa = p;
    size_t digits = 0;
    while (IsDigit(*p)) {
        ++p;
        ++digits;
    }
    // The point is taken only when a digit stands on either side of it, so "5." reads 5 and "."
    // alone reads nothing.
    if (*p == '.') {
        const char* afterPoint = p + 1;
        const char* q = afterPoint;
        while (IsDigit(*q)) {
            ++q;
            ++digits;
        }
        if (digits > 0) p = q;
    }
    // With no digits at all the result is 0, and the returned pointer stands after any blanks and
    // sign.
    if (digits == 0) {
        out = 0.0;
        return mantissa;
    }
    const char* mantissaEnd = p;
    long exponent = 0;
    // An `e` is consumed even when no digits follow it, leaving exponent 0.
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool exponentNegative = false;
        if (*p == '-' || *p == '+') {
            exponentNegative = *p == '-';
            ++p;
        }
        while (IsDigit(*p)) {
            // Digits stop adding once the exponent passes 100000, which keeps the long from
            // overflowing. The magnitude is then clamped to 308 either way, so "1e-400" reads as
            // 1e-308 and "1e999" as 1e308.
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (exponent > 308) exponent = 308;
        if (exponentNegative) exponent = -exponent;
    }

    // from_chars wants the digits and the clamped exponent without sign or blanks.
    const size_t mantissaLength = static_cast<size_t>(mantissaEnd - mantissa);
    // A stack buffer serves most numbers; longer mantissas use the string. The 16 spare bytes hold
    // the "e", a sign, up to six digits and the terminator that snprintf writes.
    char small[96];
    std::string large;
    char* buffer = small;
    if (mantissaLength + 16 > sizeof(small)) {
        large.resize(mantissaLength + 16);
        buffer = large.data();
    }
    std::memcpy(buffer, mantissa, mantissaLength);
    size_t length = mantissaLength;
    length += static_cast<size_t>(std::snprintf(buffer + length, 16, "e%ld", exponent));

    double value = 0.0;
    // from_chars ignores the locale. When the value is out of range, DecimalPosition tells
    // overflow from underflow: "5e999" gets exponent 308 and position 1 + 308 > 0, so it reads as
    // infinity. A position at or below 0 gives 0, and any other failure also gives 0.
    const auto result = std::from_chars(buffer, buffer + length, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = DecimalPosition(mantissa, mantissaEnd, exponent) > 0 ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // The sign is applied last, so "-0" reads as negative zero.
    out = negative ? -value : value;
    return p;
}

std::string FormatDisplayNumber(double value) {
    char buffer[SavedNumberBufferSize];
    // %g gives six significant digits for display; this text need not read back exactly.
    const int length = std::snprintf(buffer, sizeof(buffer), "%g", value);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

namespace {

// Numbers below the smallest exponent the reader takes (1e-308) are written as a fraction times
// 1e-308, so that the clamped exponent still reads them back.
size_t FormatTinyNumber(char* buffer, double value) {
    // Each precision writes |value| in scientific form, then rewrites it as "0.", the zeros, the
    // digits and "e-308". The first text that reads back exactly wins. For 1e-320 the exponent is
    // -320, which gives 11 zeros: 0.000000000001e-308.
    for (int precision = 0; precision <= 16; ++precision) {
        char scientific[SavedNumberBufferSize];
        std::snprintf(scientific, sizeof(scientific), "%.*e", precision, std::fabs(value));
        const char* e = std::strchr(scientific, 'e');
        const long exponent = std::strtol(e + 1, nullptr, 10);
        size_t length = 0;
        if (value < 0) buffer[length++] = '-';
        buffer[length++] = '0';
        buffer[length++] = '.';
        for (long zeros = -exponent - 309; zeros > 0; --zeros) buffer[length++] = '0';
        for (const char* d = scientific; d < e; ++d)
            if (IsDigit(*d)) buffer[length++] = *d;
        std::memcpy(buffer + length, "e-308", 6);
        length += 5;
        double back = 0.0;
        ParseSavedNumber(buffer, back);
        if (back == value) return length;
    }
    // When no precision reads back exactly, plain %g is written instead.
    return static_cast<size_t>(std::snprintf(buffer, SavedNumberBufferSize, "%g", value));
}

} // namespace

size_t FormatSavedNumber(char* buffer, double value) {
    // The shortest %g text is kept when it reads back exactly, and infinities and NaN keep it at
    // once. 0.1 stays "0.1".
    int length = std::snprintf(buffer, SavedNumberBufferSize, "%g", value);
    if (!std::isfinite(value)) return static_cast<size_t>(length);
    double back = 0.0;
    ParseSavedNumber(buffer, back);
    if (back == value) return static_cast<size_t>(length);
    // Below 1e-308 the reader's clamped exponent cannot read %g text back: "1e-320" would read as
    // 1e-308. Such tiny values therefore take the fraction form.
    if (value != 0.0 && std::fabs(value) < 1e-308) return FormatTinyNumber(buffer, value);
    // Otherwise the precision grows from 7 until the text reads back. Seventeen significant digits
    // always suffice for a double, so 1/3 ends as 0.33333333333333331.
    for (int precision = 7; precision <= 17; ++precision) {
        length = std::snprintf(buffer, SavedNumberBufferSize, "%.*g", precision, value);
        ParseSavedNumber(buffer, back);
        if (back == value) break;
    }
    return static_cast<size_t>(length);
}

size_t FormatSavedFloat(char* buffer, float value) {
    int length = std::snprintf(buffer, SavedNumberBufferSize, "%g", static_cast<double>(value));
    if (!std::isfinite(value)) return static_cast<size_t>(length);
    double back = 0.0;
    // Each pass checks the current text, narrowed to float, before writing the next precision; 9
    // significant digits are enough for a float.
    for (int precision = 7; precision <= 10; ++precision) {
        ParseSavedNumber(buffer, back);
        if (static_cast<float>(back) == value) break;
        length = std::snprintf(buffer, SavedNumberBufferSize, "%.*g", precision, static_cast<double>(value));
    }
    return static_cast<size_t>(length);
}

void DecodeSavedBase64(const char* text, std::string& out) {
    out.clear();
    const size_t length = std::strlen(text);
    // Four characters give three bytes, and the extra room covers a partial group.
    out.reserve(length / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else break;
        group = (group << 6) | static_cast<uint32_t>(value);
        // Each full group of four 6-bit values yields three bytes, highest first.
        if (++count == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xFF));
            out.push_back(static_cast<char>((group >> 8) & 0xFF));
            out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            count = 0;
        }
    }
    // A tail of two characters holds 12 bits and yields one byte from the top 8, while three
    // characters hold 18 bits and yield two. For values 19 and 16 the group is 19 × 64 + 16 =
    // 1232, and 1232 >> 4 = 77. A single leftover character yields nothing.
    if (count == 2) {
        out.push_back(static_cast<char>((group >> 4) & 0xFF));
    } else if (count == 3) {
        out.push_back(static_cast<char>((group >> 10) & 0xFF));
        out.push_back(static_cast<char>((group >> 2) & 0xFF));
    }
}

} // namespace ZYL

// Number text of saved values and of display text.
#include "Engine/Scene/Model/ValueText.h"

#include "Engine/Foundation/Core/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZYL {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the first significant digit sits relative to the decimal point (1 for "5", -2 for "0.005"),
// exponent included; decides between overflow and underflow when the value is out of range.
long DecimalPosition(const char* begin, const char* end, long exponent) {
    long position = 0;
    const char* p = begin;
    while (p < end && (*p == '0'))
        ++p;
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
    // ParseDouble decides what text is a number; only the value is computed anew, rounded correctly.
    double summed = 0.0;
    const char* end = ParseDouble(text, summed);
    out = summed;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    const char* mantissa = p;
    if (end <= mantissa) return end;
    while (p < end && (IsDigit(*p) || *p == '.'))
        ++p;
    const char* mantissaEnd = p;
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponentNegative = false;
        if (p < end && (*p == '-' || *p == '+')) exponentNegative = *p++ == '-';
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (exponent > 308) exponent = 308;
        if (exponentNegative) exponent = -exponent;
    }
    if (p != end) return end;

    // from_chars wants the digits and the clamped exponent without sign or blanks.
    const size_t mantissaLength = static_cast<size_t>(mantissaEnd - mantissa);
    char small[96];
    std::string large;
    char* buffer = small;
    if (mantissaLength + 16 > sizeof(small)) {
        large.resize(mantissaLength + 16);
        buffer = large.data();
    }
    std::memcpy(buffer, mantissa, mantissaLength);
    size_t length = mantissaLength;
    buffer[length++] = 'e';
    length = static_cast<size_t>(std::to_chars(buffer + length, buffer + length + 15, exponent).ptr - buffer);

    double value = 0.0;
    const auto result = std::from_chars(buffer, buffer + length, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = DecimalPosition(mantissa, mantissaEnd, exponent) > 0 ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc() || result.ptr != buffer + length) {
        return end;
    }
    out = negative ? -value : value;
    return end;
}

std::string FormatDisplayNumber(double value) {
    char buffer[SavedNumberBufferSize];
    const int length = std::snprintf(buffer, sizeof(buffer), "%g", value);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

namespace {

// Numbers below the smallest exponent the reader takes (1e-308) are written as a fraction times
// 1e-308, so that the clamped exponent still reads them back.
size_t FormatTinyNumber(char* buffer, double value) {
    for (int precision = 0; precision <= 16; ++precision) {
        char scientific[SavedNumberBufferSize];
        std::snprintf(scientific, sizeof(scientific), "%.*e", precision, std::fabs(value));
        const char* e = std::strchr(scientific, 'e');
        const long exponent = std::strtol(e + 1, nullptr, 10);
        size_t length = 0;
        if (value < 0) buffer[length++] = '-';
        buffer[length++] = '0';
        buffer[length++] = '.';
        for (long zeros = -exponent - 309; zeros > 0; --zeros)
            buffer[length++] = '0';
        for (const char* d = scientific; d < e; ++d)
            if (IsDigit(*d)) buffer[length++] = *d;
        std::memcpy(buffer + length, "e-308", 6);
        length += 5;
        double back = 0.0;
        ParseSavedNumber(buffer, back);
        if (back == value) return length;
    }
    return static_cast<size_t>(std::snprintf(buffer, SavedNumberBufferSize, "%g", value));
}

} // namespace

namespace {

// An infinity is written as a number that overflows again when read; "inf" would read as 0.
size_t FormatInfinity(char* buffer, bool negative) {
    const char* text = negative ? "-9e+308" : "9e+308";
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return std::strlen(text);
}

} // namespace

namespace {

// The significant digits of the shortest text that reads back to the value.
template <class T> int ShortestDigits(T value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = text; p < result.ptr && *p != 'e'; ++p)
        digits += IsDigit(*p);
    return digits;
}

template <class T> bool ReadsBack(const char* text, T value) {
    double back = 0.0;
    ParseSavedNumber(text, back);
    return static_cast<T>(back) == value;
}

} // namespace

namespace {

// "%.*g" of the value (to_chars with a precision is defined as printf's conversion, and quicker).
template <class T> size_t FormatG(char* buffer, T value, int precision) {
    const auto result = std::to_chars(buffer, buffer + SavedNumberBufferSize - 1, static_cast<double>(value),
                                      std::chars_format::general, precision);
    *result.ptr = '\0';
    return static_cast<size_t>(result.ptr - buffer);
}

// Six significant digits when those read back (nearly every value a game stores), otherwise the
// fewest that do.
template <class T> size_t FormatExact(char* buffer, T value, int maxPrecision) {
    size_t length = 0;
    for (int precision = std::max(ShortestDigits(value), 6); precision <= maxPrecision; ++precision) {
        length = FormatG(buffer, value, precision);
        if (ReadsBack(buffer, value)) break;
    }
    return length;
}

} // namespace

size_t FormatSavedNumber(char* buffer, double value) {
    if (std::isinf(value)) return FormatInfinity(buffer, value < 0);
    if (std::isnan(value)) return FormatG(buffer, value, 6);
    if (value != 0.0 && std::fabs(value) < 1e-308) return FormatTinyNumber(buffer, value);
    return FormatExact(buffer, value, 17);
}

size_t FormatSavedFloat(char* buffer, float value) {
    if (std::isinf(value)) return FormatInfinity(buffer, value < 0);
    if (std::isnan(value)) return FormatG(buffer, value, 6);
    return FormatExact(buffer, value, 9);
}

} // namespace ZYL

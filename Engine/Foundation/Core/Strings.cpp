// The intern pool and the engine's text routines.
#include "Engine/Foundation/Core/Strings.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace ZYL {

namespace {

// strcmp orders by unsigned bytes.
struct UnsignedLess {
    using is_transparent = void;
    // Compares the texts, not the pointers, so a lookup with any buffer holding the same
    // characters finds the pooled copy.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Never destroyed: symbols stay valid while static destructors run at exit.
std::set<const char*, UnsignedLess>& InternPool() {
    static auto* pool = new std::set<const char*, UnsignedLess>();
    return *pool;
}

// Every null or empty input maps to this one address; it is never put in the pool, so
// InternedStringCount does not count it and FreeInternPool does not delete it.
const char EmptySymbol[] = "";

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C library's isspace in the "C" locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// -1 for bytes outside the alphabet, bytes above 127 included, whatever the locale.
constexpr int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Doubling growth, at least 8 units, so appending byte runs stays amortised.
void ReserveForAppend(WideString& out, size_t extra) {
    const size_t needed = out.size() + extra;
    if (needed <= out.capacity()) return;
    // Example: size 10, capacity 10 and 3 more units give needed 13, and the start is max(8, 20) =
    // 20, which is enough.
    size_t capacity = std::max<size_t>(8, out.capacity() * 2);
    while (capacity < needed)
        capacity *= 2;
    out.reserve(capacity);
}

} // namespace

Symbol InternString(const char* text) {
    if (!text || !*text) return EmptySymbol;
    auto& pool = InternPool();
    // On a miss the text is copied with its NUL, and the pool owns the copy until FreeInternPool.
    auto found = pool.find(text);
    if (found != pool.end()) return *found;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    pool.insert(copy);
    return copy;
}

Symbol FindInternedString(const char* text) {
    if (!text || !*text) return EmptySymbol;
    auto& pool = InternPool();
    const auto found = pool.find(text);
    // Null here, unlike InternString, so a caller can tell "never interned" from the empty symbol.
    return found != pool.end() ? *found : nullptr;
}

size_t InternedStringCount() {
    return InternPool().size();
}

void FreeInternPool() {
    auto& pool = InternPool();
    // After this, every symbol handed out earlier (except the empty one) dangles; the cleared pool
    // can be filled again.
    for (const char* text : pool)
        delete[] text;
    pool.clear();
}

bool StringEquals(const char* a, const char* b) {
    // Also covers two null pointers, which count as equal.
    if (a == b) return true;
    if (!a || !b) return false;
    return std::strcmp(a, b) == 0;
}

bool StringDiffers(const String& a, const char* b) {
    if (a.c_str() == b) return false;
    return std::string_view(a) != std::string_view(b ? b : "");
}

bool StringRangeEquals(std::string_view a, std::string_view b) {
    return a == b;
}

String TypeTagToString(uint32_t tag) {
    // Each char() keeps only the low byte of the shifted value, so 0x41424344 gives "ABCD".
    return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

void DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    // Four characters give three bytes; the 2 covers a trailing partial group.
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int value = Base64Value(static_cast<unsigned char>(c));
        if (value < 0) break;
        // Each character adds 6 bits; after four, the 24 bits are sent out high byte first.
        group = (group << 6) | uint32_t(value);
        if (++count == 4) {
            out.push_back(uint8_t(group >> 16));
            out.push_back(uint8_t(group >> 8));
            out.push_back(uint8_t(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, three hold 18; the low 4 or 2 bits are padding. "TQ" gives 19 *
    // 64 + 16 = 1232, and 1232 >> 4 = 77.
    if (count == 2) {
        out.push_back(uint8_t(group >> 4));
    } else if (count == 3) {
        out.push_back(uint8_t(group >> 10));
        out.push_back(uint8_t(group >> 2));
    }
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    DecodeBase64(text, out);
    return out;
}

const char* ParseDouble(const char* text, double& out) {
    out = 0.0;
    if (!text) return text;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    const char* afterSign = p;

    double value = 0.0;
    bool anyDigit = false;
    // Whole part first, then each fraction digit divided by a growing power of ten: "12.5" gives
    // 12, then 12 + 5 / 10.
    for (; IsDigit(*p); ++p, anyDigit = true)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        ++p;
        double divisor = 1.0;
        for (; IsDigit(*p); ++p, anyDigit = true) {
            divisor *= 10.0;
            value += (*p - '0') / divisor;
        }
    }
    // A lone sign or "." uses nothing past the sign, and out stays 0.
    if (!anyDigit) return afterSign;

    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') negativeExponent = *p++ == '-';
        int exponent = 0;
        for (; IsDigit(*p); ++p) {
            // Stop growing well before int overflow; anything this large clamps anyway.
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        }
        exponent = std::min(exponent, 308);
        double scale = 1.0;
        // Built in large steps to keep the loop short: exponent 123 takes 1e50 twice, 1e8 twice,
        // then 10 seven times.
        for (; exponent >= 50; exponent -= 50)
            scale *= 1e50;
        for (; exponent >= 8; exponent -= 8)
            scale *= 1e8;
        for (; exponent > 0; --exponent)
            scale *= 10.0;
        value = negativeExponent ? value / scale : value * scale;
    }
    out = negative ? -value : value;
    return p;
}

const char* SkipWhile(const char* p, bool space) {
    if (!p) return p;
    while (*p && IsSpace(*p) == space)
        ++p;
    return p;
}

const char* SkipWords(const char* p, int count) {
    p = SkipWhile(p, true);
    // Each round skips one run of non-space and the space after it, so SkipWords("  ab cd ef", 2)
    // points at "ef".
    for (int i = 0; i < count; ++i)
        p = SkipWhile(SkipWhile(p, false), true);
    return p;
}

void SplitLines(std::string_view text, std::vector<String>& lines) {
    lines.clear();
    size_t start = 0;
    // Each line feed ends a part, so empty parts between consecutive feeds are kept: "a\n\nb\n"
    // gives "a", "", "b".
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
}

String PrefixBeforeDash(std::string_view text) {
    return String(text.substr(0, text.find('-')));
}

String RemoveWhitespace(std::string_view text) {
    String out;
    out.reserve(text.size());
    for (char c : text) {
        if (!IsCSpace(c)) out.push_back(c);
    }
    return out;
}

String ToLowerCopy(std::string_view text) {
    String out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

int CompareWideToNarrow(const WideChar* wide, const char* narrow) {
    if (!wide) wide = u"";
    if (!narrow) narrow = "";
    for (;; ++wide, ++narrow) {
        const int w = *wide;
        const int n = static_cast<signed char>(*narrow);
        if (w != n) return w - n;
        if (w == 0) return 0;
    }
}

void AppendWidened(std::string_view bytes, WideString& out) {
    ReserveForAppend(out, bytes.size());
    for (char c : bytes)
        out.push_back(WideChar(static_cast<int16_t>(static_cast<signed char>(c))));
}

void AppendAsciiToWide(const char* text, WideString& out) {
    if (text) AppendWidened(text, out);
}

} // namespace ZYL

// UTF-8 decoding into 16-bit units and encoding of single code points.
#include "Engine/Foundation/Core/TextConversion.h"

namespace ZYL {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

// Continuation bytes have the bit pattern 10xxxxxx, which is the range 0x80-0xBF.
constexpr bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one sequence at text[i], which is below `size`, and moves i past it. Returns the
// code point, or -1 for a malformed sequence. Lead bytes F8-FD keep the old five- and six-byte
// forms so that their (too large) code points are skipped as a whole.
int64_t DecodeOne(const unsigned char* text, size_t size, size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    // 0xFF00 | 0xFE gives U+FFFE and 0xFF00 | 0xFF gives U+FFFF, the inverse of the single bytes
    // EncodeUtf8 writes for them.
    if (lead == 0xFE || lead == 0xFF) return 0xFF00 | lead;
    // A continuation byte in lead position (0x80-0xBF) is malformed on its own.
    if (lead < 0xC0) return -1;

    int extra;
    int64_t codePoint;
    // The lead gives the count of continuation bytes and the payload bits; 0xE2, for example,
    // means 2 more bytes and starts with 0x02.
    if (lead < 0xE0) {
        extra = 1, codePoint = lead & 0x1F;
    } else if (lead < 0xF0) {
        extra = 2, codePoint = lead & 0x0F;
    } else if (lead < 0xF8) {
        extra = 3, codePoint = lead & 0x07;
    } else if (lead < 0xFC) {
        extra = 4, codePoint = lead & 0x03;
    } else {
        extra = 5, codePoint = lead & 0x01;
    }
    for (int k = 0; k < extra; ++k) {
        // On a missing or wrong byte, i stays on that byte, so the caller decodes it afresh as the
        // start of the next sequence.
        if (i >= size || !IsContinuation(text[i])) return -1;
        codePoint = (codePoint << 6) | (text[i++] & 0x3F);
    }
    static constexpr int64_t smallestOfLength[] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    // This rejects overlong forms: C0 80 decodes to 0, below 0x80. E2 82 AC gives (0x02 << 12) |
    // (0x02 << 6) | 0x2C = 0x20AC, at least 0x800, so it is kept.
    if (codePoint < smallestOfLength[extra]) return -1;
    return codePoint;
}

void AppendUtf8Decoded(const unsigned char* text, size_t size, WideString& out) {
    // Each input byte yields at most one unit, so this reservation covers the whole output.
    out.reserve(out.size() + size);
    size_t i = 0;
    while (i < size) {
        if (text[i] < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        const int64_t codePoint = DecodeOne(text, size, i);
        // One U+FFFD stands for the whole bad sequence. Code points above U+10FFFF (five- and
        // six-byte forms) add nothing, and U+1F600 keeps only its low bits, 0xF600.
        if (codePoint < 0) {
            out.push_back(ReplacementCharacter);
        } else if (codePoint <= 0x10FFFF) {
            out.push_back(char16_t(codePoint & 0xFFFF));
        }
    }
}

} // namespace

WideString Utf8ToUtf16(std::string_view text) {
    WideString out;
    AppendUtf8Decoded(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    return out;
}

WideString Utf8ToUtf16(const char* text) {
    // A null pointer converts as an empty string.
    return Utf8ToUtf16(std::string_view(text ? text : ""));
}

int Utf8EncodedLength(int32_t codePoint) {
    if (codePoint < 0) return 0;
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    // This check comes after the two-byte range and before the three-byte one, so only these two
    // code points get the single-byte form.
    if (codePoint == 0xFFFE || codePoint == 0xFFFF) return 1;
    if (codePoint < 0x10000) return 3;
    if (codePoint < 0x110000) return 4;
    return 0;
}

int EncodeUtf8(int32_t codePoint, char* out) {
    const int length = Utf8EncodedLength(codePoint);
    const uint32_t c = uint32_t(codePoint);
    switch (length) {
    case 1:
        out[0] = char(c & 0xFF); // also 0xFE and 0xFF for U+FFFE and U+FFFF
        break;
    case 2:
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        break;
    case 3:
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        break;
    case 4:
        out[0] = char(0xF0 | (c >> 18));
        out[1] = char(0x80 | ((c >> 12) & 0x3F));
        out[2] = char(0x80 | ((c >> 6) & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
        break;
    // A length of 0 writes nothing.
    default:
        break;
    }
    return length;
}

void EncodeUtf8(int32_t codePoint, String& out) {
    char bytes[4];
    // Only the bytes EncodeUtf8 wrote are appended, so nothing is added for an unencodable code
    // point.
    out.append(bytes, size_t(EncodeUtf8(codePoint, bytes)));
}

String Utf16ToUtf8(std::u16string_view text) {
    String out;
    // The input size is a lower bound: each unit gives at least one byte.
    out.reserve(text.size());
    char bytes[4];
    for (char16_t unit : text) {
        if (unit < 0x80) {
            out.push_back(char(unit));
        } else {
            // A lone surrogate such as 0xD800 is encoded as three bytes on its own, and unit
            // 0xFFFE becomes the single byte 0xFE.
            out.append(bytes, size_t(EncodeUtf8(unit, bytes)));
        }
    }
    return out;
}

String Utf16ToUtf8(const WideChar* text) {
    return Utf16ToUtf8(std::u16string_view(text ? text : u""));
}

} // namespace ZYL

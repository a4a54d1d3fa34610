// UTF-8 and UTF-16 conversion: one 16-bit unit per code point, never surrogate pairs.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstdint>

namespace ZYL {

// Code points above U+FFFF keep their low 16 bits; those above U+10FFFF are dropped.
// U+FFFE and U+FFFF are read back from the single bytes 0xFE and 0xFF that EncodeUtf8 writes.
// A malformed or truncated sequence gives U+FFFD and decoding goes on after it; an overlong
// form counts as malformed. Nothing past the end of the input is ever read.
WideString Utf8ToUtf16(const char* text);
WideString Utf8ToUtf16(std::string_view text);
inline WideString Utf8ToUtf16(const String& text) {
    return Utf8ToUtf16(std::string_view(text));
}

// Every unit on its own, surrogates included.
String Utf16ToUtf8(const WideChar* text);
String Utf16ToUtf8(std::u16string_view text);
inline String Utf16ToUtf8(const WideString& text) {
    return Utf16ToUtf8(std::u16string_view(text));
}

// Bytes EncodeUtf8 writes for the code point: 0 for negative ones and those above U+10FFFF.
int Utf8EncodedLength(int32_t codePoint);
// Writes at most 4 bytes to `out` and returns their count. U+FFFE and U+FFFF are the single
// bytes 0xFE and 0xFF.
int EncodeUtf8(int32_t codePoint, char* out);
void EncodeUtf8(int32_t codePoint, String& out);

} // namespace ZYL

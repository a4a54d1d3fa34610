// Engine strings: the intern pool behind Symbol, and small text routines.
#pragma once

#include <cstdint>
#include <string>

namespace ZYL {

using String = std::string;

// Interned text: equal texts share one pointer, so symbols compare by pointer.
using Symbol = const char*;

// Null or "" give the shared empty string.
Symbol InternString(const char* text);
inline Symbol InternString(const String& text) { return InternString(text.c_str()); }
// Frees every pooled copy; called once at shut-down.
void FreeInternPool();

// Four characters packed into 32 bits, most significant first: 'FILF', 'SCEN'.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// A four-character result code; 0 is success.
using ResultCode = uint32_t;

} // namespace ZYL

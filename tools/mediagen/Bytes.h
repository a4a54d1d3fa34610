// Byte strings, 8-bit colours and little-endian writing shared by the media encoders.
#pragma once

#include <cstdint>
#include <vector>

namespace ZYL::MediaGen {

using Bytes = std::vector<uint8_t>;

struct Rgba {
    uint8_t r, g, b, a;
};

inline void PutLE16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void PutLE32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace ZYL::MediaGen

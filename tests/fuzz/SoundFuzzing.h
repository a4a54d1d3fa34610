// Drives one sound decoder over a file held in memory as the mixer does: open, read to the end
// in mixer-sized pieces, seek and read again.
#pragma once

#include "Engine/Foundation/Sound/SoundDecoder.h"

#include <SDL2/SDL_rwops.h>

#include <cstddef>
#include <cstdint>

namespace ZYL::Fuzz {

inline void PlaySound(SoundSystem::SoundDecoder& decoder, const uint8_t* data, size_t size) {
    if (!decoder.Open(SDL_RWFromConstMem(data, int(size)), "fuzz")) {
        decoder.Close();
        return;
    }
    int16_t buffer[4096];
    // A claimed length far beyond the bytes must not make the decoder run on for ever.
    constexpr uint32_t ValueLimit = 1u << 21;
    uint32_t total = 0;
    while (total < ValueLimit) {
        const uint32_t got = decoder.Read(buffer, 4096);
        total += got;
        if (got < 4096) break;
    }
    const uint32_t length = decoder.GetLength();
    for (uint32_t position : {length / 2, length ? length - 1 : 0u, 1u, 0u}) {
        decoder.Seek(position);
        decoder.Read(buffer, 1000);
    }
    decoder.Close();
}

} // namespace ZYL::Fuzz

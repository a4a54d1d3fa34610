// The cursor reader on any bytes: ".cur", ".ico" and the first frame of ".ani" files.
#include "Engine/Foundation/Core/SDLAdditions.h"
#include "fuzz/FuzzSupport.h"

#include <SDL2/SDL_surface.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int hotX = 0, hotY = 0;
    SDL_Surface* surface = ZYL::DecodeCursorImage(data, size, hotX, hotY);
    if (!surface) return 0;
    // The surface must hold every row it claims.
    volatile uint8_t sum = 0;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        sum = uint8_t(sum + pixels[size_t(y) * size_t(surface->pitch) + size_t(surface->w) * 4 - 1]);
    if (hotX < 0 || hotY < 0 || hotX >= surface->w || hotY >= surface->h) __builtin_trap();
    SDL_FreeSurface(surface);
    return 0;
}

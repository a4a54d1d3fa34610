// The system-cursor operations used when the game switches between hardware and drawn cursors.
#include "Engine/Foundation/Render/Renderer.h"

#include <SDL.h>

namespace ZYL {

void HideSystemCursor(void*) {
    SDL_ShowCursor(SDL_DISABLE);
}

void ResetHardwareCursor() {
    if (TheRenderer) TheRenderer->currentHardwareCursor = nullptr;
    SDL_ShowCursor(SDL_DISABLE);
}

} // namespace ZYL

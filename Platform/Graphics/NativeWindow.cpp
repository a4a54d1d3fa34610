// The operating system's handle of an SDL window, through SDL's window-manager information.
#include "Platform/Graphics/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace ZYL::Gfx {

void* GetNativeWindowHandle(SDL_Window* window) {
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return nullptr;
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return reinterpret_cast<void*>(uintptr_t(info.info.x11.window));
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
        return info.info.wl.surface;
#endif
    default:
        return nullptr;
    }
}

} // namespace ZYL::Gfx

// The operating system's handle of an SDL window.
#pragma once

struct SDL_Window;

namespace ZYL::Gfx {

// The native window (an X11 window id on X11), or null when SDL cannot tell.
void* GetNativeWindowHandle(SDL_Window* window);

} // namespace ZYL::Gfx

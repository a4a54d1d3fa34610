// The operating system's side of an SDL window: its handle, its real size and its fullscreen switch.
#pragma once

struct SDL_Window;

namespace ZYL::Gfx {

// The native window (an X11 window id on X11), or null when SDL cannot tell.
void* GetNativeWindowHandle(SDL_Window* window);

// The window's drawable size in pixels as the window system has it now. SDL's own size can run
// ahead of it: it takes the display's size as soon as fullscreen is asked for.
void GetDrawableSize(SDL_Window* window, int& width, int& height);

// Switches between desktop fullscreen (input grabbed) and windowed. A fullscreen window is made to
// cover its display also where no window manager does that.
void SetWindowFullscreen(SDL_Window* window, bool fullscreen);

// Makes a window that was created fullscreen cover its display (see SetWindowFullscreen).
void CoverDisplayWhenFullscreen(SDL_Window* window);

// Sets the windowed size (kept for later while fullscreen) and gives a window manager a moment to
// apply it, so that the drawable size read next is the new one.
void SetWindowClientSize(SDL_Window* window, int width, int height);

} // namespace ZYL::Gfx

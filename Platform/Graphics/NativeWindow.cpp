// The operating system's side of an SDL window: its handle, its real size and its fullscreen switch.
#include "Platform/Graphics/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdint>

namespace ZYL::Gfx {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// How long a size change may take a window manager before the caller goes on with what there is.
constexpr Uint32 WindowManagerWaitMs = 100;

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

bool GetX11Window(SDL_Window* window, X11Window& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out = {info.info.x11.display, info.info.x11.window};
    return out.display && out.window;
}

bool ReadSize(const X11Window& x, int& width, int& height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// A running window manager announces itself on the root window.
bool HasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

// Window managers apply sizes asynchronously: give them a moment, so that the size read next is
// the one asked for. Without a window manager the server has applied it by the first check.
void WaitForSize(const X11Window& x, int width, int height) {
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        XSync(x.display, False);
        int current = 0, currentHeight = 0;
        if (!ReadSize(x, current, currentHeight) || (current == width && currentHeight == height)) return;
        if (SDL_GetTicks() - start >= WindowManagerWaitMs) return;
        SDL_Delay(5);
    }
}
#endif

} // namespace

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

void GetDrawableSize(SDL_Window* window, int& width, int& height) {
    width = height = 0;
    if (!window) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (GetX11Window(window, x) && ReadSize(x, width, height)) return;
#endif
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(window, &width, &height);
    else
        SDL_GetWindowSize(window, &width, &height);
}

void SetWindowFullscreen(SDL_Window* window, bool fullscreen) {
    if (!window) return;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowGrab(window, fullscreen ? SDL_TRUE : SDL_FALSE);
    CoverDisplayWhenFullscreen(window);
}

void CoverDisplayWhenFullscreen(SDL_Window* window) {
    if (!window ||
        (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    SDL_Rect bounds;
    if (!GetX11Window(window, x) || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
        return;
    if (!HasWindowManager(x.display)) {
        // The fullscreen request is a message to a window manager; without one the window would
        // keep its windowed size while SDL already reports the display's.
        XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
        XRaiseWindow(x.display, x.window);
    }
    WaitForSize(x, bounds.w, bounds.h);
#endif
}

void SetWindowClientSize(SDL_Window* window, int width, int height) {
    if (!window) return;
    SDL_SetWindowSize(window, width, height);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (GetX11Window(window, x)) WaitForSize(x, width, height);
#endif
}

} // namespace ZYL::Gfx

// Writes a PNG of one X11 window (the game's, found by its id), for headless runs of the demo.
// Usage: demo_screenshot [--pointer] <window id, or "root" for the whole screen> <output.png>
// With --pointer the X pointer's picture is laid over the window's pixels where it shows, as a
// screen capture with the pointer has it: XGetImage alone never contains the pointer.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Blends the current pointer picture (premultiplied ARGB, placed by its hot spot) into the RGB
// pixels of `window`; false when the server cannot tell the pointer's picture.
bool CompositePointer(Display* display, Window window, std::vector<unsigned char>& rgb, int width,
                      int height) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase) ||
        !XFixesQueryVersion(display, &major, &minor) || major < 1)
        return false;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor) return false;
    // The pointer's place is on the root window; the window's pixels start at its own origin there.
    int originX = 0, originY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
    const int left = cursor->x - cursor->xhot - originX, top = cursor->y - cursor->yhot - originY;
    for (int y = 0; y < cursor->height; ++y)
        for (int x = 0; x < cursor->width; ++x) {
            const int wx = left + x, wy = top + y;
            if (wx < 0 || wy < 0 || wx >= width || wy >= height) continue;
            // Each pixel is an unsigned long holding 32 bits of ARGB.
            const unsigned long argb = cursor->pixels[size_t(y) * cursor->width + size_t(x)];
            const unsigned alpha = (argb >> 24) & 0xff;
            unsigned char* out = &rgb[(size_t(wy) * size_t(width) + size_t(wx)) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned source = (argb >> (16 - 8 * channel)) & 0xff;
                out[channel] =
                    static_cast<unsigned char>(std::min(255u, source + out[channel] * (255 - alpha) / 255));
            }
        }
    XFree(cursor);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool pointer = argc == 4 && std::strcmp(argv[1], "--pointer") == 0;
    if (argc != 3 && !pointer) {
        std::fprintf(stderr, "usage: demo_screenshot [--pointer] <window id> <output.png>\n");
        return 2;
    }
    const char* which = argv[argc - 2];
    const char* output = argv[argc - 1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "demo_screenshot: no X display\n");
        return 1;
    }
    const Window window = std::string(which) == "root" ? DefaultRootWindow(display)
                                                       : static_cast<Window>(std::strtoul(which, nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "demo_screenshot: no window %s\n", which);
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "demo_screenshot: could not read the window\n");
        return 1;
    }
    std::vector<unsigned char> rgb(size_t(image->width) * size_t(image->height) * 3);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(size_t(y) * size_t(image->width) + size_t(x)) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    if (pointer && !CompositePointer(display, window, rgb, image->width, image->height)) {
        std::fprintf(stderr, "demo_screenshot: the X server does not tell the pointer's picture (XFixes)\n");
        XDestroyImage(image);
        XCloseDisplay(display);
        return 1;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = unsigned(image->width);
    png.height = unsigned(image->height);
    png.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&png, output, 0, rgb.data(), 0, nullptr) != 0;
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!written) {
        std::fprintf(stderr, "demo_screenshot: could not write %s\n", output);
        return 1;
    }
    return 0;
}

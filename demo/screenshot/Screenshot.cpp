// Writes a PNG of one X11 window (the game's, found by its id), for headless runs of the demo.
// Usage: demo_screenshot <window id, or "root" for the whole screen> <output.png>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_screenshot <window id> <output.png>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "demo_screenshot: no X display\n");
        return 1;
    }
    const std::string which = argv[1];
    const Window window = which == "root" ? DefaultRootWindow(display) : static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "demo_screenshot: no window %s\n", argv[1]);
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
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = unsigned(image->width);
    png.height = unsigned(image->height);
    png.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&png, argv[2], 0, rgb.data(), 0, nullptr) != 0;
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!written) {
        std::fprintf(stderr, "demo_screenshot: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// The demo painter; its pictures leave as PNG through the media generator library.
#include "Canvas.h"

#include "tools/mediagen/Png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Demo {

// Skips one leading '#' and reads the rest as hex, splitting the low 24 bits into red, green and
// blue bytes. For example, "#ff8000" gives r 1, g 128/255 ≈ 0.502 and b 0. Text with no hex digits
// gives black, because strtoul then returns 0.
Rgba Hex(const char* text, float alpha) {
    const unsigned long value = std::strtoul(text + (*text == '#'), nullptr, 16);
    return {((value >> 16) & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, (value & 255) / 255.0f, alpha};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height)
    : width(width), height(height), pixels(size_t(width) * size_t(height), Rgba{0, 0, 0, 0}) {}

// Source-over compositing with unpremultiplied colour: the new alpha is a + d.a·(1 − a), and each
// channel is the alpha-weighted mix divided by it. A colour of alpha 0.5 over an empty pixel gives
// alpha 0.5 and exactly that colour, not a darkened one. Points off the canvas are ignored, so
// every shape below may run past the edges.
void Canvas::Blend(int x, int y, const Rgba& color, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Rgba& d = pixels[size_t(y) * size_t(width) + size_t(x)];
    const float a = std::clamp(color.a * coverage, 0.0f, 1.0f);
    const float out = a + d.a * (1.0f - a);
    // Both alphas are zero: the pixel stays as it is rather than dividing by zero.
    if (out <= 0.0f) return;
    d.r = (color.r * a + d.r * d.a * (1.0f - a)) / out;
    d.g = (color.g * a + d.g * d.a * (1.0f - a)) / out;
    d.b = (color.b * a + d.b * d.a * (1.0f - a)) / out;
    d.a = out;
}

void Canvas::VerticalGradient(float y0, float y1, const Rgba& top, const Rgba& bottom) {
    // Rows run from y0 truncated (at least 0) up to, but not including, ceil(y1) (at most the
    // height). With y0 0 and y1 100, row 50 gets t 0.5. The span is floored at 1 so a zero-height
    // band never divides by zero. Rows are blended, so a translucent gradient tints what is
    // already there.
    for (int y = std::max(0, int(y0)); y < std::min(height, int(std::ceil(y1))); ++y) {
        const Rgba c = Mix(top, bottom, (y - y0) / std::max(1.0f, y1 - y0));
        for (int x = 0; x < width; ++x)
            Blend(x, y, c);
    }
}

void Canvas::Rect(float x0, float y0, float x1, float y1, const Rgba& color) {
    // Drawn through Polygon, so fractional edges get partial coverage.
    Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color);
}

void Canvas::Circle(float cx, float cy, float radius, const Rgba& color) {
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            // Coverage falls from 1 to 0 across one pixel around the edge: full where the pixel
            // centre is within radius − 0.5, none beyond radius + 0.5. The loop box is widened by
            // one pixel so it reaches that soft rim.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Blend(x, y, color, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Ring(float cx, float cy, float radius, float thickness, const Rgba& color) {
    for (int y = int(cy - radius - thickness); y <= int(cy + radius + thickness); ++y)
        for (int x = int(cx - radius - thickness); x <= int(cx + radius + thickness); ++x) {
            // Coverage is full where the centre lies within thickness/2 − 0.5 of the circle's
            // line. With radius 10 and thickness 4, a pixel centre 11 away is full and one 12.3
            // away gets 0.2.
            const float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
            Blend(x, y, color, std::clamp(thickness / 2 - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Glow(float cx, float cy, float radius, const Rgba& color) {
    for (int y = int(cy - radius); y <= int(cy + radius); ++y)
        for (int x = int(cx - radius); x <= int(cx + radius); ++x) {
            // t is 1 at the centre and 0 at the radius; squaring it gives coverage 0.25 halfway
            // out.
            const float t = 1.0f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (t > 0) Blend(x, y, color, t * t);
        }
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& points, const Rgba& color) {
    if (points.size() < 3) return;
    // The points' bounding box, clipped to the canvas below, limits which pixels are sampled.
    float minY = points[0].second, maxY = minY, minX = points[0].first, maxX = minX;
    for (const auto& [x, y] : points) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Even-odd ray test: it flips once for each edge that crosses the horizontal line through py
    // to the right of px. The division only runs when yi and yj lie on opposite sides of py, so it
    // never divides by zero.
    auto inside = [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    // Each pixel takes 16 samples at the centres of a 4x4 grid, and coverage is hits/16. A pixel
    // half inside the shape gets 8 hits and alpha 0.5.
    for (int y = std::max(0, int(minY)); y <= std::min(height - 1, int(maxY)); ++y)
        for (int x = std::max(0, int(minX)); x <= std::min(width - 1, int(maxX)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            if (hits) Blend(x, y, color, hits / 16.0f);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, const Rgba& color) {
    const float dx = x1 - x0, dy = y1 - y0;
    // Both ends are offset by half the thickness along the normal, and the resulting quad is
    // filled. The length floor avoids dividing by zero: equal endpoints give four equal points,
    // which cover no samples.
    const float length = std::max(0.001f, std::hypot(dx, dy));
    const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, color);
}

namespace {
// One linear congruential step on the caller's state, which advances by reference. Only the top 24
// bits are returned, since the low bits of such a generator repeat quickly.
uint32_t Next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
} // namespace

void Canvas::Sparkle(float x0, float y0, float x1, float y1, int count, float size, const Rgba& color, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        // Four draws per dot, in a fixed order: x, y, a size factor from 0.5 to 1.49, and an alpha
        // factor from 0.4 to about 0.99. The same seed and count always give the same scatter.
        const float x = x0 + (x1 - x0) * (Next(seed) % 10000) / 10000.0f;
        const float y = y0 + (y1 - y0) * (Next(seed) % 10000) / 10000.0f;
        const float scale = 0.5f + (Next(seed) % 100) / 100.0f;
        Rgba c = color;
        c.a *= 0.4f + 0.6f * (Next(seed) % 100) / 100.0f;
        Circle(x, y, size * scale, c);
    }
}

void Canvas::Grain(float amount, uint32_t seed) {
    for (Rgba& p : pixels) {
        // One draw per pixel, added alike to red, green and blue, so the noise is grey. With
        // amount 0.1 a pixel shifts by between −0.05 and 0.05; alpha is left alone.
        const float n = ((Next(seed) % 1000) / 1000.0f - 0.5f) * amount;
        p.r = std::clamp(p.r + n, 0.0f, 1.0f);
        p.g = std::clamp(p.g + n, 0.0f, 1.0f);
        p.b = std::clamp(p.b + n, 0.0f, 1.0f);
    }
}

void Canvas::Paste(const Canvas& picture, int x, int y) {
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            const Rgba& p = picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)];
            // Fully transparent source pixels are skipped, and Blend clips whatever falls off this
            // canvas.
            if (p.a > 0) Blend(x + px, y + py, p);
        }
}

Canvas Canvas::Fitted(int w, int h) const {
    // The scale never exceeds 1, so smaller pictures are only centred, never enlarged. Fitting
    // 200x100 into 50x50 gives scale 0.25, a fitted size of 50x25, left 0 and top 12.
    const float scale = std::min({1.0f, float(w) / float(width), float(h) / float(height)});
    const int fw = std::max(1, int(std::lround(width * scale))), fh = std::max(1, int(std::lround(height * scale)));
    const int left = (w - fw) / 2, top = (h - fh) / 2;
    Canvas out(w, h);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            // The source pixels under this one, weighted by premultiplied alpha.
            const int x0 = int(x / scale), x1 = std::max(x0 + 1, int((x + 1) / scale));
            const int y0 = int(y / scale), y1 = std::max(y0 + 1, int((y + 1) / scale));
            float r = 0, g = 0, b = 0, a = 0;
            int count = 0;
            // At scale 0.25, output pixel 0 takes source pixels 0 to 3 in each direction. The max
            // keeps at least one source pixel, and the min stops at the picture's edge.
            for (int sy = y0; sy < std::min(y1, height); ++sy)
                for (int sx = x0; sx < std::min(x1, width); ++sx) {
                    const Rgba& p = pixels[size_t(sy) * size_t(width) + size_t(sx)];
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                    ++count;
                }
            // Colour is the alpha-weighted mean and alpha the plain mean over the block. Blocks
            // with no alpha, and the margins, stay transparent as the constructor left them.
            if (a > 0) out.pixels[size_t(top + y) * size_t(w) + size_t(left + x)] = {r / a, g / a, b / a, a / count};
        }
    return out;
}

std::vector<uint8_t> Canvas::EncodePng() const {
    // Pixels go out row by row as 8-bit RGBA, each channel clamped to 0..1 and then rounded.
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& p = pixels[i];
        bytes[i * 4 + 0] = uint8_t(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 1] = uint8_t(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 2] = uint8_t(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
        bytes[i * 4 + 3] = uint8_t(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255));
    }
    return ZYL::MediaGen::EncodePng(uint32_t(width), uint32_t(height), PNG_COLOR_TYPE_RGBA, 8, bytes);
}

bool Canvas::WritePng(const std::string& path) const {
    const std::vector<uint8_t> bytes = EncodePng();
    // An empty encoding counts as failure before any file is opened.
    if (bytes.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write; if either the write or the close fails, the
    // result is false.
    return std::fclose(file) == 0 && ok;
}

} // namespace Demo

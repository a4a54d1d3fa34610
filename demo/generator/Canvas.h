// A small RGBA painter for the demo's pictures: gradients, shapes with soft edges, noise, PNG out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Demo {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" with an alpha.
Rgba Hex(const char* text, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    // Composites a colour over pixel (x, y) with the coverage given.
    void Blend(int x, int y, const Rgba& color, float coverage = 1.0f);
    void VerticalGradient(float y0, float y1, const Rgba& top, const Rgba& bottom);
    void Rect(float x0, float y0, float x1, float y1, const Rgba& color);
    void Circle(float cx, float cy, float radius, const Rgba& color);
    void Ring(float cx, float cy, float radius, float thickness, const Rgba& color);
    // A soft round glow whose alpha falls off to 0 at the radius.
    void Glow(float cx, float cy, float radius, const Rgba& color);
    // Even-odd filled polygon, 4x4 samples a pixel.
    void Polygon(const std::vector<std::pair<float, float>>& points, const Rgba& color);
    void Line(float x0, float y0, float x1, float y1, float thickness, const Rgba& color);
    // Scatters `count` dots of the colour in the rectangle (seeded, so builds repeat).
    void Sparkle(float x0, float y0, float x1, float y1, int count, float size, const Rgba& color, uint32_t seed);
    // Darkens or lightens by a small value noise, for texture.
    void Grain(float amount, uint32_t seed);
    // Copies another picture over this one at (x, y), blended.
    void Paste(const Canvas& picture, int x, int y);
    // The picture shrunk (area average) to fit a w x h box, centred in it with its aspect kept.
    Canvas Fitted(int w, int h) const;

    bool WritePng(const std::string& path) const;
    std::vector<uint8_t> EncodePng() const;

private:
    int width;
    int height;
    std::vector<Rgba> pixels;
};

} // namespace Demo

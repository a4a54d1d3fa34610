// Small value types shared across the object model: points, colours, rectangles, transforms,
// handler code and polygons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZYL {

struct Point {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Point&) const = default;
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

// Saved and carried in properties exactly like a colour: four floats in this order.
struct Rect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    bool operator==(const Rect&) const = default;
};

inline Color ColorFromRect(const Rect& rect) {
    return {rect.x0, rect.y0, rect.x1, rect.y1};
}
inline Rect RectFromColor(const Color& color) {
    return {color.r, color.g, color.b, color.a};
}

struct Transformation {
    Point Translation{0.0f, 0.0f};
    float Rotation = 0.0f; // radians
    Point Scale{1.0f, 1.0f};
    Point Pivot{0.0f, 0.0f};

    bool operator==(const Transformation&) const = default;
};

// A compiled handler. A set ByteCodeOffset wins over ByteCode when the code runs: it points at a
// 32-bit length followed by that many chunk bytes inside the game's loaded bytecode block.
struct ScriptCode {
    std::string ByteCode;
    std::string SourceCode;
    const uint8_t* ByteCodeOffset = nullptr;

    bool IsEmpty() const { return ByteCode.empty() && ByteCodeOffset == nullptr; }
};

struct PolygonTriangle {
    int32_t Index[3] = {0, 0, 0};
    double Area = 0.0;

    bool operator==(const PolygonTriangle&) const = default;
};

// An object's outline: points, a triangulation of them and the summed triangle area.
struct Polygon {
    std::vector<Point> Points;
    std::vector<PolygonTriangle> Triangles;
    double Area = 0.0;

    bool IsEmpty() const { return Points.empty(); }
    void Clear() {
        Points.clear();
        Triangles.clear();
        Area = 0.0;
    }
    bool operator==(const Polygon&) const = default;
};

// How an object's drawables are offset and clipped; handed to every drawable's Draw.
struct DrawingModifications {
    Point UVOffset{0.0f, 0.0f};
    Rect ClipBounds{};
    bool Clip = false;

    bool operator==(const DrawingModifications&) const = default;
};

} // namespace ZYL

// Pick shapes: point tests, areas, random points and segment tracing.
#include "Engine/Scene/Objects/Shape.h"

#include "Engine/Scene/Model/EngineRand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZYL {

namespace {

// The ellipse fills the box from (0, 0) to size, so its centre is (a, b) and the point is tested
// against the normalised equation. A zero half-axis would divide by zero, hence the early false.
// With size (4, 2) the centre (2, 1) gives 0 and lies inside, while the corner (0, 0) gives 1 + 1
// = 2 and lies outside.
bool EllipseContainsPoint(Point size, float lx, float ly) {
    const double a = size.x / 2.0;
    const double b = size.y / 2.0;
    if (a == 0.0 || b == 0.0) return false;
    const double dx = lx - a;
    const double dy = ly - b;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0;
}

// The z part of the 2D cross product; it is zero when the two vectors are parallel.
double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Where the segment p + t r (t in [0, 1]) meets the edge a-b, if it does.
bool IntersectSegments(Point p, Point p2, Point a, Point b, Point& hit) {
    // r runs along the segment, s along the edge, and qp leads from the segment's start to the
    // edge's start.
    const double rx = double(p2.x) - p.x, ry = double(p2.y) - p.y;
    const double sx = double(b.x) - a.x, sy = double(b.y) - a.y;
    const double qpx = double(a.x) - p.x, qpy = double(a.y) - p.y;
    const double denominator = Cross(rx, ry, sx, sy);
    // Not parallel: solving p + t r = a + u s gives t = (qp × s) / (r × s) and u = (qp × r) / (r ×
    // s), and the ends of both segments count. For p (0, 0), p2 (2, 0), a (1, -1), b (1, 1): r × s
    // = 4, t = 2 / 4 = 0.5 and u = 0.5, so the hit is (1, 0).
    if (std::fabs(denominator) >= 1e-8) {
        const double t = Cross(qpx, qpy, sx, sy) / denominator;
        const double u = Cross(qpx, qpy, rx, ry) / denominator;
        if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return false;
        hit = {static_cast<float>(p.x + t * rx), static_cast<float>(p.y + t * ry)};
        return true;
    }
    // Parallel: only collinear segments that overlap meet.
    if (std::fabs(Cross(qpx, qpy, rx, ry)) >= 1e-8 || std::fabs(Cross(qpx, qpy, sx, sy)) >= 1e-8)
        return false;
    // Both now lie on one line; a zero rr means p and p2 coincide.
    const double rr = rx * rx + ry * ry;
    if (rr == 0.0) {
        // The segment is a single point lying on the edge's line; it meets the edge when between a and b.
        const double ss = sx * sx + sy * sy;
        // along is where p falls on the edge as a fraction of a-b; an edge that is itself a single
        // point meets only when it equals p.
        const double along = ss == 0.0 ? 0.0 : -(qpx * sx + qpy * sy) / ss;
        if ((ss == 0.0 && (qpx != 0.0 || qpy != 0.0)) || along < 0.0 || along > 1.0) return false;
        hit = p;
        return true;
    }
    // t0 and t1 place a and b along the segment; their span clipped to [0, 1] is the overlap. For
    // p (0, 0), p2 (4, 0), a (6, 0), b (2, 0): t0 = 1.5 and t1 = 0.5, the overlap is [0.5, 1] and
    // the hit is (2, 0).
    const double t0 = (qpx * rx + qpy * ry) / rr;
    const double t1 = ((double(b.x) - p.x) * rx + (double(b.y) - p.y) * ry) / rr;
    const double start = std::max(0.0, std::min(t0, t1));
    const double end = std::min(1.0, std::max(t0, t1));
    if (start > end) return false;
    hit = {static_cast<float>(p.x + start * rx), static_cast<float>(p.y + start * ry)};
    return true;
}

} // namespace

bool PolygonContainsPoint(const Polygon& polygon, float lx, float ly) {
    const std::vector<Point>& points = polygon.Points;
    const size_t count = points.size();
    if (count == 0) return false;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge from the last point to the
    // first is counted too.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const Point& pi = points[i];
        const Point& pj = points[j];
        // An edge counts only when its ends lie on different sides of the line y = ly. A
        // horizontal edge never does, so the division below never has a zero denominator. A vertex
        // exactly on the line is treated as lying below it.
        if ((pi.y > ly) != (pj.y > ly)) {
            // The x where the edge crosses that line; each crossing to the right of the point
            // flips inside.
            const float crossingX = (pj.x - pi.x) * ((ly - pi.y) / (pj.y - pi.y)) + pi.x;
            if (lx < crossingX) inside = !inside;
        }
    }
    return inside;
}

bool ShapeContainsPoint(int32_t shapeType, Point size, const Polygon& polygon, float lx, float ly) {
    switch (shapeType) {
    case ObjectShape::Rectangle:
        // Half-open: the left and top edges are inside, the right and bottom ones are not. With
        // size (10, 5) the point (10, 0) is outside.
        return lx >= 0.0f && lx < size.x && ly >= 0.0f && ly < size.y;
    case ObjectShape::Ellipse:
        return EllipseContainsPoint(size, lx, ly);
    case ObjectShape::Polygon:
        return PolygonContainsPoint(polygon, lx, ly);
    default:
        return false;
    }
}

double ShapeArea(int32_t shapeType, Point size, const Polygon& polygon) {
    switch (shapeType) {
    case ObjectShape::Rectangle:
        return double(size.x) * size.y;
    case ObjectShape::Ellipse:
        // π a b with a and b the half sizes, which is π w h / 4.
        return double(size.x) * size.y * std::numbers::pi / 4.0;
    case ObjectShape::Polygon:
        // The polygon's stored area is returned as is, not computed from its points.
        return polygon.Area;
    default:
        return 0.0;
    }
}

Point RandomPointInShape(int32_t shapeType, Point size, const Polygon& polygon) {
    switch (shapeType) {
    case ObjectShape::Rectangle: {
        const double x = EngineRandUnit() * size.x;
        const double y = EngineRandUnit() * size.y;
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    case ObjectShape::Ellipse: {
        const double t = EngineRandUnit();
        // Taking the square root of a uniform value as the radius spreads points evenly over the
        // disc, since area grows with the radius squared. The unit disc is then stretched by the
        // half sizes and moved to the box centre. With s = 1 and angle 0 the point is (2a, b), the
        // middle of the right side.
        const double s = std::sqrt(EngineRandUnit());
        const double a = size.x / 2.0, b = size.y / 2.0;
        const double angle = t * 2.0 * std::numbers::pi;
        return {static_cast<float>(std::cos(angle) * s * a + a),
                static_cast<float>(std::sin(angle) * s * b + b)};
    }
    case ObjectShape::Polygon: {
        const std::vector<PolygonTriangle>& triangles = polygon.Triangles;
        if (triangles.empty()) return {0.0f, 0.0f};
        // A triangle is picked with a chance proportional to its area. u is scaled to the
        // polygon's area, and each triangle's area is subtracted until u drops to zero or below.
        // With areas 3 and 1, Area 4 and u = 3.5, the first triangle leaves 0.5 and the second is
        // taken.
        double u = EngineRandUnit() * polygon.Area;
        size_t chosen = 0;
        // Rounding can leave u a hair above 0 after the last triangle; that one is taken then.
        for (chosen = 0; chosen + 1 < triangles.size(); ++chosen) {
            u -= triangles[chosen].Area;
            if (u <= 0.0) break;
        }
        const PolygonTriangle& triangle = triangles[chosen];
        const size_t count = polygon.Points.size();
        // Vertex indices outside the point list give (0, 0) rather than reading past it.
        for (int32_t index : triangle.Index)
            if (index < 0 || static_cast<size_t>(index) >= count) return {0.0f, 0.0f};
        const Point& a = polygon.Points[triangle.Index[0]];
        const Point& b = polygon.Points[triangle.Index[1]];
        const Point& c = polygon.Points[triangle.Index[2]];
        // The weights 1 - s, s (1 - t) and s t always sum to 1, and taking s as the root of a
        // uniform value makes the point uniform over the triangle. s = 0 yields vertex a; s = 1
        // gives a point on edge b-c.
        const double s = std::sqrt(EngineRandUnit());
        const double t = EngineRandUnit();
        const double wa = 1.0 - s, wb = s * (1.0 - t), wc = s * t;
        return {static_cast<float>(a.x * wa + b.x * wb + c.x * wc),
                static_cast<float>(a.y * wa + b.y * wb + c.y * wc)};
    }
    default:
        return {0.0f, 0.0f};
    }
}

bool TracePolygonEdges(const Polygon& polygon, Point from, Point to, Point& hit) {
    const std::vector<Point>& points = polygon.Points;
    const size_t count = points.size();
    // hit starts at (0, 0), so a polygon without points reports that value as well.
    hit = {0.0f, 0.0f};
    if (count == 0) return false;
    for (size_t i = 0, previous = count - 1; i < count; previous = i++) {
        if (IntersectSegments(from, to, points[previous], points[i], hit)) return true;
    }
    hit = {0.0f, 0.0f};
    return false;
}

} // namespace ZYL

// Pick shapes of objects: point tests, areas, random points inside and tracing against polygon edges.
#pragma once

#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>

namespace ZYL {

// Script enum `ObjectShape`.
namespace ObjectShape {
enum Value : int32_t { Rectangle = 0, Ellipse = 1, Polygon = 2 };
}

// The local point (lx, ly) lies inside the shape of that kind and size. An ellipse of zero width
// or height and an empty polygon contain nothing; unknown kinds contain nothing.
bool ShapeContainsPoint(int32_t shapeType, Point size, const Polygon& polygon, float lx, float ly);
// Even-odd rule over the polygon's outline.
bool PolygonContainsPoint(const Polygon& polygon, float lx, float ly);

double ShapeArea(int32_t shapeType, Point size, const Polygon& polygon);

// A point drawn uniformly from the shape with the engine's random numbers; (0, 0) for unknown
// kinds and for a polygon without triangles.
Point RandomPointInShape(int32_t shapeType, Point size, const Polygon& polygon);

// The first polygon edge, in vertex order (the edge into vertex i comes from vertex i - 1, the last
// one for i = 0), that the segment from-to meets. A collinear overlap reports the end of the
// overlap nearest to `from`. False and (0, 0) when no edge is met.
bool TracePolygonEdges(const Polygon& polygon, Point from, Point to, Point& hit);

} // namespace ZYL

// Pick shapes (point tests, areas, random points, polygon tracing) and the engine's random numbers.
#include "Engine/Scene/Objects/Shape.h"
#include "Engine/Scene/Model/EngineRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace ZYL {
namespace {

// Builds a square from the origin whose diagonal from point 0 to point 2 splits it into two
// triangles, each given half the area by hand. For example, Square(10) has triangles of area 50
// and a total of 100. ShapeArea and RandomPointInShape read these stored areas instead of
// computing them.
Polygon Square(float size) {
    Polygon polygon;
    polygon.Points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    // {0,1,2} runs (0,0),(s,0),(s,s) and is the half with x >= y; {0,2,3} is the half with y >= x.
    // The split case below depends on this.
    polygon.Triangles = {{{0, 1, 2}, size * size / 2.0}, {{0, 2, 3}, size * size / 2.0}};
    polygon.Area = size * size;
    return polygon;
}

// A 100 x 100 square with a 50 x 50 hole, traced as one outline through a doubled bridge edge.
Polygon Keyhole() {
    // No triangles and no area are set, so the containment rows using this shape can pass only if
    // the point test works from the outline alone. The inner square must come out as a hole.
    Polygon polygon;
    polygon.Points = {{0, 0},   {100, 0}, {100, 100}, {0, 100}, {0, 0},
                      {25, 25}, {25, 75}, {75, 75},   {75, 25}, {25, 25}};
    return polygon;
}

// One row per containment call. size is read for Rectangle and Ellipse, and polygon is read for
// Polygon. shape is a plain int32_t so that an unknown kind such as 7 can be passed.
struct ContainsCase {
    const char* name;
    int32_t shape;
    Point size;
    Polygon polygon;
    Point point;
    bool inside;
};

TEST(Shapes, ContainPointsByKind) {
    const Polygon none;
    // The rows pin down the ranges. A rectangle covers [0,w) x [0,h). An ellipse fills its box
    // with the edge included. For the bounding-corner row, the centre is (50,25) with radii 50 and
    // 25, so (2,2) gives (48/50)^2 + (23/25)^2 = 0.92 + 0.85 > 1, which is outside. An empty
    // polygon misses even with a size given.
    const std::vector<ContainsCase> cases = {
        {"rectangle, lower edges included", ObjectShape::Rectangle, {10, 20}, none, {0, 0}, true},
        {"rectangle, upper edge excluded", ObjectShape::Rectangle, {10, 20}, none, {10, 5}, false},
        {"rectangle, negative", ObjectShape::Rectangle, {10, 20}, none, {-0.5f, 5}, false},
        {"ellipse centre", ObjectShape::Ellipse, {100, 50}, none, {50, 25}, true},
        {"ellipse edge", ObjectShape::Ellipse, {100, 50}, none, {100, 25}, true},
        {"ellipse bounding corner", ObjectShape::Ellipse, {100, 50}, none, {2, 2}, false},
        {"ellipse of zero width is a miss", ObjectShape::Ellipse, {0, 50}, none, {0, 25}, false},
        {"ellipse of zero height is a miss", ObjectShape::Ellipse, {50, 0}, none, {25, 0}, false},
        {"polygon inside", ObjectShape::Polygon, {}, Square(10), {5, 5}, true},
        {"polygon outside", ObjectShape::Polygon, {}, Square(10), {15, 5}, false},
        {"keyhole ring", ObjectShape::Polygon, {}, Keyhole(), {10, 50}, true},
        {"keyhole hole", ObjectShape::Polygon, {}, Keyhole(), {50, 50}, false},
        {"empty polygon", ObjectShape::Polygon, {100, 100}, none, {5, 5}, false},
        {"unknown kind", 7, {100, 100}, none, {5, 5}, false},
    };
    for (const ContainsCase& row : cases) {
        // Every row shares the one EXPECT below, so the trace names the failing row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShapeContainsPoint(row.shape, row.size, row.polygon, row.point.x, row.point.y), row.inside);
    }
}

TEST(Shapes, AreasByKind) {
    // Rectangle area is 10 * 20 = 200, and the ellipse in the same box is pi/4 of that, about
    // 157.08.
    EXPECT_DOUBLE_EQ(ShapeArea(ObjectShape::Rectangle, {10, 20}, {}), 200.0);
    EXPECT_DOUBLE_EQ(ShapeArea(ObjectShape::Ellipse, {10, 20}, {}), 200.0 * std::numbers::pi / 4.0);
    // For a polygon the stored Area (9) is returned and size is ignored. An unknown kind gives 0.
    EXPECT_DOUBLE_EQ(ShapeArea(ObjectShape::Polygon, {10, 20}, Square(3)), 9.0);
    EXPECT_DOUBLE_EQ(ShapeArea(5, {10, 20}, {}), 0.0);
}

TEST(Shapes, RandomPointsLieInsideAndCoverTheShape) {
    // Fixing the engine's random sequence keeps the 400-sample coverage check the same on every
    // run.
    SeedEngineRand(7);
    struct Kind {
        int32_t shape;
        Point size;
        Polygon polygon;
    };
    Polygon split = Square(10);
    split.Triangles[1].Area = 0.0; // only the lower-right half carries area
    split.Area = 50.0;
    for (const Kind& kind : std::vector<Kind>{{ObjectShape::Rectangle, {40, 10}, {}},
                                              {ObjectShape::Ellipse, {40, 10}, {}},
                                              {ObjectShape::Polygon, {}, Square(10)},
                                              {ObjectShape::Polygon, {}, split}}) {
        SCOPED_TRACE(kind.shape);
        std::set<int> quadrants;
        for (int i = 0; i < 400; ++i) {
            const Point p = RandomPointInShape(kind.shape, kind.size, kind.polygon);
            // A sample from a triangle can land exactly on the square's far edges x == 10 or y ==
            // 10, where the point test may report a miss. Such points are accepted without it.
            const bool onBorder = kind.shape == ObjectShape::Polygon && (p.x == 10 || p.y == 10);
            EXPECT_TRUE(onBorder || ShapeContainsPoint(kind.shape, kind.size, kind.polygon, p.x, p.y))
                << p.x << "," << p.y;
            if (kind.polygon.Triangles.size() == 2 && kind.polygon.Triangles[1].Area == 0.0) {
                EXPECT_GE(p.x + 1e-4f, p.y) << "the triangle without area is never chosen";
            }
            const Point extent = kind.shape == ObjectShape::Polygon ? Point{10, 10} : kind.size;
            // Quadrant index: +1 for the right half and +2 for the upper half. For example, (30,8)
            // in the 40 x 10 rectangle gives 1. For the split square, x >= y rules out quadrant 2
            // (x < 5, y >= 5), so 3 quadrants is the most it can reach.
            quadrants.insert((p.x < extent.x / 2 ? 0 : 1) + (p.y < extent.y / 2 ? 0 : 2));
        }
        // Three of four quadrants is demanded, not all four, so that the split square can pass.
        EXPECT_GE(quadrants.size(), 3u) << "points spread over the shape";
    }
}

TEST(Shapes, RandomPointsWithoutTrianglesOrKindAreTheOrigin) {
    Polygon pointsOnly = Square(10);
    // The Area of 100 alone is not enough: without triangles, no point is drawn.
    pointsOnly.Triangles.clear();
    pointsOnly.Area = 100;
    EXPECT_EQ(RandomPointInShape(ObjectShape::Polygon, {}, pointsOnly), (Point{0, 0}));
    // An unknown kind also falls back to the origin.
    EXPECT_EQ(RandomPointInShape(9, {10, 10}, {}), (Point{0, 0}));
}

// point is the expected hit position, and it is checked on misses too.
struct TraceCase {
    const char* name;
    Point from, to;
    bool hit;
    Point point;
};

// Trace order follows the edges, not the distance along the segment. In the third row, (5,15) to
// (5,-5) reaches the top edge at (5,10) first along its way. The result is still (5,0) because the
// edge along y 0 comes earlier in the vertex order.
TEST(Shapes, TraceFindsTheFirstEdgeInVertexOrder) {
    const Polygon square = Square(10);
    const std::vector<TraceCase> cases = {
        // Edges in order: (0,10)-(0,0), (0,0)-(10,0), (10,0)-(10,10), (10,10)-(0,10).
        {"crossing the left edge first", {-5, 5}, {15, 5}, true, {0, 5}},
        {"from inside outwards to the right", {5, 5}, {15, 5}, true, {10, 5}},
        {"crossing top and bottom: the edge along y 0 comes first", {5, 15}, {5, -5}, true, {5, 0}},
        {"collinear overlap reports the end nearest the start", {-5, 0}, {5, 0}, true, {0, 0}},
        {"parallel, apart", {-5, -1}, {15, -1}, false, {0, 0}},
        {"fully inside", {2, 2}, {8, 8}, false, {0, 0}},
        {"touching a corner", {-5, -5}, {0, 0}, true, {0, 0}},
    };
    for (const TraceCase& row : cases) {
        SCOPED_TRACE(row.name);
        // hit starts at (-1,-1), so the miss rows expecting (0,0) also show that a miss writes the
        // origin into it.
        Point hit{-1, -1};
        EXPECT_EQ(TracePolygonEdges(square, row.from, row.to, hit), row.hit);
        EXPECT_NEAR(hit.x, row.point.x, 1e-4);
        EXPECT_NEAR(hit.y, row.point.y, 1e-4);
    }
    Point hit;
    // With no points there are no edges, so nothing can be hit.
    EXPECT_FALSE(TracePolygonEdges(Polygon{}, {0, 0}, {1, 1}, hit));
}

TEST(EngineRandom, FifteenBitsRepeatableBySeed) {
    // Seeding with 1 must reproduce exactly this sequence.
    SeedEngineRand(1);
    // The classic 15-bit linear congruential sequence from seed 1.
    EXPECT_EQ(EngineRand(), 41);
    EXPECT_EQ(EngineRand(), 18467);
    EXPECT_EQ(EngineRand(), 6334);
    SeedEngineRand(12345);
    std::vector<int32_t> first;
    bool sawHigh = false;
    // Every value must lie within [0, ENGINE_RAND_MAX]. A value above 30000 must appear in 2000
    // draws, so the top of the range is reached. The first ten draws are kept to check
    // repeatability after reseeding.
    for (int i = 0; i < 2000; ++i) {
        const int32_t value = EngineRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, ENGINE_RAND_MAX);
        sawHigh = sawHigh || value > 30000;
        if (i < 10) first.push_back(value);
    }
    EXPECT_TRUE(sawHigh);
    SeedEngineRand(12345);
    for (int32_t value : first)
        EXPECT_EQ(EngineRand(), value);
}

TEST(EngineRandom, UnitNumbersFromTwoDraws) {
    SeedEngineRand(1);
    // One unit number uses two draws: first/32768 + second/32768^2, where 1073741824 = 32768 *
    // 32768. From seed 1 these are 41 and 18467.
    EXPECT_DOUBLE_EQ(EngineRandUnit(), 41.0 / 32768.0 + 18467.0 / 1073741824.0);
    SeedEngineRand(99);
    // Results must stay in [0, 1), so 1.0 itself is never returned.
    for (int i = 0; i < 1000; ++i) {
        const double unit = EngineRandUnit();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
}

} // namespace
} // namespace ZYL

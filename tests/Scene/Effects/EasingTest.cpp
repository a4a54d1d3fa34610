// The easing curves against exact values at fixed points, the component forms, and the noise of
// Flicker against values worked out by hand from the permutation.
#include "Engine/Scene/Effects/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace ZYL {
namespace {

struct CurveRow {
    int32_t function;
    double e[5]; // e(t) at t = 0, 1/4, 1/2, 3/4, 1
};

// Quarter points are dyadic, so every curve value below is exact in double.
const CurveRow Curves[] = {
    {CurveLinear, {0.0, 0.25, 0.5, 0.75, 1.0}},
    {CurveQuadratic, {0.0, 0.0625, 0.25, 0.5625, 1.0}},
    {CurveCubic, {0.0, 0.015625, 0.125, 0.421875, 1.0}},
    {CurveInverseQuadratic, {0.0, 0.4375, 0.75, 0.9375, 1.0}},
    {CurveSmoothstep, {0.0, 0.15625, 0.5, 0.84375, 1.0}},
    {CurveSmoothstep2, {0.0, 0.06561279296875, 0.5, 0.93438720703125, 1.0}},
    {CurveSmoothstep3, {0.0, 0x1.94b0db754p-7, 0.5, 0x1.f9ad3c922b0p-1, 1.0}},
    // (11t - 17t^2 + 8t^3) / 2: over 1 at half time, back to exactly 1 at the end.
    {CurveOvershoot, {0.0, 0.90625, 1.125, 1.03125, 1.0}},
};

TEST(Easing, EveryCurveAtTheQuarterPoints) {
    for (const CurveRow& row : Curves) {
        for (int i = 0; i <= 4; ++i) {
            const double t = i / 4.0;
            EXPECT_EQ(Ease(row.function, 0.0, 1.0, t), row.e[i]) << "curve " << row.function << " t " << t;
            EXPECT_EQ(Ease(row.function, 10.0, -4.0, t), 10.0 - 4.0 * row.e[i])
                << "start and delta, curve " << row.function << " t " << t;
        }
    }
}

TEST(Easing, ANumberOutsideTheCurvesGivesTItself) {
    for (int32_t function : {-1, 8, 100}) {
        EXPECT_EQ(Ease(function, 10.0, 5.0, 0.25), 0.25) << function;
        EXPECT_EQ(EaseColor(function, {1, 2, 3, 4}, {5, 6, 7, 8}, 0.75f),
                  (Color{0.75f, 0.75f, 0.75f, 0.75f}));
        EXPECT_EQ(EasePoint(function, {1, 2}, {5, 6}, 0.5f), (Point{0.5f, 0.5f}));
    }
}

TEST(Easing, ColourAndPointFormsWorkPerComponent) {
    for (const CurveRow& row : Curves) {
        for (int i = 0; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            const float e = static_cast<float>(row.e[i]);
            const Color color =
                EaseColor(row.function, {0.0f, 1.0f, 0.5f, 2.0f}, {1.0f, -1.0f, 0.25f, 4.0f}, t);
            EXPECT_FLOAT_EQ(color.r, e) << row.function << " " << t;
            EXPECT_FLOAT_EQ(color.g, 1.0f - e);
            EXPECT_FLOAT_EQ(color.b, 0.5f + 0.25f * e);
            EXPECT_FLOAT_EQ(color.a, 2.0f + 4.0f * e);
            const Point point = EasePoint(row.function, {3.0f, -3.0f}, {2.0f, 8.0f}, t);
            EXPECT_FLOAT_EQ(point.x, 3.0f + 2.0f * e);
            EXPECT_FLOAT_EQ(point.y, -3.0f + 8.0f * e);
        }
    }
}

TEST(Easing, ThePermutationHoldsEachByteOnce) {
    const uint8_t* perm = NoisePermutation();
    std::set<int> seen(perm, perm + 256);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(perm[0], 151);
    EXPECT_EQ(perm[1], 160);
    EXPECT_EQ(perm[2], 137);
    EXPECT_EQ(perm[255], 180);
}

TEST(Easing, NoiseAgainstHandWorkedValues) {
    // Each lattice point k adds (1 - t^2)^4 * g * t, with g from perm[k & 255] & 15 = h:
    // 1 + (h & 7), negated when h & 8. perm[0] = 151 (h 7, g 8), perm[1] = 160 (h 0, g 1),
    // perm[2] = 137 (h 9, g -2), perm[255] = 180 (h 4, g 5).
    struct Row {
        double x;
        double expected;
    };
    const Row rows[] = {
        {0.5, 0.395 * (0.31640625 * 8 * 0.5 + 0.31640625 * 1 * -0.5)},
        {-0.5, 0.395 * (0.31640625 * 5 * 0.5 + 0.31640625 * 8 * -0.5)},
        {1.25, 0.395 * (0.7724761962890625 * 1 * 0.25 + 0.0366363525390625 * -2 * -0.75)},
        // Only the lattice index modulo 256 counts, also far out (2^40 is a multiple of 256).
        {1099511627776.5, 0.395 * (0.31640625 * 8 * 0.5 + 0.31640625 * 1 * -0.5)},
        {256.5, 0.395 * (0.31640625 * 8 * 0.5 + 0.31640625 * 1 * -0.5)},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(SimplexNoise1D(row.x), row.expected) << row.x;
}

TEST(Easing, NoiseIsZeroAtEveryWholeNumberAndForNonFiniteInput) {
    for (double x : {0.0, 1.0, 2.0, -1.0, -2.0, 7.0, 255.0, 256.0, -300.0, 65536.0})
        EXPECT_EQ(SimplexNoise1D(x), 0.0) << x;
    EXPECT_EQ(SimplexNoise1D(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(SimplexNoise1D(std::numeric_limits<double>::infinity()), 0.0);
    for (double x = -10.0; x < 10.0; x += 0.01) {
        const double n = SimplexNoise1D(x);
        EXPECT_TRUE(std::isfinite(n) && std::fabs(n) <= 1.5) << x;
    }
}

} // namespace
} // namespace ZYL

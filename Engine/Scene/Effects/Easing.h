// Folder Scene/Effects: the effect kinds, their easing curves and noise. Includes Objects.
// Easing curves numbered as the script enum `InterpolationFunction`, and the one-dimensional
// noise that drives `Flicker`.
#pragma once

#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>

namespace ZYL {

enum InterpolationCurve : int32_t {
    CurveLinear = 0,
    CurveQuadratic = 1,
    CurveCubic = 2,
    CurveInverseQuadratic = 3,
    CurveSmoothstep = 4,
    CurveSmoothstep2 = 5,
    CurveSmoothstep3 = 6,
    CurveOvershoot = 7,
};

// The parameter words of the curves, by number.
inline constexpr const char* InterpolationWords[] = {"Linear",           "Quadratic [Speed up]",
                                                     "Cubic [Speed up]", "Inverse Quadratic [Slow down]",
                                                     "Smooth",           "Smooth x2",
                                                     "Smooth x3",        "Overshoot"};

// start + delta * e(t) in double precision; a number outside the curves gives t itself.
double Ease(int32_t function, double start, double delta, double t);
// The same per component in single precision (the smoothstep values in double); a number
// outside the curves gives t in every component.
Color EaseColor(int32_t function, const Color& start, const Color& delta, float t);
Point EasePoint(int32_t function, Point start, Point delta, float t);

// One-dimensional simplex noise over Perlin's reference permutation: 0 at every whole number,
// about -1..1 between.
double SimplexNoise1D(double x);
// The permutation behind the noise (256 entries).
const uint8_t* NoisePermutation();

} // namespace ZYL

// The easing curves shared by the interpolating effects, and Flicker's noise.
#include "Engine/Scene/Effects/Easing.h"

#include <cmath>

namespace ZYL {

namespace {

double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// e(t) of a curve in T; the smoothstep family is always computed in double. False for a number
// outside the curves.
template <class T> bool Curve(int32_t function, T t, T& e) {
    switch (function) {
    case CurveLinear:
        e = t;
        return true;
    case CurveQuadratic:
        e = t * t;
        return true;
    case CurveCubic:
        e = t * t * t;
        return true;
    case CurveInverseQuadratic:
        e = T(1) - (T(1) - t) * (T(1) - t);
        return true;
    case CurveSmoothstep:
        e = static_cast<T>(Smooth(t));
        return true;
    case CurveSmoothstep2:
        e = static_cast<T>(Smooth(Smooth(t)));
        return true;
    case CurveSmoothstep3:
        e = static_cast<T>(Smooth(Smooth(Smooth(t))));
        return true;
    case CurveOvershoot:
        e = (T(11) * t - T(17) * t * t + T(8) * t * t * t) / T(2);
        return true;
    default:
        return false;
    }
}

// Ken Perlin's reference permutation of 0..255.
constexpr uint8_t Permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The contribution of one lattice point at distance t.
double Contribution(int32_t k, double t) {
    const int32_t h = Permutation[k & 255] & 15;
    double gradient = 1.0 + (h & 7);
    if (h & 8) gradient = -gradient;
    const double falloff = 1.0 - t * t;
    const double f2 = falloff * falloff;
    return f2 * f2 * gradient * t;
}

} // namespace

double Ease(int32_t function, double start, double delta, double t) {
    double e = 0.0;
    if (!Curve(function, t, e)) return t;
    return start + delta * e;
}

Color EaseColor(int32_t function, const Color& start, const Color& delta, float t) {
    float e = 0.0f;
    if (!Curve(function, t, e)) return {t, t, t, t};
    return {start.r + delta.r * e, start.g + delta.g * e, start.b + delta.b * e, start.a + delta.a * e};
}

Point EasePoint(int32_t function, Point start, Point delta, float t) {
    float e = 0.0f;
    if (!Curve(function, t, e)) return {t, t};
    return {start.x + delta.x * e, start.y + delta.y * e};
}

double SimplexNoise1D(double x) {
    if (!std::isfinite(x)) return 0.0;
    // Truncation, one lower for x <= 0: x = 0 lies at t = 1 from the point below. Only the
    // lattice index modulo 256 matters, so it is reduced in double and never overflows an int.
    double whole = std::trunc(x);
    if (!(x > 0.0)) whole -= 1.0;
    const int32_t i = static_cast<int32_t>(std::fmod(whole, 256.0));
    const double t0 = x - whole;
    const double t1 = t0 - 1.0;
    return 0.395 * (Contribution(i, t0) + Contribution(i + 1, t1));
}

const uint8_t* NoisePermutation() {
    return Permutation;
}

} // namespace ZYL

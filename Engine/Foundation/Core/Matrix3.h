// 2-D affine placement: Matrix3 (row vectors, left-to-right products) and the matrix stack.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace ZYL {

// A point as the matrix routines return it: auto [x, y] = matrix.TransformPoint(px, py).
using MatrixPoint = std::array<float, 2>;

class Matrix3 {
public:
    // Row by row; (x, y) maps to (x, y, 1) x matrix, so m20 and m21 hold the translation.
    float m00 = 0, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 0, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 0;

    // All zeros, not the identity.
    constexpr Matrix3() = default;
    constexpr Matrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
                      float a22)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}
    using Row = std::array<float, 3>;
    constexpr Matrix3(const Row& row0, const Row& row1, const Row& row2)
        : Matrix3(row0[0], row0[1], row0[2], row1[0], row1[1], row1[2], row2[0], row2[1], row2[2]) {}

    static const Matrix3& Identity();
    static constexpr Matrix3 Translation(float x, float y) { return {1, 0, 0, 0, 1, 0, x, y, 1}; }
    static constexpr Matrix3 Scale(float sx, float sy) { return {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }
    // Turns (1, 0) towards (0, 1): clockwise on a screen whose y axis points down.
    static Matrix3 Rotation(float radians);
    // Translation by minus the centre, the scale, then translation by the centre.
    static Matrix3 ScaleAround(float centreX, float centreY, float sx, float sy);
    template <class P> static Matrix3 ScaleAround(const P& centre, float sx, float sy) {
        return ScaleAround(centre.x, centre.y, sx, sy);
    }

    // this x other: this applies first.
    Matrix3 Multiply(const Matrix3& other) const;
    Matrix3 operator*(const Matrix3& other) const { return Multiply(other); }

    // No division by the third component.
    MatrixPoint TransformPoint(float x, float y) const {
        return {x * m00 + y * m10 + m20, x * m01 + y * m11 + m21};
    }
    template <class P> P TransformPoint(const P& point) const {
        P result = point;
        const MatrixPoint mapped = TransformPoint(point.x, point.y);
        result.x = mapped[0];
        result.y = mapped[1];
        return result;
    }

    // A copy of this matrix when the determinant is too small to invert.
    Matrix3 Inverse() const;
    float Determinant() const;

    bool operator==(const Matrix3&) const = default;
};

// The placement of a translation, rotation (radians), scale and pivot:
// translation(-pivot) x scale x rotation x translation(pivot) x translation.
Matrix3 LocalMatrix(float translationX, float translationY, float rotation, float scaleX, float scaleY,
                    float pivotX, float pivotY);
// The same for any record with Translation, Rotation, Scale and Pivot.
template <class T> Matrix3 LocalMatrix(const T& t) {
    return LocalMatrix(t.Translation.x, t.Translation.y, t.Rotation, t.Scale.x, t.Scale.y, t.Pivot.x,
                       t.Pivot.y);
}

// The point, brought back through the inverse of the matrix, lies in [x0, x1) x [y0, y1).
bool RectContainsLocalPoint(float x0, float y0, float x1, float y1, const Matrix3& matrix, float x, float y);
template <class R, class P>
bool RectContainsLocalPoint(const R& rect, const Matrix3& matrix, const P& point) {
    return RectContainsLocalPoint(rect.x0, rect.y0, rect.x1, rect.y1, matrix, point.x, point.y);
}

// The global matrix stack of the main thread. The current matrix is the identity at start.
// Every drawn quad reads the current matrix: kept here so that reading it costs no call.
struct MatrixStackCurrent {
    static Matrix3 current;
};
inline const Matrix3& CurrentMatrix() {
    return MatrixStackCurrent::current;
}
inline void SetCurrentMatrix(const Matrix3& matrix) {
    MatrixStackCurrent::current = matrix;
}
void PushMatrix();
// Restores the last pushed matrix, or the identity when nothing is saved.
void PopMatrix();
// current = matrix x current: `matrix` applies first to what is drawn next.
void MultMatrix(const Matrix3& matrix);
void TranslateMatrix(float x, float y);
void ScaleMatrix(float sx, float sy);
template <class P> void TranslateMatrix(const P& p) {
    TranslateMatrix(p.x, p.y);
}
template <class P> void ScaleMatrix(const P& s) {
    ScaleMatrix(s.x, s.y);
}
// Number of saved matrices.
size_t MatrixStackDepth();

} // namespace ZYL

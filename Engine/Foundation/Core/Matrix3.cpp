// Matrix3 arithmetic, the placement of a transformation, and the global matrix stack.
#include "Engine/Foundation/Core/Matrix3.h"

#include <vector>

namespace ZYL {

namespace {

constexpr Matrix3 IdentityValue{1, 0, 0, 0, 1, 0, 0, 0, 1};

// 2 pi rounded to a float, as rotations are reduced.
constexpr float FullTurn = 6.2831854820251465f;

// The matrices pushed under the current one.
constinit std::vector<Matrix3> savedMatrices;

} // namespace

// Constant-initialised, so the identity is in place before any other static initialiser runs.
constinit Matrix3 MatrixStackCurrent::current = IdentityValue;

const Matrix3& Matrix3::Identity() {
    static constexpr Matrix3 identity = IdentityValue;
    return identity;
}

Matrix3 Matrix3::Rotation(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

Matrix3 Matrix3::ScaleAround(float centreX, float centreY, float sx, float sy) {
    return Translation(-centreX, -centreY).Multiply(Scale(sx, sy)).Multiply(Translation(centreX, centreY));
}

Matrix3 Matrix3::Multiply(const Matrix3& b) const {
    return {m00 * b.m00 + m01 * b.m10 + m02 * b.m20, m00 * b.m01 + m01 * b.m11 + m02 * b.m21,
            m00 * b.m02 + m01 * b.m12 + m02 * b.m22, m10 * b.m00 + m11 * b.m10 + m12 * b.m20,
            m10 * b.m01 + m11 * b.m11 + m12 * b.m21, m10 * b.m02 + m11 * b.m12 + m12 * b.m22,
            m20 * b.m00 + m21 * b.m10 + m22 * b.m20, m20 * b.m01 + m21 * b.m11 + m22 * b.m21,
            m20 * b.m02 + m21 * b.m12 + m22 * b.m22};
}

float Matrix3::Determinant() const {
    return m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21 - m02 * m11 * m20 - m01 * m10 * m22 -
           m00 * m12 * m21;
}

Matrix3 Matrix3::Inverse() const {
    const float det = Determinant();
    if (std::fabs(double(det)) <= 1e-8) return *this;
    const float f = 1.0f / det;
    return {(m11 * m22 - m12 * m21) * f, (m02 * m21 - m01 * m22) * f, (m01 * m12 - m02 * m11) * f,
            (m12 * m20 - m10 * m22) * f, (m00 * m22 - m02 * m20) * f, (m02 * m10 - m00 * m12) * f,
            (m10 * m21 - m11 * m20) * f, (m01 * m20 - m00 * m21) * f, (m00 * m11 - m01 * m10) * f};
}

// translation(-pivot) x scale x rotation x translation(pivot) x translation, multiplied out: a frame
// builds one per object, and the products cost more than the rest of its placement. The terms are
// summed in the order the products sum them; a step that does not apply is an identity, which adds
// only exact zeros and ones, so for finite values the result is the product's.
Matrix3 LocalMatrix(float translationX, float translationY, float rotation, float scaleX, float scaleY,
                    float pivotX, float pivotY) {
    // fmod returns an angle inside one turn unchanged; most are, and the call is not free.
    const float angle = std::fabs(rotation) < FullTurn ? rotation : std::fmod(rotation, FullTurn);
    const bool rotated = angle != 0;
    const bool scaled = scaleX != 1 || scaleY != 1;
    const bool aroundPivot = (pivotX != 0 || pivotY != 0) && (rotated || scaled);
    Matrix3 m{scaleX, 0, 0, 0, scaleY, 0, translationX, translationY, 1};
    float c = 1, s = 0;
    if (rotated) {
        c = std::cos(angle);
        s = std::sin(angle);
        m.m00 = scaleX * c;
        m.m01 = scaleX * s;
        m.m10 = -(scaleY * s);
        m.m11 = scaleY * c;
    }
    if (aroundPivot) {
        const float x = -pivotX * scaleX, y = -pivotY * scaleY;
        m.m20 = (rotated ? x * c - y * s + pivotX : x + pivotX) + translationX;
        m.m21 = (rotated ? x * s + y * c + pivotY : y + pivotY) + translationY;
    }
    return m;
}

bool RectContainsLocalPoint(float x0, float y0, float x1, float y1, const Matrix3& matrix, float x, float y) {
    const auto [lx, ly] = matrix.Inverse().TransformPoint(x, y);
    return lx >= x0 && lx < x1 && ly >= y0 && ly < y1;
}

void PushMatrix() {
    savedMatrices.push_back(MatrixStackCurrent::current);
}

void PopMatrix() {
    if (savedMatrices.empty()) {
        MatrixStackCurrent::current = IdentityValue;
        return;
    }
    MatrixStackCurrent::current = savedMatrices.back();
    savedMatrices.pop_back();
}

void MultMatrix(const Matrix3& matrix) {
    MatrixStackCurrent::current = matrix.Multiply(MatrixStackCurrent::current);
}

void TranslateMatrix(float x, float y) {
    MultMatrix(Matrix3::Translation(x, y));
}

void ScaleMatrix(float sx, float sy) {
    MultMatrix(Matrix3::Scale(sx, sy));
}

size_t MatrixStackDepth() {
    return savedMatrices.size();
}

} // namespace ZYL

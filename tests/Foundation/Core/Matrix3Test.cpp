// Matrix3 products, inverse, the placement of a transformation, and the matrix stack.
#include "Engine/Foundation/Core/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace ZYL {
namespace {

struct Vec {
    float x, y;
};
struct Box {
    float x0, y0, x1, y1;
};
struct Placement {
    Vec Translation{0, 0};
    float Rotation = 0;
    Vec Scale{1, 1};
    Vec Pivot{0, 0};
};

// The nine entries are read as contiguous floats from m00 in constructor order m00, m01, m02, m10
// through m22.
void ExpectNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f) {
    const float* pa = &a.m00;
    const float* pb = &b.m00;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pa[i], pb[i], tolerance) << "entry " << i;
}

constexpr float HalfPi = std::numbers::pi_v<float> / 2;

TEST(Matrix3, ConstructionAndIdentity) {
    // The default constructor gives all zeros, not the identity.
    const Matrix3 zero;
    EXPECT_EQ(zero, Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Matrix3::Identity(), Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    // Identity hands back a reference to one shared object.
    EXPECT_EQ(&Matrix3::Identity(), &Matrix3::Identity());
    const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.m01, 2);
    EXPECT_EQ(m.m10, 4);
    EXPECT_EQ(m.m22, 9);
    EXPECT_EQ(Matrix3({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), m);
}

TEST(Matrix3, ProductsApplyLeftFirst) {
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3 b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // This is the ordinary row-by-column product, whose first entry is 1*9 + 2*6 + 3*3 = 30.
    // Points are row vectors, so a.Multiply(b) applies a first.
    EXPECT_EQ(a.Multiply(b), Matrix3(30, 24, 18, 84, 69, 54, 138, 114, 90));
    EXPECT_EQ(a.Multiply(Matrix3::Identity()), a);
    EXPECT_EQ(Matrix3::Identity().Multiply(a), a);

    // Scale then translate: (1, 1) -> (2, 3) -> (12, 23).
    const Matrix3 scaleThenMove = Matrix3::Scale(2, 3).Multiply(Matrix3::Translation(10, 20));
    auto [x, y] = scaleThenMove.TransformPoint(1, 1);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
    // Translate first, then scale: (1, 1) goes to (11, 21) and then to (22, 63).
    const Vec moved = Matrix3::Translation(10, 20).Multiply(Matrix3::Scale(2, 3)).TransformPoint(Vec{1, 1});
    EXPECT_FLOAT_EQ(moved.x, 22);
    EXPECT_FLOAT_EQ(moved.y, 63);
}

TEST(Matrix3, TransformPointIgnoresTheThirdColumn) {
    const Matrix3 m(2, 0, 5, 0, 3, 5, 1, 1, 5);
    // Row 0 and row 1 scale x and y, and row 2 is added as the offset: x = 1*2 + 1*0 + 1 = 3 and y
    // = 1*0 + 1*3 + 1 = 4. The 5s in the third column play no part, and there is no divide.
    const auto [x, y] = m.TransformPoint(1, 1);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 4);
}

TEST(Matrix3, QuarterTurnTakesXToY) {
    // Rotation takes (1, 0) to (cos, sin), so a quarter turn gives (0, 1).
    const auto [x, y] = Matrix3::Rotation(HalfPi).TransformPoint(1, 0);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
}

TEST(Matrix3, InverseUndoesAffineMatrices) {
    const Matrix3 cases[] = {
        Matrix3::Translation(-3, 7),
        Matrix3::Scale(0.5f, 4),
        Matrix3::Rotation(0.7f),
        LocalMatrix(100, -50, 1.2f, 2, 0.25f, 16, 8),
        Matrix3(2, 1, 0, 1, 3, 0, 5, 6, 1),
    };
    for (const auto& m : cases) {
        ExpectNear(m.Multiply(m.Inverse()), Matrix3::Identity(), 1e-4f);
        ExpectNear(m.Inverse().Multiply(m), Matrix3::Identity(), 1e-4f);
    }
    // The linear part has determinant 2*3 - 1*1 = 5, giving 3/5 = 0.6, -1/5 = -0.2 and 2/5 = 0.4.
    // The offset row is -(5, 6) times that part: -(3 - 1.2) = -1.8 and -(-1 + 2.4) = -1.4.
    ExpectNear(Matrix3(2, 1, 0, 1, 3, 0, 5, 6, 1).Inverse(),
               Matrix3(0.6f, -0.2f, 0, -0.2f, 0.4f, 0, -1.8f, -1.4f, 1));
}

TEST(Matrix3, SingularMatricesComeBackUnchanged) {
    const Matrix3 cases[] = {
        Matrix3(), Matrix3::Scale(0, 1), Matrix3(1, 2, 0, 2, 4, 0, 3, 3, 1), // dependent rows
        Matrix3::Scale(1e-5f, 1e-4f), // determinant 1e-9: not above the threshold
    };
    // A matrix whose determinant is not above the threshold is returned as is. The threshold lies
    // between 1e-9 and the 1e-7 of Scale(1e-4, 1e-3).
    for (const auto& m : cases)
        EXPECT_EQ(m.Inverse(), m);
    // Just above the threshold it inverts.
    EXPECT_FLOAT_EQ(Matrix3::Scale(1e-4f, 1e-3f).Inverse().m00, 1e4f);
}

TEST(Matrix3, ScaleAroundKeepsTheCentreFixed) {
    // The centre stays fixed and offsets from it are scaled: (11, 21) is (1, 1) from the centre,
    // becomes (2, 3), and lands at (12, 23).
    const Matrix3 m = Matrix3::ScaleAround(Vec{10, 20}, 2, 3);
    const Vec centre = m.TransformPoint(Vec{10, 20});
    EXPECT_FLOAT_EQ(centre.x, 10);
    EXPECT_FLOAT_EQ(centre.y, 20);
    const Vec corner = m.TransformPoint(Vec{11, 21});
    EXPECT_FLOAT_EQ(corner.x, 12);
    EXPECT_FLOAT_EQ(corner.y, 23);
}

TEST(Matrix3, RectContainsLocalPointIncludesLowerEdgesOnly) {
    const Box box{0, 0, 10, 10};
    struct Case {
        Vec point;
        bool inside;
    };
    const Case cases[] = {{{0, 0}, true},   {{9.99f, 9.99f}, true}, {{10, 5}, false},
                          {{5, 10}, false}, {{-0.01f, 5}, false},   {{5, 5}, true}};
    // The test box covers [x0, x1) by [y0, y1): lower edges count as inside, upper edges do not.
    for (const auto& c : cases)
        EXPECT_EQ(RectContainsLocalPoint(box, Matrix3::Identity(), c.point), c.inside)
            << c.point.x << "," << c.point.y;

    // The point is brought back into the rectangle's space: the box drawn at (100, 0), doubled.
    const Matrix3 placed = Matrix3::Scale(2, 2).Multiply(Matrix3::Translation(100, 0));
    EXPECT_TRUE(RectContainsLocalPoint(box, placed, Vec{100, 0}));
    EXPECT_TRUE(RectContainsLocalPoint(box, placed, Vec{119, 19}));
    EXPECT_FALSE(RectContainsLocalPoint(box, placed, Vec{5, 5}));
    EXPECT_FALSE(RectContainsLocalPoint(box, placed, Vec{120, 10}));
}

// The placement as a chain of products, each step only where it applies.
Matrix3 ProductForm(const Placement& p) {
    // fmod keeps the angle's sign, so -7 reduces to about -0.717. Exactly one float turn reduces
    // to 0, which means no rotation.
    const float angle = std::fmod(p.Rotation, 6.2831854820251465f);
    const bool rotated = angle != 0, scaled = p.Scale.x != 1 || p.Scale.y != 1;
    // The pivot moves are applied only when some rotation or scale would move points around it; a
    // pivot alone changes nothing.
    const bool aroundPivot = (p.Pivot.x != 0 || p.Pivot.y != 0) && (rotated || scaled);
    Matrix3 m = Matrix3::Identity();
    if (aroundPivot) m = m.Multiply(Matrix3::Translation(-p.Pivot.x, -p.Pivot.y));
    if (scaled) m = m.Multiply(Matrix3::Scale(p.Scale.x, p.Scale.y));
    if (rotated) m = m.Multiply(Matrix3::Rotation(angle));
    if (aroundPivot) m = m.Multiply(Matrix3::Translation(p.Pivot.x, p.Pivot.y));
    if (p.Translation.x != 0 || p.Translation.y != 0)
        m = m.Multiply(Matrix3::Translation(p.Translation.x, p.Translation.y));
    return m;
}

TEST(LocalMatrix, EqualsTheFullProductInEveryCase) {
    const Placement cases[] = {
        {},
        {{5, -7}, 0, {1, 1}, {0, 0}},
        {{0, 0}, 0.5f, {1, 1}, {0, 0}},
        {{0, 0}, 0, {2, 3}, {0, 0}},
        {{0, 0}, 0, {1, 1}, {4, 4}}, // a pivot alone changes nothing
        {{3, 4}, -1.25f, {0.5f, 2}, {10, 20}},
        {{3, 4}, 0, {2, 2}, {10, 20}},
        {{0, 0}, 0.3f, {1, 1}, {-6, 9}},                  // pivot under rotation only
        {{-8, 0}, 0, {-1, 1}, {16, 0}},                   // mirrored about the pivot
        {{1300, 700}, 0.9f, {1.5f, 1}, {8, 8}},           // as the frame benchmark places objects
        {{0.001f, -0.002f}, 1e-6f, {1, 1.0000001f}, {0.5f, 0.5f}},
        {{12345.5f, -9876.25f}, 3.0f, {0.001f, 250}, {-400, 333}},
        {{2, 2}, 7.0f, {1, 1}, {1, 0}},                   // more than one turn
        {{2, 2}, -7.0f, {3, 3}, {1, 1}},
        {{5, 5}, 6.2831854820251465f, {2, 1}, {3, 3}},    // exactly one float turn: no rotation
        {{0, 0}, 100.0f, {0, 0}, {7, 7}},                 // zero scale
        {{-1, -1}, -0.0f, {1, 1}, {9, 9}},
    };
    for (const auto& p : cases) {
        SCOPED_TRACE(testing::Message() << "translation " << p.Translation.x << "," << p.Translation.y
                                        << " rotation " << p.Rotation << " scale " << p.Scale.x << ","
                                        << p.Scale.y << " pivot " << p.Pivot.x << "," << p.Pivot.y);
        const Matrix3 built = LocalMatrix(p);
        const Matrix3 steps = ProductForm(p);
        // Within float rounding of the terms each entry sums.
        const float bound = std::fabs(p.Pivot.x) + std::fabs(p.Pivot.y) +
                            (std::fabs(p.Scale.x) + std::fabs(p.Scale.y)) *
                                (1 + std::fabs(p.Pivot.x) + std::fabs(p.Pivot.y)) +
                            std::fabs(p.Translation.x) + std::fabs(p.Translation.y) + 1;
        ExpectNear(built, steps, 4 * std::numeric_limits<float>::epsilon() * bound);
        // LocalMatrix reduces angles of one turn or more, so only smaller angles are compared with
        // the unreduced chain.
        if (std::fabs(p.Rotation) < 6.2831854820251465f) {
            const Matrix3 full = Matrix3::Translation(-p.Pivot.x, -p.Pivot.y)
                                     .Multiply(Matrix3::Scale(p.Scale.x, p.Scale.y))
                                     .Multiply(Matrix3::Rotation(p.Rotation))
                                     .Multiply(Matrix3::Translation(p.Pivot.x, p.Pivot.y))
                                     .Multiply(Matrix3::Translation(p.Translation.x, p.Translation.y));
            ExpectNear(built, full, 4 * std::numeric_limits<float>::epsilon() * bound);
        }
        // The third column must stay exactly (0, 0, 1) whatever the placement.
        EXPECT_EQ(built.m02, 0.0f);
        EXPECT_EQ(built.m12, 0.0f);
        EXPECT_EQ(built.m22, 1.0f);
    }
    EXPECT_EQ(LocalMatrix(Placement{}), Matrix3::Identity());
}

TEST(LocalMatrix, PivotStaysInPlaceUnderRotationAndScale) {
    Placement p;
    p.Rotation = 1.0f;
    p.Scale = {3, 0.5f};
    p.Pivot = {8, 6};
    p.Translation = {100, 200};
    // Rotation and scale leave the pivot in place, so it moves only by the translation: (8, 6) +
    // (100, 200) = (108, 206).
    const Vec pivot = LocalMatrix(p).TransformPoint(p.Pivot);
    EXPECT_NEAR(pivot.x, 108, 1e-4);
    EXPECT_NEAR(pivot.y, 206, 1e-4);
}

TEST(LocalMatrix, FullTurnsAreReduced) {
    const float turn = 2 * std::numbers::pi_v<float>;
    ExpectNear(LocalMatrix(0, 0, turn + 0.1f, 1, 1, 0, 0), LocalMatrix(0, 0, 0.1f, 1, 1, 0, 0));
    // Reduction keeps the sign, so a turn beyond -0.1 reduces to -0.1, not to turn - 0.1.
    ExpectNear(LocalMatrix(0, 0, -turn - 0.1f, 1, 1, 0, 0), LocalMatrix(0, 0, -0.1f, 1, 1, 0, 0));
    // Exactly one float full turn reduces to no rotation at all.
    EXPECT_EQ(LocalMatrix(1, 2, 6.2831854820251465f, 1, 1, 0, 0), Matrix3::Translation(1, 2));
}

class MatrixStackTest : public ::testing::Test {
protected:
    // The matrix stack and the current matrix are global, so every test starts from an empty stack
    // and the identity.
    void SetUp() override {
        while (MatrixStackDepth() > 0)
            PopMatrix();
        SetCurrentMatrix(Matrix3::Identity());
    }
};

TEST_F(MatrixStackTest, PopOnAnEmptyStackSetsTheIdentity) {
    SetCurrentMatrix(Matrix3::Scale(3, 3));
    // Popping an empty stack resets the current matrix to the identity instead of failing.
    PopMatrix();
    EXPECT_EQ(CurrentMatrix(), Matrix3::Identity());

    TranslateMatrix(5, 5);
    PushMatrix();
    PopMatrix();
    EXPECT_EQ(CurrentMatrix(), Matrix3::Translation(5, 5));
    PopMatrix();
    EXPECT_EQ(CurrentMatrix(), Matrix3::Identity());
}

TEST_F(MatrixStackTest, PushAndPopRestoreInReverseOrder) {
    const Matrix3 a = Matrix3::Translation(1, 2);
    const Matrix3 b = Matrix3::Scale(3, 4);
    SetCurrentMatrix(a);
    PushMatrix();
    SetCurrentMatrix(b);
    PushMatrix();
    SetCurrentMatrix(Matrix3());
    // The depth counts pushed entries only; the current matrix is not part of it.
    EXPECT_EQ(MatrixStackDepth(), 2u);
    PopMatrix();
    EXPECT_EQ(CurrentMatrix(), b);
    PopMatrix();
    EXPECT_EQ(CurrentMatrix(), a);
    EXPECT_EQ(MatrixStackDepth(), 0u);
}

TEST_F(MatrixStackTest, NewTransformsApplyBeforeTheCurrentOne) {
    // Parent at (100, 0); the child is scaled by 2 in the parent's space.
    TranslateMatrix(Vec{100, 0});
    // Each new transform is multiplied on the left of the current one. (1, 1) is scaled to (2, 2)
    // and then moved to (102, 2).
    ScaleMatrix(Vec{2, 2});
    const auto [x, y] = CurrentMatrix().TransformPoint(1, 1);
    EXPECT_FLOAT_EQ(x, 102);
    EXPECT_FLOAT_EQ(y, 2);

    // The rotation is applied before the scale and the move: (1, 0) turns to (0, 1), scales to (0,
    // 2), and moves to (100, 2).
    MultMatrix(Matrix3::Rotation(HalfPi));
    const auto [rx, ry] = CurrentMatrix().TransformPoint(1, 0);
    EXPECT_NEAR(rx, 100, 1e-5);
    EXPECT_NEAR(ry, 2, 1e-5);
}

} // namespace
} // namespace ZYL

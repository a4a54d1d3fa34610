// Tick sequences of the kinds with a fixed target: SlideTo, ZoomTo, RotatedAround, Shake and
// Fog. Each row is one update of the box (the first is the start): the box's position (or
// texture offset) after it, and the ends raised in it.
#include "EffectTestSupport.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace ZYL::Fixtures {
namespace {

// One row of a tick table for a point-valued effect: the step handed to TickRow, the point read
// right after that update, and the "EffectEnd" names that update dispatched, in order.
struct Step {
    double dt; // negative: the start
    Point value;
    Ended ends;
};

// Any negative step makes TickRow start the effect and then update by 0; -1 is only that marker,
// never a length of time.
constexpr double Start = -1.0;
constexpr double Pi = std::numbers::pi;

// Runs tick tables for effects whose result is a point; the start row is checked like the others,
// so it shows what StartEffect plus an update of 0 wrote.
class MoverKinds : public EffectTest {
protected:
    // The coordinates are compared within the tolerance, so float rounding in the effects cannot
    // fail a row, while the ends must match exactly, order included; the row index in each message
    // points at the failing row.
    void Run(const char* name, const std::vector<Step>& steps, const std::function<Point()>& read,
             float tolerance = 1e-4f) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const Ended ends = TickRow(name, step.dt);
            const Point value = read();
            EXPECT_NEAR(value.x, step.value.x, tolerance) << name << " row " << i;
            EXPECT_NEAR(value.y, step.value.y, tolerance) << name << " row " << i;
            EXPECT_EQ(ends, step.ends) << name << " row " << i;
        }
    }
    void RunPosition(const char* name, const std::vector<Step>& steps) {
        Run(name, steps, [&] { return box.GetPosition(); });
    }
};

TEST_F(MoverKinds, SlideToEndsExactlyOnItsDestination) {
    auto* slide = Add<SlideTo>("SlideTo", "glide");
    slide->Destination = {100.3f, 50.7f};
    slide->InTime = 1.0;
    box.SetPosition(0.1f, 0.2f);
    // The first 0.25 leaves the box at its start because the effect sees the time before the step;
    // each later row adds a quarter of the way, x = 0.1 + 100.2 * 0.25 = 25.15 and y = 0.2 + 50.5
    // * 0.25 = 12.825, and the end comes with the update that reaches time 1.
    RunPosition("glide", {{Start, {0.1f, 0.2f}, {}},
                          {0.25, {0.1f, 0.2f}, {}},
                          {0.25, {25.15f, 12.825f}, {}},
                          {0.25, {50.2f, 25.45f}, {}},
                          {0.25, {75.25f, 38.075f}, {}},
                          {0.25, {100.3f, 50.7f}, {"glide"}}});
    // Exact equality, with no tolerance: the last row lands on the destination itself, not on a
    // float sum of quarter steps.
    EXPECT_EQ(box.GetPosition(), (Point{100.3f, 50.7f}));
    // StartPos is the position taken at the start, before any update moved the box.
    EXPECT_EQ(slide->StartPos, (Point{0.1f, 0.2f}));
}

TEST_F(MoverKinds, SlideToAlongACurveAndWithoutTime) {
    auto* slide = Add<SlideTo>("SlideTo", "glide");
    slide->Destination = {40.0f, -40.0f};
    slide->InTime = 2.0;
    // The curve turns half the time into three quarters of the way, 30 of 40, after the first row
    // has again stayed at the start.
    slide->InterpolationFunction = CurveInverseQuadratic;
    RunPosition("glide",
                {{Start, {0, 0}, {}}, {1.0, {0, 0}, {}}, {1.0, {30, -30}, {}}, {1.0, {40, -40}, {"glide"}}});

    slide->InTime = 0.0;
    slide->Destination = {7.0f, 8.0f};
    // Cleared so that Warned below can only match a message from this run.
    ClearWarnings();
    // With InTime 0 the start puts the box on the new destination at once, and the end comes with
    // the start row.
    RunPosition("glide", {{Start, {7, 8}, {"glide"}}});
    EXPECT_TRUE(Warned("`In Time` value of effect `glide` is 0 (in obj [box])!"));
}

TEST_F(MoverKinds, ZoomToBringsThePointToTheMiddleOfTheScene) {
    Scene stage;
    // The scene's middle is (683, 384); the box ends where the point (10, 20), scaled by 2, lands
    // on it: 683 - 2 * 10 = 663 and 384 - 2 * 20 = 344.
    stage.SetSize(1366.0f, 768.0f);
    box.SetParentScene(&stage);
    auto* zoom = Add<ZoomTo>("ZoomTo", "zoom");
    box.SetPosition(100.0f, 100.0f);
    box.SetEffectParam("zoom", "To point", Property(Point{10.0f, 20.0f}));
    box.SetEffectParam("zoom", "Zoom factor", Property(2.0));
    box.SetEffectParam("zoom", "In time", Property(1.0));
    // The half-way row is a straight blend of the position: (100 + 663) / 2 = 381.5 and (100 +
    // 344) / 2 = 222.
    const std::vector<Step> steps = {{Start, {100, 100}, {}},
                                     {0.5, {100, 100}, {}},
                                     {0.5, {381.5f, 222}, {}},
                                     {0.5, {663, 344}, {"zoom"}}};
    RunPosition("zoom", steps);
    EXPECT_EQ(box.GetPosition(), (Point{663.0f, 344.0f}));
    EXPECT_EQ(box.GetScale(), (Point{2.0f, 2.0f}));
    // StartScale is the scale the box had at the start, (1, 1) as it was never set.
    EXPECT_EQ(zoom->StartScale, (Point{1.0f, 1.0f}));
    // The stage is a local of this test body and is destroyed before the fixture's box, so the box
    // is detached from it first.
    box.SetParentScene(nullptr);
}

TEST_F(MoverKinds, ZoomToWithoutASceneWarnsAndStops) {
    Add<ZoomTo>("ZoomTo", "zoom");
    box.SetPosition(5.0f, 6.0f);
    box.SetEffectParam("zoom", "Zoom factor", Property(3.0));
    box.SetEffectParam("zoom", "In time", Property(1.0));
    // With no parent scene the effect warns, raises its end with the start row and leaves the
    // position and scale as they were.
    RunPosition("zoom", {{Start, {5, 6}, {"zoom"}}});
    EXPECT_TRUE(Warned("Effect `zoom` cannot zoom [box]: the object is in no scene"));
    EXPECT_EQ(box.GetScale(), (Point{1.0f, 1.0f}));
}

TEST_F(MoverKinds, RotatedAroundByAnAngleAndForEver) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    box.SetPosition(10.0f, 0.0f);
    box.SetEffectParam("orbit", "Rotation Direction", Property("ClockwiseByAnAngle"));
    box.SetEffectParam("orbit", "StopAngle", Property(Pi));
    // By an angle the speed is StopAngle / InTime = pi / 2, so each 1.0 step turns a quarter, and
    // the second step reaches pi, where the end is raised.
    box.SetEffectParam("orbit", "In time", Property(2.0));
    // Clockwise in y-down coordinates: from the right to the bottom. The turn follows each
    // step at once (it counts steps, not the effect's time).
    RunPosition("orbit", {{Start, {10, 0}, {}}, {1.0, {0, 10}, {}}, {1.0, {-10, 0}, {"orbit"}}});
    // A clockwise turn by an angle sets the clockwise bit alone.
    EXPECT_EQ(turn->Flags, RotateClockwiseBit);
    EXPECT_FLOAT_EQ(turn->AngularSpeed, static_cast<float>(Pi / 2.0));

    box.SetPosition(10.0f, 0.0f);
    box.SetEffectParam("orbit", "Rotation Direction", Property("Counterclockwise"));
    box.SetEffectParam("orbit", "StopAngle", Property(0.0));
    // For ever the speed is a full turn over InTime, 2 * pi / 2 = pi, so each 0.5 step turns a
    // quarter and no row raises an end.
    RunPosition("orbit", {{Start, {10, 0}, {}},
                          {0.5, {0, -10}, {}},
                          {0.5, {-10, 0}, {}},
                          {0.5, {0, 10}, {}},
                          {0.5, {10, 0}, {}},
                          {0.5, {0, -10}, {}}});
    // The forever bit without the clockwise bit: the clockwise bit of the first run is gone
    // because the flags are rebuilt at each start.
    EXPECT_EQ(turn->Flags, RotateForever) << "the bits follow this start's parameters";
    EXPECT_TRUE(turn->Started);
}

TEST_F(MoverKinds, RotatedAroundRestartedTakesItsNewDirectionAndStopAngle) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    turn->RotationDirection = RotateClockwise;
    turn->InTime = 1.0;
    box.SetPosition(0.0f, 10.0f);
    box.StartEffect("orbit");
    // Clockwise for ever sets both bits.
    EXPECT_EQ(turn->Flags, RotateForever | RotateClockwiseBit);
    // The stop's end is dispatched at the next update, which is the start row below.
    box.StopEffect("orbit");
    box.SetPosition(0.0f, 10.0f);
    turn->RotationDirection = RotateCounterclockwiseByAnAngle;
    // Counterclockwise by pi/2 with InTime 1 turns pi/2 a second, so one 1.0 step takes (0, 10) to
    // (10, 0) in y-down coordinates and ends there.
    turn->StopAngle = Pi / 2.0;
    // The end of the first run arrives with the start row.
    RunPosition("orbit", {{Start, {0, 10}, {"orbit"}}, {1.0, {10, 0}, {"orbit"}}});
    // Counterclockwise by an angle sets neither bit.
    EXPECT_EQ(turn->Flags, 0);
}

TEST_F(MoverKinds, RotatedAroundStopsWhenItsAngleStartsToFall) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    box.SetPosition(10.0f, 0.0f);
    turn->InTime = 2.0;             // pi a second
    turn->Acceleration = -2.0 * Pi; // slows to 0 after half a second
    // The point at angle pi/8 on the radius 10 around the origin; the last row comes back by pi/8
    // - pi/2 * 0.25 = 0 to (10, 0).
    const Point eighth{static_cast<float>(10 * std::cos(Pi / 8)), static_cast<float>(10 * std::sin(Pi / 8))};
    RunPosition("orbit", {{Start, {10, 0}, {}},
                          {0.25, eighth, {}},           // speed pi/2, angle pi/8
                          {0.25, eighth, {}},           // speed 0: the angle stands
                          {0.25, {10, 0}, {"orbit"}}}); // speed -pi/2: the angle falls
}

TEST_F(MoverKinds, RotatedAroundClosesInOnThePivot) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    box.SetPosition(10.0f, 0.0f);
    turn->InTime = 4.0; // a quarter turn a second
    // GoToSpeed 5 takes the radius down by 5 a second, from 10 to 5 after the first second and to
    // 0 after the second, where the box is on the pivot and the end is raised.
    turn->GoToSpeed = 5.0;
    // Turned a quarter to (0, 10), then moved 5 closer; then half-way round, and 0 away: there.
    RunPosition("orbit", {{Start, {10, 0}, {}}, {1.0, {0, 5}, {}}, {1.0, {0, 0}, {"orbit"}}});

    box.SetPosition(0.0f, 0.0f);
    // Started on the pivot, the radius is already 0: the end comes with the start row, and the
    // check below shows the position is still a finite number.
    RunPosition("orbit", {{Start, {0, 0}, {"orbit"}}});
    EXPECT_TRUE(std::isfinite(box.GetPosition().x));
}

TEST_F(MoverKinds, RotatedAroundStartedOnItsPivotRunsItsTurn) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    turn->Pivot = {5.0f, 5.0f};
    turn->InTime = 2.0;
    struct Case {
        const char* what;
        int direction;
        double stopAngle, goToSpeed;
        std::vector<Step> steps;
    } cases[] = {
        {"for ever", RotateClockwise, 0.0, 0.0,
         {{Start, {5, 5}, {}}, {1.0, {5, 5}, {}}, {1.0, {5, 5}, {}}, {1.0, {5, 5}, {}}}},
        {"by an angle, ending at it", RotateCounterclockwiseByAnAngle, Pi, 0.0,
         {{Start, {5, 5}, {}}, {1.0, {5, 5}, {}}, {1.0, {5, 5}, {"orbit"}}}},
        {"moving away has nowhere to go", RotateClockwiseByAnAngle, Pi, -3.0,
         {{Start, {5, 5}, {}}, {1.0, {5, 5}, {}}, {1.0, {5, 5}, {"orbit"}}}},
    };
    // Each case restarts the same effect with the box put back on its pivot, so no radius ever
    // forms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.SetPosition(5.0f, 5.0f);
        turn->RotationDirection = c.direction;
        turn->StopAngle = c.stopAngle;
        turn->GoToSpeed = c.goToSpeed;
        RunPosition("orbit", c.steps);
        EXPECT_GT(turn->CurrentAngle, 0.0f) << "the angle turns although the position cannot";
        box.StopEffect("orbit");
        Tick(0.0); // the end of a run that turns for ever
    }
}

TEST_F(MoverKinds, RotatedAroundWithoutTimeMakesItsTurnAtOnce) {
    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    box.SetPosition(10.0f, 0.0f);
    turn->RotationDirection = RotateClockwiseByAnAngle;
    turn->StopAngle = Pi / 2.0;
    ClearWarnings();
    // With InTime 0 the whole clockwise pi/2 is done inside the start, (10, 0) to (0, 10), and the
    // end comes with the start row.
    RunPosition("orbit", {{Start, {0, 10}, {"orbit"}}});
    EXPECT_TRUE(Warned("`In Time` value of effect `orbit` is 0 (in obj [box])!"));
    // The speed stays 0 because no time was given to divide the angle over.
    EXPECT_EQ(turn->AngularSpeed, 0.0f);
}

TEST_F(MoverKinds, ShakeDecaysAndPutsTheBoxBack) {
    auto* shake = Add<Shake>("Shake", "quake");
    box.SetPosition(10.0f, 10.0f);
    shake->HorizontalOffset = 4.0;
    shake->HorizontalTime = 1.0;
    shake->VerticalOffset = 2.0;
    shake->VerticalTime = 2.0;
    // The amplitude a falls from 1 to 0 over 2 s, 0.125 per step; each row uses a after its step
    // and the time t before it: x = 10 + 4a sin(2 pi t), y = 10 + 2a sin(pi t), so a = 0.75, t =
    // 0.25 gives x = 13 and y = 10 + 1.5 sin(pi / 4).
    shake->SlowdownSpeed = 0.5;
    // sin(pi / 4), the vertical wave's value an eighth of its 2 s period in.
    const float diagonal = static_cast<float>(std::sqrt(0.5));
    RunPosition("quake", {{Start, {10, 10}, {}},
                          {0.25, {10, 10}, {}},                       // amplitude 0.875, time 0
                          {0.25, {13, 10 + 1.5f * diagonal}, {}},     // amplitude 0.75
                          {0.25, {10, 10 + 1.25f}, {}},               // 0.625: half and a quarter
                          {0.25, {10 - 2, 10 + 1.0f * diagonal}, {}}, // 0.5
                          {0.25, {10, 10}, {}},                       // 0.375 at whole periods
                          {0.25, {10 + 1, 10 - 0.5f * diagonal}, {}}, // 0.25
                          {0.25, {10, 10 - 0.25f}, {}},               // 0.125
                          {0.25, {10, 10}, {"quake"}}});              // 0: ends, put back
    // Exactly the start position: the end puts it back, not a value near it.
    EXPECT_EQ(box.GetPosition(), (Point{10.0f, 10.0f}));
}

TEST_F(MoverKinds, ShakeStoppedByAScriptRestoresOnlyWhenAsked) {
    auto* shake = Add<Shake>("Shake", "quake");
    box.SetPosition(10.0f, 10.0f);
    shake->HorizontalOffset = 4.0;
    shake->HorizontalTime = 1.0;
    box.StartEffect("quake");
    Tick(0.25);
    Tick(0.25);
    // Without slowdown the amplitude stays 1; the second update sees time 0.25, a quarter period:
    // 10 + 4 = 14.
    EXPECT_EQ(box.GetPosition(), (Point{14.0f, 10.0f}));
    box.StopEffect("quake");
    // With "Restore on end" left at its default the stop puts the box back at once, before any
    // update.
    EXPECT_EQ(box.GetPosition(), (Point{10.0f, 10.0f}));

    box.SetEffectParam("quake", "Restore on end", Property(false));
    box.StartEffect("quake");
    Tick(0.25);
    Tick(0.25);
    box.StopEffect("quake");
    // Turned off, the stop leaves the box where the shake had moved it.
    EXPECT_EQ(box.GetPosition(), (Point{14.0f, 10.0f}));
    // The stop's end is dispatched at the next update.
    EXPECT_EQ(Tick(0.0), Ended{"quake"});
}

TEST_F(MoverKinds, FogScrollsAndWrapsAtTheObjectsSize) {
    auto* fog = Add<Fog>("Fog", "mist");
    box.SetSize(100.0f, 50.0f);
    box.SetUVOffset(0.0f, 3.0f);
    fog->Speed = 10.0;
    fog->StartOffset = 95.0;
    const auto uv = [&] { return box.GetUVOffset(); };
    // Width 100: 95 + 10 * 0.25 = 97.5, then 100 wraps to 0, then 0 + 10 * 1 = 10; the y of the
    // offset keeps the 3 set before.
    Run("mist", {{Start, {95, 3}, {}}, {0.25, {97.5f, 3}, {}}, {0.25, {0, 3}, {}}, {1.0, {10, 3}, {}}}, uv);

    // Stopped and drained so the next table's start row sees no end of this run.
    box.StopEffect("mist");
    Tick(0.0);
    fog->Vertical = true;
    fog->Speed = -30.0;
    fog->StartOffset = 10.0;
    // Vertical wraps at the height 50 and keeps its sign: 10 - 30 = -20, then -50 reaches the size
    // and becomes 0, then -30; x keeps the 10 the first run left.
    Run("mist", {{Start, {10, 10}, {}}, {1.0, {10, -20}, {}}, {1.0, {10, 0}, {}}, {1.0, {10, -30}, {}}}, uv);
    EXPECT_EQ(fog->Offset, -30.0);
}

TEST_F(MoverKinds, FogOnAnObjectWithoutSizeIsNotWrapped) {
    auto* fog = Add<Fog>("Fog", "mist");
    fog->Speed = 20.0;
    fog->StartOffset = 150.0;
    // With no size there is nothing to wrap at: 150 + 20 = 170, and a start offset past any size
    // is kept.
    Run("mist", {{Start, {150, 0}, {}}, {1.0, {170, 0}, {}}}, [&] { return box.GetUVOffset(); });
    EXPECT_EQ(fog->Offset, 170.0);
}

} // namespace
} // namespace ZYL::Fixtures

namespace ZYL::Fixtures {
namespace {

// A running sum keeps the type of its field: Fog's offset is a double, RotatedAround's angle a
// float. Each is checked against the sum in its own type, which after many steps differs from
// the sum in the other type.
TEST_F(MoverKinds, RunningSumsKeepTheirFieldsType) {
    // 600 steps of 1/60 s, 10 s in all.
    constexpr int Steps = 600;
    constexpr double Dt = 1.0 / 60.0;

    auto* fog = Add<Fog>("Fog", "mist");
    // The offset only reaches 0.37 * 10 = 3.7, so a size of 1e6 keeps every step clear of the wrap
    // and the sum unaltered.
    box.SetSize(1.0e6f, 1.0e6f);
    fog->Speed = 0.37;
    box.StartEffect("mist");
    double offset = 0.0;
    float offsetInFloat = 0.0f;
    for (int i = 0; i < Steps; ++i) {
        Tick(Dt);
        offset += 0.37 * Dt;
        offsetInFloat += 0.37f * static_cast<float>(Dt);
    }
    // Exactly the double sum, so the offset is summed as a double; the texture offset is that sum
    // cast to float.
    EXPECT_EQ(fog->Offset, offset);
    EXPECT_EQ(box.GetUVOffset().x, static_cast<float>(offset));
    ASSERT_NE(static_cast<float>(offset), offsetInFloat) << "the case tells the two sums apart";

    auto* turn = Add<RotatedAround>("RotatedAround", "orbit");
    turn->InTime = 7.0;
    box.SetPosition(10.0f, 0.0f);
    box.StartEffect("orbit");
    // A full turn over InTime 7, worked in float as the float field holds it.
    const float speed = static_cast<float>(2.0 * Pi) / 7.0f;
    float angle = 0.0f;
    double angleInDouble = 0.0;
    for (int i = 0; i < Steps; ++i) {
        Tick(Dt);
        angle += speed * static_cast<float>(Dt);
        angleInDouble += 2.0 * Pi / 7.0 * Dt;
    }
    EXPECT_EQ(turn->AngularSpeed, speed);
    // Exactly the float sum of speed * step, the angle field's type.
    EXPECT_EQ(turn->CurrentAngle, angle);
    ASSERT_NE(static_cast<float>(angleInDouble), angle) << "the case tells the two sums apart";
}

} // namespace
} // namespace ZYL::Fixtures

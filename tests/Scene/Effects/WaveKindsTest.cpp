// Tick sequences of the kinds that drive a chosen property: Waver, Waver2, Interpolator,
// Interpolator2 and Flicker. Each row is one update of the box: its step, the value the effect
// has written by then, and the ends raised in it. The first row is the start.
#include "EffectTestSupport.h"

#include <cmath>
#include <functional>

// Its own namespace: the mover kinds' test, built with it, has rows of the same names.
namespace ZYL::Fixtures::WaveKindRows {
namespace {

// One row of a tick table for a single-valued effect: its step, the value read after that update,
// and the "EffectEnd" names it dispatched.
struct Step {
    double dt; // negative: the start
    double value;
    Ended ends;
};

class WaveKinds : public EffectTest {
protected:
    // Runs the rows against the effect called `name`, reading the value with `read`.
    void Run(const char* name, const std::vector<Step>& steps, const std::function<double()>& read,
             double tolerance = 1e-6) {
        // The value is compared within the tolerance and the ends exactly, order included, each
        // row after its own update.
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const Ended ends = TickRow(name, step.dt);
            EXPECT_NEAR(read(), step.value, tolerance) << name << " row " << i;
            EXPECT_EQ(ends, step.ends) << name << " row " << i;
        }
    }
    double Alpha() const { return box.GetAlpha(); }
};

constexpr double Start = -1.0;

TEST_F(WaveKinds, WaverSwingsBetweenItsEndsAndTheTimeSeenIsTheOneBeforeTheStep) {
    auto* waver = Add<Waver>("Waver", "pulse");
    // Index 7 is the alpha; StartValue left at 0 and EndValue 1 give a midpoint of 0.5 and an
    // amplitude of 0.5, so the value is 0.5 + 0.5 sin(2 pi t), with t the time before the step.
    waver->WavableProperty = 7;
    waver->EndValue = 1.0;
    waver->InTime = 1.0;
    Run("pulse",
        {{Start, 0.5, {}}, // sin 0
         {0.25, 0.5, {}},  // still time 0
         {0.25, 1.0, {}},  // a quarter period
         {0.25, 0.5, {}},  // half
         {0.25, 0.0, {}},  // three quarters
         {0.25, 0.5, {}},  // the period wraps
         {0.25, 1.0, {}}},
        [&] { return Alpha(); });
    EXPECT_TRUE(waver->Started) << "without slowdown it never ends";
}

TEST_F(WaveKinds, WaverSlowsDownToTheMidpointAndEnds) {
    auto* waver = Add<Waver>("Waver", "pulse");
    waver->WavableProperty = 7;
    waver->WaveFunction = 1; // Cos
    waver->EndValue = 1.0;
    waver->InTime = 1.0;
    // The amplitude a falls from 1 to 0 over 2 s, and the value is 0.5 + 0.5a cos(2 pi t): a =
    // 0.75, t = 0 gives 0.875, and a = 0.5, t = 0.5 gives 0.25.
    waver->SlowdownSpeed = 0.5;
    Run("pulse",
        {{Start, 1.0, {}},       // cos 0 at full amplitude
         {0.5, 0.875, {}},       // amplitude 0.75, time 0
         {0.5, 0.25, {}},        // amplitude 0.5, cos pi
         {0.5, 0.625, {}},       // amplitude 0.25, time 1 wraps to 0
         {0.5, 0.5, {"pulse"}}}, // amplitude 0 after 2 seconds: the midpoint, and the end
        [&] { return Alpha(); });
    EXPECT_EQ(waver->Time, -0.5);
}

TEST_F(WaveKinds, WaverDrivesEachOfItsTenProperties) {
    auto* waver = Add<Waver>("Waver", "pulse");
    waver->WaveFunction = 1;
    waver->StartValue = 3.0;
    waver->EndValue = 7.0;
    waver->InTime = 1.0;
    box.SetSize(1.0f, 1.0f);
    box.SetScale(1.0f, 1.0f);
    const std::function<double()> reads[] = {
        [&] { return box.GetPosition().x; }, [&] { return box.GetPosition().y; },
        [&] { return box.GetRotation(); },   [&] { return box.GetSize().x; },
        [&] { return box.GetSize().y; },     [&] { return box.GetScale().x; },
        [&] { return box.GetScale().y; },    [&] { return box.GetAlpha(); },
        [&] { return box.GetUVOffset().x; }, [&] { return box.GetUVOffset().y; },
    };
    // Restarted for each index so the new WavableProperty is taken; cos at time 0 at full
    // amplitude writes the end value 7 at once.
    for (int32_t index = 0; index < 10; ++index) {
        waver->WavableProperty = index;
        box.StopEffect("pulse");
        box.StartEffect("pulse");
        EXPECT_EQ(reads[index](), 7.0) << NumberTargetWords[index];
        // The next property in the table must not have been written as well.
        EXPECT_NE(reads[(index + 1) % 10](), 7.0) << "only " << NumberTargetWords[index];
        // Every property is reset so the next index starts from known values.
        box.SetPosition(0, 0);
        box.SetRotation(0);
        box.SetSize(1, 1);
        box.SetScale(1, 1);
        box.SetAlpha(1);
        box.SetUVOffset(0, 0);
    }
}

TEST_F(WaveKinds, AStoredPropertyOutsideTheKindsTableIsFatalAndWritesNothing) {
    auto* waver = Add<Waver>("Waver", "pulse");
    waver->WavableProperty = 10; // "Clip LX" is the interpolator's only
    waver->EndValue = 5.0;
    box.StartEffect("pulse");
    // Exactly one fatal, and no clip bound was written.
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_NE(Fatals()[0].find("Trying to wave an incorrect property: 10"), std::string::npos);
    EXPECT_EQ(box.GetClipBounds(), (Rect{}));

    auto* interpolator = Add<Interpolator2>("Interpolator2", "tint");
    interpolator->WavableProperty = 2; // position belongs to Waver2 only
    interpolator->EndValue = {5, 5, 5, 5};
    box.StartEffect("tint");
    EXPECT_EQ(Fatals().size(), 2u);
    // The position is left untouched after the second fatal.
    EXPECT_EQ(box.GetPosition(), (Point{0.0f, 0.0f}));
}

TEST_F(WaveKinds, AWaverWithoutPeriodStaysAtPhaseZero) {
    auto* waver = Add<Waver>("Waver", "pulse");
    waver->WavableProperty = 0;
    waver->WaveFunction = 1;
    waver->EndValue = 8.0;
    waver->SlowdownSpeed = 1.0;
    // With no period the phase stays 0 and cos stays 1; only the amplitude falls, by 1 a second: 4
    // + 4 * 0.5 = 6, then 4 at amplitude 0, which ends it.
    Run("pulse", {{Start, 8.0, {}}, {0.5, 6.0, {}}, {0.5, 4.0, {"pulse"}}},
        [&] { return box.GetPosition().x; });
    EXPECT_TRUE(Warned("`In Time` value of effect `pulse` is 0 (in obj [box])!"));
}

TEST_F(WaveKinds, Waver2OnPositionMovesOnlyXAndY) {
    auto* waver = Add<Waver2>("Waver2", "drift");
    waver->WavableProperty = 2;
    waver->StartValue = {10, 20, 99, 99};
    waver->EndValue = {30, 60, -5, -5};
    waver->InTime = 4.0;
    box.SetScale(2.0f, 3.0f);
    // x has midpoint 20 and amplitude 10; InTime 4 makes each 1 s step a quarter period: 20, 30,
    // 20, 10.
    const std::vector<Step> xs = {{Start, 20, {}}, {1, 20, {}}, {1, 30, {}}, {1, 20, {}}, {1, 10, {}}};
    Run(
        "drift", xs, [&] { return box.GetPosition().x; }, 1e-4);
    // y has midpoint 40 and amplitude 20, three quarters in: 40 - 20 = 20; the third and fourth
    // components play no part in position, and scale and colour are untouched.
    EXPECT_NEAR(box.GetPosition().y, 20.0, 1e-4);
    EXPECT_EQ(box.GetScale(), (Point{2.0f, 3.0f}));
    EXPECT_EQ(box.GetBlendingColor(), (Color{1, 1, 1, 1}));
}

TEST_F(WaveKinds, Waver2OnColourMovesAllFourComponents) {
    auto* waver = Add<Waver2>("Waver2", "glow");
    waver->StartValue = {0.0f, 1.0f, 0.5f, 0.0f};
    waver->EndValue = {1.0f, 0.0f, 0.5f, 1.0f};
    waver->InTime = 1.0;
    waver->WaveFunction = 1;
    waver->SlowdownSpeed = 1.0;
    // With WavableProperty left unset the effect drives the blending colour; cos at time 0 at full
    // amplitude writes EndValue.
    box.StartEffect("glow");
    EXPECT_EQ(box.GetBlendingColor(), (Color{1.0f, 0.0f, 0.5f, 1.0f}));
    Tick(0.5);
    // At amplitude 0.5 red is 0.5 + 0.5 * 0.5 = 0.75, green mirrors it at 0.25, and blue has equal
    // ends, so it stays at 0.5.
    EXPECT_EQ(box.GetBlendingColor(), (Color{0.75f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(Tick(0.5), Ended{"glow"});
    // At amplitude 0 every component sits on its midpoint.
    EXPECT_EQ(box.GetBlendingColor(), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(WaveKinds, InterpolatorEndHandling) {
    struct Case {
        const char* name; // the effect's name is its end handling
        int32_t atEnd;
        std::vector<Step> steps;
    };
    // Linear over 1 s in 0.5 steps, each row seeing the time before its step; the runs differ only
    // from the update that reaches time 1.
    const Case cases[] = {
        {"Stop",
         AtEndStop,
         {{Start, 0, {}}, {0.5, 0, {}}, {0.5, 50, {}}, {0.5, 100, {"Stop"}}, {0.5, 100, {}}}},
        {"Reset",
         AtEndReset,
         {{Start, 0, {}}, {0.5, 0, {}}, {0.5, 50, {}}, {0.5, 0, {"Reset"}}, {0.5, 0, {}}}},
        // Each leg takes the whole time; the ends swap at every turn.
        {"Reverse",
         AtEndReverse,
         {{Start, 0, {}},
          {0.5, 0, {}},
          {0.5, 50, {}},
          {0.5, 100, {}},
          {0.5, 50, {}},
          {0.5, 0, {}},
          {0.5, 50, {}}}},
        {"Restart",
         AtEndRestart,
         {{Start, 0, {}}, {0.5, 0, {}}, {0.5, 50, {}}, {0.5, 0, {}}, {0.5, 50, {}}, {0.5, 0, {}}}},
    };
    for (const Case& c : cases) {
        auto* interpolator = Add<Interpolator>("Interpolator", c.name);
        interpolator->WavableProperty = 0;
        interpolator->EndValue = 100.0;
        interpolator->InTime = 1.0;
        interpolator->AtEnd = c.atEnd;
        // -7 is not the start: the effect writes its own StartValue 0 when it starts.
        box.SetPosition(-7.0f, 0.0f);
        Run(c.name, c.steps, [&] { return box.GetPosition().x; });
        // Stopped and drained, so the next case sees only its own ends.
        box.StopEffect(c.name);
        Tick(0.0);
    }
}

TEST_F(WaveKinds, InterpolatorWithoutTimeCompletesInsideStart) {
    struct Case {
        const char* name;
        int32_t atEnd;
        double value;
        Ended ends; // at the next update
    };
    const Case cases[] = {{"Stop", AtEndStop, 100.0, {"Stop"}},
                          {"Reset", AtEndReset, 0.0, {"Reset"}},
                          {"Restart", AtEndRestart, 100.0, {}}};
    for (const Case& c : cases) {
        auto* interpolator = Add<Interpolator>("Interpolator", c.name);
        interpolator->WavableProperty = 7;
        interpolator->StartValue = 0.0;
        interpolator->EndValue = 100.0;
        interpolator->AtEnd = c.atEnd;
        ClearWarnings();
        box.StartEffect(c.name);
        EXPECT_EQ(box.GetAlpha(), c.value) << c.name;
        // Only Restart keeps running; Stop and Reset have ended inside the start, and their ends
        // wait for the next update.
        EXPECT_EQ(interpolator->Started, c.ends.empty()) << c.name;
        EXPECT_TRUE(Warned(std::string("`In Time` value of effect `") + c.name + "` is 0 (in obj [box])!"));
        EXPECT_EQ(Tick(0.25), c.ends) << c.name;
        EXPECT_EQ(box.GetAlpha(), c.value) << c.name << ": never a value that is not finite";
        box.StopEffect(c.name);
        Tick(0.0);
    }
}

TEST_F(WaveKinds, InterpolatorCurvesAndTheClipBounds) {
    auto* interpolator = Add<Interpolator>("Interpolator", "bounce");
    interpolator->WavableProperty = 12; // "Clip RX"
    interpolator->StartValue = 10.0;
    interpolator->EndValue = 50.0;
    interpolator->InTime = 2.0;
    interpolator->InterpolationFunction = CurveOvershoot;
    const auto clipRight = [&] { return box.GetClipBounds().x1; };
    // Overshoot passes 1.125 of the way at half time and ends exactly on the end value.
    Run("bounce", {{Start, 10, {}}, {1.0, 10, {}}, {0.5, 55, {}}, {0.5, 51.25, {}}, {0.5, 50, {"bounce"}}},
        clipRight);
    // Only x1 was written.
    EXPECT_EQ(box.GetClipBounds(), (Rect{0, 0, 50, 0}));
    // Each restart on another clip index writes the start value 10 into that bound at once and
    // leaves the others alone.
    for (int32_t index : {10, 11, 13}) {
        box.StopEffect("bounce");
        interpolator->WavableProperty = index;
        box.StartEffect("bounce");
    }
    EXPECT_EQ(box.GetClipBounds(), (Rect{10, 10, 50, 10}));
}

TEST_F(WaveKinds, Interpolator2OnColourAndOnScale) {
    auto* tint = Add<Interpolator2>("Interpolator2", "tint");
    tint->StartValue = {0.0f, 1.0f, 0.0f, 1.0f};
    tint->EndValue = {1.0f, 0.0f, 0.5f, 0.0f};
    tint->InTime = 1.0;
    // Smoothstep 3t^2 - 2t^3: t = 0.25 gives 0.15625 and t = 0.75 gives 0.84375; blue covers half
    // the range, 0.5 * 0.15625 = 0.078125.
    tint->InterpolationFunction = CurveSmoothstep;
    box.StartEffect("tint");
    Tick(0.25);
    // The first update sees time 0, so the colour is still the start value.
    EXPECT_EQ(box.GetBlendingColor(), (Color{0.0f, 1.0f, 0.0f, 1.0f}));
    Tick(0.5);
    EXPECT_EQ(box.GetBlendingColor(), (Color{0.15625f, 0.84375f, 0.078125f, 0.84375f}));
    Tick(0.25);
    EXPECT_EQ(box.GetBlendingColor(), (Color{0.84375f, 0.15625f, 0.421875f, 0.15625f}));
    EXPECT_EQ(Tick(0.25), Ended{"tint"});
    EXPECT_EQ(box.GetBlendingColor(), (Color{1.0f, 0.0f, 0.5f, 0.0f}));

    auto* grow = Add<Interpolator2>("Interpolator2", "grow");
    grow->WavableProperty = 1;
    grow->StartValue = {1.0f, 2.0f, 7.0f, 7.0f};
    grow->EndValue = {3.0f, 4.0f, 9.0f, 9.0f};
    grow->InTime = 1.0;
    grow->InterpolationFunction = CurveQuadratic;
    grow->AtEnd = AtEndReset;
    box.StartEffect("grow");
    Tick(0.5);
    Tick(0.5);
    // Quadratic t^2 at time 0.5 gives 0.25: 1 + 2 * 0.25 = 1.5 and 2 + 2 * 0.25 = 2.5.
    EXPECT_EQ(box.GetScale(), (Point{1.5f, 2.5f}));
    EXPECT_EQ(Tick(0.5), Ended{"grow"});
    EXPECT_EQ(box.GetScale(), (Point{1.0f, 2.0f})) << "reset leaves the start value";
    EXPECT_EQ(box.GetBlendingColor(), (Color{1.0f, 0.0f, 0.5f, 0.0f})) << "scale leaves the colour alone";
}

TEST_F(WaveKinds, FlickerFollowsTheNoiseAndStaysDeadOnceItsSpeedIsGone) {
    auto* flicker = Add<Flicker>("Flicker", "candle");
    flicker->EndValue = 1.0;
    flicker->SlowdownSpeed = 0.25;
    // The noise is read at time times the current speed: 1 * 0.5 and 2 * 0.25 are both 0.5, so two
    // rows share this value.
    const double half = (SimplexNoise1D(0.5) + 1.0) / 2.0;
    Run("candle",
        {{Start, 0.5, {}},        // noise(0) = 0
         {1.0, 0.5, {}},          // speed 0.75, time 0
         {1.0, half, {}},         // speed 0.5, time 1
         {1.0, half, {}},         // speed 0.25, time 2
         {1.0, 0.5, {"candle"}}}, // speed 0
        [&] { return Alpha(); });
    // The speed stays at 0 after the end, so the next start ends at once.
    EXPECT_EQ(flicker->Speed, 0.0);
    box.StartEffect("candle");
    EXPECT_EQ(Tick(0.0), Ended{"candle"}) << "a flicker without speed ends as it starts";
    box.SetEffectParam("candle", "Speed", Property(2.0));
    box.StartEffect("candle");
    Tick(0.25);
    Tick(0.25);
    // After two steps the speed is 2 - 2 * 0.25 * 0.25 = 1.875, and the second update sees time
    // 0.25.
    EXPECT_NEAR(Alpha(), (SimplexNoise1D(0.25 * 1.875) + 1.0) / 2.0, 1e-6);
    EXPECT_TRUE(flicker->Started);
}

} // namespace
} // namespace ZYL::Fixtures::WaveKindRows

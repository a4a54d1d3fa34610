// The effect factory as every program that links the game library has it, and the lifecycle the
// kinds share: start, pause, stop, tick, "EffectEnd", and an effect without owner.
#include "EffectTestSupport.h"

#include <memory>

namespace ZYL::Fixtures {
namespace {

// Checks that the effect factory builds each named kind with nothing registered by hand, and that
// it refuses near-miss names with exactly one warning each. Effects of the Waver, SlideTo and Fog
// kinds, attached to the fixture's box, are then driven through start, pause, unpause, stop and
// ticks. The tests check the time, the values applied to the box and the EffectEnd names each Tick
// returns. An effect without an owner must warn once, never advance and still stop. KindNames
// lists the eleven kinds the factory must know, and two tests loop over it.
const char* const KindNames[] = {"Waver", "Waver2",  "Interpolator", "Interpolator2", "SoundFade", "Fog",
                                 "Shake", "SlideTo", "ZoomTo",       "RotatedAround", "Flicker"};

// Nothing in this program registers the kinds by hand: the factory knows them from start-up.
TEST_F(EffectTest, TheFactoryMakesEveryKindByItsExactName) {
    for (const char* name : KindNames) {
        std::unique_ptr<Effect> effect = EffectFactory(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_STREQ(effect->GetTypeName(), name);
        EXPECT_STREQ(effect->Name, "");
        EXPECT_EQ(effect->Owner, nullptr);
        EXPECT_FALSE(effect->Started);
        EXPECT_FALSE(effect->Paused);
        // A fresh effect has Time -1, the value a stopped effect also returns to.
        EXPECT_EQ(effect->Time, -1.0);
    }
    EXPECT_TRUE(Warnings().empty());
    // The refused names are a lowercase form, a trailing space, a name that is not a kind, and the
    // empty string.
    for (const char* name : {"waver", "Waver ", "Fader", ""}) {
        ClearWarnings();
        EXPECT_EQ(EffectFactory(name), nullptr) << name;
        EXPECT_EQ(Warnings().size(), 1u);
        EXPECT_TRUE(Warned(std::string("Unrecognized effect type: `") + name + "`"));
    }
}

TEST_F(EffectTest, StartAppliesTheFirstValueAtOnceAndLeavesARunningEffectAlone) {
    auto* waver = Add<Waver>("Waver", "wave");
    box.SetEffectParam("wave", "Property", Property("Alpha"));
    box.SetEffectParam("wave", "Function", Property("Cos"));
    box.SetEffectParam("wave", "End value", Property(1.0));
    box.SetEffectParam("wave", "In time", Property(1.0));
    box.SetEffectParam("wave", "Slowdown speed", Property(0.5));
    box.SetAlpha(0.25f);
    box.ClearChanged();
    box.StartEffect("wave");
    // The first value is applied inside StartEffect itself, before any tick.
    EXPECT_FLOAT_EQ(box.GetAlpha(), 1.0f) << "cos 0 at full amplitude, in the same frame";
    EXPECT_TRUE(box.IsChanged());
    EXPECT_EQ(waver->Time, 0.0);

    // Ended{} means the tick raised no EffectEnd.
    EXPECT_EQ(Tick(0.5), Ended{});
    EXPECT_EQ(waver->Speed, 0.75);
    box.StartEffect("wave");
    // A second StartEffect on a running effect leaves both Speed and Time as they were.
    EXPECT_EQ(waver->Speed, 0.75) << "a running effect does not start again";
    EXPECT_EQ(waver->Time, 0.5);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(EffectTest, PauseKeepsTheTimeAndStopRaisesOneEndWithTheEffectsName) {
    auto* slide = Add<SlideTo>("SlideTo", "glide");
    slide->Destination = {100.0f, 0.0f};
    slide->InTime = 1.0;
    box.StartEffect("glide");
    EXPECT_EQ(Tick(0.5), Ended{});
    box.PauseEffect("glide");
    EXPECT_EQ(Tick(0.5), Ended{});
    EXPECT_EQ(slide->Time, 0.5) << "ticks are skipped while paused";
    // While paused, the box is left at its start.
    EXPECT_EQ(box.GetPosition(), (Point{0.0f, 0.0f}));
    box.UnpauseEffect("glide");
    EXPECT_EQ(Tick(0.25), Ended{});
    EXPECT_EQ(box.GetPosition(), (Point{50.0f, 0.0f})) << "it goes on from where it was";
    EXPECT_EQ(slide->Time, 0.75);

    box.StopEffect("glide");
    // The second StopEffect is a no-op, so the tick below reports "glide" only once.
    box.StopEffect("glide");
    EXPECT_FALSE(slide->Started);
    EXPECT_EQ(slide->Time, -1.0);
    EXPECT_EQ(Tick(0.0), Ended{"glide"}) << "the name, not the type, and once";

    auto* fog = Add<Fog>("Fog", "mist");
    // Fog is added but never started.
    fog->Stop();
    EXPECT_EQ(Tick(0.0), Ended{}) << "stopping an effect that never ran raises nothing";
}

TEST_F(EffectTest, AnEffectThatStopsItselfKeepsTheStepOfItsLastTick) {
    auto* slide = Add<SlideTo>("SlideTo", "glide");
    slide->InTime = 0.5;
    box.StartEffect("glide");
    EXPECT_EQ(Tick(0.5), Ended{});
    // With InTime 0.5, the first tick reaches the end time without ending; the next tick ends it.
    EXPECT_EQ(Tick(0.25), Ended{"glide"});
    EXPECT_FALSE(slide->Started);
    // Time is -1 plus the last step, so the stop resets Time before that tick's step is added.
    EXPECT_EQ(slide->Time, -1.0 + 0.25);
    box.StartEffect("glide");
    EXPECT_TRUE(slide->Started) << "a stopped effect starts again";
    // Restarting sets Time back to 0.
    EXPECT_EQ(slide->Time, 0.0);
}

TEST_F(EffectTest, AnEffectWithoutOwnerWarnsOnceAndNeverRuns) {
    for (const char* name : KindNames) {
        std::unique_ptr<Effect> effect = EffectFactory(name);
        effect->Name = InternString("loose");
        ClearWarnings();
        effect->Start();
        // Repeated Start calls add no second warning.
        effect->Start();
        EXPECT_EQ(Warnings().size(), 1u) << name;
        EXPECT_TRUE(Warned("Effect `loose` (" + std::string(name) + ") has no owner and cannot start"));
        EXPECT_FALSE(effect->Started) << name;
        effect->Started = true; // as a record read without its object would leave it
        // Even with Started forced on, a tick leaves Time at -1 when there is no owner.
        effect->Tick(1.0);
        EXPECT_EQ(effect->Time, -1.0) << name << ": a tick without owner does nothing";
        effect->Stop();
        EXPECT_FALSE(effect->Started);
    }
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(EffectTest, EffectsTickWithTheObjectAndStandStillUnderItsEffectPause) {
    auto* fog = Add<Fog>("Fog", "mist");
    fog->Speed = 10.0;
    box.SetSize(100.0f, 100.0f);
    box.StartEffect("mist");
    box.ClearChanged();
    Tick(1.0);
    // A speed of 10 over one second moves the UV offset by 10.
    EXPECT_EQ(box.GetUVOffset().x, 10.0f);
    EXPECT_TRUE(box.IsChanged());
    box.SetPause(ObjectPause::PauseEffects);
    // Under PauseEffects both the offset and the effect's Time stay where they were.
    Tick(1.0);
    EXPECT_EQ(box.GetUVOffset().x, 10.0f);
    EXPECT_EQ(fog->Time, 1.0);
}

} // namespace
} // namespace ZYL::Fixtures

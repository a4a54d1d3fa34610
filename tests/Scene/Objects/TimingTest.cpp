// The frame timing of the object model: in which update timers, effects, sequences, drawables,
// fades and docking raise their events, and where queued events and "Update" run.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

// Fixture that logs which handlers run in which update of a room.
class FrameTiming : public SceneTreeTest {
public:
    // The handler labelled `label` also performs the action when it runs.
    void OnRun(const std::string& label, std::function<void(Scriptable*, const Property&)> action) {
        // RecordingScriptHost::RunCode looks up this action by the run's label and calls it after
        // recording the run.
        host.actions[label] = std::move(action);
    }

protected:
    struct World {
        Scene* room;
        Object* a;
        Object* b;
    };

    // The room (updated each frame), its objects a and b, and a sub-scene "sub", all active.
    World MakeWorld(const std::string& roomName) {
        // Each room hangs under the root with its own objects and sub-scene. Only the room
        // returned is updated by the tests.
        Scene* room = AddSubScene(Root(), roomName);
        Object* a = AddObject(room, "a");
        Object* b = AddObject(room, "b");
        Scene* sub = AddSubScene(room, "sub");
        sub->Activate();
        room->Activate();
        // Runs raised while building and activating are dropped, so each case's log starts at its
        // own setup.
        TakeRuns();
        return {room, a, b};
    }

    static Sequence MakeSequence(const char* name, std::vector<SequencePoint> points) {
        Sequence sequence;
        sequence.Name = InternString(name);
        sequence.Points = std::move(points);
        return sequence;
    }

    // MakeCode stores the label as the byte code, so a point's code shows up in the run log as
    // that label, such as p0.
    static SequencePoint Point(uint32_t type, std::vector<Property> arguments, const char* code) {
        SequencePoint point;
        point.Type = type;
        point.Arguments = std::move(arguments);
        point.Code = Testing::MakeCode(code);
        return point;
    }
};

struct TimingCase {
    const char* name;
    int frames;
    // Prepares the world; what runs here is frame 0.
    std::function<void(FrameTiming&, Scene* room, Object* a, Object* b)> setup;
    std::vector<std::string> expected; // "<frame> <entity> <code>(<argument>)"
};

TEST_F(FrameTiming, EventsArriveInTheSpecifiedUpdate) {
    // Each update steps 0.1 seconds.
    const std::vector<TimingCase> cases = {
        {"an object's timer is delivered in the update it runs out; a scene's in the next",
         4,
         [](FrameTiming& t, Scene* room, Object* a, Object*) {
             t.Handle(a, "Timer");
             t.Handle(room, "Timer");
             // With 0.25 seconds and steps of 0.1, the time runs out at 0.3, in update 3. The
             // object's handler runs then, while the scene's arrives in update 4.
             a->SetTimer(0, 0.25);
             room->SetTimer(1, 0.25);
         },
         {"3 a Timer(number 0)", "4 room1 Timer(number 1)"}},
        {"an effect that ends queues EffectEnd, run before Update in the same update",
         2,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "EffectEnd");
             t.Handle(a, "Update");
             ASSERT_TRUE(a->EnsureEffect("TestEffect", "glow"));
             // 0.15 seconds passes during update 2 (0.2), so EffectEnd runs in update 2 just ahead
             // of that update's Update.
             a->SetEffectParam("glow", "Duration", Property(0.15));
             a->StartEffect("glow");
         },
         {"1 a Update(number 0.1)", "2 a EffectEnd(string glow)", "2 a Update(number 0.1)"}},
        {"sequence points run their code as they pass; SequenceEnd is queued after the last",
         3,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "SequencePoint");
             t.Handle(a, "SequenceEnd");
             // The SequencePoint at frame 0 comes from StartSequence itself. p0 at 0.15 runs in
             // update 2, and the Immediate p1 follows in update 3 with SequenceEnd after it.
             a->SetSequences({MakeSequence("intro", {Point(TimeEvents::Time, {Property(0.15)}, "p0"),
                                                     Point(TimeEvents::Immediate, {}, "p1")})});
             a->StartSequence("intro");
         },
         {"0 a SequencePoint(number 2)", "2 a p0(null nil)", "2 a SequencePoint(number 1)",
          "3 a p1(null nil)", "3 a SequenceEnd(string intro)"}},
        {"a fade out ends in the update after it reaches 0, hiding the object",
         4,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "Hide");
             // At speed 4 per second, each 0.1 step takes 0.4 off the alpha: 1, 0.6, 0.2, then 0
             // in update 3. Hide runs one update later.
             a->SetFadeSpeed(4.0f);
             a->Hide();
         },
         {"4 a Hide(null nil)"}},
        {"scene first, then its sub-scenes, then its objects in order, each with its queue",
         1,
         [](FrameTiming& t, Scene* room, Object* a, Object* b) {
             for (Scriptable* entity :
                  {static_cast<Scriptable*>(room), static_cast<Scriptable*>(a), static_cast<Scriptable*>(b),
                   static_cast<Scriptable*>(room->GetSceneByName("sub"))})
                 t.Handle(entity, "Update");
             t.Handle(b, "Ping");
             // b's queued Ping runs just before b's own Update, and after a and the sub-scene.
             b->CallEvent("Ping", Property());
         },
         {"1 room5 Update(number 0.1)", "1 sub Update(number 0.1)", "1 a Update(number 0.1)",
          "1 b Ping(null nil)", "1 b Update(number 0.1)"}},
        {"a scene paused by itself gives its objects 0 but its sub-scenes the step",
         1,
         [](FrameTiming& t, Scene* room, Object* a, Object*) {
             t.Handle(room, "Update");
             t.Handle(a, "Update");
             t.Handle(room->GetSceneByName("sub"), "Update");
             // Room names count up with the case index, which is why this case logs room6.
             room->SetPaused(PauseType::PauseSelf);
         },
         {"1 room6 Update(number 0)", "1 sub Update(number 0.1)", "1 a Update(number 0)"}},
        {"a scene paused with its sub-scenes gives them 0 too",
         1,
         [](FrameTiming& t, Scene* room, Object*, Object*) {
             t.Handle(room->GetSceneByName("sub"), "Update");
             room->SetPaused(PauseType::PauseSelfAndSubscenes);
         },
         {"1 sub Update(number 0)"}},
        {"a frozen object keeps its timers but queued events and Update get the real step",
         3,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "Timer");
             t.Handle(a, "Update");
             a->SetTimer(0, 0.05);
             // The 0.05 timer never fires in three updates while frozen, yet Update still gets
             // 0.1.
             a->SetPause(ObjectPause::PauseFreeze);
         },
         {"1 a Update(number 0.1)", "2 a Update(number 0.1)", "3 a Update(number 0.1)"}},
        {"an object paused in everything runs its queue with 0",
         1,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "Timer");
             t.Handle(a, "Update");
             a->SetTimer(0, 0.05);
             // Under PauseAll the timer does not fire either, and Update is passed 0.
             a->SetPause(ObjectPause::PauseAll);
         },
         {"1 a Update(number 0)"}},
        {"an animation that ends queues AnimationEnd with the animation's name",
         2,
         [](FrameTiming& t, Scene*, Object* a, Object*) {
             t.Handle(a, "AnimationEnd");
             TestGraphic* graphic = t.AddGraphic(a, GraphicTypes::AnimationList, "a");
             graphic->Animations.resize(1);
             graphic->Animations[0].Name = "walk";
             graphic->Current = 0;
             // The graphic is set up so that its first update ends the animation "walk", and
             // AnimationEnd runs in update 1.
             graphic->UpdateResult = 2;
         },
         {"1 a AnimationEnd(string walk)"}},
        {"docking that changes the size runs DockingSizeChanged at once, before the queue",
         1,
         [](FrameTiming& t, Scene* room, Object* a, Object*) {
             t.Handle(a, "DockingSizeChanged");
             t.Handle(a, "Update");
             // The size reported in the DockingSizeChanged event is derived from the room's draw,
             // not only from SetSize.
             room->Draw(true, 1.0f); // the docking rectangle comes from the last draw
             a->SetSize(10.0f, 20.0f);
             a->SetDocking(ObjectDocking::Horizontal);
         },
         {"1 a DockingSizeChanged(point 1366;20)", "1 a Update(number 0.1)"}},
        {"an AnimationEnd handler added by DockingSizeChanged in the frame the animation ends runs",
         1,
         [](FrameTiming& t, Scene* room, Object* a, Object*) {
             t.Handle(a, "DockingSizeChanged");
             // The handler registers AnimationEnd while DockingSizeChanged runs. That handler
             // still runs in the same update, so docking is handled before animation endings are
             // delivered.
             t.OnRun("DockingSizeChanged", [&t](Scriptable* self, const Property&) { t.Handle(self, "AnimationEnd"); });
             TestGraphic* graphic = t.AddGraphic(a, GraphicTypes::AnimationList, "a");
             graphic->Animations.resize(1);
             graphic->Animations[0].Name = "walk";
             graphic->Current = 0;
             graphic->UpdateResult = 2;
             room->Draw(true, 1.0f);
             a->SetSize(10.0f, 20.0f);
             a->SetDocking(ObjectDocking::Horizontal);
         },
         {"1 a DockingSizeChanged(point 1366;20)", "1 a AnimationEnd(string walk)"}},
    };
    // Each case builds a fresh room, so timers and queues from earlier cases, which are never
    // updated again, cannot leak into its log.
    int index = 0;
    for (const TimingCase& row : cases) {
        SCOPED_TRACE(row.name);
        const World world = MakeWorld("room" + std::to_string(++index));
        std::vector<std::string> log;
        // Prefixes each run with the frame it happened in.
        auto collect = [&](int frame) {
            for (const std::string& run : TakeRuns())
                log.push_back(std::to_string(frame) + " " + run);
        };
        row.setup(*this, world.room, world.a, world.b);
        collect(0);
        for (int frame = 1; frame <= row.frames; ++frame) {
            world.room->Update(0.1);
            collect(frame);
        }
        // The doubles label compiled-in handlers by their event names.
        EXPECT_EQ(log, row.expected);
    }
}

// Fade speed 4 with steps of 0.1 moves the alpha by 0.4 per update.
TEST_F(FrameTiming, FadeValuesAndTheEndOfTheFade) {
    const World world = MakeWorld("fade");
    Object* a = world.a;
    a->SetFadeSpeed(4.0f);
    a->Hide();
    EXPECT_TRUE(a->IsFading());
    std::vector<float> alphas;
    for (int frame = 0; frame < 4; ++frame) {
        world.room->Update(0.1);
        alphas.push_back(a->GetTotalAlpha());
    }
    EXPECT_NEAR(alphas[0], 0.6f, 1e-6);
    EXPECT_NEAR(alphas[1], 0.2f, 1e-6);
    EXPECT_EQ(alphas[2], 0.0f) << "the target is reached";
    // Once the fade ends, the object is hidden, and the reported alpha goes back to 1.
    EXPECT_EQ(alphas[3], 1.0f) << "after the fade the fade factor no longer applies";
    EXPECT_FALSE(a->IsFading());
    EXPECT_FALSE(a->GetShown());
    EXPECT_FALSE(a->GetHideAfterFade());

    a->Show();
    EXPECT_TRUE(a->GetShown());
    // Show makes the object shown at once, but starts the fade-in from alpha 0, which then rises
    // 0.4 per step.
    EXPECT_EQ(a->GetTotalAlpha(), 0.0f) << "an activated hidden object fades in from 0";
    world.room->Update(0.1);
    EXPECT_NEAR(a->GetTotalAlpha(), 0.4f, 1e-6);
}

} // namespace
} // namespace ZYL::Fixtures

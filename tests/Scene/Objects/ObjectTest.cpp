// Object state and transform: geometry, visibility and lock with their group events, activation,
// effects by name, path lookups, pause bits, docking, loading, drawable forwarding and the record.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

class Objects : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        room = AddSubScene(Root(), "Room");
        // Activating the room here means every object a test adds joins an already active scene.
        room->Activate();
        // Drains the run log so that a test's first TakeRuns sees only the runs the test itself
        // caused, not those of the setup.
        TakeRuns();
    }

    // The names of the events waiting in an entity's queue.
    static std::vector<std::string> Queue(const Scriptable* entity) {
        // Formats each queued call as name and argument, e.g. a Show call with no argument reads
        // "Show(nil)", so whole queues compare as string lists.
        std::vector<std::string> names;
        for (size_t i = 0; i < entity->GetQueuedEventCount(); ++i) {
            const EventCall& call = entity->GetQueuedEvent(i);
            names.push_back(std::string(call.EventName) + "(" + call.Argument.ToString() + ")");
        }
        return names;
    }

    // Compares two 3x3 matrices entry by entry within 1e-4, so angles that differ by a full turn
    // still match despite float rounding.
    static void ExpectMatrixNear(const Matrix3& a, const Matrix3& b) {
        // Walks the nine floats from m00 on, which relies on the entries being laid out one after
        // another; the message names the failing entry.
        const float* pa = &a.m00;
        const float* pb = &b.m00;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(pa[i], pb[i], 1e-4) << "entry " << i;
    }

    // The scene most tests add their objects to; it is set in SetUp and stays active for the whole
    // test.
    Scene* room = nullptr;
};

TEST_F(Objects, TransformAndGeometry) {
    Object* parent = AddObject(room, "parent");
    Object* child = AddObject(room, "child");
    // The parent sits at (10, 20) with scale 2; the child's position (1, 2) is in the parent's
    // space.
    parent->SetPosition(10, 20);
    parent->SetScale(2, 2);
    ASSERT_TRUE(child->SetParentObject(parent));
    child->SetPosition(1, 2);
    EXPECT_EQ(child->GetAbsolutePosition(), (Point{11, 22})) << "only the parent's translation is added";
    // Setting the absolute position subtracts the parent's translation: (15, 25) - (10, 20) gives
    // the local (5, 5) checked below.
    child->SetAbsolutePosition(15, 25);
    EXPECT_EQ(child->GetPosition(), (Point{5, 5}));
    EXPECT_EQ(child->TransformFromLocal({1, 1}), (Point{22, 32})) << "(1+5, 1+5) scaled by 2 and moved";

    // 7 rad and 7 - 2π name the same angle, so the two local matrices must agree within the
    // tolerance; the negative case below checks -7 against -7 + 2π the same way.
    child->SetRotation(7.0f);
    Object* reference = AddObject(room, "reference");
    reference->SetPosition(5, 5);
    reference->SetRotation(7.0f - 2.0f * std::numbers::pi_v<float>);
    ExpectMatrixNear(child->GetLocalMatrix(), reference->GetLocalMatrix());
    child->SetRotation(-7.0f);
    reference->SetRotation(-7.0f + 2.0f * std::numbers::pi_v<float>);
    ExpectMatrixNear(child->GetLocalMatrix(), reference->GetLocalMatrix());

    Object* pivoted = AddObject(room, "pivoted");
    pivoted->SetPosition(3, 4);
    pivoted->SetPivot(50, 60);
    // Compared exactly, not with a tolerance: the pivot must not leave even a rounding trace when
    // there is nothing to turn or scale around.
    EXPECT_EQ(pivoted->GetLocalMatrix(), Matrix3::Translation(3, 4))
        << "a pivot without scale or rotation does nothing";

    EXPECT_FALSE(parent->SetParentObject(child)) << "a loop of parents is refused";
    EXPECT_TRUE(Warned("the chain of parents would lead back to it"));
    // The refused call leaves the parent with no parent of its own, so a failed link changes
    // nothing.
    EXPECT_EQ(parent->GetParentObject(), nullptr);
    child->SetSize(30, 40);
    // Local bounds start at the origin and span the size; the child's position (5, 5) does not
    // enter them.
    EXPECT_EQ(child->GetBoundsInLocal(), (Rect{0, 0, 30, 40}));
    EXPECT_EQ(parent->GetChildObjects(), (std::vector<Object*>{child}));
    // Moves add up from the current position: (5, 5) + (1, 2) + (1, 2) gives (7, 9).
    child->MovePosition(1, 2);
    child->MovePosition(1, 2);
    EXPECT_EQ(child->GetPosition(), (Point{7, 9}));
}

// Objects added one by one find their place when the order is next used: the order always equals
// a stable sort of the object list, whether it is read, drawn or picked between the adds, and
// whether keys changed meanwhile.
TEST_F(Objects, AddedObjectsTakeTheirPlaceInTheDrawingOrder) {
    // Rebuilt from the object list at each check; the stable sort keeps objects with equal keys in
    // the order they were added, which is the order the scene must match.
    auto expected = [&] {
        std::vector<Object*> order = room->GetObjects();
        std::stable_sort(order.begin(), order.end(),
                         [](const Object* a, const Object* b) { return a->GetDrawingOrder() < b->GetDrawingOrder(); });
        return order;
    };
    // A fixed seed makes all 60 rounds, and so any failure, repeat identically.
    std::mt19937 random(3);
    int made = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Each round adds between 1 and 5 objects.
        const int adds = 1 + int(random() % 5);
        for (int i = 0; i < adds; ++i) {
            const std::string name = "o" + std::to_string(made++);
            // random() % 4 is 0 to 3, so keys range over -1 to 2; with so few values many objects
            // share a key and the stable order is tested.
            const int32_t key = int32_t(random() % 4) - 1;
            if (random() % 8 == 0) { // keyed after joining: that marks the order for re-sorting
                AddObject(room, name)->SetDrawingOrder(key);
                continue;
            }
            // The usual path: the object is created under the room's path and keyed before
            // AddObject, so it joins with its key already set.
            auto* object = static_cast<Object*>(GetOrCreateScriptable(room->GetPath() + name));
            object->SetName(name);
            object->SetDrawingOrder(key);
            room->AddObject(object);
        }
        // Each of the four ways of using the order is equally likely between the adds.
        switch (random() % 4) {
        case 0:
            EXPECT_EQ(room->GetDrawingOrder(), expected());
            break;
        case 1: // a key changes; the update sorts
            // Picks any object and gives it a key from 0 to 3; the scene's Update is what re-sorts
            // after such a change.
            room->GetObjects()[random() % room->GetObjects().size()]->SetDrawingOrder(int32_t(random() % 4));
            room->Update(0);
            EXPECT_EQ(room->GetDrawingOrder(), expected());
            break;
        case 2:
            room->Draw(false, 1.0f);
            EXPECT_EQ(room->GetDrawingOrder(), expected());
            break;
        default:
            // Only picks, with no check here; whatever the pick does to the order is checked by a
            // later round or by the final checks.
            room->GetObjectAt(-1.0f, -1.0f);
            break;
        }
    }
    EXPECT_EQ(room->GetDrawingOrder(), expected());
    // One entry per object made, so no added object is lost or counted twice.
    EXPECT_EQ(room->GetDrawingOrder().size(), size_t(made));
}

TEST_F(Objects, SettersMarkChangesExceptDrawingOrder) {
    Object* a = AddObject(room, "a");
    Object* b = AddObject(room, "b");
    // Clears the flag so the checks below see only what the following setters mark.
    a->ClearChanged();
    a->SetDrawingOrder(5);
    EXPECT_FALSE(a->IsChanged());
    room->Update(0);
    // b keeps its default key, which sorts before a's 5, though a was added first.
    EXPECT_EQ(room->GetDrawingOrder(), (std::vector<Object*>{b, a})) << "re-sorted in the scene's update";
    // Moves slot 2 into position 0 of the slot map, which does mark the object changed.
    a->SetGraphicSlotPosition(0, 2);
    EXPECT_TRUE(a->IsChanged());
    EXPECT_EQ(a->GetGraphicSlotMap()[0], 2);
    // The map has three positions, so position 3 is out of range; the next call has a negative
    // slot; both are refused.
    a->SetGraphicSlotPosition(3, 0);
    a->SetGraphicSlotPosition(0, -1);
    EXPECT_EQ(a->GetGraphicSlotMap()[0], 2) << "out-of-range positions and slots are ignored";
    // One warning for each refused call.
    EXPECT_EQ(Warnings().size(), 2u);
}

TEST_F(Objects, ShowHideAndLockQueueEventsWhenHandled) {
    Object* a = AddObject(room, "a");
    // The object is already shown, so nothing changes and no event is considered.
    a->SetShown(true);
    EXPECT_TRUE(Queue(a).empty()) << "unchanged";
    a->SetShown(false);
    EXPECT_TRUE(Queue(a).empty()) << "no handler, nothing queued";
    Handle(a, "Show");
    Handle(a, "Lock");
    a->SetShown(true);
    a->SetLocked(true);
    a->SetLocked(false);
    // Only one Lock entry: of the lock and the unlock, only one queues an event while just Show
    // and Lock are handled.
    EXPECT_EQ(Queue(a), (std::vector<std::string>{"Show(nil)", "Lock(nil)"}));
    EXPECT_TRUE(a->GetShown());
    EXPECT_FALSE(a->GetLocked());

    TestGraphic* graphic = AddGraphic(a, GraphicTypes::AnimationList, "a");
    // With loading tied to visibility, hiding unloads the graphic and showing loads it again, here
    // at level 2.
    a->SetObjectLoading(ObjectLoadingBehavior::WhenShown);
    a->SetShown(false);
    a->SetShown(true);
    EXPECT_EQ(graphic->Unloads, 1);
    EXPECT_EQ(graphic->Loads, 1);
    EXPECT_EQ(graphic->LastLoadLevel, 2);
}

// One row of the group table: three members' prior state, one change to member 0 and the queues
// expected after it.
struct GroupCase {
    const char* name;
    std::vector<bool> shown;           // of the three members, before
    std::vector<bool> locked;          // of the three members, before
    bool lockChange;                   // change the lock of member 0 instead of its visibility
    bool value;                        // new value for member 0
    // Queues of members 0, 1 and 2 and then of the scene, all joined into one list in that order.
    std::vector<std::string> expected; // queue of each member, then of the scene
};

TEST_F(Objects, GroupEventsWhenAllMembersAgree) {
    // An event fires only when the change makes all three members agree: row one goes from hidden,
    // shown, shown to all shown, so each member and the scene queue "Group Shown(g)"; hiding one
    // of three shown members leaves them split, so nothing is queued.
    const std::vector<GroupCase> cases = {
        {"showing the last hidden member",
         {false, true, true},
         {false, false, false},
         false,
         true,
         {"Group Shown(g)", "Group Shown(g)", "Group Shown(g)", "Group Shown(g)"}},
        {"hiding one of three shown members", {true, true, true}, {false, false, false}, false, false, {}},
        {"hiding the last shown member",
         {true, false, false},
         {false, false, false},
         false,
         false,
         {"Group Hidden(g)", "Group Hidden(g)", "Group Hidden(g)", "Group Hidden(g)"}},
        {"locking the last member, whatever the visibility",
         {true, false, true},
         {false, true, true},
         true,
         true,
         {"Group Locked(g)", "Group Locked(g)", "Group Locked(g)", "Group Locked(g)"}},
        {"unlocking one of three locked", {true, true, true}, {true, true, true}, true, false, {}},
    };
    // No handlers are registered in this test, yet the group events are queued.
    int index = 0;
    for (const GroupCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own sub-scene so no row's members share group "g" with another row's.
        Scene* scene = AddSubScene(Root(), "Group" + std::to_string(++index));
        std::vector<Object*> members;
        for (int i = 0; i < 3; ++i) {
            Object* member = AddObject(scene, "m" + std::to_string(i));
            member->SetShown(row.shown[i]);
            member->SetLocked(row.locked[i]);
            // Visibility and lock are set before the member joins the group; the assertions below
            // show that this setup itself queued nothing.
            member->SetGroupName("g");
            members.push_back(member);
        }
        // Not in group "g", so no group event may reach it.
        Object* outsider = AddObject(scene, "outsider");
        for (Scriptable* entity : {static_cast<Scriptable*>(scene), static_cast<Scriptable*>(outsider)})
            ASSERT_TRUE(Queue(entity).empty());
        for (Object* member : members)
            ASSERT_TRUE(Queue(member).empty());
        if (row.lockChange)
            members[0]->SetLocked(row.value);
        else
            members[0]->SetShown(row.value);
        std::vector<std::string> queued;
        for (Object* member : members)
            for (const std::string& event : Queue(member))
                queued.push_back(event);
        for (const std::string& event : Queue(scene))
            queued.push_back(event);
        EXPECT_EQ(queued, row.expected);
        EXPECT_TRUE(Queue(outsider).empty());
    }
}

TEST_F(Objects, ActivationRestartsStartedEffectsAndDeactivationCleansUp) {
    Object* a = AddObject(room, "a");
    Handle(a, "Activate");
    Handle(a, "Deactivate");
    TestGraphic* graphic = AddGraphic(a, GraphicTypes::Label, "a");
    // True because the effect is newly created on the object.
    ASSERT_TRUE(a->EnsureEffect("TestEffect", "glow"));
    auto* glow = static_cast<TestEffect*>(a->FindEffect("glow"));
    glow->Started = true; // as read from a save: started, time -1
    // Deactivating an object that was never activated raises no event.
    a->Deactivate();
    EXPECT_TRUE(TakeRuns().empty()) << "not activated: nothing";
    // Activation runs the handler once, restarts the effect marked as started from time 0 and
    // activates the graphic.
    a->Activate();
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"a Activate(null nil)"}));
    EXPECT_TRUE(a->GetActivated());
    EXPECT_EQ(glow->Starts, 1);
    EXPECT_EQ(glow->Time, 0.0);
    EXPECT_EQ(graphic->Activations, 1);
    a->Activate();
    EXPECT_EQ(glow->Starts, 1) << "a running effect is left alone";
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"a Activate(null nil)"}))
        << "every activation raises the event";

    // Focus and a particle list give the deactivation something to clean up.
    a->SetHasKeyboardFocus(true);
    a->EnsureParticleList();
    a->Deactivate();
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"a Deactivate(null nil)"}));
    // Losing focus is reported to the game, which the fixture records in droppedFocus.
    EXPECT_EQ(game.droppedFocus, (std::vector<Object*>{a}));
    EXPECT_FALSE(a->GetHasKeyboardFocus());
    // Deactivation clears the particle list once.
    EXPECT_EQ(static_cast<TestParticleList*>(a->GetParticleList())->Clears, 1);
    EXPECT_EQ(graphic->Deactivations, 1);
}

TEST_F(Objects, EffectsByName) {
    Object* a = AddObject(room, "a");
    // An unknown name warns and then answers neutrally: not started, and a null parameter.
    a->StartEffect("missing");
    EXPECT_TRUE(Warned("Starting non existing effect: missing"));
    EXPECT_FALSE(a->IsEffectStarted("missing"));
    EXPECT_TRUE(a->GetEffectParam("missing", "Duration").IsNull());

    EXPECT_TRUE(a->EnsureEffect("TestEffect", "glow"));
    EXPECT_FALSE(a->EnsureEffect("TestEffect", "glow")) << "same name, same type";
    // Registers a second kind under a new type name, backed by the same test class.
    RegisterEffectKind("OtherEffect",
                       []() -> std::unique_ptr<Effect> { return std::make_unique<TestEffect>(); });
    EXPECT_TRUE(a->EnsureEffect("OtherEffect", "glow")) << "same name, another type";
    EXPECT_EQ(a->GetEffects().size(), 1u) << "and nothing is replaced";
    // An unregistered kind creates nothing and warns.
    EXPECT_FALSE(a->EnsureEffect("NoSuchKind", "spark"));
    EXPECT_TRUE(Warned("Unrecognized effect type: `NoSuchKind`"));

    // Parameters are set and read by effect name and parameter name.
    a->SetEffectParam("glow", "Duration", Property(3.0));
    EXPECT_EQ(a->GetEffectParam("glow", "Duration").GetNumber(), 3.0);
    a->ClearChanged();
    // Starting an effect marks the object as changed.
    a->StartEffect("glow");
    EXPECT_TRUE(a->IsEffectStarted("glow"));
    EXPECT_TRUE(a->IsChanged());
    a->PauseEffect("glow");
    EXPECT_TRUE(a->IsEffectPaused("glow"));
    // The effects advance in the scene's update, by its time step.
    room->Update(0.5);
    EXPECT_EQ(a->FindEffect("glow")->Time, 0.0) << "a paused effect keeps its time";
    a->UnpauseEffect("glow");
    room->Update(0.5);
    EXPECT_EQ(a->FindEffect("glow")->Time, 0.5);
    // Stopped twice: the second stop finds the effect no longer running.
    a->StopEffect("glow");
    a->StopEffect("glow");
    EXPECT_EQ(Queue(a), (std::vector<std::string>{"EffectEnd(glow)"}))
        << "one end for one stop of a running effect";

    // Built on its own, never added to an object, so it has no owner.
    TestEffect orphan;
    orphan.Start();
    orphan.Tick(1.0);
    EXPECT_EQ(orphan.Updates, 0) << "an effect without owner never updates";
}

TEST_F(Objects, LookupsByPath) {
    // The tree is /Hall/Desk holding key and pen, and /Hall holding lamp.
    Scene* hall = AddSubScene(Root(), "Hall");
    Scene* desk = AddSubScene(hall, "Desk");
    Object* key = AddObject(desk, "key");
    Object* lamp = AddObject(hall, "lamp");
    Object* pen = AddObject(desk, "pen");
    EXPECT_EQ(pen->GetObject("/Hall/Desk/key"), key);
    // "../" is taken from the object's own scene, Desk, so "../key" names a sibling.
    EXPECT_EQ(pen->GetObject("../key"), key);
    // Each further "../" climbs one scene, from Desk to Hall.
    EXPECT_EQ(pen->GetObject("../../lamp"), lamp);
    EXPECT_EQ(pen->GetSibling("key"), key);
    EXPECT_EQ(pen->GetObject("key"), nullptr);
    EXPECT_TRUE(
        Warned("Path has to start from / or ../ when calling GetObject from Object. Got (key) instead."));

    // Created at the root path without being added to any scene, so it has no parent scene.
    Object* loose = static_cast<Object*>(GetOrCreateScriptable("/loose"));
    EXPECT_EQ(loose->GetSibling("key"), nullptr);
    EXPECT_TRUE(Warned("Tried to get sibling of object not attached to any scene"));
    EXPECT_EQ(loose->GetObject("../key"), nullptr) << "no parent scene: nothing to look in";
}

TEST_F(Objects, DockingFollowsTheScenesVisibleRegion) {
    struct DockCase {
        int32_t bits;
        Point position;
        Point size;
        bool sizeEvent;
    };
    // The visible region spans x from -100 to 1466 and y from -50 to 818, so its width is 1566 and
    // its height 868.
    renderer.visible = {-100, -50, 1466, 818};
    // The rows' numbers assume the scene has drawn once under this region.
    room->Draw(true, 1.0f);
    const std::vector<DockCase> cases = {
        {ObjectDocking::Left, {-100, 7}, {10, 20}, false},
        {ObjectDocking::Right, {1456, 7}, {10, 20}, false},
        {ObjectDocking::Top, {5, -50}, {10, 20}, false},
        {ObjectDocking::Bottom, {5, 798}, {10, 20}, false},
        {ObjectDocking::Horizontal, {-100, 7}, {1566, 20}, true},
        {ObjectDocking::Vertical | ObjectDocking::Left, {-100, -50}, {10, 868}, true},
    };
    int index = 0;
    for (const DockCase& row : cases) {
        SCOPED_TRACE(row.bits);
        Object* docked = AddObject(room, "docked" + std::to_string(++index));
        Handle(docked, "DockingSizeChanged");
        docked->SetPosition(5, 7);
        docked->SetSize(10, 20);
        docked->SetDocking(row.bits);
        // Clears the change flag and the run log so the checks see only what the update does.
        docked->ClearChanged();
        TakeRuns();
        // Docking is applied during the scene's update.
        room->Update(0.1);
        EXPECT_EQ(docked->GetPosition(), row.position);
        EXPECT_EQ(docked->GetSize(), row.size);
        EXPECT_EQ(TakeRuns().size(), row.sizeEvent ? 1u : 0u);
        EXPECT_FALSE(docked->IsChanged()) << "docking moves are not saved changes";
    }
    // The room records that it has docked children after the cases above.
    EXPECT_TRUE(room->GetHasDockedChildren());
}

TEST_F(Objects, PauseBitsSelectWhatStands) {
    struct PauseCase {
        int32_t bits;
        bool timers, effects, graphics, particles, fade;
    };
    // Each flag is true where that part must still advance during the update.
    const std::vector<PauseCase> cases = {
        {ObjectPause::PauseNone, true, true, true, true, true},
        {ObjectPause::PauseTimers, false, true, true, true, true},
        {ObjectPause::PauseEffects, true, false, true, true, true},
        {ObjectPause::PauseGraphics, true, true, false, true, true},
        {ObjectPause::PauseParticles, true, true, true, false, true},
        {ObjectPause::PauseFade, true, true, true, true, false},
        {ObjectPause::PauseFreeze, false, false, false, false, false},
    };
    int index = 0;
    for (const PauseCase& row : cases) {
        SCOPED_TRACE(row.bits);
        Object* a = AddObject(room, "p" + std::to_string(++index));
        TestGraphic* graphic = AddGraphic(a, GraphicTypes::AnimationList, "a");
        // One of each part is set running: a started effect, timer 0 at 5.0, a particle list and a
        // fade towards 0.
        a->EnsureEffect("TestEffect", "e");
        a->StartEffect("e");
        a->SetTimer(0, 5.0);
        a->EnsureParticleList();
        a->FadeTo(0.0f, false);
        a->SetPause(row.bits);
        room->Update(0.25);
        // A running timer has counted down below 5.0.
        EXPECT_EQ(a->GetTimer(0) < 5.0, row.timers);
        EXPECT_EQ(a->FindEffect("e")->Time > 0.0, row.effects);
        // Freeze skips the graphic's update altogether; pausing only graphics still calls the
        // update, with a step of 0.
        if (row.bits & ObjectPause::PauseFreeze) {
            EXPECT_EQ(graphic->Updates, 0);
        } else {
            EXPECT_EQ(graphic->LastDt, row.graphics ? 0.25 : 0.0);
        }
        const float particleDt = static_cast<TestParticleList*>(a->GetParticleList())->LastDt;
        // A running particle list receives exactly the step 0.25.
        EXPECT_EQ(particleDt == 0.25f, row.particles);
        EXPECT_EQ(a->GetFadeAlpha() < 1.0f, row.fade);
    }
}

TEST_F(Objects, LoadingStateOfTheDrawables) {
    Object* a = AddObject(room, "a");
    TestGraphic* first = AddGraphic(a, GraphicTypes::AnimationList, "first");
    TestGraphic* label = AddGraphic(a, GraphicTypes::Label, "label");
    first->Bytes = 100;
    label->Bytes = 20;
    label->Loaded = false;
    // The bytes of both drawables are summed, whether or not each is loaded: 100 + 20.
    EXPECT_EQ(a->BytesToLoad(), 120u);
    // Not loaded while the label is not.
    EXPECT_FALSE(a->IsLoaded());
    a->SetObjectLoading(ObjectLoadingBehavior::Manual);
    EXPECT_TRUE(a->IsLoaded()) << "manual objects count as loaded";
    a->SetObjectLoading(ObjectLoadingBehavior::Automatic);
    label->Loaded = true;
    EXPECT_TRUE(a->IsLoaded());
    label->Loaded = false;
    // The answer is kept once all drawables were loaded, so the label unloading afterwards is not
    // noticed.
    EXPECT_TRUE(a->IsLoaded()) << "cached once every drawable was loaded";
    // Unloading through the object resets the kept answer.
    a->UnloadGraphics();
    EXPECT_FALSE(a->IsLoaded());
    a->LoadGraphics(1);
    // Loading through the object loads each of the two drawables once.
    EXPECT_EQ(first->Loads + label->Loads, 2);
}

TEST_F(Objects, DrawableOperationsForwardOrAnswerNeutrally) {
    Object* bare = AddObject(room, "bare");
    // With no graphic, frame queries answer -1, frame bounds an empty rect and names and text an
    // empty string.
    EXPECT_EQ(bare->GetAnimationFrame("walk"), -1);
    EXPECT_EQ(bare->GetAnimationFramesCount("walk"), -1);
    EXPECT_EQ(bare->GetFrameBounds("walk", 0), (Rect{}));
    EXPECT_EQ(std::string(bare->GetCurrentAnimationName()), "");
    EXPECT_EQ(bare->GetLabelUTF8Text(), "");
    bare->ClearChanged();
    bare->SetLabelKey("hello");
    bare->SetAnimationSpeed(3);
    EXPECT_FALSE(bare->IsChanged()) << "empty slots change nothing";

    Object* a = AddObject(room, "a");
    TestGraphic* graphic = AddGraphic(a, GraphicTypes::AnimationList, "a");
    // Gives the graphic one animation, "walk", with three frames.
    graphic->Animations.resize(1);
    graphic->Animations[0].Name = "walk";
    graphic->Animations[0].Frames.resize(3);
    a->SetCurrentAnimation("walk");
    EXPECT_EQ(std::string(a->GetCurrentAnimationName()), "walk");
    a->SetAnimationFrame("walk", 2.7f);
    EXPECT_EQ(a->GetAnimationFrame("walk"), 2) << "truncated";
    EXPECT_EQ(a->GetAnimationFramesCount("walk"), 3);
    a->SetFramePosition("walk", 1, 4, 5);
    // The frame moves to (4, 5) and keeps its 10 by 10 extent.
    EXPECT_EQ(a->GetFrameBounds("walk", 1), (Rect{4, 5, 14, 15}));
    // Frame 9 does not exist: an empty rect, and no warning, as checked next.
    EXPECT_EQ(a->GetFrameBounds("walk", 9), (Rect{}));
    EXPECT_TRUE(Warnings().empty());

    // Clears the log so only the draws below are compared.
    DrawLog().clear();
    // The object's alpha multiplies the draw alpha: 0.5 × 0.5 gives the 0.25 of the first log
    // line, while the later draws at 1.0 log 0.5.
    a->SetAlpha(0.5f);
    a->DrawFrame("walk", 1, 100, 200, 0.5f, SceneBlend::Additive);
    // Drawn at the frame's own position (4, 5), under the object's transform.
    a->DrawFrameTransformed("walk", 1, 1.0f, SceneBlend::Alpha);
    // The tint's alpha 0.25 is logged as the tint.
    a->DrawFrameTinted("walk", 0, 1, 2, 1.0f, SceneBlend::Alpha, {0.25f, 1, 1, 1});
    // An unknown animation draws nothing and warns.
    a->DrawFrame("run", 0, 0, 0, 1.0f, SceneBlend::Alpha);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"frame walk#1 100,200 a=0.25 blend 7 tint 1",
                                                   "frame walk#1 4,5 a=0.5 blend 1 tint 1",
                                                   "frame walk#0 1,2 a=0.5 blend 1 tint 0.25"}));
    EXPECT_TRUE(Warned("No animation called `run` in this object"));
    // The transformed draw leaves the matrix stack as it found it.
    EXPECT_EQ(MatrixStackDepth(), 0u);
    // The target is the animation's frame list itself, found by the interned name.
    EXPECT_EQ(a->FindGUDTarget(GUDTargetKind::AnimationFrames, InternString("walk")),
              &graphic->Animations[0].Frames);
}

TEST_F(Objects, PolygonQueries) {
    Object* a = AddObject(room, "a");
    // Not a polygon yet: the point query warns and answers the origin.
    EXPECT_EQ(a->GetPolygonPoint(0), (Point{0, 0}));
    EXPECT_TRUE(Warned("Trying to get polygon point in object that is not a polygon shape"));
    Point hit;
    EXPECT_FALSE(a->TracePolygon({0, 0}, {1, 1}, hit));
    EXPECT_TRUE(Warned("Trying to trace against polygon in object that is not a polygon shape"));
    Polygon triangle;
    triangle.Points = {{0, 0}, {10, 0}, {0, 10}};
    // The shape type is set before the polygon is given.
    a->SetShapeType(ObjectShape::Polygon);
    a->SetShape(triangle);
    EXPECT_EQ(a->GetPolygonPointCount(), 3u);
    EXPECT_EQ(a->GetPolygonPoint(1), (Point{10, 0}));
    // The largest 32-bit index is out of range; the warning prints it as an unsigned number next
    // to the count.
    EXPECT_EQ(a->GetPolygonPoint(0xFFFFFFFFu), (Point{0, 0}));
    EXPECT_TRUE(Warned("Trying get polygon point outside of point count (tried: 4294967295, count: 3)"));
    // The segment along y = 5 from x = -5 to 5 meets the triangle's edge on x = 0 at (0, 5).
    EXPECT_TRUE(a->TracePolygon({-5, 5}, {5, 5}, hit));
    EXPECT_EQ(hit, (Point{0, 5}));
}

// --- Records ---------------------------------------------------------------------------------------

std::string Write(Object& object) {
    // Writes the object's record and returns it as text.
    Serializer serializer;
    serializer.BeginWrite();
    object.Save(serializer);
    return std::string(serializer.GetOutput());
}

void Read(Object& object, const std::string& text) {
    Serializer serializer;
    // On a failed start the assertion returns from this helper only, and Load is not called.
    ASSERT_TRUE(serializer.BeginReadText(text, SaveTrust::PlayerFile));
    object.Load(serializer);
}

// A format for the record of an object at its defaults, with %s taking the name; eight timers,
// three empty graphic slots and the slot map 0, 1, 2 are always written.
const std::string DefaultRecord =
    "<object name=\"%s\"><Type><![CDATA[]]></><Timers><elements "
    "count=\"8\"><e>0</><e>0</><e>0</><e>0</><e>0</>"
    "<e>0</><e>0</><e>0</></></><PropertyList><elements count=\"0\"></></><ReceivedEventsQueue><elements "
    "count=\"0\"></></><Effects><elements count=\"0\"></></><Sequences><elements count=\"0\"></></><Shape></>"
    "<GraphicSlot><elements count=\"3\"><e>null</><e>null</><e>null</></></><GraphicSlotMap><elements "
    "count=\"3\"><e>0</><e>1</><e>2</></></><Transformation><Translation>0;0</><Rotation>0</><Scale>1;1</>"
    "<Pivot>0;0</></><DrawingModifications><UVOffset>0;0</><Clip>false</><ClipBounds>0;0;0;0</></></>";

TEST_F(Objects, ARecordAtTheDefaultsHoldsOnlyTheAlwaysWrittenFields) {
    // Created at the root path but never named or added, so the record is written with an empty
    // name.
    Object* nameless = static_cast<Object*>(GetOrCreateScriptable("/nameless"));
    EXPECT_EQ(Write(*nameless), FormatPrintf(DefaultRecord.c_str(), ""));
    // Writing a record does not mark the object changed.
    EXPECT_FALSE(nameless->IsChanged());

    Object* copy = static_cast<Object*>(GetOrCreateScriptable("/copy"));
    // These fields move away from their defaults and are absent from the default record, so
    // reading it must reset them.
    copy->SetLocked(true);
    copy->SetSize(3, 4);
    copy->SetCursor("hand");
    Read(*copy, FormatPrintf(DefaultRecord.c_str(), ""));
    EXPECT_EQ(Write(*copy), FormatPrintf(DefaultRecord.c_str(), "")) << "reading resets the fields first";
}

TEST_F(Objects, FieldsAwayFromTheirDefaultsAreWrittenAndReadBack) {
    Object* a = AddObject(room, "a");
    Object* b = AddObject(room, "b");
    // A zero width is still away from the default and written.
    a->SetSize(0, 5);
    a->SetBlendingColor({1, 1, 1, 0.5f});
    a->SetShown(false);
    a->SetCursor("hand");
    a->SetGroupName("g");
    a->SetParentObject(b);
    a->SetNoSceneClip(true);
    a->SetFadeSpeed(2);
    a->SetClip(true);
    a->SetClipBounds({1, 2, 3, 4});
    const std::string text = Write(*a);
    EXPECT_NE(text.find("<Size>0;5</>"), std::string::npos);
    EXPECT_NE(text.find("<BlendingColor>1;1;1;0.5</>"), std::string::npos);
    // The parent object is written as its path.
    EXPECT_NE(text.find("<ParentObject><![CDATA[/Room/b]]></>"), std::string::npos);
    EXPECT_NE(text.find("<DrawingModifications><UVOffset>0;0</><Clip>true</><ClipBounds>1;2;3;4</></>"),
              std::string::npos);

    // A fresh object under the room's path reads the same text back.
    Object* c = static_cast<Object*>(GetOrCreateScriptable("/Room/c"));
    Read(*c, text);
    EXPECT_EQ(c->GetParentObject(), b);
    // The parent scene is the room, taken from the object's path.
    EXPECT_EQ(c->GetParentScene(), room);
    EXPECT_FALSE(c->GetShown());
    // Writing again gives the same text, so every field made the round trip.
    EXPECT_EQ(Write(*c), text);
}

TEST_F(Objects, OutOfRangeIndicesFromFilesAreRefused) {
    Object* a = AddObject(room, "a");
    std::string text = FormatPrintf(DefaultRecord.c_str(), "a");
    // The 21 characters of the default slot map are replaced by 2, 7 and -1.
    text.replace(text.find("<e>0</><e>1</><e>2</>"), 21, "<e>2</><e>7</><e>-1</>");
    // The record names sequence 3 though it holds no sequences.
    text.insert(text.find("<Shape>"), "<CurrentSequence>3</>");
    Read(*a, text);
    // Position 0 takes 2; the 7 at position 1 is refused, keeping 1, and position 2 ends at 2.
    EXPECT_EQ(a->GetGraphicSlotMap()[0], 2);
    EXPECT_EQ(a->GetGraphicSlotMap()[1], 1);
    EXPECT_EQ(a->GetGraphicSlotMap()[2], 2);
    // A current sequence that does not exist is refused and left at -1.
    EXPECT_EQ(a->GetCurrentSequenceIndex(), -1);
    EXPECT_TRUE(Warned("Current sequence 3 of [/Room/a] does not exist"));
    EXPECT_TRUE(Warned("Graphic slot 7 at position 1 of [/Room/a] out of range"));
}

TEST_F(Objects, AReadRecordReplacesEffectsAndOwnsThem) {
    Object* a = AddObject(room, "a");
    a->EnsureEffect("TestEffect", "old");
    std::string text = FormatPrintf(DefaultRecord.c_str(), "a");
    // Replaces the 35-character empty effect list with three entries: one full effect, a null and
    // an empty element.
    text.replace(text.find("<Effects><elements count=\"0\"></></>"), 35,
                 "<Effects><elements count=\"3\"><e><effect type=\"TestEffect\"><Name><![CDATA[new]]></>"
                 "<Started>true</><Paused>false</><Time>0.5</><Duration>2</></></><e>null</><e></></></>");
    Read(*a, text);
    // Only the full entry becomes an effect, and the effect the object held before is gone.
    ASSERT_EQ(a->GetEffects().size(), 1u);
    EXPECT_EQ(a->FindEffect("old"), nullptr);
    Effect* effect = a->FindEffect("new");
    ASSERT_NE(effect, nullptr);
    // The read effect is owned by the object that read it.
    EXPECT_EQ(effect->Owner, a);
    EXPECT_EQ(effect->Time, 0.5);
}

} // namespace
} // namespace ZYL::Fixtures

namespace ZYL::Fixtures {
namespace {

// A particle system with one emitter "spark" and one type "dot", and a label, recording what the
// object forwards.
class RecordingParticles : public Graphic, public IParticleSlot {
public:
    uint32_t Update(Object*, double) override { return 0; }
    void Draw(const DrawingModifications&, float, const Color&, int) override {}
    const char* GetTypeName() const override { return "ParticleSystem"; }

    // Only an emitter named "spark" exists: the call is logged and true returned; any other name
    // returns false and logs nothing.
    bool Emitter(const char* name, const std::string& what) {
        if (std::string(name) != "spark") return false;
        calls.push_back(what);
        return true;
    }
    bool SetEmitterTarget(const char* e, Scriptable* target, Object*) override {
        return Emitter(e, "target " + (target ? target->GetName() : std::string("-")));
    }
    bool SetEmitterRunning(const char* e, bool running) override {
        return Emitter(e, running ? "run" : "stop");
    }
    bool SetEmitterPeriod(const char* e, float period) override { return Emitter(e, "period " + G(period)); }
    bool EmitParticles(const char* e, int32_t count) override {
        return Emitter(e, "emit " + std::to_string(count));
    }
    bool EmitParticlesTo(const char* e, Scriptable*, int32_t count, Point at) override {
        return Emitter(e, "emit " + std::to_string(count) + " to " + G(at.x) + "," + G(at.y));
    }
    bool SetEmitterParticleType(const char* e, Scriptable*, const char* type) override {
        return Emitter(e, std::string("type ") + type);
    }
    // "dot" is the only particle type.
    bool HasParticleType(const char* type) const override { return std::string(type) == "dot"; }
    // Logs the parameter name with its value, only for the known type.
    bool SetParticleTypeParamNumber(const char* type, const char* parameter, double value) override {
        if (!HasParticleType(type)) return false;
        calls.push_back(std::string(parameter) + " " + G(value));
        return true;
    }
    bool SetParticleTypeParamPoint(const char* type, const char*, Point) override {
        return HasParticleType(type);
    }
    bool SetParticleTypeParamColor(const char* type, const char*, const Color&) override {
        return HasParticleType(type);
    }
    // Answers itself as the found "dot" type, which the test compares with FindGUDTarget's result.
    void* FindParticleType(Symbol name) override { return std::string(name) == "dot" ? this : nullptr; }

    // The calls that reached the system, in order.
    std::vector<std::string> calls;
};

class RecordingLabel : public Graphic, public ILabelSlot {
public:
    uint32_t Update(Object*, double) override { return 0; }
    void Draw(const DrawingModifications&, float, const Color&, int) override {}
    const char* GetTypeName() const override { return "Label"; }
    void SetKey(const char* newKey) override { key = newKey; }
    void SetColor(const Color&) override {}
    // Moves the label's top-left corner and keeps its width and height: 10 by 5 at (7, 8) gives
    // {7, 8, 17, 13}.
    void SetPosition(Point position) override {
        bounds = {position.x, position.y, position.x + bounds.x1 - bounds.x0,
                  position.y + bounds.y1 - bounds.y0};
    }
    Rect GetBounds() const override { return bounds; }
    void SetShown(bool) override {}
    void SetScale(float) override {}
    void SetAlign(int32_t, int32_t) override {}
    // A fixed width, so the forwarded value can be recognised.
    float GetTextWidth() override { return 42.0f; }
    String GetUTF8Text() const override { return "text of " + key; }

    std::string key;
    // The label starts at the origin, 10 wide and 5 high.
    Rect bounds{0, 0, 10, 5};
};

TEST_F(Objects, ParticleAndLabelOperationsReachTheirSlots) {
    Object* a = AddObject(room, "a");
    auto particles = std::make_unique<RecordingParticles>();
    RecordingParticles* system = particles.get();
    // Each stub is put in its own slot; the object keeps raw pointers for the checks.
    a->SetGraphic(GraphicTypes::ParticlesList, std::move(particles));
    auto label = std::make_unique<RecordingLabel>();
    RecordingLabel* text = label.get();
    a->SetGraphic(GraphicTypes::Label, std::move(label));

    // 4 per second is logged as a period of 0.25 s, the inverse.
    a->SetEmitterPPS("spark", 4);
    // The two coordinates reach the system as one point (1, 2).
    a->EmitParticlesTo("spark", a, 3, 1, 2);
    a->SetEmitterTarget("spark", a, nullptr);
    a->SetParticleTypeParamNumber("dot", "InitialSize", 2.5);
    EXPECT_EQ(system->calls,
              (std::vector<std::string>{"period 0.25", "emit 3 to 1,2", "target a", "InitialSize 2.5"}));
    // The system refuses the missing emitter and the object warns with its own path.
    a->SetEmitterRunning("smoke", true);
    EXPECT_TRUE(Warned("Emitter `smoke` not present in [/Room/a]"));
    // Unknown particle types are warned about the same way.
    a->SetParticleTypeParamColor("blob", "Color", {1, 0, 0, 1});
    EXPECT_TRUE(Warned("Type `blob` not present in [/Room/a]"));
    EXPECT_TRUE(a->HasParticleType("dot"));
    // Finds the particle system, which answers itself for "dot".
    EXPECT_EQ(a->FindGUDTarget(GUDTargetKind::ParticleType, InternString("dot")), system);

    // Clears the flag so the label key and position changes are seen marking the object.
    a->ClearChanged();
    a->SetLabelKey("greeting");
    a->SetLabelPosition(7, 8);
    EXPECT_TRUE(a->IsChanged());
    EXPECT_EQ(a->GetLabelBounds(), (Rect{7, 8, 17, 13})) << "the label keeps its size when moved";
    EXPECT_EQ(a->GetLabelUTF8Text(), "text of greeting");
    EXPECT_EQ(a->GetLabelTextWidth(), 42.0f);
    EXPECT_EQ(text->key, "greeting");
}

} // namespace
} // namespace ZYL::Fixtures

namespace ZYL::Fixtures {
namespace {

// Keeps the matrix each draw is made under.
class MatrixProbe : public Graphic {
public:
    uint32_t Update(Object*, double) override { return 0; }
    // Keeps the current matrix at draw time, the one the object draws this graphic under.
    void Draw(const DrawingModifications&, float, const Color&, int) override { seen = CurrentMatrix(); }
    const char* GetTypeName() const override { return "AnimationList"; }
    Matrix3 seen;
};

// The object keeps its drawn matrix between frames: every way its placement or the enclosing
// matrix changes must show in the next draw, bit for bit as the product made afresh.
TEST_F(Objects, EachPlacementChangeReachesTheNextDraw) {
    struct PlacementCase {
        const char* name;
        std::function<void(Object*)> change;
    };
    // Each row changes one part of the placement, or only the enclosing matrix, between two draws.
    const std::vector<PlacementCase> cases = {
        {"position", [](Object* o) { o->SetPosition(40.0f, -7.5f); }},
        {"absolute position", [](Object* o) { o->SetAbsolutePosition(3.0f, 9.0f); }},
        {"rotation", [](Object* o) { o->SetRotation(0.75f); }},
        {"scale", [](Object* o) { o->SetScale(2.0f, 0.5f); }},
        {"pivot", [](Object* o) { o->SetPivot(6.0f, 4.0f); }},
        {"whole transformation",
         [](Object* o) {
             Transformation t;
             t.Translation = {11.0f, 12.0f};
             t.Rotation = -1.25f;
             t.Scale = {1.5f, 1.5f};
             t.Pivot = {2.0f, 3.0f};
             o->SetTransformation(t);
         }},
        {"rotation of a negative zero", [](Object* o) { o->SetRotation(-0.0f); }},
        {"enclosing matrix", [](Object*) { SetCurrentMatrix(Matrix3::Translation(100.0f, 50.0f)); }},
        {"enclosing matrix back to the identity", [](Object*) { SetCurrentMatrix(Matrix3::Identity()); }},
    };
    Object* object = AddObject(room, "placed");
    auto probe = std::make_unique<MatrixProbe>();
    MatrixProbe* seen = probe.get();
    object->SetGraphic(GraphicTypes::AnimationList, std::move(probe));
    // Starting from a rotation, a scale and a pivot makes every part of the local matrix matter.
    object->SetRotation(0.3f);
    object->SetScale(1.25f, 1.0f);
    object->SetPivot(8.0f, 8.0f);
    // The enclosing matrix starts at the identity; two rows below change it.
    SetCurrentMatrix(Matrix3::Identity());
    for (const PlacementCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The first draw fills the kept matrix with the state before the change.
        object->Draw(1.0f);
        row.change(object);
        // Taken after the change, since the last two rows change the enclosing matrix itself.
        const Matrix3 outer = CurrentMatrix();
        object->Draw(1.0f);
        // Built afresh from the current transformation and the enclosing matrix, the product the
        // kept one must equal.
        const Matrix3 expected = LocalMatrix(object->GetTransformation()).Multiply(outer);
        // Compared byte by byte, so a kept matrix that differs even in the last bit or the sign of
        // a zero fails.
        EXPECT_EQ(std::memcmp(&seen->seen, &expected, sizeof(Matrix3)), 0);
        // The kept global translation is the third row of the expected matrix, m20 and m21.
        EXPECT_EQ(object->GetCachedGlobalTranslation(), (Point{expected.m20, expected.m21}));
    }
    // Leaves the shared current matrix at the identity for the tests that follow.
    SetCurrentMatrix(Matrix3::Identity());
}

} // namespace
} // namespace ZYL::Fixtures

// Object hit tests and drawing, and the scene's pick order: clip bounds, transforms, picking modes,
// drawing positions, hidden parents, particles, and scenes that would host themselves.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

// Each test works in "Room", a 1000 by 1000 sub-scene of the root that draws itself and is active,
// so GetObjectAt on it and on the root has a scene to search.
class Picking : public SceneTreeTest {
protected:
    // The base SetUp runs first because it builds the tree that Root() and AddSubScene work on.
    void SetUp() override {
        SceneTreeTest::SetUp();
        room = AddSubScene(Root(), "Room");
        room->SetSize(1000, 1000);
        room->SetDrawSelf(true);
        room->Activate();
    }

    // Adds a named object to the room; picking defaults to PickingType::Object, so the object's
    // own shape is hit-tested unless a test passes another mode.
    Object* Box(const std::string& name, Point position, Point size, int32_t picking = PickingType::Object) {
        Object* object = AddObject(room, name);
        object->SetPosition(position.x, position.y);
        object->SetSize(size.x, size.y);
        object->SetPickingType(picking);
        return object;
    }

    Scene* room = nullptr;
};

// One table row: a point and whether IsInside should report it as a hit.
struct InsideCase {
    const char* name;
    Point point;
    bool inside;
};

TEST_F(Picking, ClipBoundsLimitTheHit) {
    Object* a = Box("a", {0, 0}, {100, 100});
    a->SetClip(true);
    // The rows read these bounds as left, top, right, bottom over a half-open range: x = 10 hits,
    // x = 20 does not, and (50, 50) lies in the 100 by 100 shape yet outside the clip.
    a->SetClipBounds({10, 10, 20, 20});
    for (const InsideCase& row :
         std::vector<InsideCase>{{"upper clip edge excluded", {20, 15}, false},
                                 {"lower clip edge included", {10, 15}, true},
                                 {"outside the clip, inside the shape", {50, 50}, false}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a->IsInside(Matrix3::Identity(), false, row.point.x, row.point.y), row.inside);
    }
}

TEST_F(Picking, TransformsOfTheObjectItsParentAndTheCaller) {
    // With the pivot at (20, 10) the world pivot is (120, 110); a scale of 2 spreads the 40 by 20
    // box to x 80..160 and y 90..130, so (81, 95) and (159, 129) hit while (161, 110) misses.
    Object* scaled = Box("scaled", {100, 100}, {40, 20});
    scaled->SetPivot(20, 10);
    scaled->SetScale(2, 2);
    // The child's box, x and y 100..110 in the parent's space, is halved by the parent and moved
    // 500 along x, giving x 550..555 and y 50..55; (552, 52) hits and (557, 52) misses.
    Object* parent = Box("parent", {500, 0}, {1, 1});
    parent->SetRotation(0);
    parent->SetScale(0.5f, 0.5f);
    Object* child = Box("child", {100, 100}, {10, 10});
    child->SetParentObject(parent);
    for (const InsideCase& row :
         std::vector<InsideCase>{{"scaled about the pivot: left reach", {81, 95}, true},
                                 {"scaled about the pivot: right reach", {159, 129}, true},
                                 {"beyond the scaled reach", {161, 110}, false},
                                 {"child inside through the parent's scale", {552, 52}, true},
                                 {"child outside", {557, 52}, false}}) {
        SCOPED_TRACE(row.name);
        // Only the child rows lie beyond x = 400, so the x coordinate chooses which object a row
        // tests.
        Object* subject = row.point.x > 400 ? child : scaled;
        EXPECT_EQ(subject->IsInside(Matrix3::Identity(), false, row.point.x, row.point.y), row.inside);
    }
    // The translation of -1000 moves the child's world box to x -450..-445, so (-448, 52) only
    // hits if the caller's matrix is applied after the object's and the parent's transforms.
    EXPECT_TRUE(child->IsInside(Matrix3::Translation(-1000, 0), true, -448, 52))
        << "the caller's matrix applies last";
    // The recorded local point undoes every transform: (552 - 500) / 0.5 - 100 = 4 on x, and
    // likewise on y.
    EXPECT_EQ(child->GetLocalMousePos(), (Point{4, 4}));
}

TEST_F(Picking, ModesChooseShapeOrDrawables) {
    Object* a = Box("a", {0, 0}, {10, 10});
    // The label covers (25, 2) but not (5, 8), while the 10 by 10 shape covers (5, 8) but not (25,
    // 2), so each point tells the shape test from the graphic test.
    TestGraphic* graphic = AddGraphic(a, GraphicTypes::Label, "a", {30, 5});
    struct ModeCase {
        int32_t picking;
        bool shapePoint, graphicPoint;
    };
    // None hits neither point, Object only the shape, Frames only the drawables, ObjectAndFrames
    // both.
    for (const ModeCase& row : std::vector<ModeCase>{{PickingType::None, false, false},
                                                     {PickingType::Object, true, false},
                                                     {PickingType::Frames, false, true},
                                                     {PickingType::ObjectAndFrames, true, true}}) {
        SCOPED_TRACE(row.picking);
        a->SetPickingType(row.picking);
        EXPECT_EQ(a->IsInside(Matrix3::Identity(), false, 5, 8), row.shapePoint)
            << "in the shape, off the graphic";
        EXPECT_EQ(a->IsInside(Matrix3::Identity(), false, 25, 2), row.graphicPoint) << "on the graphic only";
    }
    // A positive hit count shows the graphic itself was asked, not just the object's box.
    EXPECT_GT(graphic->Hits, 0);
}

TEST_F(Picking, SceneOrderSkipsAndSubScenes) {
    Object* first = Box("first", {0, 0}, {100, 100});
    Object* second = Box("second", {0, 0}, {100, 100});
    EXPECT_EQ(room->GetObjectAt(50, 50), second) << "equal drawing order: later in the list is on top";
    // Update(0) runs before the pick so the raised drawing order takes effect and "first" comes
    // out on top.
    first->SetDrawingOrder(1);
    room->Update(0);
    EXPECT_EQ(room->GetObjectAt(50, 50), first);
    // A hidden object is passed over, so the pick falls through to the one below it.
    first->SetShown(false);
    EXPECT_EQ(room->GetObjectAt(50, 50), second);

    // The box spans 990..1040, past the room's edge at 1000; only SetNoSceneClip lets a point
    // beyond that edge reach it.
    Object* outside = Box("outside", {990, 990}, {50, 50});
    EXPECT_EQ(room->GetObjectAt(1010, 1010), nullptr) << "outside the scene's clip";
    outside->SetNoSceneClip(true);
    EXPECT_EQ(room->GetObjectAt(1010, 1010), outside);

    Scene* overlay = AddSubScene(room, "overlay");
    overlay->SetSize(2000, 2000);
    overlay->SetDrawSelf(true);
    Object* cover = AddObject(overlay, "cover");
    cover->SetSize(2000, 2000);
    cover->SetPickingType(PickingType::Object);
    EXPECT_EQ(room->GetObjectAt(50, 50), second) << "an inactive sub-scene is skipped";
    overlay->Activate();
    EXPECT_EQ(room->GetObjectAt(50, 50), cover) << "sub-scenes are picked before the objects";
    EXPECT_EQ(room->GetObjectAt(1500, 1500), cover) << "a clipping sub-scene makes its own test";
    overlay->SetClipToSize(false);
    EXPECT_EQ(room->GetObjectAt(1500, 1500), nullptr)
        << "a sub-scene without clip is skipped outside the parent";
}

TEST_F(Picking, AScenePickedOrDrawnInsideItselfIsNotEnteredAgain) {
    // Both "mirror" in the room and "back" in the nested scene host the room itself, so picking or
    // drawing the room would reach the room again through them.
    Object* mirror = Box("mirror", {0, 0}, {100, 100});
    mirror->SetWindowedScene(room);
    AddGraphic(mirror, GraphicTypes::AnimationList, "mirror");
    Scene* nested = AddSubScene(room, "nested");
    nested->SetSize(100, 100);
    nested->SetDrawSelf(true);
    Object* back = AddObject(nested, "back");
    back->SetSize(100, 100);
    back->SetWindowedScene(room);
    nested->Activate();

    // The pick from the root finds no object at (10, 10) instead of going round through the room's
    // own hosts.
    EXPECT_EQ(Root()->GetObjectAt(10, 10), nullptr);
    DrawLog().clear();
    room->Draw(true, 1.0f);
    // The nested scene draws; its object hosting the room is passed over.
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"clip 0 0 1000 1000", "draw mirror 0,0 a=1",
                                                   "clip 0 0 100 100", "clip 0 0 1000 1000", "noclip"}));
    // Drawing leaves no transform behind on the matrix stack.
    EXPECT_EQ(MatrixStackDepth(), 0u);
}

TEST_F(Picking, DrawingPositionsParentsAndParticles) {
    // The child sits at (10, 20) under a parent at (100, 0), so it draws at (110, 20) and takes on
    // the parent's alpha of 0.5.
    Object* parent = Box("parent", {100, 0}, {10, 10});
    parent->SetAlpha(0.5f);
    Object* child = Box("child", {10, 20}, {10, 10});
    child->SetParentObject(parent);
    // The slots put the label first, then animations, then particles, so the log lists the label
    // before the animation although the animation was added first.
    child->SetGraphicSlotPosition(0, GraphicTypes::Label);
    child->SetGraphicSlotPosition(1, GraphicTypes::AnimationList);
    child->SetGraphicSlotPosition(2, GraphicTypes::ParticlesList);
    AddGraphic(child, GraphicTypes::AnimationList, "animation");
    AddGraphic(child, GraphicTypes::Label, "label");
    child->EnsureParticleList();
    // The handlers record the draw position they receive, which TakeRuns checks below.
    Handle(child, "BeginDraw");
    Handle(child, "EndDraw");

    DrawLog().clear();
    child->Draw(1.0f);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"draw label 110,20 a=0.5", "draw animation 110,20 a=0.5",
                                                   "particles 110,20 a=0.5"}));
    EXPECT_EQ(TakeRuns(),
              (std::vector<std::string>{"child BeginDraw(point 110;20)", "child EndDraw(point 110;20)"}));
    EXPECT_EQ(child->GetCachedGlobalTranslation(), (Point{110, 20}));

    // Without the particle transform the particles draw at the origin, and the parent's alpha
    // still applies.
    child->SetTransformParticles(false);
    DrawLog().clear();
    child->Draw(1.0f);
    EXPECT_EQ(DrawLog().back(), "particles 0,0 a=0.5") << "particles without the object's transform";

    parent->SetShown(false);
    DrawLog().clear();
    child->Draw(1.0f);
    EXPECT_TRUE(DrawLog().empty()) << "a hidden parent hides its children";
    EXPECT_EQ(MatrixStackDepth(), 0u);
}

TEST_F(Picking, AHostedSceneIsScaledToItsObject) {
    // The 400 by 200 scene hosted in a 100 by 50 frame is scaled by a quarter on both axes.
    Scene* inner = AddSubScene(Root(), "Inner");
    inner->SetSize(400, 200);
    Object* picture = AddObject(inner, "picture");
    picture->SetPosition(200, 100);
    picture->SetSize(10, 10);
    picture->SetPickingType(PickingType::Object);
    AddGraphic(picture, GraphicTypes::AnimationList, "picture");
    inner->Activate();
    Object* frame = Box("frame", {50, 50}, {100, 50});
    frame->SetWindowedScene(inner);
    // The picture at (200, 100) lands at (50 + 50, 50 + 25) = (100, 75) and its 10 by 10 box
    // shrinks to 2.5, so (101, 76) hits and (99, 76) misses.
    EXPECT_EQ(room->GetObjectAt(101, 76), picture) << "(200, 100) of the scene at a quarter scale";
    EXPECT_EQ(room->GetObjectAt(99, 76), nullptr);
    DrawLog().clear();
    frame->Draw(1.0f);
    // The clip 50 50 150 100 is the frame's box as left, top, right, bottom.
    EXPECT_EQ(DrawLog(),
              (std::vector<std::string>{"clip 50 50 150 100", "draw picture 100,75 a=1", "noclip"}));
    // With no size there is no scale, and with no clip the picture covers (250, 150) to (260,
    // 160), which holds (255, 155).
    inner->SetSize(0, 0);
    inner->SetClipToSize(false);
    EXPECT_EQ(room->GetObjectAt(50 + 205, 50 + 105), picture) << "a scene without a size is hosted unscaled";
}

} // namespace
} // namespace ZYL::Fixtures

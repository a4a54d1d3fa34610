// A clipped scene drawn through the scene renderer adapter on the OpenGL device: what the
// scissor lets through, read back from the window's back buffer.
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/RendererSceneAdapter.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include "fixtures/GLPixelTest.h"
#include "fixtures/QuadGraphic.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZYL {
namespace {

class ClippedScenePixelTest : public Testing::GLPixelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GLPixelTest::SetUp());
        Fixtures::RegisterSceneTestKinds();
        adapter = std::make_unique<RendererSceneAdapter>(*renderer);
        SetSceneRenderer(adapter.get());
        ASSERT_TRUE(White()->ready);
    }
    void TearDown() override {
        SetSceneRenderer(nullptr);
        Testing::ForgetScriptables();
        GLPixelTest::TearDown();
    }

    Object* AddSolid(Scene* scene, const char* name, Rect area, Color colour) {
        auto* object = static_cast<Object*>(GetOrCreateScriptable(scene->GetPath() + name));
        object->SetName(name);
        scene->AddObject(object);
        object->SetPosition(area.x0, area.y0);
        object->SetSize(area.x1 - area.x0, area.y1 - area.y0);
        object->SetBlendingColor(colour);
        object->SetBlendingMode(SceneBlend::Replace);
        object->SetGraphic(
            GraphicTypes::AnimationList,
            std::make_unique<Fixtures::QuadGraphic>(*renderer, White(), Point{area.x1 - area.x0, area.y1 - area.y0}));
        return object;
    }

    std::unique_ptr<RendererSceneAdapter> adapter;
};

TEST_F(ClippedScenePixelTest, SceneClipCutsClippedObjectsAndSparesTheOthers) {
    GetOrCreateScriptable("/");
    auto* room = static_cast<Scene*>(GetOrCreateScriptable("/Room/"));
    room->SetName("Room");
    room->SetSize(400, 300);
    // In game units, with the scene at (100, 50): the red object covers (50, 0)-(650, 500) and is
    // cut to the scene's (100, 50)-(500, 350); the blue one at (550, 300)-(650, 400) is not cut.
    AddSolid(room, "red", {-50, -50, 550, 450}, {1, 0, 0, 1});
    AddSolid(room, "blue", {450, 250, 550, 350}, {0, 0, 1, 1})->SetNoSceneClip(true);
    room->Activate();

    renderer->Begin();
    SetCurrentMatrix(Matrix3::Translation(100, 50));
    room->Draw(true, 1.0f);
    SetCurrentMatrix(Matrix3::Identity());
    renderer->End();
    ASSERT_NO_FATAL_FAILURE(ReadBack());

    ExpectPixels({
        {300, 200, 0xFF0000}, {101, 51, 0xFF0000},  {498, 348, 0xFF0000}, // inside the clip
        {75, 25, 0x000000},   {98, 200, 0x000000},  {300, 352, 0x000000}, // red cut away
        {520, 200, 0x000000}, {600, 100, 0x000000},                       // right of the clip
        {600, 350, 0x0000FF}, {560, 390, 0x0000FF},                       // blue outside it
    });
}

} // namespace
} // namespace ZYL

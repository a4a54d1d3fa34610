// A clipped scene drawn through the scene renderer adapter on the OpenGL device: what the
// scissor lets through, read back from the window's back buffer.
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/RendererSceneAdapter.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include "fixtures/QuadGraphic.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/RenderRecordingDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace ZYL {
namespace {

class ClippedScenePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareRendererEnvironment(true);
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixel tests need an X display (Xvfb)";
        Fixtures::RegisterSceneTestKinds();
        Renderer::SetSystemFactory(nullptr);
        renderer = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        settings.Title = "scene pixel test";
        renderer->Init(settings);
        ASSERT_TRUE(renderer->HasDevice());
        adapter = std::make_unique<RendererSceneAdapter>(*renderer);
        SetSceneRenderer(adapter.get());

        DecodedTexture image;
        image.width = image.canvasWidth = image.nominalWidth = 1;
        image.height = image.canvasHeight = image.nominalHeight = 1;
        image.channels = 4;
        image.pixels = static_cast<uint8_t*>(SDL_malloc(4));
        image.pixels[0] = image.pixels[1] = image.pixels[2] = image.pixels[3] = 0xFF;
        white = CreateTextureFromDecoded("white", image);
        ASSERT_TRUE(white->ready);
    }
    void TearDown() override {
        SetSceneRenderer(nullptr);
        ClearScriptableRegistry();
        for (PathShape shape : {PathShape::Root, PathShape::Scene, PathShape::Object})
            SetScriptableMaker(shape, nullptr);
        SetParticleListMaker(nullptr);
        if (white) renderer->DeleteTexture(white);
        renderer.reset();
        SetCurrentMatrix(Matrix3::Identity());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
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
            std::make_unique<Fixtures::QuadGraphic>(*renderer, white, Point{area.x1 - area.x0, area.y1 - area.y0}));
        return object;
    }

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)] & 0xFFFFFFu; }

    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RendererSceneAdapter> adapter;
    Texture* white = nullptr;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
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
    ASSERT_TRUE(renderer->ReadBackBuffer(pixels, width, height));
    ASSERT_EQ(width, 1366u);

    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {300, 200, 0xFF0000}, {101, 51, 0xFF0000},  {498, 348, 0xFF0000}, // inside the clip
        {75, 25, 0x000000},   {98, 200, 0x000000},  {300, 352, 0x000000}, // red cut away
        {520, 200, 0x000000}, {600, 100, 0x000000},                       // right of the clip
        {600, 350, 0x0000FF}, {560, 390, 0x0000FF},                       // blue outside it
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(At(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
}

} // namespace
} // namespace ZYL

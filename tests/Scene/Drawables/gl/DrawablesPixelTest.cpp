// A label and a particle burst drawn on the OpenGL device, read back from the back buffer.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/RenderRecordingDevice.h"
#include "fixtures/ResourceProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

namespace ZYL {
namespace {

using namespace Fixtures;

class ManagerServices : public IGameServices {
public:
    void RegisterGlobalEvent(Symbol, Scriptable*) override {}
    BytecodeBlock GetBytecodeBlock() const override { return {}; }
    ResourceManager* GetResourceManager() const override { return manager; }
    ResourceManager* manager = nullptr;
};

Bytes WhitePng(uint32_t width, uint32_t height) {
    return EncodePng(width, height, PNG_COLOR_TYPE_RGBA, 8,
                     MakeSamples(width, height, 4, [](uint32_t, uint32_t) { return Rgba{255, 255, 255, 255}; }));
}

class DrawablesPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareRendererEnvironment(true);
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "pixel tests need an X display (Xvfb)";
        SetMainThread();
        Renderer::SetSystemFactory(nullptr);
        renderer = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        settings.Title = "drawables pixel test";
        renderer->Init(settings);
        ASSERT_TRUE(renderer->HasDevice());
        manager = std::make_unique<ResourceManager>(Testing::SaveFolderOf(saves));
        manager->SetDataRoot(Testing::SaveFolderOf(data));
        manager->SetLoadWaitPump([this] { renderer->ProcessTextureCommands(); });
        services.manager = manager.get();
        SetGameServices(&services);
        RegisterSceneAndObjectMakers();
        RegisterDrawableKinds();
        SetCurrentMatrix(Matrix3::Identity());

        FontSpec font;
        font.lineHeight = 20;
        for (int code = 32; code < 128; ++code)
            font.glyphs.push_back({code, 0, 0, 10, 20, 0, 0});
        data.Write("fonts/block.font", MakeFontText(font));
        data.Write("fonts/block.png", WhitePng(16, 32));
        data.Write("images/dot.png", WhitePng(8, 8));
    }
    void TearDown() override {
        ClearScriptableRegistry();
        for (PathShape shape : {PathShape::Root, PathShape::Scene, PathShape::Object})
            SetScriptableMaker(shape, nullptr);
        SetParticleListMaker(nullptr);
        SetGameServices(nullptr);
        manager.reset();
        renderer.reset();
        SetCurrentMatrix(Matrix3::Identity());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + size_t(x)] & 0xFFFFFFu; }

    TempFolder data, saves;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceManager> manager;
    ManagerServices services;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
};

TEST_F(DrawablesPixelTest, LabelAndParticleBurst) {
    Label label;
    label.SetFont("block");
    label.SetText(u"ab\\nc");
    label.Bounds = {100, 100, 300, 200};
    label.TextColor = {1, 0, 0, 1};

    GetOrCreateScriptable("/");
    auto* scene = static_cast<Scene*>(GetOrCreateScriptable("/Sky/"));
    auto* source = static_cast<Object*>(GetOrCreateScriptable("/Sky/burst"));
    scene->AddObject(source);
    auto system = std::make_unique<ParticleSystem>();
    auto type = std::make_unique<ParticleType>();
    type->Name = InternString("dot");
    type->Animation->Frames.resize(1);
    type->Animation->Frames[0].Size = {8.0f, 8.0f};
    type->Animation->Frames[0].SourceImageFile = "images/dot.png";
    type->InitialLife = 10.0f;
    type->SpeedX = type->SpeedY = 0.0f;
    type->StartColor = type->EndColor = {0, 1, 0, 1};
    type->Blending = BlendReplace;
    system->Types.push_back(std::move(type));
    ParticleEmitter emitter;
    emitter.Name = InternString("e");
    emitter.Type = GUDPointer(source, InternString("dot"), InternString("ParticleType"));
    system->Emitters.push_back(emitter);
    ParticleSystem* particles = system.get();
    source->SetGraphic(GraphicTypes::ParticlesList, std::move(system));
    particles->LoadGraphics(Resource::LevelSynchronous);
    particles->EmitParticlesTo("e", scene, 3, {600.0f, 400.0f});
    particles->EmitParticlesTo("e", scene, 1, {700.0f, 400.0f});
    LiveParticleList& list = *LiveParticlesOf(scene);
    list.Update(0.0f);
    ASSERT_NE(list.CommonType, nullptr) << "one single-frame type: drawn as a batch";

    renderer->Begin();
    label.Draw({}, 1.0f, {1, 1, 1, 1}, BlendAlpha);
    list.Draw({0.0f, 0.0f}, 1.0f);
    renderer->End();
    ASSERT_TRUE(renderer->ReadBackBuffer(pixels, width, height));
    ASSERT_EQ(width, 1366u);

    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {102, 102, 0xFF0000}, {118, 118, 0xFF0000}, {105, 125, 0xFF0000}, // "ab", then "c" below
        {122, 110, 0x000000}, {115, 125, 0x000000}, {105, 142, 0x000000}, // past the text
        {600, 400, 0x00FF00}, {597, 397, 0x00FF00}, {603, 403, 0x00FF00}, // the burst, centred
        {700, 400, 0x00FF00}, {606, 400, 0x000000}, {600, 406, 0x000000},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(At(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
}

} // namespace
} // namespace ZYL

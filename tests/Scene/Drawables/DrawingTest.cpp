// Drawables on the recording renderer with real images and fonts from the resource manager:
// per-pixel picking, animation and label drawing, and particles drawn per quad against the same
// particles drawn as one instanced batch.
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Model/EngineRand.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/ResourceRendererTest.h"
#include "fixtures/SceneDoubles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>

namespace ZYL {
namespace {

using namespace Fixtures;

// The fixture sets a few things up before each test. It points the game services at the resource
// manager, registers the scene, object and drawable makers, and seeds the engine's random numbers.
// It then writes two PNG images and a block font into the data store, so that drawables load real
// resources through the manager.
class DrawablesOnRenderer : public Testing::ResourceRendererTest {
protected:
    void SetUp() override {
        ResourceRendererTest::SetUp();
        // Drawables find their resources through the game services, so the services must hold the
        // fixture's manager before SetGameServices installs them. TearDown installs null again.
        services.manager = manager.get();
        SetGameServices(&services);
        RegisterSceneAndObjectMakers();
        RegisterDrawableKinds();
        // A fixed seed makes the random life, size and rotation of the particles in the instancing
        // test the same on every run.
        SeedEngineRand(7);
        // 8 x 4: opaque left half; right half transparent but for alpha 8 at (5, 1) and 9 at (6, 1).
        data.Write("images/half.png", EncodePng(8, 4, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(8, 4, 4, [](uint32_t x, uint32_t y) {
                                                    // Each pixel's alpha follows from its column and
                                                    // row. Columns 0 to 3 are 255, pixel (5, 1) is 8,
                                                    // pixel (6, 1) is 9 and every other pixel is 0. The
                                                    // pair 8 and 9 places the per-pixel picking
                                                    // threshold between those two values.
                                                    const uint8_t alpha = x < 4 ? 255 : x == 5 && y == 1 ? 8 : x == 6 && y == 1 ? 9 : 0;
                                                    return Rgba{200, 100, 50, alpha};
                                                })));
        data.Write("images/dot.png", FlatPng(2, 2, Rgba{255, 255, 255, 255}));
        WriteBlockFont(data, "fonts/plain");
    }
    void TearDown() override {
        // Scriptables made by GetOrCreateScriptable are forgotten before the services are cleared
        // and the base fixture's teardown runs.
        Testing::ForgetScriptables();
        SetGameServices(nullptr);
        ResourceRendererTest::TearDown();
    }
    // The animation is always named "a" and has a single frame of the given size showing the given
    // image. The tests select it with SetCurrentAnimation("a").
    std::unique_ptr<FrameAnimation> ImageAnimation(const char* image, Point size) {
        auto animation = std::make_unique<FrameAnimation>();
        animation->Name = InternString("a");
        animation->Frames.resize(1);
        animation->Frames[0].Size = size;
        animation->Frames[0].SourceImageFile = image;
        return animation;
    }
    // Quads recorded one by one (consecutive ones of a texture share a command).
    uint32_t DrawnQuads() const {
        // For a CmdDrawQuads command, field b holds its quad count, so the sum counts quads even
        // when several are merged into one command.
        uint32_t quads = 0;
        for (const RenderCommand& command : renderer->commands)
            if (command.type == CmdDrawQuads) quads += command.b;
        return quads;
    }
    // This keeps only the instanced draws. The instancing test reads field a as the first shape
    // vertex, b as the instance count and c as the offset into instanceData.
    std::vector<RenderCommand> Batches() const {
        std::vector<RenderCommand> out;
        for (const RenderCommand& command : renderer->commands)
            if (command.type == CmdDrawHardwareInstances) out.push_back(command);
        return out;
    }

    Testing::ResourceManagerServices services;
};

TEST_F(DrawablesOnRenderer, PixelPickingOfASmallAlphaImage) {
    AnimationList list;
    // The returned pointer is kept so that the frame's scale can be changed later, after the cases
    // have run.
    Animation* animation = list.AddAnimation(ImageAnimation("images/half.png", {8.0f, 4.0f}));
    list.SetCurrentAnimation("a");
    list.LoadGraphics(Resource::LevelSynchronous);
    ASSERT_TRUE(list.IsLoaded());
    // Under this translation, a world point (100 + x, 50 + y) falls on frame pixel (x, y). For
    // example, (101.5, 51.5) is the centre of pixel (1, 1).
    const Matrix3 world = Matrix3::Translation(100.0f, 50.0f);
    struct Case {
        const char* what;
        // Picking 2 tests the alpha of the pixel under the point. Picking 1 tests only the frame
        // rectangle, as the rectangle-picking case hits a transparent pixel.
        int picking;
        DrawingModifications modifications;
        Point point;
        bool hit;
    };
    const DrawingModifications plain{};
    // How the cases trace through the image: An offset of +4 maps world 101.5 to frame x 5.5,
    // which is pixel (5, 1) with alpha 8, a miss. An offset of -4 maps 105.5 to x 1.5, which is
    // opaque. The clip from x = 2 excludes x 1.5, and the clip 0 to 2 contains it. The point 108.5
    // lies past the 8-wide frame even under rectangle picking.
    const Case cases[] = {
        {"opaque pixel", 2, plain, {101.5f, 51.5f}, true},
        {"transparent pixel", 2, plain, {107.5f, 51.5f}, false},
        {"transparent pixel, rectangle picking", 1, plain, {107.5f, 51.5f}, true},
        {"alpha 8 misses", 2, plain, {105.5f, 51.5f}, false},
        {"alpha 9 hits", 2, plain, {106.5f, 51.5f}, true},
        {"outside the frame", 1, plain, {108.5f, 51.5f}, false},
        {"scrolled: shows the transparent half", 2, {{4.0f, 0.0f}, {}, false}, {101.5f, 51.5f}, false},
        {"scrolled back by a negative offset", 2, {{-4.0f, 0.0f}, {}, false}, {105.5f, 52.5f}, true},
        {"clipped away", 2, {{}, {2.0f, 0.0f, 8.0f, 4.0f}, true}, {101.5f, 51.5f}, false},
        {"inside the clip", 2, {{}, {0.0f, 0.0f, 2.0f, 4.0f}, true}, {101.5f, 51.5f}, true},
    };
    // Picking is set anew for each case because all cases share one list.
    for (const Case& c : cases) {
        list.Picking = c.picking;
        EXPECT_EQ(list.HitTest(world, c.modifications, c.point), c.hit) << c.what;
    }
    // A frame scaled to nothing is hit nowhere.
    list.Picking = 1;
    // A zero x scale leaves a frame of no width. Even rectangle picking then misses a point on its
    // left edge.
    animation->Frames[0].Transformation.Scale = {0.0f, 1.0f};
    EXPECT_FALSE(list.HitTest(world, plain, {100.0f, 51.0f}));
    list.UnloadGraphics();
    EXPECT_FALSE(list.IsLoaded());
    // After unloading, the list still reports the image's size: 8 × 4 pixels × 4 bytes of RGBA =
    // 128.
    EXPECT_EQ(list.BytesToLoad(), 8u * 4u * 4u);
}

TEST_F(DrawablesOnRenderer, AnimationAndLabelDrawing) {
    AnimationList list;
    Animation* animation = list.AddAnimation(ImageAnimation("images/dot.png", {2.0f, 2.0f}));
    // Drawn with the identity matrix given as {}, the first vertex lands exactly on this
    // translation, (10, 20).
    animation->Frames[0].Transformation.Translation = {10.0f, 20.0f};
    list.SetCurrentAnimation("a");
    list.LoadGraphics(Resource::LevelSynchronous);
    // The draw alpha reaches the vertices' w component. At 0 no quad is recorded, and at 0.5 the
    // first vertex carries w = 0.5.
    list.Draw({}, 0.0f, {1, 1, 1, 1}, BlendAlpha);
    EXPECT_EQ(DrawnQuads(), 0u) << "alpha 0 draws nothing";
    list.Draw({}, 0.5f, {1, 1, 1, 1}, BlendAlpha);
    ASSERT_EQ(DrawnQuads(), 1u);
    EXPECT_EQ(renderer->vertices.at(0).x, 10.0f);
    EXPECT_EQ(renderer->vertices.at(0).y, 20.0f);
    EXPECT_EQ(renderer->vertices.at(0).w, 0.5f);
    // Clearing the recorded commands and vertices makes the label's quads start at vertex index 0.
    renderer->ResetFrameLists();

    Label label;
    label.SetFont("plain");
    label.SetText(u"ab\ncd");
    label.Bounds = {0, 0, 200, 100};
    label.SetAlign(Align::Center, Align::Center);
    // SetFont finds the font resource at once, but loading waits for the first visible draw.
    ASSERT_NE(label.GetFontResource(), nullptr);
    EXPECT_FALSE(label.IsLoaded());
    // A draw at alpha 0 and a draw while hidden both return before loading the font or recording
    // any quad.
    label.Draw({}, 0.0f, {}, BlendAlpha);
    EXPECT_FALSE(label.IsLoaded()) << "nothing drawn, nothing loaded";
    label.Shown = false;
    label.Draw({}, 1.0f, {}, BlendAlpha);
    EXPECT_EQ(DrawnQuads(), 0u);
    label.Shown = true;
    label.Draw({}, 1.0f, {}, BlendAlpha);
    EXPECT_TRUE(label.IsLoaded()) << "the first draw loads the font";
    // Four glyphs: "ab" from (90, 30), "cd" from (90, 50).
    ASSERT_EQ(DrawnQuads(), 4u);
    // Worked placement: each line has two glyphs, so it is 20 wide, and the text is 2 × 20 = 40
    // high in bounds of 200 × 100. Centring gives x = (200 − 20) / 2 = 90 and y = (100 − 40) / 2 =
    // 30, and the second line sits at 30 + 20 = 50. Each quad has four vertices, so glyph i starts
    // at vertex i × 4.
    const float corners[4][2] = {{90, 30}, {100, 30}, {90, 50}, {100, 50}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(renderer->vertices.at(i * 4).x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(renderer->vertices.at(i * 4).y, corners[i][1]) << i;
    }
    // The text width is that of the widest line, 2 glyphs × 10 = 20.
    EXPECT_FLOAT_EQ(label.GetTextWidth(), 20.0f);
    EXPECT_TRUE(fatalReports.empty());
}

TEST_F(DrawablesOnRenderer, InstancedParticlesMatchPerQuadParticles) {
    // The root scriptable is created ahead of the scene and object paths beneath it. Its pointer
    // is not used.
    Scriptable* root = GetOrCreateScriptable("/");
    (void)root;
    auto* scene = static_cast<Scene*>(GetOrCreateScriptable("/Sky/"));
    auto* source = static_cast<Object*>(GetOrCreateScriptable("/Sky/burst"));
    scene->AddObject(source);
    // The object's 40 × 30 size is the shape the emitter takes birth positions from, through
    // ShapeSourceObject.
    source->SetSize(40.0f, 30.0f);
    auto system = std::make_unique<ParticleSystem>();
    auto type = std::make_unique<ParticleType>();
    type->Name = InternString("dot");
    type->Animation->Frames.resize(1);
    type->Animation->Frames[0].Size = {2.0f, 2.0f};
    type->Animation->Frames[0].SourceImageFile = "images/dot.png";
    // The life, rotation and size variations give each particle its own transform. FadeInTime 2
    // with an age of 0.5 keeps the fade below 1. Together they make the per-particle matrices and
    // colours worth comparing.
    type->InitialLife = 4.0f;
    type->LifeTimeVariation = 1.0f;
    type->RotationVariation = 3.0f;
    type->SizeVariation = 0.5f;
    type->InitialSize = 2.0f;
    type->FadeInTime = 2.0f;
    type->SpeedX = type->SpeedY = 20.0f;
    type->StartColor = {1, 0, 0, 1};
    type->EndColor = {0, 0, 1, 0.5f};
    system->Types.push_back(std::move(type));
    ParticleEmitter emitter;
    emitter.Name = InternString("e");
    // The emitter resolves its particle type by the name "dot" among the particle types of the
    // object "source".
    emitter.Type = GUDPointer(source, InternString("dot"), InternString("ParticleType"));
    emitter.Target = scene;
    emitter.ShapeSourceObject = source;
    system->Emitters.push_back(emitter);
    ParticleSystem* particles = system.get();
    // The object takes ownership of the system. The raw pointer "particles" stays usable because
    // the object keeps the system for the rest of the test.
    source->SetGraphic(GraphicTypes::ParticlesList, std::move(system));
    particles->LoadGraphics(Resource::LevelSynchronous);
    particles->EmitParticles("e", 6);
    LiveParticleList& list = *LiveParticlesOf(scene);
    // After 0.5 s of ageing, the fade is still partway in and the tint has moved from StartColor.
    list.Update(0.5f);
    // Emitting 6 and killing one slot leaves 5 live particles. Both draw paths must skip the dead
    // slot, and DeadCount is raised by hand to stay in step.
    list.Particles[2].Type = nullptr; // one dead slot in the middle
    ++list.DeadCount;
    // A list whose live particles share one type reports it as CommonType, which the instanced
    // path needs.
    ASSERT_EQ(list.CommonType, list.Particles[0].Type);

    const Matrix3 outer = Matrix3::Translation(5.0f, 7.0f);
    // The same outer matrix, draw offset (3, 4) and alpha 0.8 are used by both draws, so their
    // geometry must agree.
    SetCurrentMatrix(outer);
    const uint32_t caps = renderer->capabilities;
    ASSERT_TRUE(caps & CapHardwareInstancing);
    // Clearing both instancing capabilities forces the per-quad path, giving five quads and no
    // batch.
    renderer->capabilities = caps & ~(CapHardwareInstancing | CapShaderInstancing);
    list.Draw({3.0f, 4.0f}, 0.8f);
    // A copy of the vertices is kept as the reference because ResetFrameLists clears the recorded
    // vertices.
    const std::vector<Vertex> quads = renderer->vertices;
    ASSERT_EQ(DrawnQuads(), 5u);
    EXPECT_TRUE(Batches().empty());
    std::vector<RenderColor> tints;
    // The expected instance colour is each live particle's tint, with its alpha multiplied by the
    // fade and the draw alpha of 0.8. The loop skips dead slots in the same order the draw does.
    for (const Particle& particle : list.Particles) {
        if (!particle.Type) continue;
        const Color tint = particle.Type->TintOf(particle);
        tints.push_back({tint.r, tint.g, tint.b, tint.a * particle.Type->FadeOf(particle) * 0.8f});
    }
    renderer->ResetFrameLists();

    renderer->capabilities = caps;
    // With the capabilities restored, the same particles become one CmdDrawHardwareInstances
    // command and no quads.
    list.Draw({3.0f, 4.0f}, 0.8f);
    EXPECT_EQ(DrawnQuads(), 0u);
    const std::vector<RenderCommand> batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].type, CmdDrawHardwareInstances);
    EXPECT_EQ(batches[0].b, 5u) << "one instance per live particle";
    // Every instance draws the single shape whose four vertices start at index a.
    const Vertex* shape = &renderer->vertices.at(batches[0].a);
    for (size_t i = 0; i < 5; ++i) {
        // Each record is HardwareInstanceFloats long. Floats 0 to 5 are the affine matrix and
        // floats 6 to 9 the colour. Instance i is live particle i, which is slot i for i < 2 and
        // slot i + 1 past the dead slot 2.
        const float* record = &renderer->instanceData.at(batches[0].c + i * HardwareInstanceFloats);
        const Matrix3 m{record[0], record[1], 0, record[2], record[3], 0, record[4], record[5], 1};
        for (size_t corner = 0; corner < 4; ++corner) {
            // Mapping the shared shape's corners through an instance's matrix must land, within
            // 1e-3, on the corners that particle got in the per-quad draw.
            const auto [x, y] = m.TransformPoint(shape[corner].x, shape[corner].y);
            EXPECT_NEAR(x, quads[i * 4 + corner].x, 1e-3f) << i << " " << corner;
            EXPECT_NEAR(y, quads[i * 4 + corner].y, 1e-3f) << i << " " << corner;
        }
        EXPECT_NEAR(record[6], tints[i].r, 1e-6f);
        EXPECT_NEAR(record[8], tints[i].b, 1e-6f);
        EXPECT_NEAR(record[9], tints[i].a, 1e-6f);
        // Per quad the fade and alpha ride in the vertices, the tint's own alpha in the colour.
        EXPECT_NEAR(quads[i * 4].w * particles->Types[0]->TintOf(list.Particles[i < 2 ? i : i + 1]).a, tints[i].a, 1e-6f);
    }
    // The identity matrix is restored so that later drawing does not inherit the translation (5,
    // 7).
    SetCurrentMatrix(Matrix3::Identity());
    EXPECT_TRUE(fatalReports.empty());
}

} // namespace
} // namespace ZYL

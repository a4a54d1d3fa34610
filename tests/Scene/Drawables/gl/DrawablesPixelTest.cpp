// A label and a particle burst drawn on the OpenGL device, read back from the back buffer.
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/GLPixelTest.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/SceneDoubles.h"

#include <gtest/gtest.h>
#include <png.h>

namespace ZYL {
namespace {

using namespace Fixtures;

// Draws a label and a particle burst through the OpenGL fixture, reads the back buffer and checks
// chosen pixels. It then checks pixel-accurate hit testing of an animation list whose picture is
// held only on the device. SetUp runs the base fixture first, then starts resources, installs the
// game services with the resource manager, registers the scene, object and drawable makers, and
// writes a block font and an 8x8 white image into the fixture's data store. TearDown forgets the
// scriptables and clears the services before the base teardown runs.
class DrawablesPixelTest : public Testing::GLPixelTest {
protected:
    void SetUp() override {
        // If the GL context cannot be made, this returns from SetUp with a fatal failure, and
        // gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(GLPixelTest::SetUp());
        StartResources();
        // The manager is set on the services before they are installed globally, so nothing sees
        // services without a manager.
        services.manager = manager.get();
        SetGameServices(&services);
        RegisterSceneAndObjectMakers();
        RegisterDrawableKinds();

        WriteBlockFont(data, "fonts/block");
        data.Write("images/dot.png", FlatPng(8, 8, Rgba{255, 255, 255, 255}));
    }
    void TearDown() override {
        // Clears the registry so paths such as "/Sky/" made in one test do not survive into the
        // next.
        Testing::ForgetScriptables();
        SetGameServices(nullptr);
        GLPixelTest::TearDown();
    }

    Testing::ResourceManagerServices services;
};

TEST_F(DrawablesPixelTest, LabelAndParticleBurst) {
    Label label;
    label.SetFont("block");
    // The text holds a backslash followed by n, not a newline character; the expected pixels put c
    // on a second line.
    label.SetText(u"ab\\nc");
    label.Bounds = {100, 100, 300, 200};
    label.TextColor = {1, 0, 0, 1};

    // The root path is created first, ahead of the scene below it.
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
    // With zero speed every particle stays at its emit point, so the pixels checked below are
    // fixed.
    type->SpeedX = type->SpeedY = 0.0f;
    // Equal start and end colours keep the colour constant over the whole life.
    type->StartColor = type->EndColor = {0, 1, 0, 1};
    type->Blending = BlendReplace;
    system->Types.push_back(std::move(type));
    ParticleEmitter emitter;
    emitter.Name = InternString("e");
    // The emitter finds its type by the name "dot", looked up on the source object.
    emitter.Type = GUDPointer(source, InternString("dot"), InternString("ParticleType"));
    system->Emitters.push_back(emitter);
    ParticleSystem* particles = system.get();
    // The source now owns the system; the raw pointer stays usable while the source keeps it.
    source->SetGraphic(GraphicTypes::ParticlesList, std::move(system));
    // The load is synchronous, so the dot texture exists before anything is drawn.
    particles->LoadGraphics(Resource::LevelSynchronous);
    // Three particles overlap at (600, 400) and one sits at (700, 400).
    particles->EmitParticlesTo("e", scene, 3, {600.0f, 400.0f});
    particles->EmitParticlesTo("e", scene, 1, {700.0f, 400.0f});
    LiveParticleList& list = *LiveParticlesOf(scene);
    list.Update(0.0f);
    ASSERT_NE(list.CommonType, nullptr) << "one single-frame type: drawn as a batch";

    renderer->Begin();
    label.Draw({}, 1.0f, {1, 1, 1, 1}, BlendAlpha);
    list.Draw({0.0f, 0.0f}, 1.0f);
    renderer->End();
    ASSERT_NO_FATAL_FAILURE(ReadBack());

    // An 8x8 dot centred at (600, 400) covers x and y from 596 up to 603. So (597, 397) and (603,
    // 403) are green, and (606, 400) and (600, 406) stay black.
    ExpectPixels({
        {102, 102, 0xFF0000}, {118, 118, 0xFF0000}, {105, 125, 0xFF0000}, // "ab", then "c" below
        {122, 110, 0x000000}, {115, 125, 0x000000}, {105, 142, 0x000000}, // past the text
        {600, 400, 0x00FF00}, {597, 397, 0x00FF00}, {603, 403, 0x00FF00}, // the burst, centred
        {700, 400, 0x00FF00}, {606, 400, 0x000000}, {600, 406, 0x000000},
    });
}

// A real picture on this device, which keeps no copy of its texels: picking by its pixels follows
// the picture's alpha, opaque above 8, as loaded.
TEST_F(DrawablesPixelTest, PixelPickingFollowsThePicturesAlphaOnTheDevice) {
    // 8 x 4: opaque left half; right half transparent but for alpha 8 at (5, 1) and 9 at (6, 1).
    data.Write("images/half.png", EncodePng(8, 4, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(8, 4, 4, [](uint32_t x, uint32_t y) {
                                                const uint8_t alpha = x < 4 ? 255 : x == 5 && y == 1 ? 8 : x == 6 && y == 1 ? 9 : 0;
                                                return Rgba{200, 100, 50, alpha};
                                            })));
    AnimationList list;
    auto animation = std::make_unique<FrameAnimation>();
    animation->Name = InternString("a");
    animation->Frames.resize(1);
    animation->Frames[0].Size = {8.0f, 4.0f};
    animation->Frames[0].SourceImageFile = "images/half.png";
    list.AddAnimation(std::move(animation));
    list.SetCurrentAnimation("a");
    list.LoadGraphics(Resource::LevelSynchronous);
    ASSERT_TRUE(list.IsLoaded());
    // The picture spans x 100 to 108 and y 50 to 54. For example (105.5, 51.5) falls on texel (5,
    // 1), which has alpha 8, and (108.5, 51.5) falls just past the right edge.
    const Matrix3 world = Matrix3::Translation(100.0f, 50.0f);
    struct Case {
        const char* what;
        Point point;
        bool hit;
    };
    const Case cases[] = {
        {"opaque pixel", {101.5f, 51.5f}, true},   {"opaque corner", {103.5f, 53.5f}, true},
        {"transparent pixel", {107.5f, 51.5f}, false}, {"alpha 8 misses", {105.5f, 51.5f}, false},
        {"alpha 9 hits", {106.5f, 51.5f}, true},   {"outside the frame", {108.5f, 51.5f}, false},
    };
    list.Picking = 2;
    for (const Case& c : cases)
        EXPECT_EQ(list.HitTest(world, {}, c.point), c.hit) << c.what;
    // Releases the device texture before the fixture tears down the context.
    list.UnloadGraphics();
}

} // namespace
} // namespace ZYL

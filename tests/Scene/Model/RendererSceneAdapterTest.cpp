// Scenes drawn through the scene renderer adapter into the real renderer on the recording device:
// the scissor and quads a clipped scene records, the letterbox values scenes see, the cached
// picture of a location under a popup, and the pump.
#include "Engine/Scene/Model/RendererSceneAdapter.h"
#include "Engine/Foundation/Render/Renderer.h"

#include "fixtures/QuadGraphic.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/RenderRecordingDevice.h"

#include <gmock/gmock.h>

#include <memory>

namespace ZYL {
namespace {

using ::testing::ElementsAre;

// Each test calls Start to build a renderer over the recording device and to register an adapter
// bound to it. The script field holds the device capabilities and the log of device calls that the
// tests read back.
class AdapterTest : public Fixtures::SceneTreeTest {
protected:
    // The capabilities go into the script before any Start. Start points Testing::activeScript at
    // this script, so every renderer a test creates reports these capabilities: hardware transform
    // and lighting, dynamic textures and shader version 3.0.
    void SetUp() override {
        Fixtures::SceneTreeTest::SetUp();
        Testing::PrepareRendererEnvironment(false);
        script.caps.devCaps = Gfx::DevCapsHwTransformAndLight;
        script.caps.caps2 = Gfx::Caps2DynamicTextures;
        script.caps.vertexShaderVersion = Gfx::ShaderVersion(3, 0);
        script.caps.pixelShaderVersion = Gfx::ShaderVersion(3, 0);
    }
    // The adapter is unregistered first, so the global scene renderer never points at an adapter
    // whose renderer Stop has already destroyed. The NPOT setting goes back to its default so that
    // a test passing another value does not leak it into the next test.
    void TearDown() override {
        SetSceneRenderer(nullptr);
        ClearScriptableRegistry();
        Stop();
        Renderer::SetSystemFactory(nullptr);
        cvNPOTSupport.Set(cvNPOTSupport.GetDefault());
        Fixtures::SceneTreeTest::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // A renderer over the recording device with the adapter registered in front of it.
    void Start(int width = 1366, int height = 768, int npot = 0, bool init = true) {
        // Some tests call Start more than once, for example once per letterbox case. Stop first
        // drops the previous renderer and its texture, so only one renderer exists at a time.
        Stop();
        // This must be set before the renderer is made. As the tests use it, 1 disables
        // non-power-of-two textures and 0 leaves them on automatic.
        cvNPOTSupport.Set(npot);
        Testing::activeScript = &script;
        // The factory is installed before the Renderer is constructed, so the new renderer's
        // system is the recording one.
        Renderer::SetSystemFactory(&Testing::MakeRecordingSystem);
        renderer = std::make_unique<Renderer>();
        // With init false the renderer exists but has no window size and no texture; the test
        // without a renderer uses this to check a created but uninitialised renderer.
        if (init) {
            RendererSettings settings;
            settings.WindowWidth = width;
            settings.WindowHeight = height;
            settings.Title = "test";
            renderer->Init(settings);
            // This 4 x 4 texture is shared by every quad graphic that AddQuad creates.
            texture = renderer->CreateEmptyTexture(4, 4, TextureFlagDecodedImage, 0, 0);
        }
        // Events that the initialisation may have queued are flushed, and the device log is
        // cleared, so that tests see only the calls made after Start.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        script.log.clear();
        // This adapter is bound to this renderer, unlike a default-constructed one, which follows
        // the global renderer.
        adapter = std::make_unique<RendererSceneAdapter>(*renderer);
        SetSceneRenderer(adapter.get());
    }

    void Stop() {
        // The texture is deleted through the renderer that created it, while that renderer still
        // exists.
        if (texture) renderer->DeleteTexture(texture);
        texture = nullptr;
        renderer.reset();
    }

    // The object's own size and the graphic's quad size are the same value; with the default of 20
    // x 20, the far corner of each quad lies 20 units right of its position.
    Object* AddQuad(Scene* scene, const std::string& name, float x, float y, Point size = {20.0f, 20.0f}) {
        Object* object = AddObject(scene, name);
        object->SetPosition(x, y);
        object->SetSize(size.x, size.y);
        object->SetGraphic(GraphicTypes::AnimationList,
                           std::make_unique<Fixtures::QuadGraphic>(*renderer, texture, size));
        return object;
    }

    // The result keeps the command order, so ElementsAre can check the exact sequence.
    std::vector<uint32_t> CommandTypes() const {
        std::vector<uint32_t> types;
        for (const auto& command : renderer->commands)
            types.push_back(command.type);
        return types;
    }
    // The clip rectangle a SetClip command recorded.
    std::vector<int32_t> ClipData(const RenderCommand& command) const {
        // The field b of a command is an offset into commandData, and five values are read from
        // there. In the clip test the last four are the rectangle in game coordinates.
        return {renderer->commandData.begin() + command.b, renderer->commandData.begin() + command.b + 5};
    }
    // Device calls of the given kinds, in order.
    std::vector<std::string> DeviceLines(std::initializer_list<const char*> prefixes) const {
        // rfind with start 0 matches only at the beginning of the line, so this is a prefix test.
        // Lines keep the log's order, and a line that matched two prefixes would be added twice.
        std::vector<std::string> lines;
        for (const auto& line : script.log)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    // The recording device writes each call into log as text, and tests count or filter those
    // lines.
    Testing::RecordingScript script;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RendererSceneAdapter> adapter;
    // This is null until a Start with init runs, and null again after Stop.
    Texture* texture = nullptr;
};

// A 400 x 300 room is drawn under a translation of (100, 50), so its clip rectangle in game
// coordinates is 100, 50 to 500, 350. Object b sets NoSceneClip, so the scissor goes off just for
// its quad and back on for c.
TEST_F(AdapterTest, ClippedSceneRecordsScissorAroundItsClippedObjects) {
    Start();
    Scene* room = AddSubScene(Root(), "Room");
    room->SetSize(400, 300);
    AddQuad(room, "a", 10, 10);
    AddQuad(room, "b", 390, 290)->SetNoSceneClip(true);
    AddQuad(room, "c", 0, 0);
    room->Activate();

    renderer->Begin();
    PushMatrix();
    // The room reads the current matrix while drawing; PushMatrix and PopMatrix restore it for
    // whatever runs afterwards.
    SetCurrentMatrix(Matrix3::Translation(100, 50));
    room->Draw(true, 1.0f);
    PopMatrix();

    EXPECT_THAT(CommandTypes(),
                ElementsAre(CmdClear, CmdBeginScene, CmdSetClip, CmdSetVertexShader, CmdSetPixelShader,
                            CmdSetBlendMode, CmdSetTexture, CmdSetVertexShaderConstants, CmdDrawQuads,
                            CmdSetClip, CmdDrawQuads, CmdSetClip, CmdDrawQuads, CmdSetClip));
    const auto& commands = renderer->commands;
    // The last four values are the translation (100, 50) plus the room size: 100 + 400 = 500 and
    // 50 + 300 = 350.
    const std::vector<int32_t> sceneRect{4, 100, 50, 500, 350};
    EXPECT_EQ(commands[2].a, 1u);
    EXPECT_EQ(ClipData(commands[2]), sceneRect);
    EXPECT_EQ(commands[9].a, 0u) << "the object outside the scene clip switches it off";
    EXPECT_EQ(commands[11].a, 1u);
    EXPECT_EQ(ClipData(commands[11]), sceneRect);
    EXPECT_EQ(commands[13].a, 0u) << "the scene leaves the scissor off";
    // Each object's quad sits at its place in game coordinates.
    ASSERT_EQ(renderer->vertices.size(), 12u);
    // The object positions plus the translation give each first corner: a at (10, 10) becomes
    // (110, 60), b at (390, 290) becomes (490, 340), c at (0, 0) becomes (100, 50). Vertex i*4+2
    // is the opposite corner, 20 units to the right.
    const Point corners[] = {{110, 60}, {490, 340}, {100, 50}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(renderer->vertices[i * 4].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(renderer->vertices[i * 4].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(renderer->vertices[i * 4 + 2].x, corners[i].x + 20) << i;
    }

    // Three draw calls, each from its own first vertex.
    renderer->End();
    // The recorded commands reach the device on End. Each quad's stream offset steps by 80, which
    // is four vertices at a stride of 20, and the scissor rectangle is sent again each time the
    // clip comes back on.
    EXPECT_EQ(
        DeviceLines({"SetScissorRect", "SetRenderState ScissorTestEnable", "SetStreamSource 0"}),
        (std::vector<std::string>{"SetScissorRect 100 50 500 350", "SetRenderState ScissorTestEnable 1",
                                  "SetStreamSource 0 buffer 0 20", "SetRenderState ScissorTestEnable 0",
                                  "SetStreamSource 0 buffer 80 20", "SetScissorRect 100 50 500 350",
                                  "SetRenderState ScissorTestEnable 1", "SetStreamSource 0 buffer 160 20",
                                  "SetRenderState ScissorTestEnable 0"}));
    // Each of the three quads is one indexed draw of four vertices and two triangles.
    EXPECT_EQ(script.Count("DrawIndexedPrimitive 0 4 0 2"), 3u);
}

// Each case gives a window size, the visible region in game units and the bars beyond it. For 1280
// x 1024, 1024 units span 1280 pixels, so the 1024-pixel height is 819.2 units. That is 51.2 more
// than 768, or 25.6 per side.
TEST_F(AdapterTest, ScenesSeeTheLetterboxedVisibleRegion) {
    struct Case {
        int width, height;
        Rect visible;
        Point bars;
    };
    // 2560 x 1080: bars of 320 pixels at 1366 / 1920 units per pixel; the height rounds past 768.
    const Case cases[] = {
        {1366, 768, {0, 0, 1366, 768}, {0, 0}},
        {1024, 768, {176, 0, 1200, 768}, {0, 0}},
        {1280, 1024, {176, 0, 1200, 768}, {0, 25.6f}},
        {2560, 1080, {0, 0, 1366, 768.375f}, {227.6667f, 0}},
    };
    // Each case restarts the renderer at its own window size. The registry is cleared at the end
    // of each case so that the next case can add a new "Docked" scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Start(c.width, c.height);
        const Rect visible = adapter->GetVisibleRegion();
        EXPECT_NEAR(visible.x0, c.visible.x0, 1e-3);
        EXPECT_NEAR(visible.y0, c.visible.y0, 1e-3);
        EXPECT_NEAR(visible.x1, c.visible.x1, 1e-3);
        EXPECT_NEAR(visible.y1, c.visible.y1, 1e-3);
        EXPECT_NEAR(adapter->GetLetterboxBars().x, c.bars.x, 1e-3);
        EXPECT_NEAR(adapter->GetLetterboxBars().y, c.bars.y, 1e-3);

        // A scene drawn under a scale of 2 sees the region in its own units.
        Scene* scene = AddSubScene(Root(), "Docked");
        // A scale of 2 halves the units the scene sees: for 1024 x 768, x1 = 1200 becomes 600 in
        // the docking rectangle.
        SetCurrentMatrix(Matrix3::Scale(2, 2));
        scene->Draw(true, 1.0f);
        SetCurrentMatrix(Matrix3::Identity());
        EXPECT_NEAR(scene->GetDockingRect().x1, c.visible.x1 / 2, 1e-3);
        EXPECT_NEAR(scene->GetDockingRect().y0, c.visible.y0 / 2, 1e-3);
        ClearScriptableRegistry();
    }
}

// The NPOT setting only takes effect on a new renderer, so the test calls Start again to change
// it.
TEST_F(AdapterTest, CapabilitiesAndStampFollowTheRenderer) {
    Start(1366, 768, /*npot Disable*/ 1);
    EXPECT_FALSE(adapter->SupportsNonPowerOfTwo());
    Start(1366, 768, /*npot Auto*/ 0);
    EXPECT_TRUE(adapter->SupportsNonPowerOfTwo());

    // The adapter reports the renderer's own stamp. After the render-to-texture pair and the
    // device recreation, the stamp is exactly one higher.
    const uint32_t stamp = adapter->GetCacheStamp();
    EXPECT_EQ(stamp, renderer->cacheStamp);
    renderer->BeginRenderToTexture();
    renderer->EndRenderToTexture();
    renderer->CreateDevice(1366, 768, false);
    EXPECT_EQ(adapter->GetCacheStamp(), stamp + 1) << "recreating the device drops the cached picture";
}

// A default-constructed adapter is not bound to a renderer and reads the global TheRenderer. When
// that is null, it reports the whole virtual canvas, no bars, a stamp of 0 and no NPOT support.
TEST_F(AdapterTest, WithoutARendererScenesSeeTheWholeCanvas) {
    RendererSceneAdapter following;
    ASSERT_EQ(TheRenderer, nullptr);
    EXPECT_EQ(following.GetVisibleRegion(), (Rect{0, 0, VIRTUAL_CANVAS_WIDTH, VIRTUAL_CANVAS_HEIGHT}));
    EXPECT_EQ(following.GetLetterboxBars(), (Point{0, 0}));
    EXPECT_EQ(following.GetCacheStamp(), 0u);
    EXPECT_FALSE(following.SupportsNonPowerOfTwo());
    // Calls without a renderer do nothing.
    following.SetClipRect(0, 0, 10, 10);
    following.DisableClip();
    following.DrawSceneCache({0, 0, 10, 10}, {1, 1, 1, 1}, 0);
    following.Pump(true);

    // Created but not yet initialised: no letterbox yet, still the whole canvas.
    Start(0, 0, 0, /*init*/ false);
    ASSERT_EQ(TheRenderer, renderer.get());
    EXPECT_EQ(following.GetVisibleRegion(), (Rect{0, 0, VIRTUAL_CANVAS_WIDTH, VIRTUAL_CANVAS_HEIGHT}));
    following.Pump(true);
    // No loading frame is drawn through a renderer that has no device yet, and the absent warning
    // shows it.
    EXPECT_FALSE(Warned("Render started from another thread")) << "no loading frame before the device";
    Stop();

    // The unbound adapter follows the global renderer once it exists.
    Start(1280, 1024);
    EXPECT_NEAR(following.GetLetterboxBars().y, 25.6f, 1e-3);
    EXPECT_EQ(following.GetCacheStamp(), renderer->cacheStamp);
}

// Pump(false) presents nothing, while Pump(true) draws and presents exactly one frame.
TEST_F(AdapterTest, PumpWithTheFlagDrawsALoadingFrame) {
    Start();
    adapter->Pump(false);
    EXPECT_EQ(script.Count("Present"), 0u);
    adapter->Pump(true);
    EXPECT_EQ(script.Count("Present"), 1u);
}

// Prepare makes an interface scene holding a popup window and an Adventure location of 1366 x 768
// with a tint and one quad. NPOT is disabled so the cache texture gets power-of-two sides.
class AdapterCacheTest : public AdapterTest {
protected:
    void Prepare() {
        Start(1280, 1024, /*npot Disable*/ 1);
        Scene* interfaceScene = AddSubScene(Root(), "Interface");
        AddObject(interfaceScene, "popup_window");
        // The interface scene with its popup is what makes DrawWithCache render the location into
        // a cached picture instead of drawing it directly.
        game.interfaceScene = interfaceScene;
        hall = AddSubScene(Root(), "Hall");
        hall->SetType(InternString("Adventure"));
        hall->SetSize(1366, 768);
        hall->SetSceneCacheColor({0.5f, 0.6f, 0.7f, 1.0f});
        AddQuad(hall, "lamp", 300, 200);
        hall->Activate();
    }
    Scene* hall = nullptr;
};

// The first DrawWithCache comes inside an open frame, so the adapter interrupts the screen pass to
// fill the cache and warns. Later frames reuse the picture until the renderer's stamp moves.
TEST_F(AdapterCacheTest, LocationUnderAPopupIsRenderedOnceIntoTheCacheThenShownAsOneQuad) {
    Prepare();
    renderer->Begin();
    hall->DrawWithCache(1.0f);
    EXPECT_TRUE(Warned("Trying to render to texture in middle of rendering to screen!"));
    Texture* cache = renderer->sceneCacheTexture;
    ASSERT_NE(cache, nullptr);
    // The pass ran: the lamp went into the cache target, then the screen frame was resumed.
    EXPECT_EQ(
        DeviceLines({"SetRenderTarget", "DrawIndexedPrimitive", "EndScene", "BeginScene"}),
        (std::vector<std::string>{"BeginScene", "EndScene", "SetRenderTarget texture#2", "BeginScene",
                                  "DrawIndexedPrimitive 0 4 0 2", "EndScene", "SetRenderTarget backbuffer"}));
    // The hall now carries the renderer's stamp, and later draws compare against it to decide
    // whether the picture is still current.
    EXPECT_EQ(hall->GetCacheStamp(), renderer->cacheStamp);

    // What is recorded now is the picture: the cache texture over the visible region widened by
    // the bars, tinted, replacing.
    ASSERT_EQ(renderer->commands.size(), 7u);
    EXPECT_EQ(renderer->commands[0].type, CmdBeginScene);
    EXPECT_EQ(renderer->commands[3].type, CmdSetBlendMode);
    EXPECT_EQ(renderer->commands[3].a, uint32_t(BlendReplace));
    EXPECT_EQ(renderer->commands[4].type, CmdSetTexture);
    EXPECT_EQ(renderer->commands[4].a, reinterpret_cast<uintptr_t>(cache));
    EXPECT_EQ(renderer->constantData, (std::vector<float>{0.5f, 0.6f, 0.7f, 1.0f}));
    ASSERT_EQ(renderer->vertices.size(), 4u);
    const Vertex& topLeft = renderer->vertices[0];
    const Vertex& bottomRight = renderer->vertices[2];
    EXPECT_NEAR(topLeft.x, 176, 1e-3);
    EXPECT_NEAR(topLeft.y, -25.6, 1e-3);
    EXPECT_NEAR(bottomRight.x, 1200, 1e-3);
    EXPECT_NEAR(bottomRight.y, 793.6, 1e-3);
    // The window-sized picture fills part of a power-of-two texture.
    EXPECT_FLOAT_EQ(bottomRight.u, 1280.0f / 2048.0f);
    EXPECT_FLOAT_EQ(bottomRight.v, 1.0f);
    renderer->End();

    // The next frame shows the picture without drawing the scene again.
    script.log.clear();
    // The hall's stamp still matches the renderer's, so only the picture quad is drawn and no
    // render target switch happens.
    renderer->Begin();
    hall->DrawWithCache(1.0f);
    EXPECT_EQ(renderer->vertices.size(), 4u);
    renderer->End();
    EXPECT_EQ(script.Count("SetRenderTarget"), 0u);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 1u);

    // A recreated device dropped the picture: it is rendered again.
    renderer->CreateDevice(1280, 1024, false);
    script.log.clear();
    renderer->Begin();
    hall->DrawWithCache(1.0f);
    renderer->End();
    EXPECT_EQ(script.Count("SetRenderTarget"), 2u);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 2u);
    EXPECT_EQ(hall->GetCacheStamp(), renderer->cacheStamp);
}

// With no cache texture, DrawSceneCache records no quad, and only the Clear and BeginScene that
// Begin recorded remain.
TEST_F(AdapterCacheTest, NoPictureNoQuad) {
    Prepare();
    ASSERT_EQ(renderer->sceneCacheTexture, nullptr);
    renderer->Begin();
    adapter->DrawSceneCache({0, 0, 100, 100}, {1, 1, 1, 1}, 0);
    EXPECT_EQ(renderer->vertices.size(), 0u);
    EXPECT_THAT(CommandTypes(), ElementsAre(CmdClear, CmdBeginScene));
    renderer->End();
}

} // namespace
} // namespace ZYL

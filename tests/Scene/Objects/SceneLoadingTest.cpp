// Waiting for a scene's images with the renderer pumped, and the Game's total of loaded image bytes.
#include "Engine/Foundation/Core/App.h"

#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

namespace ZYL::Fixtures {
namespace {

// Finishes the graphic's loading after a number of pumps, as the loader thread would.
class LoadingRenderer : public RecordingSceneRenderer {
public:
    // Records the pump through the base renderer first, so DrawLog shows it, then counts it. The
    // graphic is marked loaded only on exactly the pumpsUntilLoaded-th pump, so a target of 0 or
    // below is never reached and the graphic stays unloaded.
    void Pump(bool drawLoadingFrame) override {
        RecordingSceneRenderer::Pump(drawLoadingFrame);
        if (++pumps == pumpsUntilLoaded && graphic) graphic->Loaded = true;
    }
    int pumps = 0;
    int pumpsUntilLoaded = 0;
    TestGraphic* graphic = nullptr;
};

class SceneLoading : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        // The renderer is installed before the tree is built, so every pump the wait makes goes
        // through the counter above.
        SetSceneRenderer(&loading);
        hall = AddSubScene(Root(), "Hall");
        graphic = AddGraphic(AddObject(hall, "painting"), GraphicTypes::AnimationList, "painting");
        loading.graphic = graphic;
        game.waitForScenes = true;
    }

    LoadingRenderer loading;
    Scene* hall = nullptr;
    TestGraphic* graphic = nullptr;
};

TEST_F(SceneLoading, TheWaitPumpsUntilEveryObjectIsLoaded) {
    struct Case {
        const char* name;
        uint32_t pending;
        bool loaded;
        bool waitForScenes;
        bool sceneLoaded;
        int pumpsUntilLoaded;
        std::vector<std::string> log;
    };
    const std::vector<std::string> ten(10, "pump");
    const std::vector<std::string> tenFrames(10, "pump loading");
    // The pending sizes are 3u << 20 = 3 MiB and 5u << 20 = 5 MiB, and only the larger gets
    // loading frames. The logs come in runs of ten. A graphic loaded on pump 4 still yields ten
    // pumps, and one loaded on pump 13 yields twenty, so the loaded check is expected only after
    // each run of ten.
    const Case cases[] = {
        {"3 MB pending: no loading frames yet", 3u << 20, false, true, true, 4, ten},
        {"5 MB pending: loading frames from the start", 5u << 20, false, true, true, 13, [&] {
             std::vector<std::string> twenty = tenFrames;
             twenty.insert(twenty.end(), tenFrames.begin(), tenFrames.end());
             return twenty;
         }()},
        {"already loaded", 5u << 20, true, true, true, 1, {}},
        {"the Game does not wait", 5u << 20, false, false, true, 1, {}},
        {"the scene is not loaded", 5u << 20, false, true, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphic->Bytes = c.pending;
        graphic->Loaded = c.loaded;
        game.waitForScenes = c.waitForScenes;
        if (c.sceneLoaded) {
            hall->Load(1);
        } else {
            hall->Unload();
        }
        // The counter, target, log and timer flag are reset for each row, since every row shares
        // one fixture.
        loading.pumps = 0;
        loading.pumpsUntilLoaded = c.pumpsUntilLoaded;
        DrawLog().clear();
        FrameTimerReset = false;
        hall->WaitForSceneLoad();
        EXPECT_EQ(DrawLog(), c.log);
        // The frame timer is expected to reset after any pump. It also resets when the wait finds
        // everything already loaded, with waiting on and the scene loaded.
        EXPECT_EQ(FrameTimerReset, c.log.size() > 0 || (c.loaded && c.waitForScenes && c.sceneLoaded));
        EXPECT_EQ(game.exits, 0);
        if (c.sceneLoaded) hall->Unload();
        // Objects remember that they were loaded until their images go.
        hall->UnloadGraphics();
    }
}

TEST_F(SceneLoading, AQuitDuringTheWaitEndsTheGame) {
    graphic->Loaded = false;
    hall->Load(1);
    // The counter never reaches -1, so only the quit can end the wait; a single pump is logged
    // before the game exits.
    loading.pumpsUntilLoaded = -1;
    loading.pendingQuit = true;
    DrawLog().clear();
    hall->WaitForSceneLoad();
    EXPECT_EQ(game.exits, 1);
    EXPECT_EQ(DrawLog().size(), 1u);
}

// Whatever happens to the estimate between loading and unloading, the total gets back what the
// scene added.
TEST_F(SceneLoading, UnloadingTakesBackExactlyWhatLoadingAdded) {
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"nothing changes", [] {}},
        {"the record brings a new estimate", [&] { hall->SetEstimatedImagesSizes(9000, 16384); }},
        {"the device changes its padding", [&] { loading.nonPowerOfTwo = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same estimate, 1000 bytes unpadded and 4096 padded, with
        // non-power-of-two sizes allowed. The expected total of 1000 shows that the unpadded
        // figure is the one counted in that state.
        hall->SetEstimatedImagesSizes(1000, 4096);
        loading.nonPowerOfTwo = true;
        hall->LoadGraphics(1, false);
        EXPECT_EQ(game.loadedSceneMemory, 1000);
        c.between();
        hall->UnloadGraphics();
        EXPECT_EQ(game.loadedSceneMemory, 0);
    }
}

} // namespace
} // namespace ZYL::Fixtures

// The Game's frame drawing on the recording renderer: the held item's icon beside the cursor, and
// not under the frame loop's pause.
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/ResourceRendererTest.h"
#include "fixtures/SceneDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ZYL {
namespace {

using namespace Fixtures;

// One drawn quad's corners.
struct QuadBounds {
    float left, top, right, bottom;
};

// A Game made directly over a data folder with a 48 x 48 default cursor and a key in an inactive
// inventory scene, so that the only quad a frame draws is the held item's icon.
class GameDraw : public Testing::RendererFoldersTest {
protected:
    void SetUp() override {
        RendererFoldersTest::SetUp();
        data.Write("images/key.png", FlatPng(30, 15, Rgba{255, 255, 255, 255}));
        RegisterSceneAndObjectMakers();
        RegisterDrawableKinds();
        game = std::make_unique<Game>(Testing::SaveFolderOf(saves));
        resources = game->GetResourceManager();
        resources->SetDataRoot(Testing::SaveFolderOf(data));
        resources->SetLoadWaitPump([this] { renderer->ProcessTextureCommands(); });
        SetGameServices(game.get());

        cursors = AddScene("Cursors", true);
        game->SetCursorsScene(cursors);
        cursor = AddObject(cursors, "default_cursor");
        cursor->SetSize(48.0f, 48.0f);
        Scene* inventory = AddScene("Inventory", false);
        key = AddObject(inventory, "key");
        auto animation = std::make_unique<FrameAnimation>();
        animation->Name = InternString("icon");
        animation->Frames.resize(1);
        animation->Frames[0].Size = {30.0f, 15.0f};
        animation->Frames[0].SourceImageFile = "images/key.png";
        auto list = std::make_unique<AnimationList>();
        list->AddAnimation(std::move(animation));
        list->LoadGraphics(Resource::LevelSynchronous);
        key->SetGraphic(0, std::move(list));

        game->NewGame = false;
        game->UseHardwareCursors = false;
        game->SetCursor("");
        game->LastMousePos = {200.0f, 100.0f};
    }
    void TearDown() override {
        SetGameServices(nullptr);
        game.reset();
        delete resources;
        Testing::ForgetScriptables();
        RendererFoldersTest::TearDown();
    }

    Scene* AddScene(const std::string& name, bool active) {
        auto* scene = static_cast<Scene*>(GetOrCreateScriptable("/" + name + "/"));
        scene->SetName(name);
        EXPECT_TRUE(game->AddSubScene(scene));
        scene->SetActiveFlag(active);
        return scene;
    }
    Object* AddObject(Scene* scene, const std::string& name) {
        auto* object = static_cast<Object*>(GetOrCreateScriptable(scene->GetPath() + name));
        object->SetName(name);
        scene->AddObject(object);
        return object;
    }

    // The quads of one Game::Draw.
    std::vector<QuadBounds> DrawFrame() {
        renderer->ResetFrameLists();
        game->Draw();
        std::vector<QuadBounds> quads;
        for (size_t i = 0; i + 3 < renderer->vertices.size(); i += 4) {
            QuadBounds bounds{1e9f, 1e9f, -1e9f, -1e9f};
            for (size_t k = i; k < i + 4; ++k) {
                bounds.left = std::min(bounds.left, renderer->vertices[k].x);
                bounds.top = std::min(bounds.top, renderer->vertices[k].y);
                bounds.right = std::max(bounds.right, renderer->vertices[k].x);
                bounds.bottom = std::max(bounds.bottom, renderer->vertices[k].y);
            }
            quads.push_back(bounds);
        }
        return quads;
    }

    std::unique_ptr<Game> game;
    ResourceManager* resources = nullptr;
    Scene* cursors = nullptr;
    Object* cursor = nullptr;
    Object* key = nullptr;
};

TEST_F(GameDraw, TheHeldItemsIconSitsBesideTheCursorOnlyWhileAnItemIsHeld) {
    ASSERT_EQ(game->GetCursorObject(), cursor);
    const size_t depth = MatrixStackDepth();
    EXPECT_TRUE(DrawFrame().empty()) << "no item held";

    ASSERT_TRUE(game->SetCursorIcon(key, "icon"));
    // 0.666 cursor widths right of the mouse, at its height, at 66.6 % of the frame's size.
    const float left = 200.0f + 48.0f * 0.666f;
    std::vector<QuadBounds> quads = DrawFrame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].left, left, 1e-3f);
    EXPECT_NEAR(quads[0].top, 100.0f, 1e-3f);
    EXPECT_NEAR(quads[0].right, left + 30.0f * 0.666f, 1e-3f);
    EXPECT_NEAR(quads[0].bottom, 100.0f + 15.0f * 0.666f, 1e-3f);
    EXPECT_EQ(MatrixStackDepth(), depth) << "the matrix stack is balanced";
    EXPECT_EQ(CurrentMatrix(), Matrix3::Identity());

    // The icon follows the mouse; without a cursor object it sits at the mouse position itself.
    game->LastMousePos = {10.0f, 20.0f};
    game->SetCursorsScene(nullptr);
    game->CursorObject = nullptr;
    quads = DrawFrame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].left, 10.0f, 1e-3f);
    EXPECT_NEAR(quads[0].top, 20.0f, 1e-3f);

    // Putting the item down clears the icon.
    EXPECT_FALSE(game->SetCursorIcon(nullptr, ""));
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_TRUE(fatalReports.empty()) << (fatalReports.empty() ? "" : fatalReports[0]);
}

TEST_F(GameDraw, AnIconWhoseAnimationIsGoneDrawsNothing) {
    ASSERT_TRUE(game->SetCursorIcon(key, "icon"));
    ASSERT_EQ(DrawFrame().size(), 1u);
    key->SetGraphic(0, std::make_unique<AnimationList>());
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_TRUE(fatalReports.empty()) << (fatalReports.empty() ? "" : fatalReports[0]);
}

// The icon rides with the game's pointer. Under the frame loop's pause the game's held item cannot
// be used and the icon is left out; under the data's own pause screen the game runs on and keeps it.
TEST_F(GameDraw, TheHeldItemsIconIsLeftOutOnlyWhileTheFrameLoopsPauseShows) {
    Scene* pause = AddScene("Pause", false);
    game->PauseScene = pause;
    ASSERT_TRUE(game->SetCursorIcon(key, "icon"));
    // A click on Resume ends the scene, and the frame loop then ends its pause.
    const auto resume = [&] {
        pause->Deactivate();
        game->RestorePausedState();
    };
    const struct {
        const char* step;
        std::function<void()> act;
        size_t quads;
    } steps[] = {
        {"in play", [] {}, 1},
        {"the data's pause screen shows", [&] { pause->Activate(); }, 1},
        {"the frame loop's pause over the data's pause screen", [&] { game->ShowPauseScreen(); }, 0},
        {"resumed from both", resume, 1},
        {"the frame loop's pause alone", [&] { game->ShowPauseScreen(); }, 0},
        {"resumed", resume, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(DrawFrame().size(), step.quads);
    }
    EXPECT_TRUE(fatalReports.empty()) << (fatalReports.empty() ? "" : fatalReports[0]);
}

} // namespace
} // namespace ZYL

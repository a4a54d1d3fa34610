// Cursors, the automatic window size, resolution and difficulty events, and the pause screen.
#include "GameTestSupport.h"

#include "Engine/Scene/Drawables/AnimationList.h"

#include <filesystem>

namespace ZYL::Testing {
namespace {

TEST(AutomaticWindowSizeTest, TakesTheLargestTableSizeStrictlySmallerInBothDimensions) {
    // The chosen size must be strictly smaller in both width and height. A 1600x900 desktop gets
    // 1280x800, not 1600x900, and 1366x768 gets 1280x720 because 800 is not below 768. With width
    // 640 or height 480 no table size qualifies, so the call returns false and the outputs read 0.
    const struct {
        int desktopWidth, desktopHeight;
        bool found;
        int width, height;
    } cases[] = {
        {1366, 768, true, 1280, 720}, {1920, 1080, true, 1600, 900}, {1280, 1024, true, 1152, 768},
        {1601, 901, true, 1600, 900}, {1600, 900, true, 1280, 800},  {1024, 768, true, 800, 600},
        {641, 481, true, 640, 480},   {640, 1080, false, 0, 0},      {1920, 480, false, 0, 0},
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(AutomaticWindowSize(c.desktopWidth, c.desktopHeight, width, height), c.found)
            << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(width, c.width) << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(height, c.height) << c.desktopWidth << "x" << c.desktopHeight;
    }
}

class GameShellTest : public GameTest {
protected:
    // Sets up a Cursors scene with "default_cursor" and "hand" as software cursor objects. NewGame
    // is cleared because SetCursor leaves the cursor alone while it is set, as the end of the
    // first test shows. Hardware cursors are off, so switching works by showing and hiding
    // objects.
    void SetUp() override {
        GameTest::SetUp();
        StartScripts();
        MakeGame();
        cursors = AddScene(game, "Cursors");
        game->SetCursorsScene(cursors);
        arrow = AddObject(cursors, "default_cursor");
        hand = AddObject(cursors, "hand");
        game->NewGame = false;
        game->UseHardwareCursors = false;
    }

    // An animation list in the object's first slot with frame animations of these names.
    AnimationList* GiveAnimations(Object* object, std::initializer_list<const char*> names) {
        auto list = std::make_unique<AnimationList>();
        for (const char* name : names) {
            std::unique_ptr<Animation> animation = MakeAnimationOfKind(0);
            animation->Name = InternString(name);
            list->AddAnimation(std::move(animation));
        }
        // The list is owned by the object's slot 0 once SetGraphic takes it, so the returned
        // pointer stays valid only while that graphic does.
        AnimationList* kept = list.get();
        object->SetGraphic(0, std::move(list));
        return kept;
    }

    int CountWarnings(const std::string& text) const {
        int count = 0;
        for (const std::string& warning : Warnings())
            count += warning.find(text) != std::string::npos;
        return count;
    }

    Scene* cursors = nullptr;
    Object* arrow = nullptr;
    Object* hand = nullptr;
};

TEST_F(GameShellTest, SetCursorSwitchesSoftwareCursorsAndWarnsOncePerMissingName) {
    // An empty name selects "default_cursor" and shows it.
    game->SetCursor("");
    EXPECT_STREQ(game->GetCursorName(), "default_cursor");
    EXPECT_EQ(game->GetCursorObject(), arrow);
    EXPECT_TRUE(arrow->GetShown());

    game->SetCursor("hand");
    EXPECT_EQ(game->GetCursorObject(), hand);
    EXPECT_TRUE(hand->GetShown());
    // Switching hides the previous cursor object.
    EXPECT_FALSE(arrow->GetShown());

    // Three tries with the same missing name leave the cursor on hand and warn once; a different
    // missing name then gets its own single warning.
    for (int i = 0; i < 3; ++i)
        game->SetCursor("nowhere");
    EXPECT_EQ(game->GetCursorObject(), hand);
    EXPECT_EQ(CountWarnings("Trying to change to nonexistent cursor `nowhere`, aborting..."), 1);
    game->SetCursor("elsewhere");
    EXPECT_EQ(CountWarnings("Trying to change to nonexistent cursor `elsewhere`, aborting..."), 1);

    // A game that has not started yet keeps its cursor.
    game->NewGame = true;
    game->SetCursor("default_cursor");
    EXPECT_EQ(game->GetCursorObject(), hand);
}

TEST_F(GameShellTest, ACursorThatRefusesHardwareStaysASoftwareCursorInHardwareMode) {
    hand->SetProperty("dont_use_hw_cursor", Property(true));
    game->UseHardwareCursors = true;
    game->SetCursor("hand");
    EXPECT_EQ(game->GetCursorObject(), hand);
    EXPECT_TRUE(hand->GetShown());
    // The property keeps hand a shown software cursor, and no hardware cursor is made or cached
    // for it.
    EXPECT_TRUE(game->HardwareCursorCache.empty());
}

TEST_F(GameShellTest, AMissingCursorFileFallsBackToTheDefaultFileAndAMissingDefaultIsFatal) {
    std::filesystem::create_directories(folder / "data/hardwarecursors");
    WriteFile("data/hardwarecursors/default_cursor.cur", "not a cursor");
    // Hand has no file of its own, so the default file is used. Its contents are not a valid
    // cursor, yet hand still gets a cache entry and nothing is fatal.
    game->GetHardwareCursor(hand);
    EXPECT_EQ(CountWarnings("Hardware cursor file for cursor `hand` does not exist"), 1);
    EXPECT_TRUE(Fatals().empty());
    EXPECT_EQ(game->HardwareCursorCache.count(hand), 1u);

    std::filesystem::remove(folder / "data/hardwarecursors/default_cursor.cur");
    // With the default file gone there is nothing to fall back to, which raises exactly one fatal.
    game->GetHardwareCursor(arrow);
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_NE(Fatals()[0].find("Default hardware cursor file does not exist! (HardwareCursors/default_cursor.cur)"),
              std::string::npos);
    game->FreeHardwareCursors();
    EXPECT_TRUE(game->HardwareCursorCache.empty());
}

TEST_F(GameShellTest, CursorIconNeedsAnAnimationOfTheOwnerAndANullOwnerClearsIt) {
    Object* key = AddObject(AddScene(game, "Room"), "key");
    GiveAnimations(key, {"idle", "glow"});
    Object* bare = AddObject(game->GetSceneByName("Room"), "bare");

    EXPECT_TRUE(game->SetCursorIcon(key, "glow"));
    EXPECT_EQ(game->GetCursorAnimSource(), key);
    EXPECT_STREQ(game->GetCursorIconAnimation().GetName(), "glow");
    EXPECT_STREQ(game->GetCursorIconAnimation().GetType(), "AnimationPtr");

    // A missing animation name returns false and keeps the previous icon and owner.
    EXPECT_FALSE(game->SetCursorIcon(key, "missing"));
    EXPECT_STREQ(game->GetCursorIconAnimation().GetName(), "glow");
    EXPECT_EQ(game->GetCursorAnimSource(), key);
    // With no name the first animation stands in for a missing current one.
    EXPECT_TRUE(game->SetCursorIcon(key, ""));

    // An object with no animations returns false and clears both icon and owner instead of keeping
    // the old ones.
    EXPECT_FALSE(game->SetCursorIcon(bare, "glow"));
    EXPECT_TRUE(game->GetCursorIconAnimation().IsNull());
    EXPECT_EQ(game->GetCursorAnimSource(), nullptr);
    EXPECT_TRUE(game->SetCursorIcon(key, "idle"));
    // A null owner also returns false and leaves the icon empty.
    EXPECT_FALSE(game->SetCursorIcon(nullptr, ""));
    EXPECT_TRUE(game->GetCursorIconAnimation().IsNull());
}

TEST_F(GameShellTest, CursorGraphicLendsTheOwnersFramesToTheDefaultCursorAndTakesThemBack) {
    AnimationList* own = GiveAnimations(arrow, {"cursor"});
    Object* lamp = AddObject(AddScene(game, "Room"), "lamp");
    AnimationList* lent = GiveAnimations(lamp, {"burn"});
    lent->FindAnimation("burn")->AnimationSpeed = 12.0f;
    lent->FindAnimation("burn")->AnimationProgress = 3.0f;
    game->SetCursor("hand");

    // A missing animation changes nothing: hand stays the cursor and cursor changes remain
    // allowed.
    EXPECT_FALSE(game->SetCursorGraphic(lamp, "missing"));
    EXPECT_FALSE(game->CursorChangeDisabled);
    EXPECT_EQ(game->GetCursorObject(), hand);

    // Success switches to the default cursor and locks cursor changes. It also points the default
    // cursor's own animation at the lamp's "burn" frames, copying speed 12 and progress 3.
    EXPECT_TRUE(game->SetCursorGraphic(lamp, "burn"));
    EXPECT_TRUE(game->CursorChangeDisabled);
    EXPECT_EQ(game->GetCursorObject(), arrow);
    EXPECT_TRUE(arrow->GetShown());
    Animation* cursorAnimation = own->FindAnimation("cursor");
    EXPECT_EQ(cursorAnimation->ExternalFrames.GetOwner(), lamp);
    EXPECT_STREQ(cursorAnimation->ExternalFrames.GetName(), "burn");
    EXPECT_EQ(cursorAnimation->AnimationSpeed, 12.0f);
    EXPECT_EQ(cursorAnimation->AnimationProgress, 3.0f);

    // A null owner returns false but still takes the frames back and lifts the lock.
    EXPECT_FALSE(game->SetCursorGraphic(nullptr, ""));
    EXPECT_FALSE(game->CursorChangeDisabled);
    EXPECT_FALSE(cursorAnimation->HasExternalFrames());
}

TEST_F(GameShellTest, DifficultyAndResolutionChangesReachTheirReceiversQueued) {
    Scene* options = AddScene(game, "Options");
    game->RegisterGlobalEvent(InternString("DifficultyChanged"), options);
    game->RegisterGlobalEvent(InternString("ResolutionChanged"), options);

    // Every call raises the event, also with the same level.
    game->ClearChanged();
    game->SetDifficulty(2);
    game->SetDifficulty(2);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_EQ(game->GetDifficulty(), 2);
    // Two calls with the same level queue two events; index 1 is the second, carrying the level as
    // a number.
    ASSERT_EQ(options->GetQueuedEventCount(), 2u);
    EXPECT_STREQ(options->GetQueuedEvent(1).EventName, "DifficultyChanged");
    EXPECT_EQ(options->GetQueuedEvent(1).Argument.GetNumber(), 2.0);

    game->SetResolution(1024, 600, false);
    EXPECT_TRUE(log.Contains("Requested resolution change: 1024x600 windowed"));
    EXPECT_FALSE(game->GetFullscreen());
    ASSERT_EQ(options->GetQueuedEventCount(), 3u);
    EXPECT_STREQ(options->GetQueuedEvent(2).EventName, "ResolutionChanged");
    // The resolution event carries width and height as a point.
    EXPECT_EQ(options->GetQueuedEvent(2).Argument.GetPoint().x, 1024.0f);
    EXPECT_EQ(options->GetQueuedEvent(2).Argument.GetPoint().y, 600.0f);

    // The mode it is already in changes nothing.
    log.Clear();
    game->SetFullscreen(false);
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(options->GetQueuedEventCount(), 3u);
}

TEST_F(GameShellTest, PauseScreenKeepsInputBlockingAsideAndAGameWithoutOneDoesNotPause) {
    log.Clear();
    EXPECT_FALSE(game->HasPauseScreen());
    // Without a pause scene the call warns and HasPauseScreen stays false.
    game->ShowPauseScreen();
    EXPECT_FALSE(game->HasPauseScreen());
    EXPECT_EQ(CountWarnings("The game has no Pause scene"), 1);

    Scene* pause = AddScene(game, "Pause");
    pause->SetActiveFlag(false);
    game->PauseScene = pause;
    const struct {
        int32_t blocked;
        bool hardware;
    } cases[] = {{0, false}, {2, true}};
    for (const auto& c : cases) {
        game->SetBlockInputCounter(c.blocked);
        game->UseHardwareCursors = c.hardware;
        EXPECT_TRUE(game->HasPauseScreen());
        game->ShowPauseScreen();
        EXPECT_TRUE(pause->GetActive());
        // While paused, input is unblocked and hardware cursors are on whatever the saved values
        // were; WasInputBlocked records whether the counter was non-zero.
        EXPECT_EQ(game->GetBlockInputCounter(), 0);
        EXPECT_TRUE(game->UseHardwareCursors);
        const Property& was = pause->GetProperty("WasInputBlocked");
        EXPECT_EQ(was.GetType(), static_cast<uint32_t>(PROPERTY_BOOL));
        EXPECT_EQ(was.GetBool(), c.blocked != 0);
        pause->Deactivate();
        // After the pause scene is deactivated, RestorePausedState puts back the counter and the
        // cursor mode.
        game->RestorePausedState();
        EXPECT_EQ(game->GetBlockInputCounter(), c.blocked);
        EXPECT_EQ(game->UseHardwareCursors, c.hardware);
    }
}

} // namespace
} // namespace ZYL::Testing

// The Game as root scene: its defaults, scene lookup by path and picking from the root.
#include "GameTestSupport.h"

#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

namespace ZYL::Testing {
namespace {

using GameSceneTest = GameTest;

TEST_F(GameSceneTest, PathFactoryMakesTheGameAsAnActiveRootWithItsDefaults) {
    MakeGame();
    // MakeGame registers the game at path "/", so the registry's lookup of "/" and the game's own
    // path agree.
    EXPECT_EQ(FindScriptable("/"), static_cast<Scriptable*>(game));
    EXPECT_EQ(game->GetPath(), "/");
    EXPECT_EQ(game->GetTypeTag(), TAG_GAME);
    EXPECT_TRUE(game->GetActive());
    EXPECT_EQ(game->GetSize().x, 1024.0f);
    EXPECT_EQ(game->GetSize().y, 768.0f);
    EXPECT_EQ(game->ItemSize.x, 72.0f);
    EXPECT_EQ(game->ItemSize.y, 60.0f);
    EXPECT_EQ(game->Difficulty, 1);
    EXPECT_TRUE(game->SaveDisabled);
    EXPECT_TRUE(game->NewGame);
    EXPECT_TRUE(game->FirstRun);
    EXPECT_TRUE(game->Fullscreen);
    EXPECT_TRUE(game->UseHardwareCursors);
    EXPECT_EQ(game->CurrentProfileId, -1);
    EXPECT_EQ(game->MusicVolume, 0.5f);
    EXPECT_EQ(game->GlobalSoundVolume, 0.5f);
    EXPECT_EQ(game->ProfileSaveVersion, -1);
    EXPECT_EQ(game->SaveVersion, -1);
    // The Game's own share of the loaded bytes is counted from the start.
    EXPECT_EQ(game->GetResourceManager()->GetLoadedBytes(), 8192u);
    // The global TheGame and the services interface both resolve to this one game.
    EXPECT_EQ(TheGame, game);
    EXPECT_EQ(GetGameServices(), static_cast<IGameServices*>(game));
}

TEST_F(GameSceneTest, GetSceneWalksFullPathsAndRefusesMalformedOnes) {
    MakeGame();
    Scene* locations = AddScene(game, "Locations");
    Scene* logos = AddScene(locations, "Logos");
    // Only the form of a path warns: it must start and end with "/". A doubled slash still finds
    // Locations, while a well-formed path to no scene, such as "/Nowhere/" or "/logos/", gives
    // null without a warning.
    const struct {
        const char* path;
        Scene* expected;
        bool warns;
    } cases[] = {
        {"/", game, false},
        {"/Locations/", locations, false},
        {"/Locations/Logos/", logos, false},
        {"/Locations//", locations, false},
        {"/Nowhere/", nullptr, false},
        {"/Locations/Nowhere/", nullptr, false},
        {"/logos/", nullptr, false},
        {"Locations/", nullptr, true},
        {"/Locations", nullptr, true},
        {"", nullptr, true},
    };
    for (const auto& c : cases) {
        // Clearing the log per case keeps a warning from an earlier path from counting.
        log.Clear();
        EXPECT_EQ(game->GetScene(c.path), c.expected) << c.path;
        const std::string warning =
            std::string("Scene path has to start with / and end with /. Got (") + c.path + ") instead.";
        EXPECT_EQ(log.Contains(warning), c.warns) << c.path;
    }
}

TEST_F(GameSceneTest, PickVisitsActiveSubScenesFromTheTopAndNeverTheGamesOwnObjects) {
    MakeGame();
    Scene* below = AddScene(game, "Below");
    Scene* above = AddScene(game, "Above", 500.0f, 500.0f);
    Object* belowWide = AddObject(below, "wide", 0.0f, 0.0f, 1000.0f, 700.0f);
    Object* aboveSmall = AddObject(above, "small", 100.0f, 100.0f, 100.0f, 100.0f);
    // Outside lies beyond Above's 500 by 500 size. Even with Above's clipping turned off, the case
    // at 650,650 reaches Below, so a point outside a sub-scene's size is never passed to it.
    Object* aboveOutside = AddObject(above, "outside", 600.0f, 600.0f, 100.0f, 100.0f);
    above->SetClipToSize(false);
    // Own covers the whole game, yet the last case picks nothing: the game's own objects are not
    // candidates.
    AddObject(game, "own", 0.0f, 0.0f, 1024.0f, 768.0f);
    (void)aboveOutside;

    const struct {
        const char* name;
        Point point;
        bool aboveActive;
        bool belowActive;
        Object* expected;
    } cases[] = {
        {"the later sub-scene wins where both hit", {150, 150}, true, true, aboveSmall},
        {"a miss in the top scene falls through", {300, 300}, true, true, belowWide},
        {"outside the top scene's size it is not asked", {650, 650}, true, true, belowWide},
        {"an inactive scene is skipped", {150, 150}, false, true, belowWide},
        {"no active sub-scene picks nothing", {150, 150}, false, false, nullptr},
        {"outside every object", {1010, 750}, true, true, nullptr},
    };
    for (const auto& c : cases) {
        above->SetActiveFlag(c.aboveActive);
        below->SetActiveFlag(c.belowActive);
        // The identity matrix keeps the points in game coordinates.
        EXPECT_EQ(game->Pick(Matrix3::Identity(), c.point, false), c.expected) << c.name;
    }
}

} // namespace
} // namespace ZYL::Testing

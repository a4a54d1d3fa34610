// The script table Game against a real Game: a smoke script that reaches every function, console
// variables by name (keys never reachable), and `this` of the wrong class.
#include "ScriptTableTestSupport.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Game/Social/SocialScrambling.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace ZYL::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixture with a Classes scene that holds Button and is registered as the Game's classes scene,
// and a Room holding Lamp at 10,20 with size 100 by 50. All three reach scripts as globals.
class GameTableTest : public ScriptTableTest {
protected:
    void SetUp() override {
        ScriptTableTest::SetUp();
        classes = AddScene(game, "Classes");
        room = AddScene(game, "Room");
        lamp = AddObject(room, "Lamp", 10.0f, 20.0f, 100.0f, 50.0f);
        button = AddObject(classes, "Button");
        // Registering the classes scene is what lets GetClassObject find Button. Lamp, which lives
        // in Room, is not found.
        game->SetClassesScene(classes);
        SetGlobal("room", room);
        SetGlobal("lamp", lamp);
        SetGlobal("button", button);
        // The log is emptied so each test's Warnings and Fatals hold only its own script's
        // reports.
        log.Clear();
    }

    Scene* classes = nullptr;
    Scene* room = nullptr;
    Object* lamp = nullptr;
    Object* button = nullptr;
};

TEST_F(GameTableTest, SmokeScriptReachesEveryFunction) {
    // LoadTextFile and FileExists in the script read this file by the same relative name.
    WriteFile("notes.txt", "line one\nline two");
    // A door in the room that the usable key opens: the hint's target and its item.
    Object* door = AddObject(room, "Door", 0.0f, 0.0f, 10.0f, 10.0f);
    // A locked Decor door with a UsedItem handler for /Room/Key. The script expects GetHint to
    // give the door as target and the Usable key as item, and GetGlint and
    // DEBUG_GetAllHintableOnScene to name the door.
    door->SetType(InternString("Decor"));
    door->SetLocked(true);
    Object* key = AddObject(room, "Key", 0.0f, 0.0f, 10.0f, 10.0f);
    key->SetType(InternString("Usable"));
    // The handler's name joins the event and the item's path with a semicolon. Its body does
    // nothing because only its presence matters.
    AddHandler(door, "UsedItem;/Room/Key", "return function(this) end");
    SetGlobal("door", door);
    SetGlobal("key", key);
    // A hall whose link leads to a cellar that nothing has loaded yet.
    Scene* hall = AddScene(game, "Hall");
    Scene* cellar = AddScene(game, "Cellar");
    Object* link = AddObject(hall, "ToCellar", 0.0f, 0.0f, 10.0f, 10.0f);
    // The Link's `target` property pointing at the cellar is what LoadAccessibleScenesFrom follows
    // from the hall.
    link->SetType(InternString("Link"));
    link->SetProperty("target", Property(static_cast<Scriptable*>(cellar)));
    SetGlobal("hall", hall);
    SetGlobal("cellar", cellar);
    // Room for the cellar under the scene memory limit.
    const uint64_t limitBefore = cvSceneMemoryLimit.Get();
    // The largest limit, so loading the cellar is never refused for memory.
    cvSceneMemoryLimit.Set(UINT64_MAX);
    // The map the map alerts go to.
    AddScene(AddScene(game, "Journal"), "Map");
    // These script functions record what UpdateMap calls on the Map scene, so its calls read back
    // in order as "clear:Map Room".
    Run("MapEvents = {}\n"
        "function ClearMapAlerts(map) table.insert(MapEvents, 'clear:' .. Scriptable.GetName(map)) end\n"
        "function ShowMapAlert(map, scene) table.insert(MapEvents, Scriptable.GetName(scene)) end\n");
    // Fatal reports are counted here so that only the script's own reports are checked afterwards.
    const size_t fatalsBefore = Fatals().size();
    // Values that depend on the machine are checked only by type: resolution, fonts, sounds,
    // loading progress and profile files. Order matters in places. The cursor is disabled just
    // before SetCursorGraphic fails, to show the failure releases it. The profile is created
    // before it is made current, and deleted only after saving. GetIsExitToMainMenu is read false
    // before ExitToMainMenu sets it.
    const std::string faults = Check(R"(
check("GetGameVersion", G.GetGameVersion(Game), 2)
check("IsTablet", G.IsTablet(Game), false)
check("GetPlatformName", G.GetPlatformName(Game), "Win32")
check("IsNoQuit", G.IsNoQuit(Game), false)
check("GetCVar", G.GetCVar(Game, "cvShowFPS"), false)
G.SetCVar(Game, "cvShowFPS", true)
check("SetCVar", G.GetCVar(Game, "cvShowFPS"), true)
G.SetCVar(Game, "cvShowFPS", false)
check("HasTranslationRecord", G.HasTranslationRecord(Game, "[Texts]Missing"), false)
check("GetTranslationUTF8Text", G.GetTranslationUTF8Text(Game, "[Texts]Missing"), "")
check("GetTranslationMetadata", G.GetTranslationMetadata(Game, "[Texts]Missing"), "")
check("GetCurrentLanguage", type(G.GetCurrentLanguage(Game)), "string")
G.CallGlobalEvent(Game, "Nothing", 1)
check("GetAchievement missing", G.GetAchievement(Game, "none"), nil)
check("GetAllAchievements", #G.GetAllAchievements(Game), 0)
G.UpdateAchievements(Game)
G.DEBUG_ResetAllAchievements(Game)
check("ShareAchievement", G.ShareAchievement(Game, "none", "a", "b", "c", "d", "e", lamp), false)
check("GetRootDataPath", G.GetRootDataPath(Game):sub(-6), "/data/")
check("LoadTextFile", G.LoadTextFile(Game, "notes.txt"), "line one\nline two")
check("FileExists", G.FileExists(Game, "notes.txt"), true)
check("FileExists missing", G.FileExists(Game, "none.txt"), false)
check("GetLoadedPercent", type(G.GetLoadedPercent(Game)), "number")
check("IsLoaded", type(G.IsLoaded(Game)), "boolean")
G.OnChangedLocation(Game)
G.LoadAccessibleScenes(Game)
check("cellar before LoadAccessibleScenesFrom", S.GetLoaded(cellar), false)
G.LoadAccessibleScenesFrom(Game, hall)
check("LoadAccessibleScenesFrom", S.GetLoaded(cellar), true)
G.SetWaitForScenes(Game, true)
check("WaitForScenes", G.GetWaitForScenes(Game), true)
G.SetWaitForScenes(Game, false)
check("GetEstimatedTotalLoadedSceneMemorySize", #G.GetEstimatedTotalLoadedSceneMemorySize(Game), 64)
check("GetLastMousePos", tostring(G.GetLastMousePos(Game)), "0;0")
check("GetLastButtons", G.GetLastButtons(Game), 0)
check("GetCurrentMousePos", tostring(G.GetCurrentMousePos(Game)), "0;0")
check("GetCurrentButtons", G.GetCurrentButtons(Game), 0)
check("GetMouseOverObject", G.GetMouseOverObject(Game), nil)
check("GetMouseDownObject", G.GetMouseDownObject(Game), nil)
G.SetKeyboardFocusObject(Game, lamp)
check("SetKeyboardFocusObject", G.GetKeyboardFocusObject(Game), lamp)
G.SetKeyboardFocusObject(Game, nil)
G.FocusKeyboard(Game, lamp)
check("FocusKeyboard", G.GetKeyboardFocusObject(Game), lamp)
G.LoseKeyboardFocus(Game, false)
check("LoseKeyboardFocus", G.GetKeyboardFocusObject(Game), nil)
G.StartTextInput(Game)
G.StopTextInput(Game)
G.ChangeGameVariant(Game, "")
G.SetBlockInputCounter(Game, 2)
check("BlockInputCounter", G.GetBlockInputCounter(Game), 2)
G.BlockInput(Game)
check("BlockInput", G.GetBlockInputCounter(Game), 3)
G.UnblockInput(Game)
G.SetBlockInputCounter(Game, 0)
check("GetFingers", type(G.GetFingers(Game)), "table")
check("GetFontHeight of a missing font", type(G.GetFontHeight(Game, "Missing")), "number")
G.DrawText(Game, "Missing", "[Texts]Missing", {0, 0}, {1, 1, 1}, 1, 1)
G.DrawTextDirect(Game, "Missing", "text", {0, 0}, {1, 1, 1}, 1, 1, 1)
check("IsValidTextForFont", type(G.IsValidTextForFont(Game, "Missing", "text")), "boolean")
check("GetTranslationWidth", type(G.GetTranslationWidth(Game, "[Texts]Missing", "Missing")), "number")
G.SetResolution(Game, 800, 600, false)
check("GetResolution", type(G.GetResolution(Game)), "table")
check("GetWindowSize", type(G.GetWindowSize(Game)), "table")
check("GetViewportBounds", #G.GetViewportBounds(Game), 4)
G.SetFullscreen(Game, false)
check("Fullscreen", G.GetFullscreen(Game), false)
G.SetLQMovies(Game, true)
check("LQMovies", G.GetLQMovies(Game), true)
G.DrawToLoadingCache(Game)
G.SetItemSize(Game, {30, 40})
check("ItemSize", tostring(G.GetItemSize(Game)), "30;40")
G.SetCurrentLocation(Game, room)
check("CurrentLocation", G.GetCurrentLocation(Game), room)
G.SetCurrentInterface(Game, room)
check("CurrentInterface", G.GetCurrentInterface(Game), room)
G.SetDifficulty(Game, 2)
check("Difficulty", G.GetDifficulty(Game), 2)
G.SetEndGame(Game, true)
check("EndGame", G.GetEndGame(Game), true)
check("GetTotalGameTime", G.GetTotalGameTime(Game), 0)
check("GetScene", G.GetScene(Game, "/Room/"), room)
check("Get", G.Get(Game, "/Room/Lamp"), lamp)
check("Get missing", G.Get(Game, "/Room/Chair"), nil)
check("GetCursorsScene", G.GetCursorsScene(Game), nil)
check("GetInterfaceScene", G.GetInterfaceScene(Game), nil)
check("GetInterfaceMainScene", G.GetInterfaceMainScene(Game), nil)
check("GetInterfaceHOScene", G.GetInterfaceHOScene(Game), nil)
check("GetLocationsScene", G.GetLocationsScene(Game), nil)
check("GetClassesScene", G.GetClassesScene(Game), G.GetScene(Game, "/Classes/"))
check("GetClassObject", G.GetClassObject(Game, "Button"), button)
check("GetClassObject missing", G.GetClassObject(Game, "Lamp"), nil)
G.SetMusicVolume(Game, 0.25)
check("MusicVolume", G.GetMusicVolume(Game), 0.25)
G.SetGlobalSoundVolume(Game, 0.75)
check("GlobalSoundVolume", G.GetGlobalSoundVolume(Game), 0.75)
G.PlaySound(Game, "none", 1, false)
G.PlaySound(Game, "none", 1, false, 0.5)
G.StopSound(Game, "none")
G.PauseSound(Game, "none", true, 0.5)
check("IsSoundPlaying", G.IsSoundPlaying(Game, "none"), false)
G.SetSoundVolume(Game, "none", 0.5)
check("GetSoundPosition", type(G.GetSoundPosition(Game, "none")), "number")
G.SeekSound(Game, "none", 1)
check("GetSoundLength", type(G.GetSoundLength(Game, "none")), "number")
G.PauseMusic(Game, true)
G.PauseMusic(Game, false)
G.PlayMusic(Game, "none")
G.StopMusic(Game)
G.StopAllSounds(Game, true)
G.FreezeAllSounds(Game, true)
G.FreezeAllSounds(Game, false)
G.SuspendAllSounds(Game, false)
G.RestoreAllSounds(Game)
G.GarbageCollectSounds(Game, true)
check("GetSoundTags", type(G.GetSoundTags(Game, "none")), "table")
check("GetSoundsByTag", type(G.GetSoundsByTag(Game, "none")), "table")
check("PlayRandomSound", G.PlayRandomSound(Game, "none", 1, false), "")
check("GetCursorObject", G.GetCursorObject(Game), nil)
check("GetCursorName", type(G.GetCursorName(Game)), "string")
G.SetUseHardwareCursors(Game, false)
check("UseHardwareCursors", G.GetUseHardwareCursors(Game), false)
G.SetCursorChangeDisabled(Game, true)
check("CursorChangeDisabled", G.GetCursorChangeDisabled(Game), true)
G.SetCursorChangeDisabled(Game, false)
G.SetCursor(Game, "default")
-- The lamp has no animations to lend.
check("SetCursorIcon", G.SetCursorIcon(Game, lamp, ""), false)
G.SetCursorChangeDisabled(Game, true)
check("SetCursorGraphic", G.SetCursorGraphic(Game, lamp, ""), false)
check("SetCursorGraphic gives the cursor back", G.GetCursorChangeDisabled(Game), false)
check("SaveStateExists", G.SaveStateExists(Game, G.GetGameVariant(Game)), false)
G.DeleteSaveState(Game, G.GetGameVariant(Game))
G.SaveProfileData(Game)
check("LoadProfileData", type(G.LoadProfileData(Game)), "boolean")
check("IsSingleProfileMode", type(G.IsSingleProfileMode(Game)), "boolean")
G.CreateProfile(Game, 1, "Ann")
check("ProfileExists", G.ProfileExists(Game, 1), true)
G.SetCurrentProfile(Game, 1)
check("GetCurrentProfileId", G.GetCurrentProfileId(Game), 1)
check("GetReadableProfileName", G.GetReadableProfileName(Game), "Ann")
check("GetProfileList", type(G.GetProfileList(Game)), "table")
check("IsCloudAvaible", G.IsCloudAvaible(Game), false)
check("UploadSaves", G.UploadSaves(Game, 1, lamp), false)
check("DownloadSaves", G.DownloadSaves(Game, 1, nil), false)
G.SetSaveDisabled(Game, true)
check("SaveDisabled", G.GetSaveDisabled(Game), true)
G.SaveGame(Game, false)
G.DeleteProfile(Game, 1)
G.SetFirstRun(Game, false)
check("FirstRun", G.GetFirstRun(Game), false)
check("GetTaskCount", G.GetTaskCount(Game), 0)
check("GetNthTask", G.GetNthTask(Game, 0), nil)
check("GetTaskEntry", G.GetTaskEntry(Game, "A"), nil)
local hint = G.GetHint(Game)
check("GetHint target", hint[1], door)
check("GetHint item", hint[2], key)
check("GetGlint", G.GetGlint(Game), door)
G.UpdateMap(Game, room)
check("UpdateMap", table.concat(MapEvents, " "), "clear:Map Room")
check("StartConnectingAPI unknown", G.StartConnectingAPI(Game, "NoSuchAPI", lamp), false)
check("DisconnectAPI unknown", G.DisconnectAPI(Game, "NoSuchAPI"), false)
check("IsAPIConnected unknown", G.IsAPIConnected(Game, "NoSuchAPI"), false)
check("IsAPILoaded unknown", G.IsAPILoaded(Game, "NoSuchAPI"), false)
check("IsDebugVersion", G.IsDebugVersion(Game), false)
G.ReportError(Game, "scripted failure")
G.ReportInfo(Game, "scripted info")
G.ReportWarning(Game, "scripted warning")
G.LogDebug(Game, "debug line")
G.LogVerbose(Game, "verbose line")
G.LogInfo(Game, "info line")
local hintable = G.DEBUG_GetAllHintableOnScene(Game, room)
check("DEBUG_GetAllHintableOnScene count", #hintable, 1)
check("DEBUG_GetAllHintableOnScene", hintable[1], door)
G.DumpSoundInstances(Game, true)
check("GetIsExitToMainMenu", G.GetIsExitToMainMenu(Game), false)
-- Only http and https addresses reach the desktop's opener.
G.OpenWebsite(Game, "file:///etc/passwd")
G.ExitToMainMenu(Game)
check("ExitToMainMenu", G.GetIsExitToMainMenu(Game), true)
check("GetProfileSaveVersion", type(G.GetProfileSaveVersion(Game)), "number")
check("GetSaveVersion", type(G.GetSaveVersion(Game)), "number")
G.SetGameVariant(Game, "")
check("GetGameVariant", type(G.GetGameVariant(Game)), "string")
G.SetProfileProperty(Game, "Stars", 3)
check("ProfileProperty", G.GetProfileProperty(Game, "Stars"), 3)
check("GetProfilePropertyNames", type(G.GetProfilePropertyNames(Game)), "table")
G.SetGlobalProperty(Game, "Seen", true)
check("GlobalProperty", G.GetGlobalProperty(Game, "Seen"), true)
G.SetSafeGlobalProperty(Game, "Coins", 5)
check("SafeGlobalProperty", G.GetSafeGlobalProperty(Game, "Coins"), 5)
G.SaveGlobalData(Game)
check("LoadGlobalData", type(G.LoadGlobalData(Game)), "boolean")
check("GetTranslationFormatted", type(G.GetTranslationFormatted(Game, "[Texts]Hello", 1)), "string")
)");
    // The limit is restored before the expectations, so a failing check cannot leave later tests
    // with the raised limit.
    cvSceneMemoryLimit.Set(limitBefore);
    EXPECT_EQ(faults, "");
    // The Game's load needs a whole game on disk; its own tests run it. CopyToMyPictures has its
    // own test with a private home.
    EXPECT_THAT(Unreached("Game", {"LoadGame", "CopyToMyPictures"}), IsEmpty());
    // A font that cannot be read is the resource layer's fatal report.
    const std::vector<std::string> fatals = FatalsAfter(fatalsBefore);
    // ReportError arrives among the fatal reports.
    EXPECT_THAT(fatals, Contains(HasSubstr("scripted failure")));
    // Every other fatal report must come from the missing font or the unknown sounds the script
    // used.
    for (const std::string& text : fatals)
        // Unknown fonts and sounds are the services' own fatal reports.
        EXPECT_TRUE(text.find("scripted failure") != std::string::npos || text.find("font") != std::string::npos ||
                    text.find("No sound named") != std::string::npos)
            << text;
    // ReportWarning is a warning and LogInfo reaches the log, while the debug and verbose lines
    // are not in it.
    EXPECT_TRUE(Warned("scripted warning"));
    EXPECT_TRUE(log.Contains("info line"));
    EXPECT_FALSE(log.Contains("debug line"));
    EXPECT_FALSE(log.Contains("verbose line"));
}

// With only the default modules every request fails, and the script's target hears it once the
// queues run after the social pump.
TEST_F(GameTableTest, SocialRequestsOfTheDefaultModulesFailIntoTheTargetsHandlers) {
    // Socials loads an empty social configuration for this test's lifetime and shuts the socials
    // down when the test ends, even after a failed expectation. The configuration is scrambled
    // with the current key first, the form that is handed to LoadSocialConfig.
    struct Socials {
        Socials() {
            std::string config = "{}";
            Social::ScrambleSocials(config, Social::CurrentSocialsKey());
            Social::LoadSocialConfig(config.data(), config.size());
        }
        ~Socials() { Social::ShutdownSocials(); }
    } socials;
    // Proxies in use before the requests, so the end of the test can show each failed request gave
    // its proxy back.
    const uint32_t proxiesInUse = Social::SocialProxiesInUse();
    Run("Answers = {}");
    // One handler on lamp per failure event, recording the event and its argument.
    for (const std::string event : {"AchievementShareFailure", "CloudUploadFailure", "CloudDownloadFailure"})
        AddHandler(lamp, event.c_str(),
                   "return function(this, arg) table.insert(Answers, '" + event + ":' .. tostring(arg)) end");

    // Each request answers false at once; the failures reach lamp only later.
    Run("answers = { G.ShareAchievement(Game, 'Collector', 'a', 'b', 'c', 'd', 'e', lamp),\n"
        "  G.UploadSaves(Game, 0, lamp), G.DownloadSaves(Game, 2, lamp), G.IsCloudAvaible(Game) }");
    EXPECT_EQ(Eval("tostring(answers[1]) .. tostring(answers[2]) .. tostring(answers[3]) .. tostring(answers[4])"),
              "falsefalsefalsefalse");
    // The social pump runs first and the Game's update second. Only after both have run do lamp's
    // handlers hear the three failures.
    Social::UpdateSocialAPIs();
    game->Update(0.0);
    EXPECT_EQ(Eval("table.concat(Answers, ' ')"),
              "AchievementShareFailure:nil CloudUploadFailure:nil CloudDownloadFailure:nil");
    // The count is back where it started, so none of the three requests kept a proxy.
    EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse);

    // A slot that is no profile never reaches the module, which would have answered with a failure.
    log.Clear();
    // Slots 0 and 2 above reached the module. Slots 3 and -1 are refused with a warning before any
    // request is made, so no failure event follows.
    Run("Answers = {}\n"
        "refused = { G.UploadSaves(Game, 3, lamp), G.DownloadSaves(Game, -1, lamp) }");
    EXPECT_EQ(Eval("tostring(refused[1]) .. tostring(refused[2])"), "falsefalse");
    game->Update(0.0);
    // An update runs queued events, yet none arrive for the refused slots.
    EXPECT_EQ(Eval("#Answers"), "0");
    EXPECT_THAT(Warnings(), ElementsAre("Profile `3` does not exist.", "Profile `-1` does not exist."));
}

TEST_F(GameTableTest, CopyToMyPicturesCopiesIntoTheGamesFolderAndReturnsNothing) {
    // The pictures folder of a private home.
    const std::string home = folder.Path() + "/home";
    // HOME and XDG_CONFIG_HOME point into the test folder, so the pictures folder is looked up
    // under it.
    ScopedEnv homeVariable("HOME", home.c_str());
    const std::string config = home + "/.config";
    ScopedEnv configVariable("XDG_CONFIG_HOME", config.c_str());
    // The Pictures folder has to exist already; the copy goes into a subfolder beneath it.
    std::filesystem::create_directories(home + "/Pictures");
    WriteFile("shot.png", "picture");
    // The copy lands in a folder named after the game name with its whitespace removed.
    const std::string copied = home + "/Pictures/" + RemoveWhitespace(cvGameName.Get()) + "/copy.png";
    // The source is asked for as Shot.png while the file was written as shot.png, and the copy is
    // still made. The function returns nothing.
    EXPECT_EQ(Eval("G.CopyToMyPictures(Game, 'Shot.png', 'copy.png', false)"), "nil");
    EXPECT_TRUE(std::filesystem::exists(copied)) << copied;
    // A missing source also returns nothing and raises no fatal report.
    EXPECT_EQ(Eval("G.CopyToMyPictures(Game, 'missing.png', 'other.png', true)"), "nil");
    EXPECT_THAT(Fatals(), IsEmpty());
}

// A cursors scene whose default cursor has its own animation, and a torch whose animations it can
// borrow and show beside itself, reached through the Game and Object tables.
TEST_F(GameTableTest, CursorFunctionsOnACursorWithAnimations) {
    // Builds an AnimationList of named animations with the given frame counts, each frame 16 by
    // 16, at speed 10.
    auto animations = [](std::initializer_list<std::pair<const char*, size_t>> kinds) {
        auto list = std::make_unique<AnimationList>();
        for (const auto& [name, frames] : kinds) {
            auto animation = std::make_unique<FrameAnimation>();
            animation->Name = InternString(name);
            animation->AnimationSpeed = 10.0f;
            animation->Frames.resize(frames);
            for (ZYL::Frame& frame : animation->Frames)
                frame.Size = {16.0f, 16.0f};
            list->AddAnimation(std::move(animation));
        }
        return list;
    };
    Scene* cursors = AddScene(game, "Cursors");
    game->SetCursorsScene(cursors);
    // Named default_cursor, the name SetCursor selects in the script.
    Object* arrow = AddObject(cursors, "default_cursor", 0.0f, 0.0f, 32.0f, 32.0f);
    arrow->SetGraphic(GraphicTypes::AnimationList, animations({{"cursor", 2}, {"busy", 4}}));
    Object* torch = AddObject(room, "Torch");
    torch->SetGraphic(GraphicTypes::AnimationList, animations({{"burn", 3}}));
    game->NewGame = false;
    SetGlobal("arrow", arrow);
    SetGlobal("torch", torch);
    // The torch lends its one animation "burn" with 3 frames. SetCursorIcon succeeds with it and
    // fails with the missing "smoke". SetCursorGraphic puts the torch's 3 frames into the cursor's
    // "cursor" animation and holds cursor changes. A failing SetCursorGraphic with button, which
    // has no animations, releases the hold and gives the cursor its own 2 frames back.
    const std::string faults = Check(R"(
G.SetUseHardwareCursors(Game, false)
G.SetCursor(Game, "default_cursor")
local cursor = G.GetCursorObject(Game)
check("GetCursorObject", cursor, arrow)
check("GetCursorName", G.GetCursorName(Game), "default_cursor")
check("cursor shown", O.GetShown(cursor), true)
check("GetAnimationCount", O.GetAnimationCount(cursor), 2)
check("HasAnimation", O.HasAnimation(cursor, "busy"), true)
O.SetCurrentAnimation(cursor, "busy")
check("GetCurrentAnimationName", O.GetCurrentAnimationName(cursor), "busy")
O.SetAnimationFrame(cursor, "busy", 3)
check("GetAnimationFrame", O.GetAnimationFrame(cursor, "busy"), 3)
check("GetAnimationFramesCount", O.GetAnimationFramesCount(cursor, "cursor"), 2)
O.StopAnimation(cursor)
O.StartAnimation(cursor)
O.SetCurrentAnimation(cursor, "cursor")
check("SetCursorIcon", G.SetCursorIcon(Game, torch, "burn"), true)
check("SetCursorIcon missing animation", G.SetCursorIcon(Game, torch, "smoke"), false)
check("SetCursorGraphic", G.SetCursorGraphic(Game, torch, "burn"), true)
check("SetCursorGraphic holds the cursor", G.GetCursorChangeDisabled(Game), true)
check("the cursor shows the torch's frames", O.GetAnimationFramesCount(cursor, "cursor"), 3)
check("SetCursorGraphic without animations", G.SetCursorGraphic(Game, button, ""), false)
check("the cursor is free again", G.GetCursorChangeDisabled(Game), false)
check("the cursor has its own frames back", O.GetAnimationFramesCount(cursor, "cursor"), 2)
)");
    EXPECT_EQ(faults, "");
    // The failed call at the end leaves the icon animation and its source as the torch set them.
    EXPECT_STREQ(game->GetCursorIconAnimation().GetName(), "burn");
    EXPECT_EQ(game->GetCursorAnimSource(), torch);
    EXPECT_THAT(Warnings(), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
}

TEST_F(GameTableTest, ConsoleVariablesByNameKeepKeysOut) {
    // A known name reads the console variable's value.
    EXPECT_EQ(Eval("G.GetCVar(Game, 'cvGameName')"), cvGameName.Get());
    // Unknown names, and the setting that holds the property store's key, read as unknown.
    static CVar<std::string, 0> testKey("cvScriptTestKey", "secret");
    // Getting and setting each name both warn as unknown, in messages that quote the name
    // differently.
    for (const char* name : {"cvNoSuchVariable", "cvPropertyStoreKey", "cvScriptTestKey"}) {
        log.Clear();
        EXPECT_EQ(Eval("G.GetCVar(Game, '" + std::string(name) + "')"), "nil") << name;
        EXPECT_THAT(Warnings(), ElementsAre("Trying to get unknown CVar '" + std::string(name) + "'")) << name;
        log.Clear();
        EXPECT_EQ(Eval("G.SetCVar(Game, '" + std::string(name) + "', 'stolen')"), "nil") << name;
        EXPECT_THAT(Warnings(), ElementsAre("Trying to set unknown CVar `" + std::string(name) + "`")) << name;
    }
    // Neither setting took the value the script tried to write.
    EXPECT_NE(cvPropertyStoreKey.Get(), "stolen");
    EXPECT_EQ(testKey.Get(), "secret");
    // The count test of GetCVar is fatal; a name that is not a string is a Lua argument error.
    for (const char* call : {"G.GetCVar(Game)", "G.GetCVar(Game, 'cvShowFPS', 1)"}) {
        const size_t before = Fatals().size();
        EXPECT_EQ(Eval(call), "nil") << call;
        EXPECT_THAT(FatalsAfter(before), ElementsAre(HasSubstr("Invalid number of parameters in function GetCVar. "
                                                               "Expected 1 got")))
            << call;
    }
    // A name that is not a string raises a Lua error, so pcall's first result is false.
    EXPECT_EQ(Eval("select(1, pcall(G.GetCVar, Game, 5))"), "false");
    // SetCVar has the ordinary count test.
    log.Clear();
    EXPECT_EQ(Eval("G.SetCVar(Game, 'cvShowFPS')"), "nil");
    // SetCVar counts its arguments with `this` included, so two arguments fall short of the three
    // wanted.
    EXPECT_THAT(Warnings(), ElementsAre("Not enough arguments (wanted 3, got 2)!", "    in call to function SetCVar"));
}

// Each sound function accepts one optional last value. Every case passes one too many or one too
// few arguments, and the count range in the warning includes `this`.
TEST_F(GameTableTest, SoundFunctionsTakeAnOptionalLastValue) {
    const struct {
        const char* call;
        const char* warning;
    } cases[] = {
        {"G.PlaySound(Game, 'a', 1, false, 0, 9)", "Too much arguments (wanted 4-5, got 6)!"},
        {"G.PlaySound(Game, 'a', 1)", "Not enough arguments (wanted 4-5, got 3)!"},
        {"G.StopSound(Game, 'a', 1, 2)", "Too much arguments (wanted 2-3, got 4)!"},
        {"G.PauseSound(Game, 'a')", "Not enough arguments (wanted 3-4, got 2)!"},
        {"G.SetSoundVolume(Game, 'a', 1, 2, 3)", "Too much arguments (wanted 3-4, got 5)!"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_EQ(Eval(c.call), "nil") << c.call;
        // Other lines may follow the count warning, hence Contains and not an exact list.
        EXPECT_THAT(Warnings(), Contains(c.warning)) << c.call;
    }
}

TEST_F(GameTableTest, TranslationFormattedKeys) {
    // An empty key gives an empty string without any report.
    EXPECT_EQ(Eval("G.GetTranslationFormatted(Game, '')"), "");
    // A nil `this` still formats, and a key with no record gives the placeholder text.
    EXPECT_EQ(Eval("G.GetTranslationFormatted(nil, '[Texts]Missing', 1, 'two')"), "#NOTEXT#");
    // No key at all, or a nil key, is a fatal report and gives an empty string.
    for (const char* call : {"G.GetTranslationFormatted(Game)", "G.GetTranslationFormatted(Game, nil, 1)"}) {
        const size_t before = Fatals().size();
        EXPECT_EQ(Eval(call), "") << call;
        EXPECT_THAT(FatalsAfter(before),
                    ElementsAre(HasSubstr("Could not create format string, first argument must be translation key")))
            << call;
    }
    // Its warnings carry the script's call stack, as every script function's do.
    WriteFile("data/translations/en.csv", "key,a,b,c,text\n[t]\ngreet,,,,Hello {0}!\n");
    // Loads the CSV, whose section [t] holds the row greet, so the key [t]greet reads "Hello
    // {0}!".
    game->LoadTranslation("en");
    log.Clear();
    // No value is given for {0}, so it formats as empty and warns. The warning counts arguments
    // from 1, so {0} is the "1th".
    EXPECT_EQ(Eval("G.GetTranslationFormatted(Game, '[t]greet')"), "Hello !");
    const std::vector<std::string> texts = log.Texts();
    const auto warning = std::find(texts.begin(), texts.end(), "There is no 1th argument provided");
    ASSERT_NE(warning, texts.end());
    // The call-stack header is logged before the warning text.
    EXPECT_NE(std::find(texts.begin(), warning, "## LUA CALL STACK ##"), warning);
}

TEST_F(GameTableTest, ThisOfAnotherClassWarnsAndGivesNil) {
    // Each call passes a scene or an object as `this` in place of the Game.
    for (const char* call : {"G.GetDifficulty(room)", "G.SetDifficulty(lamp, 2)", "G.SetCVar(room, 'cvShowFPS', true)",
                             "G.GetHint(room)", "G.IsAPILoaded(lamp, 'NoSuchAPI')", "G.UpdateMap(lamp, room)"}) {
        log.Clear();
        EXPECT_EQ(Eval(call), "nil") << call;
        EXPECT_THAT(Warnings(), Contains("Argument 1 is not of class Game")) << call;
    }
    // The refused setters changed nothing: the difficulty and cvShowFPS keep their defaults.
    EXPECT_EQ(game->GetDifficulty(), DifficultyLevel::Normal);
    EXPECT_FALSE(cvShowFPS.Get());
    // The Game table, the Game's light userdata and its path all stand for the Game.
    EXPECT_EQ(Eval("G.GetPlatformName('/')"), "Win32");
    EXPECT_EQ(Eval("G.GetPlatformName(G.Get(Game, '/'))"), "Win32");
    EXPECT_THAT(Fatals(), IsEmpty());
}

} // namespace
} // namespace ZYL::Testing

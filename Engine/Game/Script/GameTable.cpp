// The script table Game: functions that reach the Game root scene and the services it owns.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceFont.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameTranslationScript.h"
#include "Engine/Game/ScenePreload.h"
#include "Engine/Game/Script/ScriptEntityClasses.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Scene/Drawables/TextFormat.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Platform/System/Process.h"

#include <SDL.h>

extern "C" {
#include <lauxlib.h>
}

namespace ZYL {

// Game takes no AnyTag member, so the tag test runs for it. Only TAG_GAME passes, a wrong tag on
// an argument is reported fatally, and AsThis warns and gives null for a wrong `this`.
template <> struct ScriptEntityClass<Game> {
    static constexpr const char* Name = "Game";
    static bool TagFits(uint32_t tag) { return tag == TAG_GAME; }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptError(state, "Argument %i is Scriptable, but not type Object", index);
    }
};

namespace {

// Settings that hold keys (hidden texts, and every variable whose name ends in "Key", such as the
// property store's and the socials file's) stay out of the scripts' reach: they read as unknown.
CVarBase* FindScriptCVar(const char* name) {
    // A null name gives null without a lookup.
    CVarBase* variable = name ? FindCVar(name) : nullptr;
    // Hidden-text variables are refused whatever their name.
    if (!variable || dynamic_cast<HiddenTextCVar*>(variable)) return nullptr;
    const std::string_view found = variable->GetName();
    // The test is on the stored name and is case-sensitive. For example, "StoreKey" and "Key"
    // itself are refused, while "Monkey" ends in "key" and passes. Names shorter than 3 skip the
    // test.
    if (found.size() >= 3 && found.substr(found.size() - 3) == "Key") return nullptr;
    return variable;
}

// GetCVar(this, name): its own count test, which is fatal; `this` is not read.
int GetCVar(lua_State* state) {
    // Opens the script frame that every exit below closes.
    ScriptState::EnterScriptFunction(state);
    const int count = lua_gettop(state);
    // The count includes `this` at position 1, so 2 means exactly one script argument. A call
    // GetCVar(game) has count 1 and logs "got 0".
    if (count != 2) {
        LogScriptError(state, "Invalid number of parameters in function GetCVar. Expected 1 got %i", count - 1);
        ScriptState::LeaveScriptFunction(nullptr);
        lua_pushnil(state);
        return 1;
    }
    // The type test is strict, so a number is refused here even though lua_tostring could convert
    // it.
    if (lua_type(state, 2) != LUA_TSTRING) {
        // The standard argument error, which the enclosing protected call reports.
        ScriptState::LeaveScriptFunction(nullptr);
        // The frame is closed first because luaL_argerror raises a Lua error and does not return,
        // so nothing after it would run.
        return luaL_argerror(state, 2, lua_pushfstring(state, "string expected, got %s", luaL_typename(state, 2)));
    }
    // The name is copied before settop(0) pops the Lua string its pointer refers to.
    const String name = lua_tostring(state, 2);
    CVarBase* variable = FindScriptCVar(name.c_str());
    // Emptying the stack leaves the variable's pushed value as the only slot, which is the one
    // result returned.
    lua_settop(state, 0);
    if (variable) {
        variable->PushToScript(state);
    } else {
        // A refused key variable and a missing one give the same warning and the same nil.
        LogWarning("Trying to get unknown CVar '%s'", name.c_str());
        lua_pushnil(state);
    }
    ScriptState::LeaveScriptFunction(nullptr);
    return 1;
}

// SetCVar(this, name, value): the variable reads position 3 in its own type.
int SetCVar(lua_State* state) {
    ScriptState::EnterScriptFunction(state);
    // CheckArgs expects `this` plus two arguments, and AsThis<Game> refuses a `this` that is not
    // the Game; in both cases nil is returned.
    if (!Binding::AsThis<Game>(state, ScriptState::CheckArgs(state, 3, FindEntityByPath))) {
        ScriptState::LeaveScriptFunction("SetCVar");
        lua_pushnil(state);
        return 1;
    }
    const String name = ScriptState::GetString(state, 2);
    // The variable itself decides how to read position 3, so a value of the wrong type is handled
    // by its own setter.
    if (CVarBase* variable = FindScriptCVar(name.c_str()))
        variable->SetFromScript(state, 3);
    else
        LogWarning("Trying to set unknown CVar `%s`", name.c_str());
    // Clears the stack and returns a single nil, whatever the setter left behind.
    lua_settop(state, 0);
    ScriptState::LeaveScriptFunction(nullptr);
    lua_pushnil(state);
    return 1;
}

// The formatter in the frame that every script function has, so the warnings it logs carry the
// script's call stack.
int GetTranslationFormatted(lua_State* state) {
    // Passes on however many results the formatter pushed.
    ScriptState::EnterScriptFunction(state);
    const int results = LuaGetTranslationFormatted(state);
    ScriptState::LeaveScriptFunction(nullptr);
    return results;
}

// Window size in pixels as a Point, or (0, 0) when there is no renderer.
Point RendererWindowSize() {
    const Renderer* renderer = TheRenderer;
    return renderer ? Point{static_cast<float>(renderer->windowWidth), static_cast<float>(renderer->windowHeight)}
                    : Point{};
}


// Each Bind entry gets the count test, `this` resolution, argument conversion and result pushing
// from the binding template. The `+` on each lambda makes it a plain function pointer taking Game&
// first. GetCVar, SetCVar and GetTranslationFormatted are raw functions that do their own checks.
constexpr ScriptFunction GameFunctions[] = {
    Bind<"GetGameVersion", +[](Game&) { return cvGameVersion.Get(); }>(),
    Bind<"IsTablet", +[](Game&) { return false; }>(),
    Bind<"GetPlatformName", +[](Game&) { return "Win32"; }>(),
    Bind<"IsNoQuit", +[](Game&) { return false; }>(),
    {"GetCVar", GetCVar},
    {"SetCVar", SetCVar},
    Bind<"GetTranslationMetadata", &Game::GetTranslationMetadata>(),
    Bind<"HasTranslationRecord", &Game::HasTranslationRecord>(),
    Bind<"GetTranslationUTF8Text", &Game::GetTranslationUTF8Text>(),
    Bind<"GetCurrentLanguage", +[](Game& game) { return game.CurrentLanguage; }>(),
    Bind<"CallGlobalEvent", &Game::CallGlobalEvent>(),
    Bind<"GetHint", &Game::GetHint>(),
    Bind<"GetGlint", &Game::GetGlint>(),
    Bind<"GetAchievement", &Game::FindAchievement>(),
    Bind<"GetAllAchievements", +[](Game& game) {
        // Pointers into the Game's own achievement list, which PushResult turns into a table of
        // entities from index 1.
        std::vector<Achievement*> all;
        for (Achievement& achievement : game.GetAchievements())
            all.push_back(&achievement);
        return all;
    }>(),
    Bind<"UpdateAchievements", &Game::UpdateAchievements>(),
    Bind<"DEBUG_ResetAllAchievements", &Game::DebugResetAllAchievements>(),
    Bind<"ShareAchievement", &Game::ShareAchievement>(),
    Bind<"GetRootDataPath", +[](Game& game) {
        // Gives an empty string when the Game has no resource manager.
        const ResourceManager* resources = game.GetResourceManager();
        return resources ? resources->GetDataRoot() : String();
    }>(),
    Bind<"LoadTextFile", +[](Game&, const char* path) {
        String text;
        FS::File file;
        // A file that fails to open leaves the text empty, so a missing file and an empty file
        // both read as "". A nil path arrives as "".
        if (file.Open(path, FileModeRead | FileModeText) == 0) file.ReadText(text, false);
        return text;
    }>(),
    Bind<"FileExists", +[](Game&, const char* path) { return FS::FileExists(path); }>(),
    Bind<"GetLoadedPercent", +[](Game& game) {
        const ResourceManager* resources = game.GetResourceManager();
        const size_t count = resources ? resources->GetResourceCount() : 0;
        // The share of resources already loaded. For example, 30 loads done of 120 gives 0.25, and
        // a count of 0 gives 0.0 rather than dividing by zero.
        return count ? static_cast<double>(resources->GetLoadsDone()) / static_cast<double>(count) : 0.0;
    }>(),
    Bind<"IsLoaded", +[](Game& game) {
        const ResourceManager* resources = game.GetResourceManager();
        // With no resource manager, the Game counts as loaded.
        return !resources || resources->GetQueueLength() == 0;
    }>(),
    Bind<"OnChangedLocation", &Game::OnChangedLocation>(),
    Bind<"LoadAccessibleScenes", &Game::LoadAccessibleScenes>(),
    Bind<"LoadAccessibleScenesFrom", +[](Game& game, Scene* location) {
        // Unlike LoadAccessibleScenes on the Game, this starts from the given location and uses
        // the memory limit setting. The Game's memory figure is read through the lambda.
        LoadAccessibleScenes(location, game.GetLocationsScene(), cvSceneMemoryLimit.Get(),
                             [&game] { return game.GetMemoryFigure(); });
    }>(),
    Bind<"GetWaitForScenes", &Game::GetWaitForScenes>(),
    Bind<"SetWaitForScenes", &Game::SetWaitForScenes>(),
    Bind<"GetEstimatedTotalLoadedSceneMemorySize", &Game::GetEstimatedTotalLoadedSceneMemorySize>(),
    Bind<"GetLastMousePos", &Game::GetLastMousePos>(),
    Bind<"GetLastButtons", &Game::GetLastButtons>(),
    Bind<"GetCurrentMousePos", &Game::GetCurrentMousePos>(),
    Bind<"GetCurrentButtons", &Game::GetCurrentButtons>(),
    Bind<"GetMouseOverObject", &Game::GetMouseOverObject>(),
    Bind<"GetMouseDownObject", &Game::GetMouseDownObject>(),
    Bind<"GetKeyboardFocusObject", &Game::GetKeyboardFocusObject>(),
    Bind<"SetKeyboardFocusObject", &Game::SetKeyboardFocusObject>(),
    Bind<"FocusKeyboard", &Game::FocusKeyboard>(),
    Bind<"LoseKeyboardFocus", &Game::LoseKeyboardFocus>(),
    Bind<"StartTextInput", +[](Game&) { SDL_StartTextInput(); }>(),
    Bind<"StopTextInput", +[](Game&) { SDL_StopTextInput(); }>(),
    Bind<"ChangeGameVariant", &Game::ChangeGameVariant>(),
    Bind<"GetBlockInputCounter", &Game::GetBlockInputCounter>(),
    Bind<"SetBlockInputCounter", &Game::SetBlockInputCounter>(),
    Bind<"BlockInput", &Game::BlockInput>(),
    Bind<"UnblockInput", &Game::UnblockInput>(),
    Bind<"GetFingers", +[](Game& game) {
        // Each finger becomes a four-number table {id, x, y, pressure}, and the outer vector
        // becomes a table of those tables from index 1. The id is widened to double to fit the
        // inner vector.
        std::vector<std::vector<double>> fingers;
        for (const TouchFinger& finger : game.GetFingers())
            fingers.push_back({static_cast<double>(finger.id), finger.x, finger.y, finger.pressure});
        return fingers;
    }>(),
    Bind<"DrawText", &Game::DrawText>(),
    Bind<"DrawTextDirect", &Game::DrawTextDirect>(),
    Bind<"GetFontHeight", &Game::GetFontHeight>(),
    Bind<"IsValidTextForFont", &Game::IsValidTextForFont>(),
    Bind<"GetTranslationWidth", &Game::GetTranslationWidth>(),
    Bind<"SetResolution", &Game::SetResolution>(),
    Bind<"GetResolution", +[](Game&) {
        // The back buffer's size, which can differ from the window size returned by GetWindowSize.
        const Renderer* renderer = TheRenderer;
        return renderer ? Point{static_cast<float>(renderer->presentParameters.backBufferWidth),
                                static_cast<float>(renderer->presentParameters.backBufferHeight)}
                        : Point{};
    }>(),
    Bind<"GetWindowSize", +[](Game&) { return RendererWindowSize(); }>(),
    Bind<"GetViewportBounds", +[](Game&) {
        const Renderer* renderer = TheRenderer;
        // The bar offsets and the viewport's right and bottom edges, or an all-zero Rect without a
        // renderer.
        return renderer ? Rect{renderer->barX, renderer->barY, renderer->viewportRight, renderer->viewportBottom}
                        : Rect{};
    }>(),
    Bind<"GetFullscreen", &Game::GetFullscreen>(),
    Bind<"SetLQMovies", &Game::SetLQMovies>(),
    Bind<"GetLQMovies", &Game::GetLQMovies>(),
    Bind<"SetFullscreen", &Game::SetFullscreen>(),
    Bind<"DrawToLoadingCache", &Game::DrawToLoadingCache>(),
    Bind<"SetItemSize", &Game::SetItemSize>(),
    Bind<"GetItemSize", &Game::GetItemSize>(),
    Bind<"SetCurrentLocation", &Game::SetCurrentLocation>(),
    Bind<"GetCurrentLocation", &Game::GetCurrentLocation>(),
    Bind<"SetCurrentInterface", &Game::SetCurrentInterface>(),
    Bind<"GetCurrentInterface", &Game::GetCurrentInterface>(),
    Bind<"GetDifficulty", &Game::GetDifficulty>(),
    Bind<"SetDifficulty", &Game::SetDifficulty>(),
    Bind<"GetEndGame", &Game::GetEndGame>(),
    Bind<"SetEndGame", &Game::SetEndGame>(),
    Bind<"GetTotalGameTime", &Game::GetTotalGameTime>(),
    Bind<"GetScene", &Game::GetScene>(),
    Bind<"Get", +[](Game&, const char* path) { return FindScriptable(path); }>(),
    Bind<"GetCursorsScene", &Game::GetCursorsScene>(),
    Bind<"GetInterfaceScene", &Game::GetInterfaceScene>(),
    Bind<"GetInterfaceMainScene", &Game::GetInterfaceMainScene>(),
    Bind<"GetInterfaceHOScene", &Game::GetInterfaceHOScene>(),
    Bind<"GetLocationsScene", &Game::GetLocationsScene>(),
    Bind<"GetClassesScene", &Game::GetClassesScene>(),
    Bind<"GetClassObject", +[](Game& game, const char* name) {
        // Null, pushed as nil, when there is no classes scene. A nil name arrives as "".
        const Scene* classes = game.GetClassesScene();
        return classes ? classes->GetObjectByName(name) : nullptr;
    }>(),
    Bind<"GetMusicVolume", &Game::GetMusicVolume>(),
    Bind<"SetMusicVolume", &Game::SetMusicVolume>(),
    Bind<"GetGlobalSoundVolume", &Game::GetGlobalSoundVolume>(),
    Bind<"SetGlobalSoundVolume", &Game::SetGlobalSoundVolume>(),
    Bind<"PlaySound", +[](Game& game, const char* name, float volume, bool loop, std::optional<float> fadeIn) {
        // The fade-in is an optional trailing argument, so the count test accepts `this` plus 3 or
        // 4 arguments. An absent fade-in means 0.
        game.PlaySound(name, volume, loop, fadeIn.value_or(0.0f));
    }>(),
    Bind<"StopSound", +[](Game& game, const char* name, std::optional<float> fade) {
        // The fade is optional: StopSound(game, name) stops with a fade of 0.
        game.StopSound(name, fade.value_or(0.0f));
    }>(),
    Bind<"PauseSound", +[](Game& game, const char* name, bool pause, std::optional<float> fade) {
        // The fade is optional here too, and defaults to 0 when absent.
        game.PauseSound(name, pause, fade.value_or(0.0f));
    }>(),
    Bind<"IsSoundPlaying", &Game::IsSoundPlaying>(),
    Bind<"SetSoundVolume", +[](Game& game, const char* name, float volume, std::optional<float> fade) {
        // The fade is optional, as for the other sound calls, and defaults to 0.
        game.SetSoundVolume(name, volume, fade.value_or(0.0f));
    }>(),
    Bind<"GetSoundPosition", &Game::GetSoundPosition>(),
    Bind<"SeekSound", &Game::SeekSound>(),
    Bind<"GetSoundLength", &Game::GetSoundLength>(),
    Bind<"PlayMusic", &Game::PlayMusic>(),
    Bind<"PauseMusic", &Game::PauseMusic>(),
    Bind<"StopMusic", &Game::StopMusic>(),
    Bind<"StopAllSounds", &Game::StopAllSounds>(),
    Bind<"FreezeAllSounds", +[](Game&, bool freeze) {
        // Does nothing when there is no sound engine.
        if (GlobalSoundEngine) GlobalSoundEngine->SetDevicePaused(freeze);
    }>(),
    Bind<"SuspendAllSounds", &Game::SuspendAllSounds>(),
    Bind<"RestoreAllSounds", +[](Game&) {
        // Does nothing when there is no sound engine.
        if (GlobalSoundEngine) GlobalSoundEngine->ResumeSuspended();
    }>(),
    Bind<"GarbageCollectSounds", &Game::GarbageCollectSounds>(),
    Bind<"GetSoundTags", &Game::GetSoundTags>(),
    Bind<"GetSoundsByTag", &Game::GetSoundsByTag>(),
    Bind<"PlayRandomSound", +[](Game& game, const char* tag, float volume, bool loop) {
        // The tag is interned before the lookup, and the chosen sound's symbol is returned as
        // text.
        return SymbolText(game.PlayRandomSound(InternString(tag), volume, loop));
    }>(),
    Bind<"GetCursorObject", &Game::GetCursorObject>(),
    Bind<"GetCursorName", +[](Game& game) { return SymbolText(game.GetCursorName()); }>(),
    Bind<"SetUseHardwareCursors", &Game::SetUseHardwareCursors>(),
    Bind<"GetUseHardwareCursors", &Game::GetUseHardwareCursors>(),
    Bind<"SetCursorChangeDisabled", &Game::SetCursorChangeDisabled>(),
    Bind<"GetCursorChangeDisabled", &Game::GetCursorChangeDisabled>(),
    Bind<"SetCursor", &Game::SetCursor>(),
    Bind<"SetCursorIcon", &Game::SetCursorIcon>(),
    Bind<"SetCursorGraphic", &Game::SetCursorGraphic>(),
    Bind<"LoadGame", &Game::LoadGame>(),
    Bind<"SaveGame", &Game::SaveGame>(),
    Bind<"SaveStateExists", &Game::SaveStateExists>(),
    Bind<"DeleteSaveState", &Game::DeleteSaveState>(),
    Bind<"SaveProfileData", &Game::SaveProfileData>(),
    Bind<"LoadProfileData", &Game::LoadProfileData>(),
    Bind<"IsSingleProfileMode", &Game::IsSingleProfileMode>(),
    Bind<"GetCurrentProfileId", &Game::GetCurrentProfileId>(),
    Bind<"GetReadableProfileName", &Game::GetReadableProfileName>(),
    Bind<"CreateProfile", &Game::CreateProfile>(),
    Bind<"DeleteProfile", &Game::DeleteProfile>(),
    Bind<"SetCurrentProfile", &Game::SetCurrentProfile>(),
    Bind<"ProfileExists", &Game::ProfileExists>(),
    Bind<"GetProfileList", &Game::GetProfileList>(),
    Bind<"IsCloudAvaible", &Game::IsCloudAvaible>(),
    Bind<"UploadSaves", &Game::UploadSaves>(),
    Bind<"DownloadSaves", &Game::DownloadSaves>(),
    Bind<"SetSaveDisabled", &Game::SetSaveDisabled>(),
    Bind<"GetSaveDisabled", &Game::GetSaveDisabled>(),
    Bind<"SetFirstRun", &Game::SetFirstRun>(),
    Bind<"GetFirstRun", &Game::GetFirstRun>(),
    Bind<"GetTaskEntry", +[](Game& game, const char* path) { return TaskList::GetEntry(game.GetTaskList(), path); }>(),
    Bind<"GetTaskCount", +[](Game& game) { return static_cast<int>(game.GetTaskList().size()); }>(),
    Bind<"GetNthTask", +[](Game& game, int index) -> TaskListNode* {
        // Indices are zero-based, unlike Lua arrays. A negative index or one past the end gives
        // null, pushed as nil. With 3 roots, 2 is the last valid index and 3 gives nil.
        std::vector<TaskListNode>& roots = game.GetTaskList();
        return index >= 0 && static_cast<size_t>(index) < roots.size() ? &roots[static_cast<size_t>(index)] : nullptr;
    }>(),
    Bind<"UpdateMap", &Game::UpdateMap>(),
    Bind<"StartConnectingAPI", &Game::StartConnectingAPI>(),
    Bind<"DisconnectAPI", &Game::DisconnectAPI>(),
    Bind<"IsAPIConnected", &Game::IsAPIConnected>(),
    Bind<"IsAPILoaded", &Game::IsAPILoaded>(),
    Bind<"IsDebugVersion", +[](Game&) { return false; }>(),
    Bind<"ReportError", +[](Game&, const char* text) { LogError("%s", text); }>(),
    // The box's report logs the text at information level too.
    Bind<"ReportInfo", +[](Game&, const char* text) { ShowInfo("%s", text); }>(),
    Bind<"ReportWarning", +[](Game&, const char* text) { LogWarning("%s", text); }>(),
    // These levels are switched off.
    Bind<"LogDebug", +[](Game&, const char*) {}>(),
    Bind<"LogVerbose", +[](Game&, const char*) {}>(),
    Bind<"LogInfo", +[](Game&, const char* text) { LogMessage("%s", text); }>(),
    Bind<"DEBUG_GetAllHintableOnScene", &Game::GetHintableObjects>(),
    Bind<"DumpSoundInstances", +[](Game&, bool) {}>(),
    Bind<"GetIsExitToMainMenu", &Game::GetIsExitToMainMenu>(),
    Bind<"OpenWebsite", +[](Game& game, const char* address) { game.OpenWebsite(address); }>(),
    // Whether the copy succeeded is not returned.
    Bind<"CopyToMyPictures", +[](Game& game, const char* source, const char* fileName, bool overwrite) {
        game.CopyToMyPictures(source, fileName, overwrite);
    }>(),
    Bind<"ExitToMainMenu", &Game::ExitToMainMenu>(),
    Bind<"GetProfileSaveVersion", &Game::GetProfileSaveVersion>(),
    Bind<"GetSaveVersion", &Game::GetSaveVersion>(),
    Bind<"SetGameVariant", &Game::SetGameVariant>(),
    Bind<"GetGameVariant", &Game::GetGameVariant>(),
    Bind<"SetProfileProperty", &Game::SetProfileProperty>(),
    Bind<"GetProfileProperty", &Game::GetProfileProperty>(),
    Bind<"GetProfilePropertyNames", &Game::GetProfilePropertyNames>(),
    Bind<"SetGlobalProperty", &Game::SetGlobalProperty>(),
    Bind<"GetGlobalProperty", &Game::GetGlobalProperty>(),
    Bind<"SetSafeGlobalProperty", &Game::SetSafeGlobalProperty>(),
    Bind<"GetSafeGlobalProperty", &Game::GetSafeGlobalProperty>(),
    Bind<"SaveGlobalData", &Game::SaveGlobalData>(),
    Bind<"LoadGlobalData", &Game::LoadGlobalData>(),
    {"GetTranslationFormatted", GetTranslationFormatted},
};

} // namespace

// A view over the static function table, valid for the whole program.
std::span<const ScriptFunction> GameScriptFunctions() {
    return GameFunctions;
}

} // namespace ZYL

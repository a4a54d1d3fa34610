// The cursor, the window resolution, the difficulty and the orderly exit of the program.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/SDLAdditions.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameScripts.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"

#include <SDL.h>

namespace ZYL {

namespace {

struct WindowSize {
    int width;
    int height;
};

// Candidate windowed sizes in ascending order, so scanning from the end meets the larger ones
// first.
constexpr WindowSize WindowSizes[] = {{640, 480},  {800, 480},  {800, 600},  {1024, 600},
                                      {1024, 768}, {1152, 768}, {1280, 720}, {1280, 800},
                                      {1280, 960}, {1280, 1024}, {1600, 900}};

// The automatic windowed size, chosen once per run.
WindowSize automaticWindowSize{0, 0};

} // namespace

// --- Cursor -----------------------------------------------------------------------------------------

void Game::SetCursor(const char* requested) {
    // A null or empty request means the default cursor.
    const char* name = requested && *requested ? requested : "default_cursor";
    if (NewGame) return;
    if (!CheckScene(CursorsScene, "cursors")) return;
    Object* object = CursorsScene->GetObject(name);
    const Property& noHardware = object ? object->GetProperty("dont_use_hw_cursor") : Property();
    // Hardware cursors are used only when the player allows them, the object exists and its
    // dont_use_hw_cursor property is not a true bool.
    const bool hardware = UseHardwareCursors && object &&
                          !(noHardware.GetType() == PROPERTY_BOOL && noHardware.GetBool());
    // The software cursor object is hidden before the switch only if it is shown and not set to
    // hide after a fade.
    if (hardware && CursorObject && CursorObject->GetShown() && !CursorObject->GetHideAfterFade())
        CursorObject->SetShown(false);
    if (std::strcmp(name, CursorName) != 0) {
        // An unknown name aborts after any hiding above, keeping the current cursor name and
        // object.
        if (!object) {
            LogWarning("Trying to change to nonexistent cursor `%s`, aborting...", name);
            return;
        }
        if (CursorObject) CursorObject->SetShown(false);
        CursorName = InternString(name);
        CursorObject = object;
    }
    if (!CursorObject) return;
    if (hardware) {
        if (SDL_Cursor* cursor = GetHardwareCursor(CursorObject)) {
            SDL_SetCursor(cursor);
            if (TheRenderer) TheRenderer->currentHardwareCursor = cursor;
            SDL_ShowCursor(1);
        }
    } else {
        // The software path drops any hardware cursor and hides the system one, so only the cursor
        // object is drawn.
        ResetHardwareCursor();
        HideSystemCursor();
        CursorObject->SetShown(true);
    }
}

SDL_Cursor* Game::GetHardwareCursor(Object* cursorObject) {
    // Cursors are cached per object; a null cache entry counts as a miss and is loaded again.
    if (auto found = HardwareCursorCache.find(cursorObject); found != HardwareCursorCache.end() && found->second)
        return found->second;
    String path = Resources->ResolvePath("HardwareCursors/" + cursorObject->GetName() + ".cur");
    // A missing file falls back to the default cursor file; if that is missing too, nothing is
    // cached and null is returned.
    if (!FS::FileExists(path)) {
        LogWarning("Hardware cursor file for cursor `%s` does not exist", cursorObject->GetName().c_str());
        path = Resources->ResolvePath(String("HardwareCursors/default_cursor.cur"));
        if (!FS::FileExists(path)) {
            LogError("Default hardware cursor file does not exist! (HardwareCursors/default_cursor.cur)");
            return nullptr;
        }
    }
    SDL_Cursor* cursor = SDL_LoadSystemCursor(path.c_str());
    HardwareCursorCache[cursorObject] = cursor;
    return cursor;
}

void Game::FreeHardwareCursors() {
    ResetHardwareCursor();
    // Every cached cursor is freed and the cache emptied, so later lookups load the files again.
    for (auto& [object, cursor] : HardwareCursorCache)
        if (cursor) SDL_FreeCursor(cursor);
    HardwareCursorCache.clear();
}

// --- Resolution and difficulty ----------------------------------------------------------------------

void Game::DetermineScreenResolution(int& width, int& height) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        // Scans from the largest size down and takes the first strictly smaller than the desktop
        // on both sides; for example a 1366 by 768 desktop gives 1280 by 720.
        for (size_t i = std::size(WindowSizes); i-- > 0;) {
            if (WindowSizes[i].width < desktop.w && WindowSizes[i].height < desktop.h) {
                width = WindowSizes[i].width;
                height = WindowSizes[i].height;
                return;
            }
        }
    }
    // Reached when the desktop mode can't be read or no size fits; declining stops the subsystems,
    // but 640 by 480 is still returned.
    if (!AskQuestion(32, 2,
                     "Warning! The resolution of your screen is not supported. Continuing is not "
                     "recommended, as you may experience artifacts and glitches. Would you like to continue?"))
        StopSubsystems();
    width = 640;
    height = 480;
}

void Game::SetResolution(int width, int height, bool fullscreen) {
    LogMessage("Requested resolution change: %ix%i %s", width, height, fullscreen ? "fullscreen" : "windowed");
    // A 0 by 0 request means an automatic size: the desktop size for fullscreen, or for a window
    // the cached size, determined only on the first such request.
    if (width == 0 && height == 0) {
        if (fullscreen) {
            SDL_DisplayMode desktop{};
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
                width = desktop.w;
                height = desktop.h;
            }
        } else {
            if (automaticWindowSize.width == 0)
                DetermineScreenResolution(automaticWindowSize.width, automaticWindowSize.height);
            width = automaticWindowSize.width;
            height = automaticWindowSize.height;
        }
        LogMessage("Determined screen resolution: %ix%i %s", width, height, fullscreen ? "fullscreen" : "windowed");
    }
    if (TheRenderer) {
        // Both forced sizes must be nonzero and apply only to a windowed device; the event below
        // still reports the requested size.
        if (!fullscreen && cvForcedWindowWidth.Get() != 0 && cvForcedWindowHeight.Get() != 0)
            TheRenderer->CreateDevice(cvForcedWindowWidth.Get(), cvForcedWindowHeight.Get(), false);
        else
            TheRenderer->CreateDevice(width, height, fullscreen);
    }
    // Fullscreen is recorded even without a renderer.
    Fullscreen = fullscreen;
    static const Symbol resolutionChanged = InternString("ResolutionChanged");
    DeliverGlobalEvent(resolutionChanged,
                       Property(Point{static_cast<float>(width), static_cast<float>(height)}));
}

void Game::SetFullscreen(bool on) {
    const bool rendererFullscreen = TheRenderer ? TheRenderer->fullscreen != 0 : Fullscreen;
    // Nothing happens when both the Game's flag and the renderer already match; otherwise the
    // automatic size for that mode is used.
    if (Fullscreen == on && rendererFullscreen == on) return;
    SetResolution(0, 0, on);
}

void Game::SetDifficulty(int32_t level) {
    Changed = true;
    Difficulty = level;
    static const Symbol difficultyChanged = InternString("DifficultyChanged");
    // The event goes out on every call, even when the level did not change.
    DeliverGlobalEvent(difficultyChanged, Property(static_cast<double>(level)));
}

// --- Exit -------------------------------------------------------------------------------------------

void RunExitSteps(Game* game) {
    static const Symbol exitGame = InternString("ExitGame");
    // The ExitGame event runs while the Game is still whole, before any teardown.
    game->ExecuteGlobalEvent(exitGame, Property());
    if (game->EndGame) {
        game->SetDirty();
        game->SetPaused(0);
    }
    if (Scene* optionBox = game->GetSceneByName("OptionBox")) optionBox->Deactivate();
    // The final save runs before the safe property store is closed.
    game->SaveGame(false);
    game->SafeProperties.Close();
    Social::ClearGlobalCallbacks();
    // TheGame is cleared before deletion, and the resource manager is taken out of the Game first
    // because it is deleted only after the Game.
    TheGame = nullptr;
    ResourceManager* resources = game->Resources;
    if (resources) resources->StopLoaderThread();
    // The registry would otherwise free the Game a second time at its final clear.
    ForgetScriptable(game);
    delete game;
    // The script state is closed after the Game is gone, then the registry is cleared, and the
    // resource manager is deleted last.
    if (IGameScripts* scripts = GetGameScripts()) scripts->CloseScriptState();
    ClearScriptableRegistry();
    delete resources;
}

void Game::ExitGame() {
    // RunExitSteps deletes this Game and clears TheGame.
    RunExitSteps(this);
    StopSubsystems();
}

} // namespace ZYL

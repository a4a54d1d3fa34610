// Loading a new or saved game, saving, the exit to the main menu, the save after a location change
// and the bytecode file.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameScripts.h"
#include "Engine/Scene/Model/SceneRenderer.h"
#include "Engine/Scene/Objects/SaveFiles.h"

#include <cstring>

namespace ZYL {

namespace {

// Resolved through the resource paths when it is mapped, but written under this bare name when it
// is saved.
const char BytecodeFileName[] = "bytecode.dat";
const char BytecodeError[] = "Bytecode error.";

// Does nothing when there is no scene renderer.
void PumpLoadingFrame() {
    if (ISceneRenderer* renderer = GetSceneRenderer()) renderer->Pump(true);
}

} // namespace

// --- Load -------------------------------------------------------------------------------------------

void Game::MapBytecodeFile() {
    // Once a mapping succeeds it is kept, and every later load reuses it.
    if (BytecodeView.data) return;
    const String path = Resources->ResolvePath(String(BytecodeFileName));
    // A missing file is looked for again at the next load.
    if (!FS::FileExists(path)) return;
    FileView view;
    if (BytecodeFile.Open(path, FileModeRead) != 0 || BytecodeFile.Map(view, 0, 0) != 0 || !view.data) {
        BytecodeFile.Close();
        LogError(BytecodeError);
        return;
    }
    // The chunks were compiled for the running Lua: byte 0, then its header.
    IGameScripts* scripts = GetGameScripts();
    const std::string header = scripts ? scripts->ChunkHeader() : std::string();
    // Example: with a 12-byte header the file needs at least 13 bytes, byte 0 must be zero and
    // bytes 1 to 12 must match the header. Without the script system the header is empty and the
    // check fails.
    const bool valid = !header.empty() && view.size >= 1 + header.size() && view.data[0] == 0 &&
                       std::memcmp(view.data + 1, header.data(), header.size()) == 0;
    if (!valid) {
        BytecodeFile.Unmap(view);
        BytecodeFile.Close();
        LogError(BytecodeError);
        return;
    }
    BytecodeView = view;
}

void Game::LoadGame(bool saved) {
    PumpLoadingFrame();
    MapBytecodeFile();
    PumpLoadingFrame();
    Resources->ReadSaves = saved;
    IGameScripts* scripts = GetGameScripts();
    if (scripts) scripts->RunCompiledFile(FS::CombinePath(Resources->ResolvePath(String("Script")), "scripts.dat"));
    // Receivers are cleared after the script file runs and before the game file is read, so no
    // receiver from the previous game survives. ReadGameFile or RegisterGlobalEventHandlers then
    // fills the map again.
    GlobalEventReceivers.clear();
    LoadSounds();
    // A game file in neither form leaves the record at its defaults (the reader has warned); the
    // Game's own handlers stay receivers.
    if (!ReadGameFile(*this)) {
        SetDefaults();
        RegisterGlobalEventHandlers();
    }

    if (IsSingleProfileMode()) {
        // Example: owner name "player" with user ID 7 gives "player7". Profile 0 is created only
        // when it has no name yet.
        const String name = Identity->GetOwnerName() + std::to_string(Identity->GetUserID());
        if (Resources->ProfileNames.empty() || Resources->ProfileNames[0].empty()) Resources->CreateProfile(0, name);
        CurrentProfileId = 0;
        Resources->SelectProfile(0);
        Achievements = BaseAchievements;
    } else if (Resources->CurrentProfile != -1) {
        CurrentProfileId = Resources->CurrentProfile;
        Resources->SelectProfile(CurrentProfileId);
    }
    LoadProfileData();
    LoadGlobalData();

    Scene* logos = GetScene("/Locations/Logos/");
    if (CheckScene(logos, "/Locations/Logos/")) logos->Load(2);
    if (scripts) scripts->CallGlobalFunction("InitializeGame");
    if (!CursorChangeDisabled) SetCursor("default_cursor");
    Activate();
    if (CheckScene(CurrentLocation, "current location")) CurrentLocation->Load(1);
    if (CheckScene(CursorsScene, "cursors")) CursorsScene->WaitForSceneLoad();
    if (saved) {
        if (CheckScene(InterfaceScene, "interface")) {
            InterfaceScene->WaitForSceneLoad();
            // The sub-scene lists are copied before the loop, so a load that changes the list does
            // not disturb it.
            for (Scene* sub : std::vector<Scene*>(InterfaceScene->GetSubScenes()))
                if (sub) sub->WaitForSceneLoad();
        }
        for (Scene* sub : std::vector<Scene*>(GetSubScenes())) {
            if (!sub || !sub->GetActive()) continue;
            sub->Load(1);
            sub->WaitForSceneLoad();
        }
    }
    ReplaySoundInstances();
    SoundInstances.clear();
    if (NewGame) {
        static const Symbol create = InternString("Create");
        ExecuteGlobalEvent(create, Property());
        NewGame = false;
        // The loaded-bytes figure is raised to the queried usage only when the usage is greater.
        const uint64_t usage = QueryMemoryStatusI(5);
        if (usage > Resources->GetLoadedBytes()) Resources->SetLoadedBytes(usage);
    }
    LogMessage("[[LOADED GAME]]");
}

// --- Save -------------------------------------------------------------------------------------------

void Game::SaveGame(bool full) {
    // A full save empties the buffer first, so the bytecode file is written only if something
    // refills the buffer during the save.
    if (full) BytecodeBuffer.clear();
    bool written = WriteProfileData();
    // Every write runs even after an earlier one fails; written stays true only if all of them
    // succeed.
    written = WriteGlobalData() && written;
    // With saving disabled, a partial save stops after the profile and global data.
    if (SaveDisabled && !full) {
        if (!written) TellSaveFailed();
        return;
    }
    // The game file never records a paused Game.
    const int32_t paused = GetPaused();
    // Changed is kept and restored so that clearing and restoring the pause does not mark the game
    // as changed.
    const bool changed = Changed;
    SetPaused(PauseType::NoPause);
    written = WriteGameFile(*this) && written;
    for (Scene* sub : std::vector<Scene*>(GetSubScenes()))
        if (sub) written = sub->SaveToFile(!full) && written;
    // Nothing in the engine fills the buffer; an empty one would only overwrite a good file.
    if (full && !BytecodeBuffer.empty()) {
        FS::File file;
        if (file.Open(BytecodeFileName, FileModeWrite) != 0) {
            LogWarning("Could not open file `%s`", BytecodeFileName);
        } else {
            file.Write(BytecodeBuffer.data(), BytecodeBuffer.size());
            if (!file.CloseAndCheck()) LogWarning("Could not write file `%s`", BytecodeFileName);
        }
    }
    FrameTimerReset = true;
    SetPaused(paused);
    Changed = changed;
    if (!written) TellSaveFailed();
}

void Game::TellSaveFailed() {
    // Once the message has been shown, later failures return here without another box.
    if (saveFailureTold) return;
    saveFailureTold = true;
    ShowMessageBox("The game could not be saved: the save folder " + Resources->SaveFolder +
                       " cannot be written (is the disk full?). The last good save is kept.",
                   "Warning", MessageBoxIconWarning, MessageBoxButtonsOK);
}

// --- Exit to the main menu, location change, loading picture ----------------------------------------

void Game::RunExitToMainMenu() {
    // Profile data is saved, the pause lifted and the screen drawn to the loading cache before the
    // partial save and the stop of all sounds; then a new game is loaded rather than the save.
    SaveProfileData();
    SetPaused(PauseType::NoPause);
    if (Scene* optionBox = GetSceneByName("OptionBox")) optionBox->Deactivate();
    DrawToLoadingCache();
    SaveGame(false);
    StopAllSounds(true);
    GarbageCollectSounds(true);
    GameVariant = 0;
    LoadGame(false);
}

void Game::OnChangedLocation() {
    // The save happens only with the cvar on and outside preview mode; neighbouring scenes are
    // preloaded either way.
    if (cvSaveOnChangeLocation.Get() && !PreviewMode) SaveGame(false);
    LoadAccessibleScenes();
}

void Game::DrawToLoadingCache() {
    DrawSceneToCacheTexture(1.0f);
}

} // namespace ZYL

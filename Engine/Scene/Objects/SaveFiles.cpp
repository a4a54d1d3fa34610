// Save files: a scene's own file, the game file, "profile.xml" and "global.xml", and the choice
// between a player's saved state and the game's definition.
#include "Engine/Scene/Objects/SaveFiles.h"

#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Storage/Profiles.h"
#include "Engine/Scene/Model/SceneRenderer.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Scene.h"

namespace ZYL {

namespace {

ProfileSlots* saveSlots = nullptr;

const char ProfileFileName[] = "profile.xml";
const char GlobalFileName[] = "global.xml";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A variant folder is made when the profile is created, but a game whose variant list grew since
// would otherwise lose the save.
void EnsureFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !FS::FileExists(folder)) FS::MakeDirectory(folder);
}

std::string WritePathOf(const Scene& scene) {
    const SaveTarget target = SaveTargetOf(scene);
    if (saveSlots) return saveSlots->GetSavePath(FileModeWrite, target);
    std::string base = target.FullPath;
    for (char& c : base)
        if (c == '/') c = '-';
    return "scene" + base + "save.xml";
}

// The saved state to read for the target, or empty when the definition is to be read.
std::string SavedStateOf(const SaveTarget& target) {
    if (!saveSlots || !saveSlots->ReadSaves) return std::string();
    const std::string definition = saveSlots->GetDefinitionPath(target);
    std::string path = saveSlots->GetSavePath(FileModeRead, target);
    if (path != definition) return path;
    // A scene read for the first time in this run has no variant flags yet (they are in the file
    // being looked for), so a save written into the current variant's folder is looked for there too.
    const uint32_t variant = GetCurrentGameVariant();
    if (target.VariantFlags == 0 && variant != 0) {
        SaveTarget inVariant = target;
        inVariant.VariantFlags = variant;
        path = saveSlots->GetSavePath(FileModeRead, inVariant);
        if (path != saveSlots->GetDefinitionPath(inVariant)) return path;
    }
    return std::string();
}

// Opens the file a scene's or the Game's record is read from: the saved state when there is one,
// else the definition. A saved state that does not read or parse gives way to the definition;
// with neither, the record keeps what it has. `savedVariant` tells a saved state found in the
// current variant's folder.
bool BeginReadRecord(Serializer& serializer, const SaveTarget& target, bool* savedVariant = nullptr) {
    // The path names the definition below "Scenes"; one that leads out of it names no file of the game.
    std::string_view below = target.FullPath;
    if (!below.empty() && below.front() == '/') below.remove_prefix(1);
    if (const char* why = FS::WhyNameLeavesFolder(below)) {
        LogWarning("Scene path `%s` %s; no file is read for it", target.FullPath.c_str(), why);
        return false;
    }
    const std::string saved = SavedStateOf(target);
    if (!saved.empty()) {
        if (serializer.BeginRead(saved, SaveTrust::PlayerFile) && serializer.GetCursor()) {
            const std::string variantFolder = saveSlots->SaveFolder + std::to_string(GetCurrentGameVariant()) + "/";
            if (savedVariant) *savedVariant = GetCurrentGameVariant() != 0 && saved.rfind(variantFolder, 0) == 0;
            return true;
        }
        LogWarning("Saved state {%s} of `%s` could not be read; the definition is read instead", saved.c_str(),
                   target.FullPath.c_str());
    }
    const std::string definition =
        saveSlots ? saveSlots->GetDefinitionPath(target)
                  : (target.IsGame ? std::string("game.xml") : "Scenes" + target.FullPath + "scene.xml");
    if (serializer.BeginRead(definition, SaveTrust::Definition) && serializer.GetCursor()) return true;
    LogWarning("Scene file {%s} of `%s` could not be read", definition.c_str(), target.FullPath.c_str());
    serializer.Close();
    return false;
}

} // namespace

void SetSaveSlots(ProfileSlots* slots) {
    saveSlots = slots;
}

ProfileSlots* GetSaveSlots() {
    return saveSlots;
}

uint32_t GetCurrentGameVariant() {
    return saveSlots && saveSlots->GameInfo ? saveSlots->GameInfo->GetGameVariant() : 0;
}

SaveTarget SaveTargetOf(const Scene& scene) {
    SaveTarget target;
    target.IsGame = scene.GetTypeTag() == TAG_GAME;
    target.FullPath = target.IsGame ? std::string("/") : std::string(scene.GetPath());
    target.VariantFlags = scene.GetVariantFlag();
    return target;
}

// --- Scene files -------------------------------------------------------------------------------

bool Scene::SaveToFile(bool onlyChanged) {
    bool allWritten = true;
    for (size_t i = 0; i < SubScenes.size(); ++i)
        if (Scene* sub = SubScenes[i]) allWritten = sub->SaveToFile(onlyChanged) && allWritten;

    if (SaveBehavior == SaveBehaviorTypes::NoSave) return allWritten;
    if (SaveBehavior != SaveBehaviorTypes::SaveAlways && onlyChanged && !IsChanged()) return allWritten;
    const uint32_t variant = GetCurrentGameVariant();
    if (VariantFlag != 0 && (VariantFlag & variant) == 0) {
        if (IsChanged())
            LogError("Scene %s changed! Scene variant flag: %i, game variant %i!", Name.c_str(),
                     static_cast<int>(VariantFlag), static_cast<int>(variant));
        return allWritten;
    }

    const std::string path = WritePathOf(*this);
    EnsureFolderOf(path);
    Serializer serializer;
    serializer.BeginWrite(path);
    NoOp("Saving scene {%s}...", path);
    serializer.WriteDeclaration();
    serializer.OpenElement("scene", {{"name", Name}});
    Save(serializer);
    serializer.CloseElement();
    if (!serializer.Close()) {
        // The old file is still there; the scene is written again by the next save.
        Changed = true;
        return false;
    }
    Changed = false;
    return allWritten;
}

void Scene::LoadFromFile(const String& path) {
    if (ISceneRenderer* renderer = GetSceneRenderer()) renderer->Pump(true);
    SaveTarget target = SaveTargetOf(*this);
    target.FullPath = path;
    Serializer serializer;
    bool savedVariant = false;
    if (!BeginReadRecord(serializer, target, &savedVariant)) return;
    NoOp("Loading scene {%s}...", path);
    Load(serializer);
    serializer.Close();
    // Variant flags come only from definitions; a scene whose saved state lay in the variant's
    // folder belongs to that variant, so its next save goes back there.
    if (savedVariant && VariantFlag == 0) VariantFlag = GetCurrentGameVariant();
}

// --- The game file -----------------------------------------------------------------------------

bool WriteGameFile(Scene& game) {
    const std::string path = WritePathOf(game);
    EnsureFolderOf(path);
    Serializer serializer;
    serializer.BeginWrite(path);
    serializer.WriteDeclaration();
    serializer.OpenElement("game");
    game.Save(serializer);
    serializer.CloseElement();
    return serializer.Close();
}

bool ReadGameFile(Scene& game) {
    Serializer serializer;
    if (!BeginReadRecord(serializer, SaveTargetOf(game))) return false;
    game.Load(serializer);
    serializer.Close();
    return true;
}

// --- Profile and global files ------------------------------------------------------------------

bool WriteProfileFile(const ProfileData& profile, IAchievementsRecord* achievements) {
    if (!saveSlots || saveSlots->CurrentProfile == -1) return false;
    Serializer serializer;
    serializer.BeginWrite(saveSlots->SaveFolder + ProfileFileName);
    serializer.WriteDeclaration();
    serializer.OpenElement("profile");
    if (achievements) {
        achievements->SaveAchievements(serializer, "Achievements");
    } else {
        serializer.OpenElement("Achievements");
        serializer.BeginList(0);
        serializer.WriteRaw("</></>");
    }
    if (!profile.Fullscreen) serializer.WriteBool("Fullscreen", profile.Fullscreen);
    if (profile.LQMovies) serializer.WriteBool("LQMovies", profile.LQMovies);
    if (profile.Difficulty != 1) serializer.WriteInt("Difficulty", profile.Difficulty);
    if (profile.MusicVolume != 0.5f) serializer.WriteFloat("MusicVolume", profile.MusicVolume);
    if (profile.GlobalSoundVolume != 0.5f) serializer.WriteFloat("GlobalSoundVolume", profile.GlobalSoundVolume);
    if (!profile.UseHardwareCursors) serializer.WriteBool("UseHardwareCursors", profile.UseHardwareCursors);
    if (profile.ProfileSaveVersion != -1) serializer.WriteInt("ProfileSaveVersion", profile.ProfileSaveVersion);
    serializer.WritePropertyList("ProfileProperties", profile.ProfileProperties);
    serializer.CloseElement();
    return serializer.Close();
}

bool ReadProfileFile(ProfileData& profile, IAchievementsRecord* achievements) {
    profile.SetDefaults();
    if (!saveSlots) return false;
    const std::string path = saveSlots->SaveFolder + ProfileFileName;
    if (!FS::FileExists(path)) return false;
    Serializer serializer;
    // The file exists even when it does not parse: the profile then keeps its defaults.
    if (!serializer.BeginRead(path, SaveTrust::PlayerFile) || !serializer.GetCursor()) {
        LogWarning("Profile file {%s} could not be read", path.c_str());
        return true;
    }
    if (achievements) achievements->LoadAchievements(serializer, "Achievements");
    serializer.ReadBool("Fullscreen", profile.Fullscreen);
    serializer.ReadBool("LQMovies", profile.LQMovies);
    serializer.ReadInt("Difficulty", profile.Difficulty);
    serializer.ReadFloat("MusicVolume", profile.MusicVolume);
    serializer.ReadFloat("GlobalSoundVolume", profile.GlobalSoundVolume);
    serializer.ReadBool("UseHardwareCursors", profile.UseHardwareCursors);
    serializer.ReadInt("ProfileSaveVersion", profile.ProfileSaveVersion);
    serializer.ReadPropertyList("ProfileProperties", profile.ProfileProperties);
    serializer.Close();
    return true;
}

bool ReadProfileWindowMode(const std::string& saveFolder, bool& fullscreen) {
    const int32_t slot = ReadCurrentProfileSlot(saveFolder);
    if (slot == -1) return false;
    const std::string path = saveFolder + std::to_string(slot) + "/" + ProfileFileName;
    if (!FS::FileExists(path)) return false;
    Serializer serializer;
    // A file that does not parse leaves the mode to the load, which reads it again.
    if (!serializer.BeginRead(path, SaveTrust::PlayerFile) || !serializer.GetCursor()) return false;
    bool mode = ProfileData().Fullscreen;
    serializer.ReadBool("Fullscreen", mode);
    serializer.Close();
    fullscreen = mode;
    return true;
}

bool WriteGlobalFile(const PropertyList& globals) {
    if (!saveSlots) return false;
    Serializer serializer;
    serializer.BeginWrite(saveSlots->GetRootFolder() + GlobalFileName);
    serializer.WriteDeclaration();
    serializer.OpenElement("globals");
    serializer.WritePropertyList("GlobalProperties", globals);
    serializer.CloseElement();
    return serializer.Close();
}

bool ReadGlobalFile(PropertyList& globals) {
    if (!saveSlots) return false;
    const std::string path = saveSlots->GetRootFolder() + GlobalFileName;
    if (!FS::FileExists(path)) return false;
    Serializer serializer;
    if (!serializer.BeginRead(path, SaveTrust::PlayerFile) || !serializer.GetCursor()) {
        LogWarning("Global file {%s} could not be read", path.c_str());
        return true;
    }
    serializer.ReadPropertyList("GlobalProperties", globals);
    serializer.Close();
    return true;
}

} // namespace ZYL

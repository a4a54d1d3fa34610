// Profiles (single-profile mode and the three slots), game variants with their saved states, and
// the profile, global and safe properties with "profile.xml" and "global.xml".
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Scene/Objects/SaveFiles.h"

#include <algorithm>

namespace ZYL {

namespace {

constexpr int32_t SlotCount = 3;

// The Game's achievement records as the profile file holds them.
class ProfileAchievements final : public IAchievementsRecord {
public:
    // Keeps a reference to the Game's list, so it must not outlive it; WriteProfileData and
    // LoadProfileData each make one on the stack for a single file call.
    explicit ProfileAchievements(std::vector<Achievement>& list) : list(list) {}
    void SaveAchievements(Serializer& serializer, const char* field) override {
        WriteAchievementList(serializer, field, list);
    }
    void LoadAchievements(Serializer& serializer, const char* field) override {
        ReadAchievementList(serializer, field, list);
    }

private:
    std::vector<Achievement>& list;
};

// The index of the name in the list, or -1; bits above 31 name no mask.
int VariantIndex(const std::vector<String>& variants, const String& name) {
    const auto found = std::find(variants.begin(), variants.end(), name);
    if (found == variants.end()) return -1;
    const auto index = found - variants.begin();
    // The index becomes a shift into a 32-bit mask, so only the first 32 names can be variants;
    // for example a name at position 32 returns -1 as if it were unknown.
    return index < 32 ? static_cast<int>(index) : -1;
}

} // namespace

// --- Profiles ---------------------------------------------------------------------------------------

bool Game::CheckProfileSlot(int32_t slot) const {
    if (slot >= 0 && slot < SlotCount) return true;
    LogWarning("Profile `%i` does not exist.", slot);
    return false;
}

bool Game::IsSingleProfileMode() const {
    return Identity && Identity->IsSingleProfile();
}

bool Game::ProfileExists(int32_t slot) const {
    // Single-profile mode has exactly one profile, slot 0, and ignores the name list.
    if (IsSingleProfileMode()) return slot == 0;
    if (!CheckProfileSlot(slot)) return false;
    // The name list may be shorter than three entries, and an empty name marks a free slot.
    return static_cast<size_t>(slot) < Resources->ProfileNames.size() && !Resources->ProfileNames[slot].empty();
}

std::vector<String> Game::GetProfileList() const {
    if (IsSingleProfileMode()) return {GetReadableProfileName()};
    // Free slots stay in the list as empty names, so a position in it is a slot number.
    return Resources->ProfileNames;
}

String Game::GetReadableProfileName() const {
    if (IsSingleProfileMode()) return Identity->GetUserName();
    // No current profile (-1), or an index past the list, gives an empty name.
    if (CurrentProfileId < 0 || static_cast<size_t>(CurrentProfileId) >= Resources->ProfileNames.size()) return {};
    return Resources->ProfileNames[CurrentProfileId];
}

void Game::CreateProfile(int32_t slot, const String& name) {
    if (IsSingleProfileMode() || !CheckProfileSlot(slot)) return;
    // An occupied slot keeps its achievements, settings and file.
    if (ProfileExists(slot)) {
        LogWarning("Profile `%s` already exists.", name.c_str());
        return;
    }
    // The slot is selected before the save so the file is written for the new profile, and the
    // achievements and settings are reset first so it does not inherit the previous player's.
    Resources->CreateProfile(slot, name);
    Resources->SelectProfile(slot);
    ResetAchievements();
    SetProfileDefaults();
    SaveProfileData();
    // Unless CurrentProfileId already equals slot, this takes the switch path: it selects the slot
    // again, records it and reads back the file just written.
    SetCurrentProfile(slot);
}

void Game::DeleteProfile(int32_t slot) {
    if (IsSingleProfileMode() || !CheckProfileSlot(slot)) return;
    // Counts occupied slots whichever slot is being deleted, so the last named profile can't be
    // removed.
    const auto named = std::count_if(Resources->ProfileNames.begin(), Resources->ProfileNames.end(),
                                     [](const String& name) { return !name.empty(); });
    if (named < 2) {
        LogWarning("Cannot delete only profile");
        return;
    }
    Resources->DeleteProfile(slot);
    if (slot != CurrentProfileId) return;
    // The lowest occupied slot becomes current; for example deleting current slot 0 with slots 1
    // and 2 named switches to 1.
    for (int32_t candidate = 0; candidate < SlotCount; ++candidate) {
        if (ProfileExists(candidate)) {
            SetCurrentProfile(candidate);
            return;
        }
    }
    // Reached only when no slot exists any more; both indexes are cleared, so WriteProfileData
    // then writes nothing.
    CurrentProfileId = -1;
    Resources->CurrentProfile = -1;
}

void Game::SetCurrentProfile(int32_t slot) {
    if (IsSingleProfileMode()) {
        // The slot argument is ignored; a missing profile file is created from the values the
        // failed load applied.
        if (!LoadProfileData()) SaveProfileData();
        return;
    }
    if (!CheckProfileSlot(slot)) return;
    if (!ProfileExists(slot)) {
        LogWarning("Profile `%i` does not exist.", slot);
        return;
    }
    // Re-selecting the current slot only reloads the file; a failed read is not followed by a save
    // here.
    if (slot == CurrentProfileId) {
        LoadProfileData();
        return;
    }
    Resources->SelectProfile(slot);
    CurrentProfileId = slot;
    // A slot without a file gets one holding the values LoadProfileData applied.
    if (!LoadProfileData()) SaveProfileData();
}

// --- Variants ---------------------------------------------------------------------------------------

uint32_t Game::GetVariantMask(const String& name) const {
    const int index = VariantIndex(AllVariants, name);
    if (index < 0) {
        LogError("Undefined game variant `%s`!", name.c_str());
        return 0;
    }
    // For example the variant at position 3 gives mask 8; an unknown name logs an error and gives
    // 0.
    return uint32_t(1) << index;
}

void Game::SetGameVariant(const String& name) {
    // An unknown name leaves no variant set, whereas ChangeGameVariant keeps the current one.
    GameVariant = name.empty() ? 0 : GetVariantMask(name);
}

void Game::ChangeGameVariant(const String& name) {
    if (name.empty()) {
        GameVariant = 0;
        return;
    }
    const int index = VariantIndex(AllVariants, name);
    if (index < 0) {
        LogError("Invalid variant name %s!", name.c_str());
        return;
    }
    GameVariant = uint32_t(1) << index;
}

String Game::GetGameVariant() const {
    // Returns the name of the lowest set bit, so with several bits set only the first is reported;
    // 0 gives an empty name.
    for (size_t bit = 0; bit < AllVariants.size() && bit < 32; ++bit)
        if (GameVariant & (uint32_t(1) << bit)) return AllVariants[bit];
    return {};
}

bool Game::SaveStateExists(const String& name) const {
    // The base game's state is one file in the save folder, while each variant's lives in a
    // subfolder named by its decimal mask, for example "4/" for the variant at position 2.
    if (name.empty()) return FS::FileExists(Resources->SaveFolder + "scene-save.xml");
    const uint32_t mask = GetVariantMask(name);
    if (mask == 0) return false;
    std::vector<FS::DirEntry> entries;
    // A variant counts as saved when its folder can be listed and holds at least one entry.
    return FS::ListDirectory(Resources->SaveFolder + std::to_string(mask) + "/", entries) && !entries.empty();
}

void Game::DeleteSaveState(const String& name) {
    if (!name.empty()) {
        const uint32_t mask = GetVariantMask(name);
        if (mask != 0) FS::DeleteSaveFiles(Resources->SaveFolder + std::to_string(mask) + "/");
        return;
    }
    // An empty name clears the base save folder and then every known variant's subfolder.
    FS::DeleteSaveFiles(Resources->SaveFolder);
    for (const String& variant : AllVariants) {
        const uint32_t mask = GetVariantMask(variant);
        if (mask != 0) FS::DeleteSaveFiles(Resources->SaveFolder + std::to_string(mask) + "/");
    }
}

// --- Properties -------------------------------------------------------------------------------------

void Game::SetProfileProperty(const char* name, const Property& value) {
    ProfileProperties.Set(name, value);
}

std::vector<String> Game::GetProfilePropertyNames() const {
    std::vector<String> names;
    for (const Property& entry : ProfileProperties.Entries())
        names.emplace_back(entry.GetName());
    return names;
}

void Game::SetGlobalProperty(const char* name, const Property& value) {
    GlobalProperties.Set(name, value);
}

void Game::SetSafeGlobalProperty(const char* name, const Property& value) {
    // Safe properties live in their own store, apart from the global ones; RunExitSteps closes it
    // after the final save.
    SafeProperties.SetSafe(name, value);
}

Property Game::GetSafeGlobalProperty(const char* name) {
    return SafeProperties.GetSafe(name);
}

// --- "profile.xml" and "global.xml" ---------------------------------------------------------------

void Game::SetProfileDefaults() {
    // Defaults come from a default-constructed ProfileData; achievements are left alone, which is
    // why CreateProfile resets them separately.
    ProfileData defaults;
    Fullscreen = defaults.Fullscreen;
    LQMovies = defaults.LQMovies;
    Difficulty = defaults.Difficulty;
    MusicVolume = defaults.MusicVolume;
    GlobalSoundVolume = defaults.GlobalSoundVolume;
    UseHardwareCursors = defaults.UseHardwareCursors;
    ProfileSaveVersion = defaults.ProfileSaveVersion;
    ProfileProperties.Clear();
}

void Game::SaveProfileData() {
    WriteProfileData();
}

bool Game::WriteProfileData() {
    // With no profile selected nothing is written and the call still reports success.
    if (Resources->CurrentProfile == -1) return true;
    // Every write stamps the profile with the Game's current SaveVersion.
    ProfileSaveVersion = SaveVersion;
    ProfileData profile;
    profile.Fullscreen = Fullscreen;
    profile.LQMovies = LQMovies;
    profile.Difficulty = Difficulty;
    profile.MusicVolume = MusicVolume;
    profile.GlobalSoundVolume = GlobalSoundVolume;
    // The pause forces hardware cursors for itself; the player's setting is the one it set aside.
    profile.UseHardwareCursors = FrameLoopPaused ? SavedUseHardwareCursors : UseHardwareCursors;
    profile.ProfileSaveVersion = ProfileSaveVersion;
    profile.ProfileProperties = ProfileProperties;
    ProfileAchievements achievements(Achievements);
    return WriteProfileFile(profile, &achievements);
}

bool Game::LoadProfileData() {
    ProfileData profile;
    ProfileAchievements achievements(Achievements);
    // The values below are applied even when the read fails, so the Game then takes whatever
    // ProfileData held after the failed read.
    const bool read = ReadProfileFile(profile, &achievements);
    LQMovies = profile.LQMovies;
    UseHardwareCursors = profile.UseHardwareCursors;
    ProfileSaveVersion = profile.ProfileSaveVersion;
    ProfileProperties = std::move(profile.ProfileProperties);
    // Without a window there is no mode to switch; the value is kept for the next one.
    if (TheRenderer)
        SetFullscreen(profile.Fullscreen);
    else
        Fullscreen = profile.Fullscreen;
    // These go through setters rather than plain assignment; SetDifficulty, for one, marks the
    // Game changed and delivers DifficultyChanged.
    SetMusicVolume(profile.MusicVolume);
    SetGlobalSoundVolume(profile.GlobalSoundVolume);
    SetDifficulty(profile.Difficulty);
    if (read) {
        static const Symbol profileChanged = InternString("ProfileChanged");
        // ProfileChanged goes out only for a file actually read, carrying the current slot id as a
        // double.
        DeliverGlobalEvent(profileChanged, Property(static_cast<double>(CurrentProfileId)));
    }
    // Runs whether or not the read succeeded.
    UpdateAchievements();
    return read;
}

void Game::SaveGlobalData() {
    WriteGlobalData();
}

bool Game::WriteGlobalData() {
    return WriteGlobalFile(GlobalProperties);
}

bool Game::LoadGlobalData() {
    return ReadGlobalFile(GlobalProperties);
}

} // namespace ZYL

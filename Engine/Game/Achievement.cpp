// Achievements: the record's XML form, the lists as the game record and "profile.xml" hold them,
// the Game's list operations and their synchronisation with the achievements module.
#include "Engine/Game/Achievement.h"

#include "Engine/Game/Game.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <string>

namespace ZYL {

// --- XML form -------------------------------------------------------------------------------------

void Achievement::Write(Serializer& serializer) const {
    // Writes every field, defaults included, in the same order and under the same names that Read
    // expects; Handle is left out, so a reloaded record starts unbound.
    serializer.OpenElement("Achievement");
    serializer.WriteString("Name", Name);
    serializer.WriteBool("IsSecret", IsSecret);
    serializer.WriteBool("RevealedOnProgress", RevealedOnProgress);
    serializer.WriteBool("Failable", Failable);
    serializer.WriteBool("ShowProgress", ShowProgress);
    serializer.WriteUInt("MaxProgress", MaxProgress);
    serializer.WriteBool("Revealed", Revealed);
    serializer.WriteBool("Failed", Failed);
    serializer.WriteBool("Achieved", Achieved);
    serializer.WriteUInt64("StartedTime", StartedTime);
    serializer.WriteUInt("CurrentProgress", CurrentProgress);
    serializer.WriteInt("Difficulty", Difficulty);
    serializer.WritePropertyList("PropertyList", PropertyList);
    serializer.CloseElement();
}

void Achievement::Read(Serializer& serializer) {
    // With no Achievement element the record keeps all its fields and no LeaveElement is needed.
    if (!serializer.EnterElement("Achievement")) return;
    serializer.ReadString("Name", Name);
    serializer.ReadBool("IsSecret", IsSecret);
    serializer.ReadBool("RevealedOnProgress", RevealedOnProgress);
    serializer.ReadBool("Failable", Failable);
    serializer.ReadBool("ShowProgress", ShowProgress);
    serializer.ReadUInt("MaxProgress", MaxProgress);
    serializer.ReadBool("Revealed", Revealed);
    serializer.ReadBool("Failed", Failed);
    serializer.ReadBool("Achieved", Achieved);
    serializer.ReadUInt64("StartedTime", StartedTime);
    serializer.ReadUInt("CurrentProgress", CurrentProgress);
    serializer.ReadInt("Difficulty", Difficulty);
    serializer.ReadPropertyList("PropertyList", PropertyList);
    serializer.LeaveElement();
}

void WriteAchievementList(Serializer& serializer, const char* field, const std::vector<Achievement>& list) {
    serializer.OpenElement(field);
    // The item count goes first, so a reader can reserve room before reading the items.
    serializer.BeginList(static_cast<uint32_t>(list.size()));
    for (const Achievement& achievement : list) {
        serializer.BeginItem();
        achievement.Write(serializer);
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
}

bool ReadAchievementList(Serializer& serializer, const char* field, std::vector<Achievement>& list) {
    // Items are read into a temporary list, so a missing field leaves the caller's list untouched.
    std::vector<Achievement> read;
    const bool present = serializer.ReadList(
        field, [&](uint32_t count) { read.reserve(count); },
        [&](uint32_t) {
            Achievement achievement;
            achievement.Read(serializer);
            read.push_back(std::move(achievement));
        });
    // The whole list is replaced at once, and only when the field exists.
    if (present) list = std::move(read);
    return present;
}

// --- The Game's lists -----------------------------------------------------------------------------

Achievement* Game::FindAchievement(const char* name) {
    for (Achievement& achievement : Achievements)
        if (name && achievement.Name == name) return &achievement;
    return nullptr;
}

// The pointers go stale as soon as ResetAchievements or DebugResetAllAchievements reassigns
// Achievements.
std::vector<Achievement*> Game::GetAllAchievements() {
    std::vector<Achievement*> all;
    for (Achievement& achievement : Achievements)
        all.push_back(&achievement);
    return all;
}

void Game::ResetAchievements() {
    // The profile's records are dropped for fresh copies of the definition's records; Reset then
    // clears progress and raises AchievementReset for each one.
    Achievements = BaseAchievements;
    // The definition's records carry no handle, so these resets stay off the platform.
    for (Achievement& achievement : Achievements)
        achievement.Reset();
    // The platform side is reset and stored, then Update asks the module again; its answer arrives
    // in OnAchievementsUpdated, which binds the handles anew.
    if (Social::IAchievementsModule* module = Social::GetAchievementsModule()) {
        module->ResetAll(nullptr);
        module->Store(nullptr);
        module->Update(&AchievementsCallback);
    }
}

void Game::DebugResetAllAchievements() {
    // Unlike ResetAchievements, no record's Reset runs: the copies keep the definition's values,
    // and only the events are raised here.
    Achievements = BaseAchievements;
    for (const Achievement& achievement : Achievements)
        CallGlobalEvent("AchievementReset", Property(achievement.Name.c_str()));
    if (Social::IAchievementsModule* module = Social::GetAchievementsModule()) {
        module->ReservedQuery10();
        module->Store(nullptr);
        module->Update(&AchievementsCallback);
    }
    // The reset list is written to the profile at once.
    SaveProfileData();
}

// --- The achievements module ----------------------------------------------------------------------

void Game::UpdateAchievements() {
    if (Social::IAchievementsModule* module = Social::GetAchievementsModule()) module->Update(&AchievementsCallback);
}

// The records' state goes to the platform; the platform decides only whether a record is revealed.
void Game::OnAchievementsUpdated(bool success, const Social::SocialResponse&) {
    if (!success) return;
    Social::IAchievementsModule* module = Social::GetAchievementsModule();
    if (!module) return;
    for (Achievement& achievement : Achievements) {
        const uint64_t handle = module->GetHandle(achievement.Name.c_str());
        // A zero handle means the module knows no achievement of that name, so the record stays
        // unbound and unchanged.
        if (handle == 0) continue;
        // Progress is sent only for records with a maximum, and with notification off so the sync
        // shows nothing to the player.
        if (achievement.MaxProgress != 0)
            module->SetProgress(handle, achievement.CurrentProgress, achievement.MaxProgress, false);
        if (achievement.Achieved) module->Unlock(handle, nullptr);
        // Once a handle is stored, the record's own operations (Unlock, SetProgress, Reset) reach
        // the platform too.
        achievement.Handle = handle;
        std::string title, description;
        // A module that cannot answer leaves the flag, and so the record, as it was.
        bool hidden = !achievement.Revealed;
        // Example: a record with Revealed true passes hidden as false; if the module then sets
        // hidden to true, Revealed becomes false.
        module->GetInfo(handle, title, description, hidden);
        achievement.Revealed = !hidden;
    }
    // A single Store after the loop sends every record's changes together.
    module->Store(nullptr);
}

bool Game::ShareAchievement(const char* name, const char* v1, const char* v2, const char* v3, const char* v4,
                            const char* v5, Scriptable* callback) {
    Social::IAchievementsModule* module = Social::GetAchievementsModule();
    if (!module) return false;
    Social::ScriptCallback proxy(callback);
    // A null name is looked up as the empty string, not skipped.
    const uint64_t handle = module->GetHandle(name ? name : "");
    // The result of Share goes through the proxy, which wraps the script callback, and Settle's
    // answer is returned.
    return proxy.Settle(module->Share(handle, v1, v2, v3, v4, v5, proxy.Get()));
}

} // namespace ZYL

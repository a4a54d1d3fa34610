// Achievements: the record's XML form, the lists as the game record and "profile.xml" hold them,
// and the Game's list operations.
#include "Engine/Game/Achievement.h"

#include "Engine/Game/Game.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL {

// --- XML form -------------------------------------------------------------------------------------

void Achievement::Write(Serializer& serializer) const {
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
    serializer.BeginList(static_cast<uint32_t>(list.size()));
    for (const Achievement& achievement : list) {
        serializer.BeginItem();
        achievement.Write(serializer);
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
}

bool ReadAchievementList(Serializer& serializer, const char* field, std::vector<Achievement>& list) {
    std::vector<Achievement> read;
    const bool present = serializer.ReadList(
        field, [&](uint32_t count) { read.reserve(count); },
        [&](uint32_t) {
            Achievement achievement;
            achievement.Read(serializer);
            read.push_back(std::move(achievement));
        });
    if (present) list = std::move(read);
    return present;
}

// --- The Game's lists -----------------------------------------------------------------------------

Achievement* Game::FindAchievement(const char* name) {
    for (Achievement& achievement : Achievements)
        if (name && achievement.Name == name) return &achievement;
    return nullptr;
}

std::vector<Achievement*> Game::GetAllAchievements() {
    std::vector<Achievement*> all;
    for (Achievement& achievement : Achievements)
        all.push_back(&achievement);
    return all;
}

void Game::ResetAchievements() {
    Achievements = BaseAchievements;
    for (Achievement& achievement : Achievements)
        achievement.Reset();
}

void Game::DebugResetAllAchievements() {
    Achievements = BaseAchievements;
    for (const Achievement& achievement : Achievements)
        CallGlobalEvent("AchievementReset", Property(achievement.Name.c_str()));
    SaveProfileData();
}

} // namespace ZYL

// NOT DONE: minimal bodies of the Game's sound, language and achievement services so
// the Game links; each is replaced by its real version in its own file (GameSounds.cpp,
// GameTranslations.cpp, Achievement.cpp) and removed from here.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Game/Achievement.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL {

// --- Achievements (pending) -------------------------------------------------------------------------

Achievement* Game::FindAchievement(const char* name) {
    for (Achievement& achievement : Achievements)
        if (name && achievement.Name == name) return &achievement;
    return nullptr;
}
void Game::ResetAchievements() {
    Achievements = BaseAchievements;
}
void Game::UpdateAchievements() {
    if (Social::IAchievementsModule* module = Social::GetAchievementsModule()) module->Update(&AchievementsCallback);
}
void Game::OnAchievementsUpdated(bool, const Social::SocialResponse&) {}

void WriteAchievementList(Serializer& serializer, const char* field, const std::vector<Achievement>& list) {
    serializer.OpenElement(field);
    serializer.BeginList(static_cast<uint32_t>(list.size()));
    for (const Achievement& achievement : list) {
        serializer.BeginItem();
        serializer.OpenElement("Achievement");
        serializer.WriteString("Name", achievement.Name);
        serializer.CloseElement();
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
            if (serializer.EnterElement("Achievement")) {
                serializer.ReadString("Name", achievement.Name);
                serializer.LeaveElement();
            }
            read.push_back(std::move(achievement));
        });
    if (present) list = std::move(read);
    return present;
}

} // namespace ZYL

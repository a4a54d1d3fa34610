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

void Game::UpdateAchievements() {
    if (Social::IAchievementsModule* module = Social::GetAchievementsModule()) module->Update(&AchievementsCallback);
}
void Game::OnAchievementsUpdated(bool, const Social::SocialResponse&) {}

} // namespace ZYL

// NOT DONE: the Game's side of the achievements module. UpdateAchievements asks the module; what
// the Game does with the module's answer (OnAchievementsUpdated) is not built yet, so the answer
// is ignored.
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

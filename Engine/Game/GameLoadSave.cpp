// Loading a new or saved game, saving, the exit to the main menu, profiles, variants and the
// profile, global and safe properties.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"

namespace ZYL {

void Game::LoadGame(bool) {}
void Game::SaveGame(bool) {}
void Game::RunExitToMainMenu() {}
void Game::OnChangedLocation() {}
void Game::DrawToLoadingCache() {}
bool Game::IsSingleProfileMode() const { return false; }
bool Game::ProfileExists(int32_t) const { return false; }
std::vector<String> Game::GetProfileList() const { return {}; }
String Game::GetReadableProfileName() const { return {}; }
void Game::CreateProfile(int32_t, const String&) {}
void Game::DeleteProfile(int32_t) {}
void Game::SetCurrentProfile(int32_t) {}
uint32_t Game::GetVariantMask(const String&) const { return 0; }
void Game::SetGameVariant(const String&) {}
String Game::GetGameVariant() const { return {}; }
void Game::ChangeGameVariant(const String&) {}
bool Game::SaveStateExists(const String&) const { return false; }
void Game::DeleteSaveState(const String&) {}
void Game::SetProfileProperty(const char*, const Property&) {}
std::vector<String> Game::GetProfilePropertyNames() const { return {}; }
void Game::SetGlobalProperty(const char*, const Property&) {}
void Game::SetSafeGlobalProperty(const char*, const Property&) {}
Property Game::GetSafeGlobalProperty(const char*) { return {}; }
void Game::SaveProfileData() {}
bool Game::LoadProfileData() { return false; }
void Game::SetProfileDefaults() {}
void Game::SaveGlobalData() {}
bool Game::LoadGlobalData() { return false; }
void Game::MapBytecodeFile() {}

} // namespace ZYL

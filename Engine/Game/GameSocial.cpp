// The Game's connection of social APIs for the scripts, by exact name.
#include "Engine/Game/Game.h"
#include "Engine/Game/Social/SocialRegistry.h"

namespace ZYL {

bool Game::StartConnectingAPI(const char* name, Scriptable* callback) {
    return Social::StartConnectingAPI(name, callback);
}

bool Game::DisconnectAPI(const char* name) {
    return Social::DisconnectAPI(name);
}

bool Game::IsAPIConnected(const char* name) {
    return Social::IsAPIConnected(name);
}

bool Game::IsAPILoaded(const char* name) {
    return Social::IsAPILoaded(name);
}

} // namespace ZYL

// The Game's connection of social APIs for the scripts, by exact name, and the cloud saves.
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/Social/SocialRegistry.h"

#include <string>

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

// --- Cloud saves ------------------------------------------------------------------------------------

bool Game::IsCloudAvaible() {
    Social::ICloudModule* module = Social::GetCloudModule();
    return module && module->IsAvailable();
}

namespace {

using CloudTransfer = bool (Social::ICloudModule::*)(int32_t, const char*, Social::ISocialCallback*);

bool TransferSaves(CloudTransfer transfer, int32_t profile, const std::string& folder, Scriptable* callback) {
    Social::ICloudModule* module = Social::GetCloudModule();
    if (!module) return false;
    Social::ScriptCallback proxy(callback);
    return proxy.Settle((module->*transfer)(profile, folder.c_str(), proxy.Get()));
}

} // namespace

// A single profile keeps its files in the save folder itself; the slots each have their own.
std::string Game::ProfileSaveFolder(int32_t profile) const {
    if (!Resources) return {};
    return IsSingleProfileMode() ? Resources->GetRootFolder() : Resources->GetSlotFolder(profile);
}

bool Game::UploadSaves(int32_t profile, Scriptable* callback) {
    if (!CheckProfileSlot(profile)) return false;
    return TransferSaves(&Social::ICloudModule::Upload, profile, ProfileSaveFolder(profile), callback);
}

bool Game::DownloadSaves(int32_t profile, Scriptable* callback) {
    if (!CheckProfileSlot(profile)) return false;
    return TransferSaves(&Social::ICloudModule::Download, profile, ProfileSaveFolder(profile), callback);
}

} // namespace ZYL

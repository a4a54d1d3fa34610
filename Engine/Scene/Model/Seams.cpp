// Registration points of the services the object model calls outward through, and the answers
// given where no Game is there to answer.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/SaveFileStore.h"
#include "Engine/Scene/Model/ScriptHost.h"

namespace ZYL {

namespace {
IScriptHost* scriptHost = nullptr;
IGameServices* gameServices = nullptr;
ISaveFileStore* saveFileStore = nullptr;
} // namespace

void SetScriptHost(IScriptHost* host) {
    scriptHost = host;
}
IScriptHost* GetScriptHost() {
    return scriptHost;
}

void SetGameServices(IGameServices* services) {
    gameServices = services;
}
IGameServices* GetGameServices() {
    return gameServices;
}

Resource::Sound* IGameServices::GetSound(const char* name) const {
    LogWarning("Could not find sound `%s`", name ? name : "");
    return nullptr;
}

void SetSaveFileStore(ISaveFileStore* store) {
    saveFileStore = store;
}
ISaveFileStore* GetSaveFileStore() {
    return saveFileStore;
}

} // namespace ZYL

// Registration points of the services the object model calls outward through.
#include "Engine/Scene/GameServices.h"
#include "Engine/Scene/SaveFileStore.h"
#include "Engine/Scene/ScriptHost.h"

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

void SetSaveFileStore(ISaveFileStore* store) {
    saveFileStore = store;
}
ISaveFileStore* GetSaveFileStore() {
    return saveFileStore;
}

} // namespace ZYL

// Global events: receivers registered by event name, reached queued or at once while they are live.
#include "Engine/Game/Game.h"
#include "Engine/Scene/Objects/Object.h"

namespace ZYL {

namespace {

// An object is live while its scene is active; a scene (the Game included) while it is active.
bool IsLiveReceiver(const Scriptable* receiver) {
    // A receiver deleted since it registered is skipped, never touched.
    if (!receiver || !FindLiveTypeable(receiver)) return false;
    const uint32_t tag = receiver->GetTypeTag();
    if (IsObjectTag(tag)) {
        const Scene* scene = static_cast<const Object*>(receiver)->GetParentScene();
        return scene && scene->GetActive();
    }
    if (IsSceneTag(tag)) return static_cast<const Scene*>(receiver)->GetActive();
    return false;
}

// The receivers of one event in registration order, copied: a handler may register more.
std::vector<Scriptable*> ReceiversOf(const std::multimap<Symbol, Scriptable*>& receivers, Symbol name) {
    std::vector<Scriptable*> found;
    const auto [first, last] = receivers.equal_range(name);
    for (auto it = first; it != last; ++it)
        found.push_back(it->second);
    return found;
}

} // namespace

void Game::CallGlobalEvent(const char* name, const Property& argument) {
    DeliverGlobalEvent(InternString(name ? name : ""), argument);
}

void Game::DeliverGlobalEvent(Symbol name, const Property& argument) {
    for (Scriptable* receiver : ReceiversOf(GlobalEventReceivers, name))
        if (IsLiveReceiver(receiver)) receiver->CallEvent(name, argument);
}

void Game::ExecuteGlobalEvent(Symbol name, const Property& argument) {
    for (Scriptable* receiver : ReceiversOf(GlobalEventReceivers, name))
        if (IsLiveReceiver(receiver)) receiver->ExecuteEvent(name, argument);
}

void Game::RegisterGlobalEvent(Symbol name, Scriptable* receiver) {
    const auto [first, last] = GlobalEventReceivers.equal_range(name);
    for (auto it = first; it != last; ++it)
        if (it->second == receiver) return;
    GlobalEventReceivers.emplace(name, receiver);
}

} // namespace ZYL

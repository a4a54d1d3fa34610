// The resource base: load requests, unloading and reference counting.
#include "Engine/Foundation/Resources/Resource.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

namespace ZYL::Resource {

Resource::Resource(ResourceManager* owner, String name) : owner(owner), name(std::move(name)) {}

Resource::~Resource() = default;

void Resource::Request(int32_t level) {
    const int32_t current = GetState();
    // A queued resource is never demoted; a decoded, ready or failed one is never reloaded.
    if (!(current == StateUnloaded || (current == StateQueued && level > requestedLevel))) return;
    requestedLevel = level;
    if (level == LevelSynchronous) {
        owner->LoadUrgently(this);
    } else if (level == LevelNormal || level == LevelPrioritized) {
        // A queued resource keeps its state: the loader thread may be finishing it right now.
        if (current == StateUnloaded) SetState(StateQueued);
        owner->QueueLoad(this, level == LevelPrioritized);
    }
}

int Resource::Unload() {
    return owner->CancelLoad(this);
}

bool Resource::IsLoaded() {
    return GetState() == StateReady;
}

void Resource::ReleaseReference() {
    if (referenceCount <= 0) return;
    if (--referenceCount == 0) Unload();
}

void Resource::ReportLoadFailure(const std::string& text) {
    SetState(StateFailed);
    // Off the main thread the log hands the report over and waits until the main thread took it.
    LogError("%s", text.c_str());
}

} // namespace ZYL::Resource

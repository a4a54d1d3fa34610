// The set of live Typeables behind FindLiveTypeable.
#include "Engine/Scene/Model/Typeable.h"

#include <mutex>
#include <unordered_set>

namespace ZYL {

namespace {

struct LiveSet {
    // Entities are made on the main thread, but a lock keeps a stray maker elsewhere harmless.
    std::mutex lock;
    std::unordered_set<const void*> addresses;
};

// Never destroyed: static entities may still be torn down after it would have been.
LiveSet& Live() {
    static auto* live = new LiveSet();
    return *live;
}

} // namespace

void TrackLiveTypeable(const Typeable* typeable) {
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    live.addresses.insert(typeable);
}

void ForgetLiveTypeable(const Typeable* typeable) {
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    live.addresses.erase(typeable);
}

Typeable* FindLiveTypeable(const void* address) {
    if (!address) return nullptr;
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    return live.addresses.count(address) ? static_cast<Typeable*>(const_cast<void*>(address)) : nullptr;
}

} // namespace ZYL

// The set of live Typeables behind FindLiveTypeable, with a per-thread memory of recent answers.
#include "Engine/Scene/Model/Typeable.h"

#include <atomic>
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

namespace LiveTypeables {
thread_local constinit Recent RecentlyLive;
constinit std::atomic<uint64_t> ForgottenCount{0};
} // namespace LiveTypeables

using LiveTypeables::ForgottenCount;

void TrackLiveTypeable(const Typeable* typeable) {
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    live.addresses.insert(typeable);
}

void ForgetLiveTypeable(const Typeable* typeable) {
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    live.addresses.erase(typeable);
    ForgottenCount.fetch_add(1, std::memory_order_release);
}

Typeable* LiveTypeables::FindInSet(const void* address) {
    if (!address) return nullptr;
    Recent& recent = RecentlyLive;
    const uint64_t forgotten = ForgottenCount.load(std::memory_order_acquire);
    auto* typeable = static_cast<Typeable*>(const_cast<void*>(address));
    if (recent.forgotten != forgotten) {
        recent = Recent{};
        recent.forgotten = forgotten;
    }
    LiveSet& live = Live();
    std::lock_guard guard(live.lock);
    if (!live.addresses.count(address)) return nullptr;
    // Remembered only when nothing was forgotten since the count was read, so it was live throughout.
    if (ForgottenCount.load(std::memory_order_relaxed) == forgotten) {
        recent.addresses[recent.next] = address;
        recent.next = (recent.next + 1) % Recent::Size;
    }
    return typeable;
}

} // namespace ZYL

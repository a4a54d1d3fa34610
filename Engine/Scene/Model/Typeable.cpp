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
    // Counts forgotten entities: an answer a thread remembers holds only while this stands still.
    std::atomic<uint64_t> forgotten{0};
};

// Never destroyed: static entities may still be torn down after it would have been.
LiveSet& Live() {
    static auto* live = new LiveSet();
    return *live;
}

// The last few addresses this thread found live, all during one count of forgotten entities. A
// script calls into the same few entities over and over, so most checks end here, without the lock.
struct RecentlyLive {
    static constexpr size_t Size = 4;
    const void* addresses[Size] = {};
    size_t next = 0;
    uint64_t forgotten = 0;
};
thread_local RecentlyLive recentlyLive;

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
    live.forgotten.fetch_add(1, std::memory_order_release);
}

Typeable* FindLiveTypeable(const void* address) {
    if (!address) return nullptr;
    LiveSet& live = Live();
    RecentlyLive& recent = recentlyLive;
    const uint64_t forgotten = live.forgotten.load(std::memory_order_acquire);
    auto* typeable = static_cast<Typeable*>(const_cast<void*>(address));
    if (recent.forgotten == forgotten) {
        for (const void* known : recent.addresses)
            if (known == address) return typeable;
    } else {
        recent = RecentlyLive{};
        recent.forgotten = forgotten;
    }
    std::lock_guard guard(live.lock);
    if (!live.addresses.count(address)) return nullptr;
    // Remembered only when nothing was forgotten since the count was read, so it was live throughout.
    if (live.forgotten.load(std::memory_order_relaxed) == forgotten) {
        recent.addresses[recent.next] = address;
        recent.next = (recent.next + 1) % RecentlyLive::Size;
    }
    return typeable;
}

} // namespace ZYL

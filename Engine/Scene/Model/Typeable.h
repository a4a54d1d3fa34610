// The root of every engine class whose kind scripts check at run time, and the kind tags.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZYL {

constexpr uint32_t TAG_SCRIPTABLE = FourCC("SCRI");
constexpr uint32_t TAG_OBJECT = FourCC("OBJE");
constexpr uint32_t TAG_SCENE = FourCC("SCEN");
constexpr uint32_t TAG_GAME = FourCC("GAME");

class Typeable;

// Every Typeable in existence, so that a pointer coming back from a script can be checked before
// it is used: scripts hold plain addresses that may outlive what they named.
void TrackLiveTypeable(const Typeable* typeable);
void ForgetLiveTypeable(const Typeable* typeable);

namespace LiveTypeables {
// The last few addresses this thread found live, all during one count of forgotten entities. A
// script calls into the same few entities over and over, so most checks end here, in line, without
// the set's lock.
struct Recent {
    static constexpr size_t Size = 4;
    const void* addresses[Size] = {};
    size_t next = 0;
    uint64_t forgotten = 0;
};
extern thread_local constinit Recent RecentlyLive;
// Counts forgotten entities: an answer a thread remembers holds only while this stands still.
extern constinit std::atomic<uint64_t> ForgottenCount;
// The look-up in the set, which also remembers the answer.
Typeable* FindInSet(const void* address);
} // namespace LiveTypeables

// The Typeable at this address while it lives; null for any other address.
inline Typeable* FindLiveTypeable(const void* address) {
    const LiveTypeables::Recent& recent = LiveTypeables::RecentlyLive;
    if (address && recent.forgotten == LiveTypeables::ForgottenCount.load(std::memory_order_acquire)) {
        for (const void* known : recent.addresses)
            if (known == address) return static_cast<Typeable*>(const_cast<void*>(address));
    }
    return LiveTypeables::FindInSet(address);
}

class Typeable {
public:
    Typeable() { TrackLiveTypeable(this); }
    Typeable(const Typeable&) { TrackLiveTypeable(this); }
    Typeable& operator=(const Typeable&) { return *this; }
    virtual ~Typeable() { ForgetLiveTypeable(this); }
    virtual uint32_t GetTypeTag() const = 0;
};

// The Game is the root scene, so it counts as a scene wherever a scene is wanted.
inline bool IsSceneTag(uint32_t tag) {
    return tag == TAG_SCENE || tag == TAG_GAME;
}
inline bool IsObjectTag(uint32_t tag) {
    return tag == TAG_OBJECT;
}

} // namespace ZYL

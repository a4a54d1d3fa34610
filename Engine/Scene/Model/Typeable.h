// The root of every engine class whose kind scripts check at run time, and the kind tags.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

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
// The Typeable at this address while it lives; null for any other address.
Typeable* FindLiveTypeable(const void* address);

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

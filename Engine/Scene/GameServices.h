// The Game's services as the object model sees them.
#pragma once

#include "Engine/Foundation/Strings.h"

#include <cstddef>
#include <cstdint>

namespace ZYL {

class Scriptable;

// The loaded "bytecode.dat": stored handler chunks that ScriptCode offsets point into.
struct BytecodeBlock {
    const uint8_t* Data = nullptr;
    size_t Size = 0;

    bool Contains(const uint8_t* pointer) const { return Data && pointer >= Data && pointer < Data + Size; }
};

class IGameServices {
public:
    virtual ~IGameServices() = default;
    // Adds a receiver of a global event; a pair already registered is not added again.
    virtual void RegisterGlobalEvent(Symbol eventName, Scriptable* receiver) = 0;
    virtual BytecodeBlock GetBytecodeBlock() const = 0;
};

// Set at start-up by the game layer; null until then.
void SetGameServices(IGameServices* services);
IGameServices* GetGameServices();

} // namespace ZYL

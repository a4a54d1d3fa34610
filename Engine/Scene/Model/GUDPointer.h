// GUDPointer: a lazily resolved reference to an object's animation, its frames or a particle type,
// saved as "<type>:<owner path>?<name>".
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ZYL {

class Scriptable;

class GUDPointer {
public:
    GUDPointer() = default;
    GUDPointer(Scriptable* owner, Symbol name, Symbol type);
    // A pointer with its target set at once and no owner (an animation showing its own frames);
    // it saves as the empty text and so reads back as the null pointer.
    static GUDPointer Direct(void* target);

    // Null once the owner is gone.
    Scriptable* GetOwner() const { return OwnerLife.expired() ? nullptr : Owner; }
    // Resolved through an owner (even one that is gone), not a direct target.
    bool IsLazy() const { return Owner != nullptr; }
    Symbol GetName() const { return Name; }
    Symbol GetType() const { return Type; }
    bool IsNull() const { return !Owner && !Target; }

    // The cached target, else resolved through the owner by type: "Animation" (the frames of the
    // owner's animation of that name), "AnimationPtr" (the animation), "ParticleType". Unknown
    // types warn. A found target is cached; a miss is looked up again next time. A cache made
    // before any target was freed is looked up again, and an owner that is gone gives null.
    void* Get() const;
    template <class T> T* GetAs() const { return static_cast<T*>(Get()); }
    // The fatal report for a pointer that must resolve but does not.
    void ReportNull() const;

    // The saved text; empty without an owner.
    std::string ToText() const;
    // The empty text gives the null pointer. A text lacking ":" or "?", or whose owner path names a
    // scene, gives the null pointer with a warning.
    bool FromText(std::string_view text);

private:
    Scriptable* Owner = nullptr;
    std::weak_ptr<const void> OwnerLife;
    Symbol Name = InternString("");
    Symbol Type = InternString("");
    mutable void* Target = nullptr;
    // The count of freed targets when Target was cached.
    mutable uint64_t TargetStamp = 0;
};

// Called by the destructor of everything a GUDPointer can point at (an animation, whose frames
// live inside it, and a particle type), so no cached target outlives what it points at.
void ForgetGUDTargets();

// What a GUDPointer's type text asks its owner for.
enum class GUDTargetKind { AnimationFrames, Animation, ParticleType };

} // namespace ZYL

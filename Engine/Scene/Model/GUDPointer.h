// GUDPointer: a lazily resolved reference to an object's animation, its frames or a particle type,
// saved as "<type>:<owner path>?<name>".
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <string>
#include <string_view>

namespace ZYL {

class Scriptable;

class GUDPointer {
public:
    GUDPointer() = default;
    GUDPointer(Scriptable* owner, Symbol name, Symbol type) : Owner(owner), Name(name), Type(type) {}
    // A pointer with its target set at once and no owner (an animation showing its own frames);
    // it saves as the empty text and so reads back as the null pointer.
    static GUDPointer Direct(void* target);

    Scriptable* GetOwner() const { return Owner; }
    Symbol GetName() const { return Name; }
    Symbol GetType() const { return Type; }
    bool IsNull() const { return !Owner && !Target; }

    // The cached target, else resolved through the owner by type: "Animation" (the frames of the
    // owner's animation of that name), "AnimationPtr" (the animation), "ParticleType". Unknown
    // types warn. A found target is cached; a miss is looked up again next time.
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
    Symbol Name = InternString("");
    Symbol Type = InternString("");
    mutable void* Target = nullptr;
};

// What a GUDPointer's type text asks its owner for.
enum class GUDTargetKind { AnimationFrames, Animation, ParticleType };

} // namespace ZYL

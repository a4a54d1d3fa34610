// GUDPointer text, parsing and lazy resolution.
#include "Engine/Scene/Model/GUDPointer.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <atomic>
#include <cstring>

namespace ZYL {

namespace {

// Counts freed targets. A cached target is trusted only while this count matches the stamp taken
// when it was cached.
std::atomic<uint64_t> freedTargets{0};

} // namespace

void ForgetGUDTargets() {
    freedTargets.fetch_add(1, std::memory_order_relaxed);
}

// The owner's life token is held weakly, so GetOwner can tell when the owner is gone. A null owner
// leaves the token empty.
GUDPointer::GUDPointer(Scriptable* owner, Symbol name, Symbol type)
    : Owner(owner), OwnerLife(owner ? owner->GetLifeToken() : nullptr), Name(name), Type(type) {}

GUDPointer GUDPointer::Direct(void* target) {
    GUDPointer pointer;
    pointer.Target = target;
    return pointer;
}

void* GUDPointer::Get() const {
    // A direct target lives inside the holder of this pointer.
    if (!Owner) return Target;
    Scriptable* owner = GetOwner();
    const uint64_t stamp = freedTargets.load(std::memory_order_relaxed);
    // A cache hit needs three things: a target, an unchanged stamp and a live owner. Example:
    // cached at stamp 3, an animation is then freed, the stamp becomes 4, and the next call
    // resolves again.
    if (Target && TargetStamp == stamp && owner) return Target;
    // The cache is cleared first, so a failed resolution leaves no stale target behind.
    Target = nullptr;
    if (!owner) return nullptr;
    GUDTargetKind kind;
    if (std::strcmp(Type, "Animation") == 0) {
        kind = GUDTargetKind::AnimationFrames;
    } else if (std::strcmp(Type, "AnimationPtr") == 0) {
        kind = GUDTargetKind::Animation;
    } else if (std::strcmp(Type, "ParticleType") == 0) {
        kind = GUDTargetKind::ParticleType;
    } else {
        // Nothing is cached for an unknown type, so the warning repeats on every call.
        LogWarning("Unknown gudpointer element type: %s", Type);
        return nullptr;
    }
    Target = owner->FindGUDTarget(kind, Name);
    // The stamp is recorded even on a miss, but Target stays null, so the next call looks up
    // again.
    TargetStamp = stamp;
    return Target;
}

void GUDPointer::ReportNull() const {
    Scriptable* owner = GetOwner();
    // With the owner gone, the message shows an empty path.
    const std::string path = owner ? owner->GetPath() : std::string();
    LogError("GUDPointer is null (%s %s %s)", path.c_str(), Type, Name);
}

std::string GUDPointer::ToText() const {
    Scriptable* owner = GetOwner();
    if (!owner) return {};
    std::string text(Type);
    text.append(":").append(owner->GetPath()).append("?").append(Name);
    return text;
}

// The pointer is reset first, so every failed parse leaves the null pointer; an empty text counts
// as success.
bool GUDPointer::FromText(std::string_view text) {
    *this = GUDPointer();
    if (text.empty()) return true;
    const size_t colon = text.find(':');
    // The "?" is searched only after the colon. A missing colon leaves this at npos, so one
    // warning covers both missing marks.
    const size_t question = colon == std::string_view::npos ? colon : text.find('?', colon + 1);
    const std::string copy(text);
    if (question == std::string_view::npos) {
        LogWarning("Malformed animation reference `%s`", copy.c_str());
        return false;
    }
    const std::string_view path = text.substr(colon + 1, question - colon - 1);
    if (path.empty() || ShapeOfPath(path) != PathShape::Object) {
        LogWarning("Animation reference `%s` does not name an object", copy.c_str());
        return false;
    }
    // The path may create the scriptable; it is then checked to really be an object.
    Scriptable* owner = GetOrCreateScriptable(path);
    if (!owner || !IsObjectTag(owner->GetTypeTag())) {
        LogWarning("Animation reference `%s` does not name an object", copy.c_str());
        return false;
    }
    Owner = owner;
    OwnerLife = owner->GetLifeToken();
    // The type is the text before the first colon and the name is everything after the "?".
    // Example: "AnimationPtr:X?Run" gives type "AnimationPtr", path "X" and name "Run".
    Type = InternString(std::string(text.substr(0, colon)));
    Name = InternString(std::string(text.substr(question + 1)));
    return true;
}

} // namespace ZYL

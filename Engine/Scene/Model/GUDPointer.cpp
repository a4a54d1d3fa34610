// GUDPointer text, parsing and lazy resolution.
#include "Engine/Scene/Model/GUDPointer.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <cstring>

namespace ZYL {

GUDPointer GUDPointer::Direct(void* target) {
    GUDPointer pointer;
    pointer.Target = target;
    return pointer;
}

void* GUDPointer::Get() const {
    if (Target) return Target;
    if (!Owner) return nullptr;
    GUDTargetKind kind;
    if (std::strcmp(Type, "Animation") == 0) {
        kind = GUDTargetKind::AnimationFrames;
    } else if (std::strcmp(Type, "AnimationPtr") == 0) {
        kind = GUDTargetKind::Animation;
    } else if (std::strcmp(Type, "ParticleType") == 0) {
        kind = GUDTargetKind::ParticleType;
    } else {
        LogWarning("Unknown gudpointer element type: %s", Type);
        return nullptr;
    }
    Target = Owner->FindGUDTarget(kind, Name);
    return Target;
}

void GUDPointer::ReportNull() const {
    const std::string path = Owner ? Owner->GetPath() : std::string();
    LogError("GUDPointer is null (%s %s %s)", path.c_str(), Type, Name);
}

std::string GUDPointer::ToText() const {
    if (!Owner) return {};
    std::string text(Type);
    text.append(":").append(Owner->GetPath()).append("?").append(Name);
    return text;
}

bool GUDPointer::FromText(std::string_view text) {
    *this = GUDPointer();
    if (text.empty()) return true;
    const size_t colon = text.find(':');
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
    Scriptable* owner = GetOrCreateScriptable(path);
    if (!owner || !IsObjectTag(owner->GetTypeTag())) {
        LogWarning("Animation reference `%s` does not name an object", copy.c_str());
        return false;
    }
    Owner = owner;
    Type = InternString(std::string(text.substr(0, colon)));
    Name = InternString(std::string(text.substr(question + 1)));
    return true;
}

} // namespace ZYL

// The path registry: one ordered map from path to entity, and the factory by path shape.
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Scriptable.h"

#include <map>
#include <string>

namespace ZYL {

namespace {

// std::string orders by unsigned bytes, the shorter key first on a common prefix.
using Registry = std::map<String, Scriptable*, std::less<>>;

// Never destroyed: an entity deleted while static destructors run still finds it.
Registry& TheRegistry() {
    static auto* registry = new Registry();
    return *registry;
}

ScriptableMaker makers[3] = {nullptr, nullptr, nullptr};

} // namespace

void RegisterScriptableUnder(const String* path, Scriptable* entity) {
    entity->registeredPath = path;
}

PathShape ShapeOfPath(std::string_view path) {
    if (path == "/") return PathShape::Root;
    if (!path.empty() && path.back() == '/') return PathShape::Scene;
    return PathShape::Object;
}

void SetScriptableMaker(PathShape shape, ScriptableMaker maker) {
    makers[static_cast<int>(shape)] = maker;
}

Scriptable* FindScriptable(std::string_view path) {
    if (path.empty()) return nullptr;
    Registry& registry = TheRegistry();
    auto found = registry.find(path);
    return found != registry.end() ? found->second : nullptr;
}

Scriptable* FindSceneInAnyCase(std::string_view parent, std::string_view name) {
    if (Scriptable* exact = FindScriptable(String(parent) + String(name) + "/")) return exact;
    if (name.empty()) return nullptr;
    const String folded = ToLowerCopy(name);
    const Registry& registry = TheRegistry();
    // Keys are ordered by bytes, so the spellings lie in the two runs that begin with the name's
    // first letter in either case, the upper-case run first. Each child of `parent` is looked at
    // once: the keys below a child scene are stepped over together.
    const String lower = ToLowerCopy(name.substr(0, 1));
    const bool letter = lower[0] >= 'a' && lower[0] <= 'z';
    const String upper = letter ? String(1, char(lower[0] - 'a' + 'A')) : lower;
    for (const String& start : {upper, lower}) {
        const String run = String(parent) + start;
        auto it = registry.lower_bound(run);
        while (it != registry.end() && it->first.starts_with(run)) {
            const std::string_view child = std::string_view(it->first).substr(parent.size());
            const size_t slash = child.find('/');
            if (slash == std::string_view::npos) {
                ++it; // an object of `parent`
                continue;
            }
            const std::string_view segment = child.substr(0, slash);
            if (slash + 1 == child.size() && segment.size() == name.size() && ToLowerCopy(segment) == folded)
                return it->second;
            // '0' follows '/': past every key that begins with the child's path.
            it = registry.lower_bound(String(parent) + String(segment) + '0');
        }
        if (!letter) break;
    }
    return nullptr;
}

Scriptable* GetOrCreateScriptable(std::string_view path) {
    if (path.empty()) return nullptr;
    Registry& registry = TheRegistry();
    auto found = registry.lower_bound(path);
    if (found != registry.end() && found->first == path) return found->second;
    ScriptableMaker maker = makers[static_cast<int>(ShapeOfPath(path))];
    Scriptable* entity = maker ? maker() : nullptr;
    if (!entity) {
        const String text(path);
        LogWarning("Cannot create an entity for path `%s`", text.c_str());
        return nullptr;
    }
    auto inserted = registry.emplace_hint(found, String(path), entity);
    RegisterScriptableUnder(&inserted->first, entity);
    return entity;
}

size_t RegisteredScriptableCount() {
    return TheRegistry().size();
}

void ForgetScriptable(Scriptable* entity) {
    const String* path = entity->GetRegisteredPath();
    if (!path) return;
    Registry& registry = TheRegistry();
    auto found = registry.find(*path);
    if (found != registry.end() && found->second == entity) registry.erase(found);
    RegisterScriptableUnder(nullptr, entity);
}

void ClearScriptableRegistry() {
    Registry& registry = TheRegistry();
    // Deleting an entity deletes what it owns, and each of them leaves the registry, so the walk
    // resumes from the key it stopped at.
    String resumeAt;
    for (auto it = registry.begin(); it != registry.end();) {
        Scriptable* entity = it->second;
        if (entity->IsOwnedByScene()) {
            ++it;
            continue;
        }
        resumeAt = it->first;
        delete entity;
        it = registry.lower_bound(resumeAt);
    }
    // Whatever is left is owned by a scene that is itself unregistered; it stays with its owner.
    for (auto& [path, entity] : registry)
        RegisterScriptableUnder(nullptr, entity);
    registry.clear();
}

} // namespace ZYL

// The path registry of every scriptable, and the factory that makes Game, Scene and Object by
// the shape of their path.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstddef>
#include <string_view>

namespace ZYL {

class Scriptable;

// "/" is the Game; a path ending in "/" a scene; any other path an object.
enum class PathShape { Root, Scene, Object };
PathShape ShapeOfPath(std::string_view path);

// Makes a new entity with its class defaults; the Game, Scene and Object files register theirs.
using ScriptableMaker = Scriptable* (*)();
void SetScriptableMaker(PathShape shape, ScriptableMaker maker);

// Null for the empty path and for paths not registered.
Scriptable* FindScriptable(std::string_view path);
// The entity registered as the scene `parent` + `name` + "/", or else under a spelling of that
// path whose `name` differs only by ASCII letter case (the first in key order). Scene files are
// found by the lower-cased path, so all these spellings name the same files. Null when none is.
Scriptable* FindSceneInAnyCase(std::string_view parent, std::string_view name);
// The registered entity, or a new one made by the path's shape and registered under the path.
// Null for the empty path, and with a warning when no maker exists for the shape.
Scriptable* GetOrCreateScriptable(std::string_view path);

size_t RegisteredScriptableCount();
// The final clear at exit: frees every registered entity that no scene owns (its destructor frees
// what it owns in turn), then empties the registry.
void ClearScriptableRegistry();

// Called by a scriptable's destructor, so the registry never keeps a freed entity.
void ForgetScriptable(Scriptable* entity);

} // namespace ZYL

// The engine classes that script functions work on or take as arguments: the type tags that
// pass, the name used in warnings, and what an argument of the wrong class costs. Every table's
// file includes this before it binds anything, so each class has one rule everywhere.
#pragma once

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Script/Binding.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"

namespace ZYL {

// An interned name for scripts: an unset one reads as the empty string.
inline const char* SymbolText(Symbol symbol) {
    return symbol ? symbol : "";
}

// An object argument of another class is a fatal error.
template <> struct ScriptEntityClass<Object> {
    static constexpr const char* Name = "Object";
    static bool TagFits(uint32_t tag) { return IsObjectTag(tag); }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptError(state, "Argument %i is Scriptable, but not type Object", index);
    }
};

// A scene argument of another class is the same fatal error, with the same text. The Game is the
// root scene and passes.
template <> struct ScriptEntityClass<Scene> {
    static constexpr const char* Name = "Scene";
    static bool TagFits(uint32_t tag) { return IsSceneTag(tag); }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptError(state, "Argument %i is Scriptable, but not type Object", index);
    }
};

} // namespace ZYL

// The engine classes that script functions work on or take as arguments: the type tags that
// pass, the name used in warnings, and what an argument of the wrong class costs. Every table's
// file includes this before it binds anything, so each class has one rule everywhere.
#pragma once

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Achievement.h"
#include "Engine/Game/Script/Binding.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Objects/TaskList.h"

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

// The Game's task list: a text names a node by its path of ids.
Typeable* FindTaskListNode(const char* path);
// The Game's achievements: a text names one by its name.
Typeable* FindAchievementByName(const char* name);

// A task-list node (never one of its hints) of the Game's current list. Another class, also as an
// argument, warns and gives nil.
template <> struct ScriptEntityClass<TaskListNode> {
    static constexpr const char* Name = "TaskListNode";
    static bool TagFits(uint32_t tag) { return tag == TAG_TASKLISTNODE; }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptWarning(state, "Argument %i is not of class %s", index, Name);
    }
    static bool IsCurrent(const TaskListNode& node);
};

// An achievement record of the Game's current list.
template <> struct ScriptEntityClass<Achievement> {
    static constexpr const char* Name = "Achievement";
    static bool TagFits(uint32_t tag) { return tag == TAG_ACHIEVEMENT; }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptWarning(state, "Argument %i is not of class %s", index, Name);
    }
    static bool IsCurrent(const Achievement& achievement);
};

namespace Binding {
// A node argument given as a text is a path of ids in the Game's task list.
template <> struct Arg<TaskListNode*> {
    static TaskListNode* Get(lua_State* s, int i) { return GetEntity<TaskListNode>(s, i, FindTaskListNode); }
};
} // namespace Binding

} // namespace ZYL

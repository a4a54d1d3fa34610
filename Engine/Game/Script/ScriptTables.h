// The seven script function tables, in the order start-up fills them.
#pragma once

#include "Engine/Game/Script/ScriptState.h"

#include <span>

namespace ZYL {

struct ScriptTable {
    const char* Name;
    std::span<const ScriptFunction> (*Functions)();
};

// Scriptable first (the enum tables are made right after it), then Object, Scene, Game,
// Achievement, TaskList and SocialManager.
std::span<const ScriptTable> ScriptTables();

// Each table's functions in registration order; each lives beside the engine class it reaches.
std::span<const ScriptFunction> ScriptableScriptFunctions();
std::span<const ScriptFunction> ObjectScriptFunctions();
std::span<const ScriptFunction> SceneScriptFunctions();
std::span<const ScriptFunction> GameScriptFunctions();
std::span<const ScriptFunction> AchievementScriptFunctions();
std::span<const ScriptFunction> TaskListScriptFunctions();
std::span<const ScriptFunction> SocialManagerScriptFunctions();

} // namespace ZYL

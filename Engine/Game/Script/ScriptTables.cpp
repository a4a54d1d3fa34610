// The order of the script function tables.
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

std::span<const ScriptTable> ScriptTables() {
    // Static and constexpr, so the array lives for the whole run and the returned span never
    // dangles. Each entry holds a getter for its functions, not the functions themselves.
    static constexpr ScriptTable tables[] = {
        {"Scriptable", ScriptableScriptFunctions},
        {"Object", ObjectScriptFunctions},
        {"Scene", SceneScriptFunctions},
        {"Game", GameScriptFunctions},
        {"Achievement", AchievementScriptFunctions},
        {"TaskList", TaskListScriptFunctions},
        {"SocialManager", SocialManagerScriptFunctions},
    };
    return tables;
}

} // namespace ZYL

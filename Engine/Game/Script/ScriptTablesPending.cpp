// The tables whose engine classes are not part of the game yet register no functions. Each
// definition moves out of this file into its table's own file as that class arrives.
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

std::span<const ScriptFunction> AchievementScriptFunctions() {
    return {};
}

} // namespace ZYL

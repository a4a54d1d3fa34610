// The script function Game.GetTranslationFormatted: its own argument handling (no count test,
// position 1 not read), so it is registered as a plain Lua function beside the bound ones.
#pragma once

struct lua_State;

namespace ZYL {

// Key at position 2, values from position 3 on; returns the formatted text as UTF-8.
int LuaGetTranslationFormatted(lua_State* state);

} // namespace ZYL

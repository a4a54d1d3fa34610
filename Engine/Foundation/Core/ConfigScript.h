// The small Lua helper of start-up: runs "data/config.lua" in a bare state that offers only
// DefineCVar, and the script routines it shares with the game's script state (running files
// and text as protected calls, table keys, the call-stack and value-stack dump).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace ZYL {

// Creates a state without Lua's libraries, registers DefineCVar as its only global, runs the
// file, applies its `Config` table to the console variables, and closes the state.
void RunConfigScript(const std::string& path = "data/config.lua");

// Compiles and runs a script file as a protected call; a byte-order mark is skipped. A file
// that cannot be opened warns and runs as an empty chunk. A failure is the fatal error
// "Error compiling script `%s`:\n%s". The chunk's name is its text, so dumps can quote lines.
// What the chunk returns is dropped: the stack is left as it was.
void RunScriptFile(lua_State* state, const std::string& path);
// The same for text; the fatal error names the text itself.
void RunScriptText(lua_State* state, const std::string& text);
// Appends every string key of the table on the top of the stack, in lua_next order.
void GetTableKeys(lua_State* state, std::vector<std::string>& keys);
// A script number as a 32-bit integer: rounded to the nearest, ties to even, and the low 32 bits
// kept; 0 for NaN and infinities.
int32_t RoundScriptNumber(double number);
// A value as luaL_tolstring gives it (so __tostring applies); a __tostring that raises gives a
// note with its message instead of an error.
std::string ScriptValueText(lua_State* state, int index);
// The call stack (with locals) and the value stack as log lines; leaves the stack as it was. It
// runs the values' __tostring, which may log: the caller must hold no lock meanwhile.
std::vector<std::string> ScriptStackLines(lua_State* state);
// Logs ScriptStackLines as one block of Info lines.
void DumpScriptStack(lua_State* state);

} // namespace ZYL

// Start-up configuration through "data/config.lua", and the shared script-running routines.
#include "Engine/Foundation/Core/ConfigScript.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Log.h"

#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace ZYL {

namespace {

// The whole file as text without a byte-order mark; empty (after the file layer's warning)
// when it does not open.
std::string ReadTextFile(const std::string& path) {
    FS::File file;
    std::string text;
    if (file.Open(path, FileModeRead | FileModeText) == 0) file.ReadText(text, true);
    return text;
}

// Loads and runs a chunk whose name is its own text; reports `what` on failure. Whatever the
// chunk returns is dropped, so the caller's stack is as it was.
void RunChunk(lua_State* state, const std::string& text, const std::string& what) {
    const int top = lua_gettop(state);
    if (luaL_loadstring(state, text.c_str()) != LUA_OK || lua_pcall(state, 0, LUA_MULTRET, 0) != LUA_OK) {
        const char* message = lua_tostring(state, -1);
        LogError("Error compiling script `%s`:\n%s", what.c_str(), message ? message : "");
    }
    lua_settop(state, top);
}

// Line `number` (from 1) of a chunk's text; line 0 is the whole text. Lines end at a line
// feed, with a carriage return before it dropped.
std::string SourceLine(const char* source, int number) {
    std::string text = source ? source : "";
    if (number <= 0) return text;
    size_t start = 0;
    for (int line = 1; line < number; ++line) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) return {};
        start = end + 1;
    }
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    return text.substr(start, end - start);
}

int PushValueText(lua_State* state) {
    luaL_tolstring(state, 1, nullptr);
    return 1;
}

// The text of a value without calling into the script: for states that cannot run code now.
std::string RawValueText(lua_State* state, int index) {
    const int type = lua_type(state, index);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return std::string(text, length);
    }
    if (type == LUA_TNUMBER) return FormatPrintf(LUA_NUMBER_FMT, lua_tonumber(state, index));
    if (type == LUA_TBOOLEAN) return lua_toboolean(state, index) ? "true" : "false";
    if (type == LUA_TNIL || type == LUA_TNONE) return "nil";
    return FormatPrintf("%s: %p", lua_typename(state, type), lua_topointer(state, index));
}

} // namespace

int32_t RoundScriptNumber(double number) {
    if (!std::isfinite(number)) return 0;
    double wrapped = std::fmod(std::nearbyint(number), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

std::string ScriptValueText(lua_State* state, int index) {
    index = lua_absindex(state, index);
    // A __tostring may raise: it runs inside its own protected call so the error stays in Lua.
    if (lua_status(state) != LUA_OK || !lua_checkstack(state, 3)) return RawValueText(state, index);
    lua_pushcfunction(state, PushValueText);
    lua_pushvalue(state, index);
    std::string result;
    if (lua_pcall(state, 1, 1, 0) == LUA_OK) {
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        result.assign(text ? text : "", text ? length : 0);
    } else {
        const char* message = lua_tostring(state, -1);
        result = FormatPrintf("<<error in __tostring: %s>>", message ? message : "?");
    }
    lua_pop(state, 1);
    return result;
}

void RunScriptFile(lua_State* state, const std::string& path) {
    RunChunk(state, ReadTextFile(path), path);
}

void RunScriptText(lua_State* state, const std::string& text) {
    RunChunk(state, text, text);
}

void GetTableKeys(lua_State* state, std::vector<std::string>& keys) {
    if (!lua_istable(state, -1)) return;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        // lua_tostring on a number key would change it in place and break the traversal.
        if (lua_type(state, -2) == LUA_TSTRING) keys.emplace_back(lua_tostring(state, -2));
        lua_pop(state, 1);
    }
}

std::vector<std::string> ScriptStackLines(lua_State* state) {
    // A __tostring that warns would dump again from inside this dump, and again: once is enough.
    static thread_local bool dumping = false;
    std::vector<std::string> lines;
    if (!state || dumping || !lua_checkstack(state, 4)) return lines;
    dumping = true;
    lines.emplace_back("vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv");
    lines.emplace_back("## LUA CALL STACK ##");
    lua_Debug info;
    for (int level = 0; lua_getstack(state, level, &info); ++level) {
        lua_getinfo(state, "nSl", &info);
        const char* namewhat = info.namewhat ? info.namewhat : "";
        const char* name = info.name ? info.name : "";
        if (std::string_view(info.what) == "C") {
            lines.push_back(FormatPrintf("  #%i %s %s", level, namewhat, name));
        } else if (!*namewhat) {
            lines.push_back(FormatPrintf("  #%i %s (lines %i-%i) @ %i", level, info.short_src, info.linedefined,
                                         info.lastlinedefined, info.currentline));
            lines.push_back(FormatPrintf("`%s`", SourceLine(info.source, info.currentline).c_str()));
        } else {
            lines.push_back(FormatPrintf("  #%i %s %s (lines %i-%i) @ %i", level, namewhat, name,
                                         info.linedefined, info.lastlinedefined, info.currentline));
        }
        for (int local = 1;; ++local) {
            const char* localName = lua_getlocal(state, &info, local);
            if (!localName) break;
            if (localName[0] != '(') {
                const int type = lua_type(state, -1);
                const std::string value = ScriptValueText(state, -1);
                lines.push_back(FormatPrintf("    Local #%i: %s %s = %s", local, lua_typename(state, type),
                                             localName, value.c_str()));
            }
            lua_pop(state, 1);
        }
    }
    lines.emplace_back("### LUA VALUE STACK ###");
    const int top = lua_gettop(state);
    for (int index = 1; index <= top; ++index) {
        const int type = lua_type(state, index);
        const std::string value = ScriptValueText(state, index);
        lines.push_back(FormatPrintf("  #%i: [%s]: <<%s>>", index, lua_typename(state, type), value.c_str()));
    }
    lines.emplace_back("^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^");
    dumping = false;
    return lines;
}

void DumpScriptStack(lua_State* state) {
    std::vector<std::pair<LogLevel, std::string>> block;
    for (std::string& line : ScriptStackLines(state))
        block.emplace_back(LogLevel::Info, std::move(line));
    LogWriteBlock(block);
}

void RunConfigScript(const std::string& path) {
    lua_State* state = luaL_newstate();
    if (!state) return;
    lua_register(state, "DefineCVar", DefineCVar);
    RunScriptFile(state, path);
    ApplyConfigTable(state);
    lua_close(state);
}

} // namespace ZYL

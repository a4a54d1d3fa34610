// The main script state: its libraries, "data/global.lua", the start-up registration, running
// files, text and handler code as protected calls, and the engine's own script globals.
#include "Engine/Game/Script/ScriptState.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Script/EnumTables.h"
#include "Engine/Game/Script/ScriptChunk.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Scriptable.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZYL {

// GameTable and SocialManagerTable hold table addresses cached by InitScriptState; they are null
// before that and after Close.
ScriptState MainScriptState;
const void* ScriptState::GameTable = nullptr;
const void* ScriptState::SocialManagerTable = nullptr;

namespace {

// Lua's own allocator, except that running out of memory ends the game with a report instead of
// raising a Lua error: script functions and the converters can then never be unwound by one
// while engine objects live on their C++ frames.
void* AllocateForScripts(void*, void* block, size_t oldSize, size_t newSize) {
    // A zero size is a free, as Lua's allocator contract requires, and null is the expected
    // result.
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved) return moved;
    // Lua counts on shrinking never failing.
    if (block && newSize <= oldSize) return block;
    // No stack dump: the state is in the middle of an allocation.
    LogScriptError(nullptr, "Out of memory in the script state (%llu bytes wanted)",
                   static_cast<unsigned long long>(newSize));
    return nullptr;
}

int PanicOutsideProtectedCall(lua_State* state) {
    const char* message = lua_tostring(state, -1);
    // After this handler returns Lua aborts the process, so the message goes straight to stderr
    // and is flushed first.
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    std::fflush(stderr);
    return 0;
}

void PushGlobal(lua_State* state, const char* name) {
    // A raw read of the globals table from the registry, so an __index on the globals never runs;
    // the result, nil when absent, is left on the top.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    lua_remove(state, -2);
}

// Raw, so that a metatable the scripts put on the globals cannot raise here.
void SetGlobal(lua_State* state, const char* name) {
    // Consumes the value on the top: after the globals and the name are pushed it sits at -3, and
    // the final pop removes both the globals and the original.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(state, name);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 2);
}

void OpenLibrary(lua_State* state, const char* name, lua_CFunction open) {
    // With glb set to 1 requiref also sets the global of that name; the module copy it leaves is
    // popped.
    luaL_requiref(state, name, open, 1);
    lua_pop(state, 1);
}

// The message on the top of the stack as the engine string converter reads it.
String TopMessage(lua_State* state) {
    // An empty stack gives an empty string; a non-text error object warns as a wrong-typed string
    // and reads empty.
    return lua_gettop(state) > 0 ? ScriptState::GetString(state, lua_gettop(state)) : String();
}

void ReportFailedCall(lua_State* state) {
    // The stack is dumped before the message is read, while the error value is still on the top.
    DumpScriptStack(state);
    const String message = TopMessage(state);
    // Always logged against the main state, whichever state failed.
    LogScriptError(MainScriptState.State, "Error executing code in thread:\n\n%s", message.c_str());
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// trim(text): the text without leading and trailing ASCII white space.
int Trim(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    size_t begin = 0;
    size_t end = length;
    // For "  ab \n", begin stops at 2 and end at 4, giving "ab"; an all-space string ends with
    // begin equal to end and gives "".
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    lua_pushlstring(state, text + begin, end - begin);
    return 1;
}

// GetTypeableType(entity): the entity's type tag as a number.
int GetTypeableType(lua_State* state) {
    // Every path out pairs this with LeaveScriptFunction.
    ScriptState::EnterScriptFunction(state);
    if (lua_type(state, 1) != LUA_TLIGHTUSERDATA) {
        LogScriptError(
            state,
            "Error - requested typeable but %s provided. Should not happen. Talk to Dervan immediately.",
            luaL_typename(state, 1));
        // A name goes to LeaveScriptFunction only when the entity lookup failed; the wrong-type
        // path passes null because it has already logged.
        ScriptState::LeaveScriptFunction(nullptr);
        lua_pushnil(state);
        return 1;
    }
    const Typeable* entity = ScriptState::GetThis(state, 1, nullptr);
    lua_pop(state, 1);
    if (entity)
        lua_pushnumber(state, entity->GetTypeTag());
    else
        lua_pushnil(state);
    ScriptState::LeaveScriptFunction(entity ? nullptr : "GetTypeableType");
    return 1;
}

// The chunk record a ByteCodeOffset points at: a 32-bit length, then the chunk. When the game's
// bytecode block is known the record must lie inside it.
bool FindStoredChunk(const uint8_t* record, const char*& data, size_t& size) {
    uint32_t length = 0;
    const IGameServices* services = GetGameServices();
    const BytecodeBlock block = services ? services->GetBytecodeBlock() : BytecodeBlock{};
    if (block.Data) {
        const uint8_t* end = block.Data + block.Size;
        // The record's start, its four length bytes and then the chunk must all lie inside the
        // block: in a 100-byte block a record at offset 90 has 10 bytes left, so its length may be
        // at most 6.
        if (!block.Contains(record) || end - record < 4) return false;
        std::memcpy(&length, record, sizeof length);
        if (static_cast<size_t>(end - record - 4) < length) return false;
    } else {
        // Without a known block the length is read with no bounds.
        std::memcpy(&length, record, sizeof length);
    }
    data = reinterpret_cast<const char*>(record + 4);
    size = length;
    return true;
}

} // namespace

void ScriptState::Create() {
    lua_State* state = lua_newstate(AllocateForScripts, nullptr);
    if (!state) {
        LogError("Could not create the script state");
        return;
    }
    // Only base, coroutine, table, string, bit32, math and debug are opened; io, os and package
    // are not, and the _PRELOAD table is made by hand in the registry.
    lua_atpanic(state, PanicOutsideProtectedCall);
    OpenLibrary(state, "_G", luaopen_base);
    OpenLibrary(state, LUA_COLIBNAME, luaopen_coroutine);
    OpenLibrary(state, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(state, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(state, LUA_BITLIBNAME, luaopen_bit32);
    OpenLibrary(state, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(state, LUA_DBLIBNAME, luaopen_debug);
    luaL_getsubtable(state, LUA_REGISTRYINDEX, "_PRELOAD");
    lua_pop(state, 1);
    lua_pushcfunction(state, Trim);
    SetGlobal(state, "trim");
    // Needs the live state to make the registry table for cached property names.
    ResetPropertyNames(state);
    MainScriptState.State = state;
}

void ScriptState::Close() {
    if (!State) return;
    // CurrentScriptState must not point at the closed state, and the name cache must be emptied
    // because its pointers name strings of that state.
    if (CurrentScriptState == State) CurrentScriptState = nullptr;
    lua_close(State);
    ResetPropertyNames(nullptr);
    State = nullptr;
    // The cached table addresses would otherwise outlive the tables they name.
    if (this == &MainScriptState) GameTable = SocialManagerTable = nullptr;
}

void ScriptState::RunFile(const String& path) {
    if (State) RunScriptFile(State, path);
}

void ScriptState::RunText(const String& text) {
    if (State) RunScriptText(State, text);
}

void ScriptState::RunCompiledFile(const String& path) {
    if (!State) return;
    FS::File file;
    FileView view;
    // Any failure, or an empty file, unmaps a partial mapping and logs; nothing is loaded.
    if (file.Open(path, FileModeRead) != 0 || file.Map(view, 0, 0) != 0 || view.size == 0) {
        if (view.mapping) file.Unmap(view);
        LogError("Mapping file `%s` failed!", path.c_str());
        return;
    }
    // The top is restored after failure and success alike, dropping the chunk's results or error
    // message; the file stays mapped until then.
    const int top = lua_gettop(State);
    if (LoadChunkBytes(State, reinterpret_cast<const char*>(view.data), view.size, "compiled file") !=
            LUA_OK ||
        lua_pcall(State, 0, LUA_MULTRET, 0) != LUA_OK) {
        const String message = TopMessage(State);
        LogError("Loading script file `%s` failed:\n%s", path.c_str(), message.c_str());
    }
    lua_settop(State, top);
    file.Unmap(view);
}

void ScriptState::CompileCodePiece(std::string_view source, ScriptCode& code) {
    // Cleared first, so a failed compile leaves empty code and an old offset cannot outrank the
    // new bytes.
    code.ByteCode.clear();
    code.ByteCodeOffset = nullptr;
    if (!State) return;
    const int top = lua_gettop(State);
    const String text(source);
    // The piece is run, not only loaded, and its last result is what gets dumped.
    if (luaL_loadstring(State, text.c_str()) != LUA_OK || lua_pcall(State, 0, LUA_MULTRET, 0) != LUA_OK) {
        const String message = TopMessage(State);
        LogError("Error compiling code piece:\n%s", message.c_str());
    } else if (lua_gettop(State) > top) {
        // Only a Lua function is written; anything else leaves the code empty without a word.
        DumpFunction(State, -1, code.ByteCode);
    }
    lua_settop(State, top);
}

bool ScriptState::LoadCode(lua_State* state, const ScriptCode& code) {
    const char* data = code.ByteCode.data();
    size_t size = code.ByteCode.size();
    // A stored offset takes precedence over ByteCode; on a bounds failure a message is pushed so
    // ReportFailedCall finds one on the top.
    if (code.ByteCodeOffset && !FindStoredChunk(code.ByteCodeOffset, data, size)) {
        lua_pushliteral(state, "Loaded Script Code: stored chunk lies outside the loaded bytecode");
        return false;
    }
    return LoadChunkBytes(state, data, size, "Loaded Script Code") == LUA_OK;
}

bool ScriptState::RunCodeOn(lua_State* state, Scriptable* self, const ScriptCode& code, const Property& arg) {
    // Room for the chunk, self and arg; if the stack cannot grow the call fails without a report.
    if (!lua_checkstack(state, 4)) return false;
    if (!LoadCode(state, code)) {
        ReportFailedCall(state);
        return false;
    }
    PushEntity(state, self);
    PushProperty(state, arg);
    // The chunk gets self and arg as its two arguments; its results stay on the stack for AskCode
    // to read.
    return CallOn(state, 2);
}

bool ScriptState::RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) {
    if (!State) return false;
    const int top = lua_gettop(State);
    const bool succeeded = RunCodeOn(State, self, code, arg);
    lua_settop(State, top);
    return succeeded;
}

std::optional<bool> ScriptState::AskCode(Scriptable* self, const ScriptCode& code, const Property& arg) {
    if (!State) return std::nullopt;
    const int top = lua_gettop(State);
    std::optional<bool> answer;
    // A failed call, no result or nil gives nullopt; only the last result is looked at.
    if (RunCodeOn(State, self, code, arg) && lua_gettop(State) > top && !lua_isnil(State, -1)) {
        // A value that is not a boolean warns and leaves the asker's default in place.
        if (lua_type(State, -1) == LUA_TBOOLEAN)
            answer = lua_toboolean(State, -1) != 0;
        else
            WarnArgumentType(State, lua_gettop(State), "bool");
    }
    lua_settop(State, top);
    return answer;
}

bool ScriptState::Call(int argumentCount) {
    return State && CallOn(State, argumentCount);
}

bool ScriptState::CallOn(lua_State* state, int argumentCount) {
    // Results stay on the stack, and the caller must restore the top.
    if (lua_pcall(state, argumentCount, LUA_MULTRET, 0) == LUA_OK) return true;
    ReportFailedCall(state);
    return false;
}

void ScriptState::DumpStack() {
    DumpScriptStack(State);
}

void ScriptState::FillScriptTable(const char* name, std::span<const ScriptFunction> functions) {
    if (!State) return;
    PushGlobal(State, name);
    if (!lua_istable(State, -1)) {
        // A global of another type could not take the functions either.
        lua_pop(State, 1);
        LogError("No global table `%s' for the functions", name);
        return;
    }
    for (const ScriptFunction& function : functions) {
        lua_pushstring(State, function.Name);
        lua_pushcfunction(State, function.Function);
        // A raw set, so a metatable on the table cannot intercept registration; an existing entry
        // of the same name is replaced.
        lua_rawset(State, -3);
    }
    lua_pop(State, 1);
}

void ScriptState::GetTableKeys(std::vector<String>& keys) {
    if (State) ZYL::GetTableKeys(State, keys);
}

void ScriptState::AppendToTable() {
    if (!State) return;
    // Pops the value on the top into the table just below it, at raw length plus one: with three
    // elements it becomes element 4.
    lua_rawseti(State, -2, static_cast<int>(lua_rawlen(State, -2)) + 1);
}

void InitScriptState() {
    ScriptState::Create();
    lua_State* state = MainScriptState.State;
    if (!state) return;
    // The registry entries keep the Game and SocialManager tables referenced, so the cached
    // addresses stay valid even if scripts reassign the globals.
    MainScriptState.RunFile("data/global.lua");
    PushGlobal(state, "Game");
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, "GameID");
    // A missing Game global gives a null address, which IsEngineTable never matches.
    ScriptState::GameTable = lua_topointer(state, -1);
    lua_pop(state, 1);
    PushGlobal(state, "SocialManager");
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, "SocialID");
    ScriptState::SocialManagerTable = lua_topointer(state, -1);
    lua_pop(state, 1);
}

void RegisterScriptTypes() {
    // Registration is what creates and initializes the state.
    InitScriptState();
    lua_State* state = MainScriptState.State;
    if (!state) return;
    lua_pushcfunction(state, GetTypeableType);
    SetGlobal(state, "GetTypeableType");

    const int top = lua_gettop(state);
    // CreateMeta is a script global; if it is missing the call fails and is reported, and the
    // restored top drops whatever it returned.
    PushGlobal(state, "CreateMeta");
    // The handle's address only tells the scripts that the engine is there.
    lua_pushlightuserdata(state, &MainScriptState);
    MainScriptState.Call(1);
    lua_settop(state, top);

    const std::span<const ScriptTable> tables = ScriptTables();
    // The first table is filled before the enum tables are created, and the rest after them.
    MainScriptState.FillScriptTable(tables[0].Name, tables[0].Functions());
    CreateEnumTables(state);
    for (const ScriptTable& table : tables.subspan(1))
        MainScriptState.FillScriptTable(table.Name, table.Functions());

    // The configuration table is applied last, after every function table exists.
    ApplyConfigTable(state);
}

} // namespace ZYL

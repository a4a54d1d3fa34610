// The Game's calls into the main script state: scripts.dat, InitializeGame, Game.StopUsingItem, the
// map's alert functions and the registry tables that lead the script tables to the Game.
#include "Engine/Game/Script/GameScriptBridge.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/Script/ScriptChunk.h"
#include "Engine/Game/Script/ScriptState.h"

extern "C" {
#include <lauxlib.h>
}

namespace ZYL {

namespace {

// Sets element 1 of the registry's table under `key`, when the data scripts made that table.
void SetRegistryTableEntry(lua_State* state, const char* key, void* value) {
    // lua_getfield pushes nil when the registry has no such key. Only a table gets the value, and
    // anything else is left untouched.
    lua_getfield(state, LUA_REGISTRYINDEX, key);
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, value);
        lua_rawseti(state, -2, 1);
    }
    // Pops whatever getfield pushed, table or not, so the stack stays balanced.
    lua_pop(state, 1);
}

} // namespace

void GameScriptBridge::RunCompiledFile(const String& path) {
    MainScriptState.RunCompiledFile(path);
}

// Calls a global with no arguments under a protected call. If the global is not a function,
// lua_pcall fails and the error is logged like any other.
void GameScriptBridge::CallGlobalFunction(const char* name) {
    lua_State* state = MainScriptState.State;
    if (!state) return;
    // The saved top is restored at the end, which also drops the error message left by a failed
    // call.
    const int top = lua_gettop(state);
    lua_getglobal(state, name);
    if (lua_pcall(state, 0, 0, 0) != LUA_OK) {
        MainScriptState.DumpStack();
        const char* message = lua_tostring(state, -1);
        // lua_tostring gives null for an error object that is neither a string nor a number, hence
        // the fallback text.
        const String text = message ? message : "(error object is not a string)";
        LogScriptError(state, "Error executing lua function `%s`:\n\n%s", name, text.c_str());
    }
    lua_settop(state, top);
}

void GameScriptBridge::CallMapFunction(const char* name, Scene* map, Scene* location) {
    lua_State* state = MainScriptState.State;
    if (!state) return;
    const int top = lua_gettop(state);
    lua_getglobal(state, name);
    // The map is always the first argument. The location is passed second only when it is
    // non-null, so the function receives one or two arguments.
    ScriptState::PushEntity(state, static_cast<Typeable*>(map));
    int count = 1;
    if (location) {
        ScriptState::PushEntity(state, static_cast<Typeable*>(location));
        ++count;
    }
    MainScriptState.Call(count);
    lua_settop(state, top);
}

void GameScriptBridge::CallStopUsingItem(Game* game) {
    lua_State* state = MainScriptState.State;
    if (!state) return;
    const int top = lua_gettop(state);
    lua_getglobal(state, "Game");
    // Nothing is called unless the global Game is a table. The field is pushed above that table,
    // and settop removes both.
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "StopUsingItem");
        // The Game is converted through Scene to Typeable, so the pointer passed to scripts is its
        // Typeable part.
        ScriptState::PushEntity(state, static_cast<Typeable*>(static_cast<Scene*>(game)));
        MainScriptState.Call(1);
    }
    lua_settop(state, top);
}

void GameScriptBridge::BindGameTables(Game* game, void* socialManager) {
    lua_State* state = MainScriptState.State;
    if (!state) return;
    // The Game is stored as its Typeable part, but the social manager pointer is stored as given.
    SetRegistryTableEntry(state, "GameID", static_cast<Typeable*>(static_cast<Scene*>(game)));
    SetRegistryTableEntry(state, "SocialID", socialManager);
}

void GameScriptBridge::CloseScriptState() {
    MainScriptState.Close();
}

std::string GameScriptBridge::ChunkHeader() const {
    return RunningChunkHeader();
}

} // namespace ZYL

// The script state as the Game sees it: running the compiled scripts, the calls the Game makes
// into the data scripts, and the binding of the script tables to the Game.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <string>

namespace ZYL {

class Game;
class Scene;

class IGameScripts {
public:
    virtual ~IGameScripts() = default;
    // Runs a precompiled chunk file ("scripts.dat") in the main state.
    virtual void RunCompiledFile(const String& path) = 0;
    // Calls a global function with no arguments as a protected call; an error or a missing
    // function is the fatal "Error executing lua function `%s`:\n\n%s".
    virtual void CallGlobalFunction(const char* name) = 0;
    // Calls a global function of the journal's map (`ClearMapAlerts`, `ShowMapAlert`) with the map
    // scene and, when given, a location, as a protected call; an error is fatal.
    virtual void CallMapFunction(const char* name, Scene* map, Scene* location) = 0;
    // Calls `Game.StopUsingItem` with the Game as its argument, as a protected call.
    virtual void CallStopUsingItem(Game* game) = 0;
    // Points element 1 of the registry's "GameID" table at the Game and of "SocialID" at the
    // social manager.
    virtual void BindGameTables(Game* game, void* socialManager) = 0;
    // Closes the main state at the exit; handlers run afterwards do nothing.
    virtual void CloseScriptState() = 0;
    // The header the running Lua writes in front of a precompiled chunk.
    virtual std::string ChunkHeader() const = 0;
};

// Set at start-up by the script layer; null until then (the calls then do nothing).
void SetGameScripts(IGameScripts* scripts);
IGameScripts* GetGameScripts();

} // namespace ZYL

// The main script state behind the Game's calls into the data scripts.
#pragma once

#include "Engine/Game/GameScripts.h"

namespace ZYL {

class GameScriptBridge final : public IGameScripts {
public:
    void RunCompiledFile(const String& path) override;
    void CallGlobalFunction(const char* name) override;
    void CallMapFunction(const char* name, Scene* map, Scene* location) override;
    void CallStopUsingItem(Game* game) override;
    void BindGameTables(Game* game, void* socialManager) override;
    void CloseScriptState() override;
    std::string ChunkHeader() const override;
};

} // namespace ZYL

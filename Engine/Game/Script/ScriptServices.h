// The main script state behind the seams that reach it: the object model's script host and the
// start-up spine's script interface.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"
#include "Engine/Scene/Model/ScriptHost.h"

#include <memory>

namespace ZYL {

// Handlers of the object model run in the main script state.
class MainScriptHost final : public IScriptHost {
public:
    void CompileCodePiece(std::string_view source, ScriptCode& out) override;
    bool RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) override;
    std::optional<bool> AskCode(Scriptable* self, const ScriptCode& code, const Property& arg) override;
};

// Start-up's script interface: registration, and text from the debug-console channel. While it
// lives the object model's handlers run in the main state; it closes the state if the Game's
// exit has not.
class MainScripts final : public IAppScripts {
public:
    MainScripts();
    ~MainScripts() override;
    void RegisterScriptTypes() override;
    void RunText(const std::string& text) override;

private:
    MainScriptHost host;
};

std::unique_ptr<IAppScripts> MakeMainScripts();

} // namespace ZYL

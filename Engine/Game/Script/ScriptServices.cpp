// The main script state behind the object model's script host and the spine's script interface.
#include "Engine/Game/Script/ScriptServices.h"

#include "Engine/Game/Script/ScriptState.h"

namespace ZYL {

void MainScriptHost::CompileCodePiece(std::string_view source, ScriptCode& out) {
    MainScriptState.CompileCodePiece(source, out);
}

bool MainScriptHost::RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) {
    return MainScriptState.RunCode(self, code, arg);
}

std::optional<bool> MainScriptHost::AskCode(Scriptable* self, const ScriptCode& code, const Property& arg) {
    return MainScriptState.AskCode(self, code, arg);
}

MainScripts::MainScripts() {
    // From construction on, the object model's handlers compile and run in MainScriptState.
    SetScriptHost(&host);
}

MainScripts::~MainScripts() {
    // The host is cleared only if it is still this one, so a host installed later is left alone;
    // Close does nothing if the state is already closed.
    if (GetScriptHost() == &host) SetScriptHost(nullptr);
    MainScriptState.Close();
}

void MainScripts::RegisterScriptTypes() {
    // Qualified to reach the free function rather than this member.
    ZYL::RegisterScriptTypes();
}

void MainScripts::RunText(const std::string& text) {
    MainScriptState.RunText(text);
}

std::unique_ptr<IAppScripts> MakeMainScripts() {
    return std::make_unique<MainScripts>();
}

} // namespace ZYL

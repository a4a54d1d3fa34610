// The script state as the object model sees it: compiling handler source and running handlers.
#pragma once

#include "Engine/Scene/Model/SceneTypes.h"

#include <optional>
#include <string_view>

namespace ZYL {

class Property;
class Scriptable;

class IScriptHost {
public:
    virtual ~IScriptHost() = default;
    // Compiles handler source; the function it yields is stored in out.ByteCode.
    virtual void CompileCodePiece(std::string_view source, ScriptCode& out) = 0;
    // Runs the code with `self` as `this` and `arg` as its one argument. The code is read only
    // before the chunk starts, so a handler may change the handler list its code came from.
    virtual bool RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) = 0;
    // Runs the code like RunCode and returns its answer as a boolean; nothing when the code left
    // no value or nil.
    virtual std::optional<bool> AskCode(Scriptable* self, const ScriptCode& code, const Property& arg) = 0;
};

// Set at start-up by the game layer; null until then (handlers then do nothing).
void SetScriptHost(IScriptHost* host);
IScriptHost* GetScriptHost();

} // namespace ZYL

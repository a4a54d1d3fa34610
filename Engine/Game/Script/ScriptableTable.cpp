// The script table Scriptable: functions that work on any scriptable entity.
#include "Engine/Game/Script/Binding.h"
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

namespace {

// RunEventHandler(this, owner, event, value): runs the owner's handler for the event with a chosen
// `this`, and returns everything left on the stack (the four arguments, then the handler's results).
int RunEventHandler(lua_State* state) {
    ScriptState::EnterScriptFunction(state);
    Scriptable* self = Binding::GetEntity<Scriptable>(state, 1);
    const Scriptable* owner = Binding::GetEntity<Scriptable>(state, 2);
    // Read as a copy: converting in place would turn a numeric event name into a string, and the
    // arguments go back to the caller as they came.
    const String event = lua_isnil(state, 3) ? String() : ScriptState::GetString(state, 3);
    const Property value = ScriptState::GetProperty(state, 4);
    const EventHandler* handler = owner ? owner->FindEventHandler(event.c_str()) : nullptr;
    if (handler) ScriptState::RunCodeOn(state, self, handler->Code, value);
    ScriptState::LeaveScriptFunction(nullptr);
    return lua_gettop(state);
}

constexpr ScriptFunction ScriptableFunctions[] = {
    Bind<"GetCType", +[](Scriptable& self) { return TypeTagToString(self.GetTypeTag()); }>(),
    Bind<"GetFlags", &Scriptable::GetFlags>(),
    Bind<"SetName", &Scriptable::SetName>(),
    Bind<"GetName", &Scriptable::GetName>(),
    Bind<"SetClass", +[](Scriptable& self, Scriptable* newClass) { self.SetClass(newClass); }>(),
    Bind<"GetClass", &Scriptable::GetClass>(),
    Bind<"Is", &Scriptable::Is>(),
    Bind<"GetType", &Scriptable::GetType>(),
    Bind<"GetPath", &Scriptable::GetPath>(),
    Bind<"SetTimer", &Scriptable::SetTimer>(),
    Bind<"GetTimer", &Scriptable::GetTimer>(),
    Bind<"ClearParticles", &Scriptable::ClearParticles>(),
    Bind<"ClearParticlesType", &Scriptable::ClearParticlesType>(),
    Bind<"SetDirty", &Scriptable::SetDirty>(),
    Bind<"CallEvent", &Scriptable::CallEvent>(),
    Bind<"CallEventIfPresent", &Scriptable::CallEventIfPresent>(),
    Bind<"ExecuteEvent",
         +[](Scriptable& self, const char* event, Property value) { self.ExecuteEvent(event, value); }>(),
    Bind<"HasEventHandler", &Scriptable::HasEventHandler>(),
    Bind<"GetEventHandlersNames",
         +[](Scriptable& self, bool ownOnly) {
             std::vector<Symbol> names;
             self.GetEventHandlers(names, ownOnly);
             return names;
         }>(),
    Bind<"AddEventHandlerCompiled", &Scriptable::AddEventHandlerCompiled>(),
    Bind<"AddEventHandler", &Scriptable::AddEventHandler>(),
    Bind<"SetProperty", &Scriptable::SetProperty>(),
    // Scripts ask for the same few names over and over: each string's name is worked out once.
    Bind<"GetProperty", +[](const Scriptable& self, const PropertyName& name) -> const Property& {
        return self.GetProperty(name);
    }>(),
    Bind<"SetTrue", &Scriptable::SetTrue>(),
    Bind<"SetFalse", &Scriptable::SetFalse>(),
    Bind<"SwapTrueFalse", &Scriptable::SwapTrueFalse>(),
    Bind<"ExecuteQuestionEvent", &Scriptable::ExecuteQuestionEvent>(),
    Bind<"ExecuteCodeInThread",
         +[](Scriptable& self, ScriptCode code, Property value) {
             self.ExecuteCodeInThread(code, value);
             return true;
         }>(),
    {"RunEventHandler", RunEventHandler},
};

} // namespace

std::span<const ScriptFunction> ScriptableScriptFunctions() {
    return ScriptableFunctions;
}

} // namespace ZYL

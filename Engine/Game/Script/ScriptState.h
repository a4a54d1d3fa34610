// Folder Game/Script: the Lua state, converters, binding, enum and function tables.
// Includes the Game, Scene and Foundation.
// The game's script state: the main Lua state and its set-up, running files, text and handler code
// as protected calls, the stack dump of error reports, and the converters between Lua values and
// engine values that every script function and handler run goes through.
#pragma once

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/SceneTypes.h"
#include "Engine/Scene/Model/Typeable.h"

extern "C" {
#include <lua.h>
}

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ZYL {

class Scriptable;
class Typeable;

// One entry of a script function table.
struct ScriptFunction {
    const char* Name;
    lua_CFunction Function;
};

// How a text names an entity for one function table (a path, a task-list id path, ...).
using EntityFinder = Typeable* (*)(const char* text);
// The path finder of the Scriptable, Object, Scene and Game tables.
Typeable* FindEntityByPath(const char* text);

using StringMap = std::map<String, String>;

class ScriptState {
public:
    lua_State* State = nullptr;

    // Makes the main state with its libraries and stores it in MainScriptState.
    static void Create();
    // Closes the state; handlers run afterwards do nothing.
    void Close();

    // Compiles and runs a script file; "Error compiling script `%s`:\n%s" when it fails.
    void RunFile(const String& path);
    // Runs a precompiled (or source) chunk file such as "scripts.dat".
    void RunCompiledFile(const String& path);
    // Compiles and runs text, as the debug-console channel hands it over.
    void RunText(const String& text);
    // Runs the source once; the Lua function it leaves becomes the code's ByteCode.
    void CompileCodePiece(std::string_view source, ScriptCode& code);
    // Runs a handler with `self` as `this` and `arg` as its argument; the stack is left as it was.
    bool RunCode(Scriptable* self, const ScriptCode& code, const Property& arg);
    // RunCode for a question: the handler's last result as a boolean, nothing for none or nil.
    std::optional<bool> AskCode(Scriptable* self, const ScriptCode& code, const Property& arg);
    // Loads a handler's chunk onto `state` as a function ready to be called; on failure the message
    // is left on the top instead.
    static bool LoadCode(lua_State* state, const ScriptCode& code);
    // Loads the code on `state` and calls it with `self` and `arg`; what it returns stays on the
    // stack. A chunk that does not load is reported like a failed call.
    static bool RunCodeOn(lua_State* state, Scriptable* self, const ScriptCode& code, const Property& arg);
    // Protected call of the function below the `argumentCount` values on the top; its results stay
    // on the stack. A failure dumps the stacks and is the fatal "Error executing code in thread".
    bool Call(int argumentCount);
    // The same on any state (a coroutine that runs a script function), reported for the main state.
    static bool CallOn(lua_State* state, int argumentCount);
    void DumpStack();
    // Stores the functions in the global table `name`, which the data scripts must have made.
    void FillScriptTable(const char* name, std::span<const ScriptFunction> functions);
    // Appends the string keys of the table on the top; the stack is left as it was.
    void GetTableKeys(std::vector<String>& keys);
    // Moves the top value to index length + 1 of the table just below it.
    void AppendToTable();

    // The frame of a script function: marks the running state on entry, clears it on exit and,
    // when the call failed, names the function in a warning. Every bound call pays them, so they
    // are plain stores in line.
    static void EnterScriptFunction(lua_State* state) {
        if (!CurrentScriptState) CurrentScriptState = state;
    }
    static void LeaveScriptFunction(const char* failedFunction) {
        CurrentScriptState = nullptr;
        if (failedFunction) WarnFailedFunction(failedFunction);
    }

    // Argument count and `this`. Null when the count is wrong (warned) or `this` cannot be used.
    // The common case, the right count and `this` the address of a live entity, is decided in
    // line; everything else, and every report, takes the general path. lua_touserdata also gives
    // a full userdata's block, but Lua owns that memory, so it is never a live entity's address.
    static Typeable* CheckArgs(lua_State* state, int wanted, EntityFinder finder) {
        if (lua_gettop(state) == wanted) [[likely]]
            if (Typeable* entity = FindLiveTypeable(lua_touserdata(state, 1))) [[likely]]
                return entity;
        return CheckArgsInFull(state, wanted, wanted, false, finder);
    }
    static Typeable* CheckArgsRange(lua_State* state, int minimum, int maximum, EntityFinder finder) {
        return CheckArgsInFull(state, minimum, maximum, true, finder);
    }
    // The entity a value names: a light userdata, the Game or SocialManager table, or a text for
    // the finder. Nil gives null. `reported` tells whether a failure was already reported.
    static Typeable* GetThis(lua_State* state, int index, EntityFinder finder, bool* reported = nullptr);

    // Converters: a value of a type they do not take warns and gives the neutral value.
    // A string or a number gives its text (a number is turned into text in place); nil gives null.
    static const char* GetCString(lua_State* state, int index, size_t* length = nullptr) {
        if (const char* text = lua_tolstring(state, index, length)) return text;
        return GetCStringOfOther(state, index);
    }
    static String GetString(lua_State* state, int index);
    // The text as GetCString reads it, as a property name. Names are kept in a table of 256 slots
    // chosen by the strings' addresses, a string met later taking the slot of one that shares it
    // (each string kept alive while its name is, so no other string takes its address), so a
    // script asking for one name again and again has it worked out once.
    // The name stays valid until the next call: one name argument per function.
    static const PropertyName& GetPropertyName(lua_State* state, int index) {
        const char* text = lua_tolstring(state, index, nullptr);
        if (text) {
            const NamedString& named = namedStrings[NamedStringSlot(text)];
            if (named.Text == text && named.Name.IsSymbol()) return named.Name;
        }
        return NamePropertyString(state, index, text);
    }
    // Makes the table that keeps those strings alive on a new state; forgets every name.
    static void ResetPropertyNames(lua_State* state);
    static Symbol GetSymbol(lua_State* state, int index);
    static int32_t GetInteger(lua_State* state, int index);
    static uint64_t GetUnsigned64(lua_State* state, int index);
    // An integer whose sign counts: a number at or above 0 reads as GetUnsigned64 reads it; a
    // negative one keeps its sign, its size rounded as above and held at 2^32 - 1.
    static int64_t GetSignedAmount(lua_State* state, int index);
    static double GetNumber(lua_State* state, int index);
    static float GetFloat(lua_State* state, int index);
    static bool GetBool(lua_State* state, int index);
    static Point GetPoint(lua_State* state, int index);
    static Color GetColor(lua_State* state, int index);
    static Rect GetRect(lua_State* state, int index);
    static Property GetProperty(lua_State* state, int index);
    static ScriptCode GetScriptCode(lua_State* state, int index);
    static StringMap GetStringMap(lua_State* state, int index);

    // Pushers: exactly one value each.
    static void PushBool(lua_State* state, bool value);
    static void PushNumber(lua_State* state, double value);
    static void PushString(lua_State* state, const char* text);
    static void PushString(lua_State* state, std::string_view text);
    static void PushEntity(lua_State* state, const Typeable* entity);
    static void PushPoint(lua_State* state, Point point);
    static void PushColor(lua_State* state, Color color);
    static void PushRect(lua_State* state, Rect rect);
    // Numbers and bools, the usual property values, are pushed in line.
    static void PushProperty(lua_State* state, const Property& property) {
        if (property.GetType() == PROPERTY_NUMBER)
            lua_pushnumber(state, property.GetNumber());
        else if (property.GetType() == PROPERTY_BOOL)
            lua_pushboolean(state, property.GetBool());
        else
            PushOtherProperty(state, property);
    }
    // 64 characters "0"/"1", bit 0 first.
    static void PushBits(lua_State* state, uint64_t bits);

    // Identities (lua_topointer) of the global tables Game and SocialManager, taken once at
    // initialisation; a table argument with one of them stands for the engine object in its [1].
    static const void* GameTable;
    static const void* SocialManagerTable;

    // Rounds to the nearest integer, ties to even, and keeps the low 32 bits; 0 for NaN and infinities.
    static int32_t RoundToInt32(double number);

private:
    static void WarnFailedFunction(const char* function);
    static Typeable* CheckArgsInFull(lua_State* state, int minimum, int maximum, bool range,
                                     EntityFinder finder);
    static const char* GetCStringOfOther(lua_State* state, int index);

    struct NamedString {
        const char* Text = nullptr;
        PropertyName Name;
        // InternedStringCount when a name without a symbol was made: it may have one once this moves.
        size_t InternedCount = 0;
    };
    static constexpr size_t NamedStringSlots = 256;
    // Slot i's string is element i + 1 of the registry table keyed by the array's address.
    static std::array<NamedString, NamedStringSlots> namedStrings;
    static size_t NamedStringSlot(const char* text) {
        // Lua's strings are separate blocks of at least 32 bytes, so bits from 4 up tell them apart.
        return (reinterpret_cast<uintptr_t>(text) >> 4) & (NamedStringSlots - 1);
    }
    static const PropertyName& NamePropertyString(lua_State* state, int index, const char* text);
    static void PushOtherProperty(lua_State* state, const Property& property);
};

// The main handle, made once at start-up.
extern ScriptState MainScriptState;

// ScriptState::Create, "data/global.lua", and the registry entries of the Game and SocialManager tables.
void InitScriptState();
// The whole start-up registration: functions, enum tables, CreateMeta and the Config pass.
void RegisterScriptTypes();

} // namespace ZYL

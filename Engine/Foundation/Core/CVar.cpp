// The console-variable registry, value conversions, DefineCVar and the Config table.
#include "Engine/Foundation/Core/CVar.h"

#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Strings.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstring>

namespace ZYL {

namespace {

// The registry is a vector created on first use behind a pointer, so FreeCVarRegistry can delete
// it and reset the pointer, and the next CVarBase constructor then starts a fresh one. Every
// CVarBase constructor goes through here, including those of the globals at the end of this file.
std::vector<CVarBase*>*& Registry() {
    static std::vector<CVarBase*>* registry = nullptr;
    return registry;
}

// Never destroyed: the variables it records live until the process ends.
std::vector<CVarBase*>& DefinedCVars() {
    static auto* defined = new std::vector<CVarBase*>();
    return *defined;
}

// Also true for a string that converts to a number, so "12" from a script reads as 12 in the
// numeric Read overloads.
bool IsNumeric(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TNUMBER || lua_isnumber(state, index);
}

} // namespace

// Keeps the name pointer as given, without copying it, and appends this object to the registry,
// creating the registry on first use; registration order is construction order.
CVarBase::CVarBase(const char* name) : name(name) {
    if (!Registry()) Registry() = new std::vector<CVarBase*>();
    Registry()->push_back(this);
}

// A null name or a missing registry gives null; with two variables of the same name, only the
// first registered is ever found.
CVarBase* FindCVar(const char* name) {
    if (!Registry() || !name) return nullptr;
    for (CVarBase* variable : *Registry())
        if (std::strcmp(variable->GetName(), name) == 0) return variable;
    return nullptr;
}

// Returns a shared empty vector when nothing is registered or after FreeCVarRegistry, so callers
// can always iterate the result.
const std::vector<CVarBase*>& RegisteredCVars() {
    static const std::vector<CVarBase*> none;
    return Registry() ? *Registry() : none;
}

void FreeCVarRegistry() {
    delete Registry();
    Registry() = nullptr;
}

namespace CVarValue {

// Each value type maps to its own fixed id; CVar::GetTypeId picks the overload by the type of its
// value.
int TypeId(bool) {
    return 1;
}
int TypeId(uint8_t) {
    return 7;
}
int TypeId(int) {
    return 10;
}
int TypeId(float) {
    return 12;
}
int TypeId(double) {
    return 13;
}
int TypeId(uint64_t) {
    return 23;
}
int TypeId(const std::string&) {
    return -1;
}

namespace {
// Rounds as the script converters do.
int32_t RoundToInt(lua_Number number) {
    // Rounds to the nearest with ties to even and keeps the low 32 bits: 2.5 gives 2, 3.5 gives 4
    // and 4294967297.0 gives 1; NaN and infinities give 0.
    return RoundScriptNumber(number);
}
} // namespace

void Read(lua_State* state, int index, bool& out) {
    // Only a real boolean is read; a number or a string warns and leaves out unchanged.
    if (lua_type(state, index) == LUA_TBOOLEAN)
        out = lua_toboolean(state, index) != 0;
    else
        WarnArgumentType(state, index, "bool");
}
void Read(lua_State* state, int index, uint8_t& out) {
    if (IsNumeric(state, index))
        out = static_cast<uint8_t>(RoundToInt(lua_tonumber(state, index)));
    else
        WarnArgumentType(state, index, "integer number");
}
void Read(lua_State* state, int index, int& out) {
    if (IsNumeric(state, index))
        out = RoundToInt(lua_tonumber(state, index));
    else
        WarnArgumentType(state, index, "integer number");
}
void Read(lua_State* state, int index, float& out) {
    if (IsNumeric(state, index))
        out = static_cast<float>(lua_tonumber(state, index));
    else
        WarnArgumentType(state, index, "number");
}
void Read(lua_State* state, int index, double& out) {
    if (IsNumeric(state, index))
        out = lua_tonumber(state, index);
    else
        WarnArgumentType(state, index, "number");
}
void Read(lua_State* state, int index, uint64_t& out) {
    if (IsNumeric(state, index))
        out = static_cast<uint32_t>(RoundToInt(lua_tonumber(state, index)));
    else
        WarnArgumentType(state, index, "integer number");
}
void Read(lua_State* state, int index, std::string& out) {
    const int type = lua_type(state, index);
    // A number is accepted as well; lua_tolstring then converts that stack slot to a string in
    // place.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        out.assign(text, length);
    } else {
        WarnArgumentType(state, index, "string");
    }
}

void Push(lua_State* state, bool value) {
    lua_pushboolean(state, value);
}
void Push(lua_State* state, uint8_t value) {
    lua_pushnumber(state, value);
}
void Push(lua_State* state, int value) {
    lua_pushnumber(state, value);
}
void Push(lua_State* state, float value) {
    lua_pushnumber(state, value);
}
void Push(lua_State* state, double value) {
    lua_pushnumber(state, value);
}
void Push(lua_State* state, uint64_t value) {
    char bits[64];
    for (int i = 0; i < 64; ++i)
        bits[i] = (value >> i) & 1 ? '1' : '0';
    lua_pushlstring(state, bits, sizeof bits);
}
void Push(lua_State* state, const std::string& value) {
    lua_pushlstring(state, value.data(), value.size());
}

bool IsTrue(bool value) {
    return value;
}
bool IsTrue(uint8_t value) {
    return value != 0;
}
bool IsTrue(int value) {
    return value != 0;
}
bool IsTrue(float value) {
    return value != 0.0f;
}
bool IsTrue(double value) {
    return value != 0.0;
}
bool IsTrue(uint64_t value) {
    return value != 0;
}
bool IsTrue(const std::string& value) {
    // The length test spares the lowercase copy for other strings; "True" and "TRUE" count as
    // true, while "1" and "yes" do not.
    return value.size() == 4 && ToLowerCopy(value) == "true";
}

std::string ToString(bool value) {
    return value ? "true" : "false";
}
std::string ToString(uint8_t value) {
    // The cast matches %u, since a uint8_t passed through varargs would arrive as an int.
    return FormatPrintf("%u", static_cast<unsigned>(value));
}
std::string ToString(int value) {
    return FormatPrintf("%i", value);
}
std::string ToString(float value) {
    return FormatPrintf("%g", static_cast<double>(value));
}
std::string ToString(double value) {
    return FormatPrintf("%g", value);
}
std::string ToString(uint64_t value) {
    return FormatPrintf("%llu", static_cast<unsigned long long>(value));
}
std::string ToString(const std::string& value) {
    return value;
}

} // namespace CVarValue

int DefineCVar(lua_State* state) {
    // A name or type that is not text cannot name a variable: warn and define nothing.
    if (!lua_isstring(state, 1) || !lua_isstring(state, 2)) {
        LogWarning("DefineCVar needs a name and a type name as text");
        return 0;
    }
    // Numbers pass the check above too and are read here as their text.
    const std::string type = lua_tostring(state, 2);
    // Only these four type names can be defined from script; uint8_t, double and uint64_t
    // variables exist only in code.
    if (type != "bool" && type != "int" && type != "float" && type != "string") {
        LogError("Invalid CVar type '%s'!", type.c_str());
        return 0;
    }
    // The name must outlive the variable, which lives until the process ends.
    const char* name = strdup(lua_tostring(state, 1));
    CVarBase* variable = nullptr;
    if (type == "bool") {
        // Every variable made here has access class 1, so IsConfigSettable is false for it and
        // ApplyConfigTable warns if Config names it. A missing default gives false.
        variable = new CVar<bool, 1>(name, lua_toboolean(state, 3) != 0);
    } else if (type == "int") {
        // A default that is not numeric gives 0; a numeric one rounds as RoundScriptNumber does.
        variable =
            new CVar<int, 1>(name, lua_isnumber(state, 3) ? RoundScriptNumber(lua_tonumber(state, 3)) : 0);
    } else if (type == "float") {
        variable = new CVar<float, 1>(
            name, lua_isnumber(state, 3) ? static_cast<float>(lua_tonumber(state, 3)) : 0.0f);
    } else {
        // Numbers count as text here too, so a default of 5 becomes "5"; any other value gives an
        // empty string.
        const char* text = lua_isstring(state, 3) ? lua_tostring(state, 3) : nullptr;
        variable = new CVar<std::string, 1>(name, text ? text : "");
    }
    // Defining a name that is already registered adds a second entry that FindCVar never returns,
    // since the first match wins.
    DefinedCVars().push_back(variable);
    return 0;
}

void ApplyConfigTable(lua_State* state) {
    // Raw reads: a metamethod that raises would unwind through this frame's strings.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(state, "Config");
    lua_rawget(state, -2);
    // Drops the globals table so Config sits on top, where GetTableKeys and the reads below expect
    // it; if Config is not a table, no keys are found.
    lua_remove(state, -2);
    std::vector<std::string> keys;
    GetTableKeys(state, keys);
    for (const std::string& key : keys) {
        CVarBase* variable = FindCVar(key.c_str());
        // Only access class 0 variables take values from Config; unknown names and variables of
        // any other class warn.
        if (variable && variable->IsConfigSettable()) {
            lua_pushlstring(state, key.data(), key.size());
            lua_rawget(state, -2);
            // SetFromScript reads the value at -1 and runs the variable's ChangeCallback, if any,
            // before storing it.
            variable->SetFromScript(state, -1);
            lua_pop(state, 1);
        } else {
            LogWarning("Invalid CVar '%s' in config.lua!", key.c_str());
        }
    }
    // Pops Config, or the nil in its place, leaving the stack as it was on entry.
    lua_pop(state, 1);
}

// Defined in code, in registration order.
CVar<float, 2> cvMinVisibleRectHeight("cvMinVisibleRectHeight", 768.0f);
CVar<float, 2> cvMinVisibleRectWidth("cvMinVisibleRectWidth", 1024.0f);
CVar<bool, 1> cvShowHandledEvents("cvShowHandledEvents", false);
CVar<bool, 2> cvHaveLQMovies("cvHaveLQMovies", false);
CVar<int, 2> cvRendererMaxQuads("cvRendererMaxQuads", 100);
// Access class 0 variables such as this one are the only ones that config.lua's Config table can
// set.
CVar<bool, 0> cvNoSystemLanguage("cvNoSystemLanguage", false);
CVar<bool, 0> cvSaveOnChangeLocation("cvSaveOnChangeLocation", true);
CVar<std::string, 2> cvPublisherName("cvPublisherName", "Kestrin");
CVar<bool, 2> cvShowAllHintable("cvShowAllHintable", false);
CVar<uint64_t, 2> cvMaximumMemoryRequirement("cvMaximumMemoryRequirement", 1073741824ull);
CVar<bool, 2> cvAllowUsedItemOnMouseUp("cvAllowUsedItemOnMouseUp", false);
CVar<int, 2> cvMaximumTextureCommandProcessingTimeMS("cvMaximumTextureCommandProcessingTimeMS", 20);
CVar<uint64_t, 2> cvInitialSerializationOutputStringBufferSize("cvInitialSerializationOutputStringBufferSize",
                                                               786432ull);
CVar<uint64_t, 2> cvMinimumMemoryRequirement("cvMinimumMemoryRequirement", 268435456ull);
CVar<float, 2> cvMusicFadeTime("cvMusicFadeTime", 1.0f);
CVar<float, 2> cvMinVisibleRectX("cvMinVisibleRectX", 176.0f);
CVar<std::string, 0> cvDefaultLanguage("cvDefaultLanguage", "en");
CVar<bool, 2> cvDebugClickedObjects("cvDebugClickedObjects", false);
CVar<int, 1> cvGameVersion("cvGameVersion", 2);
CVar<int, 0> cvInstancingType("cvInstancingType", 0);
CVar<bool, 2> cvShowFPS("cvShowFPS", false);
CVar<int, 0> cvForcedWindowHeight("cvForcedWindowHeight", 0);
CVar<bool, 2> cvCheckDeserializationType("cvCheckDeserializationType", false);
CVar<bool, 0> cvDisablePauseScreen("cvDisablePauseScreen", false);
CVar<int, 2> cvRendererMaxInstances("cvRendererMaxInstances", 100);
CVar<bool, 2> cvMoveCursorWhenMouseUpOnTablets("cvMoveCursorWhenMouseUpOnTablets", true);
CVar<float, 2> cvMinVisibleRectY("cvMinVisibleRectY", 0.0f);
CVar<int, 2> cvSyncAchievementsDirection("cvSyncAchievementsDirection", 2);
CVar<bool, 2> cvVSync("cvVSync", true);
CVar<std::string, 2> cvGameName("cvGameName", "Meridel");
CVar<bool, 2> cvForceIsTablet("cvForceIsTablet", false);
CVar<int, 0> cvNPOTSupport("cvNPOTSupport", 0);
CVar<std::string, 2> cvShortGameName("cvShortGameName", "Meridel");
CVar<bool, 2> cvShowClickedObjects("cvShowClickedObjects", false);
CVar<uint8_t, 2> cvPixelPickingAlphaThreshold("cvPixelPickingAlphaThreshold", 8);
CVar<bool, 2> cvForceIsNoQuit("cvForceIsNoQuit", false);
CVar<uint64_t, 1> cvSceneMemoryLimit("cvSceneMemoryLimit", 0);
CVar<int, 2> cvRendererMaxInstancesTypes("cvRendererMaxInstancesTypes", 4);
CVar<int, 0> cvForcedWindowWidth("cvForcedWindowWidth", 0);
CVar<double, 2> cvEmulatedResolutionY("cvEmulatedResolutionY", 768.0);
CVar<double, 2> cvEmulatedResolutionX("cvEmulatedResolutionX", 1366.0);
CVar<double, 0> cvScaledPPSArea("cvScaledPPSArea", 10000.0);
// The key that scrambles "data/socials.json" as 32 hex digits. Every byte has its high bit set, and
// the first three turn a UTF-8 byte-order mark into ",%N", so plain text never reads as JSON.
CVar<std::string, 0> cvSocialsKey("cvSocialsKey", "c39ef184b6d9aa8fe597ccb281fad49b");

} // namespace ZYL

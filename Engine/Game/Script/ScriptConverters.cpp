// Conversions between Lua values and engine values: the frame of a script function, the count
// test, `this` and entity resolution, the argument converters and the result pushers. None of
// them calls anything that can raise a Lua error.
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Script/Binding.h"
#include "Engine/Game/Script/ScriptChunk.h"
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

extern "C" {
#include <lauxlib.h>
}

#include <cmath>

namespace ZYL {

namespace {

// Wanted-type texts for WarnArgumentType: the first when GetThis gets a value that cannot name an
// entity, the second when GetProperty gets a value of no property type.
constexpr const char* EntityWantedType = "userdata or Game table";
constexpr const char* PropertyWantedType = "property (number, string, table, bool, userdata, nil)";

// lua_isnumber also accepts strings that convert to numbers, so every numeric converter here takes
// "3" as 3.
bool IsNumeric(lua_State* state, int index) {
    return lua_isnumber(state, index) != 0;
}

// Numbers count as text because lua_tolstring converts them; booleans, tables and nil do not.
bool IsText(lua_State* state, int index) {
    const int type = lua_type(state, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// The text of a string or number without turning a number on the stack into a string.
String CopyText(lua_State* state, int index) {
    // The copy is converted, not the original, because lua_tolstring turns a number slot into a
    // string in place, which would change the caller's value and confuse lua_next when the slot is
    // a key.
    lua_pushvalue(state, index);
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    String copy(text ? text : "", text ? length : 0);
    lua_pop(state, 1);
    return copy;
}

// The table index must be absolute because the pushed element shifts relative indices. A missing
// or non-numeric element reads as 0, since lua_tonumber gives 0 for it.
float ElementAsFloat(lua_State* state, int table, int element) {
    lua_rawgeti(state, table, element);
    const float value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}

// A light userdata checked against the live entities.
Typeable* LiveEntity(lua_State* state, int index, void* address, bool* reported) {
    // A null address gives null without a report, so CheckArgsInFull still logs its own `this`
    // error.
    if (!address) return nullptr;
    Typeable* entity = FindLiveTypeable(address);
    if (!entity) {
        LogScriptWarning(state, "Argument %i names an entity that no longer exists", index);
        if (reported) *reported = true;
    }
    return entity;
}

bool IsEngineTable(lua_State* state, int index) {
    // Identity is the table's address, compared with the addresses InitScriptState cached; a table
    // with the same contents but another address does not match.
    const void* identity = lua_topointer(state, index);
    return identity && (identity == ScriptState::GameTable || identity == ScriptState::SocialManagerTable);
}

} // namespace

// A null text searches with an empty view rather than being refused.
Typeable* FindEntityByPath(const char* text) {
    return FindScriptable(text ? std::string_view(text) : std::string_view());
}

int32_t ScriptState::RoundToInt32(double number) {
    return RoundScriptNumber(number);
}

void Binding::WarnNotOfClass(lua_State* state, int index, const char* className) {
    LogScriptWarning(state, "Argument %i is not of class %s", index, className);
}

void ScriptState::WarnFailedFunction(const char* function) {
    LogWarning("    in call to function %s", function);
}

Typeable* ScriptState::CheckArgsInFull(lua_State* state, int minimum, int maximum, bool range,
                                       EntityFinder finder) {
    // Every argument counts, `this` included. With minimum 2 and maximum 3, four arguments log
    // "Too much arguments (wanted 2-3, got 4)!" and yield null; without range only the minimum is
    // printed, even for too many.
    const int count = lua_gettop(state);
    if (count < minimum || count > maximum) {
        const char* problem = count < minimum ? "Not enough" : "Too much";
        if (range)
            LogWarning("%s arguments (wanted %i-%i, got %i)!", problem, minimum, maximum, count);
        else
            LogWarning("%s arguments (wanted %i, got %i)!", problem, minimum, count);
        return nullptr;
    }
    bool reported = false;
    Typeable* self = GetThis(state, 1, finder, &reported);
    // Only a nil `this` reaches here unreported; a stale entity, unknown path or wrong type has
    // already logged.
    if (!self && !reported) LogScriptError(state, "`this` is null!");
    return self;
}

Typeable* ScriptState::GetThis(lua_State* state, int index, EntityFinder finder, bool* reported) {
    if (reported) *reported = false;
    switch (lua_type(state, index)) {
    case LUA_TNIL:
        return nullptr;
    case LUA_TLIGHTUSERDATA:
        return LiveEntity(state, index, lua_touserdata(state, index), reported);
    case LUA_TSTRING: {
        const char* text = lua_tostring(state, index);
        // With no finder, as GetTypeableType passes, any string fails with the not-found error.
        Typeable* found = finder ? finder(text) : nullptr;
        if (!found) {
            LogError("Could not find object `%s`", text);
            if (reported) *reported = true;
        }
        return found;
    }
    case LUA_TTABLE:
        // The Game and SocialManager tables carry their engine object in element [1].
        if (IsEngineTable(state, index)) {
            lua_rawgeti(state, index, 1);
            void* address = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
            lua_pop(state, 1);
            return LiveEntity(state, index, address, reported);
        }
        [[fallthrough]];
    default:
        WarnArgumentType(state, index, EntityWantedType);
        LogError("");
        if (reported) *reported = true;
        return nullptr;
    }
}

// Cache of property names indexed by NamedStringSlot of the text; each slot keeps the text
// pointer, the built name and the interned-string count at build time.
std::array<ScriptState::NamedString, ScriptState::NamedStringSlots> ScriptState::namedStrings;

void ScriptState::ResetPropertyNames(lua_State* state) {
    // Clearing comes first, so Close (null state) still forgets every cached name; the registry
    // table, keyed by the cache's address, is made only for a live state.
    namedStrings.fill({});
    if (!state) return;
    lua_createtable(state, int(NamedStringSlots), 0);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &namedStrings);
}

const PropertyName& ScriptState::NamePropertyString(lua_State* state, int index, const char* text) {
    static PropertyName unkept;
    // Non-text values are never cached: the name lands in a static that the next uncached call
    // overwrites, so the reference must be used before another name is converted.
    if (!text) return unkept = PropertyList::MakeName(GetCStringOfOther(state, index));
    const size_t slot = NamedStringSlot(text);
    NamedString& named = namedStrings[slot];
    // A hit needs the same text pointer and no strings interned since; once InternedStringCount
    // moves, each slot rebuilds its name on next use.
    if (named.Text == text && named.InternedCount == InternedStringCount()) return named.Name;
    const PropertyName name = PropertyList::MakeName(text);
    // Only a state made by Create has the table; elsewhere the name is not kept.
    lua_rawgetp(state, LUA_REGISTRYINDEX, &namedStrings);
    const bool kept = lua_istable(state, -1);
    if (kept) {
        // Storing the Lua string at slot+1 keeps it referenced, so `text` stays valid for the
        // pointer comparison above; a slot taken by another text replaces the earlier string.
        lua_pushvalue(state, index);
        lua_rawseti(state, -2, int(slot) + 1);
        named = {text, name, InternedStringCount()};
    }
    lua_pop(state, 1);
    return kept ? named.Name : (unkept = name);
}

// lua_tolstring refused it (it left any length at 0): neither a string nor a number.
const char* ScriptState::GetCStringOfOther(lua_State* state, int index) {
    if (lua_isnil(state, index)) return nullptr;
    WarnArgumentType(state, index, "string");
    return "";
}

String ScriptState::GetString(lua_State* state, int index) {
    if (IsText(state, index)) return CopyText(state, index);
    WarnArgumentType(state, index, "string");
    return {};
}

Symbol ScriptState::GetSymbol(lua_State* state, int index) {
    if (IsText(state, index)) return InternString(CopyText(state, index));
    WarnArgumentType(state, index, "string");
    return InternString("");
}

// Numbers go through RoundToInt32; anything else, nil included, warns and gives 0.
int32_t ScriptState::GetInteger(lua_State* state, int index) {
    if (IsNumeric(state, index)) return RoundToInt32(lua_tonumber(state, index));
    WarnArgumentType(state, index, "integer number");
    return 0;
}

uint64_t ScriptState::GetUnsigned64(lua_State* state, int index) {
    // The rounded 32-bit value is reinterpreted as unsigned, so a rounded -1 yields 4294967295 and
    // nothing above 32 bits ever comes out.
    if (IsNumeric(state, index)) return static_cast<uint32_t>(RoundToInt32(lua_tonumber(state, index)));
    WarnArgumentType(state, index, "integer number");
    return 0;
}

int64_t ScriptState::GetSignedAmount(lua_State* state, int index) {
    if (!IsNumeric(state, index)) {
        WarnArgumentType(state, index, "integer number");
        return 0;
    }
    const double number = lua_tonumber(state, index);
    // NaN fails `number < 0` and so takes this branch with the non-negative values.
    if (!(number < 0)) return static_cast<uint32_t>(RoundToInt32(number));
    // Negatives are rounded by magnitude and clamped: -3.6 gives -4, and -1e12 gives -4294967295,
    // mirroring the unsigned 32-bit range.
    const double size = std::nearbyint(-number);
    return size >= 4294967295.0 ? -int64_t(4294967295) : -static_cast<int64_t>(size);
}

double ScriptState::GetNumber(lua_State* state, int index) {
    if (IsNumeric(state, index)) return lua_tonumber(state, index);
    WarnArgumentType(state, index, "number");
    return 0.0;
}

float ScriptState::GetFloat(lua_State* state, int index) {
    if (IsNumeric(state, index)) return static_cast<float>(lua_tonumber(state, index));
    WarnArgumentType(state, index, "number");
    return 0.0f;
}

bool ScriptState::GetBool(lua_State* state, int index) {
    // Only a real boolean passes; nil and 0 warn and read false, unlike Lua's truthiness.
    if (lua_type(state, index) == LUA_TBOOLEAN) return lua_toboolean(state, index) != 0;
    WarnArgumentType(state, index, "bool");
    return false;
}

Point ScriptState::GetPoint(lua_State* state, int index) {
    if (!lua_istable(state, index)) {
        WarnArgumentType(state, index, "table");
        return {};
    }
    // Elements 1 and 2 become x and y; missing ones read 0, so {5} gives (5, 0).
    const int table = lua_absindex(state, index);
    return {ElementAsFloat(state, table, 1), ElementAsFloat(state, table, 2)};
}

Color ScriptState::GetColor(lua_State* state, int index) {
    if (!lua_istable(state, index)) {
        WarnArgumentType(state, index, "color table");
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
    const int table = lua_absindex(state, index);
    Color color{ElementAsFloat(state, table, 1), ElementAsFloat(state, table, 2),
                ElementAsFloat(state, table, 3), 1.0f};
    // Alpha defaults to 1 unless element 4 is numeric: {1, 0, 0} gives (1, 0, 0, 1).
    lua_rawgeti(state, table, 4);
    if (IsNumeric(state, -1)) color.a = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return color;
}

Rect ScriptState::GetRect(lua_State* state, int index) {
    if (!lua_istable(state, index)) {
        WarnArgumentType(state, index, "rect table");
        return {};
    }
    const int table = lua_absindex(state, index);
    return {ElementAsFloat(state, table, 1), ElementAsFloat(state, table, 2), ElementAsFloat(state, table, 3),
            ElementAsFloat(state, table, 4)};
}

Property ScriptState::GetProperty(lua_State* state, int index) {
    switch (lua_type(state, index)) {
    case LUA_TNIL:
        return Property();
    case LUA_TBOOLEAN:
        return Property(lua_toboolean(state, index) != 0);
    case LUA_TNUMBER:
        return Property(static_cast<double>(lua_tonumber(state, index)));
    case LUA_TSTRING:
        return Property(CopyText(state, index));
    case LUA_TTABLE: {
        // The raw length alone picks the kind: two elements make a Point, four a Color (alpha read
        // like the others, not defaulted), and any other length, 0 and 3 included, goes on to
        // entity resolution.
        const size_t length = lua_rawlen(state, index);
        const int table = lua_absindex(state, index);
        if (length == 2)
            return Property(Point{ElementAsFloat(state, table, 1), ElementAsFloat(state, table, 2)});
        if (length == 4)
            return Property(Color{ElementAsFloat(state, table, 1), ElementAsFloat(state, table, 2),
                                  ElementAsFloat(state, table, 3), ElementAsFloat(state, table, 4)});
        // Only the Game and SocialManager tables resolve there; other tables end in GetThis's
        // wrong-type warning and a nil property.
        [[fallthrough]];
    }
    case LUA_TLIGHTUSERDATA: {
        bool reported = false;
        Typeable* entity = GetThis(state, index, FindEntityByPath, &reported);
        // A reported failure has already logged, so it yields nil without a class warning.
        if (reported) return Property();
        Scriptable* scriptable = dynamic_cast<Scriptable*>(entity);
        // A null light userdata gives a property holding a null Scriptable rather than nil.
        if (entity && !scriptable) {
            LogScriptWarning(state, "Argument %i is not of class %s", index, "Scriptable");
            return Property();
        }
        return Property(scriptable);
    }
    default:
        WarnArgumentType(state, index, PropertyWantedType);
        return Property();
    }
}

ScriptCode ScriptState::GetScriptCode(lua_State* state, int index) {
    ScriptCode code;
    if (lua_type(state, index) == LUA_TSTRING) {
        code.SourceCode = CopyText(state, index);
        // Compiled in the main state even when `state` differs. CompileCodePiece runs the string
        // and dumps the Lua function it returns, so "return function(self, arg) end" gives
        // bytecode and a plain statement gives empty code.
        MainScriptState.CompileCodePiece(code.SourceCode, code);
    } else if (lua_isfunction(state, index) && !lua_iscfunction(state, index)) {
        // Dumped from its own position, so the function need not be the last argument.
        DumpFunction(state, index, code.ByteCode);
    } else {
        // C functions and every other type warn and return empty code.
        WarnArgumentType(state, index, "code string");
    }
    return code;
}

StringMap ScriptState::GetStringMap(lua_State* state, int index) {
    StringMap map;
    if (!lua_istable(state, index)) {
        WarnArgumentType(state, index, "string map table");
        return map;
    }
    const int table = lua_absindex(state, index);
    lua_pushnil(state);
    // lua_next needs the key left on the stack, so only the value is popped each round. Non-string
    // keys, array entries included, are skipped.
    while (lua_next(state, table) != 0) {
        if (lua_type(state, -2) == LUA_TSTRING) map[CopyText(state, -2)] = ScriptValueText(state, -1);
        lua_pop(state, 1);
    }
    return map;
}

void ScriptState::PushBool(lua_State* state, bool value) {
    lua_pushboolean(state, value);
}

void ScriptState::PushNumber(lua_State* state, double value) {
    lua_pushnumber(state, value);
}

void ScriptState::PushString(lua_State* state, const char* text) {
    // A null text pushes nil, not an empty string.
    if (text)
        lua_pushstring(state, text);
    else
        lua_pushnil(state);
}

void ScriptState::PushString(lua_State* state, std::string_view text) {
    lua_pushlstring(state, text.data(), text.size());
}

void ScriptState::PushEntity(lua_State* state, const Typeable* entity) {
    // Entities travel as light userdata holding their address, which GetThis later checks against
    // the live entities.
    if (entity)
        lua_pushlightuserdata(state, const_cast<Typeable*>(entity));
    else
        lua_pushnil(state);
}

void ScriptState::PushPoint(lua_State* state, Point point) {
    lua_createtable(state, 2, 0);
    // The metatable is looked up raw in the globals on every push, so scripts may replace
    // PointMetatable at any time.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(state, "PointMetatable");
    lua_rawget(state, -2);
    lua_remove(state, -2);
    // Only a table can be a metatable; anything else leaves the point without one.
    if (lua_istable(state, -1))
        lua_setmetatable(state, -2);
    else
        lua_pop(state, 1);
    lua_pushnumber(state, point.x);
    lua_rawseti(state, -2, 1);
    lua_pushnumber(state, point.y);
    lua_rawseti(state, -2, 2);
}

void ScriptState::PushColor(lua_State* state, Color color) {
    lua_createtable(state, 4, 0);
    // Four numbers at 1 to 4, the layout GetColor and GetProperty read back; no metatable is set.
    const float parts[4] = {color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i) {
        lua_pushnumber(state, parts[i]);
        lua_rawseti(state, -2, i + 1);
    }
}

void ScriptState::PushRect(lua_State* state, Rect rect) {
    // Rects reuse the four-element color layout through ColorFromRect.
    PushColor(state, ColorFromRect(rect));
}

void ScriptState::PushOtherProperty(lua_State* state, const Property& property) {
    switch (property.GetType()) {
    case PROPERTY_STRING:
        PushString(state, std::string_view(property.GetString()));
        break;
    case PROPERTY_SCRIPTABLE:
        PushEntity(state, property.GetScriptable());
        break;
    case PROPERTY_POINT:
        PushPoint(state, property.GetPoint());
        break;
    case PROPERTY_COLOR:
        PushColor(state, property.GetColor());
        break;
    default:
        lua_pushnil(state);
        break;
    }
}

void ScriptState::PushBits(lua_State* state, uint64_t bits) {
    char text[64];
    // Character i is bit i, least significant first: bits 5 give "101" followed by 61 zeros. The
    // length is passed, so no terminator is needed.
    for (int i = 0; i < 64; ++i)
        text[i] = (bits >> i) & 1 ? '1' : '0';
    lua_pushlstring(state, text, sizeof text);
}

} // namespace ZYL

// The converters, pushers, count tests and `this` resolution of script functions, with their
// exact warning and fatal texts.
#include "ScriptTestSupport.h"

#include "Engine/Game/Script/Binding.h"

#include <gmock/gmock.h>

extern "C" {
#include <lauxlib.h>
}

#include <algorithm>

namespace ZYL::Testing {

namespace {

using ::testing::ElementsAre;

// Builds the exact warning text a converter logs for an argument of the wrong Lua type, ending in
// a newline. In the cases below, types with no text form show their value as `<<invalid>>`.
std::string TypeWarning(int index, const char* type, const char* value, const char* wanted) {
    return FormatPrintf("Warning! Argument %i has type %s (value `%s`) (wanted type `%s`)\n", index, type,
                        value, wanted);
}

// Turns a getter and a pusher into a Lua C function. It reads argument 1 with Get and pushes what
// Get returned with Push, so each To* global runs both halves of a conversion. A rejected argument
// still yields one result: the getter's fallback value, next to the getter's warning.
template <auto Get, auto Push> int Convert(lua_State* state) {
    Push(state, Get(state, 1));
    return 1;
}

// These wrappers give Convert a pusher whose parameter matches the getter's return type.
void PushInteger(lua_State* state, int32_t value) {
    ScriptState::PushNumber(state, value);
}
// The unsigned value goes to Lua as a double, so only values up to 2^53 come back exact.
void PushUnsigned(lua_State* state, uint64_t value) {
    ScriptState::PushNumber(state, static_cast<double>(value));
}
void PushFloat(lua_State* state, float value) {
    ScriptState::PushNumber(state, value);
}
void PushCString(lua_State* state, const char* text) {
    ScriptState::PushString(state, text);
}
void PushText(lua_State* state, const String& text) {
    ScriptState::PushString(state, std::string_view(text));
}
void PushSymbol(lua_State* state, Symbol text) {
    ScriptState::PushString(state, text);
}
// Wraps the C-string getter so Convert can take it as a plain function pointer with the exact
// signature.
const char* GetCString(lua_State* state, int index) {
    return ScriptState::GetCString(state, index);
}

// Returns two results: the converted property's type name, then the property pushed back.
// Describe(kind, value) in the script joins them, for example `number 2.5`.
int PropertyOf(lua_State* state) {
    const Property property = ScriptState::GetProperty(state, 1);
    lua_pushstring(state, Property::GetTypeName(property.GetType()));
    ScriptState::PushProperty(state, property);
    return 2;
}

// Converts argument 1 to code, runs it, and tells whether the code came out empty.
int RunAsCode(lua_State* state) {
    const ScriptCode code = ScriptState::GetScriptCode(state, 1);
    if (!code.IsEmpty()) MainScriptState.RunCode(nullptr, code, Property());
    lua_pushboolean(state, code.IsEmpty());
    return 1;
}

// Renders the converted string map as `key=value;` pairs in the order the map iterates. The test
// expects the keys in alphabetical order, and integer keys do not appear.
int MapText(lua_State* state) {
    String text;
    for (const auto& [key, value] : ScriptState::GetStringMap(state, 1))
        text += key + "=" + value + ";";
    ScriptState::PushString(state, std::string_view(text));
    return 1;
}

// Pushes whatever Binding::GetEntity resolves for argument 1 when the wanted class is Scriptable.
// A failed resolution pushes nil, so the script sees nil next to the warning or fatal.
int Resolve(lua_State* state) {
    ScriptState::PushEntity(state, Binding::GetEntity<Scriptable>(state, 1));
    return 1;
}

// Resolves the same way as Resolve, but asks for class TestObject, so Scriptable entities that are
// not objects fail the class check.
int ResolveObject(lua_State* state) {
    ScriptState::PushEntity(state, Binding::GetEntity<TestObject>(state, 1));
    return 1;
}

// Pushes one value of each script form. The null entity and the null C string both arrive as nil,
// which the test checks through N and S. The return count of six matches the six pushes.
int PushSamples(lua_State* state) {
    ScriptState::PushPoint(state, {1.5f, -2.0f});
    ScriptState::PushColor(state, {0.5f, 0.25f, 1.0f, 0.75f});
    ScriptState::PushRect(state, {1.0f, 2.0f, 3.0f, 4.0f});
    // The bits come out as a 64-character string, least significant bit first. So
    // 0x8000000000000005 gives `101`, then 60 zeros, then `1`.
    ScriptState::PushBits(state, 0x8000000000000005ull);
    ScriptState::PushEntity(state, nullptr);
    ScriptState::PushString(state, static_cast<const char*>(nullptr));
    return 6;
}

// Holds the CurrentScriptState that Test.Running saw. The test compares it with the main state,
// then with a coroutine's state.
lua_State* stateSeenInside = nullptr;

// In each bound function, the first reference parameter is `this`, resolved from argument 1, so
// `this` counts toward the argument count. Exact wants 2 arguments. A trailing std::optional
// parameter makes the range 2-3, as in Ranged.
constexpr ScriptFunction TestFunctions[] = {
    Bind<"Exact", +[](Scriptable&, int value) { return value; }>(),
    Bind<"Ranged", +[](Scriptable&, int value,
                       std::optional<double> extra) { return extra ? value + *extra : value * 10.0; }>(),
    Bind<"OnlyObjects", +[](TestObject&) { return true; }>(),
    Bind<"Running",
         +[](Scriptable&) {
             // Records the state so the test can compare it with the main state or a coroutine's
             // state.
             stateSeenInside = CurrentScriptState;
             return CurrentScriptState != nullptr;
         }>(),
    Bind<"Nested",
         +[](Scriptable& self) {
             // Runs an event handler from inside a script function. The return value tells whether
             // the running mark was cleared once the handler's own script function had finished.
             self.ExecuteEvent("Inner", Property());
             return CurrentScriptState == nullptr;
         }>(),
    Bind<"Path",
         +[](Scriptable& self, Scriptable* other) {
             // A nil second argument arrives as a null pointer and prints as `nil`.
             return self.GetPath() + "|" + (other ? other->GetPath() : "nil");
         }>(),
    Bind<"Names",
         +[](Scriptable&, String a, String b) {
             return std::vector<String>{a, b};
         }>(),
};

} // namespace

// The fixture registers the standard global script plus two helpers. Show prints a table as
// `{a,b}` and anything else through tostring. Describe prefixes a value with its kind, for
// PropertyOf.
class ScriptConverterTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Register(std::string(StandardGlobalScript) + R"(
            Test = {}
            function Show(v)
                if type(v) == 'table' then return '{' .. table.concat(v, ',') .. '}' end
                return tostring(v)
            end
            function Describe(kind, value) return kind .. ' ' .. Show(value) end
        )");
        // The converter globals go in after Register, once the main state and its tables exist.
        SetGlobalFunction("ToInteger", Convert<ScriptState::GetInteger, PushInteger>);
        SetGlobalFunction("ToUnsigned", Convert<ScriptState::GetUnsigned64, PushUnsigned>);
        SetGlobalFunction("ToNumber", Convert<ScriptState::GetNumber, ScriptState::PushNumber>);
        SetGlobalFunction("ToFloat", Convert<ScriptState::GetFloat, PushFloat>);
        SetGlobalFunction("ToBool", Convert<ScriptState::GetBool, ScriptState::PushBool>);
        SetGlobalFunction("ToCString", Convert<GetCString, PushCString>);
        SetGlobalFunction("ToString", Convert<ScriptState::GetString, PushText>);
        SetGlobalFunction("ToSymbol", Convert<ScriptState::GetSymbol, PushSymbol>);
        SetGlobalFunction("ToPoint", Convert<ScriptState::GetPoint, ScriptState::PushPoint>);
        SetGlobalFunction("ToColor", Convert<ScriptState::GetColor, ScriptState::PushColor>);
        SetGlobalFunction("ToRect", Convert<ScriptState::GetRect, ScriptState::PushRect>);
        SetGlobalFunction("ToProperty", PropertyOf);
        SetGlobalFunction("RunAsCode", RunAsCode);
        SetGlobalFunction("MapText", MapText);
        SetGlobalFunction("Resolve", Resolve);
        SetGlobalFunction("ResolveObject", ResolveObject);
        SetGlobalFunction("PushSamples", PushSamples);
        // Fills the script's own empty Test table with the bound test functions.
        MainScriptState.FillScriptTable("Test", TestFunctions);
        // Clears the log so that no registration output counts as a case's warning.
        ClearLog();
    }

    // A single expression with its expected printed result and the exact lists of warnings and
    // fatal texts, compared in order.
    struct Case {
        std::string expression;
        std::string result;
        std::vector<std::string> warnings;
        std::vector<std::string> fatals;
    };

    // Clears the log and opens a fresh FatalCapture for each case, so each case's messages stand
    // alone. It also checks that no running mark is left set after any expression.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            ClearLog();
            FatalCapture fatalHere;
            EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
            EXPECT_EQ(Warnings(), c.warnings) << c.expression;
            EXPECT_EQ(fatalHere.Texts(), c.fatals) << c.expression;
            EXPECT_EQ(CurrentScriptState, nullptr) << c.expression;
        }
    }
};

TEST_F(ScriptConverterTest, NumbersRoundTiesToEvenAndWrapToThirtyTwoBits) {
    // Integers round half to even and wrap to 32 bits. 2.5 gives 2, 3.5 gives 4, -2.5 gives -2,
    // and 2^32 + 5 gives 5. 2^31 wraps to -2147483648, and NaN and infinity give 0 without a
    // warning. The unsigned getter maps -1 to 4294967295.
    Check({
        {"ToInteger(2.5)", "2", {}, {}},
        {"ToInteger(3.5)", "4", {}, {}},
        {"ToInteger(-2.5)", "-2", {}, {}},
        {"ToInteger(-3.7)", "-4", {}, {}},
        {"ToInteger('7')", "7", {}, {}},
        {"ToInteger(2^32 + 5)", "5", {}, {}},
        {"ToInteger(2^31)", "-2147483648", {}, {}},
        {"ToInteger(0/0)", "0", {}, {}},
        {"ToInteger(1/0)", "0", {}, {}},
        {"ToInteger('x')", "0", {TypeWarning(1, "string", "x", "integer number")}, {}},
        {"ToInteger(nil)", "0", {TypeWarning(1, "nil", "<<invalid>>", "integer number")}, {}},
        {"ToInteger()", "0", {TypeWarning(1, "no value", "<<invalid>>", "integer number")}, {}},
        {"ToUnsigned(-1)", "4294967295", {}, {}},
        {"ToUnsigned(2.5)", "2", {}, {}},
        {"ToUnsigned(true)", "0", {TypeWarning(1, "boolean", "<<invalid>>", "integer number")}, {}},
        {"ToNumber('0.5')", "0.5", {}, {}},
        {"ToNumber({})", "0", {TypeWarning(1, "table", "<<invalid>>", "number")}, {}},
        {"ToFloat(0.25)", "0.25", {}, {}},
        {"ToFloat(1e300)", "inf", {}, {}},
        {"ToFloat('q')", "0", {TypeWarning(1, "string", "q", "number")}, {}},
        {"ToBool(true)", "true", {}, {}},
        {"ToBool(1)", "false", {TypeWarning(1, "number", "1", "bool")}, {}},
        {"ToBool(nil)", "false", {TypeWarning(1, "nil", "<<invalid>>", "bool")}, {}},
    });
}

TEST_F(ScriptConverterTest, TextsAndTables) {
    // A nil argument converts to the C string `nil` with no warning, while the String getter warns
    // and gives "". A non-number element of a point becomes 0. A color with three entries, or with
    // a non-number fourth, gets alpha 1.
    Check({
        {"ToCString('abc')", "abc", {}, {}},
        {"ToCString(12)", "12", {}, {}},
        {"ToCString(nil)", "nil", {}, {}},
        {"ToCString({})", "", {TypeWarning(1, "table", "<<invalid>>", "string")}, {}},
        {"ToString(12.5)", "12.5", {}, {}},
        {"ToString(nil)", "", {TypeWarning(1, "nil", "<<invalid>>", "string")}, {}},
        {"ToSymbol(5)", "5", {}, {}},
        {"ToSymbol(false)", "", {TypeWarning(1, "boolean", "<<invalid>>", "string")}, {}},
        {"Show(ToPoint({3, 4}))", "{3,4}", {}, {}},
        {"Show(ToPoint({'a', 2}))", "{0,2}", {}, {}},
        {"Show(ToPoint(5))", "{0,0}", {TypeWarning(1, "number", "5", "table")}, {}},
        {"Show(ToColor({1, 0, 0}))", "{1,0,0,1}", {}, {}},
        {"Show(ToColor({1, 0, 0, 'x'}))", "{1,0,0,1}", {}, {}},
        {"Show(ToColor({1, 0, 0, 0.5}))", "{1,0,0,0.5}", {}, {}},
        {"Show(ToColor('x'))", "{0,0,0,1}", {TypeWarning(1, "string", "x", "color table")}, {}},
        {"Show(ToRect({1, 2, 3, 4}))", "{1,2,3,4}", {}, {}},
        {"Show(ToRect(true))", "{0,0,0,0}", {TypeWarning(1, "boolean", "<<invalid>>", "rect table")}, {}},
        {"MapText({a = 1, b = 'two', [1] = 'skipped', c = setmetatable({}, {__tostring = function() return "
         "'own' end}),"
         " d = setmetatable({}, {__tostring = function() error('bad', 0) end})})",
         "a=1;b=two;c=own;d=<<error in __tostring: bad>>;",
         {},
         {}},
        {"MapText(5)", "", {TypeWarning(1, "number", "5", "string map table")}, {}},
    });
}

// Properties follow the Lua type of the argument. A two-element table becomes a point and a
// four-element table a color. Any other table is taken as an entity table and fails, with the type
// warning and an empty fatal text.
TEST_F(ScriptConverterTest, PropertiesByLuaType) {
    ScriptEntity* lamp = Entity("/Room/Lamp");
    const std::string ref = Ref(lamp);
    const std::string wanted = "property (number, string, table, bool, userdata, nil)";
    Check({
        {"Describe(ToProperty(nil))", "null nil", {}, {}},
        {"Describe(ToProperty(true))", "bool true", {}, {}},
        {"Describe(ToProperty(2.5))", "number 2.5", {}, {}},
        {"Describe(ToProperty('hi'))", "string hi", {}, {}},
        {"Describe(ToProperty({1, 2}))", "point {1,2}", {}, {}},
        {"tostring(select(2, ToProperty({1, 2})))", "1;2", {}, {}},
        {"Describe(ToProperty({1, 2, 3, 4}))", "color {1,2,3,4}", {}, {}},
        {"select(2, ToProperty(" + ref + ")) == " + ref, "true", {}, {}},
        {"Describe(ToProperty(print))",
         "null nil",
         {TypeWarning(1, "function", "<<invalid>>", wanted.c_str())},
         {}},
        {"Describe(ToProperty({1, 2, 3}))",
         "null nil",
         {TypeWarning(1, "table", "<<invalid>>", "userdata or Game table")},
         {""}},
        {"Describe(ToProperty({}))",
         "null nil",
         {TypeWarning(1, "table", "<<invalid>>", "userdata or Game table")},
         {""}},
    });
    // Once Game[1] holds the lamp, the Game table itself converts to the lamp's entity property.
    Run("Game[1] = " + ref);
    Check({{"select(2, ToProperty(Game)) == " + ref, "true", {}, {}}});
}

TEST_F(ScriptConverterTest, CodeFromTextOrFunction) {
    // A text piece must return a function, and that function is what runs. A Lua function is
    // accepted directly. A number, or a C function such as print, gives empty code and a warning.
    Check({
        {"RunAsCode('return function() CodeRan = \"text\" end')", "false", {}, {}},
        {"CodeRan", "text", {}, {}},
        {"RunAsCode(function() CodeRan = 'function' end)", "false", {}, {}},
        {"CodeRan", "function", {}, {}},
        {"RunAsCode(5)", "true", {TypeWarning(1, "number", "5", "code string")}, {}},
        {"RunAsCode(print)", "true", {TypeWarning(1, "function", "<<invalid>>", "code string")}, {}},
    });
}

TEST_F(ScriptConverterTest, EntitiesResolveCheckedForLifeAndClass) {
    ScriptEntity* lamp = Entity("/Room/Lamp");
    ScriptEntity* scene = Entity("/Room/");
    ScriptEntity* game = Entity("/");
    ScriptRecord record;
    TestObject object;
    const std::string lampRef = Ref(lamp);
    const std::string recordRef = Ref(&record);
    const std::string objectRef = Ref(&object);
    // The reference is taken while the entity lives, then the entity is freed, so goneRef names an
    // entity that no longer exists.
    auto* gone = new ScriptEntity(TAG_OBJECT);
    const std::string goneRef = Ref(gone);
    delete gone;
    // An ordinary table passed as an entity gives this warning, together with an empty fatal text.
    const std::string entityWarning = TypeWarning(1, "table", "<<invalid>>", "userdata or Game table");
    // Failures are reported in different ways. An unknown path gives only a fatal. A wrong Lua
    // type gives a warning and an empty fatal. A freed entity or a wrong class gives only a
    // warning. A Scriptable path naming a non-Object gives a fatal. Before Game[1] is set, Game
    // resolves to nil quietly.
    Check({
        {"Resolve(" + lampRef + ") == " + lampRef, "true", {}, {}},
        {"Resolve('/Room/Lamp') == " + lampRef, "true", {}, {}},
        {"Resolve(nil)", "nil", {}, {}},
        {"Resolve(Game)", "nil", {}, {}},
        {"Resolve('/Nope')", "nil", {}, {"Could not find object `/Nope`"}},
        {"Resolve({})", "nil", {entityWarning}, {""}},
        {"Resolve(5)", "nil", {TypeWarning(1, "number", "5", "userdata or Game table")}, {""}},
        {"Resolve(" + goneRef + ")", "nil", {"Argument 1 names an entity that no longer exists"}, {}},
        {"Resolve(" + recordRef + ")", "nil", {"Argument 1 is not of class Scriptable"}, {}},
        {"ResolveObject(" + objectRef + ") == " + objectRef, "true", {}, {}},
        {"ResolveObject(" + lampRef + ")", "nil", {"Argument 1 is not of class Object"}, {}},
        {"ResolveObject('/Room/')", "nil", {}, {"Argument 1 is Scriptable, but not type Object"}},
    });
    // Game resolves to the entity in its slot 1. SocialManager[1] holds the record, which resolves
    // but then fails the Scriptable class check.
    Run("Game[1] = " + Ref(game) + "; SocialManager[1] = " + recordRef);
    Check({
        {"Resolve(Game) == " + Ref(game), "true", {}, {}},
        {"Resolve(SocialManager)", "nil", {"Argument 1 is not of class Scriptable"}, {}},
        // Another table with the same contents is not the Game table.
        {"Resolve({Game[1]})", "nil", {entityWarning}, {""}},
    });
    (void)scene;
}

TEST_F(ScriptConverterTest, PushersMakeTheScriptForms) {
    // PushSamples has six results, assigned in push order.
    Run("P, C, R, B, N, S = PushSamples()");
    // A pushed point gets PointMetatable as its metatable while that global is a table. Colors and
    // rects get none.
    EXPECT_EQ(Eval("getmetatable(P) == PointMetatable"), "true");
    EXPECT_EQ(Eval("Show(P) .. ' ' .. Show(C) .. ' ' .. Show(R)"), "{1.5,-2} {0.5,0.25,1,0.75} {1,2,3,4}");
    EXPECT_EQ(Eval("getmetatable(C) == nil and getmetatable(R) == nil"), "true");
    // The 64-bit sample prints least significant bit first.
    EXPECT_EQ(Eval("B"), "101" + std::string(60, '0') + "1");
    EXPECT_EQ(Eval("N == nil and S == nil"), "true");
    // Without a table to use as metatable a point has none.
    Run("PointMetatable = 5; P = PushSamples()");
    EXPECT_EQ(Eval("getmetatable(P)"), "nil");
    Run("PointMetatable = nil; P = PushSamples()");
    EXPECT_EQ(Eval("getmetatable(P)"), "nil");
    // A returned std::vector<String> reaches the script as a sequence table.
    EXPECT_EQ(Eval("table.concat(Test.Names(" + Ref(Entity("/Room/Lamp")) + ", 'a', 'b'), ',')"), "a,b");
}

TEST_F(ScriptConverterTest, CountTestsAndThisResolution) {
    // The `this` checks below use the lamp, the scene, a record, a freed entity and a bare
    // userdata.
    ScriptEntity* lamp = Entity("/Room/Lamp");
    ScriptEntity* scene = Entity("/Room/");
    ScriptRecord record;
    const std::string ref = Ref(lamp);
    // Every count or `this` problem in a bound function logs this line with the function's name
    // after the main message.
    const std::string in = "    in call to function ";
    auto* gone = new ScriptEntity(TAG_OBJECT);
    const std::string goneRef = Ref(gone);
    delete gone;
    // A 16-byte userdata with no metatable, which is not an entity, is stored as the global Blob.
    lua_newuserdata(L(), 16);
    lua_setglobal(L(), "Blob");
    // Counts include `this`. Exact(this, 2.5) rounds to 2, and a path string works as `this`. A
    // nil or Game `this` is fatal with `` `this` is null! ``. A count problem warns and returns a
    // single nil, as the last case checks with select('#').
    Check({
        {"Test.Exact()", "nil", {"Not enough arguments (wanted 2, got 0)!", in + "Exact"}, {}},
        {"Test.Exact(" + ref + ")", "nil", {"Not enough arguments (wanted 2, got 1)!", in + "Exact"}, {}},
        {"Test.Exact(" + ref + ", 1, 2)", "nil", {"Too much arguments (wanted 2, got 3)!", in + "Exact"}, {}},
        {"Test.Exact(" + ref + ", 2.5)", "2", {}, {}},
        {"Test.Exact('/Room/Lamp', 7)", "7", {}, {}},
        {"Test.Ranged(" + ref + ")", "nil", {"Not enough arguments (wanted 2-3, got 1)!", in + "Ranged"}, {}},
        {"Test.Ranged(" + ref + ", 1, 2, 3)",
         "nil",
         {"Too much arguments (wanted 2-3, got 4)!", in + "Ranged"},
         {}},
        {"Test.Ranged(" + ref + ", 3)", "30", {}, {}},
        {"Test.Ranged(" + ref + ", 3, 0.5)", "3.5", {}, {}},
        {"Test.Exact(nil, 1)", "nil", {in + "Exact"}, {"`this` is null!"}},
        {"Test.Exact(Game, 1)", "nil", {in + "Exact"}, {"`this` is null!"}},
        {"Test.Exact('/Nope', 1)", "nil", {in + "Exact"}, {"Could not find object `/Nope`"}},
        {"Test.Exact(" + goneRef + ", 1)",
         "nil",
         {"Argument 1 names an entity that no longer exists", in + "Exact"},
         {}},
        {"Test.Exact(Blob, 1)",
         "nil",
         {TypeWarning(1, "userdata", "<<invalid>>", "userdata or Game table"), in + "Exact"},
         {""}},
        {"Test.Exact(" + Ref(&record) + ", 1)",
         "nil",
         {"Argument 1 is not of class Scriptable", in + "Exact"},
         {}},
        // `this` of another class warns and gives nil, as a record or a freed entity does; only
        // other entity arguments of the wrong class are fatal.
        {"Test.OnlyObjects(" + Ref(scene) + ")",
         "nil",
         {"Argument 1 is not of class Object", in + "OnlyObjects"},
         {}},
        {"Test.OnlyObjects('/Room/')", "nil", {"Argument 1 is not of class Object", in + "OnlyObjects"}, {}},
        {"Test.Path(" + ref + ", '/Room/')", "/Room/Lamp|/Room/", {}, {}},
        {"Test.Path(" + ref + ", nil)", "/Room/Lamp|nil", {}, {}},
        {"select('#', Test.Exact())", "1", {"Not enough arguments (wanted 2, got 0)!", in + "Exact"}, {}},
    });
}

TEST_F(ScriptConverterTest, TheRunningStateIsMarkedOnlyInsideScriptFunctions) {
    ScriptEntity* lamp = Entity("/Room/Lamp");
    const std::string ref = Ref(lamp);
    // The mark is set while the function runs and cleared once it returns.
    EXPECT_EQ(Eval("Test.Running(" + ref + ")"), "true");
    EXPECT_EQ(stateSeenInside, L());
    EXPECT_EQ(CurrentScriptState, nullptr);
    // A coroutine's script function runs on the coroutine's state.
    EXPECT_EQ(Eval("coroutine.wrap(function() return Test.Running(" + ref + ") end)()"), "true");
    EXPECT_NE(stateSeenInside, L());
    // The innermost function clears the mark, so the rest of the outer one runs without it.
    lamp->AddEventHandler("Inner", "return function(this) Test.Running(this) end");
    EXPECT_EQ(Eval("Test.Nested(" + ref + ")"), "true");
    EXPECT_EQ(CurrentScriptState, nullptr);

    // The count warning carries the stack dump; the line naming the function does not.
    ClearLog();
    // The log for a failed count check holds the stack dump, closed by 42 carets, then the
    // warning, then the in-call line, which is last.
    Eval("Test.Exact()");
    const auto texts = Log().Texts();
    const auto warning = std::find(texts.begin(), texts.end(), "Not enough arguments (wanted 2, got 0)!");
    ASSERT_NE(warning, texts.end());
    ASSERT_NE(warning, texts.begin());
    EXPECT_EQ(*(warning - 1), std::string(42, '^'));
    ASSERT_NE(warning + 1, texts.end());
    EXPECT_EQ(*(warning + 1), "    in call to function Exact");
    EXPECT_EQ(warning + 2, texts.end());
}

} // namespace ZYL::Testing

// Console variables: the variables defined in code, value conversions, DefineCVar and Config.
#include "fixtures/LogCapture.h"

#include "Engine/Foundation/Core/CVar.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZYL {
namespace {

using Testing::FatalCapture;
using Testing::LogCapture;

// A bare state for running snippets; closed at the end of the scope.
struct Lua {
    // Only DefineCVar is registered, and no standard libraries are opened, so snippets see that
    // one global. The state is owned here and closed by the destructor.
    Lua() : state(luaL_newstate()) { lua_register(state, "DefineCVar", DefineCVar); }
    ~Lua() { lua_close(state); }
    // A failed ASSERT here returns only from Run, not from the calling test, but the test is still
    // marked failed.
    void Run(const char* code) {
        ASSERT_EQ(luaL_loadstring(state, code), LUA_OK) << code;
        ASSERT_EQ(lua_pcall(state, 0, 0, 0), LUA_OK) << lua_tostring(state, -1);
    }
    // Pushes the value of a Lua expression.
    void Push(const char* expression) {
        const std::string code = std::string("return ") + expression;
        ASSERT_EQ(luaL_loadstring(state, code.c_str()), LUA_OK) << expression;
        // Asks for one result, which leaves the expression's value on top of the stack for
        // SetFromScript(state, -1) or the lua_to* calls.
        ASSERT_EQ(lua_pcall(state, 0, 1, 0), LUA_OK);
    }
    lua_State* state;
};

// Restores a variable's current value afterwards.
struct Restore {
    // The saved value is kept in the registry of a private state, apart from the states the tests
    // create and close, so it lasts until this object is destroyed.
    explicit Restore(CVarBase& variable) : variable(variable) {
        lua_State* state = luaL_newstate();
        variable.PushToScript(state);
        saved = luaL_ref(state, LUA_REGISTRYINDEX);
        this->state = state;
    }
    ~Restore() {
        lua_rawgeti(state, LUA_REGISTRYINDEX, saved);
        // For variables whose pushed form is a bit string, the number is rebuilt from that string
        // and written through the value pointer instead of going through SetFromScript.
        if (variable.GetTypeId() == 23) {
            // 64-bit values travel as bit strings; put the number back directly.
            const char* bits = lua_tostring(state, -1);
            uint64_t value = 0;
            // Character i carries bit i, least significant first. For 268435456 = 2^28, only
            // character 28 is '1', as ValuesPushedAndTruth checks.
            for (int i = 0; i < 64; ++i)
                if (bits[i] == '1') value |= 1ull << i;
            *static_cast<uint64_t*>(variable.GetValuePtr()) = value;
        } else {
            // Other types go back through SetFromScript, which also runs a ChangeCallback if one
            // is set, so tests that install one clear it before this destructor runs.
            variable.SetFromScript(state, -1);
        }
        lua_close(state);
    }
    CVarBase& variable;
    lua_State* state;
    int saved;
};

TEST(CVar, EveryVariableDefinedInCode) {
    struct Row {
        const char* name;
        int typeId;
        int accessClass;
        const char* defaultText;
    } rows[] = {
        {"cvMinVisibleRectHeight", 12, 2, "768"},
        {"cvMinVisibleRectWidth", 12, 2, "1024"},
        {"cvShowHandledEvents", 1, 1, "false"},
        {"cvHaveLQMovies", 1, 2, "false"},
        {"cvRendererMaxQuads", 10, 2, "100"},
        {"cvNoSystemLanguage", 1, 0, "false"},
        {"cvSaveOnChangeLocation", 1, 0, "true"},
        {"cvPublisherName", -1, 2, "Kestrin"},
        {"cvShowAllHintable", 1, 2, "false"},
        {"cvMaximumMemoryRequirement", 23, 2, "1073741824"},
        {"cvAllowUsedItemOnMouseUp", 1, 2, "false"},
        {"cvMaximumTextureCommandProcessingTimeMS", 10, 2, "20"},
        {"cvInitialSerializationOutputStringBufferSize", 23, 2, "786432"},
        {"cvMinimumMemoryRequirement", 23, 2, "268435456"},
        {"cvMusicFadeTime", 12, 2, "1"},
        {"cvMinVisibleRectX", 12, 2, "176"},
        {"cvDefaultLanguage", -1, 0, "en"},
        {"cvDebugClickedObjects", 1, 2, "false"},
        {"cvGameVersion", 10, 1, "2"},
        {"cvInstancingType", 10, 0, "0"},
        {"cvShowFPS", 1, 2, "false"},
        {"cvForcedWindowHeight", 10, 0, "0"},
        {"cvCheckDeserializationType", 1, 2, "false"},
        {"cvDisablePauseScreen", 1, 0, "false"},
        {"cvRendererMaxInstances", 10, 2, "100"},
        {"cvMoveCursorWhenMouseUpOnTablets", 1, 2, "true"},
        {"cvMinVisibleRectY", 12, 2, "0"},
        {"cvSyncAchievementsDirection", 10, 2, "2"},
        {"cvVSync", 1, 2, "true"},
        {"cvGameName", -1, 2, "Meridel"},
        {"cvForceIsTablet", 1, 2, "false"},
        {"cvNPOTSupport", 10, 0, "0"},
        {"cvShortGameName", -1, 2, "Meridel"},
        {"cvShowClickedObjects", 1, 2, "false"},
        {"cvPixelPickingAlphaThreshold", 7, 2, "8"},
        {"cvForceIsNoQuit", 1, 2, "false"},
        {"cvSceneMemoryLimit", 23, 1, "0"},
        {"cvRendererMaxInstancesTypes", 10, 2, "4"},
        {"cvForcedWindowWidth", 10, 0, "0"},
        {"cvEmulatedResolutionY", 13, 2, "768"},
        {"cvEmulatedResolutionX", 13, 2, "1366"},
        {"cvScaledPPSArea", 13, 0, "10000"},
    };
    // The table's variables are defined together in one file, so they register one after the
    // other; variables of other files may come before or after them, as the program's link orders
    // their initialisers.
    const auto& registered = RegisteredCVars();
    // Finds where the table's block starts in the registry, using the first row's variable as the
    // anchor.
    const auto first = std::find(registered.begin(), registered.end(), FindCVar(rows[0].name));
    ASSERT_NE(first, registered.end()) << rows[0].name;
    const size_t offset = size_t(first - registered.begin());
    // The whole block must fit after that point before registered[offset + i] is indexed.
    ASSERT_GE(registered.size(), offset + std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        CVarBase* variable = FindCVar(row.name);
        ASSERT_NE(variable, nullptr) << row.name;
        EXPECT_EQ(registered[offset + i], variable) << row.name << " registers in table order";
        EXPECT_EQ(variable->GetTypeId(), row.typeId) << row.name;
        EXPECT_EQ(variable->GetAccessClass(), row.accessClass) << row.name;
        // Access class 0 is exactly the config-settable class, and IsAccessClassAtMostOne accepts
        // classes 0 and 1.
        EXPECT_EQ(variable->IsConfigSettable(), row.accessClass == 0) << row.name;
        EXPECT_EQ(variable->IsAccessClassAtMostOne(), row.accessClass <= 1) << row.name;
        // ToString of an untouched variable gives its default as text, and floating values print
        // without trailing zeros ("1" for cvMusicFadeTime).
        EXPECT_EQ(variable->ToString(), row.defaultText) << row.name;
    }
    EXPECT_EQ(FindCVar("cvNoSuchVariable"), nullptr);
    EXPECT_EQ(FindCVar("cvvsync"), nullptr) << "names compare exactly";
    // A null name yields null rather than failing.
    EXPECT_EQ(FindCVar(nullptr), nullptr);
}

TEST(CVar, ValuesReadFromScripts) {
    // Integer halves go to the even neighbour (2.5 to 2, 3.5 to 4), and numeric strings convert
    // without a warning. 300 stored in cvPixelPickingAlphaThreshold reads back as 300 - 256 = 44,
    // -1 in cvSceneMemoryLimit as 4294967295, and 2^32 + 5 as 5. nil resets to false, 0 or the
    // empty string with a warning, and a number given to a bool is refused rather than tested for
    // truth.
    struct Case {
        CVarBase* variable;
        const char* value;
        const char* expected;
        const char* wantedWord; // null: no warning
    } cases[] = {
        {&cvDisablePauseScreen, "true", "true", nullptr},
        {&cvDisablePauseScreen, "1", "false", "bool"},
        {&cvDisablePauseScreen, "nil", "false", "bool"},
        {&cvInstancingType, "2.5", "2", nullptr},
        {&cvInstancingType, "3.5", "4", nullptr},
        {&cvInstancingType, "-7", "-7", nullptr},
        {&cvInstancingType, "'12'", "12", nullptr},
        {&cvInstancingType, "'x'", "0", "integer number"},
        {&cvPixelPickingAlphaThreshold, "300", "44", nullptr},
        {&cvPixelPickingAlphaThreshold, "true", "0", "integer number"},
        {&cvMusicFadeTime, "'0.5'", "0.5", nullptr},
        {&cvMusicFadeTime, "{}", "0", "number"},
        {&cvScaledPPSArea, "2.25", "2.25", nullptr},
        {&cvSceneMemoryLimit, "268435456", "268435456", nullptr},
        {&cvSceneMemoryLimit, "-1", "4294967295", nullptr},
        {&cvSceneMemoryLimit, "2^32 + 5", "5", nullptr},
        {&cvDefaultLanguage, "'de'", "de", nullptr},
        {&cvDefaultLanguage, "12", "12", nullptr},
        {&cvDefaultLanguage, "nil", "", "string"},
    };
    // Each case gets its own Restore, so later cases and tests start from the default again.
    // Restore is declared first and so destroyed last, after the log capture has ended.
    for (const Case& c : cases) {
        Restore restore(*c.variable);
        LogCapture capture;
        Lua lua;
        lua.Push(c.value);
        // Reads the value just pushed on top of the stack.
        c.variable->SetFromScript(lua.state, -1);
        EXPECT_EQ(c.variable->ToString(), c.expected) << c.variable->GetName() << " = " << c.value;
        const auto texts = capture.Texts();
        if (c.wantedWord) {
            ASSERT_FALSE(texts.empty()) << c.value;
            // Only the last logged line is checked, and it must name the wanted type as "(wanted
            // type `word`)".
            EXPECT_NE(texts.back().find(std::string("(wanted type `") + c.wantedWord + "`)"),
                      std::string::npos)
                << texts.back();
        } else {
            // Accepted values, including converted ones such as '12' or 2.5, log nothing.
            EXPECT_TRUE(texts.empty()) << c.variable->GetName() << " = " << c.value;
        }
    }
}

TEST(CVar, ValuesPushedAndTruth) {
    Restore restore(cvSceneMemoryLimit);
    cvSceneMemoryLimit.Set(268435456);
    Lua lua;
    // The value is pushed as a 64-character string of '0' and '1' with bit i at index i. 268435456
    // is 2^28, so only index 28 is '1'.
    cvSceneMemoryLimit.PushToScript(lua.state);
    std::string expected(64, '0');
    expected[28] = '1';
    EXPECT_STREQ(lua_tostring(lua.state, -1), expected.c_str());
    cvPixelPickingAlphaThreshold.PushToScript(lua.state);
    // Other numeric types push as plain Lua numbers.
    EXPECT_EQ(lua_tonumber(lua.state, -1), 8.0);
    cvGameName.PushToScript(lua.state);
    EXPECT_STREQ(lua_tostring(lua.state, -1), "Meridel");

    // Variables register for good: they must outlive the registry, as static ones do.
    static CVar<std::string, 2> text("cvTestTruthText", "TRUE");
    static CVar<float, 2> notANumber("cvTestTruthNaN", std::nanf(""));
    static CVar<double, 2> zero("cvTestTruthZero", 0.0);
    static CVar<uint8_t, 2> small("cvTestTruthSmall", 1);
    // Truth depends on the type. The string "TRUE" is true while "Meridel" is not, so a string is
    // not true merely for being non-empty. NaN counts as true, zero as false, and a nonzero byte
    // as true.
    EXPECT_TRUE(text.IsTrue());
    EXPECT_TRUE(notANumber.IsTrue());
    EXPECT_FALSE(zero.IsTrue());
    EXPECT_TRUE(small.IsTrue());
    EXPECT_FALSE(cvGameName.IsTrue());
}

TEST(CVar, ChangeCallbackSeesAndMayChangeTheNewValue) {
    Restore restore(cvForcedWindowWidth);
    // The lambda captures nothing, so it reports what it saw through a static.
    static int seen = 0;
    // The callback gets a pointer to the incoming value before it is stored and may overwrite it.
    // Here 800 comes in and Get returns 640.
    cvForcedWindowWidth.ChangeCallback = [](CVar<int, 0>*, int* value) {
        seen = *value;
        *value = 640;
    };
    Lua lua;
    lua.Push("800");
    cvForcedWindowWidth.SetFromScript(lua.state, -1);
    // This is cleared before Restore's destructor sets the old value back through SetFromScript.
    // Left in place, the callback would turn the restored value into 640 as well.
    cvForcedWindowWidth.ChangeCallback = nullptr;
    EXPECT_EQ(seen, 800);
    EXPECT_EQ(cvForcedWindowWidth.Get(), 640);
}

TEST(CVar, DefineCVarMakesClassOneVariables) {
    struct Case {
        const char* call;
        const char* name;
        int typeId;
        const char* value;
    } cases[] = {
        {"DefineCVar('cvTestBool', 'bool', true)", "cvTestBool", 1, "true"},
        {"DefineCVar('cvTestBoolNil', 'bool')", "cvTestBoolNil", 1, "false"},
        {"DefineCVar('cvTestInt', 'int', 5)", "cvTestInt", 10, "5"},
        {"DefineCVar('cvTestIntText', 'int', 'x')", "cvTestIntText", 10, "0"},
        {"DefineCVar('cvTestFloat', 'float', 1.5)", "cvTestFloat", 12, "1.5"},
        {"DefineCVar('cvTestFloatNil', 'float', nil)", "cvTestFloatNil", 12, "0"},
        {"DefineCVar('cvTestString', 'string', 'hello')", "cvTestString", -1, "hello"},
        {"DefineCVar('cvTestStringNil', 'string', nil)", "cvTestStringNil", -1, ""},
        {"DefineCVar('cvTestStringNumber', 'string', 12)", "cvTestStringNumber", -1, "12"},
    };
    // Each DefineCVar call registers a variable for the rest of the run, so every case uses its
    // own name.
    for (const Case& c : cases) {
        LogCapture capture;
        Lua lua;
        lua.Run(c.call);
        CVarBase* variable = FindCVar(c.name);
        ASSERT_NE(variable, nullptr) << c.call;
        EXPECT_EQ(variable->GetTypeId(), c.typeId) << c.call;
        // Script-defined variables are always class 1, so Config may not set them (see
        // ConfigTableSetsOnlyClassZero).
        EXPECT_EQ(variable->GetAccessClass(), 1) << c.call;
        EXPECT_EQ(variable->ToString(), c.value) << c.call;
        // Even a default that cannot convert, such as 'x' for an int, leaves 0 without logging.
        EXPECT_TRUE(capture.Texts().empty()) << c.call;
    }
}

TEST(CVar, DefineCVarRefusals) {
    // Counted once here. The duplicate block below compares against this count, which relies on
    // the refusals registering nothing.
    const size_t before = RegisteredCVars().size();
    {
        LogCapture capture;
        Lua lua;
        // A missing name, a non-string type and a missing type are each refused with one log line
        // and no fatal error.
        lua.Run("DefineCVar(nil, 'bool', true)");
        lua.Run("DefineCVar('cvTestNoType', {}, true)");
        lua.Run("DefineCVar('cvTestNoType2')");
        EXPECT_EQ(capture.Texts().size(), 3u);
        EXPECT_EQ(RegisteredCVars().size(), before);
        EXPECT_EQ(FindCVar("cvTestNoType"), nullptr);
    }
    {
        // An unknown type name is fatal rather than a warning. FatalCapture records the message so
        // the run can continue.
        FatalCapture fatal;
        LogCapture capture;
        Lua lua;
        lua.Run("DefineCVar('cvTestDouble', 'double', 1)");
        EXPECT_EQ(fatal.Texts(), std::vector<std::string>{"Invalid CVar type 'double'!"});
        EXPECT_EQ(FindCVar("cvTestDouble"), nullptr);
        lua.Run("DefineCVar('cvTestBoolCase', 'Bool', true)");
        EXPECT_EQ(fatal.Texts().size(), 2u) << "type names compare exactly";
    }
    {
        // A second variable of a known name registers, but lookups keep finding the first.
        Lua lua;
        // Registration does not check for an existing name. The duplicate is appended at the end,
        // but FindCVar returns the first match, the variable defined in code.
        lua.Run("DefineCVar('cvVSync', 'bool', false)");
        EXPECT_EQ(RegisteredCVars().size(), before + 1);
        EXPECT_EQ(FindCVar("cvVSync"), &cvVSync);
        EXPECT_EQ(RegisteredCVars().back()->ToString(), "false");
    }
}

TEST(CVar, ConfigTableSetsOnlyClassZero) {
    // Only the three class-0 variables the cases may change need restoring, because refused
    // assignments leave the others as they were.
    Restore restorePause(cvDisablePauseScreen);
    Restore restoreLanguage(cvNoSystemLanguage);
    Restore restoreArea(cvScaledPPSArea);
    // Class 1 and 2 variables, unknown names and script-defined variables each give an "Invalid
    // CVar" warning and keep their value. Non-string keys, a Config that is not a table and a
    // missing Config pass silently. In the cvNoSystemLanguage case only the last assignment,
    // 'yes', is seen; it fails bool conversion and the value ends up false.
    struct Case {
        const char* script;
        std::vector<std::string> warnings;
        std::function<void()> check;
    } cases[] = {
        {"Config = { cvVSync = false }",
         {"Invalid CVar 'cvVSync' in config.lua!"},
         [] { EXPECT_TRUE(cvVSync.Get()); }},
        {"Config = { cvDisablePauseScreen = true }", {}, [] { EXPECT_TRUE(cvDisablePauseScreen.Get()); }},
        {"Config = { cvScaledPPSArea = 400 }", {}, [] { EXPECT_EQ(cvScaledPPSArea.Get(), 400.0); }},
        {"Config = { cvNoSystemLanguage = true }\nConfig.cvNoSystemLanguage = 'yes'",
         {"Warning! Argument -1 has type string (value `yes`) (wanted type `bool`)\n"},
         [] { EXPECT_FALSE(cvNoSystemLanguage.Get()); }},
        {"Config = { cvNoSuchThing = 1 }", {"Invalid CVar 'cvNoSuchThing' in config.lua!"}, [] {}},
        {"Config = { cvSceneMemoryLimit = 5 }",
         {"Invalid CVar 'cvSceneMemoryLimit' in config.lua!"},
         [] { EXPECT_EQ(cvSceneMemoryLimit.Get(), 0u); }},
        {"DefineCVar('cvTestConfigDefined', 'bool', true)\nConfig = { cvTestConfigDefined = false }",
         {"Invalid CVar 'cvTestConfigDefined' in config.lua!"},
         [] { EXPECT_TRUE(FindCVar("cvTestConfigDefined")->IsTrue()); }},
        {"Config = { [1] = true, [2.5] = 1 }", {}, [] {}},
        {"Config = 'not a table'", {}, [] {}},
        {"-- no Config at all", {}, [] {}},
    };
    // Each case runs its script in a fresh state, and then ApplyConfigTable reads the global
    // Config that the script left behind.
    for (const Case& c : cases) {
        LogCapture capture;
        Lua lua;
        lua.Run(c.script);
        const int top = lua_gettop(lua.state);
        ApplyConfigTable(lua.state);
        EXPECT_EQ(lua_gettop(lua.state), top) << "stack balanced: " << c.script;
        std::vector<std::string> warnings;
        // Only warnings are compared; lines of other levels are dropped.
        for (const auto& line : capture.Lines())
            if (line.level == LogLevel::Warn) warnings.push_back(line.text);
        EXPECT_EQ(warnings, c.warnings) << c.script;
        c.check();
    }
}

} // namespace
} // namespace ZYL

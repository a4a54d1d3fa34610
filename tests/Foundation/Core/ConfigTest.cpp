// "data/config.lua": the bare configuration state, its errors, and the shared script routines.
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using Testing::FatalCapture;
using Testing::LogCapture;
using Testing::TemporaryFolder;

// Writes the text to config.lua inside the temporary folder and returns that path for
// RunConfigScript.
std::string WriteScript(const TemporaryFolder& folder, const std::string& text) {
    const std::string path = folder / "config.lua";
    Testing::WriteFile(path, text);
    return path;
}

TEST(ConfigScript, RunsTheFileThenAppliesItsConfigTable) {
    // The two class-0 variables the scripts touch are saved by hand and put back after the loop.
    const bool savedPause = cvDisablePauseScreen.Get();
    const std::string savedLanguage = cvDefaultLanguage.Get();
    // Leading bytes before the code still let it run. The state offers DefineCVar but no standard
    // libraries. Config is read only after the whole file has run, so later assignments count. A
    // refused entry warns without stopping the others, and a file with no Config, or an empty one,
    // changes nothing.
    struct Case {
        const char* script;
        bool pause;
        const char* language;
        std::vector<std::string> warnings;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "Config = { cvDisablePauseScreen = true }",
         true,
         "en",
         {}},
        // Lua's libraries are not there: only DefineCVar is.
        {"Config = { cvDisablePauseScreen = (os == nil and print == nil and string == nil and DefineCVar ~= "
         "nil) }",
         true,
         "en",
         {}},
        // The table is applied after the whole file ran.
        {"Config = {}\nConfig.cvDefaultLanguage = 'fr'", false, "fr", {}},
        {"Config = { cvVSync = false, cvDefaultLanguage = 'de' }",
         false,
         "de",
         {"Invalid CVar 'cvVSync' in config.lua!"}},
        {"DefineCVar('cvConfigTestDefined', 'int', 3)", false, "en", {}},
        {"", false, "en", {}},
    };
    for (const Case& c : cases) {
        // Both variables are reset before each case, so every expectation reflects only that
        // case's script.
        cvDisablePauseScreen.Set(false);
        cvDefaultLanguage.Set("en");
        TemporaryFolder folder;
        LogCapture capture;
        FatalCapture fatal;
        RunConfigScript(WriteScript(folder, c.script));
        EXPECT_EQ(cvDisablePauseScreen.Get(), c.pause) << c.script;
        EXPECT_EQ(cvDefaultLanguage.Get(), c.language) << c.script;
        EXPECT_EQ(capture.Texts(), c.warnings) << c.script;
        EXPECT_TRUE(fatal.Texts().empty()) << c.script;
    }
    // A variable defined by a config script stays registered after RunConfigScript returns,
    // holding its default.
    ASSERT_NE(FindCVar("cvConfigTestDefined"), nullptr);
    EXPECT_EQ(FindCVar("cvConfigTestDefined")->ToString(), "3");
    cvDisablePauseScreen.Set(savedPause);
    cvDefaultLanguage.Set(savedLanguage);
}

TEST(ConfigScript, AMissingFileWarnsAndDefinesNothing) {
    TemporaryFolder folder;
    LogCapture capture;
    FatalCapture fatal;
    const size_t before = RegisteredCVars().size();
    // A fresh folder has no data subfolder, so this path cannot be opened.
    RunConfigScript(folder / "data/config.lua");
    // A missing file only warns, naming the path and the mode, and registers nothing.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Could not open file {" +
                                                        (folder / "data/config.lua") + "} (mode r)"});
    EXPECT_TRUE(fatal.Texts().empty());
    EXPECT_EQ(RegisteredCVars().size(), before);
}

TEST(ConfigScript, CompileAndRunErrorsAreFatal) {
    // Syntax errors and run errors, whether calling the absent print or calling error(), each give
    // one fatal message that starts "Error compiling script `path`:" and holds Lua's text. An
    // unknown DefineCVar type gives only its own fatal message.
    struct Case {
        const char* script;
        const char* messagePart;
    } cases[] = {
        {"Config = {", "unexpected symbol near <eof>"},
        {"print('hello')", "attempt to call global 'print'"},
        {"error('stop here')", "stop here"},
        {"DefineCVar('cvConfigTestBad', 'vector', 1)", nullptr},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        LogCapture capture;
        FatalCapture fatal;
        const std::string path = WriteScript(folder, c.script);
        RunConfigScript(path);
        ASSERT_EQ(fatal.Texts().size(), 1u) << c.script;
        if (c.messagePart) {
            const std::string prefix = "Error compiling script `" + path + "`:\n";
            // rfind(prefix, 0) == 0 checks that the text starts with the prefix.
            EXPECT_EQ(fatal.Texts()[0].rfind(prefix, 0), 0u) << fatal.Texts()[0];
            EXPECT_NE(fatal.Texts()[0].find(c.messagePart), std::string::npos) << fatal.Texts()[0];
        } else {
            EXPECT_EQ(fatal.Texts()[0], "Invalid CVar type 'vector'!");
        }
    }
}

// A Lua-callable function that dumps the state as seen from inside the call and returns no
// results.
int DumpHere(lua_State* state) {
    DumpScriptStack(state);
    return 0;
}

TEST(ScriptRoutines, TextRunsAndItsErrorsNameTheText) {
    lua_State* state = luaL_newstate();
    FatalCapture fatal;
    // This runs on a bare state, and the global it sets is read back.
    RunScriptText(state, "x = 40 + 2");
    lua_getglobal(state, "x");
    EXPECT_EQ(lua_tonumber(state, -1), 42);
    lua_pop(state, 1);
    RunScriptText(state, "y = = 1");
    ASSERT_EQ(fatal.Texts().size(), 1u);
    // Errors in run text name the text itself where a file path would otherwise appear.
    EXPECT_EQ(fatal.Texts()[0].rfind("Error compiling script `y = = 1`:\n", 0), 0u);
    lua_close(state);
}

TEST(ScriptRoutines, TableKeysAreTheStringKeysOnly) {
    lua_State* state = luaL_newstate();
    ASSERT_EQ(luaL_dostring(state, "return { a = 1, [1] = 2, [2.5] = 3, b = 4, [true] = 5 }"), LUA_OK);
    std::vector<std::string> keys;
    // Collects only the string keys of the table on top, in no fixed order, hence the sort. The
    // table stays on the stack, so the top is still 1.
    GetTableKeys(state, keys);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(lua_gettop(state), 1);
    lua_pushnumber(state, 1);
    GetTableKeys(state, keys);
    // With a non-table on top the vector is left untouched, so the two earlier keys remain.
    EXPECT_EQ(keys.size(), 2u) << "not a table: nothing";
    lua_close(state);
}

TEST(ScriptRoutines, StackDumpQuotesTheCurrentLineAndLeavesTheStack) {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_register(state, "DumpHere", DumpHere);
    const char* source =
        "local first = 'one'\r\nlocal function Inner(value)\r\n  DumpHere(value)\r\nend\r\nInner(7)";
    LogCapture capture;
    ASSERT_EQ(luaL_loadstring(state, source), LUA_OK);
    // "below" is slid under the chunk so that exactly one value remains after pcall, showing the
    // dump left the stack as it found it.
    lua_pushstring(state, "below");
    lua_insert(state, -2);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), LUA_OK) << lua_tostring(state, -1);
    EXPECT_EQ(lua_gettop(state), 1);
    lua_close(state);

    const auto texts = capture.Texts();
    // Frames run from the innermost outward, each followed by its locals. The main chunk is named
    // by its first line, cut at the \r, and its current source line is quoted in backticks.
    const std::vector<std::string> expectedStart = {
        "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv",
        "## LUA CALL STACK ##",
        "  #0 global DumpHere",
        "  #1 local Inner (lines 2-4) @ 3",
        "    Local #1: number value = 7",
        "  #2 [string \"local first = 'one'\r...\"] (lines 0-0) @ 5",
        "`Inner(7)`",
        "    Local #1: string first = one",
        "    Local #2: function Inner = ",
    };
    ASSERT_GE(texts.size(), expectedStart.size());
    for (size_t i = 0; i < expectedStart.size() - 1; ++i)
        EXPECT_EQ(texts[i], expectedStart[i]) << i;
    EXPECT_EQ(texts[8].rfind(expectedStart[8], 0), 0u) << texts[8];
    // The value stack section lists the 7 that DumpHere received.
    EXPECT_EQ(texts[texts.size() - 3], "### LUA VALUE STACK ###");
    EXPECT_EQ(texts[texts.size() - 2], "  #1: [number]: <<7>>");
    EXPECT_EQ(texts.back(), "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^");
}

} // namespace
} // namespace ZYL

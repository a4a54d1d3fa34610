// The main script state: libraries, registration order, running files, text and handler code,
// the stack dump, and the engine's own globals.
#include "ScriptTestSupport.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Game/Script/ScriptChunk.h"

#include <gmock/gmock.h>

extern "C" {
#include <lauxlib.h>
}

#include <cstring>

namespace ZYL::Testing {

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A lua_Writer that appends each dumped block to the std::string passed as target. Returning 0
// tells lua_dump to go on.
int AppendDump(lua_State*, const void* block, size_t size, void* target) {
    static_cast<std::string*>(target)->append(static_cast<const char*>(block), size);
    return 0;
}

// A precompiled chunk of the source, with its debug information, as luac would write it.
std::string Precompile(const std::string& source) {
    // Compiles in a fresh state of its own, so the main state is untouched. Source that fails to
    // load gives an empty string.
    lua_State* state = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(state, source.c_str()) == LUA_OK) lua_dump(state, AppendDump, &chunk);
    lua_close(state);
    return chunk;
}

// Failures are reported through CompileCodePiece's fatal path. The caller gets back whatever code
// the call left.
ScriptCode Compile(const std::string& source) {
    ScriptCode code;
    MainScriptState.CompileCodePiece(source, code);
    return code;
}

// A C function that dumps the Lua stacks from where it is called, for the dump layout test.
int DumpHere(lua_State*) {
    MainScriptState.DumpStack();
    return 0;
}

// The 42-character lines that open (v) and close (^) each stack dump in the log.
const std::string Dashes(42, 'v');
const std::string Carets(42, '^');

} // namespace

TEST_F(ScriptTest, MainStateOffersTheChosenLibrariesAndTrim) {
    // Create alone sets up the libraries and trim. GetTypeableType only appears with registration.
    ScriptState::Create();
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"_G._G == _G", "true"},
        {"type(coroutine.create)", "function"},
        {"type(table.insert)", "function"},
        {"type(string.format)", "function"},
        {"type(bit32.band)", "function"},
        {"type(math.floor)", "function"},
        {"type(debug.getinfo)", "function"},
        {"type(package)", "nil"},
        {"type(io)", "nil"},
        {"type(os)", "nil"},
        {"type(require)", "nil"},
        {"type(debug.getregistry()._PRELOAD)", "table"},
        {"next(debug.getregistry()._PRELOAD)", "nil"},
        {"type(trim)", "function"},
        {"type(GetTypeableType)", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(ScriptTest, RegistrationRunsInItsOrder) {
    // The Config pass writes cvDefaultLanguage, so it is saved here and restored at the end.
    const std::string savedLanguage = cvDefaultLanguage.Get();
    Register(R"(
        Scriptable = { GetName = "from the script" }
        Object, Scene, Game, Achievement, TaskList, SocialManager = {}, {}, {}, {}, {}, {}
        BlendMode = "from the script"
        Config = { cvDefaultLanguage = "xx" }
        function CreateMeta(engine)
            Seen = { engine = type(engine), typeable = type(GetTypeableType),
                     scriptable = type(Scriptable.GetName), enums = type(BlendMode) }
            Config.cvDefaultLanguage = "yy"
        end
    )");
    // CreateMeta runs after GetTypeableType exists and before any table is filled.
    EXPECT_EQ(Eval("Seen.engine"), "userdata");
    // Seen was filled inside CreateMeta, before registration replaced the script's values.
    EXPECT_EQ(Eval("Seen.typeable"), "function");
    EXPECT_EQ(Eval("Seen.scriptable"), "string");
    EXPECT_EQ(Eval("Seen.enums"), "string");
    // Registration overwrites what the script put under the same names.
    EXPECT_EQ(Eval("type(Scriptable.GetName)"), "function");
    EXPECT_EQ(Eval("BlendMode.Additive"), "7");
    // The Config pass comes last, so it sees what CreateMeta changed.
    EXPECT_EQ(cvDefaultLanguage.Get(), "yy");
    EXPECT_TRUE(Fatals().empty());
    // The registry keeps the Game and SocialManager tables under GameID and SocialID.
    // ScriptState::GameTable points at the same Game table.
    EXPECT_EQ(Eval("debug.getregistry().GameID == Game"), "true");
    EXPECT_EQ(Eval("debug.getregistry().SocialID == SocialManager"), "true");
    lua_getglobal(L(), "Game");
    EXPECT_EQ(ScriptState::GameTable, lua_topointer(L(), -1));
    lua_pop(L(), 1);
    cvDefaultLanguage.Set(savedLanguage);
}

TEST_F(ScriptTest, ConfigNumbersRoundLikeScriptArguments) {
    const int savedWidth = cvForcedWindowWidth.Get();
    // 3.5 rounds half to even, to 4, the same way script integers do.
    WriteFile("data/config.lua", "DefineCVar('cvScriptTestRounding', 'int', 3.5)");
    RunConfigScript("data/config.lua");
    const CVarBase* defined = FindCVar("cvScriptTestRounding");
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->ToString(), "4");
    // The second pass, on the main state, reads the script's Config table.
    Register(std::string(StandardGlobalScript) + "Config = { cvForcedWindowWidth = 2.5 }");
    EXPECT_EQ(cvForcedWindowWidth.Get(), 2);
    cvForcedWindowWidth.Set(savedWidth);
}

TEST_F(ScriptTest, EnumTablesComeBetweenScriptableAndTheOtherTables) {
    // Every table missing: one report per table in fill order; the enum tables appear between
    // the first report and the second.
    std::vector<std::pair<std::string, std::string>> reports;
    // Each report records its text together with the Lua type of BlendMode at that moment. This
    // shows when the enum tables get registered relative to each table fill.
    SetFatalErrorHook([&](const std::string& text) {
        lua_getglobal(L(), "BlendMode");
        reports.emplace_back(text, luaL_typename(L(), -1));
        lua_pop(L(), 1);
    });
    // The script defines no tables, so every fill reports. The hook returns, so registration goes
    // on after each report.
    Register("function CreateMeta() end");
    using Report = std::pair<std::string, std::string>;
    EXPECT_THAT(reports, ElementsAre(Report{"No global table `Scriptable' for the functions", "nil"},
                                     Report{"No global table `Object' for the functions", "table"},
                                     Report{"No global table `Scene' for the functions", "table"},
                                     Report{"No global table `Game' for the functions", "table"},
                                     Report{"No global table `Achievement' for the functions", "table"},
                                     Report{"No global table `TaskList' for the functions", "table"},
                                     Report{"No global table `SocialManager' for the functions", "table"}));
}

TEST_F(ScriptTest, MissingGlobalScriptRunsAsAnEmptyChunk) {
    // With no data/global.lua, the load leaves no function, and the call then fails with `attempt
    // to call a nil value`. The Scriptable fill report follows.
    RegisterScriptTypes();
    EXPECT_THAT(Warnings(), ::testing::Contains("Could not open file {data/global.lua} (mode r)"));
    ASSERT_FALSE(Fatals().empty());
    EXPECT_EQ(Fatals()[0], "Error executing code in thread:\n\nattempt to call a nil value");
    EXPECT_EQ(Fatals()[1], "No global table `Scriptable' for the functions");
}

TEST_F(ScriptTest, FailedCallDumpsTheStacksBeforeTheReport) {
    Register(
        "Scriptable, Object, Scene, Game, Achievement, TaskList, SocialManager = {}, {}, {}, {}, {}, {}, {}\n"
        "function CreateMeta(engine) error('meta failed') end");
    // The CreateMeta error gives exactly one fatal. The stack dump comes before it in the log, and
    // the report is the last log line.
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_THAT(Fatals()[0], StartsWith("Error executing code in thread:\n\n"));
    EXPECT_THAT(Fatals()[0], HasSubstr("meta failed"));
    const auto texts = Log().Texts();
    const auto dump = std::find(texts.begin(), texts.end(), "## LUA CALL STACK ##");
    ASSERT_NE(dump, texts.end());
    EXPECT_EQ(*(dump - 1), Dashes);
    EXPECT_EQ(texts.back(), Fatals()[0]);
}

TEST_F(ScriptTest, RunFileAndRunTextReportWhatFails) {
    ScriptState::Create();
    // The file starts with the UTF-8 byte order mark, and the WithMark check shows it is skipped
    // before the code runs.
    WriteFile("bom.lua", "\xEF\xBB\xBFWithMark = 1");
    WriteFile("returns.lua", "return 1, 2, 3");
    WriteFile("bad.lua", "x = = 1");
    WriteFile("raises.lua", "error('boom')");
    // RunFile must pop any values a file returns, as returns.lua does with its three results.
    const int top = lua_gettop(L());
    MainScriptState.RunFile("bom.lua");
    MainScriptState.RunFile("returns.lua");
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Eval("WithMark"), "1");
    MainScriptState.RunFile("bad.lua");
    MainScriptState.RunFile("raises.lua");
    MainScriptState.RunFile("missing.lua");
    MainScriptState.RunText("error('text')");
    EXPECT_EQ(lua_gettop(L()), top);
    // A syntax error and a runtime error share the `Error compiling script` prefix. The chunk is
    // named after its contents in `[string ...]`. A missing file only warns, and RunText names the
    // report after the text.
    ASSERT_EQ(Fatals().size(), 3u);
    EXPECT_THAT(Fatals()[0], StartsWith("Error compiling script `bad.lua`:\n[string \"x = = 1\"]:1:"));
    EXPECT_EQ(Fatals()[1], "Error compiling script `raises.lua`:\n[string \"error('boom')\"]:1: boom");
    EXPECT_EQ(Fatals()[2], "Error compiling script `error('text')`:\n[string \"error('text')\"]:1: text");
    EXPECT_THAT(Warnings(), ElementsAre("Could not open file {missing.lua} (mode r)"));
}

TEST_F(ScriptTest, RunCompiledFileTakesPrecompiledOrSourceChunksOfThisLua) {
    ScriptState::Create();
    std::string foreign = Precompile("Compiled = 'foreign'");
    // Byte 8 of a precompiled header is the size of size_t, so setting it to 4 marks the chunk as
    // made for another build.
    foreign[8] = 4; // a build whose size_t has 4 bytes
    const struct {
        const char* file;
        std::string bytes;
        const char* compiled; // the global Compiled afterwards
        std::string fatal;
    } cases[] = {
        {"precompiled.dat", Precompile("Compiled = 'precompiled'"), "precompiled", ""},
        {"source.dat", "Compiled = 'source'", "source", ""},
        {"empty.dat", "", "nil", "Mapping file `empty.dat` failed!"},
        {"foreign.dat", foreign, "nil",
         "Loading script file `foreign.dat` failed:\ncompiled file: precompiled chunk made for another Lua "
         "build"},
        {"raises.dat", Precompile("error('inside', 0)"), "nil",
         "Loading script file `raises.dat` failed:\ninside"},
    };
    // Compiled is reset before each case, so `nil` means the chunk never ran. An empty file fails
    // at mapping, like a missing one.
    for (const auto& c : cases) {
        Run("Compiled = nil");
        WriteFile(c.file, c.bytes);
        FatalCapture fatalHere;
        const int top = lua_gettop(L());
        MainScriptState.RunCompiledFile(c.file);
        EXPECT_EQ(lua_gettop(L()), top) << c.file;
        EXPECT_EQ(Eval("Compiled"), c.compiled) << c.file;
        EXPECT_EQ(fatalHere.Texts(), c.fatal.empty() ? std::vector<std::string>{} : std::vector{c.fatal})
            << c.file;
    }
    FatalCapture fatalHere;
    MainScriptState.RunCompiledFile("missing.dat");
    EXPECT_EQ(fatalHere.Texts(), std::vector<std::string>{"Mapping file `missing.dat` failed!"});
}

TEST_F(ScriptTest, CompileCodePieceKeepsTheReturnedFunctionWithoutDebugInformation) {
    ScriptState::Create();
    const int top = lua_gettop(L());
    const ScriptCode code = Compile("return function(this, arg)\n"
                                    "  local function inner(x) return 'got ' .. x end\n"
                                    "  Ran = inner(arg)\n"
                                    "end");
    EXPECT_EQ(lua_gettop(L()), top);
    ASSERT_THAT(code.ByteCode, StartsWith(RunningChunkHeader()));
    // A null ByteCodeOffset means the code has no stored chunk record.
    EXPECT_EQ(code.ByteCodeOffset, nullptr);
    // Neither the source text (the chunk's name) nor local names are kept.
    EXPECT_EQ(code.ByteCode.find("Ran = inner"), std::string::npos);
    EXPECT_EQ(code.ByteCode.find("this"), std::string::npos);
    EXPECT_TRUE(MainScriptState.RunCode(nullptr, code, Property(5.0)));
    EXPECT_EQ(Eval("Ran"), "got 5");

    // A piece that leaves no function runs once and compiles to nothing, without a word.
    for (const char* source : {"Loaded = (Loaded or 0) + 1", "return 42", "return print"}) {
        ScriptCode empty;
        empty.ByteCode = "old";
        MainScriptState.CompileCodePiece(source, empty);
        EXPECT_TRUE(empty.ByteCode.empty()) << source;
    }
    EXPECT_EQ(Eval("Loaded"), "1");
    EXPECT_TRUE(Fatals().empty());
    EXPECT_TRUE(Warnings().empty());

    // A compile error and a runtime error in a piece each give one fatal under `Error compiling
    // code piece`.
    Compile("return function(");
    Compile("error('piece failed', 0)");
    ASSERT_EQ(Fatals().size(), 2u);
    EXPECT_THAT(Fatals()[0], StartsWith("Error compiling code piece:\n[string \"return function(\"]:1:"));
    EXPECT_EQ(Fatals()[1], "Error compiling code piece:\npiece failed");
    EXPECT_EQ(lua_gettop(L()), top);
}

TEST_F(ScriptTest, RunCodePassesThisAndTheArgument) {
    Register();
    ScriptEntity* object = Entity("/Room/Lamp");
    const std::string ref = Ref(object);
    // The handler stores both of its parameters, `this` and the argument, in the global Got.
    const ScriptCode code = Compile("return function(this, arg) Got = { this = this, arg = arg } end");
    EXPECT_TRUE(MainScriptState.RunCode(object, code, Property(Point{3.0f, 4.0f})));
    EXPECT_EQ(Eval("Got.this == " + ref), "true");
    // A Point property reaches Lua as a point, which prints as `3;4`.
    EXPECT_EQ(Eval("tostring(Got.arg)"), "3;4");
    // A null entity arrives as nil `this`.
    EXPECT_TRUE(MainScriptState.RunCode(nullptr, code, Property("text")));
    EXPECT_EQ(Eval("Got.this"), "nil");
    EXPECT_EQ(Eval("Got.arg"), "text");
}

TEST_F(ScriptTest, StoredChunkRecordWinsOverTheBytesAndMustLieInTheBlock) {
    ScriptState::Create();
    const std::string chunk = Compile("return function() Which = 'record' end").ByteCode;
    // A stored record is a 4-byte length in native byte order, followed by that many chunk bytes.
    std::string block(4, '\0');
    const uint32_t length = static_cast<uint32_t>(chunk.size());
    std::memcpy(block.data(), &length, 4);
    block += chunk;
    const auto* record = reinterpret_cast<const uint8_t*>(block.data());

    ScriptCode code = Compile("return function() Which = 'bytes' end");
    // When the offset is set, the stored record runs instead of ByteCode. This holds even before
    // any loaded block is set.
    code.ByteCodeOffset = record;
    EXPECT_TRUE(MainScriptState.RunCode(nullptr, code, Property()));
    EXPECT_EQ(Eval("Which"), "record");

    BlockServices services;
    SetGameServices(&services);
    // With a loaded block in the services, the record must lie wholly inside it.
    services.block = {record, block.size()};
    Run("Which = nil");
    EXPECT_TRUE(MainScriptState.RunCode(nullptr, code, Property()));
    EXPECT_EQ(Eval("Which"), "record");
    EXPECT_TRUE(Fatals().empty());

    // A record whose length runs past the block, and one outside the block.
    services.block = {record, block.size() - 1};
    EXPECT_FALSE(MainScriptState.RunCode(nullptr, code, Property()));
    const std::string other(8, '\0');
    code.ByteCodeOffset = reinterpret_cast<const uint8_t*>(other.data());
    EXPECT_FALSE(MainScriptState.RunCode(nullptr, code, Property()));
    const std::string expected = "Error executing code in thread:\n\nLoaded Script Code: stored chunk lies "
                                 "outside the loaded bytecode";
    EXPECT_THAT(Fatals(), ElementsAre(expected, expected));
}

TEST_F(ScriptTest, HandlerFailuresAreFatalAndLeaveTheStackAsItWas) {
    ScriptState::Create();
    const int top = lua_gettop(L());
    ScriptCode foreign = Compile("return function() end");
    // Same change as in the RunCompiledFile test: byte 8 is set to 4.
    foreign.ByteCode[8] = 4;
    ScriptCode garbage;
    // Starts with the Lua signature byte but is not a valid chunk. It gets the same load message
    // as the foreign chunk.
    garbage.ByteCode = "\x1bLua garbage";
    EXPECT_FALSE(MainScriptState.RunCode(nullptr, Compile("return function() error('handler failed', 0) end"),
                                         Property()));
    EXPECT_FALSE(MainScriptState.RunCode(nullptr, foreign, Property()));
    EXPECT_FALSE(MainScriptState.RunCode(nullptr, garbage, Property()));
    // Each failure must leave the stack top where it was.
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_THAT(
        Fatals(),
        ElementsAre("Error executing code in thread:\n\nhandler failed",
                    "Error executing code in thread:\n\nLoaded Script Code: precompiled chunk made for "
                    "another Lua build",
                    "Error executing code in thread:\n\nLoaded Script Code: precompiled chunk made for "
                    "another Lua build"));
}

TEST_F(ScriptTest, AskCodeAnswersWithTheLastResult) {
    ScriptState::Create();
    const struct {
        const char* body;
        std::optional<bool> answer;
        const char* warning;
    } cases[] = {
        {"return true", true, nullptr},
        {"return false", false, nullptr},
        {"return nil", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"return false, true", true, nullptr},
        {"return true, nil", std::nullopt, nullptr},
        {"return 1", std::nullopt, "Warning! Argument 1 has type number (value `1`) (wanted type `bool`)\n"},
    };
    for (const auto& c : cases) {
        ClearLog();
        const ScriptCode code = Compile(std::string("return function() ") + c.body + " end");
        EXPECT_EQ(MainScriptState.AskCode(nullptr, code, Property()), c.answer) << c.body;
        EXPECT_EQ(Warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.body;
        // AskCode must leave the stack empty after each case.
        EXPECT_EQ(lua_gettop(L()), 0) << c.body;
    }
}

TEST_F(ScriptTest, CallLeavesTheResultsOnTheStack) {
    ScriptState::Create();
    // Call(2) runs the chunk with the two numbers pushed after it, and it leaves all three results
    // on the stack.
    luaL_loadstring(L(), "local a, b = ...; return a, b, 'last'");
    lua_pushnumber(L(), 1);
    lua_pushnumber(L(), 2);
    ASSERT_TRUE(MainScriptState.Call(2));
    ASSERT_EQ(lua_gettop(L()), 3);
    EXPECT_EQ(lua_tonumber(L(), 1), 1);
    EXPECT_STREQ(lua_tostring(L(), 3), "last");
    lua_settop(L(), 0);
}

TEST_F(ScriptTest, StackTopStaysAfterTenThousandHandlerRuns) {
    Register();
    ScriptEntity* object = Entity("/Room/Lamp");
    const std::string ref = Ref(object);
    object->AddEventHandler("Ping",
                            "return function(this, arg) Count = (Count or 0) + 1; return 1, 2, 3 end");
    object->AddEventHandler("Ask",
                            "return function(this, arg) Count = Count + 1; return 'first', arg > 0 end");
    // In the C++ loop, each iteration runs Ping once and Ask once. The two script loops add 10000
    // runs each, so Count ends at 4 × 10000 = 40000.
    const int top = lua_gettop(L());
    for (int i = 0; i < 10000; ++i) {
        object->ExecuteEvent("Ping", Property(static_cast<double>(i)));
        ASSERT_TRUE(object->ExecuteQuestionEvent("Ask", Property(1.0), false));
    }
    EXPECT_EQ(lua_gettop(L()), top);
    // The same from inside script functions: handlers run within their frames.
    Run("for i = 1, 10000 do Scriptable.ExecuteEvent(" + ref + ", 'Ping', i) end");
    Run("for i = 1, 10000 do assert(Scriptable.ExecuteQuestionEvent(" + ref + ", 'Ask', 1, false)) end");
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Eval("Count"), "40000");
    EXPECT_EQ(CurrentScriptState, nullptr);
    EXPECT_TRUE(Fatals().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ScriptTest, DumpListsCallLevelsLocalsAndValues) {
    ScriptState::Create();
    SetGlobalFunction("DumpHere", DumpHere);
    Run("function Outer(a)\n"
        "  local b = 'text'\n"
        "  local c = setmetatable({}, { __tostring = function() error('no text', 0) end })\n"
        "  DumpHere(1, 'two')\n"
        "end\n");
    ClearLog();
    Run("Outer(5)");
    // The dump lists call levels from the innermost out. The C function shows no locals. Lua
    // levels show their line range, current line and locals, and the main chunk shows its source
    // text. The value stack then lists the arguments of the dumping function. A failing __tostring
    // is shown as an error marker, not raised.
    EXPECT_THAT(Log().Texts(), ElementsAreArray({
                                   Dashes,
                                   std::string("## LUA CALL STACK ##"),
                                   std::string("  #0 global DumpHere"),
                                   std::string("  #1 global Outer (lines 1-5) @ 4"),
                                   std::string("    Local #1: number a = 5"),
                                   std::string("    Local #2: string b = text"),
                                   std::string("    Local #3: table c = <<error in __tostring: no text>>"),
                                   std::string("  #2 [string \"Outer(5)\"] (lines 0-0) @ 1"),
                                   std::string("`Outer(5)`"),
                                   std::string("### LUA VALUE STACK ###"),
                                   std::string("  #1: [number]: <<1>>"),
                                   std::string("  #2: [string]: <<two>>"),
                                   Carets,
                               }));
}

TEST_F(ScriptTest, GetTypeableTypeGivesTheTagAsANumber) {
    Register();
    ScriptEntity* object = Entity("/Room/Lamp");
    ScriptEntity* scene = Entity("/Room/");
    // The result is the entity's tag, printed as a decimal number.
    EXPECT_EQ(Eval("GetTypeableType(" + Ref(object) + ")"), "1329744453");
    // A second argument is ignored.
    EXPECT_EQ(Eval("GetTypeableType(" + Ref(scene) + ", 'ignored')"), std::to_string(TAG_SCENE));
    EXPECT_EQ(CurrentScriptState, nullptr);

    const struct {
        const char* argument;
        const char* type;
    } refused[] = {{"Game", "table"}, {"'/Room/'", "string"}, {"", "no value"}, {"nil", "nil"}};
    // Each refused argument gives nil and one fatal that names its Lua type.
    for (const auto& c : refused) {
        FatalCapture fatalHere;
        EXPECT_EQ(Eval(std::string("GetTypeableType(") + c.argument + ")"), "nil");
        EXPECT_EQ(fatalHere.Texts(),
                  std::vector<std::string>{std::string("Error - requested typeable but ") + c.type +
                                           " provided. Should not happen. Talk to Dervan immediately."});
    }

    ScriptEntity* gone = new ScriptEntity(TAG_OBJECT);
    const std::string goneRef = Ref(gone);
    delete gone;
    ClearLog();
    // A freed entity warns, names the function, and gives nil with no fatal.
    EXPECT_EQ(Eval("GetTypeableType(" + goneRef + ")"), "nil");
    EXPECT_THAT(Warnings(), ElementsAre("Argument 1 names an entity that no longer exists",
                                        "    in call to function GetTypeableType"));
}

TEST_F(ScriptTest, TrimRemovesAsciiWhiteSpaceOnly) {
    ScriptState::Create();
    const struct {
        const char* argument;
        const char* result;
    } cases[] = {
        {"'  inner text\\t'", "inner text"},
        {"''", ""},
        {"' \\t\\n\\v\\f\\r'", ""},
        {"'\\194\\160x\\194\\160'", "\xC2\xA0x\xC2\xA0"},
        {"12", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(std::string("trim(") + c.argument + ")"), c.result) << c.argument;
    // A NUL byte is not white space, so a string wrapped in NULs comes back unchanged.
    EXPECT_EQ(Eval("'\\0 a \\0' == trim('\\0 a \\0')"), "true");
    // A table argument raises a Lua error, so pcall returns false and a message.
    EXPECT_EQ(Eval("select('#', pcall(trim, {}))"), "2");
    EXPECT_THAT(Eval("select(2, pcall(trim, {}))"), HasSubstr("string expected, got table"));
}

TEST_F(ScriptTest, TableKeysAndAppendLeaveTheStackBalanced) {
    ScriptState::Create();
    Run("Keys = { alpha = 1, beta = 2, [1] = 'skipped', [true] = 'skipped' }");
    lua_getglobal(L(), "Keys");
    std::vector<String> keys;
    // Collects only string keys from the table on top of the stack and leaves the table there. The
    // integer and boolean keys are skipped.
    MainScriptState.GetTableKeys(keys);
    EXPECT_EQ(lua_gettop(L()), 1);
    std::sort(keys.begin(), keys.end());
    EXPECT_THAT(keys, ElementsAre("alpha", "beta"));
    lua_pushliteral(L(), "second");
    // Pops the value on top and appends it after the table's sequence. Keys[1] already exists, so
    // `second` lands at 2 and `third` at 3.
    MainScriptState.AppendToTable();
    lua_pushliteral(L(), "third");
    MainScriptState.AppendToTable();
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_pop(L(), 1);
    EXPECT_EQ(Eval("Keys[2] .. Keys[3]"), "secondthird");
}

} // namespace ZYL::Testing

// Fatal reports of the script state end the process while Lua frames are on the stack.
#include "ScriptTestSupport.h"

#include "Platform/System/MessageBox.h"

#include <cstdlib>

namespace ZYL::Testing {

namespace {

// Resolves argument 2 as a TestObject and ignores argument 1, so the report names `Argument 2`.
int ObjectArgument(lua_State* state) {
    ScriptState::PushEntity(state, Binding::GetEntity<TestObject>(state, 2));
    return 1;
}

class ScriptFatalTest : public ScriptTest {
protected:
    // In the child: no test hook, no box on a screen; the report ends the process with code 3.
    static void ReportForReal() {
        // With the hooks cleared and CI set, a fatal report in the child ends it with exit code 3,
        // which EXPECT_EXIT checks.
        SetFatalErrorHook({});
        SetMessageBoxHandler({});
        setenv("CI", "1", 1);
    }
};

TEST_F(ScriptFatalTest, ReportsEndTheProcess) {
    // Boom raises with level 0, so the report carries only `handler broke`, with no position.
    Register(std::string(StandardGlobalScript) + "function Boom() error('handler broke', 0) end");
    SetGlobalFunction("ObjectArgument", ObjectArgument);
    ScriptEntity* lamp = Entity("/Room/Lamp");
    Entity("/Room/");
    const std::string ref = Ref(lamp);
    const struct {
        std::string lua;
        const char* report;
    } cases[] = {
        {"Scriptable.GetName(nil)", "`this` is null!"},
        {"Scriptable.GetName('/Room/Nothing')", "Could not find object `/Room/Nothing`"},
        {"GetTypeableType(Game)", "Error - requested typeable but table provided\\. Should not happen\\."},
        {"Scriptable.ExecuteCodeInThread(" + ref + ", 'return function(', 1)", "Error compiling code piece:"},
        {"Scriptable.ExecuteCodeInThread(" + ref + ", Boom, 1)",
         "Error executing code in thread:\n\nhandler broke"},
        {"ObjectArgument(nil, '/Room/')", "Argument 2 is Scriptable, but not type Object"},
        // Another table as `this`: the type warning, then a report without text.
        {"Scriptable.GetName({})", "Error: \n\nCheck output window"},
    };
    // Each case runs in a death-test child. The trailing std::exit(0) makes a case that never
    // reports fail the exit-code-3 check. Each report string is a regular expression matched
    // against the child's output, which is why dots and parentheses are escaped.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                ReportForReal();
                Run(c.lua);
                std::exit(0);
            },
            ::testing::ExitedWithCode(3), c.report)
            << c.lua;
    }
    // RunText names the text itself in the report, so the regex escapes its parentheses.
    EXPECT_EXIT(
        {
            ReportForReal();
            MainScriptState.RunText("error('console text', 0)");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "Error compiling script `error\\('console text', 0\\)`:\nconsole text");
}

TEST_F(ScriptFatalTest, MissingTablesAndFilesEndTheProcess) {
    // The script defines no Scriptable table, so the first table fill reports and ends the child.
    EXPECT_EXIT(
        {
            ReportForReal();
            Register("function CreateMeta() end");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "No global table `Scriptable' for the functions");
    // The main state is created in this process before the next two children run, so they start
    // with a state and no registered tables.
    ScriptState::Create();
    // No scripts.dat exists yet, so mapping the file fails.
    EXPECT_EXIT(
        {
            ReportForReal();
            MainScriptState.RunCompiledFile("scripts.dat");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "Mapping file `scripts.dat` failed!");
    // The file now holds source that raises when run. The report carries the error as a loading
    // failure.
    WriteFile("scripts.dat", "error('in scripts', 0)");
    EXPECT_EXIT(
        {
            ReportForReal();
            MainScriptState.RunCompiledFile("scripts.dat");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "Loading script file `scripts.dat` failed:\nin scripts");
}

} // namespace

} // namespace ZYL::Testing

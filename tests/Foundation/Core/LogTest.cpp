// Log lines, front-ends, message boxes, fatal reports, the log file and the debug-console channel.
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/Log.h"
#include "Platform/System/MessageBox.h"
#include "Platform/System/SharedMemory.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ZYL {
namespace {

using Testing::FatalCapture;
using Testing::LogCapture;
using Testing::TemporaryFolder;

using Testing::ReadFile;

// Answers every box with `answer` and remembers what it was asked.
struct BoxAnswerer {
    // One record per box shown: the text, caption, icon and buttons exactly as passed.
    struct Asked {
        std::string text, caption;
        int icon, buttons;
    };
    // The handler captures this, so the answerer must stay where it was built while its handler is
    // installed.
    explicit BoxAnswerer(MessageBoxResult answer) {
        SetMessageBoxHandler(
            [this, answer](const std::string& text, const std::string& caption, int icon, int buttons) {
                asked.push_back({text, caption, icon, buttons});
                return answer;
            });
    }
    // The empty handler restores the default path for boxes shown after this scope.
    ~BoxAnswerer() { SetMessageBoxHandler({}); }
    std::vector<Asked> asked;
};

// Hours, minutes and seconds are padded to two digits. Level values outside the named ones, such
// as 7 or -1, print as Unknown, and the text is copied without any formatting.
TEST(LogLine, FormatAndLevelNames) {
    struct Case {
        int h, m, s;
        LogLevel level;
        const char* text;
        const char* expected;
    } cases[] = {
        {9, 5, 7, LogLevel::Warn, "text", "09:05:07 Warn: text\n"},
        {23, 59, 0, LogLevel::Info, "a b", "23:59:00 Info: a b\n"},
        {0, 0, 0, LogLevel::Error, "", "00:00:00 Error: \n"},
        {1, 2, 3, LogLevel::Unknown, "x", "01:02:03 Unknown: x\n"},
        {1, 2, 3, LogLevel::Verbose, "x", "01:02:03 Verbose: x\n"},
        {1, 2, 3, LogLevel::Debug, "x", "01:02:03 Debug: x\n"},
        {1, 2, 3, LogLevel::Critical, "x", "01:02:03 Critical: x\n"},
        {1, 2, 3, static_cast<LogLevel>(7), "x", "01:02:03 Unknown: x\n"},
        {1, 2, 3, static_cast<LogLevel>(-1), "{} %s", "01:02:03 Unknown: {} %s\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogLine(c.h, c.m, c.s, c.level, c.text), c.expected) << c.expected;
}

TEST(LogFormat, RefusedFormatsAndOutsideTextStayRaw) {
    // FormatPrintf follows printf conversions, including length modifiers and zero padding.
    EXPECT_EQ(FormatPrintf("%i-%s", 4, "x"), "4-x");
    EXPECT_EQ(FormatPrintf("%llu MB", 5ull), "5 MB");
    EXPECT_EQ(FormatPrintf("%02i", 7), "07");
    // Text with no arguments is never a format.
    EXPECT_EQ(FormatPrintf("100%% %s {}"), "100%% %s {}");
    // A format that needs more arguments than it got is logged as it stands.
    EXPECT_EQ(FormatPrintf("%s and %s", "one"), "%s and %s");

    // The log front-ends keep the same rule. Both calls below still produce one line each, and the
    // short one logs its format text unchanged.
    LogCapture capture;
    LogMessage("%s and %s", "one");
    LogWarning("%d", "not a number");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Texts()[0], "%s and %s");
}

TEST(LogFrontEnds, LevelsAndSinkOrder) {
    LogCapture first;
    std::vector<std::string> order;
    // The sink only appends the text; the level is ignored.
    struct OrderSink : LogSink {
        std::vector<std::string>& order;
        explicit OrderSink(std::vector<std::string>& o) : order(o) {}
        void Write(LogLevel, const char* text) override { order.push_back(text); }
    };
    // The capture sink was added first, so each line reaches it before this one. NoOp reaches
    // neither sink.
    AddLogSink(std::make_unique<OrderSink>(order));
    LogMessage("one %i", 1);
    LogWarning("two %s", "2");
    NoOp("never %s", "logged");
    const auto lines = first.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].text, "one 1");
    EXPECT_EQ(lines[1].level, LogLevel::Warn);
    EXPECT_EQ(lines[1].text, "two 2");
    EXPECT_EQ(order, (std::vector<std::string>{"one 1", "two 2"}));
}

// Called from Lua. CurrentScriptState is set only around the warning, so the log dumps this
// state's stacks. It is reset to nullptr afterward so later warnings do not touch a closed state,
// and the 0 return means no Lua results.
int WarnFromScript(lua_State* state) {
    CurrentScriptState = state;
    LogWarning("inside %s", "script");
    CurrentScriptState = nullptr;
    return 0;
}

TEST(LogFrontEnds, WarningInsideAScriptFunctionDumpsTheStacksFirst) {
    LogCapture capture;
    LogWarning("outside");
    // Outside a script, a warning is just its text, with no dump lines.
    ASSERT_EQ(capture.Texts(), std::vector<std::string>{"outside"});
    capture.Clear();

    lua_State* state = luaL_newstate();
    lua_register(state, "Warn", WarnFromScript);
    // The chunk holds a local 42 and passes it to Warn. The dump should therefore show frame #0 as
    // global Warn, the calling source line, local #1 and 42 on the value stack.
    ASSERT_EQ(luaL_loadstring(state, "local answer = 42\nWarn(answer)"), LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), LUA_OK);
    lua_close(state);

    const auto texts = capture.Texts();
    // The dump comes first, between the v and ^ banners, and the warning itself is the last line.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts.front(), "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv");
    EXPECT_EQ(texts[1], "## LUA CALL STACK ##");
    EXPECT_EQ(texts[2], "  #0 global Warn");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "`Warn(answer)`"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "    Local #1: number answer = 42"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "### LUA VALUE STACK ###"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "  #1: [number]: <<42>>"), texts.end());
    EXPECT_EQ(texts[texts.size() - 2], "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^");
    EXPECT_EQ(texts.back(), "inside script");
    EXPECT_EQ(capture.Lines().back().level, LogLevel::Warn);
}

// The warning is logged from a worker thread while CurrentScriptState is set. The test expects
// only the plain text, with no dump of the script running on the calling thread.
int WarnFromAnotherThread(lua_State* state) {
    CurrentScriptState = state;
    std::thread worker([] { LogWarning("from the loader"); });
    worker.join();
    CurrentScriptState = nullptr;
    return 0;
}

TEST(LogFrontEnds, AWarningFromAnotherThreadNeverDumpsTheRunningScript) {
    LogCapture capture;
    lua_State* state = luaL_newstate();
    lua_register(state, "WarnElsewhere", WarnFromAnotherThread);
    ASSERT_EQ(luaL_loadstring(state, "WarnElsewhere()"), LUA_OK);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), LUA_OK);
    lua_close(state);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"from the loader"});
}

TEST(LogFrontEnds, ArgumentTypeWarnings) {
    LogCapture capture;
    lua_State* state = luaL_newstate();
    // Indexes 1 to 4 hold a number, a string, a table and nil. Index 5 is above the top, so its
    // type reads as "no value".
    lua_pushnumber(state, 2.5);
    lua_pushstring(state, "text");
    lua_newtable(state);
    lua_pushnil(state);
    WarnArgumentType(state, 1, "bool");
    WarnArgumentType(state, 2, "integer number");
    WarnArgumentType(state, 3, "string");
    WarnArgumentType(state, 4, "string");
    WarnArgumentType(state, 5, "number");
    // lua_tolstring converts a number slot to a string in place, so showing the value must not
    // change the slot's type.
    EXPECT_EQ(lua_type(state, 1), LUA_TNUMBER) << "the number on the stack must stay a number";
    lua_close(state);
    std::vector<std::string> warnings;
    for (const auto& line : capture.Lines())
        if (line.level == LogLevel::Warn) warnings.push_back(line.text);
    // Each warning follows a dump of the state's stacks.
    EXPECT_EQ(capture.Texts().at(3), "  #1: [number]: <<2.5>>");
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Warning! Argument 1 has type number (value `2.5`) (wanted type `bool`)\n",
                  "Warning! Argument 2 has type string (value `text`) (wanted type `integer number`)\n",
                  "Warning! Argument 3 has type table (value `<<invalid>>`) (wanted type `string`)\n",
                  "Warning! Argument 4 has type nil (value `<<invalid>>`) (wanted type `string`)\n",
                  "Warning! Argument 5 has type no value (value `<<invalid>>`) (wanted type `number`)\n",
              }));
}

TEST(LogFrontEnds, AnalyticsHookGetsWarningsAndErrors) {
    LogCapture capture;
    FatalCapture fatal;
    std::vector<std::pair<std::string, std::string>> reports;
    // The hook gets the kind as "Warning" or "Error" plus the formatted text. Info lines are not
    // reported, and neither is anything logged after the hook is cleared.
    SetErrorReportHook([&](const char* kind, const std::string& text) { reports.emplace_back(kind, text); });
    LogMessage("plain");
    LogWarning("careful %i", 1);
    LogError("broken %i", 2);
    SetErrorReportHook({});
    LogWarning("not reported");
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"Warning", "careful 1"},
                                                                         {"Error", "broken 2"}}));
    // With FatalCapture in place, LogError returns and its formatted text is collected instead of
    // ending the process.
    EXPECT_EQ(fatal.Texts(), std::vector<std::string>{"broken 2"});
    EXPECT_EQ(capture.Lines()[2].level, LogLevel::Error);
}

TEST(MessageBoxes, IconsButtonsAndAnswers) {
    LogCapture capture;
    {
        BoxAnswerer answerer(MessageBoxResultNo);
        // AskQuestion returns true only for Yes. It logs the question and the answer's numeric
        // value, which is 2 for No and 1 for Yes here.
        EXPECT_FALSE(AskQuestion(32, 2, "Continue with %s?", "this"));
        ASSERT_EQ(answerer.asked.size(), 1u);
        EXPECT_EQ(answerer.asked[0].caption, "Question");
        EXPECT_EQ(answerer.asked[0].text, "Continue with this?");
        EXPECT_EQ(answerer.asked[0].icon, 32);
        EXPECT_EQ(answerer.asked[0].buttons, 2);
    }
    {
        BoxAnswerer answerer(MessageBoxResultYes);
        EXPECT_TRUE(AskQuestion(64, 3, "Sure?"));
    }
    {
        BoxAnswerer answerer(MessageBoxResultOK);
        // ShowInfo uses caption Info, icon 64 and buttons 0, and it logs only the formatted text.
        ShowInfo("Saved %i files", 3);
        ASSERT_EQ(answerer.asked.size(), 1u);
        EXPECT_EQ(answerer.asked[0].caption, "Info");
        EXPECT_EQ(answerer.asked[0].icon, 64);
        EXPECT_EQ(answerer.asked[0].buttons, 0);
    }
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Question: Continue with this? Answer: 2",
                                                         "Question: Sure? Answer: 1", "Saved 3 files"}));
}

// Unscripted answers are picked by button set from the low 12 bits. 0x1002 masks to 2 and gives
// No, while an unknown set such as 7 gives OK. A scripted word is used only if that button set
// offers it; otherwise the default applies, as with "yes" for 0 or "maybe" for 2.
TEST(MessageBoxes, HeadlessAnswersAreScriptedThenCautious) {
    struct Case {
        const char* scripted;
        int buttons;
        MessageBoxResult expected;
    } cases[] = {
        {nullptr, 0, MessageBoxResultOK},      {nullptr, 1, MessageBoxResultCancel},
        {nullptr, 2, MessageBoxResultNo},      {nullptr, 3, MessageBoxResultCancel},
        {nullptr, 0x1002, MessageBoxResultNo}, // only the low 12 bits count
        {nullptr, 7, MessageBoxResultOK},      // unknown buttons are OK
        {"yes", 2, MessageBoxResultYes},       {"no", 3, MessageBoxResultNo},
        {"ok", 1, MessageBoxResultOK},         {"yes", 0, MessageBoxResultOK}, // not offered: default
        {"maybe", 2, MessageBoxResultNo},
    };
    for (const Case& c : cases) {
        if (c.scripted)
            setenv("ZYL_MESSAGEBOX_ANSWERS", c.scripted, 1);
        else
            unsetenv("ZYL_MESSAGEBOX_ANSWERS");
        // Each case sets a new list; the same list twice would continue where it stopped.
        EXPECT_EQ(DefaultMessageBoxAnswer(c.buttons), c.expected)
            << (c.scripted ? c.scripted : "-") << c.buttons;
        unsetenv("ZYL_MESSAGEBOX_ANSWERS");
        // Calling once with the variable unset makes the next case's list start from its first
        // answer.
        DefaultMessageBoxAnswer(0);
    }
    // Answers are used one per call in order. The third call finds none left and falls back to No
    // for buttons 2.
    setenv("ZYL_MESSAGEBOX_ANSWERS", "yes,cancel", 1);
    EXPECT_EQ(DefaultMessageBoxAnswer(2), MessageBoxResultYes);
    EXPECT_EQ(DefaultMessageBoxAnswer(3), MessageBoxResultCancel);
    EXPECT_EQ(DefaultMessageBoxAnswer(2), MessageBoxResultNo) << "answers used up";
    unsetenv("ZYL_MESSAGEBOX_ANSWERS");
}

TEST(MessageBoxes, NoGraphicalBoxInCIOrWithAHandler) {
    const char* ci = std::getenv("CI");
    const std::string savedCI = ci ? ci : "";
    // CI set, a dummy SDL video driver, or an installed handler each rule out a graphical box. CI
    // is restored only if it was set before.
    setenv("CI", "true", 1);
    EXPECT_FALSE(CanShowGraphicalMessageBox());
    unsetenv("CI");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_FALSE(CanShowGraphicalMessageBox());
    unsetenv("SDL_VIDEODRIVER");
    BoxAnswerer answerer(MessageBoxResultOK);
    EXPECT_FALSE(CanShowGraphicalMessageBox());
    if (ci) setenv("CI", savedCI.c_str(), 1);
}

TEST(FatalReport, HookReceivesTheTextAfterTheErrorLine) {
    LogCapture capture;
    FatalCapture fatal;
    LogError("Invalid CVar type '%s'!", "double");
    // The hook gets the formatted text with no level prefix, and it runs after the Error line is
    // logged.
    EXPECT_EQ(fatal.Texts(), std::vector<std::string>{"Invalid CVar type 'double'!"});
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
}

TEST(FatalReport, YesLogsTheSystemErrorBeforeTheBreakpoint) {
    // With the answer Yes and no debugger, the breakpoint ends the process by SIGTRAP.
    TemporaryFolder folder;
    EXPECT_EXIT(
        {
            BoxAnswerer answerer(MessageBoxResultYes);
            OpenLogFileIn(folder.Path());
            errno = 2;
            LogError("boom");
        },
        testing::KilledBySignal(SIGTRAP), "");
    const std::string log = ReadFile(folder / "zyl.log");
    EXPECT_NE(log.find("Error: boom\n"), std::string::npos);
    EXPECT_NE(log.find("Info: Last System Error: 2\n"), std::string::npos);
    EXPECT_EQ(log.find("[Exit]"), std::string::npos);
}

TEST(FatalReport, OffTheMainThreadIsRaisedByTheMainThread) {
    LogCapture capture;
    FatalCapture fatal;
    // This thread is marked as the main thread, so a worker's LogError leaves its report pending
    // until RaisePendingFatalReport runs here.
    SetMainThread();
    std::thread::id hookThread;
    SetFatalErrorHook([&](const std::string&) { hookThread = std::this_thread::get_id(); });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        LogError("from worker %i", 7);
        done = true;
    });
    // The loop polls until the worker's LogError has returned. The test expects the hook to have
    // run on this thread, not on the worker.
    while (!done) {
        RaisePendingFatalReport();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(hookThread, std::this_thread::get_id());
    EXPECT_TRUE(capture.Contains("from worker 7"));
}

TEST(LogFile, OpenWritesLinesAndCloseKeepsTheOldFile) {
    TemporaryFolder folder;
    // This names the log's debug-console block for the test, and the block is removed at the end.
    setenv("ZYL_DEBUG_CONSOLE_NAME", "ZYLTestConsoleLogFile", 1);
    for (int run = 1; run <= 2; ++run) {
        OpenLogFileIn(folder.Path());
        EXPECT_EQ(GetLogPath(), folder / "zyl.log");
        LogWarning("run %i", run);
        // Flushed at once: complete while the log is still open.
        const std::string open = ReadFile(folder / "zyl.log");
        EXPECT_NE(open.find("Info: Started log ("), std::string::npos);
        EXPECT_NE(open.find(fmt::format("Warn: run {}\n", run)), std::string::npos);
        // CloseLog renames zyl.log to zyl.log.old with its contents unchanged. Lines logged after
        // the close never reach either file.
        CloseLog();
        EXPECT_FALSE(std::filesystem::exists(folder / "zyl.log"));
        EXPECT_EQ(ReadFile(folder / "zyl.log.old"), open);
        LogMessage("after close");
    }
    // On the second run, CloseLog replaces the first run's zyl.log.old.
    EXPECT_EQ(ReadFile(folder / "zyl.log.old").find("run 1"), std::string::npos)
        << "second exit replaces the first";
    EXPECT_EQ(ReadFile(folder / "zyl.log.old").find("after close"), std::string::npos);
    SharedMemory::Remove("ZYLTestConsoleLogFile");
    unsetenv("ZYL_DEBUG_CONSOLE_NAME");
}

TEST(LogFile, StartLineShowsTheDate) {
    TemporaryFolder folder;
    LogCapture capture;
    OpenLogFileIn(folder.Path());
    CloseLog();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so day 5 of month index 2 prints as "05-03-"
    // followed by the four-digit year.
    const std::string expected =
        fmt::format("Started log ({:02}-{:02}-{})", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    EXPECT_EQ(capture.Texts().at(0), expected);
}

TEST(LogFile, AFileThatCannotBeCreatedWarns) {
    TemporaryFolder folder;
    LogCapture capture;
    const std::string missing = folder / "missing";
    // OpenLogFileIn does not create a missing folder. It warns with the full path and carries on
    // without a file.
    OpenLogFileIn(missing);
    EXPECT_TRUE(capture.Contains("Creating log file `" + missing + "/zyl.log` failed!"));
    CloseLog();
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(DebugConsole, TextIsTakenOncePerNewCounter) {
    // The pid in the name keeps runs in separate processes from sharing one block.
    const std::string name = "ZYLTestConsole" + std::to_string(getpid());
    setenv("ZYL_DEBUG_CONSOLE_NAME", name.c_str(), 1);
    TemporaryFolder folder;
    SharedMemory tool;
    OpenLogFileIn(folder.Path());
    ASSERT_TRUE(tool.OpenOrCreate(name, DebugConsoleSize));
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + SharedMemory::ObjectName(name)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The text area is cleared, then at most DebugConsoleTextSize bytes are copied after the
    // 4-byte counter. The counter is written last, so a new counter is only seen once its text is
    // in place.
    auto send = [&](uint32_t counter, const std::string& text) {
        std::memset(tool.Data() + 4, 0, DebugConsoleTextSize);
        std::memcpy(tool.Data() + 4, text.data(), std::min(text.size(), DebugConsoleTextSize));
        std::memcpy(tool.Data(), &counter, 4);
    };
    struct Step {
        uint32_t counter;
        std::string text;
        std::string expected;
    } steps[] = {
        {0, "never", ""}, // the first counter taken must differ from 0
        {1, "print(1)", "print(1)"},
        {1, "print(1)", ""},                                                // same counter: nothing new
        {2, "print(1)", "print(1)"},                                        // same text, new counter: again
        {3, "@ignored", "@ignored"},                                        // the caller skips it
        {4, std::string(600, 'x'), std::string(DebugConsoleTextSize, 'x')}, // read bounded
    };
    for (const Step& step : steps) {
        send(step.counter, step.text);
        EXPECT_EQ(PollDebugConsole(), step.expected) << step.counter;
    }
    // Once the log is closed, polling takes nothing even for a new counter.
    CloseLog();
    send(9, "after");
    EXPECT_EQ(PollDebugConsole(), "");
    SharedMemory::Remove(name);
    unsetenv("ZYL_DEBUG_CONSOLE_NAME");
}

// A block left by an earlier run (or a tool that wrote before the game started) never runs its
// text: the counter found at open counts as taken, and closing the log removes the block.
TEST(DebugConsole, AStaleCommandNeverRuns) {
    const std::string name = "ZYLTestConsoleStale" + std::to_string(getpid());
    setenv("ZYL_DEBUG_CONSOLE_NAME", name.c_str(), 1);
    const std::string object = "/dev/shm" + SharedMemory::ObjectName(name);
    TemporaryFolder folder;
    // Each send opens the block itself, creating it if no log holds it open.
    auto send = [&](uint32_t counter, const char* text) {
        SharedMemory tool;
        ASSERT_TRUE(tool.OpenOrCreate(name, DebugConsoleSize));
        std::strcpy(reinterpret_cast<char*>(tool.Data() + 4), text);
        std::memcpy(tool.Data(), &counter, 4);
    };
    // Counter 7 is written before any log opens, so the first open must treat it as already taken.
    send(7, "Game.Quit()");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        OpenLogFileIn(folder.Path());
        EXPECT_EQ(PollDebugConsole(), "");
        send(8, "Game.Hello()");
        EXPECT_EQ(PollDebugConsole(), "Game.Hello()") << "a new counter after the start is taken";
        EXPECT_EQ(PollDebugConsole(), "");
        CloseLog();
        EXPECT_FALSE(std::filesystem::exists(object)) << "the block goes with the log";
        // This recreates the removed block with counter 9, which the next run's open must also
        // ignore.
        send(9, "Game.Quit()"); // written while no game runs
    }
    SharedMemory::Remove(name);
    unsetenv("ZYL_DEBUG_CONSOLE_NAME");
}

TEST(DebugConsole, ABlockOfAnotherSizeIsRefused) {
    const std::string name = "ZYLTestConsoleSmall" + std::to_string(getpid());
    SharedMemory small;
    ASSERT_TRUE(small.OpenOrCreate(name, 16));
    SharedMemory wanted;
    // Opening an existing block with a different size fails instead of reusing it.
    EXPECT_FALSE(wanted.OpenOrCreate(name, DebugConsoleSize));
    SharedMemory::Remove(name);
}

TEST(CrashCallback, PreviewModeWritesTheCallStackText) {
    TemporaryFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // The current directory is switched to the temporary folder, so callstack.txt lands there.
    // OnMinidumpWritten returns its ok flag and writes the file only in preview mode with ok true.
    PreviewMode = false;
    EXPECT_TRUE(OnMinidumpWritten("/tmp/x", "id", true));
    EXPECT_FALSE(std::filesystem::exists("callstack.txt"));
    PreviewMode = true;
    EXPECT_FALSE(OnMinidumpWritten("/tmp/x", "id", false));
    EXPECT_FALSE(std::filesystem::exists("callstack.txt"));
    EXPECT_TRUE(OnMinidumpWritten("/tmp/x", "id", true));
    PreviewMode = false;
    const std::string text = ReadFile("callstack.txt");
    // ReadFile uses a relative path, so it must run before the directory is restored.
    std::filesystem::current_path(previous);
    // The file begins with the dump's full path, folder plus "/" plus id plus ".dmp", followed by
    // at least two more lines.
    EXPECT_EQ(text.rfind("Dump: /tmp/x/id.dmp\n", 0), 0u);
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2);
}

} // namespace
} // namespace ZYL

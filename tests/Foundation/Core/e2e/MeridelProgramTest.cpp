// End-to-end runs of the real game program (in a window on the X display, Xvfb in CI): start-up,
// orderly exit on SIGTERM, the single instance, fatal reports and crashes, plain X11 clicks, sound
// through SDL's disk driver and the window mode of the profile, each in a private data, save and
// temporary folder.
#include "fixtures/AudioFixtures.h"
#include "fixtures/SmallestGame.h"
#include "fixtures/TestEnvironment.h"
#include "Platform/System/TerminationSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ZYL::Testing::ApplyStandardDescriptors;
using ZYL::Testing::CommandOutput;
using ZYL::Testing::EmptySocials;
using ZYL::Testing::FilesWithExtension;
using ZYL::Testing::ReadFile;
using ZYL::Testing::StandardDescriptors;
using ZYL::Testing::WriteFile;

const char* const GlobalScript = ZYL::Testing::SmallestGlobalScript;

// One game folder with its own save, temporary and home folders, and runs of the program in it.
class GameFolder {
public:
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "zyle2e-XXXXXX").string();
        root = mkdtemp(pattern.data());
        environment =
            ZYL::Testing::PrivateGameRunEnvironment(root, "ZYLTestInstance-" + root.filename().string());
        ZYL::Testing::WriteSmallestGame(root / "game");
    }
    ~GameFolder() {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path Data() const { return root / "game/data"; }
    // The data root of the game files: "./meridel/" from the default short name.
    fs::path GameData() const { return root / "game/meridel"; }
    fs::path SaveFolder() const { return ZYL::Testing::PrivateGameRunSaves(root); }
    fs::path DumpFolder() const { return root / "tmp/Meridel"; }
    fs::path TemporaryFolder() const { return root / "tmp"; }
    fs::path Output(int run) const { return root / ("out" + std::to_string(run) + ".txt"); }
    fs::path Errors(int run) const { return root / ("err" + std::to_string(run) + ".txt"); }

    // Starts the program, through `wrapper` when one is given (a command and its arguments, the
    // program's path added last); `run` numbers its output files, which `descriptors` may replace.
    pid_t Start(int run, const std::vector<std::pair<std::string, std::string>>& extra = {},
                const StandardDescriptors& descriptors = {}, const std::vector<std::string>& wrapper = {}) {
        const std::string binary = ZYL::Testing::GameProgram();
        const std::string out = Output(run), err = Errors(run), game = root / "game";
        std::vector<std::string> command = wrapper;
        command.push_back(wrapper.empty() ? "meridel" : binary);
        std::vector<char*> arguments;
        for (std::string& argument : command)
            arguments.push_back(argument.data());
        arguments.push_back(nullptr);
        std::vector<std::pair<std::string, std::string>> variables = environment;
        variables.insert(variables.end(), extra.begin(), extra.end());
        const pid_t child = fork();
        if (child == 0) {
            for (const auto& [name, value] : variables)
                setenv(name.c_str(), value.c_str(), 1);
            for (const char* name : {"zylroot", "verbose", "preview", "previewres", "forcedlang",
                                     "ZYL_MESSAGEBOX_ANSWERS", "WAYLAND_DISPLAY"})
                unsetenv(name);
            if (chdir(game.c_str()) != 0) _exit(101);
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(102);
            if (!ApplyStandardDescriptors(descriptors)) _exit(104);
            if (wrapper.empty())
                execv(binary.c_str(), arguments.data());
            else
                execvp(arguments[0], arguments.data());
            _exit(103);
        }
        children.push_back(child);
        return child;
    }

    // The exit code, or 128 + the signal that ended it.
    int Wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        std::erase(children, child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The exit code (or 128 + the signal) once the program has ended; nothing when it still runs
    // after the time given.
    std::optional<int> WaitFor(pid_t child, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::erase(children, child);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }

    // Waits until the log shows the end of start-up; false when the program ended first.
    bool WaitForStartUp(pid_t child) {
        for (int i = 0; i < 3000; ++i) {
            if (ReadFile(SaveFolder() / "zyl.log").find("Setting scene memory limit") != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::erase(children, child);
                ADD_FAILURE() << "ended during start-up with status " << status;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits until the running program's log holds a text; false when it ended or time ran out.
    bool WaitForLog(pid_t child, const std::string& text, int milliseconds = 30000) {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (ReadFile(SaveFolder() / "zyl.log").find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::erase(children, child);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    fs::path Root() const { return root; }

private:
    fs::path root;
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<pid_t> children;
};

// Sends signals that the game takes one right after the other, each on its own: stopped, it keeps
// them pending, and a repeat goes to its main thread, where the kernel does not merge it with the
// one sent to the process.
void SendTogether(pid_t game, const std::vector<int>& signals) {
    kill(game, SIGSTOP);
    const auto stopped = [&] {
        const std::string stat = ReadFile("/proc/" + std::to_string(game) + "/stat");
        const size_t name = stat.rfind(')');
        return name != std::string::npos && stat.compare(name, 4, ") T ") == 0;
    };
    while (!stopped())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (size_t i = 0; i < signals.size(); ++i) {
        if (std::find(signals.begin(), signals.begin() + i, signals[i]) == signals.begin() + i)
            kill(game, signals[i]);
        else
            tgkill(game, game, signals[i]);
    }
    kill(game, SIGCONT);
}

const char* const ConfigWithWarnings = "Config = { cvVSync = false, cvDisablePauseScreen = true }\n"
                                       "DefineCVar('cvGreeting', 'string', 'hello')\n";

TEST(MeridelProgram, RunsFramesUntilSigtermThenEndsInOrder) {
    GameFolder folder;
    WriteFile(folder.Data() / "config.lua", ConfigWithWarnings);
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1);
    ASSERT_TRUE(folder.WaitForStartUp(game)) << ReadFile(folder.Errors(1));
    kill(game, SIGTERM);
    EXPECT_EQ(folder.Wait(game), 0) << ReadFile(folder.Errors(1));

    const std::string out = ReadFile(folder.Output(1));
    ASSERT_GE(out.size(), 9u);
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) == std::string::npos
                             ? 0
                             : out.rfind('\n', out.size() - 2) + 1),
              "[[EXIT]]\n");
    EXPECT_FALSE(fs::exists(folder.SaveFolder() / "zyl.log"));
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log.old");
    EXPECT_NE(log.find(" Info: Started log ("), std::string::npos);
    EXPECT_NE(log.find(" Warn: Invalid CVar 'cvVSync' in config.lua!\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Info: Setting scene memory limit at 75% of (mem-512)/2: "), std::string::npos);
    EXPECT_TRUE(FilesWithExtension(folder.DumpFolder(), ".dmp").empty());
}

// A closed terminal (SIGHUP) ends the game in order, as SIGTERM does, and so does a signal sent
// twice at once (GNU timeout signals the program and then its process group). An output that
// nobody reads any more does not end it before its save: the "[[EXIT]]" line is simply lost.
// Started with its outputs closed (">&- 2>&-"), the game finds /dev/null there: the display
// connection must not take their numbers, where a warning or the "[[EXIT]]" line would break it
// and hang the game before its save.
TEST(MeridelProgram, AHangUpOrAClosedOutputStillEndsInOrder) {
    const struct {
        const char* what;
        std::vector<int> signals; // more than one: they arrive together
        StandardDescriptors descriptors;
        std::vector<std::string> wrapper = {}; // the command that starts the game and gets the signal
    } cases[] = {
        {"SIGHUP", {SIGHUP}, {}},
        {"two SIGTERMs together", {SIGTERM, SIGTERM}, {}},
        {"a hang-up and SIGTERM together", {SIGHUP, SIGTERM}, {}},
        // Signalled itself, timeout passes the signal on as it does when its time runs out.
        {"under timeout", {SIGTERM}, {}, {"timeout", "600"}},
        {"an output nobody reads", {SIGTERM}, {.unread = STDOUT_FILENO, .closed = {}}},
        {"1 and 2 closed", {SIGTERM}, {.closed = {STDOUT_FILENO, STDERR_FILENO}}},
        {"0, 1 and 2 closed", {SIGTERM}, {.closed = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool closed = !c.descriptors.closed.empty();
        GameFolder folder;
        WriteFile(folder.Data() / "socials.json", EmptySocials());
        ZYL::Testing::WriteOneSceneGameWithAProfile(folder.Root() / "game", folder.SaveFolder());
        // A warning at the exit's save, which also goes to the error output.
        if (closed) ZYL::Testing::MakeTheHallSaveFail(folder.SaveFolder());
        const pid_t game = folder.Start(1, {}, c.descriptors, c.wrapper);
        ASSERT_TRUE(folder.WaitForLog(game, "[[LOADED GAME]]")) << ReadFile(folder.Errors(1));
        for (const int descriptor : c.descriptors.closed) {
            EXPECT_EQ(ZYL::Testing::DescriptorTarget(game, descriptor), "/dev/null")
                << "descriptor " << descriptor;
        }
        if (c.signals.size() == 1)
            kill(game, c.signals[0]);
        else
            SendTogether(game, c.signals);
        // A game that hangs fails here instead of stopping the test.
        EXPECT_EQ(folder.WaitFor(game, std::chrono::seconds(60)), 0) << ReadFile(folder.Errors(1));
        if (c.descriptors.unread < 0 && !closed) {
            EXPECT_NE(ReadFile(folder.Output(1)).find("[[EXIT]]"), std::string::npos);
        }
        // (The folder in the place of the failing save has the name its file would have.)
        EXPECT_EQ(ZYL::Testing::FilesUnder(folder.SaveFolder()), ZYL::Testing::OneSceneGameSaveFiles());
        if (closed) {
            EXPECT_NE(ReadFile(folder.SaveFolder() / "zyl.log.old").find(" Warn: Could not write file `"),
                      std::string::npos);
        }
    }
}

// A game script that never returns keeps the program out of its frame loop, where the quit that
// SDL makes of a signal is handled: the first signal waits for it, and so does a repeat sent with
// it; one sent clearly later ends the program.
TEST(MeridelProgram, StuckOutsideItsFrameLoopEndsOnALaterSecondSignal) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        GameFolder folder;
        WriteFile(folder.Data() / "socials.json", EmptySocials());
        WriteFile(folder.Data() / "global.lua", std::string(GlobalScript) + "function InitializeGame() while true do end end\n");
        const pid_t game = folder.Start(1);
        ASSERT_TRUE(folder.WaitForStartUp(game)) << ReadFile(folder.Errors(1));
        kill(game, signal);
        kill(game, signal);
        // Well past the time within which a repeat is the same request, however late the first
        // signal's handler ran on a busy machine.
        EXPECT_EQ(folder.WaitFor(game, std::chrono::milliseconds(3 * ZYL::SecondSignalAfterMilliseconds)),
                  std::nullopt)
            << "the first signal and its repeat wait for the frame loop";
        kill(game, signal);
        EXPECT_EQ(folder.WaitFor(game, std::chrono::seconds(20)), 128 + signal);
        EXPECT_NE(ReadFile(folder.Errors(1)).find("Second termination signal before the first was handled"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(folder.Output(1)).find("[[EXIT]]"), std::string::npos);
    }
}

TEST(MeridelProgram, WithoutAConfigFileStartsWithTheDefaults) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1);
    ASSERT_TRUE(folder.WaitForStartUp(game)) << ReadFile(folder.Errors(1));
    kill(game, SIGINT);
    EXPECT_EQ(folder.Wait(game), 0);
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log.old");
    EXPECT_NE(log.find(" Warn: Could not open file {data/config.lua} (mode r)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Invalid CVar"), std::string::npos);
}

TEST(MeridelProgram, ASecondCopyLeavesTheFirstAndItsLogAlone) {
    GameFolder folder;
    WriteFile(folder.Data() / "config.lua", ConfigWithWarnings);
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t first = folder.Start(1);
    ASSERT_TRUE(folder.WaitForStartUp(first)) << ReadFile(folder.Errors(1));
    const std::string logBefore = ReadFile(folder.SaveFolder() / "zyl.log");

    const pid_t second = folder.Start(2);
    EXPECT_EQ(folder.Wait(second), 0);
    EXPECT_NE(ReadFile(folder.Errors(2)).find("An instance of this game is already running!"),
              std::string::npos);
    EXPECT_EQ(ReadFile(folder.Output(2)), "");
    // The first copy may still be logging its start-up: the second must neither cut its log nor
    // start one of its own in it.
    const std::string logAfter = ReadFile(folder.SaveFolder() / "zyl.log");
    EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore);
    const size_t started = logAfter.find("Started log");
    EXPECT_EQ(logAfter.find("Started log", started + 1), std::string::npos) << logAfter;
    EXPECT_FALSE(fs::exists(folder.SaveFolder() / "zyl.log.old"));

    kill(first, SIGTERM);
    EXPECT_EQ(folder.Wait(first), 0);
    // The name is free again once the first copy has ended.
    const pid_t third = folder.Start(3);
    ASSERT_TRUE(folder.WaitForStartUp(third)) << ReadFile(folder.Errors(3));
    kill(third, SIGTERM);
    EXPECT_EQ(folder.Wait(third), 0);
}

TEST(MeridelProgram, AFatalReportInCIDumpsOnceAndEndsWithCodeThree) {
    GameFolder folder;
    WriteFile(folder.Data() / "config.lua", ConfigWithWarnings);
    // No "data/socials.json": start-up cannot map it.
    const pid_t game = folder.Start(1);
    EXPECT_EQ(folder.Wait(game), 3);
    EXPECT_NE(ReadFile(folder.Errors(1)).find("ZYL Error: Error: Can't map socials file!"),
              std::string::npos);
    EXPECT_EQ(ReadFile(folder.Output(1)).find("[[EXIT]]"), std::string::npos);
    EXPECT_EQ(FilesWithExtension(folder.DumpFolder(), ".dmp").size(), 1u);
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log");
    EXPECT_NE(log.find(" Error: Can't map socials file!\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Info: [Exit]\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.SaveFolder() / "zyl.log.old"));
}

TEST(MeridelProgram, AGlobalScriptWithoutItsTablesIsFatal) {
    GameFolder folder;
    WriteFile(folder.Data() / "global.lua", "Scriptable = {}\nfunction CreateMeta(engine) end\n");
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1);
    EXPECT_EQ(folder.Wait(game), 3);
    EXPECT_NE(ReadFile(folder.Errors(1)).find("ZYL Error: Error: No global table `Object' for the functions"),
              std::string::npos)
        << ReadFile(folder.Errors(1));
    EXPECT_EQ(FilesWithExtension(folder.DumpFolder(), ".dmp").size(), 1u);
}

TEST(MeridelProgram, ABrokenConfigFileIsFatalBeforeTheLogOpens) {
    GameFolder folder;
    WriteFile(folder.Data() / "config.lua", "DefineCVar('cvBad', 'vector', 1)\n");
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1);
    EXPECT_EQ(folder.Wait(game), 3);
    EXPECT_NE(ReadFile(folder.Errors(1)).find("Invalid CVar type 'vector'!"), std::string::npos);
    // The game's own dump folder is named only after the configuration ran; until then dumps go
    // to the user's private folder under the temporary folder.
    const fs::path early = folder.TemporaryFolder() / ("zyl-" + std::to_string(geteuid()));
    EXPECT_EQ(FilesWithExtension(early, ".dmp").size(), 1u);
    EXPECT_EQ(fs::status(early).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(FilesWithExtension(folder.TemporaryFolder(), ".dmp").empty());
    EXPECT_TRUE(FilesWithExtension(folder.DumpFolder(), ".dmp").empty());
    EXPECT_FALSE(fs::exists(folder.SaveFolder() / "zyl.log"));
}

TEST(MeridelProgram, ACrashLeavesOneDump) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1);
    ASSERT_TRUE(folder.WaitForStartUp(game)) << ReadFile(folder.Errors(1));
    kill(game, SIGSEGV);
    EXPECT_EQ(folder.Wait(game), 128 + SIGSEGV);
    const auto dumps = FilesWithExtension(folder.DumpFolder(), ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(ReadFile(dumps[0]).substr(0, 8), std::string("ZYLDUMP\0", 8));
    EXPECT_EQ(fs::status(folder.DumpFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder.SaveFolder() / "zyl.log"));
}

TEST(MeridelProgram, SDLThatCannotStartEndsWithCodeThree) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    const pid_t game = folder.Start(1, {{"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(folder.Wait(game), 3);
    EXPECT_NE(ReadFile(folder.Errors(1)).find("Unable to init SDL: "), std::string::npos);
    EXPECT_EQ(FilesWithExtension(folder.DumpFolder(), ".dmp").size(), 1u);
}

// A run in a profile: start-up loads the game and selects the profile of "profile_list.txt"; the
// exit saves the profile, the globals, the game and its scenes, and closes the property store.
TEST(MeridelProgram, ARunLeavesTheSaveFilesInTheProfileFolder) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    ZYL::Testing::WriteOneSceneGameWithAProfile(folder.Root() / "game", folder.SaveFolder());
    const pid_t game = folder.Start(1);
    ASSERT_TRUE(folder.WaitForStartUp(game)) << ReadFile(folder.Errors(1));
    for (int i = 0; i < 3000 && ReadFile(folder.SaveFolder() / "zyl.log").find("[[LOADED GAME]]") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(game, SIGTERM);
    ASSERT_EQ(folder.Wait(game), 0) << ReadFile(folder.Errors(1));

    EXPECT_EQ(ZYL::Testing::FilesUnder(folder.SaveFolder()), ZYL::Testing::OneSceneGameSaveFiles());
    EXPECT_EQ(ReadFile(folder.SaveFolder() / "0/scene-save.xml").rfind("<?xml version=\"1.0\" ?><game>", 0), 0u);
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log.old");
    EXPECT_NE(log.find("[[LOADED GAME]]"), std::string::npos) << log;
}

// --- Input, sound and window mode through the real program ------------------------------------

// The program's window on the display, or empty while it has none.
std::string WindowOf(pid_t child) {
    return CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(child) + " 2>/dev/null | head -n1");
}

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

WindowSize SizeOf(const std::string& window) {
    const std::string info = CommandOutput("xwininfo -id " + window + " 2>/dev/null");
    WindowSize size;
    const size_t width = info.find("Width:"), height = info.find("Height:");
    if (width != std::string::npos) size.width = std::atoi(info.c_str() + width + 6);
    if (height != std::string::npos) size.height = std::atoi(info.c_str() + height + 7);
    return size;
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The handler list of the engine's XML dialect: event names and the Lua bodies of their handlers.
std::string Handlers(const std::vector<std::pair<std::string, std::string>>& handlers) {
    std::string list = "<EventHandlers><elements count=\"" + std::to_string(handlers.size()) + "\">";
    for (const auto& [event, body] : handlers)
        list += "<e><EventName><![CDATA[" + event + "]]></><Code><SourceCode><![CDATA[return function(this, arg) " +
                body + " end]]></></></>";
    return list + "</></>";
}

// The game's one scene holds a pad over the whole canvas that notes every press and click in the log.
void WriteClickPadGame(const GameFolder& folder) {
    WriteFile(folder.GameData() / "game.xml",
              "<?xml version=\"1.0\" ?><game><subscenes><elements count=\"1\"><e><![CDATA[Room]]></></></></>");
    const std::string pad = "<object name=\"Pad\"><Name><![CDATA[Pad]]></><PickingType>1</><Shown>true</>"
                            "<Size>1366;768</><ParentScene><![CDATA[/Room/]]></>" +
                            Handlers({{"MouseDown", "Game.LogInfo('/', 'Pad pressed')"},
                                      {"Click", "Game.LogInfo('/', 'Pad clicked')"}}) +
                            "</>";
    WriteFile(folder.GameData() / "scenes/room/scene.xml",
              "<?xml version=\"1.0\" ?><scene name=\"Room\"><Name><![CDATA[Room]]></><Active>true</>"
              "<Size>1366;768</><objects><elements count=\"1\"><e>" +
                  pad + "</></></></>");
}

// A press and its release sent at once (xdotool's click, a touchpad tap) reach the game between
// two frames: every one of them is a click, alone or in a quick burst.
TEST(MeridelProgram, PlainClicksAreNeverLost) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    WriteClickPadGame(folder);
    const pid_t game = folder.Start(1);
    ASSERT_TRUE(folder.WaitForLog(game, "[[LOADED GAME]]")) << ReadFile(folder.Errors(1));
    std::string window;
    for (int i = 0; i < 500 && window.empty(); ++i) {
        window = WindowOf(game);
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(window.empty());
    const WindowSize size = SizeOf(window);
    ASSERT_GT(size.width, 0);
    CommandOutput("xdotool mousemove --window " + window + " --sync " + std::to_string(size.width / 2) + " " +
                  std::to_string(size.height / 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto clicksAfter = [&](int expected) {
        for (int waited = 0; waited < 10000; waited += 50) {
            if (CountOf(ReadFile(folder.SaveFolder() / "zyl.log"), "Pad clicked") >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Frames enough for a click too many to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return CountOf(ReadFile(folder.SaveFolder() / "zyl.log"), "Pad clicked");
    };
    for (int i = 0; i < 8; ++i) {
        CommandOutput("xdotool click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_EQ(clicksAfter(8), 8);
    // Eight more within a few milliseconds: several in one pump.
    CommandOutput("xdotool click --repeat 8 --delay 1 1");
    EXPECT_EQ(clicksAfter(16), 16);
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log");
    EXPECT_EQ(CountOf(log, "Pad pressed"), 16);

    kill(game, SIGTERM);
    EXPECT_EQ(folder.Wait(game), 0) << ReadFile(folder.Errors(1));
}

// SDL's disk driver reports itself at error priority; the game plays on and its sound goes to
// the driver's file.
TEST(MeridelProgram, TheDiskAudioDriverWritesTheGamesSound) {
    GameFolder folder;
    WriteFile(folder.Data() / "socials.json", EmptySocials());
    WriteFile(folder.Data() / "global.lua",
              std::string(GlobalScript) + "function InitializeGame() Game.PlaySound('/', 'tone', 1, true) end\n");
    ZYL::Fixtures::WaveOptions wave;
    wave.samples = ZYL::Fixtures::Tone(44100, 2, 44100, 440.0, 16000.0);
    const ZYL::Fixtures::Bytes bytes = ZYL::Fixtures::MakeWave(wave);
    WriteFile(folder.GameData() / "sounds/tone.wav", std::string(bytes.begin(), bytes.end()));
    WriteFile(folder.GameData() / "sounds.xml",
              "<?xml version=\"1.0\" ?><sounds><Sounds><elements count=\"1\"><e><Name><![CDATA[tone]]></>"
              "<Filename><![CDATA[sounds/tone.wav]]></><Tags><elements count=\"0\"></></><Duration>1</>"
              "<Options><Unique>false</><StreamingBehavior>2</><Preload>true</><DefaultVolume>1</></></></></></>");
    const fs::path output = folder.Root() / "sound.raw";
    const pid_t game = folder.Start(1, {{"SDL_AUDIODRIVER", "disk"},
                                        {"SDL_DISKAUDIOFILE", output.string()},
                                        {"SDL_DISKAUDIODELAY", "20"}});
    ASSERT_TRUE(folder.WaitForLog(game, "[[LOADED GAME]]")) << ReadFile(folder.Errors(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const auto grown = fs::file_size(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GT(fs::file_size(output), grown) << "the driver no longer writes";
    const std::string samples = ReadFile(output);
    size_t sounding = 0;
    int peak = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        int16_t value;
        std::memcpy(&value, samples.data() + i, 2);
        sounding += value > 1000 || value < -1000;
        peak = std::max(peak, std::abs(int(value)));
    }
    EXPECT_GT(sounding, 44100u) << "no tone in " << samples.size() << " bytes, peak " << peak << "\n"
                                << ReadFile(folder.SaveFolder() / "zyl.log");

    kill(game, SIGTERM);
    EXPECT_EQ(folder.Wait(game), 0) << ReadFile(folder.Errors(1));
    const std::string log = ReadFile(folder.SaveFolder() / "zyl.log.old");
    EXPECT_NE(log.find(" Info: SDL Audio Error: You are using the SDL disk i/o audio driver!"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Audio Device: disk"), std::string::npos) << log;
    EXPECT_TRUE(FilesWithExtension(folder.DumpFolder(), ".dmp").empty());
}

// The window opens in the mode the player's profile asks for: a windowed player never sees a
// full-screen window, a full-screen player never sees a window. Sizes are read from the display
// from the moment the window maps until the game has loaded.
TEST(MeridelProgram, TheWindowOpensInTheModeOfTheProfile) {
    const WindowSize display{std::atoi(CommandOutput("xwininfo -root | sed -n 's/.*Width: *//p'").c_str()),
                             std::atoi(CommandOutput("xwininfo -root | sed -n 's/.*Height: *//p'").c_str())};
    ASSERT_GT(display.width, 0);
    const struct {
        const char* name;
        const char* profile;
        bool fullscreen;
    } cases[] = {
        {"a windowed profile", "<?xml version=\"1.0\" ?><profile><Fullscreen>false</></>", false},
        {"a full-screen profile", "<?xml version=\"1.0\" ?><profile></>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        WriteFile(folder.Data() / "socials.json", EmptySocials());
        WriteFile(folder.SaveFolder() / "profile_list.txt", "Ann\n\n\nAnn\n");
        WriteFile(folder.SaveFolder() / "0/profile.xml", c.profile);
        const pid_t game = folder.Start(1);
        std::vector<WindowSize> seen;
        bool loaded = false;
        for (int i = 0; i < 3000 && !loaded; ++i) {
            loaded = ReadFile(folder.SaveFolder() / "zyl.log").find("[[LOADED GAME]]") != std::string::npos;
            const std::string window = WindowOf(game);
            if (!window.empty()) {
                const WindowSize size = SizeOf(window);
                if (size.width > 0 && (seen.empty() || !(seen.back() == size))) seen.push_back(size);
            }
        }
        ASSERT_TRUE(loaded) << ReadFile(folder.Errors(1));
        ASSERT_FALSE(seen.empty());
        for (const WindowSize& size : seen) {
            EXPECT_EQ(size == display, c.fullscreen) << size.width << "x" << size.height;
        }
        const std::string log = ReadFile(folder.SaveFolder() / "zyl.log");
        EXPECT_EQ(log.find(c.fullscreen ? "x0 windowed" : "x0 fullscreen"), std::string::npos) << log;
        kill(game, SIGTERM);
        EXPECT_EQ(folder.Wait(game), 0) << ReadFile(folder.Errors(1));
    }
}

} // namespace

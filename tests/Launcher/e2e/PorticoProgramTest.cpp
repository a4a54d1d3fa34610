// End-to-end runs of the real launcher in an installed layout ("portico" beside
// "gamefiles/resources.vx", a stand-in game or the real one), started from another working
// directory, with a loopback server as the distributor and a stand-in link opener first on PATH.
#include "fixtures/LauncherFixtures.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/SmallestGame.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace ZYL::Testing;

const char* const ReportPath = "/game_to_server_connect/report_error.php";
const char* const MissingMessage = "The game did not run properly as files appear to be missing. This could mean "
                                   "your anti-virus program is interfering with the game.";

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The first process found whose parent is `parent`; -1 when there is none.
pid_t ChildProcessOf(pid_t parent) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const std::string stat = ReadFile(entry.path() / "stat");
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        char state = 0;
        int parentId = 0;
        if (std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &parentId) == 2 && parentId == parent)
            return std::stoi(name);
    }
    return -1;
}

class InstalledLauncher : public ::testing::Test {
protected:
    InstalledLauncher() {
        fs::create_directories(Install() / "gamefiles");
        fs::create_directories(folder / "work");
        fs::copy_file(BuildProgram("portico"), Install() / "portico");
        WriteFile(folder / "bin/xdg-open", "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"$OPENER_LOG.tmp\"\n"
                                           "mv \"$OPENER_LOG.tmp\" \"$OPENER_LOG\"\n");
        chmod((folder / "bin/xdg-open").c_str(), 0755);
    }
    ~InstalledLauncher() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        // The launcher's game, when it did not end with the launcher.
        if (game > 0) kill(game, SIGKILL);
    }

    fs::path Install() const { return fs::path(folder.Path()) / "install"; }
    void InstallGame() { fs::copy_file(StandInGameProgram(), Install() / "gamefiles/resources.vx"); }
    // The real game program and the smallest game's files in "gamefiles".
    void InstallRealGame() {
        fs::copy_file(GameProgram(), Install() / "gamefiles/resources.vx");
        WriteSmallestGame(Install() / "gamefiles");
        WriteFile(Install() / "gamefiles/data/socials.json", EmptySocials());
    }

    // Starts the launcher from "work" with the server (empty: offline) and extra variables, its
    // standard descriptors set up as `descriptors` asks.
    void Start(const std::string& server, const std::vector<std::pair<std::string, std::string>>& extra = {},
               const StandardDescriptors& descriptors = {}) {
        const std::string program = Install() / "portico";
        const std::string work = folder / "work", out = folder / "out.txt", err = folder / "err.txt";
        std::vector<std::pair<std::string, std::string>> environment = {
            {"PORTICO_SERVER", server},
            {"PORTICO_HTTP_TIMEOUT_MS", "3000"},
            {"CI", "true"},
            {"PATH", folder / "bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
            {"OPENER_LOG", folder / "opened.txt"},
        };
        environment.insert(environment.end(), extra.begin(), extra.end());
        child = fork();
        if (child == 0) {
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            unsetenv("ZYL_MESSAGEBOX_ANSWERS");
            if (chdir(work.c_str()) != 0) _exit(101);
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(102);
            if (!ApplyStandardDescriptors(descriptors)) _exit(104);
            execl(program.c_str(), "portico", static_cast<char*>(nullptr));
            _exit(103);
        }
        ASSERT_GT(child, 0);
    }

    // The exit code once the launcher ended, or -1 when it runs past the limit (it is then killed).
    int Wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    std::string Errors() const { return ReadFile(folder / "err.txt"); }

    TemporaryFolder folder;
    pid_t child = -1;
    pid_t game = -1;
};

TEST_F(InstalledLauncher, RunsTheGameInGamefilesAndEndsSoonAfterIt) {
    InstallGame();
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, "1|One|http://127.0.0.1/1.png\n"}; });
    Start(server.BaseAddress(), {{"STANDIN_GAME_MS", "500"}});
    ASSERT_EQ(Wait(), 0) << Errors();
    const long long launcherEnded = MonotonicNanoseconds();

    const StandInReport report = ReadStandInReport(Install() / "gamefiles/standin-report.txt");
    ASSERT_TRUE(report.ended);
    EXPECT_EQ(report.fields.at("folder"), fs::canonical(Install() / "gamefiles").string());
    EXPECT_EQ(report.arguments, std::vector<std::string>{Install() / "gamefiles/resources.vx"});
    EXPECT_EQ(report.fields.at("fds"), "0 1 2");
    const long long gameEnded = std::stoll(report.fields.at("ended"));
    EXPECT_LT(launcherEnded - gameEnded, 2'500'000'000LL);

    EXPECT_EQ(server.RequestsTo("/game_to_server_connect/get_featured_games.php").size(), 1u);
    EXPECT_TRUE(server.RequestsTo(ReportPath).empty());
    EXPECT_EQ(Errors().find(MissingMessage), std::string::npos);
}

TEST_F(InstalledLauncher, ReportsAMissingGameFileToTheServerAndThePlayer) {
    WriteFile(folder / "work/game.dat", "4711\r\nHarbour Lights\r\n");
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, ""}; });
    Start(server.BaseAddress());
    ASSERT_EQ(Wait(), 0) << Errors();
    const auto reports = server.RequestsTo(ReportPath);
    ASSERT_EQ(reports.size(), 1u);
    const auto fields = DecodeForm(reports[0].body);
    EXPECT_EQ(fields.at("gameId"), "4711");
    EXPECT_EQ(fields.at("errorMessage"), "Game File Missing");
    EXPECT_NE(Errors().find(MissingMessage), std::string::npos) << Errors();
}

// Telling the player goes to an error output that nobody reads: the write fails, and the launcher
// goes on to its end.
TEST_F(InstalledLauncher, AClosedErrorOutputDoesNotEndItEarly) {
    WriteFile(folder / "work/game.dat", "4711\r\nHarbour Lights\r\n");
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, ""}; });
    Start(server.BaseAddress(), {}, {.unread = STDERR_FILENO, .closed = {}});
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(server.RequestsTo(ReportPath).size(), 1u);
}

// Started with its outputs closed (">&- 2>&-"), the launcher finds /dev/null there, and so does the
// real game it starts: no descriptor the game opens takes their numbers, so its warnings go
// nowhere, SIGTERM ends it in order with its saves written, and the launcher ends after it.
TEST_F(InstalledLauncher, ClosedOutputsReachNeitherItNorTheGame) {
    InstallRealGame();
    const struct {
        const char* what;
        std::vector<int> closed;
    } cases[] = {
        {"1 and 2 closed", {STDOUT_FILENO, STDERR_FILENO}},
        {"0, 1 and 2 closed", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path runFolder = folder / ("run" + std::to_string(++run));
        const fs::path saves = PrivateGameRunSaves(runFolder);
        const std::string instance =
            "ZYLLauncherGame-" + fs::path(folder.Path()).filename().string() + "-" + std::to_string(run);
        const auto environment = PrivateGameRunEnvironment(runFolder, instance);
        WriteOneSceneGameWithAProfile(Install() / "gamefiles", saves);
        // A warning at the exit's save, which also goes to the error output.
        MakeTheHallSaveFail(saves);
        Start("", environment, {.unread = -1, .closed = c.closed});
        const auto loaded = [](const std::string& log) {
            return log.find("[[LOADED GAME]]") != std::string::npos;
        };
        ASSERT_TRUE(WaitForFile(saves / "zyl.log", loaded, std::chrono::seconds(60)));
        game = ChildProcessOf(child);
        ASSERT_GT(game, 0);
        for (const int descriptor : c.closed) {
            EXPECT_EQ(DescriptorTarget(child, descriptor), "/dev/null") << "the launcher's " << descriptor;
            EXPECT_EQ(DescriptorTarget(game, descriptor), "/dev/null") << "the game's " << descriptor;
        }
        kill(game, SIGTERM);
        // A game that hangs keeps the launcher running: that fails here instead of stopping the test.
        ASSERT_EQ(Wait(std::chrono::seconds(60)), 0);
        game = -1;
        // (The folder in the place of the failing save has the name its file would have.)
        EXPECT_EQ(FilesUnder(saves), OneSceneGameSaveFiles());
        EXPECT_NE(ReadFile(saves / "zyl.log.old").find(" Warn: Could not write file `"), std::string::npos);
    }
}

TEST_F(InstalledLauncher, WithoutAGamefilesFolderTellsThePlayerWithoutAReport) {
    fs::remove(Install() / "gamefiles");
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, ""}; });
    Start(server.BaseAddress());
    ASSERT_EQ(Wait(), 0) << Errors();
    EXPECT_TRUE(server.RequestsTo(ReportPath).empty());
    EXPECT_NE(Errors().find("There was an problem trying to run the game. Please contact Vantrel support for help at " +
                            server.BaseAddress() + "/support.php"),
              std::string::npos)
        << Errors();
}

TEST_F(InstalledLauncher, HandsALinkToTheOpenerAsOneLiteralArgument) {
    InstallGame();
    const std::string page = R"(<html><body><input id="linkUrlParams" value="&amp;src=$(touch${IFS}pwned);x='|'&amp;y=`id`">
<a id="linkToHome"><span id="homeText">Home</span></a></body></html>)";
    LoopbackHttpServer server([&](const HttpRequest& request) {
        if (request.target.starts_with("/game_to_server_connect/html/postGame.php")) return HttpResponse{200, page};
        return HttpResponse{200, ""};
    });
    Start(server.BaseAddress(), {{"STANDIN_GAME_MS", "300"}, {"PORTICO_SCRIPTED_INPUT", "postgame;click:homeText"}});
    ASSERT_EQ(Wait(), 0) << Errors();
    ASSERT_TRUE(WaitForFile(folder / "opened.txt", [](const std::string&) { return true; }, std::chrono::seconds(10)));
    EXPECT_EQ(ReadFile(folder / "opened.txt"),
              "1\n" + server.BaseAddress() +
                  "/game_to_server_connect/link_redirect.php?linkType=home&src=$(touch${IFS}pwned);x='|'&y=`id`\n");
    EXPECT_FALSE(fs::exists(folder / "work/pwned"));
    EXPECT_FALSE(fs::exists(Install() / "gamefiles/pwned"));
    EXPECT_EQ(server.RequestsTo("/game_to_server_connect/html/postGame.php").size(), 1u);
}

} // namespace

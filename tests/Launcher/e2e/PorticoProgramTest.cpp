// End-to-end runs of the real launcher in an installed layout ("portico" beside
// "gamefiles/resources.vx", here a stand-in game), started from another working directory, with
// a loopback server as the distributor and a stand-in link opener first on PATH.
#include "fixtures/LauncherFixtures.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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
    }

    fs::path Install() const { return fs::path(folder.Path()) / "install"; }
    void InstallGame() { fs::copy_file(StandInGameProgram(), Install() / "gamefiles/resources.vx"); }

    // Starts the launcher from "work" with the server (empty: offline) and extra variables. With
    // `closedErrors` its error output is a pipe that nobody reads.
    void Start(const std::string& server, const std::vector<std::pair<std::string, std::string>>& extra = {},
               bool closedErrors = false) {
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
            if (closedErrors && !ReplaceWithUnreadPipe(STDERR_FILENO)) _exit(104);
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
    Start(server.BaseAddress(), {}, true);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(server.RequestsTo(ReportPath).size(), 1u);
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

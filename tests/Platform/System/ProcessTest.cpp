// Processes: starting a program in a folder with a clean inherited state, waiting for it, and
// handing web addresses to the desktop's opener as one argument.
#include "Platform/System/Process.h"

#include "fixtures/LauncherFixtures.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace ZYL::Testing;

TEST(SpawnProgram, RunsInTheFolderWithOnlyStandardDescriptorsAndDefaultSignals) {
    TemporaryFolder folder;
    const std::string program = StandInGameProgram();
    // What a parent commonly leaves behind: an inheritable descriptor, a blocked and an ignored signal.
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GT(leaked, 2);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &previousMask);
    const auto previousHandler = signal(SIGUSR2, SIG_IGN);

    const pid_t child = ZYL::SpawnProgram(program, {program, "first argument"}, folder.Path());

    signal(SIGUSR2, previousHandler);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    close(leaked);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ZYL::WaitForProcess(child), 0);

    const StandInReport report = ReadStandInReport(folder / "standin-report.txt");
    EXPECT_EQ(report.fields.at("folder"), fs::canonical(folder.Path()).string());
    EXPECT_EQ(report.arguments, (std::vector<std::string>{program, "first argument"}));
    EXPECT_EQ(report.fields.at("fds"), "0 1 2");
    // The C library keeps its own real-time signals (32 and up) as they are; the standard ones
    // are all back to their defaults and unblocked.
    const auto standardSignals = [](const std::string& mask) { return std::stoull(mask, nullptr, 16) & 0x7FFFFFFFull; };
    EXPECT_EQ(standardSignals(report.fields.at("SigBlk:")), 0u);
    EXPECT_EQ(standardSignals(report.fields.at("SigIgn:")), 0u);
}

TEST(SpawnProgram, ReportsWhatCannotBeStarted) {
    TemporaryFolder folder;
    WriteFile(folder / "not-executable", "#!/bin/sh\nexit 0\n");
    const struct {
        std::string path;
        std::string workingDirectory;
    } cases[] = {
        {folder / "missing", folder.Path()},
        {folder / "not-executable", folder.Path()},
        {StandInGameProgram(), folder / "no-such-folder"},
        {"", folder.Path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZYL::SpawnProgram(c.path, {c.path}, c.workingDirectory), -1) << c.path << " in " << c.workingDirectory;
}

TEST(SpawnProgram, IsWatchedUntilItEndsWithItsCode) {
    TemporaryFolder folder;
    const std::string program = StandInGameProgram();
    ScopedEnv wait("STANDIN_GAME_MS", "300");
    ScopedEnv code("STANDIN_EXIT_CODE", "7");
    const pid_t child = ZYL::SpawnProgram(program, {program}, folder.Path());
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ZYL::IsProcessRunning(child));
    EXPECT_EQ(ZYL::WaitForProcess(child), 7);
    EXPECT_FALSE(ZYL::IsProcessRunning(child));
    // Ids that mean "no process" or "any child" are never running.
    EXPECT_FALSE(ZYL::IsProcessRunning(0));
    EXPECT_FALSE(ZYL::IsProcessRunning(-1));
}

// An opener stand-in first on PATH that writes its argument count and arguments to a file.
class WebAddressOpener : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(folder / "bin/xdg-open", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                                               (folder / "opened.tmp") + "\"\nmv \"" + (folder / "opened.tmp") + "\" \"" +
                                               (folder / "opened") + "\"\n");
        chmod((folder / "bin/xdg-open").c_str(), 0755);
        path.emplace("PATH", (folder / "bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str());
    }

    std::string OpenedWith() {
        WaitForFile(folder / "opened", [](const std::string&) { return true; }, std::chrono::seconds(10));
        return ReadFile(folder / "opened");
    }

    TemporaryFolder folder;
    std::optional<ScopedEnv> path;
};

TEST_F(WebAddressOpener, GetsTheAddressAsOneLiteralArgument) {
    const std::string address = "https://127.0.0.1:9/a?x=$(touch${IFS}pwned);y='|'&z=`id`";
    ASSERT_TRUE(ZYL::OpenWebAddress(address));
    EXPECT_EQ(OpenedWith(), "1\n" + address + "\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(WebAddressOpener, IsNotStartedForOtherAddresses) {
    for (const std::string& address : std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/", "http://",
                                      "http://127.0.0.1/a b", "http://127.0.0.1/\n", "-http://127.0.0.1/", ""})
        EXPECT_FALSE(ZYL::OpenWebAddress(address)) << address;
    // An allowed one afterwards is the first the opener sees.
    ASSERT_TRUE(ZYL::OpenWebAddress("HTTP://127.0.0.1/ok"));
    EXPECT_EQ(OpenedWith(), "1\nHTTP://127.0.0.1/ok\n");
}

} // namespace

// The second-signal exit in real child processes: the first SIGTERM or SIGINT reaches the handler
// that was there before (one that puts itself back, as SDL's does), a second one before the first
// was taken ends the process, and an acknowledged signal counts no more.
#include "Platform/System/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t passedOn = 0;

void EventLoopHandler(int signal) {
    ++passedOn;
    std::signal(signal, EventLoopHandler);
}

struct Outcome {
    std::string written; // what the child wrote, one character per step it lived through
    int endedBy = 0;     // the signal that ended it, 0 when it exited
    int exitCode = -1;
};

// Runs the steps in a child with the event loop's handler on SIGTERM and on SIGINT (or SIGINT
// ignored) and the exit installed over them. `note` writes the count of signals passed on so far.
Outcome RunChild(const std::function<void(const std::function<void()>& note)>& steps, bool ignoreInterrupt = false) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGTERM, EventLoopHandler);
        std::signal(SIGINT, ignoreInterrupt ? SIG_IGN : EventLoopHandler);
        ZYL::InstallSecondSignalExit();
        steps([&] {
            const char digit = static_cast<char>('0' + passedOn);
            [[maybe_unused]] const ssize_t written = write(channel[1], &digit, 1);
        });
        _exit(0);
    }
    close(channel[1]);
    Outcome outcome;
    char c;
    while (read(channel[0], &c, 1) == 1)
        outcome.written += c;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) outcome.endedBy = WTERMSIG(status);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

TEST(SecondSignalExit, TheFirstSignalIsPassedOnAndASecondEndsTheProcess) {
    const struct {
        const char* what;
        std::function<void(const std::function<void()>&)> steps;
        std::string written;
        int endedBy;
    } cases[] = {
        {"two SIGTERMs",
         [](const auto& note) {
             raise(SIGTERM);
             note();
             raise(SIGTERM);
             note();
         },
         "1", SIGTERM},
        {"SIGINT, then SIGTERM",
         [](const auto& note) {
             raise(SIGINT);
             note();
             raise(SIGTERM);
             note();
         },
         "1", SIGTERM},
        {"two SIGINTs",
         [](const auto& note) {
             raise(SIGINT);
             note();
             raise(SIGINT);
             note();
         },
         "1", SIGINT},
        {"taken between the two",
         [](const auto& note) {
             raise(SIGTERM);
             note();
             ZYL::AcknowledgeTerminationSignal();
             raise(SIGINT);
             note();
             raise(SIGTERM);
             note();
         },
         "12", SIGTERM},
        {"installed twice, still one exit",
         [](const auto& note) {
             ZYL::InstallSecondSignalExit();
             raise(SIGTERM);
             note();
             raise(SIGTERM);
             note();
         },
         "1", SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunChild(c.steps);
        EXPECT_EQ(outcome.written, c.written);
        EXPECT_EQ(outcome.endedBy, c.endedBy);
    }
}

TEST(SecondSignalExit, LeavesAnIgnoredSignalIgnored) {
    const Outcome outcome = RunChild(
        [](const auto& note) {
            raise(SIGINT);
            raise(SIGINT);
            note();
        },
        true);
    EXPECT_EQ(outcome.written, "0");
    EXPECT_EQ(outcome.endedBy, 0);
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace

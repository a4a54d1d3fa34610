// The second-signal exit in real child processes: the first SIGTERM or SIGINT reaches the handler
// that was there before (one that puts itself back, as SDL's does), a hang-up reaches it as a
// SIGTERM, a repeat that comes with the first is the same request, one that comes a second later
// while the first was not taken ends the process, and an acknowledged signal counts no more. And a
// write to a closed pipe fails instead of ending the process.
#include "Platform/System/TerminationSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t passedOn = 0;
volatile sig_atomic_t lastPassedOn = 0;

void EventLoopHandler(int signal) {
    passedOn = passedOn + 1;
    lastPassedOn = signal;
    std::signal(signal, EventLoopHandler);
}

struct Outcome {
    std::string written; // what the child wrote, one character per step it lived through
    int endedBy = 0;     // the signal that ended it, 0 when it exited
    int exitCode = -1;
};

// Runs the steps in a child with the event loop's handler on SIGTERM and on SIGINT (or SIGINT
// ignored), SIGHUP as given, and the exit installed over them. `note` writes the count of signals
// passed on so far, and "T" when the last one reached the handler as SIGTERM.
Outcome RunChild(const std::function<void(const std::function<void()>& note)>& steps, bool ignoreInterrupt = false,
                 void (*hangUp)(int) = SIG_DFL) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGTERM, EventLoopHandler);
        std::signal(SIGINT, ignoreInterrupt ? SIG_IGN : EventLoopHandler);
        std::signal(SIGHUP, hangUp);
        ZYL::InstallSecondSignalExit();
        steps([&] {
            const char note[2] = {static_cast<char>('0' + passedOn), 'T'};
            [[maybe_unused]] const ssize_t written = write(channel[1], note, lastPassedOn == SIGTERM ? 2 : 1);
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

// Steps of the table below besides signals, each of which is raised and then noted. Later waits
// past the time within which a repeat is the same request.
constexpr int Acknowledge = -1, InstallAgain = -2, Later = -3;

TEST(SecondSignalExit, TheFirstSignalIsPassedOnARepeatWithItIsDroppedAndALaterOneEndsTheProcess) {
    const struct {
        const char* what;
        std::vector<int> steps;
        std::string written;
        int endedBy;
    } cases[] = {
        {"two SIGTERMs together", {SIGTERM, SIGTERM}, "1T1T", 0},
        {"a hang-up, then SIGTERM together", {SIGHUP, SIGTERM}, "1T1T", 0},
        {"two SIGTERMs, the second later", {SIGTERM, Later, SIGTERM}, "1T", SIGTERM},
        {"SIGINT, then SIGTERM later", {SIGINT, Later, SIGTERM}, "1", SIGTERM},
        {"two hang-ups, the first passed on as SIGTERM", {SIGHUP, Later, SIGHUP}, "1T", SIGHUP},
        {"two SIGINTs", {SIGINT, Later, SIGINT}, "1", SIGINT},
        // The time counts from the signal that waits, not from the last repeat.
        {"a burst, then a later one", {SIGTERM, SIGTERM, SIGHUP, Later, SIGINT}, "1T1T1T", SIGINT},
        {"taken between the two", {SIGTERM, Acknowledge, SIGINT, Later, SIGTERM}, "1T2", SIGTERM},
        {"a hang-up taken, then another", {SIGHUP, Acknowledge, SIGHUP}, "1T2T", 0},
        {"installed twice, still one exit", {InstallAgain, SIGTERM, Later, SIGTERM}, "1T", SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunChild([&](const auto& note) {
            for (const int step : c.steps) {
                if (step == Acknowledge) {
                    ZYL::AcknowledgeTerminationSignal();
                } else if (step == InstallAgain) {
                    ZYL::InstallSecondSignalExit();
                } else if (step == Later) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(ZYL::SecondSignalAfterMilliseconds + 50));
                } else {
                    raise(step);
                    note();
                }
            }
        });
        EXPECT_EQ(outcome.written, c.written);
        EXPECT_EQ(outcome.endedBy, c.endedBy);
    }
}

// A hang-up that is ignored (the program was started with nohup) stays ignored; one with a
// handler of its own keeps it.
TEST(SecondSignalExit, LeavesAHangUpThatIsNotTheDefaultAlone) {
    const auto twoHangUps = [](const auto& note) {
        raise(SIGHUP);
        raise(SIGHUP);
        note();
    };
    Outcome outcome = RunChild(twoHangUps, false, SIG_IGN);
    EXPECT_EQ(outcome.written, "0");
    EXPECT_EQ(outcome.exitCode, 0);
    outcome = RunChild(twoHangUps, false, EventLoopHandler);
    EXPECT_EQ(outcome.written, "2");
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST(BrokenPipe, AWriteToAClosedPipeFailsWhereItIsMade) {
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "default");
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        // Nobody reads from it any more.
        close(channel[0]);
        const pid_t child = fork();
        if (child == 0) {
            if (ignored) ZYL::IgnoreBrokenPipe();
            const ssize_t written = write(channel[1], "x", 1);
            _exit(written < 0 && errno == EPIPE ? 7 : 8);
        }
        close(channel[1]);
        int status = 0;
        waitpid(child, &status, 0);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        }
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

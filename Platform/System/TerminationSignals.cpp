// The second-signal exit: a handler in front of the one the event loop relies on; a hang-up asks
// for the same orderly exit as SIGTERM; a closed pipe is an error where it is written.
#include "Platform/System/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace ZYL {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// What was installed before, per entry of Signals; written before our handler goes in.
struct sigaction previous[3];
std::atomic<bool> installed{false};
// When the signal that was passed on arrived (monotonic nanoseconds), while the loop has not taken
// it yet; NotPending otherwise.
constexpr int64_t NotPending = -1;
std::atomic<int64_t> pendingSince{NotPending};
static_assert(std::atomic<int64_t>::is_always_lock_free, "used inside a signal handler");

constexpr int64_t NanosecondsPerMillisecond = 1000000;

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return int64_t(now.tv_sec) * 1000 * NanosecondsPerMillisecond + now.tv_nsec;
}

int IndexOf(int signal) {
    return signal == SIGTERM ? 0 : signal == SIGINT ? 1 : 2;
}

// The event loop knows SIGTERM and SIGINT only (SDL's handler ignores a hang-up): a hang-up is
// passed on as SIGTERM.
int PassedOnAs(int signal) {
    return signal == SIGHUP ? SIGTERM : signal;
}

bool IsFunction(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) ? action.sa_sigaction != nullptr
                                          : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void OnTerminationSignal(int signal, siginfo_t* info, void* context);

void InstallOurs(int signal) {
    struct sigaction action {};
    action.sa_sigaction = OnTerminationSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    // Neither signal interrupts the handling of the other.
    sigemptyset(&action.sa_mask);
    for (int other : Signals)
        sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
}

// Leaves the signal raised with its default action: blocked while a handler of the three runs, it
// ends the process as soon as that handler returns.
void EndAtOnce(int signal) {
    static const char note[] = "Second termination signal before the first was handled: ending at once.\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, note, sizeof note - 1);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    raise(signal);
}

void OnTerminationSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const int64_t now = MonotonicNanoseconds();
    int64_t since = NotPending;
    // Another thread may take a signal of the same burst at the same moment: one of them wins.
    if (!pendingSince.compare_exchange_strong(since, now)) {
        // One that comes with the waiting one (a process and then its group signalled, a hang-up
        // from the kernel and from the shell) is the same request; one clearly later says the
        // program did not answer.
        if (now - since >= SecondSignalAfterMilliseconds * NanosecondsPerMillisecond) EndAtOnce(signal);
        errno = savedErrno;
        return;
    }
    const int passed = PassedOnAs(signal);
    const struct sigaction& before = previous[IndexOf(passed)];
    if (before.sa_flags & SA_SIGINFO)
        before.sa_sigaction(passed, info, context);
    else
        before.sa_handler(passed);
    // The handler before may put itself back in our place (SDL's does).
    InstallOurs(passed);
    errno = savedErrno;
}

} // namespace

void InstallSecondSignalExit() {
    if (installed.exchange(true)) return;
    // SIGTERM comes first, so a hang-up knows whether it has an exit to join.
    for (int signal : Signals) {
        struct sigaction& before = previous[IndexOf(signal)];
        if (sigaction(signal, nullptr, &before) != 0) continue;
        if (signal == SIGHUP) {
            // Only a hang-up that would end the program at once joins SIGTERM's exit: one that is
            // ignored (nohup) stays ignored, and one with a handler of its own keeps it.
            if (IsFunction(previous[IndexOf(SIGTERM)]) && !(before.sa_flags & SA_SIGINFO) &&
                before.sa_handler == SIG_DFL)
                InstallOurs(signal);
        } else if (IsFunction(before)) {
            InstallOurs(signal);
        }
    }
}

void IgnoreBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void AcknowledgeTerminationSignal() {
    pendingSince.store(NotPending);
}

} // namespace ZYL

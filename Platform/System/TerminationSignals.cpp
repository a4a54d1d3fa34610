// The second-signal exit: a handler in front of the one the event loop relies on.
#include "Platform/System/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace ZYL {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT};

// What was installed before, per entry of Signals; written before our handler goes in.
struct sigaction previous[2];
std::atomic<bool> installed{false};
// A signal was passed on and the loop has not taken it yet.
std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used inside a signal handler");

int IndexOf(int signal) {
    return signal == SIGTERM ? 0 : 1;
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

void OnTerminationSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (pending.exchange(true)) {
        static const char note[] = "Second termination signal before the first was handled: ending at once.\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, note, sizeof note - 1);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        sigaction(signal, &defaults, nullptr);
        // Blocked until this handler returns; then the default action ends the process.
        raise(signal);
        errno = savedErrno;
        return;
    }
    const struct sigaction& before = previous[IndexOf(signal)];
    if (before.sa_flags & SA_SIGINFO)
        before.sa_sigaction(signal, info, context);
    else
        before.sa_handler(signal);
    // The handler before may put itself back in our place (SDL's does).
    InstallOurs(signal);
    errno = savedErrno;
}

} // namespace

void InstallSecondSignalExit() {
    if (installed.exchange(true)) return;
    for (int signal : Signals) {
        struct sigaction& before = previous[IndexOf(signal)];
        if (sigaction(signal, nullptr, &before) != 0) continue;
        const bool isFunction = (before.sa_flags & SA_SIGINFO) ? before.sa_sigaction != nullptr
                                                               : before.sa_handler != SIG_DFL &&
                                                                     before.sa_handler != SIG_IGN;
        if (isFunction) InstallOurs(signal);
    }
}

void AcknowledgeTerminationSignal() {
    pending.store(false);
}

} // namespace ZYL

// SIGTERM, SIGINT and SIGHUP for a program whose event loop turns SIGTERM and SIGINT into a quit
// request: the first one is left to that loop for an orderly exit (a hang-up as a SIGTERM). While
// it waits for the loop, a repeat within SecondSignalAfterMilliseconds of it is the same request
// and is dropped; one that comes later says the program is stuck outside its loop (in an endless
// script, say) and ends the process at once. And SIGPIPE, which must not end a program at once.
#pragma once

#include <cstdint>

namespace ZYL {

// Senders repeat a request within microseconds (GNU timeout signals the program, then its group); a
// person or a service manager that gives up waits far longer than a second.
constexpr int64_t SecondSignalAfterMilliseconds = 1000;

// Wraps the handlers now installed for SIGTERM and SIGINT (SDL's, once SDL is initialised). A
// signal whose handler is the default or "ignore" is left alone. SIGHUP, when its action is the
// default and SIGTERM has a handler, goes to SIGTERM's handler. Calling it again does nothing.
void InstallSecondSignalExit();
// A write to a closed pipe or socket then fails with EPIPE where it is made.
void IgnoreBrokenPipe();
// The loop has taken the quit request: the next signal counts as a first one again.
void AcknowledgeTerminationSignal();

} // namespace ZYL

// SIGTERM, SIGINT and SIGHUP for a program whose event loop turns SIGTERM and SIGINT into a quit
// request: the first one is left to that loop for an orderly exit (a hang-up as a SIGTERM); a
// second one while the first is still waiting for the loop (the program is stuck outside it, in an
// endless script for example) ends the process at once. And SIGPIPE, which must not end a program
// at once.
#pragma once

namespace ZYL {

// Wraps the handlers now installed for SIGTERM and SIGINT (SDL's, once SDL is initialised). A
// signal whose handler is the default or "ignore" is left alone. SIGHUP, when its action is the
// default and SIGTERM has a handler, goes to SIGTERM's handler. Calling it again does nothing.
void InstallSecondSignalExit();
// A write to a closed pipe or socket then fails with EPIPE where it is made.
void IgnoreBrokenPipe();
// The loop has taken the quit request: the next signal counts as a first one again.
void AcknowledgeTerminationSignal();

} // namespace ZYL

// SIGTERM and SIGINT for a program whose event loop turns them into a quit request: the first
// one is left to that loop for an orderly exit; a second one while the first is still waiting for
// the loop (the program is stuck outside it, in an endless script for example) ends the process
// at once.
#pragma once

namespace ZYL {

// Wraps the handlers now installed for SIGTERM and SIGINT (SDL's, once SDL is initialised). A
// signal whose handler is the default or "ignore" is left alone. Calling it again does nothing.
void InstallSecondSignalExit();
// The loop has taken the quit request: the next signal counts as a first one again.
void AcknowledgeTerminationSignal();

} // namespace ZYL

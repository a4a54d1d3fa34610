// The standard descriptors 0 to 2 of a program that may have been started with some of them closed.
#pragma once

namespace ZYL {

// Opens /dev/null onto each of descriptors 0 (for reading), 1 and 2 (for writing) that is closed,
// kept open across exec. Without it, the next file, socket or display connection the program opens
// takes that number, and what the program writes to its output or error stream goes into it.
// Called first thing in main, before anything else opens a descriptor. When /dev/null cannot be
// opened, the descriptor stays closed.
void OpenNullOntoClosedStandardDescriptors();

} // namespace ZYL

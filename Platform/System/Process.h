// Processes and process-wide facts: spawning without a shell, waiting, the temporary folder,
// the last system error and the debugger.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ZYL {

// Starts `arguments[0]` (searched on PATH when it has no "/") with the arguments as given;
// nothing goes through a shell. Returns the process id, or -1 when it could not be started.
// The child gets the caller's environment, only descriptors 0 to 2, default signal handling and
// an empty signal mask.
pid_t SpawnProcess(const std::vector<std::string>& arguments);
// Starts the program file at `path` (no PATH search) as SpawnProcess does, with the arguments
// given (argument 0 included) and, when `workingDirectory` is not empty, in that folder.
pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory);
// Waits for the process to end. Returns its exit code, 128 + the signal when a signal ended
// it, or -1 when it cannot be waited for.
int WaitForProcess(pid_t process);
// True while the process runs (a child that ended is reaped).
bool IsProcessRunning(pid_t process);

// Hands a web address to the desktop's opener ("xdg-open", found on PATH) as its one argument.
// Only http and https addresses without spaces or control characters are passed; false when the
// address is refused or the opener could not be started. Openers that ended are reaped here.
bool OpenWebAddress(const std::string& address);

// The absolute path of the running program, empty when the system does not say.
std::string GetExecutablePath();

// $TMPDIR when set, else "/tmp". No trailing separator.
std::string GetTemporaryFolder();
// A folder only the user can enter, under the temporary folder: "zyl-<uid>" with mode 0700,
// made when missing. When that name is taken by anything else (a link, a file, a folder of
// another user or one others may enter), a fresh "zyl-<uid>-XXXXXX" is made instead. Empty
// when none can be made.
std::string GetPrivateTemporaryFolder();
// Joins a folder and a name with one "/"; an empty name gives the folder.
std::string JoinPath(const std::string& folder, const std::string& name);

// errno of the calling thread.
unsigned GetLastSystemError();
// True when a debugger traces this process.
bool IsDebuggerAttached();
// Stops in the debugger (SIGTRAP).
void DebuggerBreak();
// Ends the process with the code at once: no exit handlers, no flushing of C streams.
[[noreturn]] void ExitProcessAtOnce(int code);

} // namespace ZYL

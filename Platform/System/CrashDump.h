// Crash dumps: our own writer, run from signal handlers on an alternate stack or on request.
//
// One file "<id>.dmp" per dump, where <id> is a fresh random identifier, in the dump folder.
// The folder is created at dump time with mode 0700; a folder that is a symbolic link or that
// belongs to another user is refused. The file is created exclusively with mode 0600.
//
// File layout (native byte order, which is little-endian on every target we build for):
//   offset 0   8 bytes  magic "ZYLDUMP\0"
//   offset 8   4 bytes  format version (1)
//   offset 12  4 bytes  reserved (0)
//   then sections, each: 4-byte tag, 4 bytes reserved, 8-byte length, then `length` bytes:
//     "INFO"  DumpInfo below
//     "REGS"  the raw mcontext_t of the thread (registers at the fault, or at the request)
//     "STAK"  8-byte start address, then raw bytes of the stack from the stack pointer upward
//             (at most 64 KiB; stops at the first unreadable page)
//     "MAPS"  the text of /proc/self/maps
// Every write is an async-signal-safe system call; nothing allocates.
#pragma once

#include <cstdint>
#include <string>

namespace ZYL {

struct DumpInfo {
    uint32_t signal;    // 0 for a dump written on request
    int32_t signalCode; // si_code
    uint32_t processId;
    uint32_t threadId;
    uint64_t faultAddress; // si_addr
    uint64_t instructionPointer;
    uint64_t stackPointer;
    int64_t unixTime;   // seconds
    uint32_t requested; // 1 when written on request, 0 for a crash
    uint32_t reserved;
};

inline constexpr char DumpMagic[8] = {'Z', 'Y', 'L', 'D', 'U', 'M', 'P', '\0'};
inline constexpr uint32_t DumpFormatVersion = 1;
inline constexpr uint64_t DumpStackLimit = 64 * 1024;

// Called after every dump attempt, on the thread that wrote it (in signal context for a crash):
// it must be async-signal-safe. `id` is the file name without ".dmp". Returns `succeeded` or
// its own verdict; the result is only passed on.
using DumpWrittenCallback = bool (*)(const char* folder, const char* id, bool succeeded);

class CrashHandler {
public:
    // Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGTRAP, with an
    // alternate signal stack for the calling thread. Installing again replaces folder and callback.
    static CrashHandler& Install(const std::string& dumpFolder, DumpWrittenCallback callback);
    // The installed handler, or null before Install.
    static CrashHandler* Get();

    void SetDumpFolder(const std::string& folder);
    std::string GetDumpFolder() const;
    // Writes a dump of the calling thread at once. True when the file was written; the name
    // of the file (without folder) goes to `idOut` when given.
    bool WriteDumpNow(std::string* idOut = nullptr);

    // Gives the calling thread its own alternate signal stack, so that a stack overflow on
    // it still reaches the handler.
    static void PrepareThread();
};

// Writes the call stack of the calling thread as text into `path` (created or emptied, mode
// 0600, symbolic links refused), headed by `title`. Async-signal-safe once CrashHandler::Install
// has run (it loads the unwinder ahead of time).
bool WriteCallStackText(const char* path, const char* title);

} // namespace ZYL

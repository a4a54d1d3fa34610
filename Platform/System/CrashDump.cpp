// The crash-dump writer: signal handlers on an alternate stack and dumps on request.
#include "Platform/System/CrashDump.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

namespace ZYL {

namespace {

// Each of these signals gets OnCrashSignal once Install has run for the first time.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
// Includes the terminator, so a longer folder is cut to 4095 characters.
constexpr size_t FolderCapacity = 4096;
// One block of this size is allocated for each thread that calls PrepareThread.
constexpr size_t AlternateStackSize = 128 * 1024;

// Two folder buffers: the handler reads the one `currentFolder` names while the main thread
// fills the other, so a crash never sees a half-written path.
char folderBuffers[2][FolderCapacity];
std::atomic<int> currentFolder{0};
// Atomic, so a handler always reads either the old pointer or the new one, never a mix of the two.
std::atomic<DumpWrittenCallback> writtenCallback{nullptr};
std::atomic<bool> crashHandlerInstalled{false};
// Set by the first handler to enter and never cleared, so at most one crash dump is written in
// each process.
std::atomic<bool> crashing{false};
CrashHandler theHandler;

// Loops because write may take fewer bytes than asked. An interrupted call is retried, and a
// return of zero is treated as failure so the loop cannot spin.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// 16 bytes: a four-character tag without a terminator, a zero word, then the byte length of the
// payload that follows.
struct SectionHeader {
    char tag[4];
    uint32_t reserved;
    uint64_t length;
};

// The tag parameter takes a five-character literal such as "INFO" together with its terminator;
// only the first four characters go into the file.
bool WriteSection(int fd, const char (&tag)[5], const void* data, uint64_t length) {
    SectionHeader header{{tag[0], tag[1], tag[2], tag[3]}, 0, length};
    return WriteAll(fd, &header, sizeof header) && WriteAll(fd, data, length);
}

// Starts a section whose length is known only afterwards; returns the offset of its length field.
off_t BeginOpenSection(int fd, const char (&tag)[5]) {
    const off_t start = lseek(fd, 0, SEEK_CUR);
    SectionHeader header{{tag[0], tag[1], tag[2], tag[3]}, 0, 0};
    if (start < 0 || !WriteAll(fd, &header, sizeof header)) return -1;
    // The length sits 8 bytes into the header, so a section starting at offset 100 has its length
    // field at 108.
    return start + static_cast<off_t>(offsetof(SectionHeader, length));
}

void EndOpenSection(int fd, off_t lengthField, uint64_t length) {
    // pwrite does not move the file position, so the sections that follow still go to the end of
    // the file. A -1 field from a failed start is skipped.
    if (lengthField >= 0) pwrite(fd, &length, sizeof length, lengthField);
}

// Writes exactly 2 * count characters and no terminator.
void HexDigits(const unsigned char* bytes, size_t count, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
}

// A fresh identifier in the 8-4-4-4-12 form, from the kernel's random source.
void MakeDumpId(char (&id)[37]) {
    unsigned char random[16] = {};
    // A short result or -1 switches to the fallback; a partial fill is not used.
    if (syscall(SYS_getrandom, random, sizeof random, 0x1 /* GRND_NONBLOCK */) !=
        static_cast<long>(sizeof random)) {
        // No random bytes: process id, clock and a counter are unique enough with O_EXCL.
        static std::atomic<uint32_t> counter{0};
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const uint32_t values[4] = {static_cast<uint32_t>(getpid()), static_cast<uint32_t>(now.tv_sec),
                                    static_cast<uint32_t>(now.tv_nsec), counter.fetch_add(1)};
        // Four 32-bit values fill the 16 bytes exactly. The counter keeps two ids made in the same
        // nanosecond apart.
        std::memcpy(random, values, sizeof random);
    }
    char hex[32];
    HexDigits(random, sizeof random, hex);
    size_t o = 0;
    // Dashes go in before hex digits 8, 12, 16 and 20, giving groups of 8, 4, 4, 4 and 12: 32
    // digits plus 4 dashes is 36 characters, and the terminator makes 37.
    for (size_t i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id[o++] = '-';
        id[o++] = hex[i];
    }
    id[o] = '\0';
}

// Creates the folder when missing and opens it, refusing links and folders of other users.
int OpenDumpFolder(const char* folder) {
    // An empty folder setting means that no dumps are written.
    if (!folder[0]) return -1;
    if (mkdir(folder, 0700) != 0 && errno != EEXIST) return -1;
    // O_NOFOLLOW refuses a symbolic link as the folder itself. The fstat check then refuses
    // anything that is not a directory owned by the effective user.
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return -1;
    struct stat info {};
    if (fstat(dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        close(dir);
        return -1;
    }
    return dir;
}

// On other architectures both values stay zero, so the stack section then holds only the zero
// pointer.
void ContextPointers(const ucontext_t* context, uint64_t& instruction, uint64_t& stack) {
    instruction = 0;
    stack = 0;
    if (!context) return;
#if defined(__x86_64__)
    instruction = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
    stack = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    instruction = context->uc_mcontext.pc;
    stack = context->uc_mcontext.sp;
#elif defined(__i386__)
    instruction = static_cast<uint32_t>(context->uc_mcontext.gregs[REG_EIP]);
    stack = static_cast<uint32_t>(context->uc_mcontext.gregs[REG_ESP]);
#endif
}

// Copies the stack page by page; write() reports an unreadable page as EFAULT instead of faulting.
void WriteStack(int fd, uint64_t stackPointer) {
    const off_t lengthField = BeginOpenSection(fd, "STAK");
    uint64_t copied = 0;
    // A zero stack pointer records just the pointer. On these architectures the stack grows
    // downward, so the bytes from the pointer upward hold the current frame and its callers.
    if (WriteAll(fd, &stackPointer, sizeof stackPointer) && stackPointer != 0) {
        const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        uint64_t address = stackPointer;
        while (copied < DumpStackLimit) {
            // Each chunk ends at a page boundary, so that an unreadable page stops the copy
            // without losing the readable part before it. With 4096-byte pages and an address
            // ending in 0x234 (564), the first chunk is 3532 bytes.
            uint64_t chunk = page - (address % page);
            if (chunk > DumpStackLimit - copied) chunk = DumpStackLimit - copied;
            // The raw system call: a checking write() of a sanitizer would refuse stack red zones.
            const ssize_t written = syscall(SYS_write, fd, reinterpret_cast<const void*>(address), chunk);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            copied += static_cast<uint64_t>(written);
            address += static_cast<uint64_t>(written);
        }
    }
    // The recorded length is the 8-byte pointer plus the bytes actually copied, which can be fewer
    // than DumpStackLimit.
    EndOpenSection(fd, lengthField, sizeof stackPointer + copied);
}

void WriteMaps(int fd) {
    const off_t lengthField = BeginOpenSection(fd, "MAPS");
    uint64_t total = 0;
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(maps, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // A failed write ends the copy; the bytes of that read are not counted in the recorded
            // length.
            if (got <= 0 || !WriteAll(fd, buffer, static_cast<size_t>(got))) break;
            total += static_cast<uint64_t>(got);
        }
        close(maps);
    }
    EndOpenSection(fd, lengthField, total);
}

// The file holds the magic, the format version and a zero word, then the INFO, REGS (only with a
// context), STAK and MAPS sections. The result reflects only the magic, header, INFO and REGS;
// failures while writing the stack or the maps leave it true.
bool WriteDump(int signal, const siginfo_t* info, const ucontext_t* context, bool requested, char (&id)[37]) {
    id[0] = '\0';
    // The acquire load pairs with the release store in SetDumpFolder, so the path read is
    // complete.
    const int dir = OpenDumpFolder(folderBuffers[currentFolder.load(std::memory_order_acquire)]);
    if (dir < 0) return false;
    MakeDumpId(id);
    char name[48];
    // 36 id characters plus ".dmp" and its terminator make 41 bytes, within the 48-byte buffer.
    std::memcpy(name, id, 36);
    std::memcpy(name + 36, ".dmp", 5);
    // O_EXCL makes a clash with an existing dump fail instead of overwriting it.
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(dir);
    if (fd < 0) return false;

    DumpInfo dumpInfo{};
    dumpInfo.signal = static_cast<uint32_t>(signal);
    dumpInfo.signalCode = info ? info->si_code : 0;
    dumpInfo.processId = static_cast<uint32_t>(getpid());
    dumpInfo.threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    dumpInfo.faultAddress = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    ContextPointers(context, dumpInfo.instructionPointer, dumpInfo.stackPointer);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    dumpInfo.unixTime = now.tv_sec;
    dumpInfo.requested = requested ? 1 : 0;

    const uint32_t header[2] = {DumpFormatVersion, 0};
    bool ok = WriteAll(fd, DumpMagic, sizeof DumpMagic) && WriteAll(fd, header, sizeof header) &&
              WriteSection(fd, "INFO", &dumpInfo, sizeof dumpInfo);
    if (ok && context) ok = WriteSection(fd, "REGS", &context->uc_mcontext, sizeof context->uc_mcontext);
    if (ok) {
        WriteStack(fd, dumpInfo.stackPointer);
        WriteMaps(fd);
    }
    close(fd);
    return ok;
}

void OnCrashSignal(int signal, siginfo_t* info, void* context) {
    // The calls made below change errno; it is put back before raise.
    const int savedErrno = errno;
    // A second fault while dumping (or a crash on another thread meanwhile) dies at once.
    if (!crashing.exchange(true)) {
        char id[37];
        const bool ok = WriteDump(signal, info, static_cast<const ucontext_t*>(context), false, id);
        // The callback runs inside the signal handler. Its id is empty when the folder could not
        // be opened.
        if (DumpWrittenCallback callback = writtenCallback.load())
            callback(folderBuffers[currentFolder.load(std::memory_order_acquire)], id, ok);
    }
    // Restores the default action first, so the raise below does not enter this handler again.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    errno = savedErrno;
    // Blocked until the handler returns; then the default action ends the process.
    raise(signal);
}

} // namespace

// Each call updates the folder and the callback; the handlers are installed and this thread
// prepared only on the first call.
CrashHandler& CrashHandler::Install(const std::string& dumpFolder, DumpWrittenCallback callback) {
    theHandler.SetDumpFolder(dumpFolder);
    writtenCallback.store(callback);
    if (!crashHandlerInstalled.exchange(true)) {
        // The unwinder loads itself on first use, which allocates: do that now, not in a handler.
        void* frames[4];
        backtrace(frames, 4);
        PrepareThread();
        struct sigaction action {};
        action.sa_sigaction = OnCrashSignal;
        // SA_SIGINFO passes the fault details and the register context. SA_ONSTACK runs the
        // handler on the thread's alternate stack, where one has been set, so a crash caused by
        // stack overflow can still be handled.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int signal : CrashSignals)
            sigaction(signal, &action, nullptr);
    }
    return theHandler;
}

// Null until Install has been called.
CrashHandler* CrashHandler::Get() {
    return crashHandlerInstalled.load() ? &theHandler : nullptr;
}

void CrashHandler::SetDumpFolder(const std::string& folder) {
    // Fills the buffer that the handler is not reading, then publishes it with the release store.
    const int next = 1 - currentFolder.load(std::memory_order_relaxed);
    const size_t length = std::min(folder.size(), FolderCapacity - 1);
    std::memcpy(folderBuffers[next], folder.data(), length);
    folderBuffers[next][length] = '\0';
    currentFolder.store(next, std::memory_order_release);
}

std::string CrashHandler::GetDumpFolder() const {
    return folderBuffers[currentFolder.load(std::memory_order_acquire)];
}

// Writes on the calling thread with signal 0 and no fault details, marked as requested; unlike a
// crash, it is not limited by the crashing flag. The id can be set even when the result is false,
// because the id is made before the file is opened.
bool CrashHandler::WriteDumpNow(std::string* idOut) {
    ucontext_t context;
    // Captures this function's registers, so REGS and STAK describe the requesting thread at this
    // point.
    getcontext(&context);
    char id[37];
    const bool ok = WriteDump(0, nullptr, &context, true, id);
    if (DumpWrittenCallback callback = writtenCallback.load())
        callback(folderBuffers[currentFolder.load(std::memory_order_acquire)], id, ok);
    if (idOut) *idOut = id;
    return ok;
}

// Covers only the calling thread; each other thread that should handle crashes on an alternate
// stack must call this itself.
void CrashHandler::PrepareThread() {
    // Kept for the life of the thread; a thread's stack is never given back while it runs.
    static thread_local char* stack = nullptr;
    if (stack) return;
    stack = new char[AlternateStackSize];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = AlternateStackSize;
    sigaltstack(&alternate, nullptr);
}

// Truncates any existing file and creates a new one with mode 0600. The result covers only the
// title line; the up to 128 frames that follow, this function's own frame included, are written
// without being checked.
bool WriteCallStackText(const char* path, const char* title) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, title, std::strlen(title)) && WriteAll(fd, "\n", 1);
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    return ok;
}

} // namespace ZYL

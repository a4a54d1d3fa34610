// Process facilities over posix_spawn, waitpid and /proc.
#include "Platform/System/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets this environment as it stands at the moment of the spawn, so variables set
// earlier with setenv reach it.
extern char** environ;

namespace ZYL {

namespace {

// Spawns with the child's inherited state cut down to what a fresh program expects: no
// descriptors but the standard ones, default signal dispositions and nothing blocked.
pid_t Spawn(const std::string& path, const std::vector<std::string>& arguments, const std::string& workingDirectory,
            bool searchPath) {
    // Checked before anything is initialised, so this early return has nothing to destroy.
    if (path.empty() || arguments.empty()) return -1;
    // The argv entries point into the caller's strings, which stay alive for the whole call;
    // posix_spawn reads them but does not write them, so the const_cast is only there to fit its
    // signature.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // exec needs the argument vector to end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    // When the attributes fail, the file actions already made are destroyed before returning.
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t defaults;
    sigset_t emptyMask;
    // A full set together with POSIX_SPAWN_SETSIGDEF resets every signal in the child, including
    // ignored ones such as SIGPIPE after IgnoreBrokenPipe, which would otherwise stay ignored
    // across exec.
    sigfillset(&defaults);
    sigemptyset(&emptyMask);
    // The && chain stops at the first failing step and leaves ready false, so nothing is spawned;
    // closefrom 3 closes every descriptor from 3 upwards in the child only.
    bool ready = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
                 posix_spawnattr_setsigmask(&attributes, &emptyMask) == 0 &&
                 posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    if (ready && !workingDirectory.empty())
        ready = posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str()) == 0;

    pid_t process = -1;
    int result = -1;
    if (ready) {
        // posix_spawnp searches PATH when the name has no "/", while posix_spawn takes the path as
        // given.
        result = searchPath ? posix_spawnp(&process, path.c_str(), &actions, &attributes, argv.data(), environ)
                            : posix_spawn(&process, path.c_str(), &actions, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno; any failure reaches the
    // caller only as -1.
    return result == 0 ? process : -1;
}

bool IsWebAddress(const std::string& address) {
    const auto startsWith = [&](const char* scheme) {
        return strncasecmp(address.c_str(), scheme, std::strlen(scheme)) == 0 && address.size() > std::strlen(scheme);
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

} // namespace

pid_t SpawnProcess(const std::vector<std::string>& arguments) {
    // This guard keeps arguments[0] from being read on an empty list.
    if (arguments.empty()) return -1;
    return Spawn(arguments[0], arguments, {}, true);
}

pid_t SpawnProgram(const std::string& path, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory) {
    return Spawn(path, arguments, workingDirectory, false);
}

bool OpenWebAddress(const std::string& address) {
    // Openers normally end at once; reaping them here keeps zombies from piling up.
    static std::vector<pid_t> openers;
    // IsProcessRunning reaps each opener that has ended, and erase_if drops it from the list;
    // openers that still run stay listed for a later call.
    std::erase_if(openers, [](pid_t opener) { return !IsProcessRunning(opener); });
    // A refused address returns before anything is spawned, after the reaping above has still run.
    if (!IsWebAddress(address)) return false;
    const pid_t opener = SpawnProcess({"xdg-open", address});
    if (opener < 0) return false;
    openers.push_back(opener);
    return true;
}

std::string GetExecutablePath() {
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing, so a missing
    // /proc gives an empty path.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

int WaitForProcess(pid_t process) {
    int status = 0;
    for (;;) {
        const pid_t result = waitpid(process, &status, 0);
        if (result == process) break;
        // A wait interrupted by a signal handler is retried; any other failure, such as a pid that
        // is not a child or was already reaped, gives -1.
        if (result < 0 && errno == EINTR) continue;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool IsProcessRunning(pid_t process) {
    // Zero and negative ids are refused because waitpid and kill read them as process groups.
    if (process <= 0) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and returns its pid once it reaps an
    // ended child; a later call for the same pid then falls through to the kill check.
    const pid_t result = waitpid(process, &status, WNOHANG);
    if (result == process) return false;
    if (result == 0) return true;
    // Not our child: it runs while a signal can reach it.
    return kill(process, 0) == 0 || errno == EPERM;
}

std::string GetTemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string result = folder && *folder ? folder : "/tmp";
    // "/tmp//" becomes "/tmp"; the size check keeps the root "/" intact.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

namespace {

// A real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& folder) {
    // lstat does not follow a link, so a symlink fails S_ISDIR even when it points to a folder.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::string GetPrivateTemporaryFolder() {
    // For example, uid 1000 with the default folder gives "/tmp/zyl-1000".
    const std::string named = JoinPath(GetTemporaryFolder(), "zyl-" + std::to_string(::geteuid()));
    // A folder that already exists is accepted only after the same ownership and mode checks as a
    // new one.
    if (::mkdir(named.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(named)) return named;
    }
    std::string pattern = named + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place inside the string's buffer and creates the folder with
    // mode 0700.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

unsigned GetLastSystemError() {
    // Any call made between the failure and this read may overwrite errno.
    return static_cast<unsigned>(errno);
}

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // "TracerPid:" is 10 characters, and strtol skips the tab after it; a tracer pid of 0
        // means no tracer, and a missing line gives false.
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

void DebuggerBreak() {
    // With no debugger attached, the default action of SIGTRAP ends the process.
    raise(SIGTRAP);
}

void ExitProcessAtOnce(int code) {
    _exit(code);
}

} // namespace ZYL

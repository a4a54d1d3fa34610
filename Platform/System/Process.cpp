// Process facilities over posix_spawn, waitpid and /proc.
#include "Platform/System/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZYL {

pid_t SpawnProcess(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t process = -1;
    if (posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return process;
}

int WaitForProcess(pid_t process) {
    int status = 0;
    for (;;) {
        const pid_t result = waitpid(process, &status, 0);
        if (result == process) break;
        if (result < 0 && errno == EINTR) continue;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool IsProcessRunning(pid_t process) {
    if (process <= 0) return false;
    int status = 0;
    const pid_t result = waitpid(process, &status, WNOHANG);
    if (result == process) return false;
    if (result == 0) return true;
    // Not our child: it runs while a signal can reach it.
    return kill(process, 0) == 0 || errno == EPERM;
}

std::string GetTemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    std::string result = folder && *folder ? folder : "/tmp";
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

unsigned GetLastSystemError() {
    return static_cast<unsigned>(errno);
}

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

void DebuggerBreak() {
    raise(SIGTRAP);
}

void ExitProcessAtOnce(int code) {
    _exit(code);
}

} // namespace ZYL

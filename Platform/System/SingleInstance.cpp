// Single instance through an abstract-namespace unix socket: the kernel frees it at exit.
#include "Platform/System/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZYL {

std::string SingleInstanceLock::EffectiveName(const std::string& name) {
    // An empty ZYL_SINGLE_INSTANCE_NAME counts as unset; with it unset, "game" for uid 1000
    // becomes "game-1000".
    const char* overridden = std::getenv("ZYL_SINGLE_INSTANCE_NAME");
    const std::string base = overridden && *overridden ? overridden : name;
    return base + "-" + std::to_string(getuid());
}

bool SingleInstanceLock::Acquire(const std::string& name) {
    Release();
    const std::string effective = EffectiveName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract names start with a NUL byte and are not NUL-terminated.
    const size_t length = std::min(effective.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, effective.data(), length);
    // Abstract names are compared over this exact length, so only the family, the NUL and the name
    // bytes are counted.
    const socklen_t addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Failing to make a socket reports success, so the game still starts.
    if (fd < 0) return true;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength) != 0) {
        const int error = errno;
        close(fd);
        // Only EADDRINUSE means another process holds the name; any other bind error lets this one
        // run.
        return error != EADDRINUSE;
    }
    // The open socket is what holds the name, until Release or process exit closes it.
    socket = fd;
    return true;
}

void SingleInstanceLock::Release() {
    if (socket >= 0) close(socket);
    socket = -1;
}

} // namespace ZYL

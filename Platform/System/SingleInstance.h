// Single instance: a name held by the running game until it exits.
#pragma once

#include <string>

namespace ZYL {

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock() { Release(); }
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the name for this process. Returns false when another process already holds it.
    // The name is an abstract unix socket per user; the environment variable
    // ZYL_SINGLE_INSTANCE_NAME replaces `name`, so parallel test runs do not collide.
    // When no socket can be made at all the game still runs (true).
    bool Acquire(const std::string& name);
    void Release();

    // The name actually used for `name`.
    static std::string EffectiveName(const std::string& name);

private:
    int socket = -1;
};

} // namespace ZYL

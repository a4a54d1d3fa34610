// Named shared memory of one user: a POSIX shared-memory object mapped read-write.
#pragma once

#include <cstddef>
#include <string>

namespace ZYL {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens the block of that name, creating it with `size` zero bytes and mode 0600 when
    // missing. The name gets the user id appended, so every user has their own block; a block
    // that belongs to another user or is smaller than `size` is refused. False on failure.
    bool OpenOrCreate(const std::string& name, size_t size);
    // Unmaps the view; the object itself stays for other processes.
    void Close();
    // Removes the name (tests clean up with it).
    static void Remove(const std::string& name);

    bool IsOpen() const { return view != nullptr; }
    unsigned char* Data() const { return static_cast<unsigned char*>(view); }
    size_t Size() const { return size; }

    // The object name used for `name`: "/" + name + "-" + the user id.
    static std::string ObjectName(const std::string& name);

private:
    void* view = nullptr;
    size_t size = 0;
};

} // namespace ZYL

// Named shared memory over shm_open, private to the user that made it.
#include "Platform/System/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYL {

std::string SharedMemory::ObjectName(const std::string& name) {
    return "/" + name + "-" + std::to_string(getuid());
}

bool SharedMemory::OpenOrCreate(const std::string& name, size_t wanted) {
    Close();
    const std::string objectName = ObjectName(name);
    const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat info {};
    bool usable = fstat(fd, &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0;
    if (usable && static_cast<size_t>(info.st_size) < wanted) {
        // A new object is empty; one of another size was made by something else.
        usable = info.st_size == 0 && ftruncate(fd, static_cast<off_t>(wanted)) == 0;
    }
    if (usable) {
        void* mapped = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            view = mapped;
            size = wanted;
        }
    }
    close(fd);
    return view != nullptr;
}

void SharedMemory::Close() {
    if (view) munmap(view, size);
    view = nullptr;
    size = 0;
}

void SharedMemory::Remove(const std::string& name) {
    shm_unlink(ObjectName(name).c_str());
}

} // namespace ZYL

// File-range mapping on Linux through mmap.
#include "Platform/System/FileMapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYL::Platform {

bool QueryStreamFileSize(FILE* stream, uint64_t& size) {
    if (!stream) return false;
    const int fd = ::fileno(stream);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool MapStreamRange(FILE* stream, uint64_t offset, uint64_t size, MappedRange& out) {
    out = MappedRange{};
    if (!stream || size == 0) return false;
    const int fd = ::fileno(stream);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (fd < 0 || pageSize <= 0) return false;
    // The start is rounded down to a page boundary. With 4096-byte pages and offset 5000,
    // `alignedOffset` is 4096 and `lead` is 904. A size of 100 then maps 1004 bytes, and `data` is
    // `base` + 904.
    const uint64_t alignedOffset = offset - offset % static_cast<uint64_t>(pageSize);
    const uint64_t lead = offset - alignedOffset;
    // Refuses a length that would overflow size_t, and an aligned offset beyond what the signed
    // off_t can hold.
    if (size > SIZE_MAX - lead || alignedOffset > static_cast<uint64_t>(INT64_MAX)) return false;
    const size_t length = static_cast<size_t>(size + lead);
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(alignedOffset));
    // On failure `out` stays empty from the reset above.
    if (base == MAP_FAILED) return false;
    out.base = base;
    out.length = length;
    out.data = static_cast<const uint8_t*>(base) + lead;
    return true;
}

bool UnmapRange(MappedRange& range) {
    // An empty record gives false without calling munmap.
    if (!range.base) return false;
    const bool ok = ::munmap(range.base, range.length) == 0;
    // The record is emptied even when munmap fails.
    range = MappedRange{};
    return ok;
}

} // namespace ZYL::Platform

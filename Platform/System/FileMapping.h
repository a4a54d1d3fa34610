// Read-only memory mapping of a byte range of an open stdio file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ZYL::Platform {

struct MappedRange {
    const uint8_t* data = nullptr; // first requested byte
    void* base = nullptr;          // page-aligned start handed to the system
    size_t length = 0;             // bytes mapped from `base`
};

// The size of the file behind the stream. False when it has no file descriptor or cannot be examined.
bool QueryStreamFileSize(FILE* stream, uint64_t& size);

// Maps `size` bytes from `offset` read-only. Any offset works: the view starts at the page below
// it. The mapping lives on after the stream is closed. False on failure (nothing mapped).
bool MapStreamRange(FILE* stream, uint64_t offset, uint64_t size, MappedRange& out);

// Releases a mapping and empties the record. False when the system refuses.
bool UnmapRange(MappedRange& range);

} // namespace ZYL::Platform

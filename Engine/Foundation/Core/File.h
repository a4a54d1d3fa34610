// FS::File: a counted file object over an SDL stream, with read-only mapping of byte ranges.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct SDL_RWops;
struct SDL_RWMapping;

namespace ZYL {

constexpr ResultCode ResultFileOpenFailed = FourCC("FILF");
constexpr ResultCode ResultFileMapFailed = FourCC("FILH");
constexpr ResultCode ResultFileUnmapFailed = FourCC("FILI");
constexpr ResultCode ResultFileSeekClosed = FourCC("FILJ");
constexpr ResultCode ResultFileSeekFailed = FourCC("FILK");

// Bits 0-1 pick "r", "w", "a" or "r"; `Update` adds "+"; without `Text`, "b" ends the mode.
enum FileMode : uint32_t {
    FileModeRead = 0,
    FileModeWrite = 1,
    FileModeAppend = 2,
    FileModeText = 0x10,
    FileModeUpdate = 0x100,
};

// A read-only view of mapped bytes; all fields null or 0 when empty.
struct FileView {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    SDL_RWMapping* mapping = nullptr;
};

// A whole file's bytes followed by one NUL.
using FileBuffer = std::unique_ptr<char[]>;

// The stdio mode text of a FileMode: 0 "rb", 1 "wb", 0x10 "r", 0x101 "w+b".
String FileModeString(uint32_t mode);

namespace FS {

class File {
public:
    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    virtual void Close();
    // Maps `size` bytes from `offset` (0: up to the end); FILH when closed or refused.
    virtual ResultCode Map(FileView& out, uint64_t offset, uint32_t size);
    virtual ResultCode Unmap(FileView& view);
    // Origin 0 start, 1 current, 2 end. FILJ when closed, FILK when the stream refuses.
    virtual ResultCode Seek(int64_t offset, int origin);
    // -1 when closed.
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t count);
    virtual size_t Write(const void* buffer, size_t count);
    // The rest of the file as text, read 1024 bytes at a time; with `skipByteOrderMark`, a
    // leading EF BB BF is left out.
    virtual String& ReadText(String& out, bool skipByteOrderMark);
    // The whole file plus a NUL; its byte count goes to `size` when given. Null when the file is
    // closed or its size cannot be learnt.
    virtual FileBuffer ReadAll(size_t* size = nullptr);
    virtual uint16_t ReadLE16();
    virtual uint32_t ReadLE32();
    virtual uint64_t ReadLE64();
    virtual bool WriteLE16(uint16_t value);
    virtual bool WriteLE32(uint32_t value);
    virtual bool WriteLE64(uint64_t value);

    // Opens the UTF-8 path (closing any open stream first); a folder is refused. FILF on failure.
    ResultCode Open(const String& path, uint32_t mode);
    // Takes over an open stream (a memory stream, say), closing any open one first.
    void Adopt(SDL_RWops* openStream);
    // Closes like Close and tells whether buffered writes reached the file.
    bool CloseAndCheck();
    bool IsOpen() const { return stream != nullptr; }
    SDL_RWops* Stream() const { return stream; }

    // Counted use for files made by NewFileHandle; the last release deletes the object.
    void AddReference() { ++referenceCount; }
    void Release();
    int32_t ReferenceCount() const { return referenceCount; }

private:
    friend File* NewFileHandle();

    int32_t referenceCount = 0;
    SDL_RWops* stream = nullptr;
};

// A new, unopened file on the heap holding one reference.
File* NewFileHandle();

} // namespace FS
} // namespace ZYL

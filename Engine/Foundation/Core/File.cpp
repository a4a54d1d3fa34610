// FS::File over SDL streams: opening by mode, seeking, reading and writing, mapping ranges.
#include "Engine/Foundation/Core/File.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/SDLAdditions.h"
#include "Platform/System/Directory.h"

#include <SDL.h>

namespace ZYL {

// Bits 0-1 index the letters, so 3 also gives "r"; for example, 0x12 gives "a", since text mode
// drops the "b".
String FileModeString(uint32_t mode) {
    static const char* const letters[] = {"r", "w", "a", "r"};
    String text = letters[mode & 3];
    if (mode & FileModeUpdate) text += '+';
    if (!(mode & FileModeText)) text += 'b';
    return text;
}

namespace FS {

File::~File() {
    Close();
}

void File::Close() {
    CloseAndCheck();
}

bool File::CloseAndCheck() {
    // Closing a closed file succeeds; the stream pointer is cleared even when SDL_RWclose reports
    // a failed flush.
    if (!stream) return true;
    const bool flushed = SDL_RWclose(stream) == 0;
    stream = nullptr;
    return flushed;
}

ResultCode File::Open(const String& path, uint32_t mode) {
    // Closing first means a failed open leaves the file closed rather than on its previous stream.
    Close();
    const String modeText = FileModeString(mode);
    SDL_RWops* opened = SDL_RWFromFile(path.c_str(), modeText.c_str());
    // Reading a folder through stdio succeeds on Linux; a folder is never a file here.
    if (opened && opened->type == SDL_RWOPS_STDFILE && Platform::StreamIsDirectory(opened->hidden.stdio.fp)) {
        SDL_RWclose(opened);
        opened = nullptr;
    }
    if (!opened) {
        LogWarning("Could not open file {%s} (mode %s)", path.c_str(), modeText.c_str());
        return ResultFileOpenFailed;
    }
    stream = opened;
    return 0;
}

void File::Adopt(SDL_RWops* openStream) {
    Close();
    stream = openStream;
}

// Deletes the object when the count reaches 0, so call it only on files from NewFileHandle, which
// start with one reference.
void File::Release() {
    if (--referenceCount == 0) delete this;
}

ResultCode File::Map(FileView& out, uint64_t offset, uint32_t size) {
    SDL_RWMapping* mapping = SDL_MapRW(stream, offset, size);
    if (!mapping) return ResultFileMapFailed;
    out.data = static_cast<const uint8_t*>(mapping->data);
    out.size = mapping->size;
    out.mapping = mapping;
    return 0;
}

ResultCode File::Unmap(FileView& view) {
    SDL_RWMapping* mapping = view.mapping;
    // The view is cleared before unmapping, so it is empty even when SDL_UnmapRW fails.
    view = FileView{};
    if (mapping && SDL_UnmapRW(mapping) != 0) return ResultFileUnmapFailed;
    return 0;
}

ResultCode File::Seek(int64_t offset, int origin) {
    if (!stream) return ResultFileSeekClosed;
    // SDL_RWseek returns -1 on failure and the new position otherwise, which is folded into 0.
    return SDL_RWseek(stream, offset, origin) == -1 ? ResultFileSeekFailed : 0;
}

int64_t File::Tell() {
    return stream ? SDL_RWtell(stream) : -1;
}

size_t File::Read(void* buffer, size_t count) {
    if (!stream || count == 0) return 0;
    // With an item size of 1, the result is the byte count read: 0 at the end of the file or on
    // error.
    return SDL_RWread(stream, buffer, 1, count);
}

size_t File::Write(const void* buffer, size_t count) {
    if (!stream || count == 0) return 0;
    return SDL_RWwrite(stream, buffer, 1, count);
}

String& File::ReadText(String& out, bool skipByteOrderMark) {
    out.clear();
    if (skipByteOrderMark) {
        unsigned char mark[3] = {};
        // Anything but a full EF BB BF rewinds to the start of the file, not to where reading
        // began.
        if (Read(mark, 3) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF) Seek(0, 0);
    }
    constexpr size_t step = 1024;
    size_t total = 0;
    for (;;) {
        out.resize(total + step);
        const size_t got = Read(out.data() + total, step);
        total += got;
        // A short read ends the loop; a file whose size is a multiple of 1024 ends with one read
        // that returns 0.
        if (got < step) break;
    }
    out.resize(total);
    return out;
}

FileBuffer File::ReadAll(size_t* size) {
    if (size) *size = 0;
    if (Seek(0, 2) != 0) return nullptr;
    const int64_t end = Tell();
    if (end < 0 || Seek(0, 0) != 0) return nullptr;
    // Keeps length + 1 from overflowing size_t below.
    if (static_cast<uint64_t>(end) >= SIZE_MAX) return nullptr;
    const size_t length = static_cast<size_t>(end);
    // The nothrow form gives null instead of throwing when memory runs out.
    FileBuffer buffer(new (std::nothrow) char[length + 1]);
    if (!buffer) return nullptr;
    // A file that shrank meanwhile still ends in a NUL right after what was read.
    const size_t got = Read(buffer.get(), length);
    buffer[got] = '\0';
    if (size) *size = got;
    return buffer;
}

uint16_t File::ReadLE16() {
    // A read from a closed file gives 0, which cannot be told apart from a stored zero.
    return stream ? SDL_ReadLE16(stream) : 0;
}
uint32_t File::ReadLE32() {
    return stream ? SDL_ReadLE32(stream) : 0;
}
uint64_t File::ReadLE64() {
    return stream ? SDL_ReadLE64(stream) : 0;
}
bool File::WriteLE16(uint16_t value) {
    // SDL_WriteLE16 returns the number of values written, so 1 means success.
    return stream && SDL_WriteLE16(stream, value) == 1;
}
bool File::WriteLE32(uint32_t value) {
    return stream && SDL_WriteLE32(stream, value) == 1;
}
bool File::WriteLE64(uint64_t value) {
    return stream && SDL_WriteLE64(stream, value) == 1;
}

File* NewFileHandle() {
    File* file = new File();
    // Starts at one reference, owned by the caller, who ends it with Release.
    file->referenceCount = 1;
    return file;
}

} // namespace FS
} // namespace ZYL

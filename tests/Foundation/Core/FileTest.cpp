// FS::File: modes, opening, closed-file results, little-endian values, text and whole-file reads,
// mapping, and the reference count.
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/SDLAdditions.h"
#include "fixtures/FileTestSupport.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZYL {
namespace {

using Testing::FileTestBase;

TEST(FileModeString, BuildsTheStdioModeFromTheBits) {
    // Each case pairs mode bits with the expected text. The low two bits choose r, w or a, and 3
    // falls back to r. 0x10 drops the b, and 0x100 adds a +, so 0x101 gives "w+b".
    const struct {
        uint32_t mode;
        const char* text;
    } cases[] = {
        {0, "rb"},   {1, "wb"},   {2, "ab"},      {3, "rb"},      {0x10, "r"},
        {0x11, "w"}, {0x12, "a"}, {0x101, "w+b"}, {0x100, "r+b"}, {0x112, "a+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileModeString(c.mode), c.text) << "mode " << c.mode;
}

// A stream over a string that counts the reads asked of it and can refuse to tell its position.
struct ScriptedStream {
    // The stream's contents; position is the offset used by reads and seeks.
    std::string bytes;
    size_t position = 0;
    // The bytes each read call handed out, in order, including reads that returned zero bytes.
    std::vector<size_t> readResults;
    // When set, a seek of 0 from the current position, which is a tell, fails.
    bool tellFails = false;

    // Recovers the stream from the RWops' data1 slot, which Make fills in.
    static ScriptedStream& Of(SDL_RWops* context) {
        return *static_cast<ScriptedStream*>(context->hidden.unknown.data1);
    }

    // The RWops points at this object without owning it, so the stream must outlive the RWops;
    // close frees only the RWops.
    SDL_RWops* Make() {
        SDL_RWops* rw = SDL_AllocRW();
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = this;
        rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(Of(c).bytes.size()); };
        rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
            ScriptedStream& s = Of(c);
            // Only the tell form fails, so size queries and real seeks still work.
            if (whence == RW_SEEK_CUR && offset == 0 && s.tellFails) return -1;
            const Sint64 base = whence == RW_SEEK_SET   ? 0
                                : whence == RW_SEEK_CUR ? static_cast<Sint64>(s.position)
                                                        : static_cast<Sint64>(s.bytes.size());
            // A target before the start is refused with -1, and the position is left unchanged.
            if (base + offset < 0) return -1;
            s.position = static_cast<size_t>(base + offset);
            return static_cast<Sint64>(s.position);
        };
        rw->read = [](SDL_RWops* c, void* out, size_t size, size_t count) -> size_t {
            ScriptedStream& s = Of(c);
            const size_t available = s.position < s.bytes.size() ? s.bytes.size() - s.position : 0;
            // Never reads past the end: with 5 bytes left, a request for 8 gives 5.
            const size_t n = std::min(size * count, available);
            std::memcpy(out, s.bytes.data() + s.position, n);
            s.position += n;
            s.readResults.push_back(n);
            // Returns a count of whole items, not of bytes.
            return n / size;
        };
        // Every write fails.
        rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops* c) -> int {
            SDL_FreeRW(c);
            return 0;
        };
        return rw;
    }
};

class FileTest : public FileTestBase {};

TEST_F(FileTest, OpenFailureWarnsWithPathAndModeText) {
    FS::File file;
    const std::string missing = Path("missing.txt");
    // FileModeText appears as "r" in the warning, as the mode table gives for 0x10.
    EXPECT_EQ(file.Open(missing, FileModeText), FourCC("FILF"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(Warned("Could not open file {" + missing + "} (mode r)"));
}

TEST_F(FileTest, OpenRefusesAFolderInEveryMode) {
    for (uint32_t mode : {0u, 0x10u, 0x100u, 1u, 2u}) {
        FS::File file;
        // A folder is refused in each mode tried: read, write, append and update, in binary and in
        // text.
        EXPECT_EQ(file.Open(root, mode), FourCC("FILF")) << "mode " << mode;
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(FileTest, OpenOnAnOpenFileSwitchesToTheNewOne) {
    const std::string first = MakeFile("first", "11");
    const std::string second = MakeFile("second", "22");
    FS::File file;
    ASSERT_EQ(file.Open(first, FileModeRead), 0u);
    // Opening again without Close replaces the first file, so the read gives the second file's
    // bytes.
    ASSERT_EQ(file.Open(second, FileModeRead), 0u);
    char bytes[3] = {};
    EXPECT_EQ(file.Read(bytes, 2), 2u);
    EXPECT_STREQ(bytes, "22");
}

TEST_F(FileTest, AClosedFileGivesNeutralResults) {
    FS::File file;
    char byte = 0;
    FileView view;
    // Every call on a closed file fails or returns zero, -1, false or null.
    EXPECT_EQ(file.Seek(0, 0), FourCC("FILJ"));
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.Write(&byte, 1), 0u);
    EXPECT_EQ(file.ReadLE16(), 0u);
    EXPECT_EQ(file.ReadLE32(), 0u);
    EXPECT_EQ(file.ReadLE64(), 0u);
    EXPECT_FALSE(file.WriteLE16(1));
    EXPECT_FALSE(file.WriteLE32(1));
    EXPECT_FALSE(file.WriteLE64(1));
    EXPECT_EQ(file.Map(view, 0, 0), FourCC("FILH"));
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(file.ReadAll(), nullptr);
    std::string text = "old";
    EXPECT_EQ(file.ReadText(text, true), "");
}

TEST_F(FileTest, SeekReportsARefusedPosition) {
    FS::File file;
    ASSERT_EQ(file.Open(MakeFile("f", "abcdef"), FileModeRead), 0u);
    // Whence 0 counts from the start, 1 from the current position and 2 from the end. A negative
    // offset from the start is refused. After that, 2 from the start plus 1 more gives 3, and 2
    // back from the end of 6 bytes gives 4.
    EXPECT_EQ(file.Seek(-1, 0), FourCC("FILK"));
    EXPECT_EQ(file.Seek(2, 0), 0u);
    EXPECT_EQ(file.Seek(1, 1), 0u);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(file.Seek(-2, 2), 0u);
    EXPECT_EQ(file.Tell(), 4);
}

TEST_F(FileTest, LittleEndianValuesRoundTripWithTheirByteOrderOnDisk) {
    const std::string path = Path("le.bin");
    {
        FS::File file;
        ASSERT_EQ(file.Open(path, FileModeWrite), 0u);
        EXPECT_TRUE(file.WriteLE16(0x0102));
        EXPECT_TRUE(file.WriteLE32(0x03040506));
        EXPECT_TRUE(file.WriteLE64(0x0708090A0B0C0D0EULL));
    }
    // Each value is stored lowest byte first, so 0x0102 becomes 02 01.
    EXPECT_EQ(Contents(path), std::string("\x02\x01\x06\x05\x04\x03\x0E\x0D\x0C\x0B\x0A\x09\x08\x07", 14));
    FS::File file;
    ASSERT_EQ(file.Open(path, FileModeRead), 0u);
    EXPECT_EQ(file.ReadLE16(), 0x0102u);
    EXPECT_EQ(file.ReadLE32(), 0x03040506u);
    EXPECT_EQ(file.ReadLE64(), 0x0708090A0B0C0D0EULL);
    // Past the end, the short read gives 0.
    EXPECT_EQ(file.ReadLE16(), 0u) << "past the end";
}

TEST_F(FileTest, ReadTextHandlesTheByteOrderMark) {
    const struct {
        // Only the full three-byte mark is dropped, and only when skip is true. Two of its bytes
        // alone stay, and a file holding just the mark gives an empty string.
        std::string bytes;
        bool skip;
        std::string expected;
    } cases[] = {
        {"\xEF\xBB\xBFhello", true, "hello"},
        {"\xEF\xBB\xBFhello", false, "\xEF\xBB\xBFhello"},
        {"ab", true, "ab"},
        {"\xEF\xBBx", true, "\xEF\xBBx"},
        {"", true, ""},
        {"\xEF\xBB\xBF", true, ""},
    };
    for (const auto& c : cases) {
        FS::File file;
        ASSERT_EQ(file.Open(MakeFile("t", c.bytes), FileModeRead), 0u);
        std::string out = "previous";
        EXPECT_EQ(file.ReadText(out, c.skip), c.expected) << c.bytes;
    }
}

TEST_F(FileTest, ReadTextReadsInStepsOf1024UntilAShortRead) {
    // Each size expects 1024-byte reads until the first short one: 3000 gives 1024, 1024, then
    // 952. Exactly 1024 needs one more read that returns 0, and an empty file a single read of 0.
    const struct {
        size_t size;
        std::vector<size_t> reads;
    } cases[] = {
        {0, {0}}, {1023, {1023}}, {1024, {1024, 0}}, {1025, {1024, 1}}, {3000, {1024, 1024, 952}},
    };
    for (const auto& c : cases) {
        ScriptedStream stream;
        // Letters cycle from a to z, so the text is easy to compare.
        for (size_t i = 0; i < c.size; ++i)
            stream.bytes += static_cast<char>('a' + i % 26);
        FS::File file;
        // Adopt puts the scripted stream under the File in place of a file on disk.
        file.Adopt(stream.Make());
        std::string out;
        EXPECT_EQ(file.ReadText(out, false), stream.bytes) << c.size;
        EXPECT_EQ(stream.readResults, c.reads) << c.size;
    }
}

TEST_F(FileTest, ReadAllGivesTheBytesAndATerminatingNul) {
    // An embedded NUL is kept: the size and contents are taken by length, not up to the first NUL.
    const std::string bytes("one\0two\nthree", 13);
    FS::File file;
    ASSERT_EQ(file.Open(MakeFile("all", bytes), FileModeRead), 0u);
    // Moves away from the start to show that ReadAll does not read from the current position.
    ASSERT_EQ(file.Seek(5, 0), 0u);
    size_t size = 0;
    FileBuffer buffer = file.ReadAll(&size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(std::string(buffer.get(), size), bytes) << "reads from the start whatever the position";
    // The byte just past the data is a NUL.
    EXPECT_EQ(buffer[size], '\0');

    FS::File empty;
    ASSERT_EQ(empty.Open(MakeFile("empty", ""), FileModeRead), 0u);
    // An empty file still gives a buffer, holding only the NUL.
    buffer = empty.ReadAll(&size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(FileTest, ReadAllGivesNullWhenThePositionIsUnknown) {
    ScriptedStream stream;
    stream.bytes = "data";
    stream.tellFails = true;
    FS::File file;
    file.Adopt(stream.Make());
    // Starts at 99 so the test can see ReadAll set it to 0 on failure.
    size_t size = 99;
    // The tell fails, so the size is unknown, and ReadAll gives up before any read.
    EXPECT_EQ(file.ReadAll(&size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(stream.readResults.empty()) << "nothing may be read into an unsized buffer";
}

class FileMapTest : public FileTestBase {
protected:
    void SetUp() override {
        FileTestBase::SetUp();
        // The byte at i is i*7 mod 251, so the pattern repeats only every 251 bytes and a range
        // taken from a wrong offset shows up; byte 5000, for example, is 111.
        for (int i = 0; i < 10000; ++i)
            bytes += static_cast<char>(i * 7 % 251);
        path = MakeFile("data.bin", bytes);
    }
    std::string bytes;
    std::string path;
};

TEST_F(FileMapTest, MapsRangesAtAnyOffset) {
    // Size 0 maps from the offset to the end, which at 9990 is 10 bytes. Every other case maps
    // exactly the size asked for.
    const struct {
        uint64_t offset;
        uint32_t size;
        uint32_t expectedSize;
    } cases[] = {
        {0, 0, 10000},      {0, 10000, 10000}, {5000, 100, 100}, {4095, 2, 2},
        {4096, 4096, 4096}, {9990, 0, 10},     {9999, 1, 1},
    };
    FS::File file;
    ASSERT_EQ(file.Open(path, FileModeRead), 0u);
    for (const auto& c : cases) {
        FileView view;
        ASSERT_EQ(file.Map(view, c.offset, c.size), 0u)
            << c.offset << "+" << c.size << ": " << SDL_GetError();
        ASSERT_NE(view.mapping, nullptr);
        EXPECT_EQ(view.size, c.expectedSize);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data), view.size),
                  bytes.substr(c.offset, c.expectedSize));
        // Unmap clears every field of the view.
        EXPECT_EQ(file.Unmap(view), 0u);
        EXPECT_EQ(view.data, nullptr);
        EXPECT_EQ(view.size, 0u);
        EXPECT_EQ(view.mapping, nullptr);
    }
}

TEST_F(FileMapTest, RefusesRangesPastTheEndIncludingOnesThatWouldWrap) {
    // Every range ends past the 10000 bytes. UINT64_MAX - 8 plus 16 wraps to 7, and 0xFFFFFFFF - 8
    // plus 16 wraps to 7 in 32 bits, so a check on the plain sum would let them through.
    const struct {
        uint64_t offset;
        uint32_t size;
    } cases[] = {
        {9990, 11}, {10001, 0}, {0, 10001}, {UINT64_MAX - 8, 16}, {0xFFFFFFFFull - 8, 16}, {UINT64_MAX, 0},
    };
    FS::File file;
    ASSERT_EQ(file.Open(path, FileModeRead), 0u);
    for (const auto& c : cases) {
        FileView view;
        EXPECT_EQ(file.Map(view, c.offset, c.size), FourCC("FILH")) << c.offset << "+" << c.size;
        // Every refusal here shares this error text.
        EXPECT_STREQ(SDL_GetError(), "Trying to memory map beyond end of file");
        EXPECT_EQ(view.data, nullptr);
        EXPECT_EQ(view.mapping, nullptr);
    }
}

TEST_F(FileMapTest, AnEmptyFileCannotBeMapped) {
    FS::File file;
    ASSERT_EQ(file.Open(MakeFile("empty", ""), FileModeRead), 0u);
    FileView view;
    // Even the whole-file request fails on an empty file, with an error text of its own.
    EXPECT_EQ(file.Map(view, 0, 0), FourCC("FILH"));
    EXPECT_STREQ(SDL_GetError(), "Trying to memory map empty file");
}

TEST_F(FileMapTest, AViewOutlivesTheClosedFile) {
    FS::File file;
    ASSERT_EQ(file.Open(path, FileModeRead), 0u);
    FileView view;
    ASSERT_EQ(file.Map(view, 100, 50), 0u);
    // Closing the file leaves the mapped bytes readable: the view keeps its own mapping.
    file.Close();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data), view.size), bytes.substr(100, 50));
    // Unmap needs no open file, and unmapping an empty view counts as success.
    EXPECT_EQ(file.Unmap(view), 0u);
    FileView empty;
    EXPECT_EQ(file.Unmap(empty), 0u);
}

TEST_F(FileMapTest, MemoryStreamsMapWithoutACopy) {
    static const char data[] = "0123456789";
    FS::File file;
    // For a constant memory stream, mapping makes no copy, so data points into the array itself.
    file.Adopt(SDL_RWFromConstMem(data, 10));
    FileView view;
    ASSERT_EQ(file.Map(view, 3, 4), 0u);
    EXPECT_EQ(reinterpret_cast<const char*>(view.data), data + 3);
    EXPECT_EQ(view.size, 4u);
    // For a memory stream, the mapping's handle is the stream itself.
    EXPECT_EQ(view.mapping->handle, file.Stream());
    EXPECT_EQ(file.Unmap(view), 0u);
    // Size 0 gives the rest of the stream: 10 - 4 = 6 bytes.
    ASSERT_EQ(file.Map(view, 4, 0), 0u);
    EXPECT_EQ(view.size, 6u);
    EXPECT_EQ(file.Unmap(view), 0u);
    // 8 + 3 = 11 runs past the end at 10, and memory streams use their own error text.
    EXPECT_EQ(file.Map(view, 8, 3), FourCC("FILH"));
    EXPECT_STREQ(SDL_GetError(), "Value of offset+size is beyond the RWops' size");
    // UINT64_MAX - 1 + 4 wraps to 2, yet the range is still refused.
    EXPECT_EQ(file.Map(view, UINT64_MAX - 1, 4), FourCC("FILH"));
}

// Counts its own destruction, to see the last release delete it.
class CountedFile : public FS::File {
public:
    // Keeps a reference to the caller's counter, which must outlive this object.
    explicit CountedFile(int& deletions) : deletions(deletions) {}
    // Overriding the destructor means File's destructor is virtual, so Release deleting through a
    // File pointer reaches this one.
    ~CountedFile() override { ++deletions; }

private:
    int& deletions;
};

TEST(FileReference, TheLastReleaseDeletesTheFile) {
    // A handle from NewFileHandle starts with one reference and no open file, so one Release ends
    // it.
    FS::File* handle = FS::NewFileHandle();
    EXPECT_EQ(handle->ReferenceCount(), 1);
    EXPECT_FALSE(handle->IsOpen());
    handle->Release();

    int deletions = 0;
    // Made with new: two AddReference calls and one Release leave 1, so the count starts at 0
    // here.
    auto* counted = new CountedFile(deletions);
    counted->AddReference();
    counted->AddReference();
    counted->Release();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(counted->ReferenceCount(), 1);
    // The last Release deletes the object, so the destructor ran exactly once.
    counted->Release();
    EXPECT_EQ(deletions, 1);
}

} // namespace
} // namespace ZYL

// SDL additions: mapping byte ranges of SDL streams, cursors from Windows cursor files, and
// wide-string functions on 16-bit units.
#include "Engine/Foundation/Core/SDLAdditions.h"

#include "Engine/Foundation/Core/PngReader.h"
#include "Platform/System/FileMapping.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace ZYL {

namespace {

// Little-endian fields of a byte block; every access is checked against its end first.
class Bytes {
public:
    // Holds only a pointer and a length and never copies, so the bytes must outlive every Bytes
    // made from them, including slices.
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    // Tests offset first and then compares count with what lies behind it, so offset + count is
    // never formed and cannot wrap: with size 10, offset 8 and count 4, 4 > 2 gives false.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    // Reads unchecked: callers must have passed Has for these bytes. The bytes 0x34 0x12 give
    // 0x1234.
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t U32(uint64_t at) const {
        return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
               static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    }
    // Reinterprets the 32 bits as signed, so 0xFFFFFFFF gives -1; the bitmap decoder relies on
    // this to refuse negative sizes.
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    // Checks its own bounds, so a tag can be tested at any offset without a Has first.
    bool Tag(uint64_t at, const char* tag) const { return Has(at, 4) && std::memcmp(data + at, tag, 4) == 0; }
    // Unchecked like the readers: every caller tests Has on the same range before slicing.
    Bytes Slice(uint64_t offset, uint64_t count) const {
        return Bytes(data + offset, static_cast<size_t>(count));
    }
    const uint8_t* Data() const { return data; }
    size_t Size() const { return size; }

private:
    const uint8_t* data;
    size_t size;
};

// Both decoders refuse a side above this, and an icon directory's zero size byte is read as this
// value.
constexpr int MaximumCursorSide = 256;
// The smallest header accepted; every field DecodeBitmapImage reads (offsets 0 to 35) lies inside
// it.
constexpr uint32_t BitmapInfoHeaderSize = 40;

// A 32-bit surface with bytes in B, G, R, A order, the order both PutPixel and PngReader's BGRA
// rows write.
SDL_Surface* NewCursorSurface(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_BGRA32);
}

// No bounds check; x and y must lie inside the surface. Rows are found through pitch, since they
// may be padded.
void PutPixel(SDL_Surface* surface, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    uint8_t* pixel = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
    pixel[3] = a;
}

// Reads the header before allocating, so an oversized picture costs no surface; the rows are then
// decoded straight into the surface with its pitch as the stride.
SDL_Surface* DecodePngImage(const Bytes& image) {
    PngReader reader(image.Data(), image.Size());
    PngHeader header;
    if (!reader.ReadHeader(header)) {
        SDL_SetError("Could not decode cursor image: %s", reader.Failure());
        return nullptr;
    }
    // Refused here, before any row is read, so ReadBgraRows never writes beyond a 256 by 256
    // surface.
    if (header.width == 0 || header.height == 0 || header.width > MaximumCursorSide ||
        header.height > MaximumCursorSide) {
        SDL_SetError("Cursor image of %ux%u pixels is not supported", header.width, header.height);
        return nullptr;
    }
    SDL_Surface* surface = NewCursorSurface(static_cast<int>(header.width), static_cast<int>(header.height));
    if (!surface) return nullptr;
    if (!reader.ReadBgraRows(static_cast<uint8_t*>(surface->pixels), size_t(surface->pitch))) {
        SDL_SetError("Could not decode cursor image: %s", reader.Failure());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

// A device-independent bitmap of doubled height: the colour rows, then a 1-bit AND mask; both
// bottom-up with rows padded to 32 bits.
SDL_Surface* DecodeBitmapImage(const Bytes& image) {
    // The fixed header must be present before any of its fields is read.
    if (!image.Has(0, BitmapInfoHeaderSize)) {
        SDL_SetError("Cursor image is truncated");
        return nullptr;
    }
    const uint32_t headerSize = image.U32(0);
    const int32_t width = image.I32(4);
    const int32_t doubledHeight = image.I32(8);
    const uint16_t bitCount = image.U16(14);
    const uint32_t compression = image.U32(16);
    const uint32_t colorsUsed = image.U32(32);
    // The palette starts right after the stated header size, so that size must be at least 40 and
    // lie inside the image.
    if (headerSize < BitmapInfoHeaderSize || !image.Has(0, headerSize)) {
        SDL_SetError("Cursor image has a bad header");
        return nullptr;
    }
    // Integer division of the doubled height: 64 gives 32, 65 also gives 32. A negative stored
    // height gives a non-positive height and is refused below.
    const int32_t height = doubledHeight / 2;
    if (width <= 0 || width > MaximumCursorSide || height <= 0 || height > MaximumCursorSide) {
        SDL_SetError("Cursor image of %dx%d pixels is not supported", static_cast<int>(width),
                     static_cast<int>(doubledHeight));
        return nullptr;
    }
    if (compression != 0 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
        SDL_SetError("Cursor image with %u bits per pixel and compression %u is not supported",
                     static_cast<unsigned>(bitCount), static_cast<unsigned>(compression));
        return nullptr;
    }
    // Palette images index at most 2^bitCount entries; colorsUsed lowers that, and 0 means the
    // full count. A 4-bit image with colorsUsed 0 has 16 entries, 64 bytes. 24- and 32-bit images
    // have none.
    const uint32_t paletteLimit = bitCount <= 8 ? 1u << bitCount : 0;
    const uint32_t paletteSize =
        bitCount <= 8 ? (colorsUsed != 0 ? std::min(colorsUsed, paletteLimit) : paletteLimit) : 0;
    const uint64_t paletteOffset = headerSize;
    const uint64_t colorOffset = paletteOffset + uint64_t{paletteSize} * 4;
    // Rows padded to 32 bits: a 20-pixel 4-bit row is 80 bits, (80 + 31) / 32 = 3 words = 12
    // bytes; its mask row is (20 + 31) / 32 = 1 word = 4 bytes. All sums are 64-bit.
    const uint64_t colorStride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const uint64_t maskOffset = colorOffset + colorStride * uint64_t(height);
    const uint64_t maskStride = (uint64_t(width) + 31) / 32 * 4;
    // Only noted here; whether a missing mask is fatal depends on the bit count.
    const bool hasMask = image.Has(maskOffset, maskStride * uint64_t(height));
    // Only 32-bit images can do without the mask: their alpha carries the shape.
    if (!image.Has(colorOffset, colorStride * uint64_t(height)) || (!hasMask && bitCount != 32)) {
        SDL_SetError("Cursor image is truncated");
        return nullptr;
    }

    bool useAlpha = false;
    // The alpha channel counts only when some pixel has nonzero alpha; the scan stops at the first
    // one. All zeros means the mask must give the shape.
    if (bitCount == 32) {
        for (int32_t row = 0; row < height && !useAlpha; ++row)
            for (int32_t x = 0; x < width && !useAlpha; ++x)
                useAlpha = image.Data()[colorOffset + uint64_t(row) * colorStride + uint64_t(x) * 4 + 3] != 0;
        // With neither alpha nor mask nothing gives the shape, so the image is treated as cut
        // short.
        if (!useAlpha && !hasMask) {
            SDL_SetError("Cursor image is truncated");
            return nullptr;
        }
    }

    SDL_Surface* surface = NewCursorSurface(width, height);
    if (!surface) return nullptr;
    const uint8_t* bytes = image.Data();
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so surface row y reads stored row height - 1 - y.
        const int32_t row = height - 1 - y;
        const uint8_t* colors = bytes + colorOffset + uint64_t(row) * colorStride;
        const uint8_t* mask = hasMask ? bytes + maskOffset + uint64_t(row) * maskStride : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bitCount >= 24) {
                // A step of 3 or 4 bytes; p[3] is read only when useAlpha, which only 32-bit
                // images set.
                const uint8_t* p = colors + x * (bitCount / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (useAlpha) a = p[3];
            } else {
                // Indices are packed from the high bits down: at 4 bits, x = 3 gives bit 12, byte
                // 1, shift 8 - 4 - 4 = 0, so the low nibble of byte 1; at 1 bit, x = 0 takes bit 7
                // of byte 0.
                const int bitPosition = x * bitCount;
                const uint8_t packed = colors[bitPosition / 8];
                const uint32_t index = (packed >> (8 - bitCount - bitPosition % 8)) & ((1u << bitCount) - 1);
                // An index beyond the stated palette leaves the pixel opaque black.
                if (index < paletteSize) {
                    const uint8_t* entry = bytes + paletteOffset + index * 4;
                    b = entry[0];
                    g = entry[1];
                    r = entry[2];
                }
            }
            // Mask bits run from the high bit down, one per pixel; they are ignored when the alpha
            // channel carries the shape.
            if (!useAlpha && mask && (mask[x / 8] >> (7 - x % 8) & 1)) {
                // Mask set: transparent, or the screen inverted where the colour is not black,
                // which a colour cursor cannot do; SDL shows such pixels black too.
                const bool inverted = (b | g | r) != 0;
                b = g = r = 0;
                a = inverted ? 255 : 0;
            }
            PutPixel(surface, x, y, b, g, r, a);
        }
    }
    return surface;
}

// A 6-byte header (a zero field, type 1 or 2, a nonzero image count) followed by one 16-byte entry
// per image.
SDL_Surface* DecodeIconDirectory(const Bytes& file, int& hotX, int& hotY) {
    if (!file.Has(0, 6) || file.U16(0) != 0 || (file.U16(2) != 1 && file.U16(2) != 2) || file.U16(4) == 0) {
        SDL_SetError("Not a cursor file");
        return nullptr;
    }
    const bool isCursor = file.U16(2) == 2;
    const unsigned count = file.U16(4);
    // All entries are checked at once so the loop below may read them unchecked.
    if (!file.Has(6, uint64_t{count} * 16)) {
        SDL_SetError("Cursor file is truncated");
        return nullptr;
    }
    // The image nearest the usual cursor size; among equals the larger, more colourful one.
    unsigned best = 0;
    int bestDistance = INT_MAX;
    uint32_t bestBytes = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t entry = 6 + uint64_t{i} * 16;
        // A size byte of 0 stands for 256.
        const int width = file.Data()[entry] ? file.Data()[entry] : 256;
        const int height = file.Data()[entry + 1] ? file.Data()[entry + 1] : 256;
        // Distance from 32 pixels: 48 and 16 both give 16, and the tie goes to the entry stating
        // more image bytes.
        const int distance = std::abs(std::max(width, height) - 32);
        const uint32_t bytes = file.U32(entry + 8);
        if (distance < bestDistance || (distance == bestDistance && bytes > bestBytes)) {
            best = i;
            bestDistance = distance;
            bestBytes = bytes;
        }
    }
    const uint64_t entry = 6 + uint64_t{best} * 16;
    const uint32_t imageSize = file.U32(entry + 8);
    const uint32_t imageOffset = file.U32(entry + 12);
    // The offset and size come from the file; both are 32-bit, so Has cannot wrap, and an empty
    // image is refused.
    if (!file.Has(imageOffset, imageSize) || imageSize == 0) {
        SDL_SetError("Cursor image lies beyond the end of the file");
        return nullptr;
    }
    const Bytes image = file.Slice(imageOffset, imageSize);
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool isPng = image.Has(0, 8) && std::memcmp(image.Data(), pngSignature, 8) == 0;
    // Anything not starting with the PNG signature is taken as a bitmap.
    SDL_Surface* surface = isPng ? DecodePngImage(image) : DecodeBitmapImage(image);
    if (!surface) return nullptr;
    // Icons have no hot spot of their own: Windows takes their centre.
    hotX = isCursor ? file.U16(entry + 4) : surface->w / 2;
    hotY = isCursor ? file.U16(entry + 6) : surface->h / 2;
    // A hot spot beyond the image is pulled onto its edge: 40 on a 32-pixel-wide image becomes 31.
    hotX = std::clamp(hotX, 0, surface->w - 1);
    hotY = std::clamp(hotY, 0, surface->h - 1);
    return surface;
}

// "RIFF" "ACON": the frames are complete icon or cursor files in a "LIST" "fram"; SDL cursors
// do not animate, so the first frame stands for the whole.
SDL_Surface* DecodeAnimatedCursor(const Bytes& file, int& hotX, int& hotY) {
    // The caller matched "ACON" at offset 8, so the size word at offset 4 exists; the RIFF size
    // plus its 8-byte header is clipped to the file so a stated size too large cannot carry reads
    // past it.
    const uint64_t end = std::min<uint64_t>(file.Size(), uint64_t{file.U32(4)} + 8);
    // Chunks start after "RIFF", its size and "ACON"; each is a 4-byte tag and a 4-byte size.
    for (uint64_t chunk = 12; file.Has(chunk, 8) && chunk + 8 <= end;) {
        const uint64_t chunkSize = file.U32(chunk + 4);
        const uint64_t data = chunk + 8;
        const uint64_t dataEnd = std::min(end, data + chunkSize);
        // When bit 0 of the anih data's word at offset 32 is clear, the file is refused.
        if (file.Tag(chunk, "anih") && dataEnd - data >= 36 && (file.U32(data + 32) & 1) == 0) {
            SDL_SetError("Animated cursor with raw bitmap frames is not supported");
            return nullptr;
        }
        if (file.Tag(chunk, "LIST") && dataEnd - data >= 4 && file.Tag(data, "fram")) {
            // Only the first "icon" sub-chunk is decoded; one whose size runs past the list ends
            // the search in this list.
            for (uint64_t frame = data + 4; frame + 8 <= dataEnd;) {
                const uint64_t frameSize = file.U32(frame + 4);
                if (file.Tag(frame, "icon")) {
                    if (frameSize > dataEnd - (frame + 8)) break;
                    return DecodeIconDirectory(file.Slice(frame + 8, frameSize), hotX, hotY);
                }
                // Chunk data is padded to an even length, so an odd size skips one byte more.
                frame += 8 + frameSize + (frameSize & 1);
            }
        }
        // A chunk whose size runs past the end leaves the loop through its bounds test.
        chunk = data + chunkSize + (chunkSize & 1);
    }
    SDL_SetError("Animated cursor has no frames");
    return nullptr;
}

} // namespace

SDL_Surface* DecodeCursorImage(const void* data, size_t size, int& hotX, int& hotY) {
    // Zeroed first, so every failure leaves the hot spot at 0, 0.
    hotX = hotY = 0;
    if (!data) {
        SDL_InvalidParamError("data");
        return nullptr;
    }
    const Bytes file(static_cast<const uint8_t*>(data), size);
    // Anything that is not RIFF/ACON goes to the icon directory, which reports "Not a cursor file"
    // when that fails too.
    if (file.Tag(0, "RIFF") && file.Tag(8, "ACON")) return DecodeAnimatedCursor(file, hotX, hotY);
    return DecodeIconDirectory(file, hotX, hotY);
}

} // namespace ZYL

extern "C" {

// A stdio file is mapped through the platform layer; a memory RWops gets a mapping that points
// into its own buffer. A size of 0 means up to the end.
SDL_RWMapping* SDL_MapRW(SDL_RWops* rwops, Uint64 offset, Uint32 size) {
    if (!rwops) {
        SDL_InvalidParamError("rwops");
        return nullptr;
    }
    switch (rwops->type) {
    case SDL_RWOPS_STDFILE: {
        FILE* stream = rwops->hidden.stdio.fp;
        uint64_t fileSize = 0;
        if (!ZYL::Platform::QueryStreamFileSize(stream, fileSize)) {
            SDL_SetError("Could not memory map file");
            return nullptr;
        }
        if (fileSize == 0) {
            SDL_SetError("Trying to memory map empty file");
            return nullptr;
        }
        // 64-bit bounds: an offset near the top of the range must not wrap past the check.
        if (offset > fileSize || size > fileSize - offset) {
            SDL_SetError("Trying to memory map beyond end of file");
            return nullptr;
        }
        // Size 0 takes the rest: a 1000-byte file at offset 200 gives 800 bytes.
        const uint64_t length = size != 0 ? size : fileSize - offset;
        ZYL::Platform::MappedRange range;
        // An offset equal to the file size passes the check above but leaves nothing to map.
        if (length == 0 || length > UINT32_MAX ||
            !ZYL::Platform::MapStreamRange(stream, offset, length, range)) {
            SDL_SetError("Could not memory map file with requested %" SDL_PRIu64 " offset and %u size",
                         offset, static_cast<unsigned>(size));
            return nullptr;
        }
        // If the record cannot be allocated, the range just mapped is unmapped again, so nothing
        // is left open.
        auto* mapping = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
        if (!mapping) {
            ZYL::Platform::UnmapRange(range);
            SDL_OutOfMemory();
            return nullptr;
        }
        *mapping = {range.data, static_cast<Uint32>(length), rwops, range.base, rwops->type, range.length};
        return mapping;
    }
    case SDL_RWOPS_JNIFILE:
        SDL_SetError("Android file opened on non-android platform!");
        return nullptr;
    case SDL_RWOPS_MEMORY:
    case SDL_RWOPS_MEMORY_RO: {
        // The mapping will point into the RWops' buffer without a copy, so it is valid only while
        // that buffer is.
        const uint64_t available = static_cast<uint64_t>(rwops->hidden.mem.stop - rwops->hidden.mem.base);
        if (offset > available || size > available - offset) {
            SDL_SetError("Value of offset+size is beyond the RWops' size");
            return nullptr;
        }
        const uint64_t length = size != 0 ? size : available - offset;
        // With size given this cannot exceed 32 bits, as size is a Uint32; only size 0 over a
        // larger buffer reaches the error.
        if (length > UINT32_MAX) {
            SDL_SetError("Value of offset+size is beyond the RWops' size");
            return nullptr;
        }
        auto* mapping = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
        if (!mapping) {
            SDL_OutOfMemory();
            return nullptr;
        }
        *mapping = {
            rwops->hidden.mem.base + offset, static_cast<Uint32>(length), rwops, rwops, rwops->type, 0};
        return mapping;
    }
    default:
        SDL_SetError("Cannot map RWops of this type (%u)", static_cast<unsigned>(rwops->type));
        return nullptr;
    }
}

// The record is freed in every case, even when unmapping fails; the result is -1 on failure and 0
// otherwise. Memory mappings have nothing to release.
int SDL_UnmapRW(SDL_RWMapping* mapping) {
    if (!mapping) {
        SDL_InvalidParamError("mapping");
        return -1;
    }
    int result = 0;
    switch (mapping->type) {
    case SDL_RWOPS_STDFILE: {
        ZYL::Platform::MappedRange range;
        range.base = mapping->handle;
        range.length = mapping->viewLength;
        if (!ZYL::Platform::UnmapRange(range)) {
            SDL_SetError("Could not unmap file");
            result = -1;
        }
        break;
    }
    case SDL_RWOPS_JNIFILE:
        result = -1;
        break;
    case SDL_RWOPS_MEMORY:
    case SDL_RWOPS_MEMORY_RO:
        break;
    default:
        SDL_SetError("Cannot unmap RWops of this type (%u)", static_cast<unsigned>(mapping->type));
        result = -1;
        break;
    }
    SDL_free(mapping);
    return result;
}

// Reads the whole file, decodes it and frees the file buffer before creating the cursor; the
// surface is freed after SDL_CreateColorCursor. Null on any failure, with SDL's error set by the
// step that failed.
SDL_Cursor* SDL_LoadSystemCursor(const char* path) {
    if (!path) {
        SDL_InvalidParamError("path");
        return nullptr;
    }
    size_t size = 0;
    void* data = SDL_LoadFile(path, &size);
    if (!data) return nullptr;
    int hotX = 0, hotY = 0;
    SDL_Surface* surface = ZYL::DecodeCursorImage(data, size, hotX, hotY);
    SDL_free(data);
    if (!surface) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

// Compares 16-bit units as unsigned values up to the first difference or a shared terminator.
int ZYL_wcscmp(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

// Compares at most count units; a count of 0 gives 0.
int ZYL_wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
    return 0;
}

// Equality is tested before the terminator, so searching for 0 returns the terminator's address.
const char16_t* ZYL_wcschr(const char16_t* text, char16_t unit) {
    for (;; ++text) {
        if (*text == unit) return text;
        if (*text == 0) return nullptr;
    }
}

// Tries the part at each position in turn; an empty part matches at the start of the text.
const char16_t* ZYL_wcsstr(const char16_t* text, const char16_t* part) {
    if (*part == 0) return text;
    for (; *text != 0; ++text) {
        size_t i = 0;
        while (part[i] != 0 && text[i] == part[i])
            ++i;
        if (part[i] == 0) return text;
    }
    return nullptr;
}

// The length of the leading run with no unit from reject: "ab,c" with reject "," gives 2.
size_t ZYL_wcscspn(const char16_t* text, const char16_t* reject) {
    size_t length = 0;
    for (; text[length] != 0; ++length)
        if (ZYL_wcschr(reject, text[length])) return length;
    return length;
}

// Follows strtol: on a bad base it sets EINVAL, returns 0 and leaves *end at text.
long ZYL_wcstol(const char16_t* text, const char16_t** end, int base) {
    const char16_t* p = text;
    if (end) *end = text;
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return 0;
    }
    // Skips space and tab through carriage return.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    auto digitOf = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'z') return c - u'a' + 10;
        if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
        // 99 is above every base, so any other character ends the digits.
        return 99;
    };
    // "0x" counts as a prefix only when a hex digit follows; otherwise the "0" is the number.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digitOf(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // With base 0 a leading zero means octal; "0x" not followed by a hex digit also lands
        // here, so "0xg" reads 0 and stops at x.
        base = p[0] == u'0' ? 8 : 10;
    }
    // A negative number may reach LONG_MAX + 1, so LONG_MIN parses without overflow.
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    unsigned long value = 0;
    bool overflow = false;
    const char16_t* digits = p;
    // value * base + digit exceeds limit exactly when value > (limit - digit) / base. Digits go on
    // being consumed after an overflow, so *end lands after the whole number.
    for (int digit; (digit = digitOf(*p)) < base; ++p) {
        if (value > (limit - static_cast<unsigned long>(digit)) / static_cast<unsigned long>(base))
            overflow = true;
        else
            value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
    }
    // No digits: 0, and *end stays at text even when whitespace or a sign was skipped.
    if (p == digits) return 0;
    if (end) *end = p;
    if (overflow) {
        errno = ERANGE;
        return negative ? LONG_MIN : LONG_MAX;
    }
    // LONG_MAX + 1 is returned as LONG_MIN directly, since negating it as a long would overflow.
    if (negative)
        return value == static_cast<unsigned long>(LONG_MAX) + 1 ? LONG_MIN : -static_cast<long>(value);
    return static_cast<long>(value);
}

} // extern "C"

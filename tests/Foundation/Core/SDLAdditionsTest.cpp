// SDL additions: mapping of unusual streams, cursor files decoded and turned into SDL cursors,
// and the wide-string functions on 16-bit units.
#include "Engine/Foundation/Core/SDLAdditions.h"
#include "fixtures/FileTestSupport.h"
#include "fixtures/ImageFixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZYL {
namespace {

// ---- Mapping of streams that are neither files nor memory ----

TEST(SDLMapRW, RefusesMissingAndUnmappableStreams) {
    // A null stream is refused before anything else is looked at, and SDL_UnmapRW refuses a null
    // record with -1; the exact error texts are compared, so rewording a message in SDL_MapRW or
    // SDL_UnmapRW breaks these checks.
    EXPECT_EQ(SDL_MapRW(nullptr, 0, 0), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Parameter 'rwops' is invalid");
    EXPECT_EQ(SDL_UnmapRW(nullptr), -1);
    EXPECT_STREQ(SDL_GetError(), "Parameter 'mapping' is invalid");

    // The stream is only allocated, never opened, so its type can be set freely to reach the
    // refusal branches; SDL_FreeRW releases it without running any close callback.
    SDL_RWops* stream = SDL_AllocRW();
    stream->type = SDL_RWOPS_UNKNOWN;
    EXPECT_EQ(SDL_MapRW(stream, 0, 0), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Cannot map RWops of this type (0)");
    // A JNI file stream is refused with the platform message rather than the generic type message,
    // so that kind has its own branch.
    stream->type = SDL_RWOPS_JNIFILE;
    EXPECT_EQ(SDL_MapRW(stream, 0, 0), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Android file opened on non-android platform!");
    SDL_FreeRW(stream);

    // Records are freed whatever the outcome (ASan checks the leak side).
    auto* foreign = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
    // Type 7 matches no stream kind, so SDL_UnmapRW takes its unknown-type branch, names the type
    // in the message and still frees the record.
    foreign->type = 7;
    EXPECT_EQ(SDL_UnmapRW(foreign), -1);
    EXPECT_STREQ(SDL_GetError(), "Cannot unmap RWops of this type (7)");
    // A record marked as an Android file is also refused with -1, and it must still be released
    // since the test never frees it.
    auto* android = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
    android->type = SDL_RWOPS_JNIFILE;
    EXPECT_EQ(SDL_UnmapRW(android), -1);
}

TEST(SDLMapRW, MapsAWritableMemoryStreamInPlace) {
    char buffer[64] = "writable memory";
    SDL_RWops* stream = SDL_RWFromMem(buffer, sizeof buffer);
    // Offset 9 and length 6 select the bytes just after "writable ", which are "memory"; the
    // mapping must point straight into the buffer at buffer + 9 rather than at a copy.
    SDL_RWMapping* mapping = SDL_MapRW(stream, 9, 6);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->data, buffer + 9);
    EXPECT_EQ(mapping->size, 6u);
    EXPECT_EQ(mapping->rwops, stream);
    // The stream is closed before the range is unmapped, so SDL_UnmapRW of a memory mapping must
    // not touch the stream through mapping->rwops.
    SDL_RWclose(stream);
    EXPECT_EQ(SDL_UnmapRW(mapping), 0) << "the stream may be gone before the range";
}

// ---- Cursor files built byte by byte ----

void Put16(std::string& out, uint16_t v) {
    // Little-endian: Put16(out, 0x1234) appends 0x34 and then 0x12, which is the byte order cursor
    // and RIFF headers use.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Same little-endian order over four bytes, lowest byte first.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One image of a cursor file: `value` gives a palette index (up to 8 bits) or a 0xAARRGGBB
// colour at a top-down position, `masked` the AND-mask bit.
struct BitmapSpec {
    int width = 4;
    int height = 4;
    // 32 and 24 take the whole-byte branch of BitmapBytes; 8, 4 and 1 are packed into bytes, most
    // significant bits first.
    int bitCount = 32;
    // Written exactly as given, one 4-byte entry per colour, with no padding up to 1 << bitCount
    // entries.
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::function<uint32_t(int, int)> value = [](int, int) { return 0u; };
    std::function<bool(int, int)> masked = [](int, int) { return false; };
    // False leaves out the AND-mask plane, so the file ends right after the colour rows.
    bool withMask = true;
    // Nonzero overrides the colours-used value BitmapBytes would compute.
    uint32_t colorsUsedField = 0;
};

// Builds a 40-byte bitmap info header, then the palette, the colour rows bottom-up and the mask
// rows bottom-up, as one image inside a cursor file.
std::string BitmapBytes(const BitmapSpec& spec) {
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(spec.width));
    // The height counts the colour and mask planes together, so a 4-row image declares 8.
    Put32(out, static_cast<uint32_t>(spec.height * 2));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(spec.bitCount));
    // Compression 0 means uncompressed rows; a 1 here is one of the damaged cases that must be
    // refused.
    Put32(out, 0);
    // Image size and the two resolution fields, all left at zero.
    for (int i = 0; i < 3; ++i)
        Put32(out, 0);
    // A short palette is declared through the colours-used field, as writers do.
    const bool shortPalette = spec.bitCount <= 8 && spec.palette.size() < (1u << spec.bitCount);
    // A 4-bit image with three colours has 3 < 16, so the field holds 3; a 1-bit image with two
    // colours has 2 < 2 false, so it holds 0.
    Put32(out, spec.colorsUsedField ? spec.colorsUsedField
                                    : static_cast<uint32_t>(shortPalette ? spec.palette.size() : 0));
    // Important colours, left at zero.
    Put32(out, 0);
    for (uint32_t color : spec.palette)
        Put32(out, color);
    // Rows pad to a multiple of 32 bits: width 37 at 4 bits is 148 bits, (148 + 31) / 32 = 5
    // words, 20 bytes; at 24 bits it is 888 bits, 28 words, 112 bytes.
    const size_t colorStride = (static_cast<size_t>(spec.width) * spec.bitCount + 31) / 32 * 4;
    // The positive height makes the file bottom-up, so the last top-down row is written first.
    for (int row = spec.height - 1; row >= 0; --row) {
        std::string line(colorStride, '\0');
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t v = spec.value(x, row);
            // The low byte goes first, so 0xAARRGGBB lands as B, G, R, A, and a 24-bit image keeps
            // only B, G, R.
            if (spec.bitCount >= 24) {
                for (int i = 0; i < spec.bitCount / 8; ++i)
                    line[x * (spec.bitCount / 8) + i] = static_cast<char>(v >> (8 * i));
            } else {
                // At 4 bits x = 2 is bit 8, byte 1, shift 8 - 4 - 0 = 4, the high nibble; x = 3 is
                // bit 12, byte 1, shift 0, the low nibble.
                const int bit = x * spec.bitCount;
                line[bit / 8] = static_cast<char>(line[bit / 8] | v << (8 - spec.bitCount - bit % 8));
            }
        }
        out += line;
    }
    if (spec.withMask) {
        // One bit per pixel, padded to 4 bytes: width 37 gives (37 + 31) / 32 = 2 words, 8 bytes
        // per row.
        const size_t maskStride = (static_cast<size_t>(spec.width) + 31) / 32 * 4;
        for (int row = spec.height - 1; row >= 0; --row) {
            std::string line(maskStride, '\0');
            // The leftmost pixel of each byte is its high bit, 0x80 >> 0.
            for (int x = 0; x < spec.width; ++x)
                if (spec.masked(x, row)) line[x / 8] = static_cast<char>(line[x / 8] | 0x80 >> (x % 8));
            out += line;
        }
    }
    return out;
}

// One directory entry with the image bytes it points to; the hot spot fields are written as given
// even for icons.
struct DirectoryEntrySpec {
    int width;
    int height;
    int hotX;
    int hotY;
    std::string image;
};

// Writes a 6-byte header (a reserved zero, the type, the entry count), 16 bytes per entry, then
// every image back to back in entry order; the tests pass 2 for cursors and 1 for icons.
std::string IconDirectory(uint16_t type, const std::vector<DirectoryEntrySpec>& entries) {
    std::string out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<uint16_t>(entries.size()));
    // The first image starts after the header and all entries; four entries put it at 6 + 64 = 70.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const auto& e : entries) {
        // Only the low 8 bits of each size fit, so the entries for PNG images here simply pass 0.
        out += static_cast<char>(e.width & 0xFF);
        out += static_cast<char>(e.height & 0xFF);
        // Colour count and reserved byte, both zero.
        out += '\0';
        out += '\0';
        // The words that carry the hot spot; an icon decode ignores them.
        Put16(out, static_cast<uint16_t>(e.hotX));
        Put16(out, static_cast<uint16_t>(e.hotY));
        // Each image's size, then its offset, which advances by that size for the next entry.
        Put32(out, static_cast<uint32_t>(e.image.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(e.image.size());
    }
    for (const auto& e : entries)
        out += e.image;
    return out;
}

// A RIFF chunk: 4-byte tag, little-endian data length, data, and one pad byte after odd-length
// data that the length does not count.
std::string Chunk(const char* tag, const std::string& data) {
    std::string out(tag, 4);
    Put32(out, static_cast<uint32_t>(data.size()));
    out += data;
    if (data.size() & 1) out += '\0';
    return out;
}

// Wraps frames in RIFF "ACON": an anih header, a LIST INFO chunk the decoder has to step over,
// then LIST "fram" with one icon chunk per frame.
std::string AnimatedCursor(const std::vector<std::string>& frames, uint32_t flags = 1) {
    std::string header;
    // 36 is the anih size, followed by the frame count and the step count, both set to the number
    // of frames.
    Put32(header, 36);
    Put32(header, static_cast<uint32_t>(frames.size()));
    Put32(header, static_cast<uint32_t>(frames.size()));
    for (int i = 0; i < 4; ++i)
        Put32(header, 0);
    Put32(header, 10);
    // 1 marks the frames as cursor files; with 0 they are marked as raw bitmaps, and the decoder
    // refuses them.
    Put32(header, flags);
    std::string list = "fram";
    for (const auto& frame : frames)
        list += Chunk("icon", frame);
    std::string body = "ACON" + Chunk("anih", header) + Chunk("LIST", "INFOnote") + Chunk("LIST", list);
    return Chunk("RIFF", body);
}

// Encodes a straight RGBA PNG with libpng's simplified writer, taking each pixel from argb as
// 0xAARRGGBB.
std::string PngBytes(int width, int height, const std::function<uint32_t(int, int)>& argb) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = argb(x, y);
            // Reorders 0xAARRGGBB into the R, G, B, A byte order PNG_FORMAT_RGBA expects.
            pixels.insert(pixels.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call only reports the needed size; the second call writes into a
    // buffer of that size.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // Trims to the size the second call actually wrote.
    out.resize(size);
    return out;
}

// The decoded image as 0xAARRGGBB values, top row first.
struct Decoded {
    int width = 0;
    int height = 0;
    // -1 shows that the decoder never set the hot spot.
    int hotX = -1;
    int hotY = -1;
    std::vector<uint32_t> pixels;
    // Row-major, top row first, so y * width + x.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Decodes from a heap copy of exactly the file's size, so any read past it shows under ASan.
bool Decode(const std::string& file, Decoded& out) {
    // At least one byte is allocated so an empty file still has a real buffer, while the size
    // passed stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size() + (file.empty() ? 1 : 0)]);
    std::memcpy(exact.get(), file.data(), file.size());
    // The hot spot comes back through out.hotX and out.hotY; a null surface counts as refusal and
    // leaves SDL's error set.
    SDL_Surface* surface = DecodeCursorImage(exact.get(), file.size(), out.hotX, out.hotY);
    if (!surface) return false;
    // BGRA32 stores B, G, R, A in memory, which is why the next lines rebuild the value with p[3]
    // as alpha and p[2] as red.
    EXPECT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_BGRA32));
    out.width = surface->w;
    out.height = surface->h;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            // Rows are stepped by pitch, which may be larger than w * 4.
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
            out.pixels.push_back(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    SDL_FreeSurface(surface);
    return true;
}

// Type 2 is a cursor, with a default hot spot of (1, 2).
std::string OneImageCursor(const BitmapSpec& spec, int hotX = 1, int hotY = 2) {
    return IconDirectory(2, {{spec.width, spec.height, hotX, hotY, BitmapBytes(spec)}});
}

TEST(CursorFile, ThirtyTwoBitImagesUseTheirAlphaAndAreTopDown) {
    BitmapSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.value = [](int x, int y) {
        // Pixel (2, 1) has alpha 0x10 + 0x80 + 1 = 0x91, red 2, green 1, blue 0x7F, so 0x9102017F
        // must come out exactly, whatever the mask says.
        return uint32_t(0x10 + 0x40 * x + y) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x7F;
    };
    spec.masked = [](int, int) { return true; }; // ignored: the alpha decides
    Decoded d;
    // A hot spot of (2, 1) lies inside the 3 by 2 image, so it is kept as given.
    ASSERT_TRUE(Decode(OneImageCursor(spec, 2, 1), d)) << SDL_GetError();
    ASSERT_EQ(d.width, 3);
    ASSERT_EQ(d.height, 2);
    EXPECT_EQ(d.hotX, 2);
    EXPECT_EQ(d.hotY, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(d.At(x, y), spec.value(x, y)) << x << "," << y;
}

TEST(CursorFile, WithoutAlphaTheAndMaskGivesTheShape) {
    // Each depth's colours have no alpha (32 bits stays below 0x01000000) or no alpha byte at all,
    // so the AND mask alone gives the shape.
    const struct {
        int bitCount;
        std::vector<uint32_t> palette;
        std::function<uint32_t(int, int)> value;
        std::function<uint32_t(int, int)> expectedColor; // 0xRRGGBB where the mask is clear
    } cases[] = {
        {32,
         {},
         [](int x, int y) { return uint32_t(0x102030 + x * 0x10000 + y); },
         [](int x, int y) { return uint32_t(0x102030 + x * 0x10000 + y); }},
        {24,
         {},
         [](int x, int y) { return uint32_t(0xA0B0C0 + x + y * 0x100); },
         [](int x, int y) { return uint32_t(0xA0B0C0 + x + y * 0x100); }},
        {8,
         {0x000000, 0x112233, 0x445566, 0x778899},
         [](int x, int y) { return uint32_t((x + y) % 4); },
         [](int x, int y) {
             return std::vector<uint32_t>{0x000000, 0x112233, 0x445566, 0x778899}[(x + y) % 4];
         }},
        {4,
         {0x000000, 0xFF0000, 0x00FF00},
         [](int x, int) { return uint32_t(x % 3); },
         [](int x, int) {
             return std::vector<uint32_t>{0x000000, 0xFF0000, 0x00FF00}[x % 3];
         }},
        {1,
         {0x000000, 0xFFFFFF},
         [](int x, int y) { return uint32_t((x ^ y) & 1); },
         [](int x, int y) { return (x ^ y) & 1 ? 0xFFFFFFu : 0u; }},
    };
    for (const auto& c : cases) {
        BitmapSpec spec;
        spec.width = 37; // odd widths exercise the 32-bit row padding of both planes
        spec.height = 5;
        spec.bitCount = c.bitCount;
        spec.palette = c.palette;
        spec.value = c.value;
        // Masked pixels are columns 0, 5, ..., 35 and the whole bottom row.
        spec.masked = [](int x, int y) { return x % 5 == 0 || y == 4; };
        Decoded d;
        ASSERT_TRUE(Decode(OneImageCursor(spec), d)) << c.bitCount << ": " << SDL_GetError();
        ASSERT_EQ(d.width, 37);
        ASSERT_EQ(d.height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                // At 1 bit: (1, 0) is unmasked white, giving 0xFFFFFFFF; (0, 0) is masked black,
                // giving 0; (5, 0) is masked white, giving 0xFF000000.
                const uint32_t color = c.expectedColor(x, y) & 0xFFFFFF;
                // A masked pixel is transparent, or opaque black where it would invert the screen.
                const uint32_t expected = !spec.masked(x, y) ? 0xFF000000u | color : color ? 0xFF000000u : 0u;
                ASSERT_EQ(d.At(x, y), expected) << c.bitCount << " bits at " << x << "," << y;
            }
    }
}

TEST(CursorFile, PaletteIndicesPastTheColoursUsedAreBlack) {
    BitmapSpec spec;
    spec.bitCount = 8;
    // Two colours in an 8-bit image, so indices 2 and 3 lie past the palette.
    spec.palette = {0x0000FF, 0x00FF00};
    spec.colorsUsedField = 2;
    spec.value = [](int x, int) { return uint32_t(x); };
    Decoded d;
    ASSERT_TRUE(Decode(OneImageCursor(spec), d)) << SDL_GetError();
    // Palette entry 0x0000FF is blue, read as opaque 0xFF0000FF.
    EXPECT_EQ(d.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(d.At(1, 0), 0xFF00FF00u);
    // Index 2 is past the two colours used, so it reads as opaque black rather than as bytes that
    // follow the palette.
    EXPECT_EQ(d.At(2, 0), 0xFF000000u);
    EXPECT_EQ(d.At(3, 0), 0xFF000000u);
}

TEST(CursorFile, PngImagesAreDecoded) {
    auto argb = [](int x, int y) {
        // Alpha x * 8, red y, green 0xAB, blue x; pixel (19, 9) is 0x9809AB13.
        return uint32_t(x * 8) << 24 | uint32_t(y) << 16 | 0x00AB00u | uint32_t(x);
    };
    Decoded d;
    // The entry declares 0 by 0, so the size must come from the PNG itself, 20 by 10.
    ASSERT_TRUE(Decode(IconDirectory(2, {{0, 0, 3, 7, PngBytes(20, 10, argb)}}), d)) << SDL_GetError();
    ASSERT_EQ(d.width, 20);
    ASSERT_EQ(d.height, 10);
    EXPECT_EQ(d.hotX, 3);
    EXPECT_EQ(d.hotY, 7);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(d.At(x, y), argb(x, y)) << x << "," << y;
}

// A PNG's stream may go on behind its rows: none of that is read, so a reader that takes it (its
// chunk's CRC is wrong here) fails, and one that inflates it spends the time of its size.
TEST(CursorFile, APngIsReadUpToItsLastRow) {
    // RGBA bytes in row order; alpha 255 - x varies across each row.
    std::vector<uint8_t> samples;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            samples.insert(samples.end(), {uint8_t(x * 12), uint8_t(y * 25), 0x40, uint8_t(255 - x)});
    // Both the plain and the interlaced row layouts must stop reading at the last row.
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const std::vector<uint8_t> png =
            Fixtures::PngWithSurplus(20, 10, PNG_COLOR_TYPE_RGBA, samples, interlaced, 4 << 20, true);
        Decoded d;
        ASSERT_TRUE(Decode(IconDirectory(2, {{0, 0, 3, 7, std::string(png.begin(), png.end())}}), d)) << SDL_GetError();
        ASSERT_EQ(d.width, 20);
        ASSERT_EQ(d.height, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint8_t* p = samples.data() + (y * 20 + x) * 4;
                // Rebuilds 0xAARRGGBB from the R, G, B, A samples for comparison.
                ASSERT_EQ(d.At(x, y), uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                    << x << "," << y;
            }
    }
}

// Without a gAMA chunk 16-bit samples are scaled to 8 bits, as image viewers show them.
TEST(CursorFile, SixteenBitPngSamplesAreScaled) {
    // One grey row of three 16-bit big-endian samples: 0x8000, 0xFFFF and 0x0000.
    const Fixtures::Bytes png =
        Fixtures::EncodePng(3, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    Decoded d;
    ASSERT_TRUE(Decode(IconDirectory(2, {{3, 1, 0, 0, std::string(png.begin(), png.end())}}), d))
        << SDL_GetError();
    // 0x8000 comes out as 0x80 in each colour channel, with full alpha since grey has no alpha.
    EXPECT_EQ(d.At(0, 0), 0xFF808080u);
    EXPECT_EQ(d.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d.At(2, 0), 0xFF000000u);
}

TEST(CursorFile, TheImageNearestThirtyTwoPixelsIsChosen) {
    // A size by size image of one colour; at 1 bit every pixel is palette index 1, otherwise the
    // colour itself with alpha 0xFF.
    auto solid = [](int size, int bitCount, uint32_t color) {
        BitmapSpec spec;
        spec.width = spec.height = size;
        spec.bitCount = bitCount;
        spec.palette = {0, color};
        spec.value = [=](int, int) { return bitCount == 1 ? 1u : 0xFF000000u | color; };
        return BitmapBytes(spec);
    };
    Decoded d;
    // Sizes 16, 48 and two of 32; the 32-bit one is listed after the 1-bit one of the same size,
    // so the choice can't be the first match.
    ASSERT_TRUE(Decode(IconDirectory(2, {{16, 16, 1, 1, solid(16, 32, 0x111111)},
                                         {48, 48, 2, 2, solid(48, 32, 0x333333)},
                                         {32, 32, 3, 3, solid(32, 1, 0xFFFFFF)},
                                         {32, 32, 4, 4, solid(32, 32, 0x222222)}}),
                       d));
    EXPECT_EQ(d.width, 32);
    EXPECT_EQ(d.hotX, 4) << "of two equal sizes the richer image";
    EXPECT_EQ(d.At(5, 5), 0xFF222222u);
}

TEST(CursorFile, IconsTakeTheirCentreAndHotSpotsStayInside) {
    BitmapSpec spec;
    spec.width = 10;
    spec.height = 6;
    Decoded icon;
    ASSERT_TRUE(Decode(IconDirectory(1, {{10, 6, 1, 32, BitmapBytes(spec)}}), icon));
    // An icon (type 1) ignores the entry's (1, 32) and uses the centre: 10 / 2 = 5, 6 / 2 = 3.
    EXPECT_EQ(icon.hotX, 5);
    EXPECT_EQ(icon.hotY, 3);
    Decoded far;
    // A cursor hot spot of (200, 9) is clamped into the 10 by 6 image, to width - 1 and height -
    // 1.
    ASSERT_TRUE(Decode(IconDirectory(2, {{10, 6, 200, 9, BitmapBytes(spec)}}), far));
    EXPECT_EQ(far.hotX, 9);
    EXPECT_EQ(far.hotY, 5);
}

TEST(CursorFile, AnimatedCursorsGiveTheirFirstFrame) {
    BitmapSpec first;
    first.value = [](int, int) { return 0xFF0000FFu; };
    BitmapSpec second;
    second.value = [](int, int) { return 0xFFFF0000u; };
    Decoded d;
    // The first frame is blue with its hot spot at (3, 0); the red second frame must never be
    // decoded in its place.
    ASSERT_TRUE(Decode(AnimatedCursor({OneImageCursor(first, 3, 0), OneImageCursor(second)}), d))
        << SDL_GetError();
    EXPECT_EQ(d.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(d.hotX, 3);
    EXPECT_EQ(d.hotY, 0);

    EXPECT_FALSE(Decode(AnimatedCursor({OneImageCursor(first)}, 0), d)) << "raw bitmap frames";
    // An empty frame list is refused rather than giving an empty image.
    EXPECT_FALSE(Decode(AnimatedCursor({}), d));
}

TEST(CursorFile, DamagedFilesAreRefused) {
    BitmapSpec spec;
    const std::string image = BitmapBytes(spec);
    const std::string good = OneImageCursor(spec);
    // Overwrites bytes in a copy of good at the given offset, leaving its length unchanged.
    auto patched = [](std::string bytes, size_t at, const std::string& with) {
        return bytes.replace(at, with.size(), with);
    };
    auto u32 = [](uint32_t v) {
        std::string s;
        Put32(s, v);
        return s;
    };
    auto u16 = [](uint16_t v) {
        std::string s;
        Put16(s, v);
        return s;
    };
    const size_t header = 6 + 16; // the image's header follows the one directory entry
    // A 24-bit image has no alpha, so it needs the mask plane; leaving it out means the file ends
    // where the mask should start.
    BitmapSpec withoutMask = spec;
    withoutMask.bitCount = 24;
    withoutMask.withMask = false;
    BitmapSpec transparentWithoutMask = spec; // zero alpha and no mask: nothing gives the shape
    transparentWithoutMask.withMask = false;
    // Directory fields sit at offsets 0, 2 and 4 and the one entry's size and offset at 6 + 8 and
    // 6 + 12; the image header follows at 22, with width at +4, height at +8, bit count at +14 and
    // compression at +16. An offset of 0xFFFFFFF0 or a size of 0xFFFFFFFF only fits if offset plus
    // size wraps past 32 bits.
    const struct {
        const char* what;
        // A 4 by 4 32-bit image has 64 bytes of colour rows, so "colour rows cut" leaves only 20
        // of them. The animated case patches offset 12 + 8 + 36 + 8 + 8 + 8 + 4 + 4: RIFF header,
        // anih chunk, LIST INFO chunk, LIST header, "fram", then the "icon" tag, landing on the
        // first frame's size field.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"directory only", good.substr(0, 6)},
        {"reserved field", patched(good, 0, u16(1))},
        {"bitmap file type", patched(good, 2, u16(3))},
        {"no images", patched(good, 4, u16(0))},
        {"entries past the end", patched(good, 4, u16(40))},
        {"image offset past the end", patched(good, 6 + 12, u32(0xFFFFFFF0))},
        {"image size wraps", patched(good, 6 + 8, u32(0xFFFFFFFF))},
        {"header size too small", patched(good, header, u32(12))},
        {"header size too large", patched(good, header, u32(0x7FFFFFFF))},
        {"zero width", patched(good, header + 4, u32(0))},
        {"huge width", patched(good, header + 4, u32(100000))},
        {"negative height", patched(good, header + 8, u32(0xFFFFFFF8))},
        {"sixteen bits", patched(good, header + 14, u16(16))},
        {"compressed", patched(good, header + 16, u32(1))},
        {"colour rows cut", good.substr(0, header + 40 + 20)},
        {"mask cut below 32 bits", IconDirectory(2, {{4, 4, 0, 0, BitmapBytes(withoutMask)}})},
        {"no alpha and no mask", IconDirectory(2, {{4, 4, 0, 0, BitmapBytes(transparentWithoutMask)}})},
        {"broken png",
         IconDirectory(2, {{4, 4, 0, 0, PngBytes(4, 4, [](int, int) { return 0u; }).substr(0, 40)}})},
        {"png whose last rows are damaged",
         IconDirectory(2, {{64, 64, 0, 0,
                            [] {
                                const Fixtures::Bytes png = Fixtures::WithLastIdatBitFlipped(
                                    Fixtures::GradientPng(1), 101, 0x10, false);
                                return std::string(png.begin(), png.end());
                            }()}})},
        {"riff that is not a cursor", "RIFF" + u32(4) + "WAVE"},
        {"animated frame past its list",
         patched(AnimatedCursor({good}), 12 + 8 + 36 + 8 + 8 + 8 + 4 + 4, u32(0x7FFFFFFF))},
    };
    for (const auto& c : cases) {
        Decoded d;
        // Clearing first proves that each refusal sets its own message instead of leaving an older
        // one behind.
        SDL_ClearError();
        EXPECT_FALSE(Decode(c.bytes, d)) << c.what;
        EXPECT_STRNE(SDL_GetError(), "") << c.what;
    }
    Decoded d;
    // These controls show that the refusals come from the damage and not from the files they were
    // made from.
    ASSERT_TRUE(Decode(good, d)) << "the undamaged file decodes";
    const Fixtures::Bytes png = Fixtures::GradientPng(1);
    EXPECT_TRUE(Decode(IconDirectory(2, {{64, 64, 0, 0, std::string(png.begin(), png.end())}}), d))
        << "the undamaged png decodes: " << SDL_GetError();
    // A 32-bit image whose alpha gives the shape needs no mask.
    BitmapSpec alphaOnly = spec;
    alphaOnly.withMask = false;
    // Alpha 0x80 on every pixel gives a shape even though no mask follows the colour rows.
    alphaOnly.value = [](int, int) { return 0x80FFFFFFu; };
    EXPECT_TRUE(Decode(OneImageCursor(alphaOnly), d)) << SDL_GetError();
}

TEST(CursorFile, EveryTruncationOfAFileIsSafe) {
    BitmapSpec spec;
    spec.bitCount = 8;
    spec.palette = {0x123456, 0x654321};
    // Two colours at 8 bits declare 2 colours used, so the palette is short.
    spec.value = [](int x, int y) { return uint32_t((x + y) & 1); };
    const std::string file = OneImageCursor(spec);
    // The animated copy makes the truncations cut through RIFF chunk headers and lengths as well.
    const std::string animated = AnimatedCursor({file});
    for (const std::string* whole : {&file, &animated})
        for (size_t length = 0; length < whole->size(); ++length) {
            Decoded d;
            EXPECT_FALSE(Decode(whole->substr(0, length), d)) << length;
        }
}

// ---- SDL_LoadSystemCursor with a real video driver ----

class LoadSystemCursorTest : public Testing::FileTestBase {};

TEST_F(LoadSystemCursorTest, MakesAnSdlCursorFromTheFile) {
    BitmapSpec spec;
    spec.width = spec.height = 32;
    // Where (x + y) % 3 is nonzero the pixel is opaque green, otherwise fully transparent, so the
    // alpha gives the shape.
    spec.value = [](int x, int y) { return (x + y) % 3 ? 0xFF00FF00u : 0u; };
    const std::string path = MakeFile("arrow.cur", OneImageCursor(spec, 0, 0));
    MakeFile("broken.cur", "not a cursor");

    // The dummy driver has no cursors; an X display (Xvfb under `make test`) has. No session bus
    // is wanted: an autolaunched one leaves allocations inside libdbus that the leak check sees.
    const char* displayName = std::getenv("DISPLAY");
    // An empty DISPLAY counts the same as none.
    const bool display = displayName && *displayName;
    const Testing::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Without a display the dummy driver is forced; the hint is reset after the subsystem quits.
    if (!display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();

    // A missing file only has to set some error, whereas a file that is not a cursor has to give
    // the exact decoder message.
    EXPECT_EQ(SDL_LoadSystemCursor(Path("missing.cur").c_str()), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_EQ(SDL_LoadSystemCursor(Path("broken.cur").c_str()), nullptr);
    EXPECT_STREQ(SDL_GetError(), "Not a cursor file");
    // A null path returns null.
    EXPECT_EQ(SDL_LoadSystemCursor(nullptr), nullptr);

    SDL_Cursor* cursor = SDL_LoadSystemCursor(path.c_str());
    if (display) {
        ASSERT_NE(cursor, nullptr) << SDL_GetError();
        SDL_SetCursor(cursor);
        EXPECT_EQ(SDL_GetCursor(), cursor);
        // The default cursor is made current again before this one is freed, so the subsystem does
        // not end with a freed cursor set.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor);
    } else {
        EXPECT_EQ(cursor, nullptr);
        // Under the dummy driver the file decodes, but making the cursor fails with this driver
        // error.
        EXPECT_STREQ(SDL_GetError(), "Cursors are not currently supported");
    }
    // Quitting the subsystem and resetting the hint keeps the dummy driver from carrying into
    // later tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

// ---- Wide strings of 16-bit units ----

std::u16string Widen(const std::string& text) {
    // Each byte becomes one 16-bit unit of the same value, which keeps the text the same only for
    // ASCII, and only ASCII is passed here.
    return std::u16string(text.begin(), text.end());
}

TEST(WideStrings, CompareAsUnsignedUnits) {
    // full is the ZYL_wcscmp result and limited the ZYL_wcsncmp one with limit n; both are
    // compared to exactly -1, 0 or 1, so the functions have to return the sign only.
    const struct {
        std::u16string a;
        std::u16string b;
        size_t n;
        int full;
        int limited;
    } cases[] = {
        {u"ab", u"b", 5, -1, -1},   {u"b", u"ab", 5, 1, 1},        {u"abc", u"abc", 5, 0, 0},
        {u"ab", u"abc", 2, -1, 0},  {u"abd", u"abc", 2, 1, 0},     {u"", u"", 0, 0, 0},
        {u"\xFFFF", u"A", 1, 1, 1}, {u"x", u"x\x8000", 9, -1, -1}, {u"abc", u"abd", 0, -1, 0},
    };
    // 0xFFFF above 'A' shows the units compare as unsigned; "x" against "x\x8000" gives -1 because
    // the terminator 0 is below 0x8000; a limit of 0 gives 0 even for different strings.
    for (const auto& c : cases) {
        EXPECT_EQ(ZYL_wcscmp(c.a.c_str(), c.b.c_str()), c.full);
        EXPECT_EQ(ZYL_wcsncmp(c.a.c_str(), c.b.c_str(), c.n), c.limited);
    }
}

TEST(WideStrings, SearchFunctions) {
    // Units: a, a, a at 0 to 2, b at 3, U+4E2D at 4, '.' at 5, c at 6, terminator at 7.
    const std::u16string text = u"aaab\x4E2D.c";
    const char16_t* t = text.c_str();
    EXPECT_EQ(ZYL_wcschr(t, u'b'), t + 3);
    EXPECT_EQ(ZYL_wcschr(t, u'\x4E2D'), t + 4);
    EXPECT_EQ(ZYL_wcschr(t, u'z'), nullptr);
    // Searching for 0 finds the terminator at t + 7.
    EXPECT_EQ(ZYL_wcschr(t, 0), t + text.size()) << "the terminator is part of the string";
    EXPECT_EQ(ZYL_wcsstr(t, u"aab"), t + 1);
    EXPECT_EQ(ZYL_wcsstr(t, u""), t);
    EXPECT_EQ(ZYL_wcsstr(t, u"c"), t + 6);
    // "c." is absent because c is the last unit before the terminator.
    EXPECT_EQ(ZYL_wcsstr(t, u"c."), nullptr);
    EXPECT_EQ(ZYL_wcsstr(u"", u"a"), nullptr);
    EXPECT_EQ(ZYL_wcscspn(t, u"."), 5u);
    // The literal is split so the hex escape ends at 4E2D and doesn't take b as a fifth digit; b
    // at 3 comes before U+4E2D at 4, so the result is 3.
    EXPECT_EQ(ZYL_wcscspn(t, u"\x4E2D"
                             "b"),
              3u);
    EXPECT_EQ(ZYL_wcscspn(t, u"xyz"), text.size());
    // An empty set matches nothing, so the whole length, 7, comes back.
    EXPECT_EQ(ZYL_wcscspn(t, u""), text.size());
}

TEST(WideStrings, WcstolAgreesWithStrtol) {
    // The expected value, errno and end position all come from std::strtol, so cases such as
    // "9223372036854775808" hold whatever width long has on the platform.
    const struct {
        const char* text;
        int base;
    } cases[] = {
        {"42", 10},
        {"  \t-17xyz", 10},
        {"+0x1aG", 0},
        {"0x1A", 16},
        {"0x", 16},
        {"0xg", 0},
        {"077", 0},
        {"08", 0},
        {"z", 36},
        {"Zz", 36},
        {"101", 2},
        {"abc", 10},
        {"", 10},
        {"-", 10},
        {"  ", 0},
        {"9223372036854775807", 10},
        {"9223372036854775808", 10},
        {"-9223372036854775808", 10},
        {"-9223372036854775809", 0},
        {"99999999999999999999999", 0},
        {"7fffffffffffffff", 16},
        {"-0", 10},
        {"\n\v\f\r 12", 8},
    };
    for (const auto& c : cases) {
        // errno is cleared before each call, since a successful conversion need not touch it.
        errno = 0;
        char* narrowEnd = nullptr;
        const long expected = std::strtol(c.text, &narrowEnd, c.base);
        const int expectedErrno = errno;
        const std::u16string wide = Widen(c.text);
        const char16_t* wideEnd = nullptr;
        errno = 0;
        EXPECT_EQ(ZYL_wcstol(wide.c_str(), &wideEnd, c.base), expected) << c.text << " base " << c.base;
        EXPECT_EQ(errno, expectedErrno) << c.text << " base " << c.base;
        // Ends are compared as offsets because the narrow and wide texts are different buffers;
        // "0x" in base 16 ends after the 0, and "08" in base 0 ends before the 8.
        EXPECT_EQ(wideEnd - wide.c_str(), narrowEnd - c.text) << c.text << " base " << c.base;
    }
    // U+0661 is a digit outside ASCII, so nothing is converted and 0 comes back.
    EXPECT_EQ(ZYL_wcstol(u"\x0661", nullptr, 10), 0) << "only ASCII digits count";
    const char16_t eleven[] = u"11";
    // Bases below 2 (other than 0) and above 36 give 0, set EINVAL and leave the end at the start
    // of the text.
    for (int badBase : {-1, 1, 37}) {
        const char16_t* end = nullptr;
        errno = 0;
        EXPECT_EQ(ZYL_wcstol(eleven, &end, badBase), 0) << badBase;
        EXPECT_EQ(errno, EINVAL) << badBase;
        EXPECT_EQ(end, eleven) << badBase;
    }
}

} // namespace
} // namespace ZYL

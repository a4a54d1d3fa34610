// PNG encoding: libpng's writer into memory, rows given already packed.
#include "tools/mediagen/Png.h"

#include <png.h>

#include <csetjmp>

namespace ZYL::MediaGen {

namespace {

// libpng's write callback: the io pointer is the Bytes given to png_set_write_fn, and each piece
// of output is appended to it.
void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes straight into memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// Bytes per row are the samples per pixel for the colour type (grey and palette have 1), times
// width and depth, rounded up to whole bytes. Grey at width 10 and depth 1 needs (10 + 7) / 8 = 2
// bytes; RGBA at width 3 and depth 8 needs 12.
size_t RowBytes(uint32_t width, int colourType, int bitDepth) {
    size_t samples = 1;
    if (colourType == PNG_COLOR_TYPE_RGB) samples = 3;
    if (colourType == PNG_COLOR_TYPE_RGBA) samples = 4;
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) samples = 2;
    return (width * samples * size_t(bitDepth) + 7) / 8;
}

} // namespace

Bytes EncodePng(uint32_t width, uint32_t height, int colourType, int bitDepth, const Bytes& samples,
                const std::optional<Rgba>& transparent) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error jumps back here; the structs are freed and an empty result is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngData, FlushNothing);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{png_byte(i), png_byte(i), png_byte(i)};
        // Only the first 1 << bitDepth entries are given: depth 4 gives 16 greys, 0 to 15.
        png_set_PLTE(png, info, palette, 1 << bitDepth);
    }
    png_color_16 key{};
    if (transparent && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB)) {
        key.gray = transparent->r;
        key.red = transparent->r;
        key.green = transparent->g;
        key.blue = transparent->b;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // samples must hold height rows of this many bytes, packed with no padding between rows.
    const size_t stride = RowBytes(width, colourType, bitDepth);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, samples.data() + y * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace ZYL::MediaGen

// PNG pictures from memory through libpng's sequential reader, read up to their last row and no
// further: after the last row libpng would inflate whatever the stream holds behind the rows,
// however much, only to throw it away and find the stream's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ZYL {

struct PngHeader {
    uint32_t width = 0, height = 0;
    int bitDepth = 0;
    int colourType = 0;             // PNG_COLOR_TYPE_*
    bool transparencyChunk = false; // tRNS
};

class PngReader {
public:
    // The bytes stay the caller's and must outlive the reader.
    PngReader(const uint8_t* data, size_t size);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // The chunks before the rows; false when they cannot be read.
    bool ReadHeader(PngHeader& header);
    // After the header, every row into rows of `stride` bytes from `first`, as 8-bit BGRA (any
    // layout; alpha 255 where the picture has none) or as 8-bit grey (an 8-bit grey picture only),
    // with the transforms of libpng's simplified reader for 8-bit sRGB output. False when the rows
    // cannot be read; the rows read so far stay written.
    bool ReadBgraRows(uint8_t* first, size_t stride);
    bool ReadGreyRows(uint8_t* first, size_t stride);
    // libpng's text for the last failure; empty when there was none.
    const char* Failure() const;

    struct State; // what libpng's callbacks reach

private:
    bool ReadRows(bool grey, uint8_t* first, size_t stride);
    std::unique_ptr<State> state;
};

} // namespace ZYL

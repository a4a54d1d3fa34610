// PNG pictures from memory through libpng's sequential reader. The rows are checked as libpng
// checks them (each chunk's CRC, the zlib stream's own check), but no further than the rows need:
// after the last row libpng would inflate whatever the stream holds behind the rows, however
// much, only to throw it away and find the stream's end.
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
    // gamma-corrected to sRGB where the picture states its gamma; 16-bit samples without a stated
    // gamma are scaled to 8 bits, as image viewers show them. False when the rows cannot be read
    // or are damaged: a chunk that holds row data fails its CRC, or the stream, where it ends
    // right behind the rows, fails its check. The rows read so far stay written.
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

// libpng's sequential reader over a block of memory, stopped after the last row.
#include "Engine/Foundation/Core/PngReader.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace ZYL {

// Everything the reading touches lives here, outside the frames that call setjmp, so its values
// are well defined after a longjmp.
struct PngReader::State {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool headerRead = false;
    bool readingRows = false;
    // After the last row libpng reads on to the stream's end and the CRC of the chunk that holds
    // it; these track what it was given for that and what it found.
    size_t afterRows = 0;
    bool surplusRefused = false;
    bool streamDamaged = false;
    char failure[160] = "";
};

namespace {

// What libpng may read after the last row: the stream's end, the CRCs and chunk headers around it
// and a little more. A longer read is data behind the rows, which is never inflated.
constexpr size_t ReadAfterRowsLimit = 1024;

constexpr size_t PngSignatureSize = 8;

bool RowsComplete(png_structp png, png_infop info) {
    return png_get_interlace_type(png, info) != PNG_INTERLACE_NONE
               ? png_get_current_pass_number(png) >= 7
               : png_get_current_row_number(png) >= png_get_image_height(png, info);
}

// Whether the chunk whose data the reading stopped inside has the CRC it states. Stopped between
// chunks, or right after a chunk's header, no chunk was begun.
bool BegunChunkIsWhole(const uint8_t* data, size_t size, size_t stoppedAt) {
    size_t start = PngSignatureSize;
    while (start + 8 <= size && start + 8 < stoppedAt) {
        const uint64_t length = png_get_uint_32(data + start);
        const uint64_t dataEnd = start + 8 + length;
        if (dataEnd + 4 > size) return false;
        if (stoppedAt <= dataEnd)
            return uint32_t(crc32_z(crc32(0, nullptr, 0), data + start + 4, length + 4)) ==
                   png_get_uint_32(data + dataEnd);
        start = size_t(dataEnd + 4);
    }
    return true;
}

void NoteFailure(PngReader::State& state, const char* text) {
    std::strncpy(state.failure, text ? text : "", sizeof state.failure - 1);
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReader::State*>(png_get_error_ptr(png));
    // A damaged stream end noted first is the reason for what follows.
    if (!state->streamDamaged) NoteFailure(*state, message);
    png_longjmp(png, 1);
}

// Once the rows are read libpng reports a damaged stream end only as a warning; data that goes on
// behind the rows is no damage.
void PngWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReader::State*>(png_get_error_ptr(png));
    if (!state->readingRows || !RowsComplete(png, state->info)) return;
    const char* text = message ? message : "";
    if (std::strstr(text, "Extra compressed data") || std::strstr(text, "Too much image data")) return;
    state->streamDamaged = true;
    NoteFailure(*state, text);
}

// After libpng was stopped short of data behind the rows: the rows are whole when nothing it
// checked failed and the chunk it stopped inside has its CRC.
bool RowsWholeBeforeSurplus(PngReader::State& state) {
    if (!state.surplusRefused || state.streamDamaged) return false;
    if (!BegunChunkIsWhole(state.data, state.size, state.offset)) {
        NoteFailure(state, "CRC error in the chunk of the last rows");
        return false;
    }
    NoteFailure(state, "");
    return true;
}

void PngReadBytes(png_structp png, png_bytep into, size_t length) {
    auto* state = static_cast<PngReader::State*>(png_get_io_ptr(png));
    if (state->readingRows && RowsComplete(png, state->info)) {
        if (length > ReadAfterRowsLimit - state->afterRows) {
            state->surplusRefused = true;
            png_error(png, "Data behind the rows");
        }
        state->afterRows += length;
    }
    if (length > state->size - state->offset) png_error(png, "Read beyond the end of the data");
    std::memcpy(into, state->data + state->offset, length);
    state->offset += length;
}

} // namespace

PngReader::PngReader(const uint8_t* data, size_t size) : state(std::make_unique<State>()) {
    state->data = data;
    state->size = data ? size : 0;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), PngFail, PngWarning);
    if (state->png) state->info = png_create_info_struct(state->png);
    if (!state->info) {
        png_destroy_read_struct(&state->png, nullptr, nullptr);
        std::strcpy(state->failure, "Out of memory");
        return;
    }
    png_set_benign_errors(state->png, 1);
    png_set_read_fn(state->png, state.get(), PngReadBytes);
}

PngReader::~PngReader() {
    if (state->png) png_destroy_read_struct(&state->png, &state->info, nullptr);
}

bool PngReader::ReadHeader(PngHeader& header) {
    State& s = *state;
    if (!s.png || s.headerRead) return false;
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_info(s.png, s.info);
    s.headerRead = true;
    header.width = png_get_image_width(s.png, s.info);
    header.height = png_get_image_height(s.png, s.info);
    header.bitDepth = png_get_bit_depth(s.png, s.info);
    header.colourType = png_get_color_type(s.png, s.info);
    header.transparencyChunk = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    return true;
}

bool PngReader::ReadBgraRows(uint8_t* first, size_t stride) {
    return ReadRows(false, first, stride);
}

bool PngReader::ReadGreyRows(uint8_t* first, size_t stride) {
    return ReadRows(true, first, stride);
}

bool PngReader::ReadRows(bool grey, uint8_t* first, size_t stride) {
    State& s = *state;
    if (!s.png || !s.headerRead || s.readingRows) return false;
    if (setjmp(png_jmpbuf(s.png))) return RowsWholeBeforeSurplus(s);
    const int colourType = png_get_color_type(s.png, s.info);
    const uint32_t width = png_get_image_width(s.png, s.info);
    if (grey) {
        if (colourType != PNG_COLOR_TYPE_GRAY || png_get_bit_depth(s.png, s.info) != 8)
            png_error(s.png, "Not an 8-bit grey picture");
    } else {
        png_set_expand(s.png);
        png_set_scale_16(s.png);
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(s.png);
        if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
            png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(s.png);
    }
    png_set_alpha_mode_fixed(s.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != size_t(width) * (grey ? 1 : 4))
        png_error(s.png, "Unexpected row size");
    const uint32_t height = png_get_image_height(s.png, s.info);
    s.readingRows = true;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_read_row(s.png, first + size_t(y) * stride, nullptr);
    return !s.streamDamaged;
}

const char* PngReader::Failure() const {
    return state->failure;
}

} // namespace ZYL

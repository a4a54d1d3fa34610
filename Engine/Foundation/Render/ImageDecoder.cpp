// Image decoding: PNG through libpng, JPEG through libjpeg-turbo, and the engine's image
// container, with optional power-of-two canvas and edge replication.
#include "Engine/Foundation/Render/ImageDecoder.h"

#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/PngReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace ZYL {

namespace {

void* MallocBlock(size_t size) {
    return std::malloc(size);
}
void FreeBlock(void* block) {
    std::free(block);
}

uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct Canvas {
    uint32_t width = 0, height = 0;
};

// A header's size is checked against this before anything is allocated or decoded by it.
bool PictureSizeAccepted(uint32_t width, uint32_t height) {
    return width <= MaxPictureSide && height <= MaxPictureSide;
}

// False for an empty picture or one over the size the engine takes.
bool ChooseCanvas(uint32_t width, uint32_t height, uint32_t flags, Canvas& canvas) {
    if (width == 0 || height == 0 || !PictureSizeAccepted(width, height)) return false;
    canvas.width = (flags & ImageDecodePowerOfTwo) ? NextPowerOfTwo(width) : width;
    canvas.height = (flags & ImageDecodePowerOfTwo) ? NextPowerOfTwo(height) : height;
    return true;
}

uint8_t* AllocatePixels(const ImageAllocator& allocator, const Canvas& canvas, uint32_t channels) {
    const uint64_t bytes = uint64_t(canvas.width) * canvas.height * channels;
    if (bytes == 0) return nullptr;
    return static_cast<uint8_t*>(allocator.allocate(size_t(bytes)));
}

// ---- JPEG ----

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Corrupt-data warnings are not worth a line each; the picture decodes as well as it can.
void JpegOutputMessage(j_common_ptr) {}

// Picture data that is missing is the exception: the library would make up the rest of the picture
// as grey, at the full cost of the size its header declares, so it is a failed read. That is a scan
// whose data stops at a marker (a real one, or the end marker the memory source puts after the last
// byte) while blocks are still owed, and a progressive scan that continues coefficients whose first
// scan never came. Running out of bytes alone is not: the decoder reads ahead past the last scan's
// data, and looks for an end marker a file may lack.
void JpegEmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    const int code = info->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION) info->err->error_exit(info);
    ++info->err->num_warnings;
}

// Each scan costs a pass over the whole picture, so a small file of many scans takes minutes.
// libjpeg's own progressive script has 10 scans and encoders stay near that; 100 is far above any.
constexpr int MaxJpegScans = 100;

// Called while the scans are read; a stream with more is a failed read.
void JpegCheckScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= MaxJpegScans) return;
    // The handler tells an unsupported layout from a failed read by the code; this is the latter.
    info->err->msg_code = JMSG_NOMESSAGE;
    info->err->error_exit(info);
}

// Everything the decoding touches lives here, outside the frame that calls setjmp, so its
// values are well defined after a longjmp.
struct JpegJob {
    const uint8_t* data = nullptr;
    size_t size = 0;
    J_COLOR_SPACE outputSpace = JCS_EXT_BGR;
    uint32_t components = 3;
    uint32_t expectedWidth = 0, expectedHeight = 0; // 0: any size
    uint32_t flags = 0;
    const ImageAllocator* allocator = nullptr;

    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};
    bool created = false;
    uint8_t* pixels = nullptr;
    Canvas canvas;
    uint32_t width = 0, height = 0;
    ResultCode result = 0;
};

// Ends the job outside decompression, or after it finished: only the library's state is freed.
void EndJpegJob(JpegJob* job, ResultCode result) {
    job->result = result;
    jpeg_destroy_decompress(&job->info);
    job->created = false;
}

void RunJpegJob(JpegJob* job) {
    job->info.err = jpeg_std_error(&job->error.base);
    job->error.base.error_exit = JpegErrorExit;
    job->error.base.output_message = JpegOutputMessage;
    job->error.base.emit_message = JpegEmitMessage;
    job->progress.progress_monitor = JpegCheckScans;
    if (setjmp(job->error.jump)) {
        const int code = job->error.base.msg_code;
        job->result = (code == JERR_CONVERSION_NOTIMPL || code == JERR_BAD_J_COLORSPACE) ? IMGR : IMGQ;
        if (job->pixels) job->allocator->release(job->pixels);
        job->pixels = nullptr;
        if (job->created) jpeg_destroy_decompress(&job->info);
        job->created = false;
        return;
    }
    jpeg_create_decompress(&job->info);
    job->created = true;
    job->info.progress = &job->progress;
    jpeg_mem_src(&job->info, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&job->info, TRUE);
    // Nothing is allocated or decoded by the header's size yet.
    if (!PictureSizeAccepted(job->info.image_width, job->info.image_height)) {
        EndJpegJob(job, IMGT);
        return;
    }
    job->info.out_color_space = job->outputSpace;
    job->info.dct_method = JDCT_ISLOW;
    if ((job->expectedWidth && job->info.image_width != job->expectedWidth) ||
        (job->expectedHeight && job->info.image_height != job->expectedHeight)) {
        EndJpegJob(job, IMGR);
        return;
    }
    // Starting the decompression already allocates and decodes by the header's size (a whole
    // coefficient buffer for a progressive picture), so the canvas is allocated first: a picture
    // that the allocator cannot hold costs nothing.
    jpeg_calc_output_dimensions(&job->info);
    job->width = job->info.output_width;
    job->height = job->info.output_height;
    if (uint32_t(job->info.output_components) != job->components) {
        EndJpegJob(job, IMGR);
        return;
    }
    if (!ChooseCanvas(job->width, job->height, job->flags, job->canvas) ||
        !(job->pixels = AllocatePixels(*job->allocator, job->canvas, job->components))) {
        EndJpegJob(job, IMGT);
        return;
    }
    jpeg_start_decompress(&job->info);
    const size_t stride = size_t(job->canvas.width) * job->components;
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row = job->pixels + size_t(job->info.output_scanline) * stride;
        jpeg_read_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_decompress(&job->info);
    EndJpegJob(job, 0);
}

// ---- PNG ----

enum class PngLayout {
    AnyOpaqueOrRgba, // 8-bit grey, RGB or RGBA, read as BGRA
    RgbaOnly,        // 8-bit RGBA, read as BGRA
    GreyOnly,        // 8-bit grey, read as grey
};

bool PngLayoutAccepted(int depth, int colourType, PngLayout layout) {
    if (depth != 8) return false;
    switch (layout) {
    case PngLayout::AnyOpaqueOrRgba:
        return colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
               colourType == PNG_COLOR_TYPE_RGBA;
    case PngLayout::RgbaOnly:
        return colourType == PNG_COLOR_TYPE_RGBA;
    case PngLayout::GreyOnly:
        return colourType == PNG_COLOR_TYPE_GRAY;
    }
    return false;
}

struct PngResult {
    ResultCode code = 0;
    uint8_t* pixels = nullptr;
    Canvas canvas;
    uint32_t width = 0, height = 0;
    bool alpha = false; // an alpha channel or a tRNS chunk
};

// Reads a PNG stream into a new block with canvas-wide rows. With expected sizes (nonzero)
// the stream must have exactly that picture size.
PngResult ReadPng(const uint8_t* data, size_t size, PngLayout layout, uint32_t flags, uint32_t expectedWidth,
                  uint32_t expectedHeight, const ImageAllocator& allocator) {
    PngResult out;
    PngReader reader(data, size);
    PngHeader header;
    if (!reader.ReadHeader(header)) {
        out.code = IMGQ;
        return out;
    }
    out.width = header.width;
    out.height = header.height;
    // Reading the rows allocates and inflates by the header's size.
    if (!PictureSizeAccepted(out.width, out.height)) {
        out.code = IMGT;
        return out;
    }
    if (!PngLayoutAccepted(header.bitDepth, header.colourType, layout) ||
        (expectedWidth && (out.width != expectedWidth || out.height != expectedHeight))) {
        out.code = IMGR;
        return out;
    }
    const bool grey = layout == PngLayout::GreyOnly;
    const uint32_t channels = grey ? 1 : 4;
    out.alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) || header.transparencyChunk;
    if (!ChooseCanvas(out.width, out.height, grey ? 0 : flags, out.canvas) ||
        !(out.pixels = AllocatePixels(allocator, out.canvas, channels))) {
        out.code = IMGT;
        return out;
    }
    const size_t stride = size_t(out.canvas.width) * channels;
    if (!(grey ? reader.ReadGreyRows(out.pixels, stride) : reader.ReadBgraRows(out.pixels, stride))) {
        allocator.release(out.pixels);
        out.pixels = nullptr;
        out.code = IMGQ;
    }
    return out;
}

// ---- decoders by source ----

void FillDescriptor(ImageDescriptor& image, uint8_t* pixels, uint32_t width, uint32_t height,
                    const Canvas& canvas, uint32_t nominalWidth, uint32_t nominalHeight, int32_t kind,
                    uint32_t channels) {
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.canvasWidth = canvas.width;
    image.canvasHeight = canvas.height;
    image.nominalWidth = nominalWidth;
    image.nominalHeight = nominalHeight;
    image.sourceKind = kind;
    image.channels = channels;
    image.opaque = false;
}

ResultCode DecodePngFile(ImageDescriptor& image, const uint8_t* data, size_t size, uint32_t flags,
                         const ImageAllocator& allocator) {
    PngResult png = ReadPng(data, size, PngLayout::AnyOpaqueOrRgba, flags, 0, 0, allocator);
    if (png.code) return png.code;
    FillDescriptor(image, png.pixels, png.width, png.height, png.canvas, png.width, png.height,
                   ImageSourcePng, 4);
    image.opaque = !png.alpha;
    return 0;
}

ResultCode DecodeJpegFile(ImageDescriptor& image, const uint8_t* data, size_t size, uint32_t flags,
                          const ImageAllocator& allocator) {
    JpegJob job;
    job.data = data;
    job.size = size;
    job.flags = flags;
    job.allocator = &allocator;
    RunJpegJob(&job);
    if (job.result) return job.result;
    FillDescriptor(image, job.pixels, job.width, job.height, job.canvas, job.width, job.height,
                   ImageSourceJpeg, 3);
    return 0;
}

struct ContainerHeader {
    uint32_t formatTag, width, height, nominalWidth, nominalHeight, chunkSectionSize, payloadSize;
};

// Copies a mask chunk into the descriptor. Every size is checked against the chunk section.
ResultCode ReadContainerChunks(ImageDescriptor& image, const uint8_t* data, uint64_t sectionEnd,
                               const ContainerHeader& header, const ImageAllocator& allocator) {
    if (header.chunkSectionSize < 4) return IMGS;
    const uint32_t count = ReadLE32(data + 32);
    uint64_t position = 36;
    const uint64_t maskBytes = (uint64_t(header.width) * header.height + 7) / 8;
    for (uint32_t i = 0; i < count; ++i) {
        if (position + 8 > sectionEnd) return IMGS;
        const uint32_t type = ReadLE32(data + position);
        const uint32_t chunkSize = ReadLE32(data + position + 4);
        position += 8;
        if (position + chunkSize > sectionEnd) return IMGS;
        if (type == ImageChunkAlphaMask) {
            if (chunkSize < maskBytes || chunkSize == 0) return IMGR;
            auto* mask = static_cast<uint8_t*>(allocator.allocate(chunkSize));
            if (!mask) return IMGT;
            std::memcpy(mask, data + position, chunkSize);
            if (image.alphaMask) allocator.release(image.alphaMask);
            image.alphaMask = mask;
        }
        position += chunkSize;
    }
    return 0;
}

ResultCode DecodeContainerJpeg(const ContainerHeader& header, const uint8_t* jpeg, size_t jpegSize,
                               J_COLOR_SPACE space, uint32_t components, uint32_t flags,
                               const ImageAllocator& allocator, JpegJob& job) {
    job.data = jpeg;
    job.size = jpegSize;
    job.outputSpace = space;
    job.components = components;
    job.expectedWidth = header.width;
    job.expectedHeight = header.height;
    job.flags = flags;
    job.allocator = &allocator;
    RunJpegJob(&job);
    return job.result;
}

ResultCode DecodeContainer(ImageDescriptor& image, const uint8_t* data, size_t size, uint32_t flags,
                           const ImageAllocator& allocator) {
    if (size < 32) return IMGS;
    ContainerHeader header{ReadLE32(data + 4),  ReadLE32(data + 8),  ReadLE32(data + 12), ReadLE32(data + 16),
                           ReadLE32(data + 20), ReadLE32(data + 24), ReadLE32(data + 28)};
    if (header.width == 0 || header.height == 0) return IMGR;
    // Before the mask, whose size follows the header's, and the payload.
    if (!PictureSizeAccepted(header.width, header.height)) return IMGT;
    const uint64_t sectionEnd = 32 + uint64_t(header.chunkSectionSize);
    if (sectionEnd > size) return IMGS;
    if (header.chunkSectionSize != 0) {
        if (ResultCode code = ReadContainerChunks(image, data, sectionEnd, header, allocator)) return code;
    }
    const uint64_t payload = sectionEnd;
    switch (header.formatTag) {
    case ImageContainerJpeg: {
        if (payload + header.payloadSize > size) return IMGS;
        JpegJob job;
        if (ResultCode code = DecodeContainerJpeg(header, data + payload, header.payloadSize, JCS_EXT_BGR, 3,
                                                  flags, allocator, job))
            return code;
        FillDescriptor(image, job.pixels, header.width, header.height, job.canvas, header.nominalWidth,
                       header.nominalHeight, ImageSourceJpeg, 3);
        return 0;
    }
    case ImageContainerPng: {
        if (payload + header.payloadSize > size) return IMGS;
        PngResult png = ReadPng(data + payload, header.payloadSize, PngLayout::RgbaOnly, flags, header.width,
                                header.height, allocator);
        if (png.code) return png.code;
        FillDescriptor(image, png.pixels, header.width, header.height, png.canvas, header.nominalWidth,
                       header.nominalHeight, ImageSourcePng, 4);
        return 0;
    }
    case ImageContainerJpegAlpha: {
        if (payload + 12 > size) return IMGS;
        const uint32_t jpegSize = ReadLE32(data + payload);
        const uint32_t alphaOffset = ReadLE32(data + payload + 4);
        const uint32_t alphaSize = ReadLE32(data + payload + 8);
        const uint64_t body = payload + 12;
        if (body + jpegSize > size || body + uint64_t(alphaOffset) + alphaSize > size) return IMGS;
        JpegJob job;
        if (ResultCode code =
                DecodeContainerJpeg(header, data + body, jpegSize, JCS_EXT_BGRX, 4, flags, allocator, job))
            return code;
        PngResult alpha = ReadPng(data + body + alphaOffset, alphaSize, PngLayout::GreyOnly, 0, header.width,
                                  header.height, allocator);
        if (alpha.code) {
            allocator.release(job.pixels);
            return alpha.code;
        }
        const size_t stride = size_t(job.canvas.width) * 4;
        for (uint32_t y = 0; y < header.height; ++y) {
            uint8_t* row = job.pixels + y * stride;
            const uint8_t* grey = alpha.pixels + size_t(y) * alpha.canvas.width;
            for (uint32_t x = 0; x < header.width; ++x)
                row[x * 4 + 3] = grey[x];
        }
        allocator.release(alpha.pixels);
        FillDescriptor(image, job.pixels, header.width, header.height, job.canvas, header.nominalWidth,
                       header.nominalHeight, ImageSourceJpegWithAlpha, 4);
        return 0;
    }
    default:
        return IMGS;
    }
}

// A file's bytes read for decoding. Each thread keeps one for files up to the cap, so a loader
// pass reuses it; larger files get one of their own, freed after decoding. The kept one starts at
// 1 MB and doubles, so it is seldom made again among the textures that follow (only the pages a
// file fills become resident).
struct ReadBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;

    bool Reserve(size_t size, bool kept) {
        if (capacity >= size) return true;
        size_t want = size;
        if (kept) {
            want = KeptFrom;
            while (want < size)
                want *= 2;
        }
        bytes.reset(new (std::nothrow) uint8_t[want]);
        capacity = bytes ? want : 0;
        return bytes != nullptr;
    }
    static constexpr size_t KeptFrom = size_t(1) << 20;
};
constexpr size_t KeptReadBufferBytes = size_t(8) << 20;

void ReplicateEdges(ImageDescriptor& image) {
    const uint32_t w = image.width, h = image.height, cw = image.canvasWidth, ch = image.canvasHeight;
    const size_t pixelBytes = image.channels;
    const size_t stride = size_t(cw) * pixelBytes;
    if (ch != h) {
        const uint8_t* last = image.pixels + size_t(h - 1) * stride;
        const uint32_t n = std::min(ch - h, 8u);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(image.pixels + size_t(h + i) * stride, last, w * pixelBytes);
    }
    if (cw != w) {
        const uint32_t n = std::min(cw - w, 8u);
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = image.pixels + size_t(y) * stride;
            const uint8_t* edge = row + size_t(w - 1) * pixelBytes;
            for (uint32_t i = 0; i < n; ++i)
                std::memcpy(row + size_t(w + i) * pixelBytes, edge, pixelBytes);
        }
    }
}

} // namespace

const ImageAllocator& DefaultImageAllocator() {
    static const ImageAllocator allocator{MallocBlock, FreeBlock};
    return allocator;
}

uint32_t NextPowerOfTwo(uint32_t value) {
    uint64_t size = 1;
    while (size < value)
        size <<= 1;
    return size > 0xFFFFFFFFu ? 0 : uint32_t(size);
}

void FreeImageDescriptor(ImageDescriptor& image, const ImageAllocator* allocator) {
    const ImageAllocator& use = allocator ? *allocator : DefaultImageAllocator();
    if (image.pixels) use.release(image.pixels);
    if (image.alphaMask) use.release(image.alphaMask);
    image.pixels = nullptr;
    image.alphaMask = nullptr;
}

ResultCode DecodeImageMemory(ImageDescriptor& image, const uint8_t* data, size_t size, uint32_t flags,
                             const ImageAllocator* allocator) {
    const ImageAllocator& use = allocator ? *allocator : DefaultImageAllocator();
    FreeImageDescriptor(image, &use);
    if (!data || size < 16) return IMGO;
    ResultCode code;
    if (data[0] == 137 && data[1] == 80 && data[2] == 78 && data[3] == 71) {
        code = DecodePngFile(image, data, size, flags, use);
    } else if (data[0] == 0xFF && data[1] == 0xD8) {
        code = DecodeJpegFile(image, data, size, flags, use);
    } else if (ReadLE32(data) == ImageContainerUnsupported) {
        code = IMGQ;
    } else if (ReadLE32(data) == ImageContainerSignature) {
        code = DecodeContainer(image, data, size, flags, use);
    } else {
        code = IMGP;
    }
    if (code) {
        // A failure leaves nothing behind, not even a mask copied before the payload failed.
        FreeImageDescriptor(image, &use);
        return code;
    }
    if (flags & ImageDecodePowerOfTwo) ReplicateEdges(image);
    return 0;
}

ResultCode DecodeImageFile(ImageDescriptor& image, const char* path, uint32_t flags,
                           const ImageAllocator* allocator) {
    FreeImageDescriptor(image, allocator);
    FS::File file;
    if (ResultCode code = file.Open(path ? path : "", FileModeRead)) return code;
    // The whole file is read into memory the thread keeps for its next picture: mapping and
    // unmapping every file costs far more than reading it. What a mapping would refuse (an empty
    // file, one beyond 32-bit sizes) or a file that cannot be read whole fails as a mapping does.
    if (file.Seek(0, 2) != 0) return ResultFileMapFailed;
    const int64_t size = file.Tell();
    if (size <= 0 || uint64_t(size) > UINT32_MAX || file.Seek(0, 0) != 0) return ResultFileMapFailed;
    thread_local ReadBuffer kept;
    ReadBuffer once;
    const bool keep = size_t(size) <= KeptReadBufferBytes;
    ReadBuffer& buffer = keep ? kept : once;
    if (!buffer.Reserve(size_t(size), keep)) return ResultFileMapFailed;
    if (file.Read(buffer.bytes.get(), size_t(size)) != size_t(size)) return ResultFileMapFailed;
    return DecodeImageMemory(image, buffer.bytes.get(), size_t(size), flags, allocator);
}

} // namespace ZYL

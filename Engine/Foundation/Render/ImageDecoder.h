// Image decoding: PNG, JPEG and the engine's image container into 8-bit BGR(A) pixel blocks.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstddef>
#include <cstdint>

namespace ZYL {

// Result codes of image decoding; the file layer's codes pass through unchanged.
inline constexpr ResultCode IMGO = FourCC("IMGO"); // shorter than 16 bytes
inline constexpr ResultCode IMGP = FourCC("IMGP"); // no known signature
inline constexpr ResultCode IMGQ = FourCC("IMGQ"); // "JJJJ" container or unreadable stream
inline constexpr ResultCode IMGR = FourCC("IMGR"); // unsupported pixel layout or size
inline constexpr ResultCode IMGS = FourCC("IMGS"); // unknown container format or broken container
inline constexpr ResultCode IMGT = FourCC("IMGT"); // too large, or the pixel block cannot be allocated

// The largest side of a picture or video frame the engine takes: 8192 x 8192 is already 256 MB.
inline constexpr uint32_t MaxPictureSide = 8192;

// Source kinds recorded in the descriptor.
enum ImageSourceKind : int32_t {
    ImageSourceNone = -1,
    ImageSourcePng = 0,
    ImageSourceJpeg = 1,
    ImageSourceJpegWithAlpha = 2,
};

// Flag bit 0: place the picture on a power-of-two canvas and replicate its edges.
inline constexpr uint32_t ImageDecodePowerOfTwo = 1;

// The container's signature and format tags, as little-endian 32-bit values.
inline constexpr uint32_t ImageContainerSignature = 0x48484848;   // "HHHH"
inline constexpr uint32_t ImageContainerUnsupported = 0x4A4A4A4A; // "JJJJ"
inline constexpr uint32_t ImageContainerJpeg = 0x4A504547;        // stored "GEPJ"
inline constexpr uint32_t ImageContainerJpegAlpha = 0x4A504741;   // stored "AGPJ"
inline constexpr uint32_t ImageContainerPng = 0x504E4749;         // stored "IGNP"
inline constexpr uint32_t ImageChunkAlphaMask = 1;

// Where pixel blocks and masks come from; the same pair frees them.
struct ImageAllocator {
    void* (*allocate)(size_t size);
    void (*release)(void* block);
};

// The C run-time's malloc and free.
const ImageAllocator& DefaultImageAllocator();

struct ImageDescriptor {
    uint32_t width = 0, height = 0;
    uint32_t canvasWidth = 0, canvasHeight = 0;
    uint32_t nominalWidth = 0, nominalHeight = 0;
    // canvasWidth x canvasHeight x channels bytes, top row first.
    uint8_t* pixels = nullptr;
    int32_t sourceKind = ImageSourceNone;
    // 3: B, G, R bytes; 4: B, G, R, A bytes.
    uint32_t channels = 0;
    // One bit per picture pixel (bit x + width * y, least significant first); null when absent.
    uint8_t* alphaMask = nullptr;
    // The source has no alpha (a grey or RGB PNG without a tRNS chunk): every alpha byte is 255.
    bool opaque = false;
};

// Frees the descriptor's pixels and mask with the allocator (null: the default one).
void FreeImageDescriptor(ImageDescriptor& image, const ImageAllocator* allocator = nullptr);

// Decodes the file at path. On success the pixels (and the mask, when there is one) belong
// to the caller, who frees them with the same allocator. Whatever the descriptor held
// before is freed first. Safe on any thread.
ResultCode DecodeImageFile(ImageDescriptor& image, const char* path, uint32_t flags,
                           const ImageAllocator* allocator = nullptr);

// The same on bytes already in memory.
ResultCode DecodeImageMemory(ImageDescriptor& image, const uint8_t* data, size_t size, uint32_t flags,
                             const ImageAllocator* allocator = nullptr);

// The smallest power of two (from 1, doubling) not below the value; 0 when it does not fit.
uint32_t NextPowerOfTwo(uint32_t value);

} // namespace ZYL

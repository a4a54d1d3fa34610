// The image decoder on any bytes: PNG, JPEG and the engine's container, with and without the
// power-of-two canvas.
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// Pixel blocks come from malloc, however large, so inputs reach the decoder's own limits; a block
// larger than the largest picture needs is a finding. What the libraries allocate
// for themselves is bounded by the fuzzer's own memory limits.
constexpr size_t LargestBlock = size_t(ZYL::MaxPictureSide) * ZYL::MaxPictureSide * 4;

void* AllocateUpToLargestPicture(size_t size) {
    if (size > LargestBlock) std::abort();
    return std::malloc(size);
}

const ZYL::ImageAllocator checkedAllocator{AllocateUpToLargestPicture, std::free};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    for (uint32_t flags : {0u, ImageDecodePowerOfTwo}) {
        ImageDescriptor image;
        if (DecodeImageMemory(image, data, size, flags, &checkedAllocator) == 0) {
            // Every byte the descriptor promises must be there.
            volatile uint8_t sum = 0;
            const size_t bytes = size_t(image.canvasWidth) * image.canvasHeight * image.channels;
            for (size_t i = 0; i < bytes; i += 61)
                sum = uint8_t(sum + image.pixels[i]);
            if (bytes) sum = uint8_t(sum + image.pixels[bytes - 1]);
            if (image.alphaMask && image.width && image.height)
                sum = uint8_t(sum + image.alphaMask[(size_t(image.width) * image.height - 1) / 8]);
        }
        FreeImageDescriptor(image, &checkedAllocator);
    }
    return 0;
}

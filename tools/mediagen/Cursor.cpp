// Cursor directories: a six-byte header, one sixteen-byte entry an image, then the images.
#include "tools/mediagen/Cursor.h"

namespace ZYL::MediaGen {

// Writes a 6-byte header (a zero word, the type, the image count), then one 16-byte entry per
// image, then each image's bytes in the order the entries list them.
Bytes CursorDirectory(uint16_t type, const std::vector<CursorImage>& images) {
    Bytes out;
    PutLE16(out, 0);
    PutLE16(out, type);
    PutLE16(out, uint16_t(images.size()));
    // The first image starts right after the entries. With two images it starts at 6 + 32 = 38,
    // and the second at 38 plus the first image's size.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const CursorImage& image : images) {
        // The byte cast keeps the low eight bits, so a width or height of 256 is written as 0.
        out.push_back(uint8_t(image.width));
        out.push_back(uint8_t(image.height));
        out.push_back(0);
        out.push_back(0);
        PutLE16(out, image.hotX);
        PutLE16(out, image.hotY);
        PutLE32(out, uint32_t(image.image.size()));
        PutLE32(out, offset);
        offset += uint32_t(image.image.size());
    }
    for (const CursorImage& image : images)
        out.insert(out.end(), image.image.begin(), image.image.end());
    return out;
}

} // namespace ZYL::MediaGen

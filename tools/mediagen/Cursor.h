// Cursor and icon directories (".cur"/".ico"), assembled byte by byte.
#pragma once

#include "tools/mediagen/Bytes.h"

#include <cstdint>
#include <vector>

namespace ZYL::MediaGen {

struct CursorImage {
    uint32_t width, height; // as the directory records them (256 and more: 0)
    uint16_t hotX, hotY;
    Bytes image; // a bitmap image or a whole PNG file
};

// type 1: icon, 2: cursor.
Bytes CursorDirectory(uint16_t type, const std::vector<CursorImage>& images);

} // namespace ZYL::MediaGen

// PNG encoding through libpng.
#pragma once

#include "tools/mediagen/Bytes.h"

#include <cstdint>

namespace ZYL::MediaGen {

// PNG of any colour type (PNG_COLOR_TYPE_*) and bit depth, from packed rows of
// (width x samples x depth + 7) / 8 bytes. A palette PNG gets a grey palette. Empty on failure.
Bytes EncodePng(uint32_t width, uint32_t height, int colourType, int bitDepth, const Bytes& samples);

} // namespace ZYL::MediaGen

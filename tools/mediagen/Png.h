// PNG encoding through libpng.
#pragma once

#include "tools/mediagen/Bytes.h"

#include <cstdint>
#include <optional>

namespace ZYL::MediaGen {

// PNG of any colour type (PNG_COLOR_TYPE_*) and bit depth, from packed rows of
// (width x samples x depth + 7) / 8 bytes. A palette PNG gets a grey palette. With `transparent`, a
// grey or RGB PNG gets a tRNS chunk naming that colour (grey: its red) transparent. Empty on failure.
Bytes EncodePng(uint32_t width, uint32_t height, int colourType, int bitDepth, const Bytes& samples,
                const std::optional<Rgba>& transparent = std::nullopt);

} // namespace ZYL::MediaGen

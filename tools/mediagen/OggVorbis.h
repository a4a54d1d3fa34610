// Ogg Vorbis encoding of interleaved PCM through libvorbisenc.
#pragma once

#include "tools/mediagen/Bytes.h"

#include <vector>

namespace ZYL::MediaGen {

// Ogg Vorbis of the interleaved samples (in [-1, 1]) at the given quality (-0.1 to 1). Files of
// different serial numbers put one after the other make a chained file. Throws std::runtime_error
// when the encoder refuses the format.
Bytes EncodeOggVorbis(int channels, long rate, const std::vector<float>& samples, float quality = 0.4f,
                      int serial = 1234);
// The same from 16-bit samples.
Bytes EncodeOggVorbis(int channels, long rate, const std::vector<int16_t>& samples, float quality = 0.4f,
                      int serial = 1234);

} // namespace ZYL::MediaGen

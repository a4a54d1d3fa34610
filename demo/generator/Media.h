// The demo's font, sounds and cursor files, made from scratch.
#pragma once

#include "Canvas.h"

#include <set>
#include <string>
#include <vector>

namespace Demo {

// Rasterises the TrueType file at `pixelSize` into "<base>.png" (white glyphs on transparent) and
// "<base>.font" (the engine's glyph metrics), for ASCII and Latin-1; `held` receives the characters
// it holds, those of them the TrueType file has glyphs for.
bool WriteBitmapFont(const std::string& ttfPath, int pixelSize, const std::string& base,
                     std::set<char32_t>& held);

// Interleaved stereo samples in [-1, 1] at 44100 Hz, encoded as Ogg Vorbis.
bool WriteOggVorbis(const std::vector<float>& stereo, const std::string& path);

// A cursor file holding the picture as PNG with its hot spot.
bool WriteCursorFile(const Canvas& picture, int hotX, int hotY, const std::string& path);

// A short looping video (a lighthouse beam sweeping the night), VP8 with alpha in a ZYLV file.
bool WriteLighthouseVideo(const std::string& path);

bool WriteBytes(const std::string& path, const std::string& bytes);

} // namespace Demo

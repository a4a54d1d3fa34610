// The demo's short video: frames drawn here, encoded through the media generator library (VP8, a
// colour stream and an alpha stream) into the engine's ZYLV container.
#include "Media.h"

#include "tools/mediagen/Video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace Demo {

namespace {

// Clamps the value to [0, 1], then scales and rounds it. For example, 0.5 gives 127.5, which
// rounds to 128, and 1.3 clamps to 255.
uint8_t Byte(float value) {
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

} // namespace

// Builds 60 frames of 192 x 144 from two per-pixel callbacks, one for colour and one for alpha.
// The keyframe lists are filled, then everything is encoded and wrapped in the container before
// the bytes are written. Any encoder exception is reported on stderr and the function returns
// false.
bool WriteLighthouseVideo(const std::string& path) {
    using namespace ZYL::MediaGen;
    const unsigned width = 192, height = 144, frames = 60;
    VideoPictures pictures;
    pictures.width = width;
    pictures.height = height;
    pictures.frameCount = frames;
    pictures.frameDuration = 40000;
    // A small file: the sweep survives a coarse quantiser.
    pictures.encoder = {800, 4, 63};
    pictures.colour = [&](uint32_t f, uint32_t x, uint32_t y) {
        // Makes one full turn over the 60 frames, so the frame after the last one would match
        // frame 0 and the loop has no jump. Frame 15, for example, sits a quarter turn (about
        // 1.571) along.
        const float angle = f * 6.2831853f / frames;
        const float fx = x - 96.0f, fy = y - 100.0f;
        Demo::Rgba sky = Mix(Hex("#0b0f2b"), Hex("#35305e"), y / float(height));
        // Rows below 100 get a second gradient, spread over the remaining 44 rows (144 - 100).
        if (y > 100) sky = Mix(Hex("#1f3a57"), Hex("#0c1a2e"), (y - 100) / 44.0f);
        const float a = std::atan2(fy, fx) - angle + 3.1415926f;
        // std::remainder folds the angle into [-π, π], so `wedge` is the angular distance between
        // the pixel's direction from (96, 100) and the direction angle - π.
        const float wedge = std::fabs(std::remainder(a, 6.2831853f));
        // Strength falls linearly to zero at 0.35 rad off the beam, and below row 100 it is scaled
        // to 30%. For example, a wedge of 0.175 above row 100 gives 0.5, which is mixed in at 0.4.
        const float beam = std::max(0.0f, 1.0f - wedge / 0.35f) * (y <= 100 ? 1.0f : 0.3f);
        sky = Mix(sky, Hex("#ffe08a"), beam * 0.8f);
        // Columns 91 to 101 and rows 71 to 104 are painted over whatever the beam left there.
        if (std::fabs(fx) < 6 && y > 70 && y <= 104) sky = Hex("#7a2f3a");
        // A disc of radius 6 around (96, 68), drawn last so that it covers the column and the
        // beam.
        if (std::hypot(fx, fy + 32) < 6) sky = Hex("#fff4c8");
        return ZYL::MediaGen::Rgba{Byte(sky.r), Byte(sky.g), Byte(sky.b), 255};
    };
    // Rounded corners through the alpha stream.
    pictures.alpha = [&](uint32_t, uint32_t x, uint32_t y) {
        // Clamping to the inset rectangle [12, 179] x [12, 131] gives distance zero for most
        // pixels. Only corner pixels farther than 12 from the clamped point turn transparent. For
        // example, (0, 0) clamps to (12, 12), is about 16.97 away, and gets alpha 0.
        const float cx = std::clamp(float(x), 12.0f, width - 13.0f),
                    cy = std::clamp(float(y), 12.0f, height - 13.0f);
        return uint8_t(std::hypot(x - cx, y - cy) <= 12.0f ? 255 : 0);
    };
    // The list is cleared first so that it holds exactly frames 0, 25 and 50. The alpha stream
    // copies the same list.
    pictures.colourKeyframes.clear();
    for (unsigned f = 0; f < frames; f += 25)
        pictures.colourKeyframes.push_back(f);
    pictures.alphaKeyframes = pictures.colourKeyframes;
    try {
        const Bytes video = BuildVideoContainer(EncodeVideo(pictures));
        return WriteBytes(path, std::string(video.begin(), video.end()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demo_generator: %s: %s\n", path.c_str(), error.what());
        return false;
    }
}

} // namespace Demo

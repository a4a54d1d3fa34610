// What both decoders share: the widening to 44100 Hz stereo, seeking in output values, and
// picking the decoder kind from a stream's first bytes.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "Engine/Foundation/Core/Log.h"

#include <SDL2/SDL_rwops.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ZYL::SoundSystem {

void SoundDecoder::Seek(uint32_t position) {
    if (position >= length) return;
    if (position == outputPosition) return;
    SeekFrame(position / FrameValues());
    partialIndex = FrameValues();
    const uint32_t within = position % FrameValues();
    if (within != 0 && LoadPartialFrame()) partialIndex = within;
    outputPosition = position;
}

uint32_t SoundDecoder::Read(int16_t* buffer, uint32_t count) {
    if (!buffer || channels == 0) return 0;
    // Never past the length, whatever a damaged file's pages hold beyond it.
    if (outputPosition >= length) return 0;
    count = uint32_t(std::min<uint64_t>(count, length - outputPosition));
    const uint32_t frameValues = FrameValues();
    uint32_t written = 0;
    while (written < count && !HasFailed()) {
        if (partialIndex < frameValues) {
            // The rest of a frame that a seek or an earlier read split.
            const uint32_t n = std::min(frameValues - partialIndex, count - written);
            for (uint32_t k = 0; k < n; ++k, ++partialIndex)
                buffer[written++] = (partialIndex & 1) ? partialRight : partialLeft;
            continue;
        }
        const uint32_t wholeFrames = (count - written) / frameValues;
        if (wholeFrames == 0) {
            if (!LoadPartialFrame()) break;
            continue;
        }
        // Read the source frames to the front of the free part, then widen in place from the
        // last frame backwards: a widened frame never lies before its source values.
        int16_t* region = buffer + written;
        const uint32_t got = ReadFrames(region, wholeFrames);
        if (frameValues != channels) {
            for (uint32_t f = got; f-- > 0;) {
                const int16_t left = region[f * channels];
                const int16_t right = channels == 2 ? region[f * channels + 1] : left;
                int16_t* out = region + f * frameValues;
                for (uint32_t k = 0; k < frameValues; k += 2) {
                    out[k] = left;
                    out[k + 1] = right;
                }
            }
        }
        written += got * frameValues;
        if (got < wholeFrames) break;
    }
    outputPosition += written;
    return written;
}

bool SoundDecoder::LoadPartialFrame() {
    int16_t frame[2] = {0, 0};
    if (ReadFrames(frame, 1) != 1) return false;
    partialLeft = frame[0];
    partialRight = channels == 2 ? frame[1] : frame[0];
    partialIndex = 0;
    return true;
}

bool SoundDecoder::SetFormat(uint32_t rate, uint32_t channelCount, uint64_t sourceFrames,
                             const std::string& fileName) {
    if (channelCount != 1 && channelCount != 2) {
        Fail(FormatPrintf("Sound file {%s} has %u channels; only mono and stereo can be played",
                          fileName.c_str(), channelCount),
             false);
        return false;
    }
    if (rate == 0 || rate > kOutputRate) {
        Fail(FormatPrintf("Sound file {%s} has the sample rate %u Hz; at most 44100 Hz can be played",
                          fileName.c_str(), rate),
             false);
        return false;
    }
    channels = channelCount;
    frameRepeat = kOutputRate / rate;
    const uint64_t total = sourceFrames * frameRepeat * 2;
    if (sourceFrames > std::numeric_limits<uint32_t>::max() || total > std::numeric_limits<uint32_t>::max()) {
        Fail(FormatPrintf("Sound file {%s} is too long to be played", fileName.c_str()), false);
        return false;
    }
    length = static_cast<uint32_t>(total);
    outputPosition = 0;
    partialIndex = FrameValues();
    return true;
}

void SoundDecoder::Fail(std::string text, bool fatal) {
    if (HasFailed()) return; // the first failure is the one worth reporting
    failure.text = std::move(text);
    failure.fatal = fatal;
}

bool SoundDecoder::TakeStream(SDL_RWops* source, const std::string& fileName) {
    Close();
    stream = source;
    outputPosition = 0;
    partialIndex = FrameValues();
    failure = {};
    length = 0;
    if (stream) return true;
    Fail(FormatPrintf("Sound file {%s} could not be read", fileName.c_str()), false);
    return false;
}

void SoundDecoder::ReleaseStream() {
    if (stream) SDL_RWclose(stream);
    stream = nullptr;
}

SoundDecoder* NewDecoderFor(SDL_RWops* stream) {
    if (!stream) return nullptr;
    char magic[4] = {};
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    const bool read = SDL_RWread(stream, magic, 1, 4) == 4;
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    if (!read) return nullptr;
    if (std::memcmp(magic, "OggS", 4) == 0) return new OggDecoder;
    if (std::memcmp(magic, "RIFF", 4) == 0) return new WAVDecoder;
    return nullptr;
}

} // namespace ZYL::SoundSystem

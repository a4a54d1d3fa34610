// What both decoders share: the widening or conversion to 44100 Hz stereo, seeking in output
// values, and picking the decoder kind from a stream's first bytes.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "Engine/Foundation/Core/Log.h"

#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_error.h>
#include <SDL2/SDL_rwops.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace ZYL::SoundSystem {

namespace {

constexpr uint32_t kOutputFrameBytes = 4; // one stereo frame of 16-bit values

} // namespace

SoundDecoder::~SoundDecoder() {
    if (converter) SDL_FreeAudioStream(converter);
}

void SoundDecoder::Seek(uint32_t position) {
    if (position >= length) return;
    if (converter) {
        // Before every block the converter checks where the reader stands.
        if (position != outputPosition) SeekConverted(position);
        return;
    }
    // The reader may stand elsewhere than the counters say (a chained Ogg file stands at its
    // last link after opening), so its own position decides.
    if (position == outputPosition && TellFrame() == ExpectedSourceFrame()) return;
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
        const uint32_t got = ProduceFrames(buffer + written, wholeFrames);
        written += got * frameValues;
        if (got < wholeFrames) break;
    }
    outputPosition += written;
    return written;
}

uint32_t SoundDecoder::ProduceFrames(int16_t* out, uint32_t frames) {
    return converter ? ConvertFrames(out, frames) : WidenFrames(out, frames);
}

uint32_t SoundDecoder::WidenFrames(int16_t* region, uint32_t frames) {
    // Read the source frames to the front of the region, then widen in place from the last
    // frame backwards: a widened frame never lies before its source values.
    const uint32_t frameValues = FrameValues();
    const uint32_t got = ReadFrames(region, frames);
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
    return got;
}

bool SoundDecoder::LoadPartialFrame() {
    int16_t frame[2] = {0, 0};
    if (converter) {
        if (ConvertFrames(frame, 1) != 1) return false;
    } else if (ReadFrames(frame, 1) != 1) {
        return false;
    } else if (channels == 1) {
        frame[1] = frame[0];
    }
    partialLeft = frame[0];
    partialRight = frame[1];
    partialIndex = 0;
    return true;
}

uint64_t SoundDecoder::ExpectedSourceFrame() const {
    return outputPosition / FrameValues() + (partialIndex < FrameValues() ? 1 : 0);
}

bool SoundDecoder::StartConverter(uint32_t rate, const std::string& fileName) {
    converter = SDL_NewAudioStream(AUDIO_S16SYS, uint8_t(channels), int(rate), AUDIO_S16SYS, 2, int(kOutputRate));
    if (!converter) {
        Fail(FormatPrintf("Sound file {%s} cannot be converted from %u Hz: %s", fileName.c_str(), rate,
                          SDL_GetError()),
             false);
        return false;
    }
    // Whole periods of the rate ratio, so every block gives a whole number of output frames;
    // and more than twice the filter's reach (512 output frames either side, in source frames),
    // so the block after a restart sees only real neighbours.
    const uint32_t period = rate / std::gcd(rate, kOutputRate);
    const uint64_t reach = uint64_t(512) * std::max(rate, kOutputRate) / kOutputRate + 1;
    const uint64_t minimum = std::max<uint64_t>(4096, 4 * reach);
    blockFrames = uint32_t((minimum + period - 1) / period * period);
    blockBuffer.assign(size_t(blockFrames) * channels, 0);

    // What the stream gives for the first block after a restart and for every later one,
    // measured on silence: the counts depend on the block size alone.
    const auto putBlock = [this] {
        return SDL_AudioStreamPut(converter, blockBuffer.data(), int(blockBuffer.size() * 2)) == 0;
    };
    uint32_t given[2] = {0, 0};
    if (putBlock()) {
        given[0] = uint32_t(SDL_AudioStreamAvailable(converter)) / kOutputFrameBytes;
        std::vector<int16_t> drained(size_t(given[0]) * 2);
        SDL_AudioStreamGet(converter, drained.data(), int(drained.size() * 2));
        if (putBlock()) given[1] = uint32_t(SDL_AudioStreamAvailable(converter)) / kOutputFrameBytes;
    }
    firstBlockOutput = given[0];
    blockOutput = given[1];
    if (firstBlockOutput == 0 || blockOutput == 0) {
        Fail(FormatPrintf("Sound file {%s} cannot be converted from %u Hz", fileName.c_str(), rate), false);
        return false;
    }
    RestartConverterAt(0);
    return true;
}

void SoundDecoder::RestartConverterAt(uint64_t block) {
    SDL_AudioStreamClear(converter);
    nextBlock = block;
    silentBlocksPut = 0;
}

bool SoundDecoder::PutNextBlock() {
    const uint64_t start = nextBlock * blockFrames;
    if (start < sourceFrames) {
        if (TellFrame() != start) SeekFrame(start);
        const uint32_t wanted = uint32_t(std::min<uint64_t>(blockFrames, sourceFrames - start));
        const uint32_t got = ReadFrames(blockBuffer.data(), wanted);
        // The last block, or a file shorter than its header says, is filled up with silence.
        std::fill(blockBuffer.begin() + ptrdiff_t(got) * channels, blockBuffer.end(), int16_t(0));
        ++nextBlock;
    } else {
        // One block of silence pushes out what the stream still holds back of the sound's end.
        if (silentBlocksPut > 0) return false;
        std::fill(blockBuffer.begin(), blockBuffer.end(), int16_t(0));
        ++silentBlocksPut;
    }
    return SDL_AudioStreamPut(converter, blockBuffer.data(), int(blockBuffer.size() * 2)) == 0;
}

uint32_t SoundDecoder::ConvertFrames(int16_t* out, uint32_t frames) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t available = uint32_t(SDL_AudioStreamAvailable(converter)) / kOutputFrameBytes;
        if (available > 0) {
            const uint32_t n = std::min(available, frames - done);
            const int got = SDL_AudioStreamGet(converter, out + size_t(done) * 2, int(n * kOutputFrameBytes));
            if (got <= 0) break;
            done += uint32_t(got) / kOutputFrameBytes;
            continue;
        }
        if (HasFailed()) break;
        if (!PutNextBlock()) {
            // Past what the stream gives: silence up to the length the caller keeps to.
            std::fill(out + size_t(done) * 2, out + size_t(frames) * 2, int16_t(0));
            done = frames;
        }
    }
    return done;
}

void SoundDecoder::SeekConverted(uint32_t position) {
    // Restart at the latest block whose later output lies at or before the target, then drop
    // the output up to the target.
    const uint64_t frame = position / 2;
    uint64_t block = 0;
    if (frame >= uint64_t(firstBlockOutput) + blockOutput) block = (frame - firstBlockOutput) / blockOutput;
    RestartConverterAt(block);
    uint64_t skip = frame - block * blockOutput;
    int16_t dropped[2048];
    while (skip > 0 && !HasFailed()) {
        const uint32_t n = uint32_t(std::min<uint64_t>(skip, std::size(dropped) / 2));
        if (ConvertFrames(dropped, n) != n) break;
        skip -= n;
    }
    partialIndex = FrameValues();
    if (position % 2 != 0 && LoadPartialFrame()) partialIndex = 1;
    outputPosition = position;
}

bool SoundDecoder::SetFormat(uint32_t rate, uint32_t channelCount, uint64_t frameCount,
                             const std::string& fileName) {
    if (channelCount != 1 && channelCount != 2) {
        Fail(FormatPrintf("Sound file {%s} has %u channels; only mono and stereo can be played",
                          fileName.c_str(), channelCount),
             false);
        return false;
    }
    // Divisors of 44100 are widened exactly by repetition; other rates are converted.
    const bool divides = rate != 0 && kOutputRate % rate == 0;
    if (!divides && (rate < kLowestConvertedRate || rate > kHighestConvertedRate)) {
        Fail(FormatPrintf("Sound file {%s} has the sample rate %u Hz; rates from %u to %u Hz can be played",
                          fileName.c_str(), rate, kLowestConvertedRate, kHighestConvertedRate),
             false);
        return false;
    }
    channels = channelCount;
    frameRepeat = divides ? kOutputRate / rate : 1;
    // Converted sounds last as long as the file: its frames at 44100 Hz, rounded to the nearest.
    const uint64_t total = divides ? frameCount * frameRepeat * 2
                                   : (frameCount * kOutputRate + rate / 2) / rate * 2;
    if (frameCount > std::numeric_limits<uint32_t>::max() || total > std::numeric_limits<uint32_t>::max()) {
        Fail(FormatPrintf("Sound file {%s} is too long to be played", fileName.c_str()), false);
        return false;
    }
    length = static_cast<uint32_t>(total);
    sourceFrames = frameCount;
    outputPosition = 0;
    partialIndex = FrameValues();
    if (!divides && !StartConverter(rate, fileName)) return false;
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
    frameRepeat = 1;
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
    if (converter) SDL_FreeAudioStream(converter);
    converter = nullptr;
    blockBuffer.clear();
    blockBuffer.shrink_to_fit();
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

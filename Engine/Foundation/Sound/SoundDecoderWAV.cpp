// RIFF WAVE files with 16-bit PCM samples, read straight from the stream.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "Engine/Foundation/Core/Log.h"

#include <SDL2/SDL_endian.h>
#include <SDL2/SDL_rwops.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ZYL::SoundSystem {

namespace {

// True only when every one of the size bytes arrived; a short read counts as failure.
bool ReadExact(SDL_RWops* stream, void* out, size_t size) {
    return SDL_RWread(stream, out, 1, size) == size;
}

bool ReadLE16(SDL_RWops* stream, uint16_t& out) {
    uint8_t b[2];
    if (!ReadExact(stream, b, 2)) return false;
    // Builds the value byte by byte, so the result does not depend on the host's byte order.
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadLE32(SDL_RWops* stream, uint32_t& out) {
    uint8_t b[4];
    if (!ReadExact(stream, b, 4)) return false;
    out = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

// RIFF pads every chunk to an even size.
int64_t PaddedSize(uint32_t size) {
    // Example: a 17-byte chunk occupies 18 bytes, a 16-byte chunk 16.
    return int64_t(size) + (size & 1);
}

} // namespace

WAVDecoder::~WAVDecoder() {
    Close();
}

bool WAVDecoder::Open(SDL_RWops* source, const std::string& fileName) {
    // Cleared before anything can fail, so a failed open leaves 0, which TellFrame and SeekFrame
    // compute from.
    dataOffset = 0;
    if (!TakeStream(source, fileName)) return false;

    // Chunks come in any order up to "data": tools put LIST, JUNK or bext before "fmt ".
    char chunkId[4] = {};
    uint32_t chunkSize = 0;
    uint16_t formatTag = 0, channelCount = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t rate = 0, byteRate = 0, dataSize = 0;
    bool formatRead = false, dataFound = false;
    int64_t skip = 0;
    // Offset 12 passes the RIFF id, the size and the form type; none of them is examined here.
    if (SDL_RWseek(stream, 12, RW_SEEK_SET) == 12) {
        for (;;) {
            // skip holds the part of the previous chunk not yet read.
            if (skip > 0 && SDL_RWseek(stream, skip, RW_SEEK_CUR) < 0) break;
            if (!ReadExact(stream, chunkId, 4) || !ReadLE32(stream, chunkSize)) break;
            if (std::memcmp(chunkId, "data", 4) == 0) {
                dataFound = true;
                dataSize = chunkSize;
                // The samples start right after the "data" header, where the stream now stands.
                dataOffset = SDL_RWtell(stream);
                break;
            }
            skip = PaddedSize(chunkSize);
            // Chunks other than "fmt ", and any "fmt " after the first, are skipped whole.
            if (std::memcmp(chunkId, "fmt ", 4) != 0 || formatRead) continue;
            if (chunkSize < 16 || !ReadLE16(stream, formatTag) || !ReadLE16(stream, channelCount) ||
                !ReadLE32(stream, rate) || !ReadLE32(stream, byteRate) || !ReadLE16(stream, blockAlign) ||
                !ReadLE16(stream, bitsPerSample))
                break;
            formatRead = true;
            // 16 bytes of the chunk were consumed; the rest is skipped. An 18-byte format chunk
            // leaves 2 bytes to skip.
            skip -= 16;
        }
    }
    // The scan stops at "data", so a file whose format chunk comes after its data is reported as
    // having no format chunk.
    if (!formatRead) {
        Fail(FormatPrintf("Sound file {%s} has no format chunk", fileName.c_str()), false);
        return false;
    }
    if (bitsPerSample != 16) {
        Fail(FormatPrintf("Sound file {%s} holds %u-bit samples; only 16-bit samples can be played",
                          fileName.c_str(), unsigned(bitsPerSample)),
             false);
        return false;
    }
    if (!dataFound || dataOffset <= 0) {
        Fail(FormatPrintf("Sound file {%s} has no \"data\" chunk", fileName.c_str()), false);
        return false;
    }

    // A truncated file plays what it holds.
    const int64_t fileSize = SDL_RWsize(stream);
    // Example: a data size of 1000000 in a 500044-byte file with dataOffset 44 is cut to 500000.
    // An unknown size (-1) leaves the value as it was.
    if (fileSize >= dataOffset) dataSize = uint32_t(std::min<int64_t>(dataSize, fileSize - dataOffset));

    // Two bytes per value per channel; a channel count of 0 gives 0 frames, and SetFormat decides
    // what follows.
    const uint64_t frames = channelCount ? dataSize / 2 / channelCount : 0;
    return SetFormat(rate, channelCount, frames, fileName);
}

void WAVDecoder::Close() {
    ReleaseStream();
}

uint32_t WAVDecoder::ReadFrames(int16_t* out, uint32_t frames) {
    if (!stream || frames == 0) return 0;
    const size_t frameBytes = size_t(channels) * 2;
    const size_t wanted = size_t(frames) * frameBytes;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    size_t got = 0;
    // SDL_RWread may return fewer bytes than asked, so reading goes on until a read returns 0.
    while (got < wanted) {
        const size_t n = SDL_RWread(stream, bytes + got, 1, wanted - got);
        if (n == 0) break;
        got += n;
    }
    // Keep the stream on a frame boundary when the file ends inside a frame.
    if (got % frameBytes != 0) SDL_RWseek(stream, -int64_t(got % frameBytes), RW_SEEK_CUR);
    const uint32_t framesRead = uint32_t(got / frameBytes);
    // Converts each value from little-endian to host order; on little-endian hosts this changes
    // nothing.
    for (uint32_t i = 0; i < framesRead * channels; ++i)
        out[i] = int16_t(SDL_SwapLE16(uint16_t(out[i])));
    return framesRead;
}

void WAVDecoder::SeekFrame(uint64_t frame) {
    // Byte offset is dataOffset plus frame × channels × 2; a failed seek is not reported.
    if (stream) SDL_RWseek(stream, dataOffset + int64_t(frame * channels * 2), RW_SEEK_SET);
}

uint64_t WAVDecoder::TellFrame() {
    const int64_t at = stream && channels ? SDL_RWtell(stream) : -1;
    // The maximum value means unknown: no stream, no channels, or a position before the data,
    // including SDL's -1.
    if (at < dataOffset) return std::numeric_limits<uint64_t>::max();
    return uint64_t(at - dataOffset) / (channels * 2);
}

} // namespace ZYL::SoundSystem

// Ogg Vorbis files through libvorbisfile, reading the SDL stream through callbacks.
#include "Engine/Foundation/Sound/SoundDecoder.h"

#include "Engine/Foundation/Core/Log.h"

#include <SDL2/SDL_rwops.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <limits>

namespace ZYL::SoundSystem {

struct OggDecoder::VorbisState {
    OggVorbis_File file;
};

namespace {

// Follows libvorbisfile's fread-like contract: returns the number of whole items of size bytes
// read, 0 at the end of the stream or on a read error.
size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
    return SDL_RWread(static_cast<SDL_RWops*>(source), out, size, count);
}

// SDL's negative-on-error result becomes -1 and success becomes 0, as libvorbisfile expects;
// whence passes through unchanged, since SDL's seek constants share stdio's values.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
    return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
}

// The stream stays open: Close releases it.
int CloseCallback(void* source) {
    // Rewinds instead of closing, so ov_clear in Close leaves the SDL stream for ReleaseStream to
    // close.
    SDL_RWseek(static_cast<SDL_RWops*>(source), 0, RW_SEEK_SET);
    return 0;
}

// Reads the position as a seek of 0 from the current point; SDL's -1 on failure passes through as
// the error value.
long TellCallback(void* source) {
    return long(SDL_RWseek(static_cast<SDL_RWops*>(source), 0, RW_SEEK_CUR));
}

// Null for codes without a known text, which makes Open fall back to a non-fatal message that
// carries the number.
const char* OpenErrorText(int code) {
    switch (code) {
    case OV_EREAD:
        return "OGG Decoding - A read from media returned an error.";
    case OV_EFAULT:
        return "OGG Decoding - Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_ENOTVORBIS:
        return "OGG Decoding - Bitstream does not contain any Vorbis data.";
    case OV_EBADHEADER:
        return "OGG Decoding - Invalid Vorbis bitstream header.";
    case OV_EVERSION:
        return "OGG Decoding - Vorbis version mismatch.";
    default:
        return nullptr;
    }
}

// Null for other codes, which makes ReadFrames build a generic fatal text with the number instead.
const char* ReadErrorText(long code) {
    switch (code) {
    case OV_HOLE:
        return "[OGG] There was an interruption in the data.";
    case OV_EINVAL:
        return "[OGG] The file headers couldn't be read or are corrupt, or that the initial open call for vf "
               "failed.";
    case OV_EBADLINK:
        return "[OGG] An invalid stream section was supplied to libvorbisfile, or the requested link is "
               "corrupt.";
    default:
        return nullptr;
    }
}

} // namespace

// The state is allocated once for the decoder's whole life and reset by value at every Open, so
// reopening never allocates again.
OggDecoder::OggDecoder() : vorbis(new VorbisState{}) {}

// Close runs first so ov_clear still has the allocated state to work on.
OggDecoder::~OggDecoder() {
    Close();
    delete vorbis;
}

// Order matters: TakeStream closes any previous file (ov_clear included), the state is reset, the
// headers are tested and opened, and only then is the format checked.
bool OggDecoder::Open(SDL_RWops* source, const std::string& fileName) {
    if (!TakeStream(source, fileName)) return false;
    *vorbis = VorbisState{};

    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    // ov_test_callbacks only reads and checks the headers; ov_test_open finishes the open and runs
    // only after the test returned 0.
    int result = ov_test_callbacks(stream, &vorbis->file, nullptr, 0, callbacks);
    if (result == 0) result = ov_test_open(&vorbis->file);
    if (result < 0) {
        // libvorbisfile has already cleared its state.
        if (const char* text = OpenErrorText(result))
            Fail(text, true);
        else
            Fail(FormatPrintf("Sound file {%s} could not be opened as Ogg Vorbis (error %i)",
                              fileName.c_str(), result),
                 false);
        return false;
    }
    // Set before the length and format checks, so Close still calls ov_clear when one of them
    // fails.
    vorbisOpen = true;

    const vorbis_info* info = ov_info(&vorbis->file, 0);
    // Link -1 asks for the total over every link of a chained file.
    const ogg_int64_t frames = ov_pcm_total(&vorbis->file, -1);
    if (!info || frames < 0) {
        Fail(FormatPrintf("Sound file {%s} has no length", fileName.c_str()), false);
        return false;
    }
    // A non-positive rate or channel count is passed as 0, which leaves the refusal to SetFormat.
    if (!SetFormat(info->rate > 0 ? uint32_t(info->rate) : 0, info->channels > 0 ? uint32_t(info->channels) : 0,
                   uint64_t(frames), fileName))
        return false;
    // Opening a chained file leaves the library in a later link; a read must start at the first.
    SeekFrame(0);
    return true;
}

void OggDecoder::Close() {
    if (!stream) return;
    if (vorbisOpen) ov_clear(&vorbis->file);
    vorbisOpen = false;
    ReleaseStream();
}

uint32_t OggDecoder::ReadFrames(int16_t* out, uint32_t frames) {
    if (!vorbisOpen || frames == 0) return 0;
    const size_t frameBytes = size_t(channels) * 2;
    const size_t wanted = size_t(frames) * frameBytes;
    char* bytes = reinterpret_cast<char*>(out);
    size_t got = 0;
    while (got < wanted) {
        int section = 0;
        // ov_read takes an int length, so one request is capped at INT_MAX bytes.
        const int ask = int(std::min<size_t>(wanted - got, INT_MAX));
        // Arguments 0, 2, 1 ask for little-endian, 16-bit, signed values. ov_read returns at most
        // about one packet per call, so the loop keeps asking until the frames are filled or the
        // stream ends.
        const long n = ov_read(&vorbis->file, bytes + got, ask, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            // Stop at the failing block; the caller decides how the failure is reported.
            if (const char* text = ReadErrorText(n))
                Fail(text, true);
            else
                Fail(FormatPrintf("[OGG] Decoding failed (error %li).", n), true);
            break;
        }
        got += size_t(n);
    }
    // Whole frames only: for stereo a frame is 4 bytes, so 4096 bytes give 1024 frames.
    return uint32_t(got / frameBytes);
}

void OggDecoder::SeekFrame(uint64_t frame) {
    if (!vorbisOpen) return;
    // The seek is skipped when ov_pcm_tell already reports the wanted frame.
    if (ov_pcm_tell(&vorbis->file) != ogg_int64_t(frame)) ov_pcm_seek(&vorbis->file, ogg_int64_t(frame));
}

uint64_t OggDecoder::TellFrame() {
    // The maximum value means the position is unknown: no open file or a failing tell.
    if (!vorbisOpen) return std::numeric_limits<uint64_t>::max();
    const ogg_int64_t at = ov_pcm_tell(&vorbis->file);
    return at < 0 ? std::numeric_limits<uint64_t>::max() : uint64_t(at);
}

} // namespace ZYL::SoundSystem

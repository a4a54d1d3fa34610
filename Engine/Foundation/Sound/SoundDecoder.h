// Sound decoders: Ogg Vorbis and RIFF WAVE files turned into 16-bit stereo at 44100 Hz.
#pragma once

#include <cstdint>
#include <string>

struct SDL_RWops;

namespace ZYL::SoundSystem {

// The mixer's only format: signed 16-bit stereo at this rate, counted in 16-bit values.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kValuesPerSecond = kOutputRate * 2;

// A failure of Open or Read. Decoders never report by themselves, because they run on the
// audio thread as well; the caller reports on a thread where that is allowed.
struct DecoderFailure {
    std::string text;
    bool fatal = false; // a fatal error report; otherwise a warning
};

// Produces the whole sound as 16-bit stereo at 44100 Hz. Lower rates and mono are widened by
// repeating each source frame (44100 / rate) times, mono frames on both sides.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;

    // Takes ownership of the stream (Close releases it, also after a failed open). The file
    // name only appears in messages.
    virtual bool Open(SDL_RWops* stream, const std::string& fileName) = 0;
    // Position in output values; a position at or past the length leaves the decoder as it was.
    void Seek(uint32_t position);
    virtual void Close() = 0;
    // Writes up to count output values and returns how many were written; fewer at the end of
    // the sound or after a failure.
    uint32_t Read(int16_t* buffer, uint32_t count);

    uint32_t GetLength() const { return length; }
    // The source values written per source value: 44100 / rate, doubled for mono.
    uint32_t GetExpansionFactor() const { return frameRepeat * (channels == 1 ? 2 : 1); }
    uint32_t GetChannelCount() const { return channels; }
    bool HasFailed() const { return !failure.text.empty(); }
    const DecoderFailure& GetFailure() const { return failure; }
    void ClearFailure() { failure = {}; }

protected:
    // Reads up to frames source frames (channels values each, interleaved) into out.
    virtual uint32_t ReadFrames(int16_t* out, uint32_t frames) = 0;
    // Moves the source to the given frame.
    virtual void SeekFrame(uint64_t frame) = 0;

    // Checks the source format and sets the length; false (with the failure set) when the
    // sound cannot be played.
    bool SetFormat(uint32_t rate, uint32_t channelCount, uint64_t sourceFrames, const std::string& fileName);
    void Fail(std::string text, bool fatal);
    // The start of every Open: closes what was open, takes the new stream and clears position,
    // length and failure. False (with the failure set) when there is no stream.
    bool TakeStream(SDL_RWops* source, const std::string& fileName);
    // Closes the stream, if any.
    void ReleaseStream();

    SDL_RWops* stream = nullptr;
    uint32_t length = 0;
    uint32_t channels = 0;
    uint32_t frameRepeat = 1;
    DecoderFailure failure;

private:
    uint32_t FrameValues() const { return frameRepeat * 2; }
    bool LoadPartialFrame();

    // The output position the next Read produces, so that a seek to it costs nothing.
    uint64_t outputPosition = 0;
    // A source frame whose widened values were only partly written yet.
    int16_t partialLeft = 0;
    int16_t partialRight = 0;
    uint32_t partialIndex = 0; // next widened value of that frame; FrameValues() when none
};

class WAVDecoder : public SoundDecoder {
public:
    ~WAVDecoder() override;
    bool Open(SDL_RWops* stream, const std::string& fileName) override;
    void Close() override;

protected:
    uint32_t ReadFrames(int16_t* out, uint32_t frames) override;
    void SeekFrame(uint64_t frame) override;

private:
    int64_t dataOffset = 0;
};

class OggDecoder : public SoundDecoder {
public:
    OggDecoder();
    ~OggDecoder() override;
    bool Open(SDL_RWops* stream, const std::string& fileName) override;
    void Close() override;

protected:
    uint32_t ReadFrames(int16_t* out, uint32_t frames) override;
    void SeekFrame(uint64_t frame) override;

private:
    struct VorbisState;
    VorbisState* vorbis;
    bool vorbisOpen = false;
};

// The decoder kind for a stream by its first four bytes ("OggS" or "RIFF"); null for any
// other. Leaves the stream at offset 0.
SoundDecoder* NewDecoderFor(SDL_RWops* stream);

} // namespace ZYL::SoundSystem

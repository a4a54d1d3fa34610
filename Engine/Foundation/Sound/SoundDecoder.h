// Sound decoders: Ogg Vorbis and RIFF WAVE files turned into 16-bit stereo at 44100 Hz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_RWops;
struct _SDL_AudioStream;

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

// The rates converted when they do not divide 44100; a file at any other such rate is refused.
constexpr uint32_t kLowestConvertedRate = 8000;
constexpr uint32_t kHighestConvertedRate = 192000;

// Produces the whole sound as 16-bit stereo at 44100 Hz. Rates that divide 44100 and mono are
// widened by repeating each source frame (44100 / rate) times, mono frames on both sides; any
// other rate goes through SDL's audio stream conversion, so it keeps its pitch.
class SoundDecoder {
public:
    virtual ~SoundDecoder();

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
    // The source values written per source value: 44100 / rate, doubled for mono (1 when the
    // rate is converted).
    uint32_t GetExpansionFactor() const {
        return converter ? 1 : frameRepeat * (channels == 1 ? 2 : 1);
    }
    uint32_t GetChannelCount() const { return channels; }
    bool IsConverted() const { return converter != nullptr; }
    bool HasFailed() const { return !failure.text.empty(); }
    const DecoderFailure& GetFailure() const { return failure; }
    void ClearFailure() { failure = {}; }

protected:
    // Reads up to frames source frames (channels values each, interleaved) into out.
    virtual uint32_t ReadFrames(int16_t* out, uint32_t frames) = 0;
    // Moves the source to the given frame.
    virtual void SeekFrame(uint64_t frame) = 0;
    // The source frame the next ReadFrames starts at, as the file's reader actually stands.
    virtual uint64_t TellFrame() = 0;

    // Checks the source format and sets the length; false (with the failure set) when the
    // sound cannot be played.
    bool SetFormat(uint32_t rate, uint32_t channelCount, uint64_t sourceFrames, const std::string& fileName);
    void Fail(std::string text, bool fatal);
    // The start of every Open: closes what was open, takes the new stream and clears position,
    // length and failure. False (with the failure set) when there is no stream.
    bool TakeStream(SDL_RWops* source, const std::string& fileName);
    // Closes the stream, if any, and frees the rate converter.
    void ReleaseStream();

    SDL_RWops* stream = nullptr;
    uint32_t length = 0;
    uint32_t channels = 0;
    uint32_t frameRepeat = 1;
    DecoderFailure failure;

private:
    uint32_t FrameValues() const { return frameRepeat * 2; }
    bool LoadPartialFrame();
    // Writes up to frames output units (FrameValues() values each) and returns how many.
    uint32_t ProduceFrames(int16_t* out, uint32_t frames);
    uint32_t WidenFrames(int16_t* out, uint32_t frames);
    // The source frame the next output unit comes from, as the decoder's own counters say.
    uint64_t ExpectedSourceFrame() const;

    // Rate conversion: source blocks of blockFrames go into the SDL stream one by one. After a
    // restart at block j the stream gives firstBlockOutput frames of its own, then exactly what a
    // run from the start gives from output frame firstBlockOutput + j x blockOutput on, so a seek
    // lands on the same values as a linear read.
    bool StartConverter(uint32_t rate, const std::string& fileName);
    void RestartConverterAt(uint64_t block);
    bool PutNextBlock();
    uint32_t ConvertFrames(int16_t* out, uint32_t frames);
    void SeekConverted(uint32_t position);

    _SDL_AudioStream* converter = nullptr;
    uint64_t sourceFrames = 0;
    uint32_t blockFrames = 0;
    uint32_t firstBlockOutput = 0;
    uint32_t blockOutput = 0;
    uint64_t nextBlock = 0;      // the block the next put takes
    uint32_t silentBlocksPut = 0; // blocks of silence put after the end, to push out the tail
    std::vector<int16_t> blockBuffer;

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
    uint64_t TellFrame() override;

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
    uint64_t TellFrame() override;

private:
    struct VorbisState;
    VorbisState* vorbis;
    bool vorbisOpen = false;
};

// The decoder kind for a stream by its first four bytes ("OggS" or "RIFF"); null for any
// other. Leaves the stream at offset 0.
SoundDecoder* NewDecoderFor(SDL_RWops* stream);

} // namespace ZYL::SoundSystem

// One playing instance of a sound: position, volume with its fade, pan and state flags.
#pragma once

#include <cstdint>
#include <vector>

namespace ZYL {

class SoundEngine;
class SoundGroup;
class SoundSource;

// Channel flag bits.
enum SoundChannelFlag : uint32_t {
    ChannelPlaying = 1,
    ChannelPaused = 2,
    ChannelLooping = 4,
    ChannelSuspended = 8,
    ChannelFading = 16,
    ChannelStopAfterFade = 32,
    ChannelPauseAfterFade = 64,
};

// A channel is mixed when it plays and is neither paused nor suspended (bit 0x80 is never set).
constexpr uint32_t kChannelMixMask = 0x8b;
constexpr bool IsMixedFlags(uint32_t flags) {
    return (flags & kChannelMixMask) == ChannelPlaying;
}

// Made only by SoundSource::Play and owned by its source. The mixer changes the channel on the
// audio thread, so every public call takes the audio-device lock (FadeTo expects it held).
class SoundChannel {
public:
    explicit SoundChannel(SoundSource* source);
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    void Stop(float fadeSeconds);
    void SetPaused(bool paused, float fadeSeconds);
    // The caller holds the audio-device lock.
    void FadeTo(float volume, float seconds);
    // Clamped to the sound: never before its start nor past its end.
    void Seek(double seconds);

    bool IsMixed() const;
    uint32_t GetFlags() const;
    uint32_t GetPosition() const;
    float GetVolume() const;
    float GetTargetVolume() const;
    float GetKeptVolume() const;
    int32_t GetFadeSteps() const;
    float GetPan() const;
    SoundSource* GetSource() const { return source; }
    SoundGroup* GetGroup() const { return group; }

    // Setters for restoring a saved state and for replaying a unique sound.
    void SetVolume(float value);
    void SetLooping(bool looping);
    // Sets the bits of mask to those of value.
    void SetFlagBits(uint32_t mask, uint32_t value);
    void SetFadeState(float target, float kept, int32_t steps);

private:
    friend class SoundEngine;
    friend class SoundSource;

    SoundEngine* Engine() const;
    void StopNow();
    // Makes this callback's count values available at samplePointer and moves on.
    void Fill(uint32_t count);
    // Advances the fade by one step and recomputes the gains.
    void Update(float groupVolume, float masterVolume);
    void CopySource(int16_t* out, uint32_t from, uint32_t count);

    uint32_t position = 0;
    int32_t fadeSteps = 0;
    uint32_t flags = ChannelPlaying;
    SoundSource* source;
    SoundGroup* group = nullptr;
    float pan = 0.0f;
    float volume = 1.0f;
    float targetVolume = 0.0f;
    float keptVolume = 0.0f;
    int32_t leftGain = 0;
    int32_t rightGain = 0;
    const int16_t* samplePointer = nullptr;
    std::vector<int16_t> ownBuffer;
};

} // namespace ZYL

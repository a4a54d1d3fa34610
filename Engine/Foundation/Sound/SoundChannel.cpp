// Channel control (stop, pause, fade, seek) and the per-callback fill and update the mixer runs.
#include "Engine/Foundation/Sound/SoundChannel.h"

#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Foundation/Sound/SoundSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ZYL {

namespace {
// e - 1, the divisor of the loudness curve.
constexpr double kLoudnessDivisor = 1.718281828459045;
} // namespace

// A new channel starts flagged as playing, at position 0 with volume 1.
SoundChannel::SoundChannel(SoundSource* source) : source(source) {}

// The lock keeps the mixer from reading this channel while it is stopped and unlinked from its
// group's list.
SoundChannel::~SoundChannel() {
    SoundEngine::Lock lock(Engine());
    StopNow();
    if (group) std::erase(group->channels, this);
    group = nullptr;
}

SoundEngine* SoundChannel::Engine() const {
    return source ? source->engine : nullptr;
}

// The position is kept. keptVolume remembers the level that was reached.
void SoundChannel::StopNow() {
    keptVolume = volume;
    flags &= ~uint32_t(ChannelPlaying | ChannelPaused | ChannelFading | ChannelStopAfterFade |
                       ChannelPauseAfterFade);
}

// keptVolume records the level from before the fade. ChannelStopAfterFade makes the end of the
// fade call StopNow.
void SoundChannel::Stop(float fadeSeconds) {
    SoundEngine::Lock lock(Engine());
    if (fadeSeconds > 0.0f) {
        keptVolume = volume;
        flags |= ChannelStopAfterFade;
        FadeTo(0.0f, fadeSeconds);
    } else {
        StopNow();
    }
}

// At 0.5 s there are 44100 values, still 44100 once made even, and (44100 + 2046) / 2048 = 22
// steps. A duration of zero or less applies the volume at once and completes any pending pause or
// stop.
void SoundChannel::FadeTo(float newVolume, float seconds) {
    if (seconds > 0.0f) {
        targetVolume = std::max(newVolume, 0.0f);
        // Whole 2048-value blocks, rounded up; the fade advances one step per callback.
        const double values =
            std::min(double(seconds) * 2.0 * 44100.0, double(std::numeric_limits<int32_t>::max()));
        const int32_t even = int32_t(values) & ~1;
        fadeSteps = int32_t((int64_t(even) + 2046) / 2048);
        flags |= ChannelFading;
        return;
    }
    volume = std::max(newVolume, 0.0f);
    // The pending pause or stop bits are acted on before the next line clears them.
    if (flags & ChannelPauseAfterFade) flags |= ChannelPaused;
    if (flags & ChannelStopAfterFade) StopNow();
    flags &= ~uint32_t(ChannelFading | ChannelStopAfterFade | ChannelPauseAfterFade);
}

// Does nothing for a channel that is not playing. Resuming fades back to keptVolume, the level
// saved when the pause began.
void SoundChannel::SetPaused(bool paused, float fadeSeconds) {
    SoundEngine::Lock lock(Engine());
    if (!(flags & ChannelPlaying)) return;
    // A pause still fading out counts as paused, so pausing twice keeps the volume to return
    // to and resuming during the fade-out cancels it.
    const bool pausedNow = (flags & (ChannelPaused | ChannelPauseAfterFade)) != 0;
    if (pausedNow == paused) return;
    if (paused) {
        keptVolume = volume;
        flags |= ChannelPauseAfterFade;
        FadeTo(0.0f, fadeSeconds);
    } else {
        flags &= ~uint32_t(ChannelPaused | ChannelPauseAfterFade);
        FadeTo(keptVolume, fadeSeconds);
    }
}

void SoundChannel::Seek(double seconds) {
    SoundEngine::Lock lock(Engine());
    const uint32_t end = source ? source->length : 0;
    const double values = seconds * 2.0 * 44100.0;
    uint32_t target = 0;
    if (values >= double(end))
        target = end;
    else if (values > 0.0) // also false for NaN
        target = uint32_t(values);
    // The position is rounded down to even so that it stays on a stereo frame's left value. For
    // example, 1.5 s gives 132300.
    position = target & ~1u;
}

// This goes through GetFlags, so the flags are read under the lock.
bool SoundChannel::IsMixed() const {
    return IsMixedFlags(GetFlags());
}

uint32_t SoundChannel::GetFlags() const {
    SoundEngine::Lock lock(Engine());
    return flags;
}

uint32_t SoundChannel::GetPosition() const {
    SoundEngine::Lock lock(Engine());
    return position;
}

float SoundChannel::GetVolume() const {
    SoundEngine::Lock lock(Engine());
    return volume;
}

float SoundChannel::GetTargetVolume() const {
    SoundEngine::Lock lock(Engine());
    return targetVolume;
}

float SoundChannel::GetKeptVolume() const {
    SoundEngine::Lock lock(Engine());
    return keptVolume;
}

int32_t SoundChannel::GetFadeSteps() const {
    SoundEngine::Lock lock(Engine());
    return fadeSteps;
}

float SoundChannel::GetPan() const {
    SoundEngine::Lock lock(Engine());
    return pan;
}

void SoundChannel::SetVolume(float value) {
    SoundEngine::Lock lock(Engine());
    volume = std::max(value, 0.0f);
}

void SoundChannel::SetLooping(bool looping) {
    SetFlagBits(ChannelLooping, looping ? uint32_t(ChannelLooping) : 0u);
}

void SoundChannel::SetFlagBits(uint32_t mask, uint32_t value) {
    SoundEngine::Lock lock(Engine());
    flags = (flags & ~mask) | (value & mask);
}

// Only the values are set; the flags are left alone. Update runs the fade only if ChannelFading is
// also set, for example through SetFlagBits. Negative steps become 0.
void SoundChannel::SetFadeState(float target, float kept, int32_t steps) {
    SoundEngine::Lock lock(Engine());
    targetVolume = target;
    keptVolume = kept;
    fadeSteps = std::max(steps, 0);
}

// The caller keeps from + count within the sound's length. Decoded sounds are copied from their
// samples, and streamed sounds seek the decoder and read from it.
void SoundChannel::CopySource(int16_t* out, uint32_t from, uint32_t count) {
    if (count == 0) return;
    SoundSystem::SoundDecoder* decoder = source->decoder.get();
    if (!source->streams) {
        std::memcpy(out, source->samples.data() + from, size_t(count) * sizeof(int16_t));
        return;
    }
    uint32_t got = 0;
    if (decoder && !decoder->HasFailed()) {
        decoder->Seek(from);
        got = decoder->Read(out, count);
    }
    // A short read leaves silence rather than the last callback's values.
    if (got < count) std::memset(out + got, 0, size_t(count - got) * sizeof(int16_t));
}

// Runs once per callback. samplePointer ends up pointing either straight into the source's
// samples, with no copy, or at ownBuffer.
void SoundChannel::Fill(uint32_t count) {
    const uint32_t length = source->length;
    const bool looping = (flags & ChannelLooping) != 0;
    // A channel that has reached the end stops, but still gives this callback's values.
    if ((!looping && position >= length) || length == 0) flags &= ~uint32_t(ChannelPlaying);
    position = std::min(position, length);

    // rest is the number of values past the end. For length 1000, position 900 and count 256, rest
    // is 156: 100 values are copied from position 900, and a looping sound then copies 156 from 0
    // and ends at position 156.
    const int64_t rest = int64_t(position) + count - length;
    // A decoded sound that does not reach its end is read in place, without copying.
    if (!source->streams && rest <= 0) {
        samplePointer = source->samples.data() + position;
        position += count;
        return;
    }

    // ownBuffer keeps its capacity between callbacks, so it only reallocates when count grows.
    ownBuffer.resize(count);
    int16_t* out = ownBuffer.data();
    samplePointer = out;
    if (rest <= 0) {
        CopySource(out, position, count);
        position += count;
    } else {
        // The end falls inside this callback: a loop starts again from the first value, as
        // often as needed when the sound is shorter than the buffer.
        const uint32_t head = length - position;
        CopySource(out, position, head);
        uint32_t filled = head;
        uint32_t next = length;
        while (filled < count) {
            // With length 100 and count 256 at position 0, a loop copies 100 and then 56, and ends
            // at position 56.
            const uint32_t n = std::min(count - filled, length);
            if (looping && length > 0) {
                CopySource(out + filled, 0, n);
                next = n;
            } else {
                // A sound that does not loop is padded with silence and left at its end, so the
                // next callback clears ChannelPlaying.
                std::memset(out + filled, 0, size_t(count - filled) * sizeof(int16_t));
                next = length;
                break;
            }
            filled += n;
        }
        position = next;
    }

    SoundSystem::SoundDecoder* decoder = source->decoder.get();
    if (source->streams && decoder && decoder->HasFailed()) {
        // The stream is broken: this channel ends in silence and the main thread reports it.
        std::fill(ownBuffer.begin(), ownBuffer.end(), int16_t(0));
        StopNow();
        Engine()->ReportFailure(decoder->GetFailure());
    }
}

// Each fade step moves volume by 1/fadeSteps of the remaining distance. From 1 towards 0 in 4
// steps it goes 0.75, 0.5, 0.25, 0, and the next callback, with fadeSteps at 0, finishes the fade.
void SoundChannel::Update(float groupVolume, float masterVolume) {
    if (flags & ChannelFading) {
        if (fadeSteps <= 0) {
            volume = std::max(targetVolume, 0.0f);
            if (flags & ChannelPauseAfterFade) flags |= ChannelPaused;
            if (flags & ChannelStopAfterFade) StopNow();
            flags &= ~uint32_t(ChannelFading | ChannelStopAfterFade | ChannelPauseAfterFade);
        } else {
            volume = std::max(volume + (targetVolume - volume) / float(fadeSteps), 0.0f);
            --fadeSteps;
        }
    }

    // Positive pan lowers the left side and negative pan lowers the right, each by the pan's size.
    float left = 1.0f, right = 1.0f;
    if (pan > 0.0f)
        left = 1.0f - pan;
    else if (pan < 0.0f)
        right = 1.0f + pan;

    // The curve maps 0 to 0 and 1 to 1. A product of 0.5 gives (1.6487 - 1) / 1.7183, or about
    // 0.377, so full volume on a side gives a gain of 32767.
    const double loudness = (std::exp(double(groupVolume * volume * masterVolume)) - 1.0) / kLoudnessDivisor;
    // Out-of-range volumes (negative or huge group volumes) saturate instead of wrapping.
    auto gain = [loudness](float side) {
        const double g = loudness * double(side) * 32767.0;
        // Negative and NaN results give 0.
        if (!(g > 0.0)) return int32_t(0);
        if (g >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
        return int32_t(g);
    };
    leftGain = gain(left);
    rightGain = gain(right);
}

} // namespace ZYL

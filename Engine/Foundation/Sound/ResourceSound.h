// Resource::Sound: a sound file with its name from "sounds.xml" and its play options; its data
// is a SoundSource of the global sound engine, made at load for preloaded sounds, else at first
// play.
#pragma once

#include "Engine/Foundation/Resources/Resource.h"
#include "Engine/Foundation/Core/Strings.h"

#include <cstdint>

namespace ZYL {

class SoundSource;

// The options a sound is created with (Game sound list), in this order.
struct SoundOptions {
    float defaultVolume = 1.0f;    // used when a play or fade asks for a negative volume
    int32_t streamingBehavior = 0; // 0 automatic, 1 stream, 2 decode whole
    bool unique = false;           // never plays twice at once
    bool preload = false;          // loaded when loading is requested, not at its first play
};

namespace Resource {

class Sound : public Resource {
public:
    Sound(ResourceManager* owner, String name);
    ~Sound() override;

    uint32_t GetTypeBit() const override { return TypeSound; }
    int Load() override;
    int FreeData() override;

    // Starts the sound on a new channel of the group, pan 0, from its start. A negative volume
    // means the default volume. A unique sound that is audible only takes the new volume,
    // loop flag and paused state.
    void Play(const char* groupName, bool loop, bool paused, float fadeInSeconds, float volume);
    void Stop(float fadeSeconds);
    // A negative volume means the default volume.
    void FadeTo(float volume, float seconds);
    // The most recent channel is mixed: playing, neither paused nor suspended.
    bool IsPlaying() const;
    // Opens the file and makes the source; a failure is a fatal report (state 4 when it returns).
    bool LoadSource();

    SoundSource* GetSource() const { return static_cast<SoundSource*>(GetData()); }
    Symbol GetSoundName() const { return soundName; }
    float GetDefaultVolume() const { return defaultVolume; }
    int32_t GetStreamingBehavior() const { return streamingBehavior; }
    bool IsUnique() const { return unique != 0; }
    bool IsPreloaded() const { return preload != 0; }
    SoundOptions GetOptions() const { return {defaultVolume, streamingBehavior, unique != 0, preload != 0}; }

    // Set once, when the manager creates the sound.
    void SetSoundName(Symbol name) { soundName = name ? name : InternString(""); }
    void SetOptions(const SoundOptions& options);

private:
    Symbol soundName = InternString("");
    float defaultVolume = 1.0f;
    int32_t streamingBehavior = 0;
    uint8_t unique = 0;
    uint8_t preload = 0;
};

} // namespace Resource
} // namespace ZYL

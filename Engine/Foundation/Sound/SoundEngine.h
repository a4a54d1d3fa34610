// Folder Foundation/Sound: sound engine, channels, groups, decoders and sound resources.
// Includes Resources and the folders below it.
// The software mixer: the SDL audio device, named volume groups and every loaded sound.
#pragma once

#include "Engine/Foundation/Sound/SoundChannel.h"
#include "Engine/Foundation/Sound/SoundDecoder.h"
#include "Engine/Foundation/Sound/SoundSource.h"

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZYL {

// Channels grouped under one name ("sounds", "music") share the group's volume.
class SoundGroup {
public:
    explicit SoundGroup(std::string name) : name(std::move(name)) {}
    const std::string& GetName() const { return name; }
    float GetVolume() const { return volume; }
    const std::vector<SoundChannel*>& GetChannels() const { return channels; }

private:
    friend class SoundEngine;
    friend class SoundChannel;
    friend class SoundSource;

    std::string name;
    float volume = 1.0f;
    std::vector<SoundChannel*> channels; // not owned: the sources own their channels
};

// Every operation that touches sources, groups or channels holds SDL's audio-device lock
// (recursive) for its whole run, so the mixer on the audio thread sees each change whole.
class SoundEngine {
public:
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Opens the default device (falling back to SDL's "dummy" driver) and starts playback.
    int StartSoundEngine();
    // Deletes every source and group, then closes the device.
    void StopSoundEngine();
    // Pauses or resumes the whole device, without the lock.
    void SetDevicePaused(bool paused);

    // Opens a sound from the stream (the source owns it from then on). Null when the stream
    // holds no playable sound; the failure has been reported. fileName only names the file in
    // messages (the sound name when empty).
    SoundSource* CreateSource(SDL_RWops* stream, const char* soundName, int32_t streamingBehavior,
                              const std::string& fileName = {});
    void DestroySource(SoundSource* source);

    // Null or "" name every group; a name no group has does nothing.
    void StopGroup(const char* name);
    void SuspendGroup(const char* name);
    void ResumeSuspended();
    // Null or "": every existing group; otherwise the named group, created when missing.
    void SetGroupVolume(const char* name, float volume);
    void FadeChannels(const std::vector<SoundChannel*>& channels, float volume, float seconds);
    void PauseChannels(const std::vector<SoundChannel*>& channels, bool paused, float seconds);
    // Appends the channels of every group; returns how many were appended.
    int GetAllChannels(std::vector<SoundChannel*>& out);
    void PurgeStoppedChannels();

    // SDL's device callback: mixes every mixed channel into the buffer of bytes / 2 values.
    static void MixAudio(void* engine, uint8_t* stream, int bytes);

    // Failures raised on the audio or loader thread wait here for the main thread, which
    // turns them into fatal reports: once a frame, and at the start of group and channel
    // control calls. Does nothing off the main thread.
    void DeliverReports();
    bool HasPendingReport() const { return reportPending.load(std::memory_order_acquire); }
    // Reports a decoder failure now when on the main thread, else hands it to the main thread.
    void ReportFailure(const SoundSystem::DecoderFailure& failure);

    SDL_AudioDeviceID GetDevice() const { return device; }
    uint32_t GetBufferLength() const { return bufferLength; }
    float GetMasterVolume() const { return masterVolume; }
    SoundGroup* FindGroup(const char* name) const;
    const std::vector<SoundSource*>& GetSources() const { return sources; }

    // Scoped hold of the audio-device lock; nothing while no device is open.
    class Lock {
    public:
        explicit Lock(const SoundEngine* engine);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SDL_AudioDeviceID device;
    };

private:
    friend class SoundSource;
    friend class SoundChannel;

    void Mix(int16_t* out, uint32_t count);
    SoundGroup* GetOrCreateGroup(const char* name);
    void PostReport(const std::string& text);
    void DeleteAll();

    std::vector<int64_t> mixBuffer;
    std::vector<SoundChannel*> activeChannels;
    std::vector<SoundSource*> sources;
    std::vector<SoundGroup*> groups;
    float masterVolume = 1.0f;
    SDL_AudioDeviceID device = 0;
    uint32_t bufferLength = 0;

    std::thread::id mainThread;
    std::mutex reportLock;
    std::string pendingReport;
    std::atomic<bool> reportPending{false};
};

// The engine made by the start-up sequence; null before and after.
extern SoundEngine* GlobalSoundEngine;

} // namespace ZYL

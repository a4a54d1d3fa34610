// A loaded sound: decoded whole in memory or streamed through its decoder, with its channels.
#pragma once

#include "Engine/Foundation/Sound/SoundDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_RWops;

namespace ZYL {

class SoundChannel;
class SoundEngine;

enum SoundStreamingBehavior : int32_t { StreamAutomatic = 0, StreamAlways = 1, StreamNever = 2 };

// Made by SoundEngine::CreateSource and owned by the engine; owns its channels.
class SoundSource {
public:
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // Starts a new channel in the named group (created when missing) and returns it.
    SoundChannel* Play(const char* groupName, bool loop, bool paused, float fadeInSeconds, float pan,
                       double startSeconds, float volume);
    // Stops, unlinks and deletes the channel.
    void RemoveChannel(SoundChannel* channel);

    // The list is changed on the main thread only, so the main thread may read it freely.
    const std::vector<SoundChannel*>& GetChannels() const { return channels; }
    SoundChannel* GetLastChannel() const { return lastChannel; }
    const std::string& GetName() const { return name; }
    int32_t GetStreamingBehavior() const { return streamingBehavior; }
    uint32_t GetLength() const { return length; }
    bool IsStreaming() const { return streams; }
    // The record itself, plus the samples when the whole sound is held.
    uint64_t GetMemorySize() const;

    // Streams when asked to, or automatically when longer than three seconds.
    static bool ShouldStream(int32_t behavior, uint32_t length);

private:
    friend class SoundEngine;
    friend class SoundChannel;

    SoundSource(SoundEngine* engine, std::string name);
    // Picks the decoder, opens it and, unless streaming, decodes the whole sound. Runs before
    // the source is visible to the mixer, so it needs no lock.
    bool Open(SDL_RWops* stream, int32_t behavior);
    void DeleteChannels();

    SoundEngine* engine;
    std::vector<SoundChannel*> channels;
    SoundChannel* lastChannel = nullptr;
    std::string name;
    std::string fileName; // names the file in messages
    int32_t streamingBehavior = StreamAutomatic;
    uint32_t length = 0;
    bool streams = false;
    std::unique_ptr<SoundSystem::SoundDecoder> decoder;
    std::vector<int16_t> samples;
};

} // namespace ZYL

// Sound resources: loading the source, playing (unique sounds too), stopping, fading, freeing.
#include "Engine/Foundation/Sound/ResourceSound.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/SoundEngine.h"

#include <SDL2/SDL_rwops.h>

#include <algorithm>

namespace ZYL {

// fileName keys the resource. The sound name and options are applied through the initializer that
// is handed to GetOrCreate.
ResourcePtr<Resource::Sound> ResourceManager::GetSound(const String& fileName, Symbol soundName,
                                                       const SoundOptions& options) {
    return GetOrCreate<Resource::Sound>(fileName, [&](Resource::Sound& sound) {
        sound.SetSoundName(soundName);
        sound.SetOptions(options);
    });
}

namespace Resource {

Sound::Sound(ResourceManager* owner, String name) : Resource(owner, std::move(name)) {}

Sound::~Sound() {
    // The manager unloads before deleting; a source left over belongs to the engine still.
    if (GetSource()) FreeData();
}

void Sound::SetOptions(const SoundOptions& options) {
    defaultVolume = options.defaultVolume;
    streamingBehavior = options.streamingBehavior;
    unique = options.unique ? 1 : 0;
    preload = options.preload ? 1 : 0;
}

// Returns 1 when the state is neither unloaded nor queued, or when making the source fails.
// Otherwise it returns 0, which includes a sound that is not preloaded and so is left without a
// source until its first Play.
int Sound::Load() {
    const int32_t state = GetState();
    if (state != StateUnloaded && state != StateQueued) return 1;
    if (GetSource()) return 0;
    if (!preload) return 0; // the first play makes the source
    return LoadSource() ? 0 : 1;
}

// Without a global engine no source is made, and that too ends as a load failure. The bytes added
// here must match what FreeData subtracts, because both use the source's GetMemorySize.
bool Sound::LoadSource() {
    SoundEngine* engine = GlobalSoundEngine;
    SoundSource* source = nullptr;
    if (engine) {
        SDL_RWops* stream = SDL_RWFromFile(GetName().c_str(), "rb");
        if (!stream)
            LogScriptWarning(nullptr, "Could not open file {%s} (mode %s)", GetName().c_str(), "rb");
        else
            source = engine->CreateSource(stream, soundName, streamingBehavior, GetName());
    }
    if (!source) {
        ReportLoadFailure(FormatPrintf("Could not load sound {%s}", GetName().c_str()));
        return false;
    }
    SetData(source);
    GetOwner()->AddLoadedBytes(source->GetMemorySize());
    return true;
}

// The bytes are subtracted while the source still lives. The data is cleared before the engine
// destroys the source, so GetSource never hands out a destroyed one.
int Sound::FreeData() {
    SoundSource* source = GetSource();
    if (!source) return 0;
    GetOwner()->SubtractLoadedBytes(source->GetMemorySize());
    SetData(nullptr);
    if (GlobalSoundEngine) GlobalSoundEngine->DestroySource(source);
    return 0;
}

void Sound::Play(const char* groupName, bool loop, bool paused, float fadeInSeconds, float volume) {
    SoundEngine* engine = GlobalSoundEngine;
    if (!engine) return;
    // Reports that the audio thread has recorded, such as decoder failures, are passed on here on
    // the calling thread.
    engine->DeliverReports();
    if (!GetSource() && !preload) LoadSource();
    // A preloaded sound that is not loaded yet (still queued, or unloaded) loads now.
    if (!GetSource()) Request(LevelSynchronous);
    SoundSource* source = GetSource();
    if (!source) return;
    if (volume < 0.0f) volume = defaultVolume;

    // The lock covers both the unique check and the new play, so the mixer cannot change the last
    // channel's state between them.
    SoundEngine::Lock lock(engine);
    if (unique) {
        if (SoundChannel* last = source->GetLastChannel()) {
            if (last->IsMixed()) {
                // Audible already: no new channel, no restart, the fade-in is ignored.
                last->SetVolume(std::max(volume, 0.0f));
                last->SetLooping(loop);
                last->SetPaused(paused, 0.0f);
                return;
            }
            // The last channel is not mixed, because it is stopped, paused or suspended. It is
            // dropped so the sound starts afresh on a new channel.
            last->Stop(0.0f);
            source->RemoveChannel(last);
        }
    }
    source->Play(groupName, loop, paused, fadeInSeconds, 0.0f, 0.0, volume);
}

void Sound::Stop(float fadeSeconds) {
    SoundSource* source = GetSource();
    if (!source || !GlobalSoundEngine) return;
    SoundEngine::Lock lock(GlobalSoundEngine);
    for (SoundChannel* channel : source->GetChannels())
        channel->Stop(fadeSeconds);
}

void Sound::FadeTo(float volume, float seconds) {
    SoundSource* source = GetSource();
    if (!source || !GlobalSoundEngine) return;
    // A negative volume is replaced by the default volume before it goes to the engine.
    GlobalSoundEngine->FadeChannels(source->GetChannels(), volume < 0.0f ? defaultVolume : volume, seconds);
}

// Only the most recent channel counts; earlier channels that are still playing do not make this
// true.
bool Sound::IsPlaying() const {
    SoundSource* source = GetSource();
    if (!source || !GlobalSoundEngine) return false;
    GlobalSoundEngine->DeliverReports();
    SoundChannel* last = source->GetLastChannel();
    return last && last->IsMixed();
}

} // namespace Resource
} // namespace ZYL

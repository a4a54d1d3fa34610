// Loaded sounds: opening and whole decoding, starting channels, removing them.
#include "Engine/Foundation/Sound/SoundSource.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Sound/SoundChannel.h"
#include "Engine/Foundation/Sound/SoundEngine.h"

#include <SDL2/SDL_rwops.h>

#include <algorithm>

namespace ZYL {

SoundSource::SoundSource(SoundEngine* engine, std::string name) : engine(engine), name(std::move(name)) {}

SoundSource::~SoundSource() {
    // Channels are deleted first, under the engine lock that DeleteChannels takes, and only then
    // is the decoder closed.
    DeleteChannels();
    if (decoder) decoder->Close();
}

void SoundSource::DeleteChannels() {
    SoundEngine::Lock lock(engine);
    for (SoundChannel* channel : channels)
        delete channel;
    channels.clear();
    // Cleared along with the list, because it pointed at one of the channels just deleted.
    lastChannel = nullptr;
}

bool SoundSource::ShouldStream(int32_t behavior, uint32_t length) {
    if (behavior == StreamAlways) return true;
    // The length counts sample values, so dividing by values per second gives seconds, and only
    // strictly more than 3.0 streams. StreamNever and any other value fall through to false.
    if (behavior == StreamAutomatic) return double(length) / double(SoundSystem::kValuesPerSecond) > 3.0;
    return false;
}

bool SoundSource::Open(SDL_RWops* stream, int32_t behavior) {
    const std::string& shownName = fileName.empty() ? name : fileName;
    streamingBehavior = behavior;
    if (decoder) decoder->Close();
    decoder.reset();
    // Whatever an earlier Open held is dropped first, so a reopened source keeps no old samples,
    // length or streaming state, and shrink_to_fit gives back the memory.
    samples.clear();
    samples.shrink_to_fit();
    length = 0;
    streams = false;

    decoder.reset(SoundSystem::NewDecoderFor(stream));
    if (!decoder) {
        // With no decoder to take the stream, it is closed here.
        if (stream) SDL_RWclose(stream);
        engine->ReportFailure({"File format not supported", true});
        return false;
    }
    if (!decoder->Open(stream, shownName)) {
        engine->ReportFailure(decoder->GetFailure());
        decoder->Close();
        return false;
    }
    length = decoder->GetLength();
    // Rewound after the length query, so the whole read below and streaming both start at the
    // first value.
    decoder->Seek(0);
    streams = ShouldStream(behavior, length);
    if (streams) return true;

    // Decoded whole before the source is published, so the mixer never waits for it.
    samples.assign(length, 0);
    uint32_t got = 0;
    // Read may give fewer values than asked. A return of 0 ends the loop, and values not reached
    // stay 0 from the assign.
    while (got < length) {
        const uint32_t n = decoder->Read(samples.data() + got, length - got);
        if (n == 0) break;
        got += n;
    }
    const bool failed = decoder->HasFailed();
    if (failed) engine->ReportFailure(decoder->GetFailure());
    // Only a streaming source keeps its decoder open. A wholly decoded one closes it whether or
    // not the read failed.
    decoder->Close();
    return !failed;
}

uint64_t SoundSource::GetMemorySize() const {
    uint64_t size = sizeof(SoundSource);
    // Two bytes per held value, as samples are int16_t: a 100000-value sound adds 200000 bytes.
    if (!streams && decoder) size += 2ull * decoder->GetLength();
    return size;
}

SoundChannel* SoundSource::Play(const char* groupName, bool loop, bool paused, float fadeInSeconds, float pan,
                                double startSeconds, float volume) {
    engine->DeliverReports();
    SoundEngine::Lock lock(engine);
    auto* channel = new SoundChannel(this);
    // With a fade-in the channel starts silent and FadeTo takes it to the asked volume. Without
    // one, a negative volume is raised to 0.
    if (fadeInSeconds > 0.0f) {
        channel->volume = 0.0f;
        channel->FadeTo(volume, fadeInSeconds);
    } else {
        channel->volume = std::max(volume, 0.0f);
    }
    channel->SetLooping(loop);
    channel->SetPaused(paused, 0.0f);
    // A channel started paused with a fade-in resumes towards the asked volume, not to the
    // silence the fade-in starts from.
    if (paused && fadeInSeconds > 0.0f) channel->keptVolume = std::max(volume, 0.0f);
    channel->Seek(startSeconds);
    channel->pan = std::clamp(pan, -1.0f, 1.0f);
    // std::clamp passes NaN through because every comparison with it is false, so NaN is caught
    // here instead.
    if (!(pan == pan)) channel->pan = 0.0f; // NaN
    channel->flags |= ChannelPlaying;

    SoundGroup* group = engine->GetOrCreateGroup(groupName);
    group->channels.push_back(channel);
    channel->group = group;

    lastChannel = channel;
    channels.push_back(channel);
    return channel;
}

void SoundSource::RemoveChannel(SoundChannel* channel) {
    SoundEngine::Lock lock(engine);
    auto it = std::find(channels.begin(), channels.end(), channel);
    // A channel this source does not own is left alone and not deleted.
    if (it == channels.end()) return;
    channels.erase(it);
    if (lastChannel == channel) lastChannel = nullptr;
    delete channel;
}

} // namespace ZYL

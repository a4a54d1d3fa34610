// The sound engine: device start and stop, sources, group control and the mixing callback.
#include "Engine/Foundation/Sound/SoundEngine.h"

#include "Engine/Foundation/Core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ZYL {

SoundEngine* GlobalSoundEngine = nullptr;

namespace {

bool NamesAll(const char* name) {
    // Both a null pointer and an empty string mean every group.
    return !name || !*name;
}

// sums[i] += value x gain / 32767 (truncated), left gain on even values, right on odd ones.
// Product is the narrowest type that holds value x gain, which lets the loop vectorise.
template <typename Product>
void AddScaled(int64_t* sums, const int16_t* values, uint32_t count, int32_t leftGain, int32_t rightGain) {
    // int32 is enough while gains stay at or below 65535: 32767 × 65535 = 2147385345 and -32768 ×
    // 65535 = -2147450880 both fit.
    const Product left = leftGain, right = rightGain;
    uint32_t i = 0;
    // Values go in left/right pairs; with an odd count the last value takes the left gain.
    for (; i + 1 < count; i += 2) {
        // Example: value 16384 with gain 16383 gives 268419072 / 32767, truncated to 8191.
        sums[i] += Product(values[i]) * left / 32767;
        sums[i + 1] += Product(values[i + 1]) * right / 32767;
    }
    if (i < count) sums[i] += Product(values[i]) * left / 32767;
}

} // namespace

// The device is captured once, so the unlock matches the lock even if the engine's device changes
// in between; with no device the lock does nothing.
SoundEngine::Lock::Lock(const SoundEngine* engine) : device(engine ? engine->device : 0) {
    if (device) SDL_LockAudioDevice(device);
}

SoundEngine::Lock::~Lock() {
    if (device) SDL_UnlockAudioDevice(device);
}

SoundEngine::SoundEngine() : mainThread(std::this_thread::get_id()) {}

SoundEngine::~SoundEngine() {
    // With a device open, StopSoundEngine deletes everything and closes it; without one, DeleteAll
    // runs and its lock does nothing.
    if (device)
        StopSoundEngine();
    else
        DeleteAll();
}

int SoundEngine::StartSoundEngine() {
    LogMessage("Starting Sound Engine");
    SDL_AudioSpec wanted{};
    wanted.freq = int(SoundSystem::kOutputRate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    // 2048 frames per callback are requested; the obtained size may differ, and bufferLength
    // follows it.
    wanted.samples = 2048;
    wanted.callback = &SoundEngine::MixAudio;
    wanted.userdata = this;
    LogMessage("Requesting audio spec:");
    LogMessage("  Channels: %i", int(wanted.channels));
    LogMessage("  Frequency: %i", wanted.freq);
    LogMessage("  Samples: %i", int(wanted.samples));
    LogMessage("  Format: %i", int(wanted.format));

    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        // With the dummy driver the callback still runs, so the game behaves as if it had sound.
        // If that open fails too, device stays 0 and obtained stays zeroed.
        SDL_AudioInit("dummy");
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        ShowInfo(
            "There is no valid audio device found. Game will run with no sound. After connecting valid sound "
            "device please restart the game.");
    }

    const char* driver = SDL_GetCurrentAudioDriver();
    LogMessage("Obtained audio spec:");
    LogMessage("  Audio Device: %s", driver ? driver : "");
    LogMessage("  Channels: %i", int(obtained.channels));
    LogMessage("  Frequency: %i", obtained.freq);
    LogMessage("  Samples: %i", int(obtained.samples));
    // 176400 bytes per second is 44100 frames × 2 channels × 2 bytes; 8192 bytes show as about
    // 46.4 ms.
    LogMessage("  Buffer Size: %i (%g ms)", int(obtained.size), double(obtained.size) / 176400.0 * 1000.0);
    LogMessage("  Format: %i", int(obtained.format));

    // Counted in 16-bit values, as Mix counts them.
    bufferLength = obtained.size / 2;
    mixBuffer.assign(bufferLength, 0);
    // The device opens paused; no callback runs until it is unpaused here.
    if (device) SDL_PauseAudioDevice(device, 0);
    return 0;
}

void SoundEngine::StopSoundEngine() {
    {
        // The lock covers only the deletions and is released before the device closes.
        Lock lock(this);
        DeleteAll();
    }
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
}

void SoundEngine::DeleteAll() {
    // Sources go first, then groups, whose channel lists do not own anything; activeChannels is
    // cleared because it would point into deleted channels.
    Lock lock(this);
    for (SoundSource* source : sources)
        delete source;
    sources.clear();
    for (SoundGroup* group : groups)
        delete group;
    groups.clear();
    activeChannels.clear();
}

void SoundEngine::SetDevicePaused(bool paused) {
    if (device) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

SoundSource* SoundEngine::CreateSource(SDL_RWops* stream, const char* soundName, int32_t streamingBehavior,
                                       const std::string& fileName) {
    auto* source = new SoundSource(this, soundName ? soundName : "");
    source->fileName = fileName;
    // The stream is opened and decoded without the lock, so opening does not hold up the mixer;
    // only adding to the list is locked.
    if (!source->Open(stream, streamingBehavior)) {
        delete source;
        return nullptr;
    }
    Lock lock(this);
    sources.push_back(source);
    return source;
}

void SoundEngine::DestroySource(SoundSource* source) {
    if (!source) return;
    Lock lock(this);
    // A source the engine no longer holds (the engine was stopped) is gone already.
    if (std::erase(sources, source) == 0) return;
    delete source;
}

SoundGroup* SoundEngine::FindGroup(const char* name) const {
    const char* wanted = name ? name : "";
    for (SoundGroup* group : groups)
        if (group->name == wanted) return group;
    return nullptr;
}

SoundGroup* SoundEngine::GetOrCreateGroup(const char* name) {
    if (SoundGroup* group = FindGroup(name)) return group;
    // A new group starts at volume 1 with no channels.
    groups.push_back(new SoundGroup(name ? name : ""));
    return groups.back();
}

void SoundEngine::StopGroup(const char* name) {
    // Pending reports are delivered before the lock is taken, on every control call.
    DeliverReports();
    Lock lock(this);
    for (SoundGroup* group : groups)
        if (NamesAll(name) || group->name == name)
            for (SoundChannel* channel : group->channels)
                channel->StopNow();
}

void SoundEngine::SuspendGroup(const char* name) {
    DeliverReports();
    Lock lock(this);
    // Only channels the mixer currently mixes are marked suspended.
    for (SoundGroup* group : groups)
        if (NamesAll(name) || group->name == name)
            for (SoundChannel* channel : group->channels)
                if (IsMixedFlags(channel->flags)) channel->flags |= ChannelSuspended;
}

void SoundEngine::ResumeSuspended() {
    DeliverReports();
    Lock lock(this);
    // Clears the suspended flag in every group; there is no per-group resume.
    for (SoundGroup* group : groups)
        for (SoundChannel* channel : group->channels)
            channel->flags &= ~uint32_t(ChannelSuspended);
}

void SoundEngine::SetGroupVolume(const char* name, float volume) {
    DeliverReports();
    Lock lock(this);
    // Every existing group is set; no group is created for a null or empty name.
    if (NamesAll(name)) {
        for (SoundGroup* group : groups)
            group->volume = volume;
        return;
    }
    // A missing group is created, so channels that join it later get this volume.
    GetOrCreateGroup(name)->volume = volume;
}

void SoundEngine::FadeChannels(const std::vector<SoundChannel*>& channels, float volume, float seconds) {
    DeliverReports();
    Lock lock(this);
    for (SoundChannel* channel : channels)
        channel->FadeTo(volume, seconds);
}

void SoundEngine::PauseChannels(const std::vector<SoundChannel*>& channels, bool paused, float seconds) {
    DeliverReports();
    Lock lock(this);
    for (SoundChannel* channel : channels)
        channel->SetPaused(paused, seconds);
}

int SoundEngine::GetAllChannels(std::vector<SoundChannel*>& out) {
    DeliverReports();
    Lock lock(this);
    // Existing entries of out stay; only the appended count is returned.
    const size_t before = out.size();
    for (SoundGroup* group : groups)
        out.insert(out.end(), group->channels.begin(), group->channels.end());
    return int(out.size() - before);
}

void SoundEngine::PurgeStoppedChannels() {
    DeliverReports();
    Lock lock(this);
    for (SoundSource* source : sources) {
        auto stopped = [](SoundChannel* channel) { return !(channel->flags & ChannelPlaying); };
        // stable_partition keeps the playing channels in order at the front; the stopped ones are
        // deleted.
        auto kept = std::stable_partition(source->channels.begin(), source->channels.end(),
                                          [&](SoundChannel* channel) { return !stopped(channel); });
        for (auto it = kept; it != source->channels.end(); ++it) {
            // lastChannel is cleared so it never points at a deleted channel.
            if (source->lastChannel == *it) source->lastChannel = nullptr;
            delete *it;
        }
        source->channels.erase(kept, source->channels.end());
    }
}

void SoundEngine::MixAudio(void* engine, uint8_t* stream, int bytes) {
    if (!engine || !stream || bytes <= 0) return;
    // Two bytes per 16-bit value, so 8192 bytes mix 4096 values.
    static_cast<SoundEngine*>(engine)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(bytes) / 2);
}

void SoundEngine::Mix(int16_t* out, uint32_t count) {
    // Resized to the size of each callback and zeroed, since every channel only adds to it.
    mixBuffer.assign(count, 0);
    // A snapshot of the channels that pass IsMixedFlags at the start of this callback.
    activeChannels.clear();
    for (SoundGroup* group : groups)
        for (SoundChannel* channel : group->channels)
            if (IsMixedFlags(channel->flags)) activeChannels.push_back(channel);

    for (SoundChannel* channel : activeChannels) {
        // Each channel fills its values first, then updates its gains from its group's volume (1
        // with no group) and the master volume.
        channel->Fill(count);
        channel->Update(channel->group ? channel->group->volume : 1.0f, masterVolume);
    }

    // Sums in 64 bits: several loud channels must not overflow before the scaling below.
    int64_t* sums = mixBuffer.data();
    for (SoundChannel* channel : activeChannels) {
        const int16_t* values = channel->samplePointer;
        // Above 65535 a product could overflow int32, so the 64-bit version is used.
        if (channel->leftGain <= 65535 && channel->rightGain <= 65535)
            AddScaled<int32_t>(sums, values, count, channel->leftGain, channel->rightGain);
        else
            AddScaled<int64_t>(sums, values, count, channel->leftGain, channel->rightGain);
    }

    // Starting values chosen so that when count is 0 or every sum is in range, the direct copy
    // below runs.
    int64_t largest = -32768;
    int64_t smallest = 32767;
    for (uint32_t i = 0; i < count; ++i) {
        largest = std::max(largest, sums[i]);
        smallest = std::min(smallest, sums[i]);
    }
    if (largest <= 32767 && smallest >= -32768) {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = int16_t(sums[i]);
    } else if (std::llabs(smallest) > std::llabs(largest)) {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = int16_t(sums[i] * -32768 / smallest);
    } else {
        // Example: with largest 40000, that sum becomes 32767 and the rest scale in proportion.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = int16_t(sums[i] * 32767 / largest);
    }
}

void SoundEngine::ReportFailure(const SoundSystem::DecoderFailure& failure) {
    // An empty text means no failure and is ignored.
    if (failure.text.empty()) return;
    if (!failure.fatal) {
        // No script stack: this may run off the main thread.
        LogScriptWarning(nullptr, "%s", failure.text.c_str());
        return;
    }
    // Fatal failures on the main thread are logged as errors at once.
    if (std::this_thread::get_id() == mainThread) {
        LogError("%s", failure.text.c_str());
        return;
    }
    // The log gets the text at once, in case another report ends the process first.
    LogScriptWarning(nullptr, "%s", failure.text.c_str());
    PostReport(failure.text);
}

void SoundEngine::PostReport(const std::string& text) {
    std::lock_guard guard(reportLock);
    // Once a report waits, later ones are dropped until DeliverReports takes it.
    if (reportPending.load(std::memory_order_relaxed)) return; // the first failure is the one to show
    pendingReport = text;
    // The release store pairs with the acquire loads in DeliverReports and HasPendingReport, so a
    // reader that sees the flag also sees the text.
    reportPending.store(true, std::memory_order_release);
}

void SoundEngine::DeliverReports() {
    if (!reportPending.load(std::memory_order_acquire)) return;
    // Only the main thread delivers; a call from any other thread leaves the report waiting.
    if (std::this_thread::get_id() != mainThread) return;
    std::string text;
    {
        std::lock_guard guard(reportLock);
        // The swap empties pendingReport under the lock; the error is logged after the lock is
        // released.
        text.swap(pendingReport);
        reportPending.store(false, std::memory_order_release);
    }
    LogError("%s", text.c_str());
}

} // namespace ZYL

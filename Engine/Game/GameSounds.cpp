// The Game's sounds: the table read from "sounds.xml", playing and querying sounds by name, the
// music with its one-deep queue and cross-fade, the group volumes, freeing idle sounds and
// replaying the sound states a saved game kept.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Game/Game.h"
#include "Engine/Scene/Model/EngineRand.h"
#include "Engine/Scene/Model/Serializer.h"

#include <cstring>

namespace ZYL {

namespace {

// The two group names that every play, stop, suspend and volume call here passes to the sound
// engine. Ordinary sounds and music sit in separate groups, so StopAllSounds(false) or
// SetGlobalSoundVolume leaves the music alone.
const char* const SoundsGroup = "sounds";
const char* const MusicGroup = "music";
// One fade length serves the music switch (fade-out and queued fade-in), PauseMusic and StopMusic.
constexpr float MusicFadeSeconds = 1.0f;
// Stereo 16-bit values per second at 44100 Hz.
constexpr double ValuesPerSecond = 88200.0;
// The bits of a saved channel state that carry a fade in progress.
constexpr uint32_t SavedFadeBits = ChannelFading | ChannelStopAfterFade | ChannelPauseAfterFade;

// Compares tag texts with strcmp rather than comparing symbols, so a tag string from a script
// matches even when it is not the interned one.
bool HasTag(const SoundDescriptor& descriptor, const char* tag) {
    for (Symbol own : descriptor.Tags)
        if (std::strcmp(own, tag) == 0) return true;
    return false;
}

// A sound whose every channel has ended (or that has none) has stopped; a paused or fading one
// has not.
bool HasStopped(const Resource::Sound* sound) {
    // A sound that has never been played has no source and counts as stopped.
    const SoundSource* source = sound->GetSource();
    if (!source) return true;
    for (const SoundChannel* channel : source->GetChannels())
        if (channel->GetFlags() & ChannelPlaying) return false;
    return true;
}

// Music always loops, starts unpaused and plays at volume 1.0. Its loudness is set only through
// the music group's volume (SetMusicVolume).
void StartMusic(Resource::Sound* music, float fadeIn) {
    music->Play(MusicGroup, true, false, fadeIn, 1.0f);
}

// Reads one entry of the "Sounds" list. The Options values are read only when an "Options" element
// is present, and LeaveElement returns to the entry afterwards.
SoundDescriptor ReadSoundDescriptor(Serializer& serializer) {
    SoundDescriptor descriptor;
    // The file's default for a missing volume is 0, not the resource's own default.
    descriptor.Options.defaultVolume = 0.0f;
    serializer.ReadSymbol("Name", descriptor.Name);
    serializer.ReadSymbol("Filename", descriptor.Filename);
    // The first callback gets the item count for the reserve, the second runs once per tag. Each
    // tag text is interned so it can be kept as a Symbol.
    serializer.ReadList(
        "Tags", [&](uint32_t count) { descriptor.Tags.reserve(count); },
        [&](uint32_t) { descriptor.Tags.push_back(InternString(serializer.ReadText())); });
    serializer.ReadNumber("Duration", descriptor.Duration);
    if (serializer.EnterElement("Options")) {
        serializer.ReadBool("Unique", descriptor.Options.unique);
        serializer.ReadInt("StreamingBehavior", descriptor.Options.streamingBehavior);
        serializer.ReadBool("Preload", descriptor.Options.preload);
        serializer.ReadFloat("DefaultVolume", descriptor.Options.defaultVolume);
        serializer.LeaveElement();
    }
    return descriptor;
}

} // namespace

// --- The table ------------------------------------------------------------------------------------

void Game::LoadSounds() {
    // Both music sounds are cut without a fade. StopMusic then clears CurrentMusic and
    // QueuedMusic, so neither points at a sound of the table cleared below.
    if (CurrentMusic) CurrentMusic->Stop(0.0f);
    if (QueuedMusic) QueuedMusic->Stop(0.0f);
    StopMusic();
    if (GlobalSoundEngine) GlobalSoundEngine->StopGroup(nullptr);
    SoundTable.clear();

    std::vector<SoundDescriptor> descriptors;
    Serializer serializer;
    // When sounds.xml cannot be opened, the list stays empty, so both SoundDescriptors and
    // SoundTable end up empty.
    if (serializer.BeginRead(Resources->ResolvePath(String("sounds.xml")), SaveTrust::Definition))
        serializer.ReadList(
            "Sounds", [&](uint32_t count) { descriptors.reserve(count); },
            [&](uint32_t) { descriptors.push_back(ReadSoundDescriptor(serializer)); });
    // Keeps every descriptor read, including those whose sound could not be got below.
    // GetSoundLength and GetSoundTags still answer for those names, and PlayRandomSound may pick
    // one, play nothing and still return its name.
    SoundDescriptors = std::move(descriptors);

    // Later entries with a duplicate name overwrite the table slot of earlier ones. The pump runs
    // at i = 0, 50, 100 and so on.
    for (size_t i = 0; i < SoundDescriptors.size(); ++i) {
        const SoundDescriptor& descriptor = SoundDescriptors[i];
        ResourcePtr<Resource::Sound> sound =
            Resources->GetSound(descriptor.Filename, descriptor.Name, descriptor.Options);
        if (!sound) {
            LogError("Could not get sound `%s`", descriptor.Filename);
            continue;
        }
        // Loaded synchronously here, so the first Play of the sound does not wait for its data.
        sound->Request(Resource::LevelSynchronous);
        SoundTable[descriptor.Name] = std::move(sound);
        // Long lists take a while: keep the window responsive.
        if (i % 50 == 0 && TheRenderer) TheRenderer->Pump(true);
    }
    serializer.Close();
}

// --- Sounds by name -------------------------------------------------------------------------------

bool Game::IsSoundPlaying(const char* name) const {
    const Resource::Sound* sound = GetSound(name);
    return sound && sound->IsPlaying();
}

void Game::PlaySound(const char* name, float volume, bool loop, float fadeIn) {
    // Plays in the sounds group, unpaused, with the requested volume as the last argument.
    if (Resource::Sound* sound = GetSound(name)) sound->Play(SoundsGroup, loop, false, fadeIn, volume);
}

void Game::StopSound(const char* name, float fade) {
    if (Resource::Sound* sound = GetSound(name)) sound->Stop(fade);
}

void Game::PauseSound(const char* name, bool pause, float fade) {
    Resource::Sound* sound = GetSound(name);
    if (!sound || !sound->GetSource() || !GlobalSoundEngine) return;
    // Pauses or resumes every channel of the sound with the given fade, not only the newest one.
    GlobalSoundEngine->PauseChannels(sound->GetSource()->GetChannels(), pause, fade);
}

void Game::SetSoundVolume(const char* name, float volume, float fade) {
    if (Resource::Sound* sound = GetSound(name)) sound->FadeTo(volume, fade);
}

double Game::GetSoundPosition(const char* name) const {
    const Resource::Sound* sound = GetSound(name);
    if (!sound) return -1.0;
    const SoundSource* source = sound->GetSource();
    const SoundChannel* last = source ? source->GetLastChannel() : nullptr;
    // Position is counted in values from the newest channel and divided by 88200. For example,
    // 441000 values gives 5.0 seconds. An unknown name gives -1, and a known sound with no channel
    // gives 0.
    return last ? static_cast<double>(last->GetPosition()) / ValuesPerSecond : 0.0;
}

void Game::SeekSound(const char* name, double seconds) {
    const Resource::Sound* sound = GetSound(name);
    const SoundSource* source = sound ? sound->GetSource() : nullptr;
    // Seek takes seconds directly and moves only the newest channel; older channels of the same
    // sound keep their place.
    if (SoundChannel* last = source ? source->GetLastChannel() : nullptr) last->Seek(seconds);
}

double Game::GetSoundLength(const char* name) const {
    // The length is the Duration written in sounds.xml, not measured from the data. A null or
    // unknown name gives 0.0, and for duplicate names the first descriptor wins.
    for (const SoundDescriptor& descriptor : SoundDescriptors)
        if (name && std::strcmp(descriptor.Name, name) == 0) return descriptor.Duration;
    return 0.0;
}

std::vector<Symbol> Game::GetSoundTags(const char* name) const {
    for (const SoundDescriptor& descriptor : SoundDescriptors)
        if (name && std::strcmp(descriptor.Name, name) == 0) return descriptor.Tags;
    // An unknown name is logged and gives an empty list.
    LogError("No sound named `%s`", name ? name : "");
    return {};
}

std::vector<Symbol> Game::GetSoundsByTag(const char* tag) const {
    std::vector<Symbol> names;
    // Names come back in file order. A null tag matches nothing.
    for (const SoundDescriptor& descriptor : SoundDescriptors)
        if (tag && HasTag(descriptor, tag)) names.push_back(descriptor.Name);
    return names;
}

Symbol Game::PlayRandomSound(const char* tag, float volume, bool loop) {
    const std::vector<Symbol> names = GetSoundsByTag(tag);
    if (names.empty()) return InternString("");
    // Uniform pick by remainder. For example, with 3 names and EngineRand() returning 7, index 1
    // is chosen. With no matching sound, the interned empty string is returned.
    const Symbol picked = names[static_cast<size_t>(EngineRand()) % names.size()];
    auto found = SoundTable.find(picked);
    if (found != SoundTable.end() && found->second) found->second->Play(SoundsGroup, loop, false, 0.0f, volume);
    return picked;
}

void Game::StopAllSounds(bool alsoMusic) {
    if (!GlobalSoundEngine) return;
    GlobalSoundEngine->StopGroup(SoundsGroup);
    // CurrentMusic stays set after its group is stopped; a later PlayMusic with the same name
    // restarts it through HasStopped.
    if (alsoMusic) GlobalSoundEngine->StopGroup(MusicGroup);
}

void Game::SuspendAllSounds(bool alsoMusic) {
    if (!GlobalSoundEngine) return;
    GlobalSoundEngine->SuspendGroup(SoundsGroup);
    if (alsoMusic) GlobalSoundEngine->SuspendGroup(MusicGroup);
}

void Game::SetMusicVolume(float volume) {
    MusicVolume = volume;
    // Only the music volume sets Changed; SetGlobalSoundVolume does not.
    Changed = true;
    if (GlobalSoundEngine) GlobalSoundEngine->SetGroupVolume(MusicGroup, volume);
}

void Game::SetGlobalSoundVolume(float volume) {
    GlobalSoundVolume = volume;
    if (GlobalSoundEngine) GlobalSoundEngine->SetGroupVolume(SoundsGroup, volume);
}

void Game::GarbageCollectSounds(bool force) {
    for (auto& [name, sound] : SoundTable) {
        // Preloaded sounds and sounds that were never played are never freed.
        if (!sound || sound->IsPreloaded() || !sound->GetSource()) continue;
        bool mixed = false;
        bool playing = false;
        for (const SoundChannel* channel : sound->GetSource()->GetChannels()) {
            const uint32_t flags = channel->GetFlags();
            // A single channel with mixed flags keeps the whole sound's data, even when forced.
            mixed = mixed || IsMixedFlags(flags);
            playing = playing || (flags & ChannelPlaying) != 0;
        }
        if (mixed) continue;
        // A paused or suspended sound keeps its data unless forced.
        if (force || !playing) sound->FreeData();
    }
}

// --- Music ----------------------------------------------------------------------------------------

void Game::PlayMusic(const char* name) {
    Resource::Sound* music = GetSound(name);
    if (!music) return;
    // Asking for the current music again does not restart a playing track.
    if (music == CurrentMusic) {
        if (QueuedMusic) {
            // The fade-out already started goes on; only the switch is called off.
            QueuedMusic = nullptr;
        } else if (HasStopped(music)) {
            // Stopped by its own fade or by stopping every sound: asking again starts it again.
            StartMusic(music, 0.0f);
        }
        return;
    }
    if (!CurrentMusic) {
        CurrentMusic = music;
        StartMusic(music, 0.0f);
        return;
    }
    // A music already queued is replaced, and Stop is issued again on the current one. For
    // example, with A playing: PlayMusic(B) queues B and fades A over one second; PlayMusic(C)
    // before the switch queues C instead; PlayMusic(A) then only drops the queue while A keeps
    // fading out.
    QueuedMusic = music;
    CurrentMusic->Stop(MusicFadeSeconds);
}

// PlayMusic never starts a queued music itself. This must be called repeatedly until the current
// music has stopped playing; the queued one then becomes current and fades in over
// MusicFadeSeconds.
void Game::StartQueuedMusic() {
    if (!QueuedMusic) return;
    // A saved game may name a queued music without a current one: that one starts at once.
    if (CurrentMusic && CurrentMusic->IsPlaying()) return;
    CurrentMusic = QueuedMusic;
    QueuedMusic = nullptr;
    StartMusic(CurrentMusic, MusicFadeSeconds);
}

void Game::PauseMusic(bool pause) {
    // Only the current music is paused or resumed, with the music fade; a queued one is untouched.
    if (!CurrentMusic || !CurrentMusic->GetSource() || !GlobalSoundEngine) return;
    GlobalSoundEngine->PauseChannels(CurrentMusic->GetSource()->GetChannels(), pause, MusicFadeSeconds);
}

void Game::StopMusic() {
    if (CurrentMusic) CurrentMusic->Stop(MusicFadeSeconds);
    // Clearing both pointers drops any pending switch, so StartQueuedMusic has nothing left to
    // start.
    CurrentMusic = nullptr;
    QueuedMusic = nullptr;
}

// --- Saved sound states ---------------------------------------------------------------------------

void Game::ReplaySoundInstances() {
    // Each saved state is matched to a table sound by pointer through a full scan of the table.
    for (const SoundInstance& instance : SoundInstances) {
        // The parent must still be one of the table's sounds; an unknown one is skipped.
        Resource::Sound* sound = nullptr;
        for (const auto& [name, entry] : SoundTable)
            if (entry.Get() == instance.Parent) sound = entry.Get();
        if (!sound) continue;
        const uint32_t state = static_cast<uint32_t>(instance.State);
        // The channel is recreated with the saved group, looping and paused bits, no fade-in and
        // the saved volume. The newest channel is then the one Play just made, which the lines
        // below adjust.
        sound->Play(instance.Group.c_str(), (state & ChannelLooping) != 0, (state & ChannelPaused) != 0, 0.0f,
                    instance.Volume);
        SoundSource* source = sound->GetSource();
        SoundChannel* last = source ? source->GetLastChannel() : nullptr;
        if (!last) continue;
        // Taken once per instance and held across the seek, the flag change and the fade state,
        // then released at the end of the pass.
        SoundEngine::Lock lock(GlobalSoundEngine);
        last->Seek(instance.Position);
        // Only the bits in SavedFadeBits are taken from the saved state; the looping and paused
        // bits set by Play stay as they are.
        last->SetFlagBits(SavedFadeBits, state & SavedFadeBits);
        last->SetFadeState(instance.TargetVolume, instance.BackupVolume, instance.RemainingFade);
    }
    // The saved states are replayed once, then dropped.
    SoundInstances.clear();
}

} // namespace ZYL

// The Game's save record: the Scene record followed by the Game's own fields, the music and the
// states of the sounds that play; reading also installs the loading screen.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Sound/SoundChannel.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Game/Game.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Object.h"

#include <charconv>
#include <cstdlib>

namespace ZYL {

namespace {

// Channel flag bits that a saved channel leaves out (the sound engine's flag word).
constexpr uint32_t IgnoredForSaving = ChannelLooping | ChannelFading | ChannelStopAfterFade | ChannelPauseAfterFade;

// Channel positions are divided by this when written to the position attribute.
constexpr double SavedValuesPerSecond = 88200.0;

// Escapes the four characters that would end or break a double-quoted XML attribute; for example
// a<b"c becomes a&lt;b&quot;c.
String EscapeAttribute(std::string_view text) {
    String out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Parses with strtod on a copy, since the view need not end in a null character; trailing text is
// ignored and the double is cast to T, so "12.7" into an int gives 12. Empty or non-numeric text
// returns false and leaves out unchanged.
template <class T> bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const String copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return false;
    out = static_cast<T>(value);
    return true;
}

// A link that can't be read leaves out as it was, so the field keeps its earlier value.
template <class T> bool ReadObjectField(Serializer& serializer, const char* field, T*& out, EntityKind kind) {
    Scriptable* link = nullptr;
    if (!serializer.ReadScriptable(field, link, kind)) return false;
    out = static_cast<T*>(link);
    return true;
}

} // namespace

Resource::Sound* Game::GetSound(const char* name) const {
    // A null name is treated as no entry at all.
    auto found = name ? SoundTable.find(InternString(name)) : SoundTable.end();
    // An entry that is present but holds a null sound is reported like a missing one.
    if (found == SoundTable.end() || !found->second) {
        LogWarning("Could not find sound `%s`", name ? name : "");
        return nullptr;
    }
    return found->second.Get();
}

// --- Writing ----------------------------------------------------------------------------------------

void Game::Save(Serializer& serializer) {
    Scene::Save(serializer);
    WriteAchievementList(serializer, "BaseAchievements", BaseAchievements);
    // Most fields are written only when they differ from the usual value, for example SaveDisabled
    // and NewGame only when false and ItemSize only when not 72 by 60.
    if (WaitForScenes) serializer.WriteBool("WaitForScenes", WaitForScenes);
    // Saved while the frame loop's pause shows (its save button, or the exit), the record holds the
    // game as the pause found it: the counter the pause set aside, and none of the pause's objects.
    Object* const mouseOver = FrameLoopPaused && IsInPauseScene(MouseOverObject) ? nullptr : MouseOverObject;
    Object* const mouseDown = FrameLoopPaused && IsInPauseScene(MouseDownObject) ? nullptr : MouseDownObject;
    const int32_t blockInput = FrameLoopPaused ? SavedBlockInputCounter : BlockInputCounter;
    if (mouseOver) serializer.WriteScriptable("MouseOverObject", mouseOver);
    if (mouseDown) serializer.WriteScriptable("MouseDownObject", mouseDown);
    if (KeyboardFocusObject) serializer.WriteScriptable("KeyboardFocusObject", KeyboardFocusObject);
    // A zero counter is left out of the record.
    if (blockInput != 0) serializer.WriteInt("BlockInputCounter", blockInput);
    if (ItemSize.x != 72.0f || ItemSize.y != 60.0f) serializer.WritePoint("ItemSize", ItemSize);
    if (CurrentLocation) serializer.WriteScriptable("CurrentLocation", CurrentLocation);
    if (CurrentInterface) serializer.WriteScriptable("CurrentInterface", CurrentInterface);
    if (CursorObject) serializer.WriteScriptable("CursorObject", CursorObject);
    if (CursorName && *CursorName) serializer.WriteSymbol("CursorName", CursorName);
    serializer.WriteGUDPointer("CursorIconAnimation", CursorIconAnimation);
    if (CursorAnimSource) serializer.WriteScriptable("CursorAnimSource", CursorAnimSource);
    if (CursorChangeDisabled) serializer.WriteBool("CursorChangeDisabled", CursorChangeDisabled);
    if (CurrentProfileId != -1) serializer.WriteInt("CurrentProfileId", CurrentProfileId);
    if (!SaveDisabled) serializer.WriteBool("SaveDisabled", SaveDisabled);
    if (!NewGame) serializer.WriteBool("NewGame", NewGame);
    TaskList::SaveRecordField(serializer, TaskList);
    // Music is written by sound name, with an empty symbol for none; Load looks the name up again
    // through GetSound.
    serializer.WriteSymbol("CurrentMusic", CurrentMusic ? CurrentMusic->GetSoundName() : "");
    serializer.WriteSymbol("QueuedMusic", QueuedMusic ? QueuedMusic->GetSoundName() : "");
    WriteSoundInstances(serializer);
}

void Game::WriteSoundInstances(Serializer& serializer) const {
    std::vector<SoundChannel*> channels;
    SoundEngine* engine = GlobalSoundEngine;
    // The lock stays held to the end of the method, over the purge, the listing and the writing of
    // every channel.
    SoundEngine::Lock lock(engine);
    if (engine) {
        engine->PurgeStoppedChannels();
        engine->GetAllChannels(channels);
    }
    std::vector<SoundChannel*> written;
    for (SoundChannel* channel : channels)
        if (channel && (channel->GetFlags() & ~IgnoredForSaving) == 1) written.push_back(channel);
    // The count is of the filtered channels, so it matches the elements that follow.
    serializer.WriteFormat("<SoundInstances><elements count=\"%i\">", static_cast<int>(written.size()));
    for (const SoundChannel* channel : written) {
        const String parent = channel->GetSource() ? EscapeAttribute(channel->GetSource()->GetName()) : String();
        const String group = channel->GetGroup() ? EscapeAttribute(channel->GetGroup()->GetName()) : String();
        serializer.BeginItem();
        // The state attribute keeps the full flag word, including the bits the filter ignored.
        serializer.WriteFormat("<Instance volume=\"%g\" position=\"%g\" parent=\"%s\" group=\"%s\" state=\"%i\" "
                               "targetVolume=\"%g\" backupVolume=\"%g\" remainingFade=\"%i\" />",
                               static_cast<double>(channel->GetVolume()),
                               static_cast<double>(channel->GetPosition()) / SavedValuesPerSecond, parent.c_str(),
                               group.c_str(), static_cast<int>(channel->GetFlags()),
                               static_cast<double>(channel->GetTargetVolume()),
                               static_cast<double>(channel->GetKeptVolume()), static_cast<int>(channel->GetFadeSteps()));
        serializer.CloseElement();
    }
    // Closes the elements and SoundInstances tags opened by the first WriteFormat.
    serializer.WriteRaw("</></>");
}

// --- Reading ----------------------------------------------------------------------------------------

void Game::Load(Serializer& serializer) {
    // Cursors are freed and SetDefaults runs before any field is read; a link ReadObjectField
    // can't read keeps the value SetDefaults gave it.
    FreeHardwareCursors();
    SetDefaults();
    // The loading screen is installed before the scene record is read.
    InstallLoadingScreen();

    // Each music field starts from the empty symbol, so a missing or empty entry leaves that music
    // as it is.
    Symbol music = InternString("");
    if (serializer.ReadSymbol("CurrentMusic", music) && *music) CurrentMusic = GetSound(music);
    music = InternString("");
    if (serializer.ReadSymbol("QueuedMusic", music) && *music) QueuedMusic = GetSound(music);
    // Sound states are read before Scene::Load; they are stored in SoundInstances and not started
    // here.
    ReadSoundInstances(serializer);

    Scene::Load(serializer);
    ReadAchievementList(serializer, "BaseAchievements", BaseAchievements);
    serializer.ReadBool("WaitForScenes", WaitForScenes);
    ReadObjectField(serializer, "MouseOverObject", MouseOverObject, EntityKind::Object);
    ReadObjectField(serializer, "MouseDownObject", MouseDownObject, EntityKind::Object);
    ReadObjectField(serializer, "KeyboardFocusObject", KeyboardFocusObject, EntityKind::Object);
    serializer.ReadInt("BlockInputCounter", BlockInputCounter);
    // A negative counter from the record is raised to 0.
    if (BlockInputCounter < 0) BlockInputCounter = 0;
    serializer.ReadPoint("ItemSize", ItemSize);
    ReadObjectField(serializer, "CurrentLocation", CurrentLocation, EntityKind::Scene);
    ReadObjectField(serializer, "CurrentInterface", CurrentInterface, EntityKind::Scene);
    ReadObjectField(serializer, "CursorsScene", CursorsScene, EntityKind::Scene);
    ReadObjectField(serializer, "InterfaceScene", InterfaceScene, EntityKind::Scene);
    ReadObjectField(serializer, "InterfaceMainScene", InterfaceMainScene, EntityKind::Scene);
    ReadObjectField(serializer, "InterfaceHOScene", InterfaceHOScene, EntityKind::Scene);
    ReadObjectField(serializer, "LocationsScene", LocationsScene, EntityKind::Scene);
    ReadObjectField(serializer, "ClassesScene", ClassesScene, EntityKind::Scene);
    ReadObjectField(serializer, "CursorObject", CursorObject, EntityKind::Object);
    serializer.ReadSymbol("CursorName", CursorName);
    serializer.ReadGUDPointer("CursorIconAnimation", CursorIconAnimation);
    ReadObjectField(serializer, "CursorAnimSource", CursorAnimSource, EntityKind::Object);
    serializer.ReadBool("CursorChangeDisabled", CursorChangeDisabled);
    serializer.ReadInt("CurrentProfileId", CurrentProfileId);
    serializer.ReadBool("SaveDisabled", SaveDisabled);
    serializer.ReadBool("NewGame", NewGame);
    TaskList::LoadRecordField(serializer, TaskList);
    serializer.ReadInt("SaveVersion", SaveVersion);
    // The variant list replaces AllVariants only when the record holds one; otherwise the current
    // list stays.
    std::vector<String> variants;
    if (serializer.ReadList(
            "AllVariants", [&](uint32_t count) { variants.reserve(count); },
            [&](uint32_t) { variants.push_back(serializer.ReadText()); }))
        AllVariants = std::move(variants);
    // Looked up after the scenes are loaded, so it refers to the loaded Pause scene.
    PauseScene = GetSceneByName("Pause");
}

void Game::InstallLoadingScreen() {
    // The /Loading/ entity is found or created in the registry; anything but a scene under that
    // name is reported through CheckScene and no loading screen is installed.
    Scriptable* entity = GetOrCreateScriptable("/Loading/");
    if (!entity || entity->GetTypeTag() != TAG_SCENE) {
        CheckScene(nullptr, "/Loading/");
        return;
    }
    Scene* loading = static_cast<Scene*>(entity);
    loading->LoadFromFile("/Loading/");
    loading->Load(2);
    loading->Activate();
    loading->SetActiveFlag(false);
    // Without a renderer the scene is still loaded and activated but never handed over as the
    // loading animation.
    if (TheRenderer) TheRenderer->SetLoadingAnimation(std::make_unique<LoadingScreen>(loading));
}

void Game::ReadSoundInstances(Serializer& serializer) {
    std::vector<SoundInstance> read;
    // ReadList calls the first lambda with the element count and the second once per element with
    // its index.
    const bool present = serializer.ReadList(
        "SoundInstances", [&](uint32_t count) { read.reserve(count); },
        [&](uint32_t index) {
            // An entry that is not an Instance element is skipped without a warning.
            if (!serializer.EnterElement("Instance")) return;
            SoundInstance instance;
            bool complete = ParseNumber(serializer.ReadAttribute("volume"), instance.Volume) &&
                            ParseNumber(serializer.ReadAttribute("position"), instance.Position) &&
                            serializer.HasAttribute("group") && serializer.HasAttribute("parent");
            // The newer form carries a state attribute and needs all four fade and flag numbers;
            // one bad number drops the entry.
            if (complete && serializer.HasAttribute("state")) {
                complete = ParseNumber(serializer.ReadAttribute("state"), instance.State) &&
                           ParseNumber(serializer.ReadAttribute("targetVolume"), instance.TargetVolume) &&
                           ParseNumber(serializer.ReadAttribute("backupVolume"), instance.BackupVolume) &&
                           ParseNumber(serializer.ReadAttribute("remainingFade"), instance.RemainingFade);
            } else if (complete) {
                // The older form: looping and paused flags only; the fade is over.
                complete = serializer.HasAttribute("looped") && serializer.HasAttribute("paused");
                // Looped gives state 4 and paused adds 2, so looped and paused gives 6; the volume
                // stands in for both target and backup volume.
                instance.State = serializer.ReadAttribute("looped") == "true" ? 4 : 0;
                if (serializer.ReadAttribute("paused") == "true") instance.State |= 2;
                instance.TargetVolume = instance.Volume;
                instance.BackupVolume = instance.Volume;
                instance.RemainingFade = 0;
            }
            if (complete) {
                instance.Group = String(serializer.ReadAttribute("group"));
                const String parent(serializer.ReadAttribute("parent"));
                // An unknown parent sound leaves Parent null with a warning, but the instance is
                // still kept.
                instance.Parent = GetSound(parent.c_str());
                read.push_back(std::move(instance));
            } else {
                LogWarning("Sound instance %u lacks its attributes and was skipped", index);
            }
            serializer.LeaveElement();
        });
    // SoundInstances keeps its earlier contents when the record has no SoundInstances list.
    if (present) SoundInstances = std::move(read);
}

} // namespace ZYL

// The Game's sounds: the table from "sounds.xml" (never a file outside the data), operations by
// name, the music state machine, the random pick, freeing idle sounds, group volumes and the
// replay of saved sound states.
#include "GameTestSupport.h"

#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Sound/SoundEngine.h"
#include "Engine/Scene/Model/EngineRand.h"
#include "Engine/Scene/Model/Serializer.h"
#include "fixtures/AudioFixtures.h"

#include <string>
#include <vector>

namespace ZYL::Testing {
namespace {

// One row of the list WriteSoundList puts on disk: name, file below the data root, tags and
// duration, plus Preload and, when withVolume is set, DefaultVolume under Options. Without
// DefaultVolume the descriptor's default volume reads 0.
struct TestSound {
    const char* name;
    const char* file;
    std::vector<const char*> tags;
    double duration = 0.0;
    bool preload = false;
    bool withVolume = true;
    float volume = 0.7f;
};

// A Game with a device-less sound engine (the test mixes by hand) and a sound list on disk.
class GameSoundsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The engine is registered before MakeGame and LoadSounds so the sounds they make find it.
        // It has no device, so nothing mixes until Mix is called.
        GlobalSoundEngine = &engine;
        const auto shortWave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(1000, 2)});
        // Long enough that a looping tune outlasts every fade the tests wait for.
        const auto longWave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(200000, 2)});
        // The three short sounds are written from the same wave, and the three tunes share the
        // long one.
        WriteFile("data/sfx/click.wav", std::string(shortWave.begin(), shortWave.end()));
        WriteFile("data/sfx/door.wav", std::string(shortWave.begin(), shortWave.end()));
        WriteFile("data/sfx/bell.wav", std::string(shortWave.begin(), shortWave.end()));
        for (const char* tune : {"a", "b", "c"})
            WriteFile(std::string("data/music/") + tune + ".wav", std::string(longWave.begin(), longWave.end()));
        // Click's entry spells "Click.wav" while the file is "click.wav", and the table's resource
        // name comes out in lower case. Door is the only preloaded sound, and bell the only one
        // without a DefaultVolume.
        WriteSoundList({
            {"click", "sfx/Click.wav", {"ui", "short"}, 0.25},
            {"door", "sfx/door.wav", {"short"}, 1.5, true},
            {"bell", "sfx/bell.wav", {"short", "ring"}, 2.0, false, false},
            {"A", "music/a.wav", {"music"}, 4.5},
            {"B", "music/b.wav", {"music"}},
            {"C", "music/c.wav", {"music"}},
        });
        MakeGame();
        game->LoadSounds();
    }
    void TearDown() override {
        GameTest::TearDown();
        // The engine is a member of this object, so the global pointer is cleared before the
        // engine goes away with it.
        GlobalSoundEngine = nullptr;
    }

    void WriteSoundList(const std::vector<TestSound>& sounds) {
        Serializer writer;
        // Writes the form LoadSounds reads: a SoundList element holding a Sounds list with one
        // item per TestSound, in the given order.
        writer.BeginWrite();
        writer.WriteDeclaration();
        writer.OpenElement("SoundList");
        writer.OpenElement("Sounds");
        writer.BeginList(static_cast<uint32_t>(sounds.size()));
        for (const TestSound& sound : sounds) {
            // Each item ends with two CloseElement calls, for Options and then for the item
            // itself.
            writer.BeginItem();
            writer.WriteSymbol("Name", sound.name);
            writer.WriteSymbol("Filename", sound.file);
            writer.OpenElement("Tags");
            writer.BeginList(static_cast<uint32_t>(sound.tags.size()));
            for (const char* tag : sound.tags) {
                writer.BeginItem();
                writer.WriteCData(tag);
                writer.CloseElement();
            }
            // The raw text closes the Tags list and the Tags element, which have no matching
            // CloseElement calls.
            writer.WriteRaw("</></>");
            writer.WriteNumber("Duration", sound.duration);
            writer.OpenElement("Options");
            writer.WriteBool("Unique", false);
            writer.WriteInt("StreamingBehavior", 2);
            writer.WriteBool("Preload", sound.preload);
            if (sound.withVolume) writer.WriteFloat("DefaultVolume", sound.volume);
            writer.CloseElement();
            writer.CloseElement();
        }
        // Closes the three still open: the Sounds list, the Sounds element and SoundList.
        writer.WriteRaw("</></></>");
        WriteFile("data/sounds.xml", std::string(writer.GetOutput()));
    }

    // Runs the mixer for about `seconds` of sound, one fade step per call as the device would.
    void Mix(double seconds = 1.5) {
        std::vector<int16_t> out(2048);
        // The loop treats 88200 int16 values as one second and hands the mixer 2048 of them (4096
        // bytes) per call. The default 1.5 seconds gives int(64.6) + 1 = 65 calls, and 0.05 gives
        // int(2.15) + 1 = 3.
        for (int i = 0; i < static_cast<int>(seconds * 88200.0 / 2048.0) + 1; ++i)
            SoundEngine::MixAudio(&engine, reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
    }
    // at() throws for a name missing from the table, so only listed sounds may be passed.
    Resource::Sound* Sound(const char* name) { return game->SoundTable.at(InternString(name)).Get(); }
    size_t Channels(const char* name) {
        const SoundSource* source = Sound(name)->GetSource();
        // A sound whose data is not loaded has no source and counts as 0 channels.
        return source ? source->GetChannels().size() : 0;
    }
    bool Playing(const char* name) { return Sound(name)->IsPlaying(); }

    SoundEngine engine;
};

TEST_F(GameSoundsTest, LoadSoundsReadsTheListInFileOrderWithItsDefaults) {
    ASSERT_EQ(game->SoundDescriptors.size(), 6u);
    const SoundDescriptor& click = game->SoundDescriptors[0];
    EXPECT_STREQ(click.Name, "click");
    EXPECT_STREQ(click.Filename, "sfx/Click.wav");
    ASSERT_EQ(click.Tags.size(), 2u);
    EXPECT_STREQ(click.Tags[1], "short");
    EXPECT_DOUBLE_EQ(click.Duration, 0.25);
    EXPECT_FLOAT_EQ(click.Options.defaultVolume, 0.7f);
    EXPECT_EQ(click.Options.streamingBehavior, 2);
    // Door is second in the list and the only one marked Preload.
    EXPECT_TRUE(game->SoundDescriptors[1].Options.preload);
    // A descriptor without a default volume has 0, not the resource's own default.
    EXPECT_FLOAT_EQ(game->SoundDescriptors[2].Options.defaultVolume, 0.0f);

    EXPECT_EQ(game->SoundTable.size(), 6u);
    // The resource name is the data root plus the file name in lower case, while the sound name
    // keeps the list's own spelling.
    EXPECT_EQ(Sound("click")->GetName(), DataRoot() + "sfx/click.wav");
    EXPECT_STREQ(Sound("click")->GetSoundName(), "click");
    // The preloaded sound is loaded by the table's synchronous request; the others at first play.
    EXPECT_NE(Sound("door")->GetSource(), nullptr);
    EXPECT_EQ(Sound("click")->GetSource(), nullptr);

    // A second load rebuilds the table: every sound stops, the music is forgotten.
    game->PlaySound("click", 1.0f, true, 0.0f);
    game->PlayMusic("A");
    game->LoadSounds();
    EXPECT_EQ(game->CurrentMusic, nullptr);
    EXPECT_FALSE(Playing("click"));
    EXPECT_FALSE(Playing("A"));
    EXPECT_EQ(game->SoundDescriptors.size(), 6u);
}

// "sounds.xml" names the sound files below the data root; a name leading out of it makes no
// sound (the list's own failure for a sound that cannot be made), and the others load.
TEST_F(GameSoundsTest, ASoundFileOutsideTheDataIsNeverMade) {
    const auto wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(1000, 2)});
    WriteFile("outside.wav", std::string(wave.begin(), wave.end()));
    WriteSoundList({{"click", "sfx/click.wav", {}}, {"stray", "../outside.wav", {}, 0.0, true}});
    game->LoadSounds();
    // There is exactly one fatal, for the stray sound only; the warning comes from the path check
    // that refused it.
    EXPECT_EQ(Fatals(), std::vector<std::string>{"Could not get sound `../outside.wav`"});
    EXPECT_TRUE(Warned("Resource name `../outside.wav` leads out of its folder and was refused"));
    EXPECT_EQ(game->SoundTable.count(InternString("stray")), 0u);
    // Click, the only other listed sound, is still made.
    EXPECT_EQ(game->SoundTable.size(), 1u);
}

TEST_F(GameSoundsTest, QueriesByNameAndTag) {
    EXPECT_DOUBLE_EQ(game->GetSoundLength("A"), 4.5);
    EXPECT_DOUBLE_EQ(game->GetSoundLength("nothing"), 0.0);
    auto names = [](const std::vector<Symbol>& symbols) {
        std::vector<std::string> out(symbols.begin(), symbols.end());
        return out;
    };
    // Tags match exactly, so "Short" finds nothing, and the names come back in list order.
    EXPECT_EQ(names(game->GetSoundsByTag("short")), (std::vector<std::string>{"click", "door", "bell"}));
    EXPECT_EQ(names(game->GetSoundsByTag("ring")), (std::vector<std::string>{"bell"}));
    EXPECT_TRUE(game->GetSoundsByTag("Short").empty());
    EXPECT_EQ(names(game->GetSoundTags("bell")), (std::vector<std::string>{"short", "ring"}));
    EXPECT_TRUE(Fatals().empty());
    // Unlike the other lookups, asking for the tags of an unknown sound is fatal rather than a
    // warning.
    EXPECT_TRUE(game->GetSoundTags("nothing").empty());
    EXPECT_EQ(Fatals(), (std::vector<std::string>{"No sound named `nothing`"}));

    // Position: never played 0.0, unknown -1.0 with the lookup's warning, then after a seek.
    EXPECT_DOUBLE_EQ(game->GetSoundPosition("A"), 0.0);
    log.Clear();
    EXPECT_DOUBLE_EQ(game->GetSoundPosition("nothing"), -1.0);
    EXPECT_TRUE(log.Contains("Could not find sound `nothing`"));
    game->PlaySound("A", 1.0f, false, 0.0f);
    game->SeekSound("A", 1.5);
    EXPECT_DOUBLE_EQ(game->GetSoundPosition("A"), 1.5);

    // Every operation by an unknown name warns and does nothing.
    log.Clear();
    game->PlaySound("nothing", 1.0f, false, 0.0f);
    game->StopSound("nothing", 0.0f);
    game->PauseSound("nothing", true, 0.0f);
    game->SetSoundVolume("nothing", 0.5f, 0.0f);
    game->SeekSound("nothing", 1.0);
    EXPECT_FALSE(game->IsSoundPlaying("nothing"));
    game->PlayMusic("nothing");
    // Seven calls by the unknown name give one warning each; the log was cleared just before them,
    // so the earlier position warning is not counted.
    EXPECT_EQ(Warnings(), std::vector<std::string>(7, "Could not find sound `nothing`"));
    EXPECT_EQ(game->CurrentMusic, nullptr);
}

TEST_F(GameSoundsTest, PlayStopPauseAndFadeByName) {
    // The third argument true makes the channel loop, as the flag check below confirms.
    game->PlaySound("click", -1.0f, true, 0.0f);
    EXPECT_TRUE(game->IsSoundPlaying("click"));
    const SoundChannel* channel = Sound("click")->GetSource()->GetLastChannel();
    // A negative volume takes the descriptor's default; the channel is in the group "sounds".
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.7f);
    EXPECT_EQ(channel->GetGroup()->GetName(), "sounds");
    EXPECT_TRUE(channel->GetFlags() & ChannelLooping);

    game->PauseSound("click", true, 0.0f);
    EXPECT_FALSE(game->IsSoundPlaying("click"));
    EXPECT_TRUE(channel->GetFlags() & ChannelPaused);
    game->PauseSound("click", false, 0.0f);
    EXPECT_TRUE(game->IsSoundPlaying("click"));

    game->SetSoundVolume("click", 0.2f, 0.0f);
    Mix(0.05);
    EXPECT_FLOAT_EQ(channel->GetVolume(), 0.2f);

    game->StopSound("click", 0.0f);
    EXPECT_FALSE(game->IsSoundPlaying("click"));
    // Pausing a sound that has no data does nothing.
    game->PauseSound("bell", true, 0.0f);
    // Bell has never been played, so its data was never loaded.
    EXPECT_EQ(Sound("bell")->GetSource(), nullptr);
}

// The music's state machine: each case runs steps, then checks which tune is current, which is
// queued, and which tunes are audible.
TEST_F(GameSoundsTest, MusicStateMachine) {
    // Fade mixes 1.5 seconds, enough for a fade to finish, and Update lets the game move a queued
    // tune in once the current one has faded.
    enum Op { Play, Stop, Fade, Update, StopAll, Pause, Resume };
    struct Step {
        Op op;
        const char* name = nullptr;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        const char* current;
        const char* queued;
        std::vector<const char*> audible;
        // channelsOfA counts the channels A holds, ended ones included; 2 means A was started on a
        // new channel instead of resumed.
        size_t channelsOfA;
    };
    // In "asking for the fading tune drops the queue and it ends", A is already set to stop after
    // its fade. Asking for A again clears B from the queue but does not undo the stop, so after
    // the fade nothing is audible while A stays current with one channel.
    const Case cases[] = {
        {"first tune plays at once", {{Play, "A"}}, "A", nullptr, {"A"}, 1},
        {"the playing tune is not restarted", {{Play, "A"}, {Update}, {Play, "A"}, {Update}}, "A", nullptr, {"A"}, 1},
        {"another tune waits for the fade-out",
         {{Play, "A"}, {Play, "B"}, {Update}},
         "A",
         "B",
         {"A"},
         1},
        {"the queued tune follows the fade-out",
         {{Play, "A"}, {Play, "B"}, {Fade}, {Update}, {Fade}},
         "B",
         nullptr,
         {"B"},
         1},
        {"a third tune replaces the queued one",
         {{Play, "A"}, {Play, "B"}, {Play, "C"}, {Fade}, {Update}, {Fade}},
         "C",
         nullptr,
         {"C"},
         1},
        {"asking for the fading tune drops the queue and it ends",
         {{Play, "A"}, {Play, "B"}, {Play, "A"}, {Fade}, {Update}},
         "A",
         nullptr,
         {},
         1},
        {"asking again for the tune that faded out starts it again",
         {{Play, "A"}, {Play, "B"}, {Play, "A"}, {Fade}, {Update}, {Play, "A"}},
         "A",
         nullptr,
         {"A"},
         2},
        {"stopping forgets the tune; playing it again starts it",
         {{Play, "A"}, {Stop}, {Fade}, {Play, "A"}},
         "A",
         nullptr,
         {"A"},
         2},
        {"after every sound stopped, the current tune starts again",
         {{Play, "A"}, {StopAll}, {Play, "A"}},
         "A",
         nullptr,
         {"A"},
         2},
        {"a paused tune is not restarted", {{Play, "A"}, {Pause}, {Fade}, {Play, "A"}}, "A", nullptr, {}, 1},
        {"a paused tune resumes", {{Play, "A"}, {Pause}, {Fade}, {Resume}, {Fade}}, "A", nullptr, {"A"}, 1},
        {"an unknown tune changes nothing", {{Play, "A"}, {Play, "nothing"}}, "A", nullptr, {"A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Reloading the table stops every sound and forgets the music, so each case starts from
        // silence.
        game->LoadSounds();
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Play: game->PlayMusic(step.name); break;
            case Stop: game->StopMusic(); break;
            case Fade: Mix(); break;
            case Update: game->Update(0.0); break;
            case StopAll: game->StopAllSounds(true); break;
            case Pause: game->PauseMusic(true); break;
            case Resume: game->PauseMusic(false); break;
            }
        }
        EXPECT_EQ(game->CurrentMusic, c.current ? Sound(c.current) : nullptr);
        EXPECT_EQ(game->QueuedMusic, c.queued ? Sound(c.queued) : nullptr);
        std::vector<const char*> audible;
        for (const char* tune : {"A", "B", "C"})
            if (Playing(tune)) audible.push_back(tune);
        EXPECT_EQ(std::vector<std::string>(audible.begin(), audible.end()),
                  std::vector<std::string>(c.audible.begin(), c.audible.end()));
        EXPECT_EQ(Channels("A"), c.channelsOfA);
        // The tune that was only ever queued and replaced never played.
        if (std::string(c.title) == "a third tune replaces the queued one") {
            EXPECT_EQ(Channels("B"), 0u);
        }
    }
}

TEST_F(GameSoundsTest, MusicPlaysLoopingInItsGroupAndTheSwitchFadesIn) {
    game->PlayMusic("A");
    const SoundChannel* first = Sound("A")->GetSource()->GetLastChannel();
    EXPECT_EQ(first->GetGroup()->GetName(), "music");
    EXPECT_TRUE(first->GetFlags() & ChannelLooping);
    // The first tune plays at full volume in the "music" group and loops.
    EXPECT_FLOAT_EQ(first->GetVolume(), 1.0f);
    game->PlayMusic("B");
    // Asking for B marks A to stop once its fade ends.
    EXPECT_TRUE(first->GetFlags() & ChannelStopAfterFade);
    Mix();
    game->Update(0.0);
    const SoundChannel* next = Sound("B")->GetSource()->GetLastChannel();
    // After the fade and an Update, B's new channel fades in toward 1.0.
    EXPECT_TRUE(next->GetFlags() & ChannelFading);
    EXPECT_FLOAT_EQ(next->GetTargetVolume(), 1.0f);
}

TEST_F(GameSoundsTest, QueuedMusicWithoutCurrentMusicStartsAtTheNextUpdate) {
    // With no current tune nothing has to fade, so the next Update starts the queued B at once.
    game->QueuedMusic = Sound("B");
    game->Update(0.0);
    EXPECT_EQ(game->CurrentMusic, Sound("B"));
    EXPECT_EQ(game->QueuedMusic, nullptr);
    EXPECT_TRUE(Playing("B"));
}

TEST_F(GameSoundsTest, PlayRandomSoundPicksWithTheEngineGenerator) {
    // The first numbers after seed 1 are 41, 18467, 6334: modulo 3 they pick 2, 2, 1.
    SeedEngineRand(1);
    EXPECT_STREQ(game->PlayRandomSound("short", 0.5f, false), "bell");
    EXPECT_STREQ(game->PlayRandomSound("short", 0.5f, true), "bell");
    EXPECT_STREQ(game->PlayRandomSound("short", 0.5f, false), "door");
    // Bell was picked twice, so it holds two channels; the last one carries the second call's
    // looping flag and its volume of 0.5.
    EXPECT_EQ(Channels("bell"), 2u);
    const SoundChannel* last = Sound("bell")->GetSource()->GetLastChannel();
    EXPECT_TRUE(last->GetFlags() & ChannelLooping);
    EXPECT_FLOAT_EQ(last->GetVolume(), 0.5f);
    EXPECT_EQ(last->GetGroup()->GetName(), "sounds");

    // A tag no sound has plays nothing and draws no number.
    SeedEngineRand(1);
    EXPECT_STREQ(game->PlayRandomSound("nothing", 0.5f, false), "");
    // Reading 41 right after seeding with 1 shows the failed pick drew nothing from the generator.
    EXPECT_EQ(EngineRand(), 41);
}

TEST_F(GameSoundsTest, GarbageCollectionFreesIdleSoundsOnly) {
    struct Case {
        const char* title;
        const char* sound;
        int setup; // 0 played to its end, 1 playing, 2 paused, 3 suspended
        bool force;
        bool freed;
    } const cases[] = {
        {"ended sound", "click", 0, false, true},
        {"playing sound", "click", 1, true, false},
        {"paused sound kept", "click", 2, false, false},
        {"paused sound forced", "click", 2, true, true},
        {"suspended sound kept", "click", 3, false, false},
        {"suspended sound forced", "click", 3, true, true},
        {"preloaded sound never", "door", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        game->LoadSounds();
        // Any setup but 0 loops the sound so it is still held when collected; setup 0 plays once
        // and the short mix runs it to its end.
        game->PlaySound(c.sound, 1.0f, c.setup != 0, 0.0f);
        if (c.setup == 0) Mix(0.1);
        if (c.setup == 2) game->PauseSound(c.sound, true, 0.0f);
        if (c.setup == 3) game->SuspendAllSounds(false);
        // Every case starts with loaded data, so a null source afterwards means the collection
        // freed it.
        ASSERT_NE(Sound(c.sound)->GetSource(), nullptr);
        // Without force only the ended sound goes. Force also takes paused and suspended sounds,
        // but never a playing sound or the preloaded door.
        game->GarbageCollectSounds(c.force);
        EXPECT_EQ(Sound(c.sound)->GetSource() == nullptr, c.freed);
        // A freed sound stays in the table and plays again.
        game->PlaySound(c.sound, 1.0f, false, 0.0f);
        EXPECT_TRUE(game->IsSoundPlaying(c.sound));
        // Stopping everything leaves nothing playing before the next case reloads the table.
        game->StopAllSounds(true);
    }
}

TEST_F(GameSoundsTest, GroupVolumes) {
    game->ClearChanged();
    game->SetGlobalSoundVolume(0.25f);
    // The global volume does not mark the game changed, while the music volume does; each sets the
    // volume of its engine group.
    EXPECT_FALSE(game->IsChanged());
    EXPECT_FLOAT_EQ(game->GlobalSoundVolume, 0.25f);
    EXPECT_FLOAT_EQ(engine.FindGroup("sounds")->GetVolume(), 0.25f);
    game->SetMusicVolume(0.75f);
    EXPECT_TRUE(game->IsChanged());
    EXPECT_FLOAT_EQ(game->MusicVolume, 0.75f);
    EXPECT_FLOAT_EQ(engine.FindGroup("music")->GetVolume(), 0.75f);
}

TEST_F(GameSoundsTest, ReplayRestoresSavedStatesAndSkipsUnknownParents) {
    SoundInstance looped;
    looped.Group = "sounds";
    looped.Parent = Sound("A");
    looped.Volume = 0.4f;
    looped.Position = 2.0;
    // The saved state plays, loops and fades toward 0 with a stop after the fade. It has 12 fade
    // steps left and 0.4 as its backup volume.
    looped.State = ChannelPlaying | ChannelLooping | ChannelFading | ChannelStopAfterFade;
    looped.TargetVolume = 0.0f;
    looped.BackupVolume = 0.4f;
    looped.RemainingFade = 12;
    // Paused copies the looped instance but belongs to B, uses the music group and is paused with
    // no fade.
    SoundInstance paused = looped;
    paused.Group = "music";
    paused.Parent = Sound("B");
    paused.State = ChannelPlaying | ChannelPaused;
    paused.TargetVolume = 0.4f;
    paused.RemainingFade = 0;
    // Orphan has no parent and outside's parent is a sound the table does not hold; replay skips
    // both.
    SoundInstance orphan = looped;
    orphan.Parent = nullptr;
    // A sound the table does not hold (a resource of the manager outside the list).
    const auto wave = Fixtures::MakeWave({.samples = Fixtures::DistinctSamples(1000, 2)});
    WriteFile("data/sfx/extra.wav", std::string(wave.begin(), wave.end()));
    ResourcePtr<Resource::Sound> stranger =
        game->GetResourceManager()->GetSound("sfx/extra.wav", InternString("stranger"), SoundOptions{});
    SoundInstance outside = looped;
    outside.Parent = stranger.Get();
    game->SoundInstances = {looped, orphan, paused, outside};

    game->ReplaySoundInstances();
    // Replaying empties the saved list.
    EXPECT_TRUE(game->SoundInstances.empty());

    const SoundChannel* a = Sound("A")->GetSource()->GetLastChannel();
    // The saved group wins: A is a tune, yet it replays in "sounds".
    EXPECT_EQ(a->GetGroup()->GetName(), "sounds");
    EXPECT_EQ(a->GetFlags(), uint32_t(ChannelPlaying | ChannelLooping | ChannelFading | ChannelStopAfterFade));
    EXPECT_FLOAT_EQ(a->GetVolume(), 0.4f);
    // The position is counted at the mixer's 88200 values per second, so 176400 reads as 2.0
    // seconds.
    EXPECT_DOUBLE_EQ(a->GetPosition() / 88200.0, 2.0);
    EXPECT_FLOAT_EQ(a->GetTargetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(a->GetKeptVolume(), 0.4f);
    EXPECT_EQ(a->GetFadeSteps(), 12);

    const SoundChannel* b = Sound("B")->GetSource()->GetLastChannel();
    EXPECT_EQ(b->GetGroup()->GetName(), "music");
    EXPECT_EQ(b->GetFlags(), uint32_t(ChannelPlaying | ChannelPaused));
    // No channel was made for the stranger, so its data was never loaded. C appeared in no
    // instance and stays without channels.
    EXPECT_EQ(stranger->GetSource(), nullptr);
    EXPECT_EQ(Channels("C"), 0u);
}

} // namespace
} // namespace ZYL::Testing

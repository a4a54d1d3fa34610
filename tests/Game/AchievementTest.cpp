// Achievements: the record's operations with their events and warnings, the XML round trip of
// the lists, the Game's list operations, and what reaches the achievements and cloud modules.
#include "GameTestSupport.h"

#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Achievement.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Game/Social/SocialScrambling.h"
#include "Engine/Scene/Model/Serializer.h"

#include <SDL2/SDL_timer.h>

#include <functional>
#include <limits>
#include <map>

namespace ZYL::Testing {
namespace {

// Names of the seven events that the record operations raise in these tests; SetUp registers each
// one on the game so that it ends up in the game's event queue, where NewEvents reads it.
const char* const AchievementEvents[] = {"AchievementStarted",  "AchievementReset",    "AchievementResetProgress",
                                         "AchievementFailed",   "AchievementRevealed", "AchievementProgress",
                                         "AchievementAchieved"};

// The Game receives every achievement event, so the tests read them from its queue.
class AchievementTest : public GameTest {
protected:
    // MakeGame has to run before the loop, because the registration goes through the game it
    // creates; the game registers as its own listener, so raised events are queued on it rather
    // than sent elsewhere.
    void SetUp() override {
        GameTest::SetUp();
        MakeGame();
        for (const char* event : AchievementEvents)
            game->RegisterGlobalEvent(InternString(event), game);
    }
    // The events queued since the last call, as "Event(name)".
    std::vector<std::string> NewEvents() {
        // Returns only what is new: the loop starts at seen and moves seen forward, so calling
        // this and ignoring the result marks everything queued so far as read.
        std::vector<std::string> events;
        for (; seen < game->GetQueuedEventCount(); ++seen) {
            const EventCall& call = game->GetQueuedEvent(seen);
            // For the record named "a" this gives "AchievementProgress(a)", which is the form
            // every expected event list in the tests uses.
            events.push_back(std::string(call.EventName) + "(" + call.Argument.ToString() + ")");
        }
        return events;
    }

    // Index of the first queued event not yet returned; it starts at 0, so the first call also
    // returns anything queued during SetUp.
    size_t seen = 0;
};

// The expected strings depend on these defaults: "(a)" in the event names, and the 10 in module
// calls such as "SetProgress 7 5 10 1".
Achievement Record(uint32_t maxProgress = 10) {
    Achievement record;
    record.Name = "a";
    record.MaxProgress = maxProgress;
    return record;
}

// Each case starts from a fresh record, runs its optional preparation, and clears old events and
// warnings. Only then does it act, and it checks the predicate plus the exact events and warnings
// in order.
TEST_F(AchievementTest, RecordOperations) {
    // Both events and warnings are compared as whole vectors, so a case with empty lists asserts
    // that nothing was raised and nothing was logged.
    struct Case {
        const char* title;
        std::function<void(Achievement&)> prepare;
        std::function<void(Achievement&)> act;
        std::function<bool(const Achievement&)> holds;
        std::vector<std::string> events;
        std::vector<std::string> warnings;
    };
    // Shared expected strings: the order in which these appear in a case is part of what is
    // checked.
    const std::string progress = "AchievementProgress(a)", achieved = "AchievementAchieved(a)",
                      revealed = "AchievementRevealed(a)";
    // The cases pin down several edge behaviours. A record with maximum 0 is achieved by a
    // positive add, yet its progress stays 0 and a warning is logged. Clamping happens at both
    // ends.
    const Case cases[] = {
        {"increment-only below the progress changes nothing", [](Achievement& r) { r.CurrentProgress = 5; },
         [](Achievement& r) { r.SetProgress(3, true); }, [](const Achievement& r) { return r.CurrentProgress == 5; },
         {}, {}},
        {"set progress without increment-only goes down", [](Achievement& r) { r.CurrentProgress = 5; },
         [](Achievement& r) { r.SetProgress(3, false); }, [](const Achievement& r) { return r.CurrentProgress == 3; },
         {progress}, {}},
        {"adding past the maximum clamps and achieves", [](Achievement& r) { r.CurrentProgress = 8; },
         [](Achievement& r) { r.AddProgress(5); },
         [](const Achievement& r) { return r.CurrentProgress == 10 && r.Achieved; }, {progress, achieved}, {}},
        {"adding to an achieved record raises progress only",
         [](Achievement& r) {
             // The record is already complete, so the add can only raise a progress event; no
             // second achieved event is expected.
             r.CurrentProgress = 10;
             r.Achieved = true;
         },
         [](Achievement& r) { r.AddProgress(1); },
         [](const Achievement& r) { return r.CurrentProgress == 10 && r.Achieved; }, {progress}, {}},
        {"progress never wraps past the largest value",
         [](Achievement& r) {
             // The maximum is the largest uint32_t and the progress is 15 below it. Adding 32
             // would reach 2^32 + 16, which wraps to 16 in 32 bits, so the expectation of exactly
             // the maximum proves the code clamps rather than wraps.
             r.MaxProgress = std::numeric_limits<uint32_t>::max();
             r.CurrentProgress = r.MaxProgress - 15;
         },
         [](Achievement& r) { r.AddProgress(32); },
         [](const Achievement& r) { return r.CurrentProgress == r.MaxProgress && r.Achieved; }, {progress, achieved},
         {}},
        {"a negative amount takes progress back without achieving", [](Achievement& r) { r.CurrentProgress = 4; },
         [](Achievement& r) { r.AddProgress(-1); },
         [](const Achievement& r) { return r.CurrentProgress == 3 && !r.Achieved; }, {progress}, {}},
        {"taking back more than there is stops at 0", [](Achievement& r) { r.CurrentProgress = 4; },
         [](Achievement& r) { r.AddProgress(std::numeric_limits<int64_t>::min()); },
         [](const Achievement& r) { return r.CurrentProgress == 0 && !r.Achieved; }, {progress}, {}},
        {"a negative amount on a record without maximum does not achieve", [](Achievement& r) { r.MaxProgress = 0; },
         [](Achievement& r) { r.AddProgress(-1); },
         [](const Achievement& r) { return r.CurrentProgress == 0 && !r.Achieved; }, {progress},
         {"Trying to add progress (-1) to achievement `a` which has 0 maximum progress."}},
        {"setting a negative value warns and changes nothing", [](Achievement& r) { r.CurrentProgress = 4; },
         [](Achievement& r) { r.SetProgress(-3, false); },
         [](const Achievement& r) { return r.CurrentProgress == 4 && !r.Achieved; }, {},
         {"Trying to set negative progress (-3) to achievement `a`; it is left as it was."}},
        {"setting the maximum achieves", {}, [](Achievement& r) { r.SetProgress(12, false); },
         [](const Achievement& r) { return r.CurrentProgress == 10 && r.Achieved; }, {achieved}, {}},
        {"a record without maximum is achieved by its first progress", [](Achievement& r) { r.MaxProgress = 0; },
         [](Achievement& r) { r.AddProgress(2); },
         [](const Achievement& r) { return r.CurrentProgress == 0 && r.Achieved; }, {progress, achieved},
         {"Trying to add progress (2) to achievement `a` which has 0 maximum progress."}},
        {"setting progress on a record without maximum", [](Achievement& r) { r.MaxProgress = 0; },
         [](Achievement& r) { r.SetProgress(4, false); },
         [](const Achievement& r) { return r.CurrentProgress == 0 && r.Achieved; }, {achieved},
         {"Trying to set progress (4) to achievement `a` which has 0 maximum progress."}},
        {"adding reveals before its progress event",
         [](Achievement& r) {
             // Secret and revealed on progress: with AddProgress the revealed event comes before
             // the progress event.
             r.IsSecret = true;
             r.RevealedOnProgress = true;
         },
         [](Achievement& r) { r.AddProgress(1); }, [](const Achievement& r) { return r.Revealed; },
         {revealed, progress}, {}},
        {"setting raises progress before revealing",
         [](Achievement& r) {
             // Same setup as the case above, but SetProgress raises its progress event first and
             // reveals afterwards, so the two operations are checked to order these differently.
             r.IsSecret = true;
             r.RevealedOnProgress = true;
         },
         [](Achievement& r) { r.SetProgress(1, false); }, [](const Achievement& r) { return r.Revealed; },
         {progress, revealed}, {}},
        {"failing a record that is not failable warns and fails", {}, [](Achievement& r) { r.Fail(); },
         [](const Achievement& r) { return r.Failed; }, {"AchievementFailed(a)"},
         {"Trying to fail achievement `a` which is not marked as failable."}},
        {"a failable record fails quietly", [](Achievement& r) { r.Failable = true; },
         [](Achievement& r) { r.Fail(); }, [](const Achievement& r) { return r.Failed; }, {"AchievementFailed(a)"},
         {}},
        {"a failed record takes no change but a reset",
         [](Achievement& r) {
             // A failed record with a known start time; the act below tries every operation,
             // including a second Fail, and expects no state change and no event at all.
             r.Failed = true;
             r.StartedTime = 7;
         },
         [](Achievement& r) {
             // Start is blocked as well: StartedTime must still be 7 afterwards.
             r.Start();
             r.Fail();
             r.AddProgress(3);
             r.SetProgress(4, false);
             r.Achieve();
         },
         [](const Achievement& r) { return r.Failed && r.CurrentProgress == 0 && !r.Achieved && r.StartedTime == 7; },
         {}, {}},
        {"revealing a record that is not secret does nothing", {}, [](Achievement& r) { r.Reveal(); },
         [](const Achievement& r) { return !r.Revealed; }, {}, {}},
        {"revealing a secret record once", [](Achievement& r) { r.IsSecret = true; },
         [](Achievement& r) {
             // The second Reveal on an already revealed record must add no second event.
             r.Reveal();
             r.Reveal();
         },
         [](const Achievement& r) { return r.Revealed; }, {revealed}, {}},
        {"achieving a hidden secret record shows it without its own event", [](Achievement& r) { r.IsSecret = true; },
         [](Achievement& r) {
             // Achieving a hidden secret record makes it revealed without an AchievementRevealed
             // event; the repeated call adds no second achieved event.
             r.Achieve();
             r.Achieve();
         },
         [](const Achievement& r) { return r.Revealed && r.Achieved; }, {achieved}, {}},
        {"reset hides a secret record and clears the state",
         [](Achievement& r) {
             // Every piece of state is set, so that Reset is shown to clear all of it, including
             // StartedTime back to 0.
             r.IsSecret = true;
             r.Revealed = true;
             r.Failed = true;
             r.Achieved = true;
             r.CurrentProgress = 4;
             r.StartedTime = 99;
         },
         [](Achievement& r) { r.Reset(); },
         [](const Achievement& r) {
             return !r.Revealed && !r.Failed && !r.Achieved && r.CurrentProgress == 0 && r.StartedTime == 0;
         },
         {"AchievementReset(a)"}, {}},
        {"reset keeps a revealed record that is not secret revealed", [](Achievement& r) { r.Revealed = true; },
         [](Achievement& r) { r.Reset(); }, [](const Achievement& r) { return r.Revealed; }, {"AchievementReset(a)"},
         {}},
        {"reset of the progress only",
         [](Achievement& r) {
             // ResetProgress clears only the count: Achieved stays true.
             r.CurrentProgress = 6;
             r.Achieved = true;
         },
         [](Achievement& r) { r.ResetProgress(); },
         [](const Achievement& r) { return r.CurrentProgress == 0 && r.Achieved; }, {"AchievementResetProgress(a)"},
         {}},
        {"start takes the tick count", [](Achievement& r) { r.StartedTime = std::numeric_limits<uint64_t>::max(); },
         [](Achievement& r) { r.Start(); },
         [](const Achievement& r) { return r.StartedTime <= SDL_GetTicks64(); }, {"AchievementStarted(a)"}, {}},
    };
    // The cases run one after another on the same fixture, so each step that clears events and the
    // log before acting is needed to keep one case's output out of the next.
    for (const Case& c : cases) {
        // Names the failing case in gtest's output, since all cases share the assertions below.
        SCOPED_TRACE(c.title);
        // A fresh copy each time, so no case inherits another's state.
        Achievement record = Record();
        if (c.prepare) c.prepare(record);
        // The result is discarded: this only moves seen past events from earlier cases, so the
        // check below sees this case's act alone.
        NewEvents();
        // Warnings() reads this log, so clearing it limits the comparison to what the act logged.
        log.Clear();
        c.act(record);
        EXPECT_TRUE(c.holds(record));
        EXPECT_EQ(NewEvents(), c.events);
        EXPECT_EQ(Warnings(), c.warnings);
    }
}

// Writes a fully set record and a default one inside a Profile element, checks the field order in
// the text, then reads them back.
TEST_F(AchievementTest, ListsRoundTripThroughTheirXmlForm) {
    Achievement full = Record(40);
    // The name contains XML special characters, quotes and the CDATA terminator "]]>", so it only
    // survives if the writer escapes or splits it.
    full.Name = "Collector <&> ]]> \"all\"";
    full.IsSecret = true;
    full.RevealedOnProgress = true;
    full.Failable = true;
    full.ShowProgress = false;
    full.Revealed = true;
    full.Failed = true;
    full.Achieved = true;
    // 2^40 + 5 = 1099511627781, which needs more than 32 bits; the text check below looks for
    // exactly that number.
    full.StartedTime = (uint64_t(1) << 40) + 5;
    // Above the int32_t maximum of 2147483647 but within uint32_t, and above MaxProgress 40, so
    // reading back shows the value is kept as unsigned and not clamped on load.
    full.CurrentProgress = 4000000000u;
    // 0 differs from the default of 2 seen on the plain record, so a read that ignored the element
    // would be caught.
    full.Difficulty = 0;
    full.PropertyList.Set("stage", Property(3.0));
    full.PropertyList.Set("note", Property("x"));
    // Set only so that the read-back value of 0 shows the handle was not written.
    full.Handle = 77;
    const Achievement plain = Record();

    Serializer writer;
    writer.BeginWrite();
    writer.OpenElement("Profile");
    WriteAchievementList(writer, "Achievements", {full, plain});
    writer.CloseElement();
    // GetOutput's result is copied into a std::string before the reader below uses it.
    const std::string text(writer.GetOutput());
    // Every field is written, in this order.
    size_t at = 0;
    // Each search starts where the previous field was found, so the test fails if any field
    // appears before the one listed ahead of it.
    for (const char* field : {"<Name>", "<IsSecret>", "<RevealedOnProgress>", "<Failable>", "<ShowProgress>",
                              "<MaxProgress>40", "<Revealed>", "<Failed>", "<Achieved>", "<StartedTime>1099511627781",
                              "<CurrentProgress>4000000000", "<Difficulty>0", "<PropertyList>"}) {
        const size_t found = text.find(field, at);
        ASSERT_NE(found, std::string::npos) << field;
        at = found;
    }

    Serializer reader;
    // The text is read at player-file trust, the same level used for every read in this file.
    ASSERT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile));
    // The vector starts with one stale element; a size of 2 afterwards shows the read replaces the
    // list instead of appending to it.
    std::vector<Achievement> read{Record()};
    ASSERT_TRUE(ReadAchievementList(reader, "Achievements", read));
    ASSERT_EQ(read.size(), 2u);
    const Achievement& back = read[0];
    EXPECT_EQ(back.Name, full.Name);
    EXPECT_TRUE(back.IsSecret && back.RevealedOnProgress && back.Failable && back.Revealed && back.Failed &&
                back.Achieved);
    EXPECT_FALSE(back.ShowProgress);
    EXPECT_EQ(back.MaxProgress, 40u);
    EXPECT_EQ(back.StartedTime, full.StartedTime);
    EXPECT_EQ(back.CurrentProgress, 4000000000u);
    EXPECT_EQ(back.Difficulty, 0);
    EXPECT_EQ(back.PropertyList.Get("stage").GetNumber(), 3.0);
    EXPECT_EQ(back.PropertyList.Get("note").ToString(), "x");
    // The platform handle is not saved.
    EXPECT_EQ(back.Handle, 0u);
    // The plain record keeps the defaults: ShowProgress true and Difficulty 2.
    EXPECT_EQ(read[1].Name, "a");
    EXPECT_TRUE(read[1].ShowProgress);
    EXPECT_EQ(read[1].Difficulty, 2);

    // Missing elements keep the defaults; a missing list keeps the list.
    Serializer sparse;
    // Hand-written input with only Name and MaxProgress, using the short "</>" closing form; this
    // closing form is accepted, since BeginReadText must succeed here.
    ASSERT_TRUE(sparse.BeginReadText("<Profile><Achievements><elements count=\"1\"><e><Achievement>"
                                     "<Name><![CDATA[b]]></><MaxProgress>3</></></></></></>",
                                     SaveTrust::PlayerFile));
    // The two-element vector from above is replaced by the single record read here.
    ASSERT_TRUE(ReadAchievementList(sparse, "Achievements", read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, "b");
    EXPECT_EQ(read[0].MaxProgress, 3u);
    // Both fields are absent from the input, so these are the defaults of a fresh record.
    EXPECT_TRUE(read[0].ShowProgress);
    EXPECT_EQ(read[0].Difficulty, 2);
    // An absent list makes the read return false and leaves the vector as it was, with size still
    // 1.
    EXPECT_FALSE(ReadAchievementList(sparse, "Missing", read));
    EXPECT_EQ(read.size(), 1u);
}

// Covers both rebuilds of the list from BaseAchievements. ResetAchievements resets each copy,
// while DebugResetAllAchievements keeps each definition's state as it is; both raise one reset
// event per record.
TEST_F(AchievementTest, TheGamesLists) {
    Achievement first = Record();
    first.Name = "First";
    first.IsSecret = true;
    first.Revealed = true;
    Achievement second = Record();
    second.Name = "Second";
    // The live list is emptied so that its size of 2 afterwards can only come from the rebuild.
    game->BaseAchievements = {first, second};
    game->Achievements.clear();

    game->ResetAchievements();
    ASSERT_EQ(game->Achievements.size(), 2u);
    // The copies are reset: the secret one is hidden again.
    EXPECT_FALSE(game->Achievements[0].Revealed);
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"AchievementReset(First)", "AchievementReset(Second)"}));

    // Lookup returns a pointer into the live vector and matches case-sensitively; a null name
    // gives null.
    EXPECT_EQ(game->FindAchievement("Second"), &game->Achievements[1]);
    EXPECT_EQ(game->FindAchievement("second"), nullptr);
    EXPECT_EQ(game->FindAchievement(nullptr), nullptr);
    EXPECT_EQ(game->GetAllAchievements(),
              (std::vector<Achievement*>{&game->Achievements[0], &game->Achievements[1]}));

    // Progress is added so that its return to 0 shows the debug reset replaced the copy.
    game->Achievements[1].AddProgress(3);
    // Drops the progress event so the comparison below sees only the reset events.
    NewEvents();
    game->DebugResetAllAchievements();
    // The definition's state comes back as it is, with one event each.
    EXPECT_TRUE(game->Achievements[0].Revealed);
    EXPECT_EQ(game->Achievements[1].CurrentProgress, 0u);
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"AchievementReset(First)", "AchievementReset(Second)"}));
}

// --- The achievements module ------------------------------------------------------------------------

// Notes every call it is asked, in order ("SetProgress 7 3 10 1"); handles and hidden flags come
// from its tables, and an update reports success or failure to its callback at once.
class RecordingAchievements final : public Social::IAchievementsModule {
public:
    // Answers through the callback before returning, so the game sees the outcome within its own
    // call. The return value is true either way; only updateSucceeds decides success or failure.
    bool Update(Social::ISocialCallback* callback) override {
        Note("Update");
        if (callback && updateSucceeds) callback->OnSuccess("AchievementsUpdate", Social::SocialResponse{});
        if (callback && !updateSucceeds) callback->OnFailure("AchievementsUpdate", Social::SocialResponse{});
        return true;
    }
    // The reserved entries only record their name, so a test can see when the game calls one
    // (Query10 on the debug reset).
    bool ReservedQuery7() override { return Note("Query7"); }
    bool Store(Social::ISocialCallback* callback) override { return Note("Store", callback); }
    bool Retrieve(Social::ISocialCallback* callback) override { return Note("Retrieve", callback); }
    bool ReservedQuery10() override { return Note("Query10"); }
    // A name missing from the table gets handle 0, which the tests treat as an unbound record.
    uint64_t GetHandle(const char* name) override {
        Note(std::string("GetHandle ") + name);
        const auto found = handles.find(name);
        return found != handles.end() ? found->second : 0;
    }
    bool Unlock(uint64_t handle, Social::ISocialCallback* callback) override {
        return Note("Unlock " + std::to_string(handle), callback);
    }
    // Recorded as "SetProgress handle current maximum flag", with the flag written as 1 or 0.
    bool SetProgress(uint64_t handle, uint32_t current, uint32_t maximum, bool showProgress) override {
        return Note("SetProgress " + std::to_string(handle) + " " + std::to_string(current) + " " +
                    std::to_string(maximum) + " " + (showProgress ? "1" : "0"));
    }
    bool ReservedOperation14(uint64_t, uint64_t, uint64_t, uint64_t) override { return Note("Operation14"); }
    // Note returns true, which converts to 1 as the uint32_t result.
    uint32_t ReservedOperation15(uint64_t, uint64_t, uint64_t) override { return Note("Operation15"); }
    bool ReservedOperation16(uint64_t, uint64_t) override { return Note("Operation16"); }
    bool Reset(uint64_t handle, Social::ISocialCallback* callback) override {
        return Note("Reset " + std::to_string(handle), callback);
    }
    bool ResetAll(Social::ISocialCallback* callback) override { return Note("ResetAll", callback); }
    bool ReservedQuery19() override { return Note("Query19"); }
    // With no hiddenFlags entry it answers false and leaves the outputs untouched; otherwise it
    // reports the stored hidden flag with fixed title and text.
    bool GetInfo(uint64_t handle, std::string& name, std::string& description, bool& hidden) override {
        Note("GetInfo " + std::to_string(handle));
        const auto found = hiddenFlags.find(handle);
        if (found == hiddenFlags.end()) return false;
        name = "title";
        description = "text";
        hidden = found->second;
        return true;
    }
    // The five values are joined with no separator: "a" to "e" give "abcde", and four empty
    // strings followed by "1" give "1".
    bool Share(uint64_t handle, const char* v1, const char* v2, const char* v3, const char* v4, const char* v5,
               Social::ISocialCallback* callback) override {
        // The callback is kept so a test can answer the share request later.
        shareCallback = callback;
        return Note("Share " + std::to_string(handle) + " " + v1 + v2 + v3 + v4 + v5, callback);
    }

    // Returns the calls so far and empties the list, so each Take reports only what happened since
    // the previous one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    // Name-to-handle answers used by GetHandle.
    std::map<std::string, uint64_t> handles;
    // What GetInfo answers per handle; a handle without an entry is not answered.
    std::map<uint64_t, bool> hiddenFlags;
    // Whether Update reports success or failure to its callback.
    bool updateSucceeds = true;
    Social::ISocialCallback* shareCallback = nullptr;

private:
    // Requests that pass a callback say so: the Game's own record operations never do.
    bool Note(const std::string& call, Social::ISocialCallback* callback = nullptr) {
        // Calls made with a callback gain " +callback", so a call from the game's record
        // operations, which pass none, matches the plain string.
        calls.push_back(callback ? call + " +callback" : call);
        return true;
    }
    std::vector<std::string> calls;
};

// Notes the profile and folder of each transfer.
class RecordingCloud final : public Social::ICloudModule {
public:
    // The callback is ignored; only the profile number and path are recorded.
    bool Upload(int32_t profile, const char* path, Social::ISocialCallback*) override {
        return Note("Upload", profile, path);
    }
    bool Download(int32_t profile, const char* path, Social::ISocialCallback*) override {
        return Note("Download", profile, path);
    }
    // Always available, so game->IsCloudAvaible can be checked as true.
    bool IsAvailable() override { return true; }

    std::vector<std::string> calls;

private:
    // Recorded as "Upload 1 <path>", with one space between the parts.
    bool Note(const char* call, int32_t profile, const char* path) {
        calls.push_back(std::string(call) + " " + std::to_string(profile) + " " + path);
        return true;
    }
};

// A social API that is always connected. It creates the recording modules for the "Achievements"
// and "Cloud" kinds and nothing for any other kind.
class RecorderAPI final : public Social::SocialAPI {
public:
    const char* GetName() const override { return "Recorder"; }
    bool Connect(Social::ISocialCallback*) override { return true; }
    void Disconnect() override {}
    bool IsConnected() const override { return true; }
    int Update() override { return 0; }
    // The configuration's per-module JSON is ignored; the kind name alone picks the module.
    Social::ISocialModule* CreateModule(const rapidjson::Value&, const char* kind) override {
        if (std::string(kind) == "Achievements") return new RecordingAchievements;
        if (std::string(kind) == "Cloud") return new RecordingCloud;
        return nullptr;
    }
    void HandleEngineEvent(AppEvent) override {}
};

// The recording module fills the achievements slot through a social API that the configuration
// names, as a real service would.
class AchievementModuleTest : public AchievementTest {
protected:
    // The registry entry must exist before the configuration naming "Recorder" is loaded, or no
    // API would be created for it.
    void SetUp() override {
        AchievementTest::SetUp();
        Social::SocialAPIRegistry()["Recorder"].Create = [] { return static_cast<Social::SocialAPI*>(new RecorderAPI); };
        std::string config = R"({"Recorder": {"Modules": {"Achievements": {}, "Cloud": {}}}})";
        // The configuration is scrambled in place with the current key before loading, so
        // LoadSocialConfig receives the scrambled bytes.
        Social::ScrambleSocials(config, Social::CurrentSocialsKey());
        Social::LoadSocialConfig(config.data(), config.size());
        // The cast only succeeds if the loaded configuration really routed the achievements slot
        // to a RecordingAchievements.
        module = dynamic_cast<RecordingAchievements*>(Social::GetAchievementsModule());
        ASSERT_NE(module, nullptr);
    }
    // Socials are shut down before the Recorder entry is erased and before the game fixture tears
    // down.
    void TearDown() override {
        Social::ShutdownSocials();
        Social::SocialAPIRegistry().erase("Recorder");
        AchievementTest::TearDown();
    }

    RecordingAchievements* module = nullptr;
};

TEST_F(AchievementModuleTest, AnUpdateBindsTheRecordsAndPushesTheirState) {
    // Four records: one with progress, a secret one already achieved with no maximum, one whose
    // name has no handle, and one with a handle but no GetInfo answer.
    Achievement counted = Record(10);
    counted.Name = "Counted";
    counted.CurrentProgress = 4;
    counted.Revealed = true;
    Achievement done = Record(0);
    done.Name = "Done";
    done.IsSecret = true;
    done.Achieved = true;
    Achievement unknown = Record();
    unknown.Name = "Unknown";
    Achievement unanswered = Record(0);
    unanswered.Name = "Unanswered";
    unanswered.Revealed = true;
    game->Achievements = {counted, done, unknown, unanswered};
    module->handles = {{"Counted", 11}, {"Done", 12}, {"Unanswered", 14}};
    module->hiddenFlags = {{11, true}, {12, false}};

    // A failed update changes nothing and asks nothing more.
    module->updateSucceeds = false;
    game->UpdateAchievements();
    EXPECT_EQ(module->Take(), std::vector<std::string>{"Update"});
    EXPECT_EQ(game->Achievements[0].Handle, 0u);

    module->updateSucceeds = true;
    // After a successful update each record is looked up by name. A bound record's state is
    // pushed: progress with the notification flag 0, or Unlock when it is achieved. Its hidden
    // flag is then asked. An unbound record gets no further calls, a record with maximum 0 that is
    // not achieved gets no progress call, and one Store closes the pass.
    game->UpdateAchievements();
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"Update", "GetHandle Counted", "SetProgress 11 4 10 0",
                                                        "GetInfo 11", "GetHandle Done", "Unlock 12", "GetInfo 12",
                                                        "GetHandle Unknown", "GetHandle Unanswered", "GetInfo 14",
                                                        "Store"}));
    const std::vector<Achievement>& records = game->Achievements;
    EXPECT_EQ(records[0].Handle, 11u);
    EXPECT_EQ(records[1].Handle, 12u);
    EXPECT_EQ(records[2].Handle, 0u);
    EXPECT_EQ(records[3].Handle, 14u);
    // The platform decides whether a record is revealed; an unanswered question leaves it.
    EXPECT_FALSE(records[0].Revealed);
    EXPECT_TRUE(records[1].Revealed);
    EXPECT_FALSE(records[2].Revealed);
    EXPECT_TRUE(records[3].Revealed);
    // Only the records' state went out: nothing else changed, no events.
    EXPECT_EQ(records[0].CurrentProgress, 4u);
    EXPECT_TRUE(NewEvents().empty());

    // Handles are not saved, and the definition's copies carry none.
    Serializer writer;
    writer.BeginWrite();
    writer.OpenElement("Profile");
    WriteAchievementList(writer, "Achievements", game->Achievements);
    writer.CloseElement();
    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText(std::string(writer.GetOutput()), SaveTrust::PlayerFile));
    std::vector<Achievement> read;
    ASSERT_TRUE(ReadAchievementList(reader, "Achievements", read));
    ASSERT_EQ(read.size(), 4u);
    for (const Achievement& record : read)
        EXPECT_EQ(record.Handle, 0u) << record.Name;
    game->BaseAchievements = {counted, done};
    // With the update failing, nothing rebinds the rebuilt copies, so any handle on them would
    // have to come from the definitions.
    module->updateSucceeds = false;
    game->ResetAchievements();
    for (const Achievement& record : game->Achievements)
        EXPECT_EQ(record.Handle, 0u) << record.Name;
}

TEST_F(AchievementModuleTest, RecordOperationsReachTheModuleOnlyWhenBound) {
    struct Case {
        const char* title;
        std::function<void(Achievement&)> prepare;
        std::function<void(Achievement&)> act;
        // Expected calls for the bound case; the unbound run of the same case expects none.
        std::vector<std::string> calls; // for a record bound to handle 7
    };
    // "Adding past the maximum" sends the unclamped sum 8 + 5 = 13 even though the record itself
    // stops at 10. Reaching the maximum through SetProgress sends Unlock and Store without a
    // progress call.
    const Case cases[] = {
        {"reset", {}, [](Achievement& r) { r.Reset(); }, {"Reset 7"}},
        {"reset of the progress", [](Achievement& r) { r.CurrentProgress = 3; },
         [](Achievement& r) { r.ResetProgress(); }, {"SetProgress 7 0 10 0"}},
        {"reset of the progress without maximum", [](Achievement& r) { r.MaxProgress = 0; },
         [](Achievement& r) { r.ResetProgress(); }, {}},
        {"adding progress", [](Achievement& r) { r.CurrentProgress = 2; }, [](Achievement& r) { r.AddProgress(3); },
         {"SetProgress 7 5 10 1"}},
        {"adding past the maximum sends the sum, then unlocks and stores",
         [](Achievement& r) { r.CurrentProgress = 8; }, [](Achievement& r) { r.AddProgress(5); },
         {"SetProgress 7 13 10 1", "Unlock 7", "Store"}},
        {"adding to a record without maximum", [](Achievement& r) { r.MaxProgress = 0; },
         [](Achievement& r) { r.AddProgress(1); }, {"SetProgress 7 1 0 1", "Unlock 7", "Store"}},
        {"setting progress with notifications off", [](Achievement& r) { r.ShowProgress = false; },
         [](Achievement& r) { r.SetProgress(4, false); }, {"SetProgress 7 4 10 0"}},
        {"setting the maximum unlocks without progress", {}, [](Achievement& r) { r.SetProgress(10, false); },
         {"Unlock 7", "Store"}},
        {"increment-only below the progress", [](Achievement& r) { r.CurrentProgress = 5; },
         [](Achievement& r) { r.SetProgress(3, true); }, {}},
        {"achieving once", {},
         [](Achievement& r) {
             // The second Achieve must add no call.
             r.Achieve();
             r.Achieve();
         },
         {"Unlock 7", "Store"}},
        {"start, fail and reveal stay on the record", [](Achievement& r) { r.IsSecret = r.Failable = true; },
         [](Achievement& r) {
             // Start, Reveal and Fail change only the record and send nothing to the module.
             r.Start();
             r.Reveal();
             r.Fail();
         },
         {}},
        {"a failed record", [](Achievement& r) { r.Failed = true; },
         [](Achievement& r) {
             // None of these changes a failed record, so nothing is sent.
             r.AddProgress(3);
             r.SetProgress(4, false);
             r.Achieve();
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each case runs twice, with handle 7 and with handle 0, to show that an unbound record
        // reaches the module with no call at all.
        for (const uint64_t handle : {uint64_t(7), uint64_t(0)}) {
            SCOPED_TRACE(std::string(c.title) + (handle ? " (bound)" : " (not bound)"));
            Achievement record = Record();
            record.Handle = handle;
            if (c.prepare) c.prepare(record);
            // Drops any calls still pending, so the comparison sees only this act's calls.
            module->Take();
            c.act(record);
            EXPECT_EQ(module->Take(), handle ? c.calls : std::vector<std::string>{});
        }
    }
}

TEST_F(AchievementModuleTest, ResetsOfTheWholeListAskTheModuleInOrder) {
    Achievement first = Record();
    first.Name = "First";
    game->BaseAchievements = {first};
    // The live copy is bound to 5 by hand while the definition carries no handle.
    game->Achievements = {first};
    game->Achievements[0].Handle = 5;
    module->handles = {{"First", 5}};
    // The update fails here, so the resets below are not followed by rebinding.
    module->updateSucceeds = false;

    // The copies carry no handle: no platform reset of the record, only of the whole list.
    game->ResetAchievements();
    // No "Reset 5" is sent: the rebuilt copy has no handle, so only the whole-list ResetAll, a
    // Store and a fresh Update go out.
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"ResetAll", "Store", "Update"}));
    game->DebugResetAllAchievements();
    // The debug reset sends Query10 where the normal reset sends ResetAll.
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"Query10", "Store", "Update"}));
    // One reset event per rebuild for the single record.
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"AchievementReset(First)", "AchievementReset(First)"}));

    // The update's success binds the fresh copies again.
    module->updateSucceeds = true;
    game->ResetAchievements();
    // Now the update succeeds and rebinding follows: a lookup, a push of progress 0 of 10, the
    // hidden query and a second Store.
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"ResetAll", "Store", "Update", "GetHandle First",
                                                        "SetProgress 5 0 10 0", "GetInfo 5", "Store"}));
    EXPECT_EQ(game->Achievements[0].Handle, 5u);
}

TEST_F(AchievementModuleTest, SharingAsksForTheHandleAndPassesTheValuesOn) {
    // Only "Counted" has a handle; "Other" below gets 0 and is still shared.
    module->handles = {{"Counted", 11}};
    EXPECT_TRUE(game->ShareAchievement("Counted", "a", "b", "c", "d", "e", nullptr));
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"GetHandle Counted", "Share 11 abcde"}));
    // Passing the game as callback is what adds " +callback" to the recorded call.
    EXPECT_TRUE(game->ShareAchievement("Other", "", "", "", "", "1", game));
    EXPECT_EQ(module->Take(), (std::vector<std::string>{"GetHandle Other", "Share 0 1 +callback"}));
    // The request keeps its script callback until it answers.
    ASSERT_NE(module->shareCallback, nullptr);
    module->shareCallback->OnSuccess("AchievementShare", Social::SocialResponse::FromString("posted"));
    // The game turns the answer to "AchievementShare" into a queued "AchievementShareSuccess"
    // event.
    EXPECT_EQ(std::string(game->GetQueuedEvent(game->GetQueuedEventCount() - 1).EventName), "AchievementShareSuccess");
}

// Cloud saves sit beside the achievements in the social layer: the module gets the profile's
// number and the folder of its files.
TEST_F(AchievementModuleTest, CloudTransfersNameTheProfileAndItsFolder) {
    // The same configuration also routed the cloud slot to the recorder.
    auto* cloud = dynamic_cast<RecordingCloud*>(Social::GetCloudModule());
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(game->IsCloudAvaible());
    const std::string root = game->GetResourceManager()->GetRootFolder();
    // Profiles 1 and 2 go through, with the path built as the root folder plus the number and a
    // slash.
    EXPECT_TRUE(game->UploadSaves(1, nullptr));
    EXPECT_TRUE(game->DownloadSaves(2, nullptr));
    // Profiles 3 and -1 are refused before reaching the module: only a warning is logged for each,
    // and no transfer is recorded.
    EXPECT_FALSE(game->UploadSaves(3, nullptr));
    EXPECT_FALSE(game->DownloadSaves(-1, nullptr));
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"Upload 1 " + root + "1/", "Download 2 " + root + "2/"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Profile `3` does not exist.", "Profile `-1` does not exist."}));
}

} // namespace
} // namespace ZYL::Testing

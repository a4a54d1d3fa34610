// Achievements: the record's operations with their events and warnings, the XML round trip of
// the lists, and the Game's list operations.
#include "GameTestSupport.h"

#include "Engine/Game/Achievement.h"
#include "Engine/Scene/Model/Serializer.h"

#include <SDL2/SDL_timer.h>

#include <functional>
#include <limits>

namespace ZYL::Testing {
namespace {

const char* const AchievementEvents[] = {"AchievementStarted",  "AchievementReset",    "AchievementResetProgress",
                                         "AchievementFailed",   "AchievementRevealed", "AchievementProgress",
                                         "AchievementAchieved"};

// The Game receives every achievement event, so the tests read them from its queue.
class AchievementTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MakeGame();
        for (const char* event : AchievementEvents)
            game->RegisterGlobalEvent(InternString(event), game);
    }
    // The events queued since the last call, as "Event(name)".
    std::vector<std::string> NewEvents() {
        std::vector<std::string> events;
        for (; seen < game->GetQueuedEventCount(); ++seen) {
            const EventCall& call = game->GetQueuedEvent(seen);
            events.push_back(std::string(call.EventName) + "(" + call.Argument.ToString() + ")");
        }
        return events;
    }

    size_t seen = 0;
};

Achievement Record(uint32_t maxProgress = 10) {
    Achievement record;
    record.Name = "a";
    record.MaxProgress = maxProgress;
    return record;
}

TEST_F(AchievementTest, RecordOperations) {
    struct Case {
        const char* title;
        std::function<void(Achievement&)> prepare;
        std::function<void(Achievement&)> act;
        std::function<bool(const Achievement&)> holds;
        std::vector<std::string> events;
        std::vector<std::string> warnings;
    };
    const std::string progress = "AchievementProgress(a)", achieved = "AchievementAchieved(a)",
                      revealed = "AchievementRevealed(a)";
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
             r.CurrentProgress = 10;
             r.Achieved = true;
         },
         [](Achievement& r) { r.AddProgress(1); },
         [](const Achievement& r) { return r.CurrentProgress == 10 && r.Achieved; }, {progress}, {}},
        {"progress never wraps past the largest value",
         [](Achievement& r) {
             r.MaxProgress = std::numeric_limits<uint32_t>::max();
             r.CurrentProgress = r.MaxProgress - 15;
         },
         [](Achievement& r) { r.AddProgress(32); },
         [](const Achievement& r) { return r.CurrentProgress == r.MaxProgress && r.Achieved; }, {progress, achieved},
         {}},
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
             r.IsSecret = true;
             r.RevealedOnProgress = true;
         },
         [](Achievement& r) { r.AddProgress(1); }, [](const Achievement& r) { return r.Revealed; },
         {revealed, progress}, {}},
        {"setting raises progress before revealing",
         [](Achievement& r) {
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
             r.Failed = true;
             r.StartedTime = 7;
         },
         [](Achievement& r) {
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
             r.Reveal();
             r.Reveal();
         },
         [](const Achievement& r) { return r.Revealed; }, {revealed}, {}},
        {"achieving a hidden secret record shows it without its own event", [](Achievement& r) { r.IsSecret = true; },
         [](Achievement& r) {
             r.Achieve();
             r.Achieve();
         },
         [](const Achievement& r) { return r.Revealed && r.Achieved; }, {achieved}, {}},
        {"reset hides a secret record and clears the state",
         [](Achievement& r) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Achievement record = Record();
        if (c.prepare) c.prepare(record);
        NewEvents();
        log.Clear();
        c.act(record);
        EXPECT_TRUE(c.holds(record));
        EXPECT_EQ(NewEvents(), c.events);
        EXPECT_EQ(Warnings(), c.warnings);
    }
}

TEST_F(AchievementTest, ListsRoundTripThroughTheirXmlForm) {
    Achievement full = Record(40);
    full.Name = "Collector <&> ]]> \"all\"";
    full.IsSecret = true;
    full.RevealedOnProgress = true;
    full.Failable = true;
    full.ShowProgress = false;
    full.Revealed = true;
    full.Failed = true;
    full.Achieved = true;
    full.StartedTime = (uint64_t(1) << 40) + 5;
    full.CurrentProgress = 4000000000u;
    full.Difficulty = 0;
    full.PropertyList.Set("stage", Property(3.0));
    full.PropertyList.Set("note", Property("x"));
    full.Handle = 77;
    const Achievement plain = Record();

    Serializer writer;
    writer.BeginWrite();
    writer.OpenElement("Profile");
    WriteAchievementList(writer, "Achievements", {full, plain});
    writer.CloseElement();
    const std::string text(writer.GetOutput());
    // Every field is written, in this order.
    size_t at = 0;
    for (const char* field : {"<Name>", "<IsSecret>", "<RevealedOnProgress>", "<Failable>", "<ShowProgress>",
                              "<MaxProgress>40", "<Revealed>", "<Failed>", "<Achieved>", "<StartedTime>1099511627781",
                              "<CurrentProgress>4000000000", "<Difficulty>0", "<PropertyList>"}) {
        const size_t found = text.find(field, at);
        ASSERT_NE(found, std::string::npos) << field;
        at = found;
    }

    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile));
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
    EXPECT_EQ(read[1].Name, "a");
    EXPECT_TRUE(read[1].ShowProgress);
    EXPECT_EQ(read[1].Difficulty, 2);

    // Missing elements keep the defaults; a missing list keeps the list.
    Serializer sparse;
    ASSERT_TRUE(sparse.BeginReadText("<Profile><Achievements><elements count=\"1\"><e><Achievement>"
                                     "<Name><![CDATA[b]]></><MaxProgress>3</></></></></></>",
                                     SaveTrust::PlayerFile));
    ASSERT_TRUE(ReadAchievementList(sparse, "Achievements", read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Name, "b");
    EXPECT_EQ(read[0].MaxProgress, 3u);
    EXPECT_TRUE(read[0].ShowProgress);
    EXPECT_EQ(read[0].Difficulty, 2);
    EXPECT_FALSE(ReadAchievementList(sparse, "Missing", read));
    EXPECT_EQ(read.size(), 1u);
}

TEST_F(AchievementTest, TheGamesLists) {
    Achievement first = Record();
    first.Name = "First";
    first.IsSecret = true;
    first.Revealed = true;
    Achievement second = Record();
    second.Name = "Second";
    game->BaseAchievements = {first, second};
    game->Achievements.clear();

    game->ResetAchievements();
    ASSERT_EQ(game->Achievements.size(), 2u);
    // The copies are reset: the secret one is hidden again.
    EXPECT_FALSE(game->Achievements[0].Revealed);
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"AchievementReset(First)", "AchievementReset(Second)"}));

    EXPECT_EQ(game->FindAchievement("Second"), &game->Achievements[1]);
    EXPECT_EQ(game->FindAchievement("second"), nullptr);
    EXPECT_EQ(game->FindAchievement(nullptr), nullptr);
    EXPECT_EQ(game->GetAllAchievements(),
              (std::vector<Achievement*>{&game->Achievements[0], &game->Achievements[1]}));

    game->Achievements[1].AddProgress(3);
    NewEvents();
    game->DebugResetAllAchievements();
    // The definition's state comes back as it is, with one event each.
    EXPECT_TRUE(game->Achievements[0].Revealed);
    EXPECT_EQ(game->Achievements[1].CurrentProgress, 0u);
    EXPECT_EQ(NewEvents(), (std::vector<std::string>{"AchievementReset(First)", "AchievementReset(Second)"}));
}

} // namespace
} // namespace ZYL::Testing

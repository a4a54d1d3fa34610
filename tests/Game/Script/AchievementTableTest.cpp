// The script table Achievement and the Game's achievement functions against a real Game's records:
// every function, records named by name, and records that are no longer current refused.
#include "ScriptTableTestSupport.h"

#include <gmock/gmock.h>

namespace ZYL::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixture with a Game whose profile list holds two records: Collector, which is secret, revealed
// on progress and failable, with maximum progress 5 and difficulty 3; and Finisher, which keeps
// every default. It also adds a scene Room, which scripts see as the global `room`.
class AchievementTableTest : public ScriptTableTest {
protected:
    void SetUp() override {
        ScriptTableTest::SetUp();
        Achievement collector;
        collector.Name = "Collector";
        collector.IsSecret = true;
        collector.RevealedOnProgress = true;
        collector.Failable = true;
        collector.MaxProgress = 5;
        collector.Difficulty = 3;
        Achievement finisher;
        finisher.Name = "Finisher";
        // The assignment replaces the profile's whole list. Collector comes first, which the smoke
        // script relies on when it compares GetAchievement's answer with `all[1]`.
        game->GetAchievements() = {collector, finisher};
        room = AddScene(game, "Room");
        SetGlobal("room", room);
        // The log is emptied after setup, so each test's Warnings and Fatals hold only what its
        // own scripts reported.
        log.Clear();
    }

    // Set in SetUp. Tests attach their global-event handlers to this scene.
    Scene* room = nullptr;
};

TEST_F(AchievementTableTest, SmokeScriptReachesEveryFunction) {
    // Check runs the script and returns the failures of its `check` calls as text, empty when all
    // of them held. The script takes Collector through properties being set and removed, progress
    // being added, lowered, reset, clamped at 5 and achieved, then Reset hiding it again, and
    // finally Fail, after which Achieve no longer takes. The A functions also accept a record's
    // name in place of the record, as the Finisher calls show.
    const std::string faults = Check(R"(
local all = G.GetAllAchievements(Game)
check("GetAllAchievements", #all, 2)
local c = G.GetAchievement(Game, "Collector")
check("GetAchievement", c, all[1])
check("GetAchievement case", G.GetAchievement(Game, "collector"), nil)
check("GetName", A.GetName(c), "Collector")
check("GetName by name", A.GetName("Finisher"), "Finisher")
check("GetIsSecret", A.GetIsSecret(c), true)
check("GetRevealedOnProgress", A.GetRevealedOnProgress(c), true)
check("GetFailable", A.GetFailable(c), true)
check("GetShowProgress", A.GetShowProgress(c), true)
check("GetMaxProgress", A.GetMaxProgress(c), 5)
check("GetDifficulty", A.GetDifficulty(c), 3)
check("GetRevealed", A.GetRevealed(c), false)
check("GetFailed", A.GetFailed(c), false)
check("GetAchieved", A.GetAchieved(c), false)
check("GetStartedTime", A.GetStartedTime(c), string.rep("0", 64))
check("GetCurrentProgress", A.GetCurrentProgress(c), 0)
A.SetProperty(c, "Stars", 3)
A.SetProperty(c, "Title", "Hoarder")
check("GetProperty", A.GetProperty(c, "Stars"), 3)
check("GetProperty missing", A.GetProperty(c, "Moons"), nil)
check("GetPropertyList", table.concat(A.GetPropertyList(c), ","), "3,Hoarder")
check("GetPropertyNames", table.concat(A.GetPropertyNames(c), ","), "Stars,Title")
A.SetProperty(c, "Stars", nil)
check("SetProperty nil removes", table.concat(A.GetPropertyNames(c), ","), "Title")
A.Start(c)
check("Start", #A.GetStartedTime(c), 64)
A.AddProgress(c, 2)
check("AddProgress", A.GetCurrentProgress(c), 2)
check("AddProgress reveals", A.GetRevealed(c), true)
A.SetProgress(c, 1, true)
check("SetProgress increment-only", A.GetCurrentProgress(c), 2)
A.SetProgress(c, 1, false)
check("SetProgress", A.GetCurrentProgress(c), 1)
A.ResetProgress(c)
check("ResetProgress", A.GetCurrentProgress(c), 0)
A.AddProgress(c, 9)
check("AddProgress clamps", A.GetCurrentProgress(c), 5)
check("AddProgress achieves", A.GetAchieved(c), true)
A.Reset(c)
check("Reset", A.GetAchieved(c), false)
check("Reset hides a secret", A.GetRevealed(c), false)
A.Reveal(c)
check("Reveal", A.GetRevealed(c), true)
A.Fail(c)
check("Fail", A.GetFailed(c), true)
A.Achieve(c)
check("a failed record is not achieved", A.GetAchieved(c), false)
A.Reveal("Finisher")
check("Reveal of a record that is not secret", A.GetRevealed("Finisher"), false)
A.Achieve("Finisher")
check("Achieve", A.GetAchieved("Finisher"), true)
)");
    EXPECT_EQ(faults, "");
    // Unreached lists the Achievement table's functions that the script never called, so an empty
    // list means the smoke script covered the whole table.
    EXPECT_THAT(Unreached("Achievement"), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
    EXPECT_THAT(Warnings(), IsEmpty());
}

TEST_F(AchievementTableTest, OperationsRaiseTheirGlobalEventsWithTheName) {
    // Each handler appends its event and the record's name to the script table Seen, so the order
    // in which the events arrived can be compared as one string.
    AddHandler(room, "AchievementProgress", "return function(this, name) Seen[#Seen + 1] = 'progress ' .. name end");
    AddHandler(room, "AchievementAchieved", "return function(this, name) Seen[#Seen + 1] = 'achieved ' .. name end");
    AddHandler(room, "AchievementFailed", "return function(this, name) Seen[#Seen + 1] = 'failed ' .. name end");
    // Registering the room for these global events is what routes them to the handlers attached
    // above.
    game->RegisterGlobalEvent(InternString("AchievementProgress"), room);
    game->RegisterGlobalEvent(InternString("AchievementAchieved"), room);
    game->RegisterGlobalEvent(InternString("AchievementFailed"), room);
    // Seen has to exist before any handler runs and appends to it.
    Run("Seen = {}");
    // Past the maximum: clamped and achieved once; a second call only reports progress.
    Run("A.AddProgress('Collector', 7); A.AddProgress('Collector', 1)");
    // A record that is not failable warns and fails all the same.
    Run("A.Fail('Finisher')");
    // A frame runs before Seen is read, so the events raised by the calls above have been handled.
    Frame(0.0f, 0.0f, 0);
    // Trace: adding 7 to 0 passes the maximum of 5, giving progress and then achieved. The further
    // 1 on an achieved record gives progress only. Fail on Finisher gives failed despite its
    // warning.
    EXPECT_EQ(Eval("table.concat(Seen, ', ')"),
              "progress Collector, achieved Collector, progress Collector, failed Finisher");
    // 0 + 7 clamps to 5, and the extra 1 leaves the record at 5.
    EXPECT_EQ(game->FindAchievement("Collector")->CurrentProgress, 5u);
    EXPECT_TRUE(Warned("Trying to fail achievement `Finisher` which is not marked as failable."));
    // Finisher has maximum 0 and has just been failed; adding 1 leaves its progress at 0.
    Run("A.AddProgress('Finisher', 1)");
    EXPECT_EQ(game->FindAchievement("Finisher")->CurrentProgress, 0u);
    // Reset clears the failure, so the SetProgress below acts on a fresh record.
    game->FindAchievement("Finisher")->Reset();
    Run("A.SetProgress('Finisher', 2, false)");
    // Setting 2 on a record whose maximum is 0 warns, yet the record still ends up achieved.
    EXPECT_TRUE(Warned("Trying to set progress (2) to achievement `Finisher` which has 0 maximum progress."));
    EXPECT_TRUE(game->FindAchievement("Finisher")->Achieved);
}

TEST_F(AchievementTableTest, NegativeAmountsTakeProgressBackAndNeverAchieve) {
    // Each case starts Collector at `before`, runs one call, and expects the progress, the
    // achieved flag and the single warning afterwards. A negative add floors at 0 rather than
    // wrapping the unsigned count, even for -2^40. An add of -0.4 leaves 3 unchanged. Adds past 5,
    // even 2^32 - 1, clamp to 5 and achieve. Negative SetProgress warns and changes nothing,
    // whatever its increment-only flag. A string amount gets the binding's type warning.
    struct Case {
        uint32_t before;
        const char* call; // on the record "Collector", maximum 5
        uint32_t after;
        bool achieved;
        const char* warning; // empty: none
    } cases[] = {
        {3, "A.AddProgress('Collector', -1)", 2, false, ""},
        {0, "A.AddProgress('Collector', -1)", 0, false, ""},
        {3, "A.AddProgress('Collector', -10)", 0, false, ""},
        {3, "A.AddProgress('Collector', -2^40)", 0, false, ""},
        {3, "A.AddProgress('Collector', -0.4)", 3, false, ""},
        {3, "A.AddProgress('Collector', 9)", 5, true, ""},
        {3, "A.AddProgress('Collector', 2^32 - 1)", 5, true, ""},
        {3, "A.SetProgress('Collector', -1, false)", 3, false,
         "Trying to set negative progress (-1) to achievement `Collector`; it is left as it was."},
        {3, "A.SetProgress('Collector', -7, true)", 3, false,
         "Trying to set negative progress (-7) to achievement `Collector`; it is left as it was."},
        {3, "A.AddProgress('Collector', 'many')", 3, false,
         "Warning! Argument 2 has type string (value `many`) (wanted type `integer number`)\n"},
    };
    // One reference is kept across all cases, so each case has to put the record back first.
    Achievement& collector = *game->FindAchievement("Collector");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Reset clears Achieved and any failure. Without it, the achieved flag left by the `9`
        // case would carry into the cases after it.
        collector.Reset();
        // Writing the field directly sets the starting point without raising any event.
        collector.CurrentProgress = c.before;
        log.Clear();
        Run(c.call);
        EXPECT_EQ(collector.CurrentProgress, c.after);
        EXPECT_EQ(collector.Achieved, c.achieved);
        // An empty warning in the table means the call must warn nothing at all.
        if (*c.warning)
            EXPECT_THAT(Warnings(), ElementsAre(c.warning));
        else
            EXPECT_THAT(Warnings(), IsEmpty());
    }
}

TEST_F(AchievementTableTest, DebugResetGivesTheDefinitionsRecordsBack) {
    Achievement definition;
    definition.Name = "Collector";
    definition.MaxProgress = 5;
    // The definition holds one Collector with maximum 5, while the profile still holds the
    // fixture's two records.
    game->GetBaseAchievements() = {definition};
    AddHandler(room, "AchievementReset", "return function(this, name) Seen[#Seen + 1] = name end");
    game->RegisterGlobalEvent(InternString("AchievementReset"), room);
    // Progress is added to the profile's Collector before the debug reset, so a zero afterwards
    // shows the record was replaced from the definition.
    Run("Seen = {}; A.AddProgress('Collector', 3); G.DEBUG_ResetAllAchievements(Game)");
    Frame(0.0f, 0.0f, 0);
    // The profile now holds only the definition's one record; Finisher is gone.
    ASSERT_EQ(game->GetAchievements().size(), 1u);
    EXPECT_EQ(game->GetAchievements()[0].CurrentProgress, 0u);
    // The reset raised AchievementReset once, with the name of the single record it gave back.
    EXPECT_EQ(Eval("table.concat(Seen, ', ')"), "Collector");
}

TEST_F(AchievementTableTest, OtherClassesAndRecordsNoLongerCurrentWarnAndGiveNil) {
    // `c` keeps a handle to the profile's current Collector for the calls further down.
    Run("c = G.GetAchievement(Game, 'Collector')");
    // The first two calls pass a scene and the Game where an Achievement is wanted. The last two
    // pass the record to the Object and Scene tables. Each warns and gives nil.
    for (const char* call : {"A.GetName(room)", "A.GetName(Game)", "O.GetShown(c)", "S.GetActive(c)"}) {
        log.Clear();
        EXPECT_EQ(Eval(call), "nil") << call;
        EXPECT_THAT(Warnings(), Contains(HasSubstr("is not of class"))) << call;
    }
    // The definition's records are not the profile's.
    SetGlobal("base", &game->GetBaseAchievements().emplace_back());
    log.Clear();
    EXPECT_EQ(Eval("A.GetName(base)"), "nil");
    EXPECT_THAT(Warnings(), ElementsAre("Argument 1 (Achievement) is no longer current",
                                        "    in call to function GetName"));
    // A profile's list replaced by another leaves the old records behind.
    std::vector<Achievement> previous;
    // The swap moves the old records into `previous`, whose buffer keeps them alive. `c` therefore
    // still points at a live record that the Game no longer lists.
    previous.swap(game->GetAchievements());
    // The new list holds a fresh record under the same name.
    game->GetAchievements().emplace_back().Name = "Collector";
    log.Clear();
    // The old handle is refused even though a record named Collector exists again.
    EXPECT_EQ(Eval("A.GetName(c)"), "nil");
    EXPECT_FALSE(Warnings().empty());
    // A lookup by name finds the new record.
    EXPECT_EQ(Eval("A.GetName('Collector')"), "Collector");
    // The count is taken first, so FatalsAfter sees only the failed lookup's report.
    const size_t before = Fatals().size();
    // An unknown name is a fatal report, not a warning, and gives nil.
    EXPECT_EQ(Eval("A.GetName('Nobody')"), "nil");
    EXPECT_THAT(FatalsAfter(before), ElementsAre(HasSubstr("Could not find object `Nobody`")));
}

} // namespace
} // namespace ZYL::Testing

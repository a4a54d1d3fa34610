// Sequences: point conditions, combining them, starting, stopping, input blocking, handlers that
// change the sequence under its feet, and the save record.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

// Code is attached only for a non-empty label, so an empty label leaves the point without code.
SequencePoint MakePoint(uint32_t type, std::vector<Property> arguments, const char* code = "") {
    SequencePoint point;
    point.Type = type;
    point.Arguments = std::move(arguments);
    if (*code) point.Code = Testing::MakeCode(code);
    return point;
}

Sequence MakeSequence(const char* name, std::vector<SequencePoint> points, bool blocking = false) {
    Sequence sequence;
    sequence.Name = InternString(name);
    sequence.Points = std::move(points);
    sequence.BlockInputDuring = blocking;
    return sequence;
}

class Sequences : public SceneTreeTest {
protected:
    // The room is activated and its runs are drained here, so each test's first TakeRuns sees only
    // what the test itself caused.
    void SetUp() override {
        SceneTreeTest::SetUp();
        room = AddSubScene(Root(), "Room");
        actor = AddObject(room, "actor");
        other = AddObject(room, "other");
        room->Activate();
        TakeRuns();
    }

    Scene* room = nullptr;
    Object* actor = nullptr;
    Object* other = nullptr;
};

// The arguments are built from the row's own subject so that entity arguments point at it. world
// prepares the state before the check, and pointTime is the elapsed time passed to IsSatisfied.
struct ConditionCase {
    const char* name;
    uint32_t type;
    std::function<std::vector<Property>(Object* other)> arguments;
    std::function<void(Sequences&, Object* other)> world;
    double pointTime;
    bool satisfied;
};

TEST_F(Sequences, ConditionsHoldByTheirTests) {
    using TE = TimeEvents::Bits;
    // Argument builders: none gives no arguments, object gives the subject alone, effect gives the
    // subject and "glow", and timer gives the subject and index 2.
    auto none = [](Object*) { return std::vector<Property>{}; };
    auto object = [](Object* o) { return std::vector<Property>{Property(static_cast<Scriptable*>(o))}; };
    auto nothing = [](Sequences&, Object*) {};
    // Builds a world that gives the subject an animation list with one current animation, either
    // ended or still playing.
    auto withAnimation = [](bool ended) {
        return [ended](Sequences& t, Object* o) {
            TestGraphic* graphic = t.AddGraphic(o, GraphicTypes::AnimationList, "o");
            graphic->Animations.resize(1);
            graphic->Animations[0].Name = "idle";
            graphic->Animations[0].Ended = ended;
            graphic->Current = 0;
        };
    };
    auto effect = [](Object* o) {
        return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property("glow")};
    };
    auto timer = [](Object* o) {
        return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property(2.0)};
    };
    // The game-paused rows pause the root; the loop undoes this before the next row.
    auto rootPaused = [](Sequences& t, Object*) { t.Root()->SetPaused(PauseType::PauseSelf); };
    const std::vector<ConditionCase> cases = {
        {"immediate", TE::Immediate, none, nothing, 0.0, true},
        {"time not yet", TE::Time, [](Object*) { return std::vector<Property>{Property(2.0)}; }, nothing, 1.9,
         false},
        {"time reached", TE::Time, [](Object*) { return std::vector<Property>{Property(2.0)}; }, nothing, 2.0,
         true},
        {"animation end without an animation list", TE::AnimationEnd, object, nothing, 0, true},
        {"animation still playing", TE::AnimationEnd, object, withAnimation(false), 0, false},
        {"animation ended", TE::AnimationEnd, object, withAnimation(true), 0, true},
        {"effect end of a missing effect", TE::EffectEnd, effect, nothing, 0, true},
        {"effect still running", TE::EffectEnd, effect,
         [](Sequences&, Object* o) {
             o->EnsureEffect("TestEffect", "glow");
             o->StartEffect("glow");
         },
         0, false},
        {"fade running", TE::FadeEnd, object, [](Sequences&, Object* o) { o->FadeTo(0.5f, false); }, 0,
         false},
        {"no fade", TE::FadeEnd, object, nothing, 0, true},
        {"sound playing", TE::SoundEnd, [](Object*) { return std::vector<Property>{Property("bell")}; },
         [](Sequences& t, Object*) { t.game.playingSounds.insert("bell"); }, 0, false},
        {"sound ended", TE::SoundEnd, [](Object*) { return std::vector<Property>{Property("bell")}; },
         nothing, 0, true},
        {"sound ended while the game is paused", TE::SoundEnd,
         [](Object*) { return std::vector<Property>{Property("bell")}; }, rootPaused, 0, false},
        {"mouse pressed", TE::UserInput, none, [](Sequences& t, Object*) { t.game.mousePressed = true; }, 0,
         true},
        {"no press", TE::UserInput, none, nothing, 0, false},
        {"press while the game is paused", TE::UserInput, none,
         [&](Sequences& t, Object* o) {
             rootPaused(t, o);
             t.game.mousePressed = true;
         },
         0, false},
        {"timer running", TE::TimerEnd, timer, [](Sequences&, Object* o) { o->SetTimer(2, 1.0); }, 0, false},
        {"timer run out", TE::TimerEnd, timer, nothing, 0, true},
        // Timer 8 and above read as 0, so their end holds.
        {"timer index out of range", TE::TimerEnd,
         [](Object* o) {
             return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property(8.0)};
         },
         nothing, 0, true},
        {"timer index far out of range", TE::TimerEnd,
         [](Object* o) {
             // The row holds even with timer 0 running, so an index of 1e12 is not folded onto
             // timer 0.
             return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property(1e12)};
         },
         [](Sequences&, Object* o) { o->SetTimer(0, 1.0); }, 0, true},
        {"negative timer index", TE::TimerEnd,
         [](Object* o) {
             // The row holds even with timer 7 running, so -1 is not wrapped to the last timer.
             return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property(-1.0)};
         },
         [](Sequences&, Object* o) { o->SetTimer(7, 1.0); }, 0, true},
        {"timer index as text", TE::TimerEnd,
         [](Object* o) {
             // The text "2" reads as index 2, and that timer is running, so the end does not hold.
             return std::vector<Property>{Property(static_cast<Scriptable*>(o)), Property("2")};
         },
         [](Sequences&, Object* o) { o->SetTimer(2, 1.0); }, 0, false},
        {"pause is never set by the check", TE::Pause, none, nothing, 0, false},
        // Numbers given as text read as a Property reads them.
        {"time as text not yet", TE::Time, [](Object*) { return std::vector<Property>{Property("2")}; }, nothing,
         1.9, false},
        {"time as text reached", TE::Time, [](Object*) { return std::vector<Property>{Property("2")}; },
         nothing, 2.0, true},
        {"time as text that is no number", TE::Time,
         [](Object*) { return std::vector<Property>{Property("soon")}; }, nothing, 0.0, true},
        // A missing number reads as 0; only a missing entity never holds.
        {"missing time", TE::Time, none, nothing, 0.0, true},
        {"missing timer index", TE::TimerEnd, object, [](Sequences&, Object* o) { o->SetTimer(0, 1.0); }, 0,
         false},
        {"missing object", TE::TimerEnd, none, nothing, 0, false},
        {"argument of the wrong type", TE::FadeEnd,
         [](Object*) { return std::vector<Property>{Property("actor")}; }, nothing, 0, false},
        {"arguments are consumed in bit order even while paused", TE::SoundEnd | TE::TimerEnd,
         [](Object* o) {
             // SoundEnd takes "bell", then TimerEnd takes the entity and index 0. While paused the
             // sound end never holds, so the point fails.
             return std::vector<Property>{Property("bell"), Property(static_cast<Scriptable*>(o)),
                                          Property(0.0)};
         },
         rootPaused, 0, false},
    };
    int index = 0;
    for (const ConditionCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh subject per row keeps graphics, effects, fades and timers set by earlier rows
        // out of later checks; the counter keeps the names unique.
        Object* subject = AddObject(room, "subject" + std::to_string(++index));
        // Sounds, mouse and pause are game-wide state, so they are reset before each row's world
        // runs.
        game.playingSounds.clear();
        game.mousePressed = false;
        Root()->SetPaused(PauseType::NoPause);
        row.world(*this, subject);
        SequencePoint point = MakePoint(row.type, row.arguments(subject));
        EXPECT_EQ(point.IsSatisfied(row.pointTime), row.satisfied);
    }
    Root()->SetPaused(PauseType::NoPause);
    // other's timer 0 was never set, so its end holds even while paused, while the sound's end
    // does not. State ends up holding only the TimerEnd bit, which shows the timer took the entity
    // and index and not the sound's name.
    SequencePoint consumed =
        MakePoint(TimeEvents::SoundEnd | TimeEvents::TimerEnd,
                  {Property("bell"), Property(static_cast<Scriptable*>(other)), Property(0.0)});
    Root()->SetPaused(PauseType::PauseSelf);
    consumed.IsSatisfied(0);
    EXPECT_EQ(consumed.State, uint32_t(TimeEvents::TimerEnd)) << "the timer read its own arguments";
}

TEST_F(Sequences, ConditionsAccumulateUntilAllOrAnyWereSeen) {
    TestGraphic* graphic = AddGraphic(other, GraphicTypes::AnimationList, "other");
    graphic->Animations.resize(1);
    graphic->Animations[0].Name = "idle";
    graphic->Current = 0;
    other->EnsureEffect("TestEffect", "glow");
    other->StartEffect("glow");
    const Property target(static_cast<Scriptable*>(other));
    // An AND of two ends: the animation end takes target, then the effect end takes target and
    // "glow", in bit order.
    SequencePoint both =
        MakePoint(TimeEvents::AnimationEnd | TimeEvents::EffectEnd, {target, target, Property("glow")});
    EXPECT_FALSE(both.IsSatisfied(0));
    graphic->Animations[0].Ended = true;
    EXPECT_FALSE(both.IsSatisfied(0)) << "the effect still runs";
    graphic->Animations[0].Ended = false;
    other->StopEffect("glow");
    // State keeps every end seen so far, so the animation end recorded by the earlier call still
    // counts once the effect has stopped.
    EXPECT_TRUE(both.IsSatisfied(0)) << "the animation's end was seen before and stays";

    // With OR any one bit is enough. At 1.0 of 5 seconds with no press the point fails, and the
    // press makes it hold. late holds at 5.0 by time alone.
    SequencePoint either =
        MakePoint(TimeEvents::OperationOR | TimeEvents::Time | TimeEvents::UserInput, {Property(5.0)});
    EXPECT_FALSE(either.IsSatisfied(1.0));
    game.mousePressed = true;
    EXPECT_TRUE(either.IsSatisfied(1.0));
    game.mousePressed = false;
    SequencePoint late =
        MakePoint(TimeEvents::OperationOR | TimeEvents::Time | TimeEvents::UserInput, {Property(5.0)});
    EXPECT_TRUE(late.IsSatisfied(5.0));
}

// Start runs the first Immediate point at once: its SequencePoint event, then its code. The second
// SequencePoint follows, but that point's code waits for the next update, after which SequenceEnd
// comes and the index and point type go to -1. Both events carry 1, the value
// GetCurrentSequencePointType reports here.
TEST_F(Sequences, StartRunsTheFirstPointAtOnceWhenItHolds) {
    Handle(actor, "SequencePoint");
    Handle(actor, "SequenceEnd");
    actor->SetSequences({MakeSequence("quick", {MakePoint(TimeEvents::Immediate, {}, "first"),
                                                MakePoint(TimeEvents::Immediate, {}, "second")})});
    actor->StartSequence("quick");
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"actor SequencePoint(number 1)", "actor first(null nil)",
                                                    "actor SequencePoint(number 1)"}));
    EXPECT_EQ(actor->GetCurrentSequencePointType(), 1);
    room->Update(0.1);
    EXPECT_EQ(TakeRuns(),
              (std::vector<std::string>{"actor second(null nil)", "actor SequenceEnd(string quick)"}));
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1);
    EXPECT_EQ(actor->GetCurrentSequencePointType(), -1);
}

TEST_F(Sequences, BlockingInputOnceAndUnblockingOnlyARunningSequence) {
    // Both sequences block input and wait 10 s, so neither ends on its own during the test.
    actor->SetSequences({MakeSequence("cutscene", {MakePoint(TimeEvents::Time, {Property(10.0)})}, true),
                         MakeSequence("other", {MakePoint(TimeEvents::Time, {Property(10.0)})}, true)});
    actor->StartSequence("cutscene");
    EXPECT_EQ(game.blockCounter, 1);
    actor->RestartSequence();
    EXPECT_EQ(game.blockCounter, 1) << "a running blocking sequence started again blocks once";
    actor->StopSequence();
    EXPECT_EQ(game.blockCounter, 0);
    game.blockCounter = 3; // blocked by others
    // idle was never started, so its Stop leaves the counter alone.
    Sequence idle = MakeSequence("idle", {}, true);
    idle.Stop();
    EXPECT_EQ(game.blockCounter, 3) << "stopping a sequence that does not run unblocks nothing";

    // Worked count: 3, plus 1 for cutscene, minus 1 when switching stops it, plus 1 for other,
    // gives 4.
    actor->StartSequence("cutscene");
    actor->StartSequence("other");
    EXPECT_EQ(game.blockCounter, 4) << "switching stops the first (unblocks) and starts the second (blocks)";
    EXPECT_FALSE(actor->GetSequences()[0].IsRunning());
}

TEST_F(Sequences, MissingAndEmptySequences) {
    actor->StartSequence("nowhere");
    EXPECT_TRUE(Warned("Trying to start non-existent sequence: nowhere"));
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1);

    Handle(actor, "SequenceEnd");
    actor->SetSequences({MakeSequence("empty", {}, true)});
    actor->StartSequence("empty");
    EXPECT_EQ(game.blockCounter, 0) << "a sequence without points ends at once and leaves input free";
    room->Update(0.1);
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"actor SequenceEnd(string empty)"}));
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1);
}

TEST_F(Sequences, HandlersMayReplaceOrStopTheSequenceWhileItRuns) {
    Handle(actor, "SequencePoint");
    actor->SetSequences({MakeSequence("a", {MakePoint(TimeEvents::Time, {Property(0.1)}, "stop"),
                                            MakePoint(TimeEvents::Time, {Property(0.1)})})});
    bool replaced = false;
    // The guard lets only the first SequencePoint replace the list. That drops "a" while its start
    // is still running, and the new "b" is never started.
    host.actions["SequencePoint"] = [&](Scriptable*, const Property&) {
        if (replaced) return;
        replaced = true;
        actor->SetSequences({MakeSequence("b", {MakePoint(TimeEvents::Immediate, {})})});
    };
    actor->StartSequence("a");
    EXPECT_EQ(actor->GetSequences().size(), 1u);
    EXPECT_FALSE(actor->GetSequences()[0].IsRunning());
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1) << "the replaced list has no running sequence";

    actor->SetSequences({MakeSequence("c", {MakePoint(TimeEvents::Time, {Property(0.1)}, "stop"),
                                            MakePoint(TimeEvents::Time, {Property(0.1)})})});
    // The first point's code now stops the sequence from inside the update that runs it.
    host.actions["stop"] = [&](Scriptable*, const Property&) { actor->StopSequence(); };
    actor->StartSequence("c");
    room->Update(0.1);
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1);
    EXPECT_FALSE(actor->GetSequences()[0].IsRunning());
    // The first point's code now empties the whole list while StartSequence is running it; the
    // update after that runs with no sequences.
    host.actions["stop"] = [&](Scriptable*, const Property&) { actor->SetSequences({}); };
    actor->SetSequences({MakeSequence("d", {MakePoint(TimeEvents::Immediate, {}, "stop")})});
    actor->StartSequence("d");
    EXPECT_TRUE(actor->GetSequences().empty());
    room->Update(0.1);
}

// AdvanceSequence runs the current point's code without waiting for its 99 s condition. After the
// first call the sequence is still on index 0; after the second it has ended.
TEST_F(Sequences, AdvanceByHand) {
    actor->SetSequences({MakeSequence("s", {MakePoint(TimeEvents::Time, {Property(99.0)}, "one"),
                                            MakePoint(TimeEvents::Time, {Property(99.0)}, "two")})});
    actor->StartSequence("s");
    TakeRuns();
    actor->AdvanceSequence();
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), 0);
    actor->AdvanceSequence();
    EXPECT_EQ(actor->GetCurrentSequenceIndex(), -1);
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"actor one(null nil)", "actor two(null nil)"}));
}

// Writes the bare record with no declaration or wrapper, so it can be compared directly and read
// back inside an "<e>" element.
std::string WriteSequence(const Sequence& sequence) {
    Serializer serializer;
    serializer.BeginWrite();
    sequence.Save(serializer);
    return std::string(serializer.GetOutput());
}

TEST_F(Sequences, RecordsKeepPositionalArgumentsAndCodeFromTheDefinition) {
    Sequence sequence = MakeSequence(
        "walk",
        {MakePoint(TimeEvents::OperationOR | TimeEvents::Time | TimeEvents::UserInput, {Property(5.0)}, "go"),
         MakePoint(TimeEvents::EffectEnd, {Property(static_cast<Scriptable*>(other)), Property("glow")},
                   "done")},
        true);
    // The position, times and a point state of 8 are set by hand so the record shows them.
    sequence.NextPoint = 1;
    sequence.PointTime = 0.5;
    sequence.SequenceTime = 1.5;
    sequence.Points[1].State = 8;
    const std::string text = WriteSequence(sequence);
    // Type is written as a signed 32-bit integer, so a combination with its top bit set comes out
    // negative. No point code is written, and the entity argument is saved as its path
    // /Room/other.
    EXPECT_EQ(
        text,
        "<Sequence><Name><![CDATA[walk]]></><Points><elements count=\"2\"><e><Point><Type>-2147483582</>"
        "<Arguments><elements count=\"1\"><e><property type=\"number\" "
        "name=\"\">5</></></></><State>0</></></>"
        "<e><Point><Type>8</><Arguments><elements count=\"2\"><e><property type=\"scriptable\" name=\"\">"
        "<![CDATA[/Room/other]]></></><e><property type=\"string\" name=\"\"><![CDATA[glow]]></></></></>"
        "<State>8</></></></></><NextPoint>1</><PointTime>0.5</><SequenceTime>1.5</>"
        "<BlockInputDuring>true</></>");

    // Read over the definition (which holds the code): everything comes back.
    Sequence definition = MakeSequence("walk", {MakePoint(0, {}, "go"), MakePoint(0, {}, "done")});
    Serializer reader;
    // The definition's points already hold code. Reading the record over them keeps that code, so
    // writing again gives the same text and point 1 still runs "done".
    ASSERT_TRUE(reader.BeginReadText("<e>" + text + "</>", SaveTrust::PlayerFile));
    definition.Load(reader);
    EXPECT_EQ(WriteSequence(definition), text);
    EXPECT_EQ(host.CodeLabel(definition.Points[1].Code), "done");
    EXPECT_TRUE(Warnings().empty());

    // A saved record with more points than the definition: the extra point has no code.
    Sequence shorter = MakeSequence("walk", {MakePoint(0, {}, "go")});
    // The record has two points but this definition only one, so the second point is kept without
    // code and a warning is issued.
    Serializer again;
    ASSERT_TRUE(again.BeginReadText("<e>" + text + "</>", SaveTrust::Definition));
    shorter.Load(again);
    ASSERT_EQ(shorter.Points.size(), 2u);
    EXPECT_TRUE(shorter.Points[1].Code.IsEmpty());
    EXPECT_TRUE(Warned("Sequence `walk` point 1 has no code"));

    // A point index beyond the points is refused.
    Serializer bad;
    ASSERT_TRUE(
        bad.BeginReadText("<e><Sequence><Name><![CDATA[x]]></><NextPoint>4</></></>", SaveTrust::Definition));
    // NextPoint 4 on a sequence without points is refused: it stays -1 and a warning is issued.
    Sequence empty;
    empty.Load(bad);
    EXPECT_EQ(empty.NextPoint, -1);
    EXPECT_TRUE(Warned("Sequence `x` has no point 4"));
}

} // namespace
} // namespace ZYL::Fixtures

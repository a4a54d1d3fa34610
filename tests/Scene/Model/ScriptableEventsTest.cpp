// Events, handlers, the class chain, timers and properties of Scriptable, run against the
// recording script host.
#include "fixtures/SceneDoubles.h"

#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ZYL::Testing {
namespace {

class ScriptableEvents : public SceneTest {
protected:
    // "code(arg)" for each run, in order.
    std::vector<std::string> RunLog() const {
        // Each run is formatted as code(argument), using the argument description the recording
        // host stored, so one vector comparison checks order, handler and argument together.
        std::vector<std::string> log;
        for (const auto& run : host.runs)
            log.push_back(run.code + "(" + run.argument + ")");
        return log;
    }
};

// A row lists handlers on the entity and on its class, the events queued before the update, and
// actions that make a handler queue another event on its own entity while it runs.
struct QueueCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> ownHandlers;   // event, code
    std::vector<std::pair<const char*, const char*>> classHandlers; // event, code
    std::vector<const char*> queued;
    // code -> event the handler queues on its own entity while it runs
    std::vector<std::pair<const char*, const char*>> queueingActions;
    // This is the expected RunLog after one Update(0.25); the Update handler receives the elapsed
    // time as a number.
    std::vector<std::string> expected;
};

// Queued events run in arrival order when the entity updates. An event queued by a running handler
// joins the end of the same queue and still runs before the Update handler.
TEST_F(ScriptableEvents, QueuedEventsRunInArrivalOrderBeforeUpdate) {
    const std::vector<QueueCase> cases = {
        {"two events keep their order",
         {{"A", "onA"}, {"B", "onB"}, {"Update", "onUpdate"}},
         {},
         {"B", "A"},
         {},
         {"onB(string B)", "onA(string A)", "onUpdate(number 0.25)"}},
        {"an event queued by a handler runs in the same update, after those waiting",
         {{"A", "onA"}, {"B", "onB"}, {"C", "onC"}, {"Update", "onUpdate"}},
         {},
         {"A", "B"},
         {{"onA", "C"}},
         {"onA(string A)", "onB(string B)", "onC(string C)", "onUpdate(number 0.25)"}},
        {"an event without a handler is skipped silently",
         {{"A", "onA"}},
         {},
         {"Nobody", "A"},
         {},
         {"onA(string A)"}},
        {"inherited handlers run for queued events and for Update",
         {{"A", "ownA"}},
         {{"A", "classA"}, {"B", "classB"}, {"Update", "classUpdate"}},
         {"B", "A"},
         {},
         {"classB(string B)", "ownA(string A)", "classUpdate(number 0.25)"}},
        {"a chain of self-queued events drains before Update",
         {{"A", "onA"}, {"B", "onB"}, {"C", "onC"}, {"Update", "onUpdate"}},
         {},
         {"A"},
         {{"onA", "B"}, {"onB", "C"}},
         {"onA(string A)", "onB(string B)", "onC(string C)", "onUpdate(number 0.25)"}},
    };
    for (const QueueCase& row : cases) {
        SCOPED_TRACE(row.name);
        host.runs.clear();
        host.actions.clear();
        // The paths are named after the row, so each row gets a fresh entity and class with no
        // handlers or queue left over from earlier rows.
        TestEntity* cls = Entity(std::string("/Classes/") + row.name);
        TestEntity* entity = Entity(std::string("/Hall/") + row.name);
        for (auto& [event, code] : row.ownHandlers)
            ASSERT_TRUE(entity->AddEventHandlerCompiled(event, MakeCode(code)));
        for (auto& [event, code] : row.classHandlers)
            ASSERT_TRUE(cls->AddEventHandlerCompiled(event, MakeCode(code)));
        // The class link is made only when the row needs inherited handlers.
        if (!row.classHandlers.empty()) {
            ASSERT_TRUE(entity->SetClass(cls));
        }
        // The action runs later, during Update, so the event name is copied into a std::string
        // that the closure owns.
        for (auto& [code, event] : row.queueingActions) {
            const std::string queued = event;
            host.actions[code] = [queued](Scriptable* self, const Property&) {
                self->CallEvent(queued.c_str(), Property(queued));
            };
        }
        // Each event carries its own name as the argument, which is why the log shows lines like
        // "onB(string B)".
        for (const char* event : row.queued)
            entity->CallEvent(event, Property(event));
        EXPECT_TRUE(host.runs.empty()) << "queued events wait for the update";
        // Update drains the whole queue, including events added while it drains, before running
        // the Update handler; the queue count then reads 0.
        entity->Update(0.25);
        EXPECT_EQ(RunLog(), row.expected);
        EXPECT_EQ(entity->GetQueuedEventCount(), 0u);
        // Inherited handlers also run with the entity as self, never with the class that holds
        // them.
        for (const auto& run : host.runs)
            EXPECT_EQ(run.self, entity) << "`this` is the entity, not its class";
    }
}

// CallEvent only queues and returns the queue index. ExecuteEvent runs at once and returns whether
// a handler ran. ExecuteQuestionEvent runs at once and returns the handler's answer, or the
// default when there is no handler or no answer. Only queuing marks the entity changed, with or
// without a handler.
TEST_F(ScriptableEvents, ThreeEventFormsDifferInTimingResultAndChangedFlag) {
    enum Form { Queued, AtOnce, Question };
    struct Case {
        const char* name;
        Form form;
        bool hasHandler;
        std::optional<bool> answer;
        bool defaultAnswer;
        // A queued event on a fresh entity is at index 0; the other forms give 1 or 0 for true or
        // false.
        int expectedResult; // queue index, or the boolean result
        size_t runsAtOnce;
        bool changed;
    };
    const Case cases[] = {
        {"queued with handler", Queued, true, {}, false, 0, 0, true},
        {"queued without handler", Queued, false, {}, false, 0, 0, true},
        {"at once with handler", AtOnce, true, {}, false, 0, 1, false},
        {"at once without handler", AtOnce, false, {}, false, 0, 0, false},
        {"question answered true", Question, true, true, false, 1, 1, false},
        {"question answered false", Question, true, false, true, 0, 1, false},
        {"question without an answer takes the default", Question, true, std::nullopt, true, 1, 1, false},
        {"question without handler takes the default", Question, false, {}, true, 1, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host.runs.clear();
        host.answers.clear();
        TestEntity* entity = Entity(std::string("/Forms/") + row.name);
        if (row.hasHandler) entity->AddEventHandlerCompiled("Ask", MakeCode("onAsk"));
        // The answer is set even for rows without a handler, where nothing reads it; a nullopt
        // answer stands for a handler that returns nothing.
        host.answers["onAsk"] = row.answer;
        // -2 is neither a queue index nor a boolean result, so a form that left result untouched
        // fails the check.
        int result = -2;
        switch (row.form) {
        case Queued:
            result = entity->CallEvent("Ask", Property(7.0));
            break;
        case AtOnce:
            result = entity->ExecuteEvent("Ask", Property(7.0));
            break;
        case Question:
            result = entity->ExecuteQuestionEvent("Ask", Property(7.0), row.defaultAnswer);
            break;
        }
        EXPECT_EQ(result, row.expectedResult);
        EXPECT_EQ(host.runs.size(), row.runsAtOnce);
        if (!host.runs.empty()) {
            EXPECT_EQ(host.runs[0].argument, "number 7");
            // The host sees the question flag only for the question form.
            EXPECT_EQ(host.runs[0].question, row.form == Question);
        }
        EXPECT_EQ(entity->IsChanged(), row.changed);
    }
}

// CallEvent queues even with no handler and returns the position. CallEventIfPresent returns -1
// and queues nothing when no handler exists, so the count stays 2 until Click is queued at index
// 2.
TEST_F(ScriptableEvents, CallEventReturnsQueuePositionAndCallEventIfPresentNeedsAHandler) {
    TestEntity* entity = Entity("/Hall/door");
    entity->AddEventHandlerCompiled("Click", MakeCode("onClick"));
    EXPECT_EQ(entity->CallEvent("Click", Property()), 0);
    // "Other" has no handler, yet it is still queued, at index 1.
    EXPECT_EQ(entity->CallEvent("Other", Property()), 1);
    EXPECT_EQ(entity->CallEventIfPresent("Missing", Property()), -1);
    EXPECT_EQ(entity->GetQueuedEventCount(), 2u);
    EXPECT_EQ(entity->CallEventIfPresent("Click", Property(true)), 2);
    EXPECT_STREQ(entity->GetQueuedEvent(2).EventName, "Click");
    EXPECT_TRUE(entity->GetQueuedEvent(2).Argument.GetBool());
    // The queued name is interned.
    EXPECT_EQ(entity->GetQueuedEvent(0).EventName, InternString("Click"));
}

// Timers 3, 1 and 6 start at 0.5, 0.6 and 2.0 seconds. Two steps of 0.3 expire timers 3 and 1
// together, and their events are queued by index, 1 before 3, even though timer 3 ran out first.
// Each event's argument is the timer index.
TEST_F(ScriptableEvents, TimersCountDownAndQueueTimerEventsInIndexOrder) {
    TestEntity* entity = Entity("/Hall/clock");
    entity->AddEventHandlerCompiled("Timer", MakeCode("onTimer"));
    entity->SetTimer(3, 0.5);
    entity->SetTimer(1, 0.6);
    entity->SetTimer(6, 2.0);
    // Clearing here means the changed check below reflects UpdateTimers alone.
    entity->ClearChanged();

    entity->UpdateTimers(0.3);
    EXPECT_EQ(entity->GetQueuedEventCount(), 0u);
    EXPECT_DOUBLE_EQ(entity->GetTimer(3), 0.2);
    EXPECT_TRUE(entity->IsChanged()) << "a running timer marks its entity changed";

    // Timer 3 would go to 0.2 - 0.3 but reads 0, and timer 1 reaches 0.6 - 0.6 = 0. Timer 6 is at
    // 2.0 - 0.6 = 1.4.
    entity->UpdateTimers(0.3);
    EXPECT_EQ(entity->GetTimer(3), 0.0);
    EXPECT_EQ(entity->GetTimer(1), 0.0);
    EXPECT_DOUBLE_EQ(entity->GetTimer(6), 1.4);
    ASSERT_EQ(entity->GetQueuedEventCount(), 2u);
    EXPECT_EQ(Describe(entity->GetQueuedEvent(0).Argument), "number 1");
    EXPECT_EQ(Describe(entity->GetQueuedEvent(1).Argument), "number 3");

    // A zero-length update is enough to drain the two queued Timer events.
    entity->Update(0.0);
    EXPECT_EQ(RunLog(), (std::vector<std::string>{"onTimer(number 1)", "onTimer(number 3)"}));

    // An idle entity stays unchanged.
    TestEntity* idle = Entity("/Hall/idle");
    // With no timers set, UpdateTimers leaves the changed flag off.
    idle->UpdateTimers(1.0);
    EXPECT_FALSE(idle->IsChanged());
}

TEST_F(ScriptableEvents, TimerArgumentsOutsideTheirRangeWarnAndChangeNothing) {
    struct Case {
        uint32_t index;
        double seconds;
        bool warns;
        double expected0;
    };
    const Case cases[] = {
        {8, 1.0, true, 5.0},  {0, -1.0, true, 5.0},         {0, 0.0, false, 0.0},
        {0, 2.5, false, 2.5}, {0, std::nan(""), true, 5.0},
    };
    // Timer 0 starts each row at 5 seconds. A rejected call (index 8, negative seconds or NaN)
    // warns and leaves both the 5 and the changed flag alone, while 0 stops the timer and 2.5
    // replaces the value.
    for (const Case& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.index << " " << row.seconds);
        TestEntity* entity = Entity("/Hall/t");
        entity->SetTimer(0, 5.0);
        entity->ClearChanged();
        ClearWarnings();
        entity->SetTimer(row.index, row.seconds);
        EXPECT_EQ(Warned("Trying to set timer #"), row.warns);
        EXPECT_EQ(entity->IsChanged(), !row.warns);
        EXPECT_EQ(entity->GetTimer(0), row.expected0);
    }
    TestEntity* entity = Entity("/Hall/t");
    ClearWarnings();
    // Reading an out-of-range timer also warns and gives 0.
    EXPECT_EQ(entity->GetTimer(8), 0.0);
    EXPECT_TRUE(Warned("Trying to set timer #8"));
    // A stopped timer raises no event.
    entity->SetTimer(2, 0.0);
    // Timer 2 was set to 0 and never ran, and timer 0 is stopped by setting 0 after an update, so
    // neither queues a Timer event.
    entity->UpdateTimers(1.0);
    entity->SetTimer(0, 0.0);
    entity->UpdateTimers(1.0);
    EXPECT_EQ(entity->GetQueuedEventCount(), 0u);
}

// A handler is found on any class up the chain and runs with the entity as self. An own handler
// for an event the chain already handles is refused. Lists go from the entity upward: Hover, then
// Open from door, then Click from base.
TEST_F(ScriptableEvents, HandlersAreFoundAlongTheClassChainAndCannotBeShadowed) {
    TestEntity* base = Entity("/Classes/Base");
    TestEntity* door = Entity("/Classes/Door");
    TestEntity* entity = Entity("/Hall/door");
    ASSERT_TRUE(door->SetClass(base));
    ASSERT_TRUE(entity->SetClass(door));
    base->AddEventHandlerCompiled("Click", MakeCode("baseClick"));
    door->AddEventHandlerCompiled("Open", MakeCode("doorOpen"));

    entity->ExecuteEvent("Click", Property());
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].code, "baseClick");
    EXPECT_EQ(host.runs[0].self, entity);

    ClearWarnings();
    // Click is already reachable through the class chain, so the entity cannot add its own.
    EXPECT_FALSE(entity->AddEventHandlerCompiled("Click", MakeCode("own")));
    EXPECT_TRUE(
        Warned("Trying to add handler for event `Click' but a handler for that event already exists"));
    EXPECT_TRUE(entity->GetOwnEventHandlers().empty());

    EXPECT_TRUE(entity->AddEventHandlerCompiled("Hover", MakeCode("hover")));
    std::vector<Symbol> names;
    // With false, the list covers every level; with true, only the entity's own handlers.
    entity->GetEventHandlers(names, false);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"Hover", "Open", "Click"}));
    names.clear();
    entity->GetEventHandlers(names, true);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), std::vector<std::string>{"Hover"});

    // Names compare exactly.
    EXPECT_FALSE(entity->HasEventHandler("click"));
    EXPECT_TRUE(entity->HasEventHandler(std::string("Cli").append("ck").c_str()));
}

// Lookups remember which events nothing answers; every way a handler can appear afterwards, on the
// entity, its class or further up, by adding, by a new class link or by loading, must still reach it.
TEST_F(ScriptableEvents, HandlersThatAppearAfterALookupAreReached) {
    // A row's entity has a class, and that class has a class of its own. "other" handles BeginDraw
    // but belongs to no chain until a row links it.
    struct Level {
        TestEntity* entity;
        TestEntity* cls;
        TestEntity* grand; // the class of the class
        TestEntity* other; // handles BeginDraw, linked by no one at first
    };
    // The record is wrapped in an object element and read with definition trust before Load
    // applies it to the target.
    auto load = [](Scriptable* target, const std::string& record) {
        Serializer reader;
        ASSERT_TRUE(reader.BeginReadText("<object>" + record + "</object>", SaveTrust::Definition));
        target->Load(reader);
    };
    // "x" as the loaded handler's bytecode.
    const std::string loadedHandler = "<EventHandlers><elements><e><EventName><![CDATA[BeginDraw]]></>"
                                      "<Code><ByteCode><![CDATA[eA==]]></></></></></>";
    // before runs ahead of the lookups, so a handler it adds is already present when misses are
    // remembered; change runs after them.
    struct Case {
        const char* name;
        std::function<void(const Level&)> before; // set up before the lookups
        std::function<void(const Level&)> change;
        std::vector<std::string> expected;
    };
    const auto nothing = [](const Level&) {};
    // The "BeginDrawing" row checks that a longer name sharing the prefix does not answer
    // "BeginDraw". The last row checks that removing the class link also removes the grandparent's
    // handler.
    const std::vector<Case> cases = {
        {"added on the entity", nothing,
         [](const Level& l) { l.entity->AddEventHandlerCompiled("BeginDraw", MakeCode("own")); },
         {"own(number 2)"}},
        {"added on the class", nothing,
         [](const Level& l) { l.cls->AddEventHandlerCompiled("BeginDraw", MakeCode("class")); },
         {"class(number 2)"}},
        {"added on the class of the class", nothing,
         [](const Level& l) { l.grand->AddEventHandlerCompiled("BeginDraw", MakeCode("grand")); },
         {"grand(number 2)"}},
        {"the entity takes a class that handles it", nothing, [](const Level& l) { l.entity->SetClass(l.other); },
         {"other(number 2)"}},
        {"the class takes a class that handles it", nothing, [](const Level& l) { l.cls->SetClass(l.other); },
         {"other(number 2)"}},
        {"loaded into the entity", nothing, [&](const Level& l) { load(l.entity, loadedHandler); },
         {"x(number 2)"}},
        {"loaded into the class", nothing, [&](const Level& l) { load(l.cls, loadedHandler); },
         {"x(number 2)"}},
        {"a class link read from a record", nothing,
         [&](const Level& l) { load(l.entity, "<Class><![CDATA[" + l.other->GetPath() + "]]></>"); },
         {"other(number 2)"}},
        {"a handler of a name sharing the first bytes answers only its own name", nothing,
         [](const Level& l) { l.entity->AddEventHandlerCompiled("BeginDrawing", MakeCode("longer")); },
         {}},
        {"the own handler still comes before the new class's",
         [](const Level& l) { l.entity->AddEventHandlerCompiled("BeginDraw", MakeCode("own")); },
         [](const Level& l) { l.entity->SetClass(l.other); }, {"own(number 2)"}},
        {"a class that is let go no longer answers",
         [](const Level& l) { l.grand->AddEventHandlerCompiled("BeginDraw", MakeCode("grand")); },
         [](const Level& l) { l.cls->SetClass(nullptr); }, {}},
    };
    int index = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A separate path prefix per row gives each row new entities, so no remembered miss
        // carries over from an earlier row.
        const std::string base = "/Cache" + std::to_string(index++) + "/";
        const Level level{Entity(base + "entity"), Entity(base + "class"), Entity(base + "grand"),
                          Entity(base + "other")};
        ASSERT_TRUE(level.entity->SetClass(level.cls));
        ASSERT_TRUE(level.cls->SetClass(level.grand));
        ASSERT_TRUE(level.other->AddEventHandlerCompiled("BeginDraw", MakeCode("other")));
        row.before(level);
        // The lookups that fill what the entities remember.
        for (TestEntity* entity : {level.entity, level.cls, level.grand}) {
            // Executing BeginDraw and EndDraw and updating at every level leaves each level with
            // whatever it remembers about those events before the change.
            entity->ExecuteEvent("BeginDraw", Property(1.0));
            entity->ExecuteEvent("EndDraw", Property(1.0));
            entity->Update(0.0);
        }
        host.runs.clear();
        // After the change, the immediate form, HasEventHandler and the queued form must all agree
        // on whether BeginDraw is answered.
        row.change(level);
        level.entity->ExecuteEvent("BeginDraw", Property(2.0));
        EXPECT_EQ(RunLog(), row.expected);
        EXPECT_EQ(level.entity->HasEventHandler("BeginDraw"), !row.expected.empty());
        host.runs.clear();
        // The earlier updates left the queue empty, so a handled event is queued at index 0.
        EXPECT_EQ(level.entity->CallEventIfPresent("BeginDraw", Property(3.0)), row.expected.empty() ? -1 : 0);
        level.entity->Update(0.0);
        EXPECT_EQ(host.runs.size(), row.expected.size()) << "the queued form reaches the same handler";
    }
}

TEST_F(ScriptableEvents, NamesAppearOncePerLevelThatHandlesThem) {
    TestEntity* cls = Entity("/Classes/C");
    TestEntity* entity = Entity("/Hall/e");
    cls->AddEventHandlerCompiled("Click", MakeCode("c"));
    entity->AddEventHandlerCompiled("Other", MakeCode("o"));
    // The class gets its Click after the entity chose it as class, so both levels hold one.
    entity->AddEventHandlerCompiled("Click", MakeCode("own"));
    // The entity's own Click was added before the class link existed, so the shadowing refusal
    // does not apply and each level lists one Click.
    entity->SetClass(cls);
    std::vector<Symbol> names;
    entity->GetEventHandlers(names, false);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{"Other", "Click", "Click"}));
}

// AddEventHandler puts a comment line, "-- name : OnEvent", in front of the source before
// compiling it. The recording host's bytecode is the compiled text prefixed with "compiled:".
TEST_F(ScriptableEvents, AddEventHandlerCompilesACommentedSource) {
    TestEntity* door = Entity("/Hall/door");
    door->SetName("door");
    ASSERT_TRUE(door->AddEventHandler("Click", "Object.Hide(this)"));
    ASSERT_EQ(host.compiled.size(), 1u);
    EXPECT_EQ(host.compiled[0], "-- door : OnClick\nObject.Hide(this)");
    const EventHandler* handler = door->FindEventHandler("Click");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->Code.SourceCode, "-- door : OnClick\nObject.Hide(this)");
    EXPECT_EQ(handler->Code.ByteCode, "compiled:-- door : OnClick\nObject.Hide(this)");
}

// Is is true only for a strict ancestor on the class chain: never for the entity itself, for null,
// or for a descendant.
TEST_F(ScriptableEvents, IsWalksOnlyTheClassChain) {
    TestEntity* a = Entity("/A");
    TestEntity* b = Entity("/B");
    TestEntity* c = Entity("/C");
    EXPECT_FALSE(a->Is(a));
    EXPECT_FALSE(a->Is(b));
    EXPECT_FALSE(a->Is(nullptr));
    a->SetClass(b);
    b->SetClass(c);
    EXPECT_TRUE(a->Is(b));
    EXPECT_TRUE(a->Is(c));
    EXPECT_FALSE(a->Is(a));
    EXPECT_FALSE(c->Is(a));
}

// With a -> b -> c, linking c to a or b to a would close a loop, and a to a is a loop by itself.
// Each refusal warns and leaves both the class and the changed flag as they were.
TEST_F(ScriptableEvents, AClassChainThatWouldLoopIsRefused) {
    TestEntity* a = Entity("/A");
    TestEntity* b = Entity("/B");
    TestEntity* c = Entity("/C");
    ASSERT_TRUE(a->SetClass(b));
    ASSERT_TRUE(b->SetClass(c));
    // Each pair is an entity and the class it tries to take.
    for (auto [entity, cls] : {std::pair{c, a}, std::pair{a, a}, std::pair{b, a}}) {
        ClearWarnings();
        Scriptable* before = entity->GetClass();
        entity->ClearChanged();
        EXPECT_FALSE(entity->SetClass(cls));
        EXPECT_EQ(entity->GetClass(), before);
        EXPECT_FALSE(entity->IsChanged());
        EXPECT_TRUE(Warned("class chain would lead back"));
    }
    // Removing a class is always accepted and marks the entity changed.
    EXPECT_TRUE(c->SetClass(nullptr));
    EXPECT_TRUE(c->IsChanged());
    // Lookups of a missing event walk the whole chain and end.
    EXPECT_EQ(a->FindEventHandler("Nothing"), nullptr);
}

// SetProperty marks the entity changed and runs PropertyChanged at once, with the property name as
// the argument, after the value is stored. SetFalse and removing the value by setting null fire it
// too, which makes three runs.
TEST_F(ScriptableEvents, SetPropertyFiresPropertyChangedAtOnce) {
    TestEntity* entity = Entity("/Hall/box");
    entity->AddEventHandlerCompiled("PropertyChanged", MakeCode("changed"));
    std::string seenValue;
    // The handler reads the property back by the name it received, which shows that the new value
    // is already stored when the handler runs.
    host.actions["changed"] = [&](Scriptable* self, const Property& arg) {
        seenValue = Describe(self->GetProperty(arg.GetString().c_str()));
    };
    entity->SetProperty("open", Property(true));
    EXPECT_TRUE(entity->IsChanged());
    EXPECT_EQ(RunLog(), std::vector<std::string>{"changed(string open)"});
    EXPECT_EQ(seenValue, "bool true") << "the handler sees the new value";

    // Setting a null value removes the entry, so the list is empty afterwards.
    entity->SetFalse("open");
    EXPECT_FALSE(entity->GetProperty("open").GetBool());
    entity->SetProperty("open", Property());
    EXPECT_TRUE(entity->GetProperty("open").IsNull());
    EXPECT_EQ(entity->GetPropertyList().Size(), 0u);
    EXPECT_EQ(host.runs.size(), 3u);
}

// SwapTrueFalse always leaves a bool: absent counts as false, and a non-bool becomes true with a
// warning. It fires PropertyChanged but never marks the entity changed.
TEST_F(ScriptableEvents, SwapTrueFalseNegatesWithoutMarkingChanged) {
    struct Case {
        const char* name;
        Property before;
        bool after;
        bool warns;
    };
    const Case cases[] = {
        {"true becomes false", Property(true), false, false},
        {"false becomes true", Property(false), true, false},
        {"absent becomes true", Property(), true, false},
        {"a number becomes true with a warning", Property(3.0), true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        TestEntity* entity = Entity("/Hall/swap");
        // The value is written straight into the list, so seeding runs no handler and the log
        // holds only the swap's run.
        entity->GetPropertyList().Set("flag", row.before);
        entity->ClearChanged();
        ClearWarnings();
        host.runs.clear();
        entity->AddEventHandlerCompiled("PropertyChanged", MakeCode("changed"));
        // The handler is added just before the swap, so the swap is what runs it.
        entity->SwapTrueFalse("flag");
        EXPECT_EQ(entity->GetProperty("flag").GetType(), PROPERTY_BOOL);
        EXPECT_EQ(entity->GetProperty("flag").GetBool(), row.after);
        EXPECT_FALSE(entity->IsChanged());
        EXPECT_EQ(Warned("Trying to swap non-boolean flag. Flag set to true."), row.warns);
        EXPECT_EQ(RunLog(), std::vector<std::string>{"changed(string flag)"});
    }
}

// ExecuteCodeInThread runs the code at once, with the entity as self and the given argument.
TEST_F(ScriptableEvents, CodeRunsWithTheEntityAsThis) {
    TestEntity* entity = Entity("/Hall/a");
    entity->ExecuteCodeInThread(MakeCode("snippet"), Property(Point{1, 2}));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].self, entity);
    EXPECT_EQ(host.runs[0].argument, "point 1;2");
}

// With no script host, nothing runs: ExecuteEvent reports false, and the question form returns its
// default.
TEST_F(ScriptableEvents, WithoutAScriptHostHandlersDoNothing) {
    TestEntity* entity = Entity("/Hall/a");
    entity->AddEventHandlerCompiled("Ask", MakeCode("ask"));
    SetScriptHost(nullptr);
    EXPECT_FALSE(entity->ExecuteEvent("Ask", Property()));
    // The default of true comes back even though a handler exists.
    EXPECT_TRUE(entity->ExecuteQuestionEvent("Ask", Property(), true));
    EXPECT_TRUE(host.runs.empty());
}

// DescribeEventDispatch gives one line per level it visits. The level that handles the event
// appears indented and without "=>". An unhandled event shows every level up to the top of the
// chain.
TEST_F(ScriptableEvents, HandledEventsTraceShowsEachLevelUpToTheHandler) {
    TestEntity* base = Entity("/Base");
    TestEntity* middle = Entity("/Middle");
    TestEntity* entity = Entity("/Hall/x");
    entity->SetClass(middle);
    middle->SetClass(base);
    middle->AddEventHandlerCompiled("Click", MakeCode("m"));
    // Middle holds Click, so the walk stops there and never reaches Base.
    EXPECT_EQ(entity->DescribeEventDispatch("Click", Property(2.0)),
              (std::vector<String>{"[EVENT] [/Hall/x?Click] (number 2) => ",
                                   "  [EVENT] [/Middle?Click] (number 2)"}));
    EXPECT_EQ(
        entity->DescribeEventDispatch("None", Property()),
        (std::vector<String>{"[EVENT] [/Hall/x?None] (null nil) => ", "[EVENT] [/Middle?None] (null nil) => ",
                             "[EVENT] [/Base?None] (null nil) => "}));
}

// With no flags set, the text is sixty-four zeros.
TEST_F(ScriptableEvents, FlagsReadAsSixtyFourDigitsBitZeroFirst) {
    TestEntity* entity = Entity("/Hall/f");
    EXPECT_EQ(entity->GetFlagsText(), std::string(64, '0'));
}

// This list records only Clear and ClearType. The log is static, so the test can read it without
// holding the list, which the maker creates.
class RecordingParticleList : public ParticleList {
public:
    void Clear() override { log.push_back("clear"); }
    void ClearType(Symbol name) override { log.push_back(std::string("type ") + name); }
    void Update(float) override {}
    void Draw(Point, float) override {}
    // The test clears this shared log before the calls it checks.
    static std::vector<std::string> log;
};
std::vector<std::string> RecordingParticleList::log;

// EnsureParticleList builds a list only once a maker is set. ClearParticles does nothing while no
// list exists.
TEST_F(ScriptableEvents, ParticleListsAreMadeOnDemandAndCleared) {
    TestEntity* entity = Entity("/Hall/p");
    entity->ClearParticles(); // nothing to clear yet
    EXPECT_EQ(entity->GetParticleList(), nullptr);
    // With no maker set, EnsureParticleList returns null.
    EXPECT_EQ(entity->EnsureParticleList(), nullptr) << "no particle system built in";
    SetParticleListMaker(
        []() -> std::unique_ptr<ParticleList> { return std::make_unique<RecordingParticleList>(); });
    ASSERT_NE(entity->EnsureParticleList(), nullptr);
    RecordingParticleList::log.clear();
    entity->ClearParticles();
    entity->ClearParticlesType("spark");
    EXPECT_EQ(RecordingParticleList::log, (std::vector<std::string>{"clear", "type spark"}));
    // The maker is reset so that tests which follow start without one.
    SetParticleListMaker(nullptr);
}

} // namespace
} // namespace ZYL::Testing

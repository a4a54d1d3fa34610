// The script table Scriptable, each function run from Lua on test entities.
#include "ScriptTestSupport.h"

#include <gmock/gmock.h>

namespace ZYL::Testing {

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Registers the standard global script, then makes an object-shaped lamp, a scene-shaped room and
// an object-shaped base. The Refs come after Register because they need a live state, and the log
// is cleared so that messages from setup are not counted by the tests.
class ScriptableTableTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Register();
        lamp = Entity("/Room/Lamp");
        room = Entity("/Room/");
        base = Entity("/Classes/Base");
        lampRef = Ref(lamp);
        roomRef = Ref(room);
        baseRef = Ref(base);
        ClearLog();
    }

    // Runs `Scriptable.<call>` with the lamp as `this` and returns the text of its result.
    std::string Call(const std::string& function, const std::string& arguments = "") {
        // With the lamp as "E[1]", Call("GetTimer", "2") evaluates "Scriptable.GetTimer(E[1], 2)",
        // and Call("GetName") evaluates "Scriptable.GetName(E[1])".
        return Eval("Scriptable." + function + "(" + lampRef + (arguments.empty() ? "" : ", " + arguments) +
                    ")");
    }

    ScriptEntity* lamp = nullptr;
    ScriptEntity* room = nullptr;
    ScriptEntity* base = nullptr;
    std::string lampRef, roomRef, baseRef;
};

TEST_F(ScriptableTableTest, IdentityNameClassAndType) {
    EXPECT_EQ(Call("GetCType"), "OBJE");
    EXPECT_EQ(Eval("Scriptable.GetCType(" + roomRef + ")"), "SCEN");
    EXPECT_EQ(Eval("Scriptable.GetCType(" + Ref(Entity("/")) + ")"), "GAME");
    // A fresh entity's flags come back as 64 '0' characters.
    EXPECT_EQ(Call("GetFlags"), std::string(64, '0'));
    EXPECT_EQ(Call("GetPath"), "/Room/Lamp");
    // GetPath takes a path string as well as a light userdata.
    EXPECT_EQ(Eval("Scriptable.GetPath('/Room/Lamp')"), "/Room/Lamp");

    EXPECT_EQ(Call("SetName", "'Desk'"), "nil");
    EXPECT_EQ(Call("GetName"), "Desk");
    EXPECT_TRUE(lamp->IsChanged());
    // The new name leaves the registered path, and so GetPath, as it was.
    EXPECT_EQ(Call("GetPath"), "/Room/Lamp");

    // The changed mark is cleared before each step, so IsChanged shows that this step alone set
    // it.
    lamp->ClearChanged();
    EXPECT_EQ(Call("GetClass"), "nil");
    EXPECT_EQ(Call("Is", baseRef), "false");
    EXPECT_EQ(Call("SetClass", baseRef), "nil");
    EXPECT_TRUE(lamp->IsChanged());
    EXPECT_EQ(Eval("Scriptable.GetClass(" + lampRef + ") == " + baseRef), "true");
    EXPECT_EQ(Call("Is", baseRef), "true");
    EXPECT_EQ(Call("Is", roomRef), "false");
    // Setting the class to nil takes it away again.
    EXPECT_EQ(Call("SetClass", "nil"), "nil");
    EXPECT_EQ(Call("GetClass"), "nil");

    // An entity with no type gives the empty string, not nil.
    EXPECT_EQ(Call("GetType"), "");
    lamp->SetType(InternString("Light"));
    EXPECT_EQ(Call("GetType"), "Light");

    lamp->ClearChanged();
    EXPECT_EQ(Call("SetDirty"), "nil");
    EXPECT_TRUE(lamp->IsChanged());
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(ScriptableTableTest, TimersAndParticles) {
    EXPECT_EQ(Call("SetTimer", "2, 1.5"), "nil");
    EXPECT_EQ(Call("GetTimer", "2"), "1.5");
    EXPECT_EQ(lamp->GetTimer(2), 1.5);
    // A timer index given as the string '2' reaches the same timer as the number 2.
    EXPECT_EQ(Call("GetTimer", "'2'"), "1.5");
    EXPECT_TRUE(Warnings().empty());
    // Index 9 only produces the warning checked below; the call still returns nil.
    EXPECT_EQ(Call("SetTimer", "9, 1"), "nil");
    EXPECT_THAT(Warnings(), ElementsAre("Trying to set timer #9 to time 1"));
    EXPECT_EQ(Call("ClearParticles"), "nil");
    EXPECT_EQ(Call("ClearParticlesType", "'sparks'"), "nil");
}

// CallEvent queues the event and returns its queue index: 0 for 5, then 1 for 'six'.
TEST_F(ScriptableTableTest, EventsQueuedRunAndAsked) {
    Run("function Record(this, arg) Seen = (Seen or '') .. Scriptable.GetName(this) .. ':' .. tostring(arg) "
        ".. ' ' end");
    lamp->SetName("Lamp");
    EXPECT_EQ(Call("CallEvent", "'Ev', 5"), "0");
    EXPECT_EQ(Call("CallEvent", "'Ev', 'six'"), "1");
    ASSERT_EQ(lamp->GetQueuedEventCount(), 2u);
    EXPECT_STREQ(lamp->GetQueuedEvent(0).EventName, "Ev");
    EXPECT_EQ(lamp->GetQueuedEvent(0).Argument.GetNumber(), 5.0);
    EXPECT_EQ(lamp->GetQueuedEvent(1).Argument.GetString(), "six");

    EXPECT_EQ(Call("HasEventHandler", "'Ev'"), "false");
    // With no handler, CallEventIfPresent returns -1 and queues nothing; once a handler exists it
    // queues and returns index 2.
    EXPECT_EQ(Call("CallEventIfPresent", "'Ev', 1"), "-1");
    EXPECT_EQ(Call("AddEventHandlerCompiled", "'Ev', function(this, arg) Record(this, arg) end"), "true");
    EXPECT_EQ(Call("HasEventHandler", "'Ev'"), "true");
    EXPECT_EQ(Call("CallEventIfPresent", "'Ev', 7"), "2");
    // ExecuteEvent runs at once, so "now" is seen first, and the queued 5, 'six' and 7 run only on
    // Update, in the order they were queued.
    EXPECT_EQ(Call("ExecuteEvent", "'Ev', 'now'"), "nil");
    EXPECT_EQ(Eval("Seen"), "Lamp:now ");
    lamp->Update(0.0);
    EXPECT_EQ(Eval("Seen"), "Lamp:now Lamp:5 Lamp:six Lamp:7 ");

    // Text is compiled at once as handler source; a second handler for the event is refused.
    EXPECT_EQ(Call("AddEventHandlerCompiled", "'Ask', 'return function(this, arg) return arg > 2 end'"),
              "true");
    // A handler given as text keeps that text as its source.
    EXPECT_EQ(lamp->GetOwnEventHandlers().back().Code.SourceCode,
              "return function(this, arg) return arg > 2 end");
    // The handler answers 3 > 2 and 1 > 2 whatever the third argument is; for an event with no
    // handler the third argument, true here, comes back.
    EXPECT_EQ(Call("ExecuteQuestionEvent", "'Ask', 3, false"), "true");
    EXPECT_EQ(Call("ExecuteQuestionEvent", "'Ask', 1, true"), "false");
    EXPECT_EQ(Call("ExecuteQuestionEvent", "'Missing', 1, true"), "true");
    EXPECT_EQ(Call("AddEventHandlerCompiled", "'Ask', 'return function() end'"), "false");
    EXPECT_THAT(
        Warnings(),
        ElementsAre("Trying to add handler for event `Ask' but a handler for that event already exists"));

    EXPECT_EQ(Call("AddEventHandler", "'Src', 'return function(this, arg) SrcArg = arg end'"), "true");
    // AddEventHandler puts the header "-- <name> : On<event>" before the source.
    EXPECT_THAT(lamp->GetOwnEventHandlers().back().Code.SourceCode, StartsWith("-- Lamp : OnSrc\n"));
    // A table argument reaches the handler whole.
    Call("ExecuteEvent", "'Src', {1, 2, 3, 4}");
    EXPECT_EQ(Eval("table.concat(SrcArg, ',')"), "1,2,3,4");
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(ScriptableTableTest, HandlerNamesAlongTheClassChain) {
    base->AddEventHandler("Click", "return function() end");
    base->AddEventHandler("Hover", "return function() end");
    lamp->AddEventHandler("Click", "return function() end");
    lamp->SetClass(base);
    Run("Names = Scriptable.GetEventHandlersNames(" + lampRef + ", false)");
    // The lamp's own handlers come first and then its class's, with a name kept for each: Click,
    // Click, Hover. With true only the lamp's own Click is given, and the room, with no handlers,
    // gives an empty table.
    EXPECT_EQ(Eval("table.concat(Names, ',')"), "Click,Click,Hover");
    EXPECT_EQ(Eval("table.concat(Scriptable.GetEventHandlersNames(" + lampRef + ", true), ',')"), "Click");
    EXPECT_EQ(Eval("#Scriptable.GetEventHandlersNames(" + roomRef + ", false)"), "0");
}

TEST_F(ScriptableTableTest, Properties) {
    lamp->AddEventHandler("PropertyChanged",
                          "return function(this, name) Changed = (Changed or '') .. name end");
    // The PropertyChanged handler appends each changed name to Changed, so the last check shows
    // which calls fired it.
    EXPECT_EQ(Call("SetProperty", "'Spot', {3, 4}"), "nil");
    EXPECT_EQ(Eval("Changed"), "Spot");
    // A table of two numbers comes back with PointMetatable.
    EXPECT_EQ(Eval("getmetatable(Scriptable.GetProperty(" + lampRef + ", 'Spot')) == PointMetatable"),
              "true");
    EXPECT_EQ(Eval("tostring(Scriptable.GetProperty(" + lampRef + ", 'Spot'))"), "3;4");
    EXPECT_EQ(Call("GetProperty", "'Absent'"), "nil");
    EXPECT_EQ(Call("SetProperty", "'Owner', " + roomRef), "nil");
    EXPECT_EQ(Eval("Scriptable.GetProperty(" + lampRef + ", 'Owner') == " + roomRef), "true");
    EXPECT_EQ(Call("SetProperty", "'Owner', nil"), "nil");
    EXPECT_EQ(Call("GetProperty", "'Owner'"), "nil");

    Call("SetTrue", "'Lit'");
    EXPECT_EQ(Call("GetProperty", "'Lit'"), "true");
    Call("SetFalse", "'Lit'");
    EXPECT_EQ(Call("GetProperty", "'Lit'"), "false");
    lamp->ClearChanged();
    Call("SwapTrueFalse", "'Lit'");
    EXPECT_EQ(Call("GetProperty", "'Lit'"), "true");
    // SwapTrueFalse leaves the changed mark unset, yet the handler still fires, as the Lit after
    // the two earlier Lits in Changed shows.
    EXPECT_FALSE(lamp->IsChanged());
    Call("SwapTrueFalse", "'Fresh'");
    // Swapping a property that was never set gives true.
    EXPECT_EQ(Call("GetProperty", "'Fresh'"), "true");
    // Each set fires once, including setting Owner to nil: Spot, Owner, Owner, Lit, Lit, Lit,
    // Fresh.
    EXPECT_EQ(Eval("Changed"), "SpotOwnerOwnerLitLitLitFresh");
}

// GetProperty keeps the names of the strings it is handed by their addresses: a name follows its
// text being set later, strings collected and made anew at the same addresses, lists holding the
// same names in other orders, and the text up to a NUL or of a number.
TEST_F(ScriptableTableTest, GetPropertyNamesFollowTheirStrings) {
    // The lamp and the desk hold the same twenty names, set in opposite orders.
    ScriptEntity* desk = Entity("/Room/Desk");
    for (int i = 0; i < 20; ++i) {
        lamp->SetProperty(("Order" + std::to_string(i)).c_str(), Property(double(i)));
        desk->SetProperty(("Order" + std::to_string(19 - i)).c_str(), Property(double(19 - i)));
    }
    const std::string deskRef = Ref(desk);
    Run("Get, Set = Scriptable.GetProperty, Scriptable.SetProperty");

    // Asked for before any entity had the name, then set.
    Run("Late = 'Not' .. 'YetKnown'; Before = Get(" + lampRef + ", Late); Set(" + lampRef +
        ", Late, 5); After = Get(" + lampRef + ", Late)");
    // The name is asked for before any entity has it and then set on the lamp, so nil then 5.
    EXPECT_EQ(Eval("tostring(Before) .. ',' .. tostring(After)"), "nil,5");

    // Each entity's own value, asked in turn, with the names in opposite orders.
    EXPECT_EQ(Eval("(function() local wrong = 0; for round = 1, 3 do for i = 0, 19 do local name = 'Order' "
                   ".. i; if Get(" + lampRef + ", name) ~= i or Get(" + deskRef +
                   ", name) ~= i then wrong = wrong + 1 end end end; return wrong end)()"),
              "0");

    // Many strings, made and collected, so new ones take the addresses of names kept before.
    for (int i = 0; i < 1500; ++i)
        lamp->SetProperty(("Many" + std::to_string(i)).c_str(), Property(double(i)));
    // A full collection every 100 names frees the strings made so far, so later names can be made
    // at addresses earlier ones had.
    EXPECT_EQ(Eval("(function() local wrong = 0; for round = 1, 3 do for i = 0, 1499 do if i % 100 == 0 then "
                   "collectgarbage() end; if Get(" + lampRef + ", 'Many' .. i) ~= i then wrong = wrong + 1 end "
                   "end end; return wrong end)()"),
              "0");

    Call("SetProperty", "'12', 7");
    // The number 12 finds the property set as '12', and 'Order3\0tail' finds Order3, so both give
    // their values.
    EXPECT_EQ(Call("GetProperty", "12"), "7");
    EXPECT_EQ(Call("GetProperty", "'Order3\\0tail'"), "3");
    EXPECT_TRUE(Warnings().empty());

    // A new state makes its strings where the last one had its own, named otherwise.
    for (int round = 0; round < 3; ++round) {
        // Each round closes the state and registers a new one, so E is gone and the lamp needs a
        // new Ref in the new state.
        MainScriptState.Close();
        Register();
        for (int i = 0; i < 300; ++i)
            lamp->SetProperty(("Round" + std::to_string(round) + "_" + std::to_string(i)).c_str(),
                              Property(double(round)));
        EXPECT_EQ(Eval("(function() local wrong = 0; for i = 0, 299 do if Scriptable.GetProperty(" + Ref(lamp) +
                       ", 'Round" + std::to_string(round) + "_' .. i) ~= " + std::to_string(round) +
                       " then wrong = wrong + 1 end end; return wrong end)()"),
                  "0")
            << "round " << round;
    }
}

TEST_F(ScriptableTableTest, CodeRunsInThreadWithThisAndValue) {
    // The function comes before the value: it is written from its own position.
    EXPECT_EQ(Call("ExecuteCodeInThread", "function(this, arg) Ran = { this = this, arg = arg } end, 7"),
              "true");
    EXPECT_EQ(Eval("Ran.this == " + lampRef), "true");
    EXPECT_EQ(Eval("Ran.arg"), "7");
    // A text chunk that returns a function runs the same way as a function.
    EXPECT_EQ(Call("ExecuteCodeInThread", "'return function(this, arg) Ran = arg end', 'text'"), "true");
    EXPECT_EQ(Eval("Ran"), "text");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ScriptableTableTest, RunEventHandlerRunsAnothersHandlerAndReturnsTheWholeStack) {
    base->AddEventHandler("Use", "return function(this, arg) return this, arg * 2 end");
    // The four arguments come back followed by the handler's results: lamp, base, 'Use', 21, then
    // the lamp as this and 21 * 2 = 42, six values in all.
    EXPECT_EQ(Eval("select('#', Scriptable.RunEventHandler(" + lampRef + ", " + baseRef + ", 'Use', 21))"),
              "6");
    Run("A, B, C, D, E5, F = Scriptable.RunEventHandler(" + lampRef + ", " + baseRef + ", 'Use', 21)");
    EXPECT_EQ(Eval("A == " + lampRef + " and B == " + baseRef + " and C == 'Use' and D == 21"), "true");
    EXPECT_EQ(Eval("E5 == " + lampRef + " and F == 42"), "true");
    // The handler is found along the owner's class chain; `this` may be nil.
    lamp->SetClass(base);
    // The lamp has no Use handler of its own, so the one on its class base runs, with this nil,
    // giving 1 * 2 = 2.
    Run("A, B, C, D, E5, F = Scriptable.RunEventHandler(nil, " + lampRef + ", 'Use', 1)");
    EXPECT_EQ(Eval("A == nil and E5 == nil and F == 2"), "true");
    // Without a handler nothing runs: the four arguments come back unchanged.
    EXPECT_EQ(Eval("select('#', Scriptable.RunEventHandler(" + lampRef + ", " + roomRef + ", 'Use', 21))"),
              "4");
    // Paths given as strings work too; with no handler the fourth value is the 21 passed in.
    EXPECT_EQ(Eval("select(4, Scriptable.RunEventHandler('/Room/Lamp', '/Room/', 'Use', 21))"), "21");
    // The call leaves no current script state set behind it.
    EXPECT_EQ(CurrentScriptState, nullptr);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(ScriptableTableTest, RunEventHandlerGivesItsArgumentsBackUnchanged) {
    // The handler is under the name "7"; only the base owns it.
    base->AddEventHandler("7", "return function(this, arg) return 'ran' end");
    const struct {
        std::string owner, event, value;
        // With no handler the event and value keep their Lua types: 7 stays a number and '7' a
        // string. The number 7 on the base finds the handler "7", so "ran" follows.
        const char* results; // type and value of the four returned arguments, then the handler's
    } cases[] = {
        {roomRef, "7", "21", "number 7|number 21"},
        {roomRef, "'7'", "'21'", "string 7|string 21"},
        {roomRef, "7.5", "true", "number 7.5|boolean true"},
        {roomRef, "'Use'", "nil", "string Use|nil nil"},
        {baseRef, "7", "3", "number 7|number 3|ran"},
    };
    for (const auto& c : cases) {
        const std::string call =
            "Scriptable.RunEventHandler(" + lampRef + ", " + c.owner + ", " + c.event + ", " + c.value + ")";
        SCOPED_TRACE(call);
        Run("A, B, C, D, Ran = " + call);
        EXPECT_EQ(Eval("A == " + lampRef + " and B == " + c.owner), "true");
        EXPECT_EQ(Eval("type(C) .. ' ' .. tostring(C) .. '|' .. type(D) .. ' ' .. tostring(D) .. "
                       "(Ran and '|' .. Ran or '')"),
                  c.results);
    }
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(ScriptableTableTest, WrongCountsWarnAndDoNothing) {
    const std::string in = "    in call to function ";
    const struct {
        std::string call;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Scriptable.SetName()", {"Not enough arguments (wanted 2, got 0)!", in + "SetName"}},
        {"Scriptable.SetName(" + lampRef + ", 'A', 'B')",
         {"Too much arguments (wanted 2, got 3)!", in + "SetName"}},
        {"Scriptable.ExecuteQuestionEvent(" + lampRef + ", 'Ask', 1)",
         {"Not enough arguments (wanted 4, got 3)!", in + "ExecuteQuestionEvent"}},
        {"Scriptable.GetEventHandlersNames(" + lampRef + ", 1)",
         {"Warning! Argument 2 has type number (value `1`) (wanted type `bool`)\n"}},
    };
    for (const auto& c : cases) {
        ClearLog();
        Run("Result = " + c.call);
        EXPECT_EQ(Warnings(), c.warnings) << c.call;
    }
    // None of the SetName calls with wrong counts took effect, so the lamp's name is still empty.
    EXPECT_EQ(lamp->GetName(), "");
}

} // namespace

} // namespace ZYL::Testing

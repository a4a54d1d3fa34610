// The script table TaskList and the Game's task functions against a real Game's task list:
// every function, nodes named by path, hints and stale nodes refused.
#include "ScriptTableTestSupport.h"

#include <gmock/gmock.h>

namespace ZYL::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Builds a node with only its ID and children set; Parent is left unset, so the caller must link
// each child to its parent, as SetUp does.
TaskListNode Node(const char* id, std::vector<TaskListNode> children = {}) {
    TaskListNode node;
    node.ID = id;
    node.Children = std::move(children);
    return node;
}

// Fixture: a game with one scene bound to the script global `room`, and a task list of two roots,
// A with children B and C and D alone, plus one hint on A.
class TaskListTableTest : public ScriptTableTest {
protected:
    void SetUp() override {
        ScriptTableTest::SetUp();
        room = AddScene(game, "Room");
        SetGlobal("room", room);
        // The list is edited in place through the reference the Game returns, so scripts reach
        // these very nodes.
        std::vector<TaskListNode>& roots = game->GetTaskList();
        roots.push_back(Node("A", {Node("B"), Node("C")}));
        roots.push_back(Node("D"));
        // Parents are linked only after both roots are pushed, because pushing D may reallocate
        // the vector and move A, which would leave a pointer taken earlier dangling.
        for (TaskListNode& root : roots)
            for (TaskListNode& child : root.Children)
                child.Parent = &root;
        TaskListNodeHint hint;
        hint.ID = "look";
        // The hint points at A's final address, which holds only while nothing more is pushed onto
        // the roots.
        hint.Parent = &roots[0];
        roots[0].Hints.push_back(hint);
        // Clears anything logged during setup so each test sees only what its own script raised.
        log.Clear();
    }

    Scene* room = nullptr;
};

TEST_F(TaskListTableTest, SmokeScriptReachesEveryFunction) {
    // Each `check` compares a result with an expected value, and every failure is returned as
    // text. Paths such as "A/C" stand for nodes, indices start at 0 and out of range gives nil.
    // Start answers true only the first time and starts the children too (B goes to state 1). With
    // one of A's two children complete, A's progress is 0.5. D is moved under A and then back to
    // the roots with nil.
    const std::string faults = Check(R"(
check("GetTaskCount", G.GetTaskCount(Game), 2)
local a = G.GetNthTask(Game, 0)
check("GetNthTask out of range", G.GetNthTask(Game, 2), nil)
check("GetTaskEntry", G.GetTaskEntry(Game, "A/B"), T.GetChild(a, "B"))
check("GetTaskEntry missing", G.GetTaskEntry(Game, "A/X"), nil)
check("GetID", T.GetID(a), "A")
check("GetID by path", T.GetID("A/C"), "C")
T.SetConnectedScene(a, room)
check("ConnectedScene", T.GetConnectedScene(a), room)
T.SetDescriptionKey(a, "[Tasks]A")
check("DescriptionKey", T.GetDescriptionKey(a), "[Tasks]A")
T.SetDifLevel(a, 2)
check("DifLevel", T.GetDifLevel(a), 2)
local b = T.GetNode(a, "B")
check("GetParent", T.GetParent(b), a)
check("GetParent of a root", T.GetParent(a), nil)
T.SetParent("D", "A")
check("SetParent by path", T.GetParent("D"), a)
T.SetParent("D", nil)
T.SetFlag(a, TaskListFlags and TaskListFlags.Hidden or 2)
check("GetFlag", T.GetFlag(a, 2), true)
T.UnsetFlag(a, 2)
check("UnsetFlag", T.GetFlag(a, 2), false)
T.SetFlag(a, 40)
check("flag outside the bits", T.GetFlag(a, 40), false)
check("GetState", T.GetState(a), 0)
check("Start", T.Start(a, true), true)
check("Start again", T.Start(a, true), false)
check("child started", T.GetState(b), 1)
T.AddProgress(b, 1)
check("AddProgress", T.GetState(b), 2)
check("Complete", T.Complete(b), true)
check("Complete again", T.Complete(b), false)
check("GetProgress", T.GetProgress(a), 0.5)
check("GetChildrenCount", T.GetChildrenCount(a), 2)
check("GetNthChild", T.GetNthChild(a, 1), T.GetChild(a, "C"))
check("GetNthChild out of range", T.GetNthChild(a, 2), nil)
check("GetHintCount", T.GetHintCount(a), 1)
check("GetNthHint", type(T.GetNthHint(a, 0)), "userdata")
check("GetNthHint out of range", T.GetNthHint(a, 1), nil)
T.SetID(a, "Z")
check("SetID", T.GetID(a), "Z")
)");
    // An empty string means every check in the script passed.
    EXPECT_EQ(faults, "");
    // Expects no function of the TaskList table to be left uncalled by the script.
    EXPECT_THAT(Unreached("TaskList"), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
    // After SetFlag(2), UnsetFlag(2) and the ignored flag 40, A's flags are zero again, so a flag
    // outside the bits sets nothing.
    EXPECT_EQ(game->GetTaskList()[0].Flags, 0u);
}

// Making B the parent of D builds the chain D, B, A. Each case then tries to make A a descendant
// of itself.
TEST_F(TaskListTableTest, SetParentRefusesAChainThatLeadsBackToTheNode) {
    Run("a = G.GetNthTask(Game, 0); b = T.GetChild(a, 'B'); T.SetParent('D', b)");
    // Eval gives the script's result as text, so a boolean compares as "true".
    ASSERT_EQ(Eval("T.GetParent('D') == b"), "true");
    // Each case is a script call and the one warning it must raise. The warning names the refused
    // parent by its full path, so D under B under A prints as `A/B/D`.
    const struct {
        const char* call;
        const char* warning;
    } cases[] = {
        {"T.SetParent(a, a)", "Parent node `A` of `A` refused: the chain of parents would lead back to it"},
        {"T.SetParent(a, b)", "Parent node `A/B` of `A` refused: the chain of parents would lead back to it"},
        {"T.SetParent(a, 'D')", "Parent node `A/B/D` of `A` refused: the chain of parents would lead back to it"},
    };
    for (const auto& c : cases) {
        // Clearing per case lets ElementsAre see only this call's warning.
        log.Clear();
        EXPECT_EQ(Eval(c.call), "nil") << c.call;
        EXPECT_THAT(Warnings(), ElementsAre(c.warning)) << c.call;
        // After every refusal A is still a root, so a refused SetParent leaves the old parent in
        // place.
        EXPECT_EQ(Eval("T.GetParent(a)"), "nil") << c.call;
    }
    EXPECT_THAT(Fatals(), IsEmpty());
}

// A hint, a scene, the Game, or a task node passed to an Object function is refused with a warning
// and nil.
TEST_F(TaskListTableTest, HintsOtherClassesAndStaleNodesWarnAndGiveNil) {
    Run("a = G.GetNthTask(Game, 0); hint = T.GetNthHint(a, 0)");
    const struct {
        const char* call;
        const char* warning;
        // The name that the trailing "in call to function" line must carry; nullptr skips that
        // check for the SetParent case.
        const char* function;
    } cases[] = {
        {"T.GetID(hint)", "Argument 1 is not of class TaskListNode", "GetID"},
        {"T.GetID(room)", "Argument 1 is not of class TaskListNode", "GetID"},
        {"T.GetID(Game)", "Argument 1 is not of class TaskListNode", "GetID"},
        {"T.SetParent(a, hint)", "Argument 2 is not of class TaskListNode", nullptr},
        {"O.GetShown(a)", "Argument 1 is not of class Object", "GetShown"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_EQ(Eval(c.call), "nil") << c.call;
        EXPECT_THAT(Warnings(), Contains(HasSubstr(c.warning))) << c.call;
        if (c.function) {
            EXPECT_THAT(Warnings(), Contains("    in call to function " + std::string(c.function))) << c.call;
        }
    }
    // The refused SetParent(a, hint) left A without a parent.
    EXPECT_EQ(game->GetTaskList()[0].Parent, nullptr);

    // A node of a list the Game no longer holds is refused, though it still lives.
    Run("d = G.GetNthTask(Game, 1)");
    // The old list is swapped out and kept alive in previous, so d still points at live memory
    // that belongs to no list the Game holds.
    std::vector<TaskListNode> previous;
    previous.swap(game->GetTaskList());
    // The new list again has a root A, so the later path lookup fails on X and not on A.
    game->GetTaskList().push_back(Node("A"));
    log.Clear();
    // The stale node is refused with "no longer current" instead of being read.
    EXPECT_EQ(Eval("T.GetID(d)"), "nil");
    EXPECT_THAT(Warnings(), ElementsAre("Argument 1 (TaskListNode) is no longer current",
                                        "    in call to function GetID"));
    // A path that names no node is the fatal "Could not find object".
    const size_t before = Fatals().size();
    // Unlike a wrong-class argument, a path that names no node raises a fatal and still returns
    // nil. FatalsAfter(before) keeps only the fatals raised from here on.
    EXPECT_EQ(Eval("T.GetID('A/X')"), "nil");
    EXPECT_THAT(FatalsAfter(before), ElementsAre(HasSubstr("Could not find object `A/X`")));
}

} // namespace
} // namespace ZYL::Testing

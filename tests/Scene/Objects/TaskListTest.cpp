// The task list: state changes with their global events in order, progress, path lookups, and the
// save form read back with working parent links.
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/TaskList.h"

#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

namespace ZYL::Fixtures {
namespace {

using State = TaskListNodeState::Value;

// Fixture for the task list tests. The tree is passed through the save form so that Parent links
// are set by the loader, as in a real load, rather than by hand.
class TaskLists : public SceneTreeTest {
protected:
    // Chapter1 { Find { Key, Door }, Talk }, Chapter2, read from the save form so parents are set.
    void SetUp() override {
        SceneTreeTest::SetUp();
        std::vector<TaskListNode> built(2);
        built[0].ID = "Chapter1";
        built[0].Children.resize(2);
        built[0].Children[0].ID = "Find";
        built[0].Children[0].Children.resize(2);
        built[0].Children[0].Children[0].ID = "Key";
        built[0].Children[0].Children[1].ID = "Door";
        // Find carries one hint. The path lookups show that hints cannot be reached by path.
        built[0].Children[0].Hints.resize(1);
        built[0].Children[0].Hints[0].ID = "LookUnderMat";
        built[0].Children[1].ID = "Talk";
        built[1].ID = "Chapter2";
        roots = RoundTrip(built);
    }

    // Writes the list as the field "Tasks" inside a TaskList element and returns the text.
    static std::string Write(const std::vector<TaskListNode>& list) {
        Serializer writer;
        writer.BeginWrite();
        writer.OpenElement("TaskList");
        TaskList::Save(writer, "Tasks", list);
        writer.CloseElement();
        return std::string(writer.GetOutput());
    }

    static std::vector<TaskListNode> RoundTrip(const std::vector<TaskListNode>& list) {
        Serializer reader;
        // Wraps the text in a <game> record read with Definition trust, as LoadRecordField expects
        // to find it.
        EXPECT_TRUE(reader.BeginReadText("<game>" + Write(list) + "</game>", SaveTrust::Definition));
        // The five stale entries check that loading replaces the vector's contents. The later
        // equality of written text shows that only the two saved roots remain.
        std::vector<TaskListNode> read(5);
        EXPECT_TRUE(TaskList::LoadRecordField(reader, read));
        // After reading the field, the cursor must be left on the enclosing record.
        EXPECT_STREQ(reader.GetCursorName(), "game") << "the cursor is back on the record";
        return read;
    }

    TaskListNode& Node(const char* path) {
        // Looks up a slash-separated path of IDs from the roots.
        TaskListNode* node = TaskList::GetEntry(roots, path);
        EXPECT_NE(node, nullptr) << path;
        return *node;
    }

    std::vector<std::string> TakeEvents() {
        std::vector<std::string> events;
        // Swapping empties game.globalEvents, so each call returns only the events raised since
        // the previous call.
        events.swap(game.globalEvents);
        return events;
    }

    std::vector<TaskListNode> roots;
};

TEST_F(TaskLists, StartingATreeRaisesOneEventPerNodeInOrder) {
    // Start(true) starts the whole subtree depth-first: each parent before its children, with
    // siblings in order. Each node raises one event carrying its path.
    EXPECT_TRUE(Node("Chapter1").Start(true));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                                "TaskListNodeStarted;Chapter1(null nil)",
                                "TaskListNodeStarted;Chapter1/Find(null nil)",
                                "TaskListNodeStarted;Chapter1/Find/Key(null nil)",
                                "TaskListNodeStarted;Chapter1/Find/Door(null nil)",
                                "TaskListNodeStarted;Chapter1/Talk(null nil)",
                            }));
    // A second start returns false and raises nothing. The sibling root Chapter2 is not touched.
    EXPECT_FALSE(Node("Chapter1").Start(true)) << "started once";
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(Node("Chapter2").State, State::NotStarted);
}

TEST_F(TaskLists, CompletionClimbsAsFarAsWholeSubtreesAreDone) {
    Node("Chapter1").Start(true);
    TakeEvents();
    // Finishing Talk alone leaves Chapter1 unfinished, because Find is still open.
    EXPECT_TRUE(Node("Chapter1/Talk").Complete());
    EXPECT_EQ(Node("Chapter1").State, State::InProgress) << "a started parent moves on";
    EXPECT_TRUE(Node("Chapter1/Find/Key").Complete());
    EXPECT_EQ(Node("Chapter1/Find").State, State::InProgress);
    TakeEvents();
    // Door is the last open leaf. Door, Find and then Chapter1 each finish in turn, bottom up,
    // because Key and Talk are already done.
    EXPECT_TRUE(Node("Chapter1/Find/Door").Complete());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                                "TaskListNodeFinished;Chapter1/Find/Door(null nil)",
                                "TaskListNodeFinished;Chapter1/Find(null nil)",
                                "TaskListNodeFinished;Chapter1(null nil)",
                            }));
    // A finished node cannot be completed again, and no event is raised.
    EXPECT_FALSE(Node("Chapter1").Complete());
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TaskLists, Progress) {
    struct Step {
        double amount;
        State state;
        double progress;
    };
    struct Case {
        const char* name;
        bool started;
        std::vector<Step> steps;
    };
    // With a maximum of 3, reaching exactly 3 keeps the node in progress. Going past it completes
    // the node and clamps progress to 3, for example 3 + 0.5 giving 3. The clamping and completion
    // happen even when the node was never started: 2 + 2 = 4 > 3 gives Completed with 3.
    const Case cases[] = {
        {"started, reaching the maximum exactly does not complete",
         true,
         {{1, State::InProgress, 1}, {1, State::InProgress, 2}, {1, State::InProgress, 3}, {0.5, State::Completed, 3}}},
        {"never started", false, {{2, State::NotStarted, 2}, {2, State::Completed, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskListNode node;
        node.ID = "Collect";
        node.MaxProgress = 3;
        if (c.started) node.Start(false);
        for (const Step& step : c.steps) {
            node.AddProgress(step.amount);
            EXPECT_EQ(node.State, step.state);
            EXPECT_EQ(node.Progress, step.progress);
        }
    }

    TaskListNode mixed;
    mixed.Start(false);
    mixed.MaxProgress = 4;
    mixed.Progress = 1;
    mixed.Children.resize(2);
    mixed.Children[0].State = State::Completed;
    // GetProgress averages the node's own fraction with one value per child. Here 1/4 = 0.25, 1
    // for the completed child and 0 for the untouched one give 1.25 / 3, about 0.417.
    EXPECT_DOUBLE_EQ(mixed.GetProgress(), (0.25 + 1 + 0) / 3);
    TaskListNode bare;
    bare.Start(false);
    // With no maximum and no children, progress is 0.
    EXPECT_EQ(bare.GetProgress(), 0.0);
}

TEST_F(TaskLists, PathLookups) {
    struct Case {
        const char* path;
        const char* found; // path of the node found, null for none
    };
    // Lookups are case-sensitive, need every step to exist, do not descend into hints, and find
    // nothing for an empty path.
    const Case cases[] = {
        {"Chapter1", "Chapter1"},
        {"Chapter1/Find", "Chapter1/Find"},
        {"Chapter1/Find/Door", "Chapter1/Find/Door"},
        {"Chapter1/X", nullptr},
        {"chapter1", nullptr},
        {"Chapter1/Find/LookUnderMat", nullptr},
        {"Nothing/Find", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TaskListNode* node = TaskList::GetEntry(roots, c.path);
        if (c.found) {
            ASSERT_NE(node, nullptr);
            // GetPath rebuilds the slash-joined path, so the node found is the one named.
            EXPECT_EQ(node->GetPath(), c.found);
        } else {
            EXPECT_EQ(node, nullptr);
        }
    }
}

TEST_F(TaskLists, TheSaveFormReadsBackEqual) {
    Scene* hall = AddSubScene(Root(), "Hall");
    Node("Chapter1").Start(true);
    Node("Chapter1/Find/Key").Complete();
    Node("Chapter1/Find").ConnectedScene = hall;
    Node("Chapter1/Find").MaxProgress = 2.5;
    // Each changed field here must survive the round trip for the two texts to match.
    Node("Chapter1/Talk").Flags = 1u << TaskListFlags::Hidden;
    Node("Chapter1/Talk").DescriptionKey = "talk_key";
    Node("Chapter2").DifLevel = 3;
    const std::string text = Write(roots);
    // Chapter1 has no connected scene, so the first field written for it is an empty CDATA value.
    EXPECT_EQ(text.rfind("<TaskList><Tasks><elements count=\"2\"><e><node><ConnectedScene><![CDATA[]]></>", 0), 0u);
    std::vector<TaskListNode> read = RoundTrip(roots);
    EXPECT_EQ(Write(read), text);
    TaskListNode* find = TaskList::GetEntry(read, "Chapter1/Find");
    ASSERT_NE(find, nullptr);
    // The saved scene reference resolves back to the same Scene object.
    EXPECT_EQ(find->ConnectedScene, hall);
    // Hints get their parent set as children do, while roots keep a null parent.
    EXPECT_EQ(find->Hints[0].Parent, find);
    EXPECT_EQ(read[0].Parent, nullptr);
    // The parent links lead to the nodes read, so completion climbs in the new tree.
    TakeEvents();
    // Key was completed before saving and Door is completed now, so Find finishes. Talk is still
    // open, so Chapter1 does not, and Find's event comes last.
    find->GetChild("Door")->Complete();
    EXPECT_EQ(read[0].Children[0].State, State::Completed);
    EXPECT_EQ(TakeEvents().back(), "TaskListNodeFinished;Chapter1/Find(null nil)");
}

} // namespace
} // namespace ZYL::Fixtures

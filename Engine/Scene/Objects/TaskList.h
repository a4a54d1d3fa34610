// The task list: the game's tree of objectives with states, progress and hints, the global events
// that starting and finishing raise, path lookups, and the save form inside the Game's record.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Typeable.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ZYL {

class Scene;
class Serializer;
class TaskListNode;

constexpr uint32_t TAG_TASKLISTENTRY = FourCC("TLEN");
constexpr uint32_t TAG_TASKLISTNODE = FourCC("TLND");
constexpr uint32_t TAG_TASKLISTNODEHINT = FourCC("TLHN");

// Script enum `TaskListFlags`: value n is the bit 1 << n of `Flags`.
namespace TaskListFlags {
enum Value : int32_t { Optional = 0, Locked = 1, Hidden = 2 };
}

// Script enum `TaskListNodeState`.
namespace TaskListNodeState {
enum Value : int32_t { NotStarted = 0, Started = 1, InProgress = 2, Completed = 3 };
}

class TaskListEntry : public Typeable {
public:
    uint32_t GetTypeTag() const override { return TAG_TASKLISTENTRY; }

    // The entry fields inside the caller's element.
    void SaveEntry(Serializer& serializer) const;
    void LoadEntry(Serializer& serializer);

    Scene* ConnectedScene = nullptr;
    String ID;
    String DescriptionKey;
    int32_t DifLevel = 1;
    // The node holding this entry; null for a root node. Set anew only by reading.
    TaskListNode* Parent = nullptr;
    uint32_t Flags = 0;
};

class TaskListNodeHint : public TaskListEntry {
public:
    uint32_t GetTypeTag() const override { return TAG_TASKLISTNODEHINT; }
};

class TaskListNode : public TaskListEntry {
public:
    uint32_t GetTypeTag() const override { return TAG_TASKLISTNODE; }

    // False (nothing changes) unless the node had not started.
    bool Start(bool startChildren);
    // False when already completed; completion climbs to parents whose children are all done.
    bool Complete();
    void AddProgress(double amount);
    // 0..1 over the node's own progress and its children's.
    double GetProgress() const;
    TaskListNode* GetChild(std::string_view id);
    // A path of IDs below this node, "/" between them.
    TaskListNode* GetNode(std::string_view path);
    String GetPath() const;

    // The `node` element's content.
    void Save(Serializer& serializer) const;
    // Cursor on the `node` element; missing elements keep the defaults of a new node.
    void Load(Serializer& serializer);

    std::vector<TaskListNodeHint> Hints;
    std::vector<TaskListNode> Children;
    int32_t State = TaskListNodeState::NotStarted;
    double MaxProgress = 0.0;
    double Progress = 0.0;

private:
    // A child completed: a started node is now in progress, and done once every child is.
    void ChildCompleted();
};

namespace TaskList {

// The node of the list for a path of IDs, or null.
TaskListNode* GetEntry(std::vector<TaskListNode>& roots, std::string_view path);

// The element `field` holding the list of root nodes.
void Save(Serializer& serializer, const char* field, const std::vector<TaskListNode>& roots);
// Cursor on the element that wraps the list: its first child element holds the list, whatever its
// name. The roots are replaced; the cursor stays on the wrapping element.
void Load(Serializer& serializer, std::vector<TaskListNode>& roots);

// The Game record's field: `TaskList` wrapping `Tasks`.
void SaveRecordField(Serializer& serializer, const std::vector<TaskListNode>& roots);
// Cursor on the Game record; false (the roots kept) when the field is missing.
bool LoadRecordField(Serializer& serializer, std::vector<TaskListNode>& roots);

} // namespace TaskList

} // namespace ZYL

// The script table TaskList: functions that work on one node of the Game's task list.
#include "Engine/Game/Script/ScriptEntityClasses.h"
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

namespace {

// Flags are bit numbers; one outside the 32 bits of `Flags` names no bit.
uint32_t FlagBit(int flag) {
    // The range is checked first because shifting 1u by a negative amount, or by 32 or more, is
    // undefined. For example, flag 5 gives 0x20, while flag 32 gives 0. With 0, SetFlag and
    // UnsetFlag change nothing and GetFlag answers false.
    return flag >= 0 && flag < 32 ? 1u << flag : 0u;
}

// Gives an element's address only when the index is in range. With 3 children, index 2 gives the
// last one, while 3 and -1 give null. The test on index >= 0 runs first, so a negative index is
// never cast to size_t. The pointer is only good until the vector grows or shrinks.
template <class T> T* Nth(std::vector<T>& items, int index) {
    return index >= 0 && static_cast<size_t>(index) < items.size() ? &items[static_cast<size_t>(index)] : nullptr;
}

// A node's path climbs its parents, so a parent whose chain leads back to the node would make
// every path (and every task event) endless: such a parent is refused.
void SetParent(TaskListNode& node, TaskListNode* parent) {
    // Walks up from the proposed parent. If the node itself turns up, the new link would close a
    // loop, and passing the node as its own parent is caught on the first step. A null parent
    // skips the walk and simply clears the link.
    for (const TaskListNode* above = parent; above; above = above->Parent) {
        if (above == &node) {
            LogWarning("Parent node `%s` of `%s` refused: the chain of parents would lead back to it",
                       parent->GetPath().c_str(), node.GetPath().c_str());
            return;
        }
    }
    // Reached only when the walk ended at a root without meeting the node, so the chain above the
    // node stays finite.
    node.Parent = parent;
}

// Every entry passes FindTaskListNode, so a text `this` is looked up as a task-list node and not
// through the path finder. Most lambdas assign or return node fields directly. SetParent goes
// through the loop check, and the Nth lookups return null for an index outside the list.
constexpr ScriptFunction TaskListFunctions[] = {
    Bind<"SetConnectedScene", +[](TaskListNode& node, Scene* scene) { node.ConnectedScene = scene; }, FindTaskListNode>(),
    Bind<"GetConnectedScene", +[](TaskListNode& node) { return node.ConnectedScene; }, FindTaskListNode>(),
    Bind<"SetID", +[](TaskListNode& node, String id) { node.ID = std::move(id); }, FindTaskListNode>(),
    Bind<"GetID", +[](TaskListNode& node) { return node.ID; }, FindTaskListNode>(),
    Bind<"SetDescriptionKey", +[](TaskListNode& node, String key) { node.DescriptionKey = std::move(key); },
         FindTaskListNode>(),
    Bind<"GetDescriptionKey", +[](TaskListNode& node) { return node.DescriptionKey; }, FindTaskListNode>(),
    Bind<"SetDifLevel", +[](TaskListNode& node, int level) { node.DifLevel = level; }, FindTaskListNode>(),
    Bind<"GetDifLevel", +[](TaskListNode& node) { return node.DifLevel; }, FindTaskListNode>(),
    Bind<"SetParent", &SetParent, FindTaskListNode>(),
    Bind<"GetParent", +[](TaskListNode& node) { return node.Parent; }, FindTaskListNode>(),
    Bind<"SetFlag", +[](TaskListNode& node, int flag) { node.Flags |= FlagBit(flag); }, FindTaskListNode>(),
    Bind<"UnsetFlag", +[](TaskListNode& node, int flag) { node.Flags &= ~FlagBit(flag); }, FindTaskListNode>(),
    Bind<"GetFlag", +[](TaskListNode& node, int flag) { return (node.Flags & FlagBit(flag)) != 0; },
         FindTaskListNode>(),
    Bind<"GetState", +[](TaskListNode& node) { return node.State; }, FindTaskListNode>(),
    Bind<"Start", &TaskListNode::Start, FindTaskListNode>(),
    Bind<"Complete", &TaskListNode::Complete, FindTaskListNode>(),
    Bind<"GetChild", &TaskListNode::GetChild, FindTaskListNode>(),
    Bind<"GetNode", &TaskListNode::GetNode, FindTaskListNode>(),
    Bind<"AddProgress", &TaskListNode::AddProgress, FindTaskListNode>(),
    Bind<"GetProgress", &TaskListNode::GetProgress, FindTaskListNode>(),
    Bind<"GetChildrenCount", +[](TaskListNode& node) { return static_cast<int>(node.Children.size()); },
         FindTaskListNode>(),
    Bind<"GetNthChild", +[](TaskListNode& node, int index) { return Nth(node.Children, index); },
         FindTaskListNode>(),
    Bind<"GetHintCount", +[](TaskListNode& node) { return static_cast<int>(node.Hints.size()); },
         FindTaskListNode>(),
    Bind<"GetNthHint", +[](TaskListNode& node, int index) { return Nth(node.Hints, index); }, FindTaskListNode>(),
};

} // namespace

// Returns a span over the constexpr array, as the other tables do, so it stays valid for the run.
std::span<const ScriptFunction> TaskListScriptFunctions() {
    return TaskListFunctions;
}

} // namespace ZYL

// Which task-list nodes and achievements scripts may still use: those of the Game's current lists.
#include "Engine/Game/Script/ScriptEntityClasses.h"

#include "Engine/Game/Game.h"

namespace ZYL {

namespace {

// Depth-first over nodes and their children, matching by address, so only a node stored in the
// current list passes; an equal copy does not.
bool ContainsNode(const std::vector<TaskListNode>& nodes, const TaskListNode* wanted) {
    for (const TaskListNode& node : nodes)
        if (&node == wanted || ContainsNode(node.Children, wanted)) return true;
    return false;
}

} // namespace

Typeable* FindTaskListNode(const char* path) {
    // Without a Game or a path there is nothing to search.
    if (!TheGame || !path) return nullptr;
    return TaskList::GetEntry(TheGame->GetTaskList(), path);
}

Typeable* FindAchievementByName(const char* name) {
    return TheGame ? TheGame->FindAchievement(name) : nullptr;
}

bool ScriptEntityClass<TaskListNode>::IsCurrent(const TaskListNode& node) {
    return TheGame && ContainsNode(TheGame->GetTaskList(), &node);
}

bool ScriptEntityClass<Achievement>::IsCurrent(const Achievement& achievement) {
    // Each check walks the whole list by address; with no Game nothing is current.
    if (!TheGame) return false;
    for (const Achievement& current : TheGame->GetAchievements())
        if (&current == &achievement) return true;
    return false;
}

} // namespace ZYL

// Task list nodes: starting, completing and progress with their global events, path lookups, and
// the nodes' save form.
#include "Engine/Scene/Objects/TaskList.h"

#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Scene.h"

namespace ZYL {

namespace {

// The event name is the prefix followed by the node's full path: "TaskListNodeStarted;" with path
// "Main/Find" gives "TaskListNodeStarted;Main/Find". It is called with an empty Property. With no
// services registered, nothing is raised.
void RaiseTaskEvent(const char* prefix, const TaskListNode& node) {
    IGameServices* services = GetGameServices();
    if (!services) return;
    const String name = prefix + node.GetPath();
    services->CallGlobalEvent(name.c_str(), Property());
}

// The first node of the list whose ID is exactly the text.
TaskListNode* FindById(std::vector<TaskListNode>& nodes, std::string_view id) {
    // When IDs repeat, the earlier node wins.
    for (TaskListNode& node : nodes)
        if (node.ID == id) return &node;
    return nullptr;
}

} // namespace

// --- Entries -----------------------------------------------------------------------------------

void TaskListEntry::SaveEntry(Serializer& serializer) const {
    // LoadEntry reads the same names back.
    serializer.WriteScriptable("ConnectedScene", ConnectedScene);
    serializer.WriteString("ID", ID);
    serializer.WriteString("DescriptionKey", DescriptionKey);
    serializer.WriteInt("DifLevel", DifLevel);
    serializer.WriteUInt("Flags", Flags);
}

void TaskListEntry::LoadEntry(Serializer& serializer) {
    Scriptable* scene = nullptr;
    // ConnectedScene changes only when a scene reference is read; otherwise it keeps its value.
    if (serializer.ReadScriptable("ConnectedScene", scene, EntityKind::Scene))
        ConnectedScene = static_cast<Scene*>(scene);
    serializer.ReadString("ID", ID);
    serializer.ReadString("DescriptionKey", DescriptionKey);
    serializer.ReadInt("DifLevel", DifLevel);
    serializer.ReadUInt("Flags", Flags);
}

// --- Nodes -------------------------------------------------------------------------------------

bool TaskListNode::Start(bool startChildren) {
    // A node that has already started returns here before reaching its children, so this call
    // starts none of them either. The node's event is raised before its children's, and each child
    // starts its own subtree.
    if (State != TaskListNodeState::NotStarted) return false;
    State = TaskListNodeState::Started;
    RaiseTaskEvent("TaskListNodeStarted;", *this);
    if (startChildren) {
        for (TaskListNode& child : Children)
            child.Start(true);
    }
    return true;
}

bool TaskListNode::Complete() {
    // Any state other than Completed can complete, NotStarted included. The node's finish event
    // comes before its parent's, because the parent is told only afterwards.
    if (State == TaskListNodeState::Completed) return false;
    State = TaskListNodeState::Completed;
    RaiseTaskEvent("TaskListNodeFinished;", *this);
    if (Parent) Parent->ChildCompleted();
    return true;
}

void TaskListNode::ChildCompleted() {
    // This runs even while other children remain: a Started parent moves to InProgress, but a
    // NotStarted one stays so. Once every child is done, Complete runs, even on a node that never
    // started, and it may in turn complete this node's own parent.
    if (State == TaskListNodeState::Started) State = TaskListNodeState::InProgress;
    for (const TaskListNode& child : Children)
        if (child.State != TaskListNodeState::Completed) return;
    Complete();
}

void TaskListNode::AddProgress(double amount) {
    // Completion needs Progress to pass MaxProgress strictly. With MaxProgress 10 and Progress 8,
    // adding 2 reaches 10 and does not complete; adding 3 more clamps it to 10 and completes. A
    // MaxProgress of 0 or less never completes, and Progress keeps growing. A NotStarted node
    // accumulates progress but keeps its state.
    if (State == TaskListNodeState::Started) State = TaskListNodeState::InProgress;
    Progress += amount;
    if (MaxProgress > 0.0 && Progress > MaxProgress) {
        Progress = MaxProgress;
        Complete();
    }
}

double TaskListNode::GetProgress() const {
    if (State == TaskListNodeState::NotStarted) return 0.0;
    if (State == TaskListNodeState::Completed) return 1.0;
    // The node's own fraction counts as one share when MaxProgress is not 0, and each child counts
    // as another. With Progress 2 of 4 and two children, one completed and one not started, the
    // sum is 0.5 + 1 + 0 = 1.5 over 3 shares, giving 0.5. With no children and MaxProgress 0 the
    // result is 0.
    double sum = 0.0;
    size_t count = Children.size();
    if (MaxProgress != 0.0) {
        sum = Progress / MaxProgress;
        ++count;
    }
    for (const TaskListNode& child : Children)
        sum += child.GetProgress();
    return count ? sum / static_cast<double>(count) : sum;
}

TaskListNode* TaskListNode::GetChild(std::string_view id) {
    // Only the direct children are searched.
    return FindById(Children, id);
}

TaskListNode* TaskListNode::GetNode(std::string_view path) {
    TaskListNode* node = this;
    // Each segment before a slash picks a child and moves down; the text after the last slash is
    // the final lookup. The path starts below this node, so "A/B" finds child A, then its child B.
    // A trailing slash looks for a child with an empty ID.
    for (size_t slash; (slash = path.find('/')) != std::string_view::npos;) {
        node = node->GetChild(path.substr(0, slash));
        if (!node) return nullptr;
        path.remove_prefix(slash + 1);
    }
    return node->GetChild(path);
}

String TaskListNode::GetPath() const {
    String path = ID;
    // The loop walks up through Parent and puts each ancestor's ID in front, so the root's ID
    // comes first. A node with no Parent yields just its own ID.
    for (const TaskListNode* node = Parent; node; node = node->Parent)
        path = node->ID + "/" + path;
    return path;
}

void TaskListNode::Save(Serializer& serializer) const {
    // The order here matches Load: entry fields, State, hints, children, then the two progress
    // numbers.
    SaveEntry(serializer);
    serializer.WriteInt("State", State);
    serializer.OpenElement("Hints");
    serializer.BeginList(static_cast<uint32_t>(Hints.size()));
    for (const TaskListNodeHint& hint : Hints) {
        serializer.BeginItem();
        serializer.OpenElement("hint");
        hint.SaveEntry(serializer);
        serializer.CloseElement();
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
    serializer.OpenElement("Children");
    serializer.BeginList(static_cast<uint32_t>(Children.size()));
    for (const TaskListNode& child : Children) {
        serializer.BeginItem();
        serializer.OpenElement("node");
        // Each child writes its whole subtree inside its own `node` element.
        child.Save(serializer);
        serializer.CloseElement();
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
    serializer.WriteNumber("MaxProgress", MaxProgress);
    serializer.WriteNumber("Progress", Progress);
}

void TaskListNode::Load(Serializer& serializer) {
    LoadEntry(serializer);
    serializer.ReadInt("State", State);
    serializer.ReadList(
        "Hints",
        [&](uint32_t count) {
            Hints.clear();
            Hints.resize(count);
        },
        [&](uint32_t index) {
            // An item without a `hint` element keeps the default entry made by the resize.
            if (!serializer.EnterElement("hint")) return;
            Hints[index].LoadEntry(serializer);
            serializer.LeaveElement();
        });
    // Parents are set once the list is complete, so the pointers refer to the vector's final
    // storage.
    for (TaskListNodeHint& hint : Hints)
        hint.Parent = this;
    // Children are read in place after the resize, so each one's own children can point at it.
    serializer.ReadList(
        "Children",
        [&](uint32_t count) {
            Children.clear();
            Children.resize(count);
        },
        [&](uint32_t index) {
            if (!serializer.EnterElement("node")) return;
            Children[index].Load(serializer);
            serializer.LeaveElement();
        });
    // These pointers are set after the list stops changing size. They stay valid as long as
    // Children is not resized.
    for (TaskListNode& child : Children)
        child.Parent = this;
    serializer.ReadNumber("MaxProgress", MaxProgress);
    serializer.ReadNumber("Progress", Progress);
}

// --- The list ----------------------------------------------------------------------------------

namespace TaskList {

TaskListNode* GetEntry(std::vector<TaskListNode>& roots, std::string_view path) {
    // The first segment is looked up among the roots and the rest below that root: "Main/Find/Key"
    // finds root Main, then its path "Find/Key".
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return FindById(roots, path);
    TaskListNode* root = FindById(roots, path.substr(0, slash));
    return root ? root->GetNode(path.substr(slash + 1)) : nullptr;
}

void Save(Serializer& serializer, const char* field, const std::vector<TaskListNode>& roots) {
    // This uses the same list form as a node's Hints and Children.
    serializer.OpenElement(field);
    serializer.BeginList(static_cast<uint32_t>(roots.size()));
    for (const TaskListNode& root : roots) {
        serializer.BeginItem();
        serializer.OpenElement("node");
        root.Save(serializer);
        serializer.CloseElement();
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
}

void Load(Serializer& serializer, std::vector<TaskListNode>& roots) {
    // The wrapper is kept so the cursor can be put back, because entering the first child moves
    // it.
    Serializer::XmlNode* const wrapper = serializer.GetCursor();
    // The roots are cleared before anything is read, so a wrapper without child elements leaves an
    // empty list.
    roots.clear();
    if (!serializer.EnterFirstElement()) return;
    // The list reader finds its field by name among the wrapper's children, and the holder is the
    // first of them, so its own name serves.
    const String holderName = serializer.GetCursorName();
    serializer.SetCursor(wrapper);
    serializer.ReadList(
        holderName.c_str(), [&](uint32_t count) { roots.resize(count); },
        [&](uint32_t index) {
            if (!serializer.EnterElement("node")) return;
            // Root nodes get no Parent here, so their paths start with their own ID.
            roots[index].Load(serializer);
            serializer.LeaveElement();
        });
    // The cursor is set again after reading, so the caller finds it on the wrapper whatever
    // position the reading left.
    serializer.SetCursor(wrapper);
}

void SaveRecordField(Serializer& serializer, const std::vector<TaskListNode>& roots) {
    serializer.OpenElement("TaskList");
    // On reading, Load takes whatever first child `TaskList` has, so the name `Tasks` matters only
    // when writing.
    Save(serializer, "Tasks", roots);
    serializer.CloseElement();
}

bool LoadRecordField(Serializer& serializer, std::vector<TaskListNode>& roots) {
    // Entering and leaving bracket the load, so the cursor ends back on the record.
    if (!serializer.EnterElement("TaskList")) return false;
    Load(serializer, roots);
    serializer.LeaveElement();
    return true;
}

} // namespace TaskList

} // namespace ZYL

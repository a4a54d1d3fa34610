// The scene graph over LinkGraph: scenes as nodes, link objects as arcs with their lengths, the
// distance list of a hint search and the links of a shortest way.
#include "Engine/Scene/Objects/SceneGraph.h"

#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Objects/cxx17/LinkGraph.h"

#include <cstring>

namespace ZYL {

namespace {

bool IsOfType(const Scriptable* entity, const char* type) {
    const Symbol own = entity->GetType();
    return own && std::strcmp(own, type) == 0;
}

// The length of a link object's arc, 0 for objects that are no link (or links not asked for).
int32_t LinkLength(const Object* object, uint32_t flags) {
    if (IsOfType(object, "Link")) return 10;
    if (IsOfType(object, "PopupLink") || IsOfType(object, "ZoomLink")) return 5;
    if (IsOfType(object, "HOLink") && (flags & SceneGraphFlags::HiddenObjectLinks)) return 5;
    return 0;
}

// The scene a link leads to: its property "target", when that still names a scene.
Scene* LinkTarget(const Object* object) {
    const Property& target = object->GetProperty("target");
    if (target.GetType() != PROPERTY_SCRIPTABLE) return nullptr;
    Scriptable* entity = target.GetScriptable();
    // The target counts only when the live entity found for it is that same entity and it carries
    // a scene tag; otherwise the link gets no arc.
    if (!entity || FindLiveTypeable(entity) != entity || !IsSceneTag(entity->GetTypeTag())) return nullptr;
    return static_cast<Scene*>(entity);
}

} // namespace

SceneGraph::SceneGraph() : graph(new LinkGraph) {}

SceneGraph::~SceneGraph() = default;

// Only this graph's map is read, never the node number SetGraphNode stored in the scene; a scene
// outside the map gives -1.
int SceneGraph::NodeOf(Scene* scene) const {
    auto found = nodes.find(scene);
    return found == nodes.end() ? -1 : found->second;
}

void SceneGraph::AddScene(Scene* scene) {
    // The map check ends the recursion when a scene is met again, such as a sub-scene listed
    // twice.
    if (!scene || nodes.count(scene)) return;
    const int node = graph->AddNode(scene);
    nodes[scene] = node;
    scene->SetGraphNode(node);
    for (Scene* sub : scene->GetSubScenes())
        AddScene(sub);
}

void SceneGraph::AddLinks(Scene* scene, uint32_t flags) {
    if (!scene) return;
    for (Object* object : scene->GetObjects()) {
        if (!object) continue;
        const int32_t length = LinkLength(object, flags);
        if (length == 0) continue;
        // The usable test comes after the length test, so only link objects are checked for being
        // pickable and unlocked.
        if ((flags & SceneGraphFlags::UsableLinksOnly) && (!object->IsPickable() || object->GetLocked())) continue;
        if (Scene* target = LinkTarget(object)) AddArc(scene, target, object, length);
    }
    for (Scene* sub : scene->GetSubScenes())
        AddLinks(sub, flags);
}

void SceneGraph::AddArc(Scene* from, Scene* to, Object* linkObject, int32_t length) {
    const int fromNode = NodeOf(from);
    const int toNode = NodeOf(to);
    // An arc whose end scene has no node is dropped, so a link leading outside the added scenes
    // adds nothing.
    if (fromNode < 0 || toNode < 0) return;
    graph->AddArc(fromNode, toNode, linkObject, length);
}

void SceneGraph::GetDistances(Scene* start, std::vector<std::pair<Scene*, int32_t>>& out) {
    IGameServices* services = GetGameServices();
    Scene* locations = services ? services->GetLocationsScene() : nullptr;
    AddScene(locations);
    AddLinks(locations, SceneGraphFlags::UsableLinksOnly);
    if (!start) return;
    if (NodeOf(start) < 0) {
        AddScene(start);
        AddLinks(start, SceneGraphFlags::UsableLinksOnly);
    }
    Scene* interfaceScene = services ? services->GetInterfaceScene() : nullptr;
    // A Popup or Zoom start gets an extra arc of length 1 through the interface's close button: a
    // popup to the current location, a zoom to its parent scene.
    if (IsOfType(start, "Popup")) {
        Object* close = interfaceScene ? interfaceScene->GetObjectByName("close_button") : nullptr;
        // Here services is non-null, since close is only found when interfaceScene came from
        // services.
        if (close) AddArc(start, services->GetCurrentLocation(), close, 1);
    } else if (IsOfType(start, "Zoom")) {
        Object* close = interfaceScene ? interfaceScene->GetObjectByName("zoom_closebutton") : nullptr;
        if (close) AddArc(start, start->GetParentScene(), close, 1);
    }
    const int startNode = NodeOf(start);
    // The distances are indexed by node number, and a negative entry marks a node not reached.
    const std::vector<int> distances = graph->GetDistances(startNode);
    out.emplace_back(start, 0);
    // Counting down lists later nodes first. Example: start at node 0, node 1 at 10 and node 2 at
    // 5 give (start,0), (node 2,5), (node 1,10).
    for (int node = graph->GetNodeCount(); node-- > 0;)
        if (node != startNode && distances[node] >= 0) out.emplace_back(graph->GetNodeScene(node), distances[node]);
}

int32_t SceneGraph::FindPath(Scene* start, Scene* target, std::vector<Object*>& links) {
    return graph->FindPath(NodeOf(start), NodeOf(target), links);
}

} // namespace ZYL

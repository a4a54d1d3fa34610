// The scene graph: the locations joined by the link objects between them, shortest ways through
// it, and the hint search that points the player at something to do here or on the way to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZYL {

class LinkGraph;
class Object;
class Scene;

// Flags of SceneGraph::AddLinks.
namespace SceneGraphFlags {
constexpr uint32_t UsableLinksOnly = 2; // skip links that are not pickable or are locked
constexpr uint32_t HiddenObjectLinks = 4; // add "HOLink" arcs too
} // namespace SceneGraphFlags

class SceneGraph {
public:
    SceneGraph();
    ~SceneGraph();

    // A node for the scene and, recursively, for every sub-scene. A scene already in the graph is
    // not added again.
    void AddScene(Scene* scene);
    // The arcs of the scene's link objects, then of its sub-scenes', recursively.
    void AddLinks(Scene* scene, uint32_t flags);
    // Nothing unless both scenes are in the graph.
    void AddArc(Scene* from, Scene* to, Object* linkObject, int32_t length);
    // (start, 0) first, then every other reached scene, the last added first. The graph is built
    // from the Game's locations scene; a start outside it is added.
    void GetDistances(Scene* start, std::vector<std::pair<Scene*, int32_t>>& out);
    // Appends the links of a shortest path; the distance, or -1 when the target is out of reach.
    int32_t FindPath(Scene* start, Scene* target, std::vector<Object*>& links);

private:
    int NodeOf(Scene* scene) const;

    std::unique_ptr<LinkGraph> graph;
    // Scenes are mapped to nodes per graph, so a node number left in a scene by another search is
    // never trusted.
    std::unordered_map<const Scene*, int> nodes;
};

// A distance or stamp this large is never chosen.
constexpr int32_t HintSentinel = 9999999;

struct HintCandidate {
    Object* Candidate = nullptr;
    Object* UsedItem = nullptr;
    Scene* Holder = nullptr;
    int32_t Distance = HintSentinel;
    std::vector<Object*> Path;
};

// An object the player can act on now; `usedItem` is the item it wants used on it, if any.
bool IsHintable(Object* object, Object*& usedItem);
// Candidates of every scene reachable from the start, nearest scenes first; returns how many lie
// in the start scene. The filter, when given, returns false for objects to leave out.
int FindHintCandidates(Scene* start, std::vector<HintCandidate>& candidates,
                       const std::function<bool(Object*)>& filter);
// The least recently hinted candidate of the start scene with the item it wants, or else the
// first door on the way to the nearest scene with something to do.
std::pair<Object*, Object*> PickHintTarget(Scene* start);
// The least recently hinted object of the start scene that is not a way out.
Object* PickSecondHintTarget(Scene* start);

} // namespace ZYL

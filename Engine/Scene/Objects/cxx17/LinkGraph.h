// The directed graph under the scene graph: nodes that stand for scenes, arcs that stand for link
// objects, and shortest paths over the arcs' lengths. Built on LEMON, which compiles only as
// C++17, so this header shows none of its types.
#pragma once

#include <memory>
#include <vector>

namespace ZYL {

class Object;
class Scene;

class LinkGraph {
public:
    LinkGraph();
    ~LinkGraph();
    LinkGraph(const LinkGraph&) = delete;
    LinkGraph& operator=(const LinkGraph&) = delete;

    // Node ids count up from 0 in the order of adding.
    int AddNode(Scene* scene);
    void AddArc(int from, int to, Object* link, int length);
    int GetNodeCount() const;
    Scene* GetNodeScene(int node) const;

    // The distance of every node from the start, -1 where no path leads.
    std::vector<int> GetDistances(int start) const;
    // The links of a shortest path from start to target, appended in order; the distance, or -1
    // when the target cannot be reached.
    int FindPath(int start, int target, std::vector<Object*>& links) const;

private:
    struct Graph;
    std::unique_ptr<Graph> graph;
};

} // namespace ZYL

// The scene graph's LEMON part: a list digraph with a node map to scenes, arc maps to link
// objects and lengths, and Dijkstra's algorithm.
#include "Engine/Scene/Objects/cxx17/LinkGraph.h"

#include <lemon/dijkstra.h>
#include <lemon/list_graph.h>

#include <algorithm>

namespace ZYL {

// nodes turns the dense int ids used outside into LEMON node handles. The three maps follow the
// digraph as items are added, with null scenes, null links and length 0 as defaults.
struct LinkGraph::Graph {
    lemon::ListDigraph digraph;
    lemon::ListDigraph::NodeMap<Scene*> scenes{digraph, nullptr};
    lemon::ListDigraph::ArcMap<Object*> links{digraph, nullptr};
    lemon::ListDigraph::ArcMap<int> lengths{digraph, 0};
    std::vector<lemon::ListDigraph::Node> nodes;
};

LinkGraph::LinkGraph() : graph(new Graph) {}

LinkGraph::~LinkGraph() = default;

int LinkGraph::AddNode(Scene* scene) {
    const lemon::ListDigraph::Node node = graph->digraph.addNode();
    graph->scenes[node] = scene;
    graph->nodes.push_back(node);
    // The id is the node's position in nodes: the third node added gets 2. Nothing removes nodes,
    // so the ids stay dense.
    return static_cast<int>(graph->nodes.size()) - 1;
}

void LinkGraph::AddArc(int from, int to, Object* link, int length) {
    const int count = GetNodeCount();
    // Unknown ids add no arc and report nothing. Parallel arcs between one pair are allowed.
    // Dijkstra's results hold only for lengths that are not negative.
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    const lemon::ListDigraph::Arc arc = graph->digraph.addArc(graph->nodes[from], graph->nodes[to]);
    graph->links[arc] = link;
    graph->lengths[arc] = length;
}

int LinkGraph::GetNodeCount() const {
    return static_cast<int>(graph->nodes.size());
}

Scene* LinkGraph::GetNodeScene(int node) const {
    return node >= 0 && node < GetNodeCount() ? graph->scenes[graph->nodes[node]] : nullptr;
}

std::vector<int> LinkGraph::GetDistances(int start) const {
    // Every entry starts at -1, and an invalid start returns them all that way. Each call runs a
    // fresh Dijkstra from the start node.
    std::vector<int> distances(graph->nodes.size(), -1);
    if (start < 0 || start >= GetNodeCount()) return distances;
    lemon::Dijkstra<lemon::ListDigraph, lemon::ListDigraph::ArcMap<int>> dijkstra(graph->digraph, graph->lengths);
    dijkstra.run(graph->nodes[start]);
    for (size_t i = 0; i < graph->nodes.size(); ++i)
        if (dijkstra.reached(graph->nodes[i])) distances[i] = dijkstra.dist(graph->nodes[i]);
    return distances;
}

int LinkGraph::FindPath(int start, int target, std::vector<Object*>& links) const {
    const int count = GetNodeCount();
    if (start < 0 || target < 0 || start >= count || target >= count) return -1;
    lemon::Dijkstra<lemon::ListDigraph, lemon::ListDigraph::ArcMap<int>> dijkstra(graph->digraph, graph->lengths);
    const lemon::ListDigraph::Node from = graph->nodes[start];
    const lemon::ListDigraph::Node to = graph->nodes[target];
    // run with a target stops once the target is settled and tells whether it was reached.
    if (!dijkstra.run(from, to)) return -1;
    std::vector<Object*> path;
    // Predecessor arcs lead back from the target to the start, so the links are gathered in
    // reverse and then flipped. A start equal to the target gives no links and distance 0.
    for (lemon::ListDigraph::Node node = to; node != from;) {
        const lemon::ListDigraph::Arc arc = dijkstra.predArc(node);
        path.push_back(graph->links[arc]);
        node = graph->digraph.source(arc);
    }
    std::reverse(path.begin(), path.end());
    // The links are appended after whatever the caller's vector already holds.
    links.insert(links.end(), path.begin(), path.end());
    return dijkstra.dist(to);
}

} // namespace ZYL

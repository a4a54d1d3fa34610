// Hint candidates and the two hint pickers with their least-recently-hinted rotation.
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Objects/SceneGraph.h"

#include <cstring>

namespace ZYL {

namespace {

// Compares by text, not by pointer, so any interned or literal type name matches; an entity with a
// null type never matches.
bool TypeIs(const Scriptable* entity, const char* type) {
    const Symbol own = entity->GetType();
    return own && std::strcmp(own, type) == 0;
}

// An item named by a "UsedItem;" handler that the player can use now.
bool ItemQualifies(const Object* item) {
    // An inventory item counts when it is shown and not about to hide after a fade, or, whatever
    // its visibility, when it has a numeric "item_num" property; a usable counts only when
    // pickable and unlocked; every other type is refused.
    if (TypeIs(item, "InventoryItem"))
        return (item->GetShown() && !item->GetHideAfterFade()) ||
               item->GetProperty("item_num").GetType() == PROPERTY_NUMBER;
    if (TypeIs(item, "Usable")) return item->IsPickable() && !item->GetLocked();
    return false;
}

// The index of the candidate with the smallest key below the sentinel, the first on ties; -1 when
// none qualifies.
template <class Key> int PickSmallest(const std::vector<HintCandidate>& candidates, size_t count, Key key) {
    // Only the first count entries are looked at, and keys equal to or above HintSentinel can
    // never win, since the running best starts there. The strict comparison keeps the earliest
    // index on ties: keys 5, 3, 3 give index 1.
    int best = -1;
    int32_t bestKey = HintSentinel;
    for (size_t i = 0; i < count; ++i) {
        const int32_t value = key(candidates[i]);
        if (value < bestKey) {
            bestKey = value;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

// An unlocked, pickable object qualifies at once if it is a hint target or one of the five listed
// types. Failing that, including any locked object, it qualifies through a "UsedItem;" handler
// whose named object passes ItemQualifies. usedItem is written only in that second case, on the
// first such handler.
bool IsHintable(Object* object, Object*& usedItem) {
    if (!object || !object->IsPickable() || object->GetNonHintable()) return false;
    if (!object->GetLocked()) {
        if (object->GetHintTarget()) return true;
        for (const char* type : {"Item", "HOItem", "HOLink", "Switch", "Usable"})
            if (TypeIs(object, type)) return true;
    }
    std::vector<Symbol> events;
    object->GetEventHandlers(events, false);
    for (Symbol event : events) {
        // The prefix is nine characters long, so event + 9 is the path of the item that follows
        // it.
        if (!event || std::strncmp(event, "UsedItem;", 9) != 0) continue;
        Scriptable* entity = FindScriptable(event + 9);
        if (!entity || !IsObjectTag(entity->GetTypeTag())) continue;
        Object* item = static_cast<Object*>(entity);
        if (ItemQualifies(item)) {
            usedItem = item;
            return true;
        }
    }
    return false;
}

// Candidates are appended, start-scene ones with distance 0. The loop after the scene walk treats
// the first inStart entries as the start scene's, so it relies on an empty vector on entry and on
// GetDistances listing the start scene first.
int FindHintCandidates(Scene* start, std::vector<HintCandidate>& candidates,
                       const std::function<bool(Object*)>& filter) {
    SceneGraph graph;
    std::vector<std::pair<Scene*, int32_t>> scenes;
    graph.GetDistances(start, scenes);
    int inStart = 0;
    for (const auto& [scene, distance] : scenes) {
        // Handlers run by the question may change the scene, so its list is copied first.
        const std::vector<Object*> objects = scene->GetObjects();
        for (Object* object : objects) {
            if (!object || (filter && !filter(object))) continue;
            Object* usedItem = nullptr;
            // The "Hint?" question is asked only of objects that already pass IsHintable, so its
            // handlers can veto a hint but not add one.
            if (!IsHintable(object, usedItem) || !object->ExecuteQuestionEvent("Hint?", Property(), true)) continue;
            HintCandidate candidate;
            candidate.Candidate = object;
            candidate.UsedItem = usedItem;
            candidate.Holder = scene;
            if (scene == start) {
                candidate.Distance = 0;
                ++inStart;
            }
            candidates.push_back(std::move(candidate));
        }
    }
    // Paths are searched only for candidates outside the start scene; an unreachable scene
    // (negative distance) gets the sentinel, which PickSmallest never selects.
    for (size_t i = static_cast<size_t>(inStart); i < candidates.size(); ++i) {
        const int32_t distance = graph.FindPath(start, candidates[i].Holder, candidates[i].Path);
        candidates[i].Distance = distance < 0 ? HintSentinel : distance;
    }
    return inStart;
}

std::pair<Object*, Object*> PickHintTarget(Scene* start) {
    IGameServices* services = GetGameServices();
    // The counter advances on every call, even when nothing is picked; without game services every
    // stamp becomes 0.
    const uint32_t counter = services ? services->IncrementHintCounter() : 0;
    std::vector<HintCandidate> candidates;
    const int inStart = FindHintCandidates(start, candidates, [](Object* object) { return !TypeIs(object, "Usable"); });
    // Within the start scene the least recently hinted candidate wins and is stamped with the new
    // counter. Stamps 0, 0, 5 and counter 6 pick index 0, which then holds 6, so the next call
    // picks index 1.
    if (inStart > 0) {
        const int chosen = PickSmallest(candidates, static_cast<size_t>(inStart),
                                        [](const HintCandidate& c) { return c.Candidate->GetHintStamp(); });
        if (chosen < 0) return {nullptr, nullptr};
        candidates[chosen].Candidate->SetHintStamp(static_cast<int32_t>(counter));
        return {candidates[chosen].Candidate, candidates[chosen].UsedItem};
    }
    // With nothing hintable in the start scene, the nearest reachable candidate elsewhere is
    // chosen and the first object on the path toward it is returned, without a used item.
    const int chosen = PickSmallest(candidates, candidates.size(), [](const HintCandidate& c) { return c.Distance; });
    if (chosen < 0 || candidates[chosen].Path.empty()) return {nullptr, nullptr};
    return {candidates[chosen].Path.front(), nullptr};
}

// Uses its own counter and stamp, so its rotation runs apart from PickHintTarget's. Links,
// hidden-object links and unlocked hidden-object items are filtered out, and only start-scene
// candidates are considered.
Object* PickSecondHintTarget(Scene* start) {
    IGameServices* services = GetGameServices();
    const uint32_t counter = services ? services->IncrementSecondHintCounter() : 0;
    std::vector<HintCandidate> candidates;
    const int inStart = FindHintCandidates(start, candidates, [](Object* object) {
        if (TypeIs(object, "HOLink") || TypeIs(object, "Link")) return false;
        return !(TypeIs(object, "HOItem") && !object->GetLocked());
    });
    const int chosen = PickSmallest(candidates, static_cast<size_t>(inStart),
                                    [](const HintCandidate& c) { return c.Candidate->GetSecondHintStamp(); });
    if (chosen < 0) return nullptr;
    candidates[chosen].Candidate->SetSecondHintStamp(static_cast<int32_t>(counter));
    return candidates[chosen].Candidate;
}

} // namespace ZYL

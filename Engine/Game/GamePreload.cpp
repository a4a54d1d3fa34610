// Preloading of neighbouring locations within the memory limit, the hint entry points and the
// journal's map alerts.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameScripts.h"
#include "Engine/Game/ScenePreload.h"
#include "Engine/Scene/Model/Typeable.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/SceneGraph.h"

#include <algorithm>
#include <cstring>

namespace ZYL {

namespace {

// Compares the type names by content; entity must not be null.
bool TypeIs(const Scriptable* entity, const char* type) {
    return std::strcmp(entity->GetType(), type) == 0;
}

// The scene a link leads to: its property "target", when that still names a scene.
Scene* LinkTarget(const Object* object) {
    const Property& target = object->GetProperty("target");
    if (target.GetType() != PROPERTY_SCRIPTABLE) return nullptr;
    Scriptable* entity = target.GetScriptable();
    // The live check comes before GetTypeTag, so a deleted scene still named by the property is
    // rejected without being read.
    if (!entity || FindLiveTypeable(entity) != entity || !IsSceneTag(entity->GetTypeTag())) return nullptr;
    return static_cast<Scene*>(entity);
}

// A linear search keeps first-seen order, so a scene reached by several links is listed once.
void AddOnce(std::vector<Scene*>& scenes, Scene* scene) {
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
}

// Unloads out-of-range scenes, least recently entered first. With force on, at least one scene is
// unloaded; after the first scene whose graphics go, only while the figure is over the limit.
void UnloadingPass(std::vector<Scene*>& outOfRange, bool force, Scene* candidate, uint64_t limit,
                   const std::function<uint64_t()>& memoryFigure) {
    // The figure is computed again on each round, because each Unload can lower it.
    for (;;) {
        const uint64_t figure = memoryFigure() + (candidate ? candidate->GetEstimatedImagesSize() : 0);
        if (outOfRange.empty() || (!force && figure <= limit)) return;
        size_t oldest = 0;
        for (size_t i = 1; i < outOfRange.size(); ++i)
            if (outOfRange[i]->GetLastVisited() < outOfRange[oldest]->GetLastVisited()) oldest = i;
        Scene* scene = outOfRange[oldest];
        // An AlwaysLoaded scene keeps its graphics and leaves force on. Example: with A
        // (AlwaysLoaded, visited 1) and B (visited 5) under force, A is unloaded, then B loses its
        // graphics and force ends.
        if (scene->GetLoadingBehavior() != LoadingBehavior::AlwaysLoaded) {
            scene->UnloadGraphics();
            force = false;
        }
        scene->Unload();
        outOfRange.erase(outOfRange.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
}

bool HiddenOrFading(const Object* object) {
    return !object->GetShown() || object->GetHideAfterFade();
}

} // namespace

void LoadAccessibleScenes(Scene* location, Scene* locationsScene, uint64_t limit,
                          const std::function<uint64_t()>& memoryFigure) {
    if (!location) return;
    std::vector<Scene*> inRange;
    for (Object* object : location->GetObjects()) {
        if (!object || !(TypeIs(object, "Link") || TypeIs(object, "HOLink"))) continue;
        Scene* target = LinkTarget(object);
        if (!target || target->GetLoadingBehavior() == LoadingBehavior::NeverLoaded) continue;
        // Distance 2 for a pickable, unlocked link, otherwise 1. A scene reached by several links
        // keeps the distance set by the last of them.
        target->SetPreloadDistance(object->IsPickable() && !object->GetLocked() ? 2 : 1);
        AddOnce(inRange, target);
    }
    // Drops a link that leads back to the location itself.
    std::erase(inRange, location);

    std::vector<Scene*> outOfRange;
    if (locationsScene) {
        for (Scene* scene : locationsScene->GetSubScenes()) {
            // Out of range means a loaded sub-scene of the locations scene that is neither the
            // location nor linked from it.
            if (scene && scene->GetLoaded() && scene != location &&
                std::find(inRange.begin(), inRange.end(), scene) == inRange.end())
                outOfRange.push_back(scene);
        }
    }
    // The first pass only unloads while the figure is over the limit.
    UnloadingPass(outOfRange, false, nullptr, limit, memoryFigure);

    // Nearer first; of one distance, the greater name first.
    std::sort(inRange.begin(), inRange.end(), [](const Scene* a, const Scene* b) {
        if (a->GetPreloadDistance() != b->GetPreloadDistance())
            return a->GetPreloadDistance() < b->GetPreloadDistance();
        // Example: "B" and "A" at one distance sort as "B", then "A".
        return a->GetName() > b->GetName();
    });
    for (Scene* scene : inRange) {
        if (scene->GetLoaded() || scene->GetPreloadDistance() < 0) continue;
        auto figureWith = [&] { return memoryFigure() + scene->GetEstimatedImagesSize(); };
        // Each forced pass unloads at least one scene. Example: limit 100, figure 80 and an
        // estimate of 30 give 110, so scenes go until the total fits; when none are left and it
        // still does not fit, this scene is not loaded.
        while (figureWith() > limit && !outOfRange.empty())
            UnloadingPass(outOfRange, true, scene, limit, memoryFigure);
        if (figureWith() <= limit) scene->Load(0);
    }
}

void LoadAccessibleScenes(Scene* location) {
    Game* game = TheGame;
    if (!location || !game) return;
    LoadAccessibleScenes(location, game->GetLocationsScene(), cvSceneMemoryLimit.Get(),
                         [game] { return game->GetMemoryFigure(); });
}

uint64_t Game::GetMemoryFigure() const {
    const uint64_t loaded = Resources ? Resources->GetLoadedBytes() : 0;
    // The larger of the two figures drives unloading.
    return std::max(loaded, QueryMemoryStatusI(5));
}

void Game::LoadAccessibleScenes() {
    if (!CheckScene(CurrentLocation, "current location")) return;
    // Without the locations scene nothing counts as out of range, so nothing is unloaded.
    CheckScene(LocationsScene, "locations");
    ZYL::LoadAccessibleScenes(CurrentLocation, LocationsScene, cvSceneMemoryLimit.Get(),
                              [this] { return GetMemoryFigure(); });
}

// --- Hints ------------------------------------------------------------------------------------------

Scene* Game::GetHintScene() {
    // Checked only for its log; a null location stays the result unless a window replaces it.
    CheckScene(CurrentLocation, "current location");
    Scene* scene = CurrentLocation;
    if (!CheckScene(InterfaceScene, "interface")) return scene;
    // A window that is hidden, or set to hide after its fade, does not count.
    if (Object* popup = InterfaceScene->GetObjectByName("popup_window"); popup && !HiddenOrFading(popup))
        scene = popup->GetWindowedScene();
    // The zoom window lies over the popup window.
    if (Object* zoom = InterfaceScene->GetObjectByName("zoom_window"); zoom && !HiddenOrFading(zoom))
        scene = zoom->GetWindowedScene();
    return scene;
}

std::pair<Object*, Object*> Game::GetHint() {
    Scene* scene = GetHintScene();
    if (!scene) return {nullptr, nullptr};
    return PickHintTarget(scene);
}

Object* Game::GetGlint() {
    Scene* scene = GetHintScene();
    return scene ? PickSecondHintTarget(scene) : nullptr;
}

std::vector<Object*> Game::GetHintableObjects(Scene* scene) {
    std::vector<Object*> objects;
    if (!scene) return objects;
    std::vector<HintCandidate> candidates;
    // Usable objects are left out, and so are candidates held by a scene other than this one.
    FindHintCandidates(scene, candidates, [](Object* object) { return !TypeIs(object, "Usable"); });
    for (const HintCandidate& candidate : candidates)
        if (candidate.Holder == scene) objects.push_back(candidate.Candidate);
    return objects;
}

// --- Journal and map --------------------------------------------------------------------------------

void Game::UpdateMap(Scene* location) {
    Scene* journal = GetSceneByName("Journal");
    Scene* map = journal ? journal->GetSceneByName("Map") : nullptr;
    if (!CheckScene(map, "Journal/Map")) return;
    std::vector<HintCandidate> candidates;
    if (location)
        FindHintCandidates(location, candidates, [](Object* object) { return !TypeIs(object, "Usable"); });
    IGameScripts* scripts = GetGameScripts();
    if (!scripts) return;
    // Alerts are cleared even when location is null, so a null location leaves the map without any
    // alerts.
    scripts->CallMapFunction("ClearMapAlerts", map, nullptr);
    for (const HintCandidate& candidate : candidates) {
        // The walk stops at the root as well, for a scene outside the locations.
        for (Scene* scene = candidate.Holder; scene && scene != LocationsScene && scene != this;
             scene = scene->GetParentScene())
            scripts->CallMapFunction("ShowMapAlert", map, scene);
    }
}

} // namespace ZYL

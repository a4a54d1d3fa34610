// Scene: ownership of objects and sub-scenes, lookups by name and path, the update and the
// drawing order.
#include "Engine/Scene/Objects/Scene.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <algorithm>
#include <strings.h>

namespace ZYL {

namespace {

// Exact, case-sensitive comparison; a name differing only in letter case does not match.
bool NameIs(const String& name, std::string_view wanted) {
    return std::string_view(name) == wanted;
}

// The scriptable registered under "/" counts only when its tag is a scene tag; otherwise absolute
// paths in GetObject resolve to nothing.
const Scene* FindRootScene() {
    Scriptable* root = FindScriptable("/");
    return root && IsSceneTag(root->GetTypeTag()) ? static_cast<Scene*>(root) : nullptr;
}

// First match in list order wins, so of two objects with the same name the earlier one is
// returned; null entries are skipped.
Object* FindObjectByName(const std::vector<Object*>& objects, std::string_view name) {
    for (Object* object : objects)
        if (object && NameIs(object->GetName(), name)) return object;
    return nullptr;
}

// Lower keys draw first; because Pick walks the order backwards, they are also hit-tested last.
bool DrawsBefore(const Object* a, const Object* b) {
    return a->GetDrawingOrder() < b->GetDrawingOrder();
}

// Stable: equal keys keep their order in the scene's object list.
void SortObjectsForDrawing(std::vector<Object*>& order, const std::vector<Object*>& objects) {
    // Starts from the object list with nulls removed, so ties keep list order: objects A(2), B(1),
    // C(2) give B, A, C.
    order = objects;
    std::erase(order, nullptr);
    std::stable_sort(order.begin(), order.end(), DrawsBefore);
}

// Any name starting with ".." yields the parent, which is null for a scene without one; otherwise
// the first sub-scene whose name matches exactly.
Scene* FindSceneByName(const Scene& scene, std::string_view name) {
    if (name.starts_with("..")) return scene.GetParentScene();
    for (Scene* sub : scene.GetSubScenes())
        if (sub && NameIs(sub->GetName(), name)) return sub;
    return nullptr;
}

} // namespace

// Music starts as the interned empty string, the same value SetMusic(nullptr) gives.
Scene::Scene() : Music(InternString("")) {}

Scene::~Scene() {
    // Sub-scenes first (each through its virtual destructor), then the objects.
    for (size_t i = 0; i < SubScenes.size(); ++i)
        delete SubScenes[i];
    SubScenes.clear();
    for (size_t i = 0; i < Objects.size(); ++i)
        delete Objects[i];
    Objects.clear();
    // The drawing order holds the same pointers as Objects, deleted just above, so it is only
    // cleared.
    DrawingOrder.clear();
    UnplacedObjects = 0;
}

// Recursive, parent's path first, always ending in '/': a scene "a" under a parent "r" with no
// parent of its own gives "r/a/".
String Scene::GetPath() const {
    String path = ParentScene ? ParentScene->GetPath() : String();
    path += Name;
    path += '/';
    return path;
}

// Sub-scenes are not consulted; only this scene's flag and its direct objects.
bool Scene::IsChanged() const {
    if (Changed) return true;
    for (const Object* object : Objects)
        if (object && object->IsChanged()) return true;
    return false;
}

// --- Lookups ---------------------------------------------------------------------------------------

Object* Scene::GetObjectByName(const char* name) const {
    return name ? FindObjectByName(Objects, name) : nullptr;
}

// strcasecmp compares ASCII letters without case; the first match in list order wins.
Object* Scene::GetObjectByNameIgnoreCase(const char* name) const {
    if (!name) return nullptr;
    for (Object* object : Objects)
        if (object && strcasecmp(object->GetName().c_str(), name) == 0) return object;
    return nullptr;
}

// The index is into Objects, so it pairs with GetNthObject; -1 for a null name or no match.
int32_t Scene::GetObjectIndex(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i] && NameIs(Objects[i]->GetName(), name)) return static_cast<int32_t>(i);
    return -1;
}

// Out-of-range indices, including negative ones, give null.
Object* Scene::GetNthObject(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(Objects.size()) ? Objects[index] : nullptr;
}

Scene* Scene::GetNthScene(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(SubScenes.size()) ? SubScenes[index] : nullptr;
}

Scene* Scene::GetSceneByName(const char* name) const {
    return name ? FindSceneByName(*this, name) : nullptr;
}

// Each segment before a '/' names a sub-scene or "..", and the final segment names an object in
// the scene reached: from S, "a/../b" enters a, returns to S and finds object b. A trailing '/'
// leaves an empty final segment, so an object with an empty name is looked up.
Object* Scene::GetObject(std::string_view path) const {
    const Scene* scene = this;
    size_t position = 0;
    for (;;) {
        // A '/' at the start of any segment restarts at the root, so "a//b" resolves b from the
        // root rather than from a.
        if (position < path.size() && path[position] == '/') {
            scene = FindRootScene();
            if (!scene) return nullptr;
            ++position;
            continue;
        }
        const size_t end = path.find('/', position);
        if (end == std::string_view::npos) return FindObjectByName(scene->Objects, path.substr(position));
        Scene* next = FindSceneByName(*scene, path.substr(position, end - position));
        // The warning shows the unresolved rest of the path, starting at the segment that failed.
        if (!next) {
            const String rest(path.substr(position));
            LogWarning("No top scene in path `%s`", rest.c_str());
            return nullptr;
        }
        scene = next;
        position = end + 1;
    }
}

// The identity matrix means the point is in this scene's own coordinates; no local point is
// stored.
Object* Scene::GetObjectAt(float x, float y) {
    return Pick(Matrix3::Identity(), {x, y}, false);
}

// An object already owned by any scene is refused, so adding it twice or to a second scene fails.
// It joins the end of the drawing order unsorted and is counted as unplaced until
// PlaceAddedObjects merges it.
bool Scene::AddObject(Object* object) {
    if (!object || object->IsOwnedByScene()) return false;
    object->SetOwnedByScene(true);
    object->SetParentScene(this);
    Objects.push_back(object);
    DrawingOrder.push_back(object);
    ++UnplacedObjects;
    Changed = true;
    return true;
}

// Only objects tagged exactly TAG_SCENE are accepted. The chain check follows parent links upward
// from this scene, so a scene found among them is refused.
bool Scene::AddSubScene(Scene* scene) {
    if (!scene || scene == this || scene->IsOwnedByScene() || scene->GetTypeTag() != TAG_SCENE) return false;
    if (ChainReaches<Scene>(this, scene, [](const Scene* s) { return s->ParentScene; })) return false;
    scene->SetOwnedByScene(true);
    scene->SetParentScene(this);
    SubScenes.push_back(scene);
    Changed = true;
    return true;
}

// --- Update ----------------------------------------------------------------------------------------

void Scene::Update(double dt) {
    // An inactive scene updates nothing below it either, sub-scenes included.
    if (!Active) return;
    // With PauseSelf and dt 0.016, this scene's scripts, timers, objects and particles get 0 while
    // sub-scenes still get 0.016; PauseSelfAndSubscenes gives 0 to both.
    const double selfDt = Paused != PauseType::NoPause ? 0.0 : dt;
    const double subDt = Paused == PauseType::PauseSelfAndSubscenes ? 0.0 : dt;
    Scriptable::Update(selfDt);
    UpdateTimers(selfDt);
    // Handlers running below may add to the lists or read them anew: indices, sizes read each time.
    for (size_t i = 0; i < SubScenes.size(); ++i)
        if (Scene* sub = SubScenes[i]) sub->Update(subDt);
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) object->Update(selfDt);
    // The full re-sort runs after objects have updated this frame, so key changes made by their
    // handlers are included.
    if (DrawingOrderDirty) {
        SortDrawingOrder();
        DrawingOrderDirty = false;
    }
    if (ParticleList* particles = GetParticleList()) particles->Update(static_cast<float>(selfDt));
}

// A full sort places every object, so nothing is left unplaced.
void Scene::SortDrawingOrder() {
    SortObjectsForDrawing(DrawingOrder, Objects);
    UnplacedObjects = 0;
}

// Const because GetDrawingOrder is const; the order and the counter are mutable for this.
void Scene::PlaceAddedObjects() const {
    if (UnplacedObjects == 0) return;
    // Clamped to the list size so the split point below never falls before the start.
    const size_t added = std::min(UnplacedObjects, DrawingOrder.size());
    UnplacedObjects = 0;
    if (DrawingOrderDirty) {
        // Keys changed since the last sort: the placed part is no longer in order either.
        SortObjectsForDrawing(DrawingOrder, Objects);
        return;
    }
    // The added objects come after every placed one in the object list, so among equal keys they
    // go last: sort them among themselves, then merge (both steps keep equal keys in order).
    const auto middle = DrawingOrder.end() - static_cast<std::ptrdiff_t>(added);
    // Placed [1,3,5] with added [4,2]: the tail sorts to [2,4], and the merge gives [1,2,3,4,5].
    std::stable_sort(middle, DrawingOrder.end(), DrawsBefore);
    std::inplace_merge(DrawingOrder.begin(), middle, DrawingOrder.end(), DrawsBefore);
}

// Recomputed over every object; the changed mark is set only when the result flips.
void Scene::UpdateHasDockedChildren() {
    bool docked = false;
    for (const Object* object : Objects)
        if (object && object->GetDocking() != 0) docked = true;
    if (docked != HasDockedChildren) {
        HasDockedChildren = docked;
        Changed = true;
    }
}

// --- Setters ---------------------------------------------------------------------------------------

void Scene::SetEstimatedImagesSizes(uint64_t size, uint64_t paddedSize) {
    // Each setter here marks the scene changed so IsChanged reports it for saving.
    EstimatedImagesSize = size;
    EstimatedPaddedImagesSize = paddedSize;
    Changed = true;
}

void Scene::SetInterface(Scene* scene) {
    Interface = scene;
    Changed = true;
}

void Scene::SetSize(float width, float height) {
    Size = {width, height};
    Changed = true;
}

void Scene::SetClipToSize(bool clip) {
    ClipToSize = clip;
    Changed = true;
}

void Scene::SetDrawSelf(bool drawSelf) {
    DrawSelf = drawSelf;
    Changed = true;
}

void Scene::SetSceneCacheColor(const Color& color) {
    SceneCacheColor = color;
    Changed = true;
}

void Scene::SetCleanParticlesOnDeactivate(bool clean) {
    CleanParticlesOnDeactivate = clean;
    Changed = true;
}

void Scene::SetMusic(const char* music) {
    Music = InternString(music ? music : "");
    Changed = true;
}

void Scene::SetPaused(int32_t paused) {
    Paused = paused;
    Changed = true;
}

void Scene::SetLoadingBehavior(int32_t behavior) {
    LoadingBehaviorValue = behavior;
    Changed = true;
}

void Scene::SetSaveBehavior(int32_t behavior) {
    SaveBehavior = behavior;
    Changed = true;
}

} // namespace ZYL

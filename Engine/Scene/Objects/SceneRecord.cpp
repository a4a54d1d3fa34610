// The Scene save record: the fields, the sub-scene names (each sub-scene's file read at once) and
// the object records.
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ZYL {

namespace {

bool IsOpaqueWhite(const Color& color) {
    return color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a == 1.0f;
}

// The entries of a list as a set, so that checking n entries against it costs O(n).
template <class T> std::unordered_set<const T*> SetOf(const std::vector<T*>& list) {
    return std::unordered_set<const T*>(list.begin(), list.end());
}

// Entries dropped from a list are no longer owned; the registry frees them at its final clear.
template <class T> void ReleaseDropped(const std::vector<T*>& before, const std::unordered_set<const T*>& after) {
    for (T* entry : before)
        if (entry && !after.contains(entry)) entry->SetOwnedByScene(false);
}

// A sub-scene's name is one name below the scene that lists it, and its files lie below that
// scene's: it may not lead elsewhere (".." included), hold a folder, or be ".", which names this
// scene under a second path.
const char* WhySubSceneNameIsRefused(const String& name) {
    if (const char* why = FS::WhyNameLeavesFolder(name)) return why;
    if (name.find('/') != String::npos) return "holds a slash";
    if (name == ".") return "is not a name of its own";
    return nullptr;
}

const char AlreadyPlaced[] = "already has a place in the tree";

String PlacedPathOf(const Scene& scene) {
    return scene.GetRegisteredPath() ? *scene.GetRegisteredPath() : scene.GetPath();
}

// The scenes placed so far, by lower-cased path. Scene files are found by the lower-cased path, so
// paths that differ only by letter case name the same files, and so the same scene.
class PlacedScenes {
public:
    void Add(Scene* scene) {
        if (scene) byFoldedPath.emplace(ToLowerCopy(PlacedPathOf(*scene)), scene);
    }
    Scene* Find(const String& path) const {
        const auto placed = byFoldedPath.find(ToLowerCopy(path));
        return placed != byFoldedPath.end() ? placed->second : nullptr;
    }

private:
    std::unordered_map<String, Scene*> byFoldedPath;
};

} // namespace

void Scene::Save(Serializer& serializer) {
    Scriptable::Save(serializer);
    if (WasActivated) serializer.WriteBool("WasActivated", WasActivated);
    if (Visited) serializer.WriteBool("Visited", Visited);
    serializer.WriteUInt64("EstimatedImagesSize", EstimatedImagesSize);
    serializer.WriteUInt64("EstimatedPaddedImagesSize", EstimatedPaddedImagesSize);
    if (Interface) serializer.WriteScriptable("Interface", Interface);
    if (ParentScene) serializer.WriteScriptable("ParentScene", ParentScene);
    if (Size.x != 0.0f || Size.y != 0.0f) serializer.WritePoint("Size", Size);
    if (HasDockedChildren) serializer.WriteBool("HasDockedChildren", HasDockedChildren);
    if (!ClipToSize) serializer.WriteBool("ClipToSize", ClipToSize);
    if (DrawSelf) serializer.WriteBool("DrawSelf", DrawSelf);
    if (!IsOpaqueWhite(SceneCacheColor)) serializer.WriteColor("SceneCacheColor", SceneCacheColor);
    if (!CleanParticlesOnDeactivate)
        serializer.WriteBool("CleanParticlesOnDeactivate", CleanParticlesOnDeactivate);
    if (Music && *Music) serializer.WriteSymbol("Music", Music);
    if (Paused != 0) serializer.WriteInt("Paused", Paused);
    if (Active) serializer.WriteBool("Active", Active);
    if (LoadingBehaviorValue != 0) serializer.WriteInt("LoadingBehavior", LoadingBehaviorValue);
    if (SaveBehavior != 0) serializer.WriteInt("SaveBehavior", SaveBehavior);

    serializer.WriteFormat("<subscenes><elements count=\"%u\">", static_cast<uint32_t>(SubScenes.size()));
    for (const Scene* sub : SubScenes) {
        serializer.BeginItem();
        if (sub) serializer.WriteCData(sub->GetName());
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
    serializer.WriteFormat("<objects><elements count=\"%u\">", static_cast<uint32_t>(Objects.size()));
    for (Object* object : Objects) {
        serializer.BeginItem();
        if (object) object->Save(serializer);
        serializer.CloseElement();
    }
    serializer.WriteRaw("</></>");
}

void Scene::ResetSceneFields() {
    WasActivated = false;
    Visited = false;
    LastVisited = UINT64_MAX;
    PreloadDistance = -1;
    LoadLevel = -1;
    Interface = nullptr;
    GraphNode = 0;
    ParentScene = nullptr;
    Size = {0.0f, 0.0f};
    ScreenRectCache = {};
    HasDockedChildren = false;
    ClipToSize = true;
    DrawSelf = false;
    CacheStamp = 0;
    SceneCacheColor = {1.0f, 1.0f, 1.0f, 1.0f};
    LocalMousePos = {0.0f, 0.0f};
    CleanParticlesOnDeactivate = true;
    Music = InternString("");
    Paused = PauseType::NoPause;
    Active = false;
    LoadingBehaviorValue = LoadingBehavior::Normal;
    SaveBehavior = SaveBehaviorTypes::Default;
    ClearParticles();
}

void Scene::Load(Serializer& serializer) {
    ResetSceneFields();
    Scriptable::Load(serializer);
    serializer.ReadBool("WasActivated", WasActivated);
    serializer.ReadBool("Visited", Visited);
    serializer.ReadUInt64("EstimatedImagesSize", EstimatedImagesSize);
    serializer.ReadUInt64("EstimatedPaddedImagesSize", EstimatedPaddedImagesSize);
    Scriptable* link = nullptr;
    if (serializer.ReadScriptable("Interface", link, EntityKind::Scene))
        Interface = static_cast<Scene*>(link);
    link = nullptr;
    if (serializer.ReadScriptable("ParentScene", link, EntityKind::Scene)) {
        Scene* parent = static_cast<Scene*>(link);
        if (parent && (parent == this ||
                       ChainReaches<Scene>(parent, this, [](const Scene* s) { return s->ParentScene; }))) {
            LogWarning("Parent scene `%s` of `%s` refused: it lies below it", parent->GetPath().c_str(),
                       GetName().c_str());
            parent = nullptr;
        }
        ParentScene = parent;
    }
    serializer.ReadPoint("Size", Size);
    serializer.ReadBool("HasDockedChildren", HasDockedChildren);
    serializer.ReadBool("ClipToSize", ClipToSize);
    serializer.ReadBool("DrawSelf", DrawSelf);
    serializer.ReadColor("SceneCacheColor", SceneCacheColor);
    serializer.ReadBool("CleanParticlesOnDeactivate", CleanParticlesOnDeactivate);
    serializer.ReadSymbol("Music", Music);
    serializer.ReadInt("Paused", Paused);
    serializer.ReadBool("Active", Active);
    serializer.ReadInt("LoadingBehavior", LoadingBehaviorValue);
    serializer.ReadInt("SaveBehavior", SaveBehavior);
    serializer.ReadUInt("VariantFlag", VariantFlag);

    // Entries are registered under the path this scene is known by, which stays right even when
    // the record itself names no parent.
    const String basePath = GetRegisteredPath() ? *GetRegisteredPath() : GetPath();
    ReadSubScenes(serializer, basePath);
    ReadObjects(serializer, basePath);
    SortDrawingOrder();
    DrawingOrderDirty = false;
}

void Scene::ReadSubScenes(Serializer& serializer, const String& basePath) {
    const std::vector<Scene*> before = SubScenes;
    const std::unordered_set<const Scene*> listedBefore = SetOf(before);
    std::vector<Scene*> read;
    std::unordered_set<const Scene*> listed;
    // A name in other letter case names a sibling's files: the sibling placed before this file is
    // read, earlier in it, or registered under its own spelling. It is that sibling, kept under
    // its own spelling, so that no second copy runs its handlers and the next save lists it.
    PlacedScenes placed;
    for (Scene* sub : before)
        placed.Add(sub);
    const bool present = serializer.ReadList(
        "subscenes", [&](uint32_t count) { read.reserve(count); },
        [&](uint32_t index) {
            const String name = serializer.ReadText();
            if (name.empty()) return;
            auto refuse = [&](const char* why) {
                LogWarning("Sub-scene %u `%s` of `%s` in {%s} %s", index, name.c_str(), basePath.c_str(),
                           serializer.GetSourceName().c_str(), why);
            };
            if (const char* why = WhySubSceneNameIsRefused(name)) return refuse(why);
            Scene* sub = placed.Find(basePath + name + "/");
            if (!sub) {
                Scriptable* entity = FindSceneInAnyCase(basePath, name);
                if (!entity) entity = GetOrCreateScriptable(basePath + name + "/");
                if (!entity || entity->GetTypeTag() != TAG_SCENE) {
                    LogWarning("Sub-scene %u `%s` of `%s` is not a scene", index, name.c_str(),
                               basePath.c_str());
                    return;
                }
                sub = static_cast<Scene*>(entity);
            }
            if (listed.contains(sub) || (sub->IsOwnedByScene() && !listedBefore.contains(sub)))
                return refuse(AlreadyPlaced);
            // Every spelling found has the length of the name's path.
            const String path = PlacedPathOf(*sub);
            const String spelling = path.substr(path.size() - name.size() - 1, name.size());
            if (spelling != name) {
                LogWarning(
                    "Sub-scene %u `%s` of `%s` in {%s} names `%s` in other letter case and is kept under "
                    "that spelling",
                    index, name.c_str(), basePath.c_str(), serializer.GetSourceName().c_str(), path.c_str());
            }
            sub->SetOwnedByScene(true);
            read.push_back(sub);
            listed.insert(sub);
            placed.Add(sub);
            sub->LoadFromFile(path);
            // The scene that lists it owns it and names it, whatever its own record named (nothing,
            // when it has no file), so that its path stays the one it is known by.
            sub->ParentScene = this;
            if (sub->GetName() != spelling) sub->SetName(spelling);
        });
    if (!present) return;
    ReleaseDropped(before, listed);
    SubScenes = std::move(read);
}

void Scene::ReadObjects(Serializer& serializer, const String& basePath) {
    const std::vector<Object*> before = Objects;
    const std::unordered_set<const Object*> listedBefore = SetOf(before);
    std::vector<Object*> read;
    std::unordered_set<const Object*> listed;
    const bool present = serializer.ReadList(
        "objects", [&](uint32_t count) { read.reserve(count); },
        [&](uint32_t index) {
            if (!serializer.EnterElement("object")) return;
            if (!serializer.HasAttribute("name")) {
                LogWarning("Object %u of `%s` has no name and was skipped", index, basePath.c_str());
                serializer.LeaveElement();
                return;
            }
            const String name(serializer.ReadAttribute("name"));
            const String path = basePath + name;
            Scriptable* entity = GetOrCreateScriptable(path);
            Object* object =
                entity && IsObjectTag(entity->GetTypeTag()) ? static_cast<Object*>(entity) : nullptr;
            if (!object) {
                LogWarning("Object %u `%s` of `%s` is not an object", index, name.c_str(), basePath.c_str());
            } else if (listed.contains(object) || (object->IsOwnedByScene() && !listedBefore.contains(object))) {
                LogWarning("Object `%s` of `%s` already has a place in the tree", name.c_str(),
                           basePath.c_str());
            } else {
                object->SetOwnedByScene(true);
                read.push_back(object);
                listed.insert(object);
                object->Load(serializer);
                object->SetParentScene(this);
            }
            serializer.LeaveElement();
        });
    if (!present) return;
    ReleaseDropped(before, listed);
    Objects = std::move(read);
}

} // namespace ZYL

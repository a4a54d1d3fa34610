// Folder Scene/Objects: objects, scenes, shapes, picking, drawing order, sequences and their records.
// Includes Scene/Model and Foundation.
// Scene: the container of the scene tree; owns objects and sub-scenes, updates them, picks the
// object under a point and draws its content in drawing order.
#pragma once

#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Model/Scriptable.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ZYL {

class Object;

// Script enum `PauseType`.
namespace PauseType {
enum Value : int32_t { NoPause = 0, PauseSelf = 1, PauseSelfAndSubscenes = 2 };
}

// Script enum `LoadingBehavior`.
namespace LoadingBehavior {
enum Value : int32_t { Normal = 0, AlwaysLoaded = 1, NeverLoaded = 2 };
}

// Script enum `SaveBehaviorTypes`.
namespace SaveBehaviorTypes {
enum Value : int32_t { Default = 0, NoSave = 1, SaveAlways = 2 };
}

class Scene : public Scriptable {
public:
    Scene();
    ~Scene() override;

    uint32_t GetTypeTag() const override { return TAG_SCENE; }
    // Only while active.
    void Update(double dt) override;
    String GetPath() const override;
    // The scene's own flag or any of its objects'.
    bool IsChanged() const override;
    // The record's content; the caller writes the enclosing element.
    void Save(Serializer& serializer) override;
    // Cursor on the enclosing element.
    void Load(Serializer& serializer) override;
    // The topmost hit object under the point, given in the coordinates the matrix maps into.
    virtual Object* Pick(const Matrix3& matrix, Point point, bool storeLocal);

    // --- Lookups ---------------------------------------------------------------------------------
    Object* GetObjectByName(const char* name) const;
    Object* GetObjectByNameIgnoreCase(const char* name) const;
    int32_t GetObjectIndex(const char* name) const;
    Object* GetNthObject(int32_t index) const;
    Scene* GetNthScene(int32_t index) const;
    int32_t GetObjectCount() const { return static_cast<int32_t>(Objects.size()); }
    int32_t GetSceneCount() const { return static_cast<int32_t>(SubScenes.size()); }
    // ".." and anything after it gives the parent scene.
    Scene* GetSceneByName(const char* name) const;
    // A relative path of sub-scene names and an object name; "/" restarts at the root.
    Object* GetObject(std::string_view path) const;
    Object* GetObjectAt(float x, float y);
    Object* GetObjectAtPoint(Point point) { return GetObjectAt(point.x, point.y); }
    const std::vector<Object*>& GetObjects() const { return Objects; }
    const std::vector<Scene*>& GetSubScenes() const { return SubScenes; }
    const std::vector<Object*>& GetDrawingOrder() const {
        PlaceAddedObjects();
        return DrawingOrder;
    }

    // Takes ownership of a registered object made by the factory and puts it last. Its place in
    // the drawing order is found when the order is next used, so building a scene of n objects
    // sorts once, not n times.
    bool AddObject(Object* object);
    bool AddSubScene(Scene* scene);

    // --- Frame -----------------------------------------------------------------------------------
    void Draw(bool scissorAllowed, float alpha);
    void DrawWithCache(float alpha);
    void DrawSceneToCacheTexture(float alpha);
    void SortDrawingOrder();
    void MarkDrawingOrderDirty() { DrawingOrderDirty = true; }
    void UpdateHasDockedChildren();

    // --- Activation and loading ------------------------------------------------------------------
    void Activate();
    void Deactivate();
    void Load(int32_t level);
    void Unload();
    void LoadGraphics(int32_t level, bool recurse);
    void UnloadGraphics();
    uint64_t GetEstimatedImagesSize() const;
    void EnterLocation(Scriptable* from);
    void ExitLocation(Scriptable* to);
    // Blocks until every object's images are in memory, pumping the renderer meanwhile; only while
    // the Game waits for scenes.
    void WaitForSceneLoad();
    // Reads the scene's record from its saved state or its definition (the full path names it).
    void LoadFromFile(const String& path);
    // Writes the sub-scenes' files, then the scene's own when its save behaviour asks for it.
    // False when a file could not be written (that scene stays changed).
    bool SaveToFile(bool onlyChanged);

    // --- Fields ----------------------------------------------------------------------------------
    bool GetActive() const { return Active; }
    // The flag alone, without activation's steps or the changed mark: the Game's record reset and
    // the loading screen's frames use it.
    void SetActiveFlag(bool active) { Active = active; }
    bool GetWasActivated() const { return WasActivated; }
    bool GetVisited() const { return Visited; }
    void SetVisited(bool visited) {
        Visited = visited;
        Changed = true;
    }
    uint64_t GetLastVisited() const { return LastVisited; }
    bool GetLoaded() const { return Loaded; }
    bool GetLoadedGraphics() const { return LoadedGraphics; }
    int32_t GetLoadLevel() const { return LoadLevel; }
    int32_t GetPreloadDistance() const { return PreloadDistance; }
    void SetPreloadDistance(int32_t distance) { PreloadDistance = distance; }
    int32_t GetGraphNode() const { return GraphNode; }
    void SetGraphNode(int32_t node) { GraphNode = node; }
    uint64_t GetEstimatedImagesSizeField() const { return EstimatedImagesSize; }
    uint64_t GetEstimatedPaddedImagesSize() const { return EstimatedPaddedImagesSize; }
    void SetEstimatedImagesSizes(uint64_t size, uint64_t paddedSize);
    Scene* GetInterface() const { return Interface; }
    void SetInterface(Scene* scene);
    Scene* GetParentScene() const { return ParentScene; }
    void SetParentScene(Scene* scene) { ParentScene = scene; }
    Point GetSize() const { return Size; }
    void SetSize(float width, float height);
    Rect GetDockingRect() const { return DockingRect; }
    Rect GetScreenRectCache() const { return ScreenRectCache; }
    bool GetHasDockedChildren() const { return HasDockedChildren; }
    bool GetClipToSize() const { return ClipToSize; }
    void SetClipToSize(bool clip);
    bool GetDrawSelf() const { return DrawSelf; }
    void SetDrawSelf(bool drawSelf);
    uint32_t GetCacheStamp() const { return CacheStamp; }
    Color GetSceneCacheColor() const { return SceneCacheColor; }
    void SetSceneCacheColor(const Color& color);
    Point GetLocalMousePos() const { return LocalMousePos; }
    bool GetCleanParticlesOnDeactivate() const { return CleanParticlesOnDeactivate; }
    void SetCleanParticlesOnDeactivate(bool clean);
    Symbol GetMusic() const { return Music; }
    void SetMusic(const char* music);
    int32_t GetPaused() const { return Paused; }
    void SetPaused(int32_t paused);
    int32_t GetLoadingBehavior() const { return LoadingBehaviorValue; }
    void SetLoadingBehavior(int32_t behavior);
    int32_t GetSaveBehavior() const { return SaveBehavior; }
    void SetSaveBehavior(int32_t behavior);
    uint32_t GetVariantFlag() const { return VariantFlag; }
    void SetVariantFlag(uint32_t flag) { VariantFlag = flag; }

private:
    void ResetSceneFields();
    void ReadSubScenes(Serializer& serializer, const String& basePath);
    void ReadObjects(Serializer& serializer, const String& basePath);
    // Merges the objects added since the order was last used into it.
    void PlaceAddedObjects() const;
    // True when the popup covers the location, so the scene shows its cached picture.
    bool ShowsCachedPicture() const;

    bool WasActivated = false;
    bool Visited = false;
    uint64_t LastVisited = UINT64_MAX;
    bool Loaded = false;
    bool LoadedGraphics = false;
    int32_t PreloadDistance = -1;
    uint64_t EstimatedImagesSize = 0;
    uint64_t EstimatedPaddedImagesSize = 0;
    // What LoadGraphics added to the Game's total, so unloading takes back exactly that.
    uint64_t CountedImagesSize = 0;
    int32_t LoadLevel = -1;
    Scene* Interface = nullptr;
    int32_t GraphNode = 0;
    Scene* ParentScene = nullptr;
    std::vector<Scene*> SubScenes;
    std::vector<Object*> Objects;
    Point Size{0.0f, 0.0f};
    Rect DockingRect{};
    Rect ScreenRectCache{};
    bool HasDockedChildren = false;
    bool ClipToSize = true;
    bool DrawSelf = false;
    uint32_t CacheStamp = 0;
    Color SceneCacheColor{1.0f, 1.0f, 1.0f, 1.0f};
    Point LocalMousePos{0.0f, 0.0f};
    bool CleanParticlesOnDeactivate = true;
    Symbol Music;
    int32_t Paused = PauseType::NoPause;
    bool Active = false;
    int32_t LoadingBehaviorValue = LoadingBehavior::Normal;
    int32_t SaveBehavior = SaveBehaviorTypes::Default;
    uint32_t VariantFlag = 0;
    bool DrawingOrderDirty = false;
    // Kept sorted lazily: the last UnplacedObjects entries were added and not yet placed.
    mutable std::vector<Object*> DrawingOrder;
    mutable size_t UnplacedObjects = 0;

    // Set while the scene draws or picks, so a scene hosted inside its own content is not entered
    // a second time.
    bool drawing = false;
    bool picking = false;
};

} // namespace ZYL

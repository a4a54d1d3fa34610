// Scene picking and drawing: the pick order, clipping, the docking rectangle and the cached
// picture of a location under a popup.
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/SceneRenderer.h"

#include <cstring>

namespace ZYL {

namespace {

// Puts a flag up for the lifetime of the guard; false when it was up already.
class ReentryGuard {
public:
    // Entered is false when the flag was already up; only the guard that raised it lowers it, so a
    // nested guard leaves the outer one's flag set.
    explicit ReentryGuard(bool& flag) : flag(flag), entered(!flag) { flag = true; }
    ~ReentryGuard() {
        if (entered) flag = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool Entered() const { return entered; }

private:
    bool& flag;
    bool entered;
};

// The scissor as scenes last recorded it. A scene drawn inside another (a sub-scene or a scene
// hosted in an object) puts the enclosing scene's scissor back when it ends, so content drawn
// after it keeps the enclosing clip.
struct ClipState {
    bool on = false;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// File-scope state shared by every scene; drawDepth tells the outermost Draw from nested ones.
ClipState recordedClip;
int drawDepth = 0;

void RecordClip(ISceneRenderer& renderer, const ClipState& clip) {
    if (clip.on)
        renderer.SetClipRect(clip.x0, clip.y0, clip.x1, clip.y1);
    else
        renderer.DisableClip();
    recordedClip = clip;
}

} // namespace

// A second entry while the scene is already picking (a scene hosted in its own content) finds
// nothing.
Object* Scene::Pick(const Matrix3& matrix, Point point, bool storeLocal) {
    ReentryGuard guard(picking);
    if (!guard.Entered()) return nullptr;

    // When the point is outside a clipping scene, only non-clipping sub-scenes and NoSceneClip
    // objects can still be hit.
    const bool inside =
        !ClipToSize || RectContainsLocalPoint(Rect{0.0f, 0.0f, Size.x, Size.y}, matrix, point);
    // Sub-scenes draw after the objects, so they are tested first, the last one first.
    for (size_t i = SubScenes.size(); i-- > 0;) {
        Scene* sub = i < SubScenes.size() ? SubScenes[i] : nullptr;
        if (!sub || !sub->Active || !sub->DrawSelf) continue;
        if (!inside && !sub->ClipToSize) continue;
        if (Object* hit = sub->Pick(matrix, point, storeLocal)) return hit;
    }
    // Stored only when no sub-scene took the hit.
    LocalMousePos = matrix.Inverse().TransformPoint(point);

    PlaceAddedObjects();
    for (size_t i = DrawingOrder.size(); i-- > 0;) {
        Object* object = i < DrawingOrder.size() ? DrawingOrder[i] : nullptr;
        if (!object) continue;
        if (!inside && !object->GetNoSceneClip()) continue;
        if (!object->IsPickable()) continue;
        Scene* hosted = object->GetWindowedScene();
        // Plain objects and locked hosts are hit-tested themselves. A host object is never
        // returned; only what its scene yields is.
        if (!hosted || object->GetLocked()) {
            if (object->GetPickingType() == PickingType::None) continue;
            if (object->IsInside(matrix, storeLocal, point.x, point.y)) return object;
            continue;
        }
        if (!hosted->Active) continue;
        Matrix3 hostMatrix = object->GetLocalMatrix().Multiply(matrix);
        const Point objectSize = object->GetSize();
        const Point sceneSize = hosted->Size;
        // An object 200x100 hosting a scene sized 400x200 prepends Scale(0.5, 0.5). A zero scene
        // size skips the scale.
        if ((objectSize.x != sceneSize.x || objectSize.y != sceneSize.y) && sceneSize.x != 0.0f &&
            sceneSize.y != 0.0f)
            hostMatrix =
                Matrix3::Scale(objectSize.x / sceneSize.x, objectSize.y / sceneSize.y).Multiply(hostMatrix);
        if (Object* hit = hosted->Pick(hostMatrix, point, storeLocal)) return hit;
    }
    return nullptr;
}

void Scene::Draw(bool scissorAllowed, float alpha) {
    ReentryGuard guard(drawing);
    if (!guard.Entered()) return;
    ISceneRenderer* renderer = GetSceneRenderer();

    const Matrix3 current = CurrentMatrix();
    const auto [c0x, c0y] = current.TransformPoint(0.0f, 0.0f);
    const auto [c1x, c1y] = current.TransformPoint(Size.x, Size.y);
    // The scene's corners on screen, passed to the BeginDraw and EndDraw handlers.
    ScreenRectCache = {c0x, c0y, c1x, c1y};

    const Rect visible = renderer ? renderer->GetVisibleRegion()
                                  : Rect{0.0f, 0.0f, VIRTUAL_CANVAS_WIDTH, VIRTUAL_CANVAS_HEIGHT};
    const Matrix3 inverse = current.Inverse();
    const auto [d0x, d0y] = inverse.TransformPoint(visible.x0, visible.y0);
    const auto [d1x, d1y] = inverse.TransformPoint(visible.x1, visible.y1);
    // The visible region mapped back into scene coordinates; without a renderer, the virtual
    // canvas stands in.
    DockingRect = {d0x, d0y, d1x, d1y};

    const Property corners(ScreenRectCache);
    ExecuteEvent("BeginDraw", corners);

    // The outermost Draw starts with no scissor; nested scenes inherit the enclosing one.
    if (drawDepth++ == 0) recordedClip = ClipState{};
    const ClipState outerClip = recordedClip;
    const ClipState sceneClip{true, static_cast<int32_t>(c0x), static_cast<int32_t>(c0y),
                              static_cast<int32_t>(c1x), static_cast<int32_t>(c1y)};
    bool clipping = false;
    PlaceAddedObjects();
    for (size_t i = 0; i < DrawingOrder.size(); ++i) {
        Object* object = DrawingOrder[i];
        if (!object) continue;
        const bool wanted = !object->GetNoSceneClip();
        // The scissor is changed only when the wanted state flips, so runs of objects share one
        // change. With scissorAllowed false (cache rendering), clipped objects draw unclipped.
        if (ClipToSize && wanted != clipping) {
            clipping = wanted;
            if (renderer) RecordClip(*renderer, wanted && scissorAllowed ? sceneClip : ClipState{});
        }
        object->Draw(alpha);
    }
    // Particles draw over the objects, and sub-scenes over both.
    if (ParticleList* particles = GetParticleList()) particles->Draw({0.0f, 0.0f}, alpha);
    for (size_t i = 0; i < SubScenes.size(); ++i) {
        Scene* sub = SubScenes[i];
        if (sub && sub->Active && sub->DrawSelf) sub->DrawWithCache(alpha);
    }

    ExecuteEvent("EndDraw", corners);
    // Restores the enclosing scissor only when this scene's last recorded state was clipping.
    if (ClipToSize && clipping && renderer) RecordClip(*renderer, outerClip);
    --drawDepth;
}

bool Scene::ShowsCachedPicture() const {
    // Only scenes of type "Adventure" whose interface scene's "popup_window" object is shown and
    // not fading out.
    if (!StringEquals(Type, "Adventure")) return false;
    IGameServices* services = GetGameServices();
    const Scene* interfaceScene = services ? services->GetInterfaceScene() : nullptr;
    const Object* popup = interfaceScene ? interfaceScene->GetObjectByName("popup_window") : nullptr;
    return popup && popup->GetShown() && !popup->GetHideAfterFade();
}

void Scene::DrawWithCache(float alpha) {
    if (!Active) return;
    ISceneRenderer* renderer = GetSceneRenderer();
    if (!renderer || !ShowsCachedPicture()) {
        // Resetting the stamp makes the next cached draw render the texture anew.
        CacheStamp = 0;
        Draw(true, alpha);
        return;
    }
    // While the scene is already drawing, the cached path draws nothing.
    if (drawing) return;
    const uint32_t stamp = renderer->GetCacheStamp();
    const ClipState enclosingClip = recordedClip;
    // The texture is re-rendered only when the renderer's stamp moved, with the scissor off.
    if (CacheStamp != stamp) {
        RecordClip(*renderer, ClipState{});
        DrawSceneToCacheTexture(alpha);
        CacheStamp = stamp;
    }
    Rect area = DockingRect;
    const Point bars = renderer->GetLetterboxBars();
    // The cached picture is stretched past the docking rectangle by the letterbox bars on each
    // side.
    area.x0 -= bars.x;
    area.x1 += bars.x;
    area.y0 -= bars.y;
    area.y1 += bars.y;
    renderer->DrawSceneCache(area, SceneCacheColor, SceneBlend::Replace);
    // Puts the enclosing scissor back if rendering to the cache left it off.
    if (enclosingClip.on && !recordedClip.on) RecordClip(*renderer, enclosingClip);
}

void Scene::DrawSceneToCacheTexture(float alpha) {
    ISceneRenderer* renderer = GetSceneRenderer();
    if (!renderer) return;
    renderer->BeginRenderToTexture();
    // The scissor is not allowed while drawing into the texture.
    Draw(false, alpha);
    renderer->EndRenderToTexture();
}

} // namespace ZYL

// The script table Scene: functions that work on one scene, and so also on the Game.
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Game/Script/ScriptEntityClasses.h"
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

namespace {

// The scene's rectangle at its last drawing, in window pixels through the letterbox; in game
// units while there is no renderer.
Rect BoundsOnScreen(Scene& self) {
    // The cached rectangle is in game units. It is returned as is when no conversion is possible.
    const Rect cached = self.GetScreenRectCache();
    const Renderer* renderer = TheRenderer;
    // The zero test on unitsPerPixel also keeps the divisions in the lambdas below from dividing
    // by zero.
    if (!renderer || renderer->unitsPerPixel == 0.0f) return cached;
    // A coordinate is shifted by the visible origin, divided by units per pixel and offset by the
    // bar. For example, with barX 40, visibleOriginX 100 and unitsPerPixel 2, x 300 maps to 40 +
    // 200 / 2 = 140.
    const auto toX = [renderer](float x) { return renderer->barX + (x - renderer->visibleOriginX) / renderer->unitsPerPixel; };
    const auto toY = [renderer](float y) { return renderer->barY + (y - renderer->visibleOriginY) / renderer->unitsPerPixel; };
    // The two corners are converted independently and kept in x0, y0, x1, y1 order, so the result
    // is the same rectangle on screen.
    return {toX(cached.x0), toY(cached.y0), toX(cached.x1), toY(cached.y1)};
}

// Takes any arguments, does nothing and returns no value at all.
int Objects(lua_State*) {
    // As an int(lua_State*) function, a result of 0 means no values were pushed for Lua to take as
    // results.
    return 0;
}

// Like the Object table, entries bind Scene members directly or through captureless lambdas that
// unpack a Point or fix an overload. "Objects" at the end takes the lua_State itself.
constexpr ScriptFunction SceneFunctions[] = {
    Bind<"GetObjectByName", &Scene::GetObjectByName>(),
    Bind<"GetObjectByNameIgnoreCase", &Scene::GetObjectByNameIgnoreCase>(),
    Bind<"GetObject", &Scene::GetObject>(),
    Bind<"GetObjectIndex", &Scene::GetObjectIndex>(),
    Bind<"GetObjectAt", &Scene::GetObjectAt>(),
    Bind<"GetObjectAtPoint", &Scene::GetObjectAtPoint>(),
    Bind<"GetNthObject", &Scene::GetNthObject>(),
    Bind<"GetObjectCount", &Scene::GetObjectCount>(),
    Bind<"GetSceneByName", &Scene::GetSceneByName>(),
    Bind<"GetNthScene", &Scene::GetNthScene>(),
    Bind<"GetSceneCount", &Scene::GetSceneCount>(),
    Bind<"Deactivate", &Scene::Deactivate>(),
    Bind<"Activate", &Scene::Activate>(),
    Bind<"GetWasActivated", &Scene::GetWasActivated>(),
    Bind<"LoadGraphics", &Scene::LoadGraphics>(),
    Bind<"UnloadGraphics", &Scene::UnloadGraphics>(),
    Bind<"EnterLocation", +[](Scene& self, Scene* from) { self.EnterLocation(from); }>(),
    Bind<"ExitLocation", +[](Scene& self, Scene* to) { self.ExitLocation(to); }>(),
    Bind<"SetVisited", &Scene::SetVisited>(),
    Bind<"GetVisited", &Scene::GetVisited>(),
    Bind<"GetLastVisited", &Scene::GetLastVisited>(),
    Bind<"GetLoaded", &Scene::GetLoaded>(),
    Bind<"GetLoadedGraphics", &Scene::GetLoadedGraphics>(),
    Bind<"GetEstimatedImagesSize", &Scene::GetEstimatedImagesSize>(),
    Bind<"WaitForSceneLoad", &Scene::WaitForSceneLoad>(),
    Bind<"SetInterface", &Scene::SetInterface>(),
    Bind<"GetInterface", &Scene::GetInterface>(),
    Bind<"GetParentScene", &Scene::GetParentScene>(),
    Bind<"DrawSceneToCacheTexture", &Scene::DrawSceneToCacheTexture>(),
    Bind<"SetSize", +[](Scene& self, Point size) { self.SetSize(size.x, size.y); }>(),
    Bind<"GetSize", &Scene::GetSize>(),
    Bind<"GetSceneBoundsOnScreen", &BoundsOnScreen>(),
    Bind<"GetScreenRectCache", &Scene::GetScreenRectCache>(),
    Bind<"SetClipToSize", &Scene::SetClipToSize>(),
    Bind<"GetClipToSize", &Scene::GetClipToSize>(),
    Bind<"SetDrawSelf", &Scene::SetDrawSelf>(),
    Bind<"GetDrawSelf", &Scene::GetDrawSelf>(),
    Bind<"SetSceneCacheColor", &Scene::SetSceneCacheColor>(),
    Bind<"GetSceneCacheColor", &Scene::GetSceneCacheColor>(),
    Bind<"GetLocalMousePos", &Scene::GetLocalMousePos>(),
    Bind<"SetCleanParticlesOnDeactivate", &Scene::SetCleanParticlesOnDeactivate>(),
    Bind<"GetCleanParticlesOnDeactivate", &Scene::GetCleanParticlesOnDeactivate>(),
    Bind<"SetMusic", &Scene::SetMusic>(),
    Bind<"GetMusic", +[](Scene& self) { return SymbolText(self.GetMusic()); }>(),
    Bind<"SetPaused", &Scene::SetPaused>(),
    Bind<"GetPaused", &Scene::GetPaused>(),
    Bind<"GetActive", &Scene::GetActive>(),
    Bind<"SetLoadingBehavior", &Scene::SetLoadingBehavior>(),
    Bind<"GetLoadingBehavior", &Scene::GetLoadingBehavior>(),
    Bind<"Unload", &Scene::Unload>(),
    Bind<"Load", static_cast<void (Scene::*)(int32_t)>(&Scene::Load)>(),
    Bind<"SetSaveBehavior", &Scene::SetSaveBehavior>(),
    Bind<"GetSaveBehavior", &Scene::GetSaveBehavior>(),
    Bind<"GetVariantFlag", &Scene::GetVariantFlag>(),
    {"Objects", Objects},
};

} // namespace

// Returns a view over the static table, which stays valid for the whole run.
std::span<const ScriptFunction> SceneScriptFunctions() {
    return SceneFunctions;
}

} // namespace ZYL

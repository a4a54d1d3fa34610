// Scene activation and deactivation, loading by level with the image-memory estimate, entering
// and leaving a location, and the wait for a scene's images.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/SceneRenderer.h"

#include <SDL2/SDL_timer.h>

#include <thread>

namespace ZYL {

// Every step except the "Activate" event reruns on each call, including Load(1). The Game's own
// objects are not activated. Only sub-scenes already active are reactivated; inactive ones stay
// inactive.
void Scene::Activate() {
    const bool wasActive = Active;
    Changed = true;
    Active = true;
    WasActivated = true;
    if (GetTypeTag() != TAG_GAME) {
        for (size_t i = 0; i < Objects.size(); ++i)
            if (Object* object = Objects[i]) object->Activate();
    }
    for (size_t i = 0; i < SubScenes.size(); ++i)
        if (Scene* sub = SubScenes[i]; sub && sub->Active) sub->Activate();
    UpdateHasDockedChildren();
    Load(1);
    // The event comes last, after loading, and only on an inactive-to-active transition.
    if (!wasActive) ExecuteEvent("Activate", Property());
}

// Sub-scenes are not deactivated here; only objects are, and graphics are dropped only for
// NeverLoaded scenes.
void Scene::Deactivate() {
    if (!Active) return;
    Changed = true;
    Active = false;
    if (CleanParticlesOnDeactivate) ClearParticles();
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) object->Deactivate();
    if (LoadingBehaviorValue == LoadingBehavior::NeverLoaded) UnloadGraphics();
    ExecuteEvent("Deactivate", Property());
}

// A NeverLoaded scene is warned about but still loaded. Work is skipped when already loaded at an
// equal or higher level: loaded at 2, Load(1) does nothing but still fires "Load" with 1.
void Scene::Load(int32_t level) {
    if (LoadingBehaviorValue == LoadingBehavior::NeverLoaded)
        LogWarning("Try to load scene: '%s', with NeverLoaded behavior!", GetPath().c_str());
    if (!(Loaded && LoadLevel >= level)) {
        LoadLevel = level;
        Loaded = true;
        LoadGraphics(level, false);
        // Walked backwards with the bound checked each step, because a sub-scene's Load handlers
        // can shrink the list.
        for (size_t i = SubScenes.size(); i-- > 0;) {
            Scene* sub = i < SubScenes.size() ? SubScenes[i] : nullptr;
            if (sub && (sub->Active || sub->LoadingBehaviorValue == LoadingBehavior::AlwaysLoaded))
                sub->Load(level);
        }
        NoOp("Loaded scene data [%s].", GetPath());
    }
    ExecuteEvent("Load", Property(static_cast<double>(level)));
}

// Only the flag and the recursion change here; graphics stay loaded. Sub-scenes are unloaded when
// active or not Normal, and "Unload" fires even when nothing was loaded.
void Scene::Unload() {
    if (Loaded) {
        NoOp("Unloading scene data [%s].", GetPath());
        Loaded = false;
        for (size_t i = 0; i < SubScenes.size(); ++i) {
            Scene* sub = SubScenes[i];
            if (sub && (sub->Active || sub->LoadingBehaviorValue != LoadingBehavior::Normal)) sub->Unload();
        }
        NoOp("Unloaded scene data [%s].", GetPath());
    }
    ExecuteEvent("Unload", Property());
}

// Without a renderer, or without non-power-of-two support, the padded estimate is used.
uint64_t Scene::GetEstimatedImagesSize() const {
    ISceneRenderer* renderer = GetSceneRenderer();
    return renderer && renderer->SupportsNonPowerOfTwo() ? EstimatedImagesSize : EstimatedPaddedImagesSize;
}

void Scene::LoadGraphics(int32_t level, bool recurse) {
    if (!LoadedGraphics) {
        CountedImagesSize = GetEstimatedImagesSize();
        // Shifting by 20 turns bytes into whole megabytes for the message.
        NoOp("+ Loading scene %s (%uMB)", Name, static_cast<uint32_t>(CountedImagesSize >> 20));
        if (IGameServices* services = GetGameServices())
            services->AddLoadedSceneMemory(static_cast<int64_t>(CountedImagesSize));
        LoadedGraphics = true;
    }
    for (size_t i = 0; i < Objects.size(); ++i) {
        Object* object = Objects[i];
        if (!object) continue;
        // Automatic objects always load; WhenShown objects load only while shown and not fading
        // out; any other behaviour is skipped.
        const int32_t behavior = object->GetObjectLoading();
        const bool load = behavior == ObjectLoadingBehavior::Automatic ||
                          (behavior == ObjectLoadingBehavior::WhenShown && object->GetShown() &&
                           !object->GetHideAfterFade());
        if (load) object->LoadGraphics(level);
    }
    if (recurse) {
        for (size_t i = 0; i < SubScenes.size(); ++i)
            if (Scene* sub = SubScenes[i]) sub->LoadGraphics(level, true);
    }
}

void Scene::UnloadGraphics() {
    if (LoadedGraphics) {
        // The estimate may have changed since (a record read, another device), so the total gets
        // back what this scene added, not the estimate of now.
        NoOp("+ Unloading scene %s (%uMB)", Name, static_cast<uint32_t>(CountedImagesSize >> 20));
        if (IGameServices* services = GetGameServices())
            services->AddLoadedSceneMemory(-static_cast<int64_t>(CountedImagesSize));
        CountedImagesSize = 0;
        LoadedGraphics = false;
    }
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) object->UnloadGraphics();
    // Unlike LoadGraphics, this always recurses into every sub-scene.
    for (size_t i = 0; i < SubScenes.size(); ++i)
        if (Scene* sub = SubScenes[i]) sub->UnloadGraphics();
}

// The first-entry events repeat on every entry until ExitLocation sets Visited. The scene's
// handler runs before its objects' handlers.
void Scene::EnterLocation(Scriptable* from) {
    const Property argument(from);
    if (!Visited) {
        ExecuteEvent("FirstEnterLocation", argument);
        for (size_t i = 0; i < Objects.size(); ++i)
            if (Object* object = Objects[i]) object->ExecuteEvent("FirstEnterLocation", argument);
    }
    ExecuteEvent("EnterLocation", argument);
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) object->ExecuteEvent("EnterLocation", argument);
    LastVisited = SDL_GetTicks64();
}

void Scene::ExitLocation(Scriptable* to) {
    const Property argument(to);
    ExecuteEvent("ExitLocation", argument);
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) object->ExecuteEvent("ExitLocation", argument);
    Changed = true;
    // Set after the events, so exit handlers still see the old value.
    Visited = true;
}

void Scene::WaitForSceneLoad() {
    IGameServices* services = GetGameServices();
    // Returns at once unless services exist, the Game is waiting for scenes, and this scene is
    // loaded.
    if (!services || !services->GetWaitForScenes() || !Loaded) return;
    uint64_t pending = 0;
    for (size_t i = 0; i < Objects.size(); ++i)
        if (Object* object = Objects[i]) pending += object->BytesToLoad();
    // Frames are shown from the start when the pending bytes pass a threshold; otherwise once the
    // elapsed ticks pass a limit, or if the clock reads earlier than the start.
    bool showFrames = pending > 0x400800;
    const uint64_t start = SDL_GetTicks64();
    for (;;) {
        bool allLoaded = true;
        for (size_t i = 0; i < Objects.size() && allLoaded; ++i)
            if (Object* object = Objects[i]; object && !object->IsLoaded()) allLoaded = false;
        if (allLoaded) {
            FrameTimerReset = true;
            return;
        }
        if (!showFrames) {
            const uint64_t now = SDL_GetTicks64();
            if (now < start || now - start > 500000) showFrames = true;
        }
        ISceneRenderer* renderer = GetSceneRenderer();
        // Ten rounds of pumping and yielding pass between load checks.
        for (int i = 0; i < 10; ++i) {
            if (renderer) {
                renderer->Pump(showFrames);
                if (renderer->HasPendingQuit()) {
                    // The Game's exit does not return; a services double that does ends the wait.
                    services->ExitGame();
                    return;
                }
            }
            std::this_thread::yield();
        }
    }
}

} // namespace ZYL

// What the benchmarks that draw or pick a scene of animated objects share: a resource manager the
// object model reaches through the game services, the scene "/Bench/", and its objects, each
// showing one frame animation whose images load at once.
#pragma once

#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/SceneDoubles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZYL::Bench {

struct BenchScene {
    Fixtures::TempFolder data, saves;
    std::unique_ptr<ResourceManager> manager;
    Testing::ResourceManagerServices services;
    Scene* scene = nullptr;
    std::vector<Object*> objects;

    // The manager over `data` (`pump` runs the texture work its synchronous loads wait for) and
    // the empty scene of the canvas's size.
    void Start(std::function<void()> pump) {
        manager = std::make_unique<ResourceManager>(saves.Path().string() + "/");
        manager->SetDataRoot(data.Path().string() + "/");
        manager->SetLoadWaitPump(std::move(pump));
        services.manager = manager.get();
        SetGameServices(&services);
        RegisterSceneAndObjectMakers();
        RegisterDrawableKinds();
        GetOrCreateScriptable("/");
        scene = static_cast<Scene*>(GetOrCreateScriptable("/Bench/"));
        scene->SetSize(1366, 768);
    }

    // Object "o<i>" of the given size at the placement, showing the animation.
    Object* AddObject(int i, const Transformation& placement, Point size, std::unique_ptr<FrameAnimation> animation) {
        auto* object = static_cast<Object*>(GetOrCreateScriptable("/Bench/o" + std::to_string(i)));
        object->SetName("o" + std::to_string(i));
        scene->AddObject(object);
        object->SetTransformation(placement);
        object->SetSize(size.x, size.y);
        auto list = std::make_unique<AnimationList>();
        const Symbol name = animation->Name;
        list->AddAnimation(std::move(animation));
        list->SetCurrentAnimation(name);
        list->LoadGraphics(Resource::LevelSynchronous);
        object->SetGraphic(GraphicTypes::AnimationList, std::move(list));
        objects.push_back(object);
        return object;
    }

    // Before the renderer goes: the entities, then the manager.
    void Stop() {
        if (!manager) return;
        ClearScriptableRegistry();
        SetGameServices(nullptr);
        manager.reset();
    }
    ~BenchScene() { Stop(); }
};

} // namespace ZYL::Bench

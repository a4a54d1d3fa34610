// Building, reading and drawing a scene of many objects, against the baseline of one stable sort
// of as many objects by drawing order (the least an ordered build can cost). Each should grow
// like the baseline, n log n, not n² log n.
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ZYL;

// The real scene and object makers with the recording renderer.
struct SceneWorld {
    SceneWorld() {
        Fixtures::RegisterSceneTestKinds();
        SetSceneRenderer(&renderer);
        SetGameServices(&game);
    }
    ~SceneWorld() {
        ClearScriptableRegistry();
        SetSceneRenderer(nullptr);
        SetGameServices(nullptr);
    }
    Fixtures::RecordingSceneRenderer renderer;
    Fixtures::SceneGameServices game;
};

std::vector<int32_t> ShuffledKeys(size_t count) {
    std::vector<int32_t> keys(count);
    std::mt19937 random(7);
    for (int32_t& key : keys)
        key = static_cast<int32_t>(random() % 1000);
    return keys;
}

Scene* BuildScene(const char* path, const std::vector<int32_t>& keys) {
    Scene* scene = static_cast<Scene*>(GetOrCreateScriptable(path));
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* object = static_cast<Object*>(GetOrCreateScriptable(std::string(path) + "o" + std::to_string(i)));
        object->SetName("o" + std::to_string(i));
        object->SetDrawingOrder(keys[i]);
        scene->AddObject(object);
    }
    return scene;
}

void BM_SortBaseline(benchmark::State& state) {
    SceneWorld world;
    const Scene* scene = BuildScene("/Base/", ShuffledKeys(size_t(state.range(0))));
    const std::vector<Object*>& objects = scene->GetObjects();
    for (auto _ : state) {
        std::vector<Object*> order = objects;
        std::stable_sort(order.begin(), order.end(),
                         [](const Object* a, const Object* b) { return a->GetDrawingOrder() < b->GetDrawingOrder(); });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortBaseline)->Arg(1000)->Arg(10000)->Complexity();

// n objects added one by one, then the drawing order read once.
void BM_BuildScene(benchmark::State& state) {
    SceneWorld world;
    const std::vector<int32_t> keys = ShuffledKeys(size_t(state.range(0)));
    for (auto _ : state) {
        Scene* scene = BuildScene("/Build/", keys);
        benchmark::DoNotOptimize(scene->GetDrawingOrder().data());
        state.PauseTiming();
        ClearScriptableRegistry();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildScene)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// The scene's record with n objects read into a fresh scene.
void BM_ReadSceneRecord(benchmark::State& state) {
    SceneWorld world;
    std::string text;
    {
        Scene* scene = BuildScene("/Read/", ShuffledKeys(size_t(state.range(0))));
        Serializer writer;
        writer.BeginWrite();
        writer.OpenElement("scene");
        scene->Save(writer);
        writer.CloseElement();
        text = writer.GetOutput();
        ClearScriptableRegistry();
    }
    for (auto _ : state) {
        Scene* scene = static_cast<Scene*>(GetOrCreateScriptable("/Read/"));
        Serializer reader;
        reader.BeginReadText(text, SaveTrust::Definition);
        scene->Load(reader);
        benchmark::DoNotOptimize(scene->GetObjectCount());
        state.PauseTiming();
        reader.Close();
        ClearScriptableRegistry();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSceneRecord)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// One draw of a built scene (objects without graphics: the cost of the walk in drawing order).
void BM_DrawScene(benchmark::State& state) {
    SceneWorld world;
    Scene* scene = BuildScene("/Draw/", ShuffledKeys(size_t(state.range(0))));
    scene->SetClipToSize(false);
    for (auto _ : state) {
        scene->Draw(false, 1.0f);
        Fixtures::DrawLog().clear();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawScene)->Arg(1000)->Arg(10000)->Complexity();

} // namespace

BENCHMARK_MAIN();

// One frame (update and command recording) of a scene of 2,000 still objects playing frame
// animations, against a bare loop doing the same transform arithmetic and quad writes into the same
// renderer: the same progress steps, matrices, textures and quads, so both record the same commands
// and vertices (checked before measuring). The scene keeps a still object's matrix from frame to
// frame, so the bare loop builds its matrices once too. What the scene adds is the object model:
// updates, events, the matrix stack and the drawables. The recording device stands in for the GPU: execution is not
// part of the frame measured here.
#include "bench/BenchScene.h"
#include "bench/BuildDataFolder.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/RenderRecordingDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using namespace ZYL;

constexpr int kObjects = 2000;
constexpr int kFrames = 4;
constexpr double kFrameTime = 1.0 / 60.0;

Transformation ObjectPlacement(int i) {
    Transformation t;
    t.Translation = {float((i * 13) % 1300), float((i * 7) % 700)};
    t.Rotation = float(i % 10) * 0.1f;
    t.Scale = {1.0f + float(i % 3) * 0.25f, 1.0f};
    t.Pivot = {8.0f, 8.0f};
    return t;
}

// The renderer on the recording device, a manager with four 16 x 16 frame images, and the scene.
struct World {
    Gfx::Recording::RecordingScript script;
    std::unique_ptr<Renderer> renderer;
    Bench::BenchScene bench;
    Scene*& scene = bench.scene;
    std::vector<Object*>& objects = bench.objects;

    World() {
        Testing::PrepareRendererEnvironment(false);
        script.caps.devCaps = Gfx::DevCapsHwTransformAndLight;
        script.caps.vertexShaderVersion = Gfx::ShaderVersion(3, 0);
        script.caps.pixelShaderVersion = Gfx::ShaderVersion(3, 0);
        Testing::activeScript = &script;
        Renderer::SetSystemFactory(&Testing::MakeRecordingSystem);
        renderer = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        renderer->Init(settings);
        bench.Start([this] { renderer->ProcessTextureCommands(); });
        for (int f = 0; f < kFrames; ++f)
            bench.data.Write("f" + std::to_string(f) + ".png",
                             Fixtures::EncodePng(16, 16, PNG_COLOR_TYPE_RGBA, 8,
                                                 Fixtures::MakeSamples(16, 16, 4, Fixtures::PatternPixel)));
        for (int i = 0; i < kObjects; ++i) {
            auto animation = std::make_unique<FrameAnimation>();
            animation->Name = InternString("play");
            animation->AnimationSpeed = 12.0f;
            animation->AnimationProgress = float(i % kFrames);
            animation->Frames.resize(kFrames);
            for (int f = 0; f < kFrames; ++f) {
                animation->Frames[f].Size = {16, 16};
                animation->Frames[f].SourceImageFile = "f" + std::to_string(f) + ".png";
            }
            bench.AddObject(i, ObjectPlacement(i), {16, 16}, std::move(animation));
        }
        scene->Activate();
    }
    ~World() {
        bench.Stop();
        renderer.reset();
        Renderer::SetSystemFactory(nullptr);
    }

    void SceneFrame() {
        renderer->ResetFrameLists();
        scene->Update(kFrameTime);
        SetCurrentMatrix(Matrix3::Identity());
        scene->Draw(false, 1.0f);
    }

    // The same work without the object model: per object a progress step, its matrix, and one
    // quad of the frame's texture. The objects stand still, so, as the scene keeps each object's
    // matrix while its placement stays, this loop builds them once; a frame placed on its own
    // would add its matrix in both (these frames are not placed).
    std::vector<float> progress = std::vector<float>(kObjects, 0.0f);
    std::vector<Matrix3> objectMatrices = [] {
        std::vector<Matrix3> matrices;
        for (int i = 0; i < kObjects; ++i)
            matrices.push_back(LocalMatrix(ObjectPlacement(i)));
        return matrices;
    }();
    void BareFrame() {
        renderer->ResetFrameLists();
        for (int i = 0; i < kObjects; ++i) {
            float& p = progress[size_t(i)];
            p += 12.0f * float(kFrameTime);
            if (p >= float(kFrames)) p = std::fmod(p, float(kFrames));
            auto* list = static_cast<AnimationList*>(objects[size_t(i)]->GetGraphic(0));
            Frame& frame = list->GetCurrentAnimation()->Frames[size_t(p) % kFrames];
            Matrix3 matrix = objectMatrices[size_t(i)];
            if (!(frame.Transformation == Transformation{}))
                matrix = LocalMatrix(frame.Transformation).Multiply(matrix);
            Texture* texture = frame.Image->GetTexture();
            uint32_t first = 0;
            Vertex* quad = renderer->AllocVertices(4, first);
            MakeQuadVerticesTransformed(0, 0, 16, 16, 0, 0, 1, 1, quad, 1.0f, matrix);
            renderer->DrawQuads(texture, first, RenderColor{}, BlendAlpha);
        }
    }

    // Starts the bare loop where the scene's animations are, runs a frame of each and compares
    // what they recorded; afterwards both are one frame on, still in step.
    bool RecordSameWork() {
        for (int i = 0; i < kObjects; ++i) {
            auto* list = static_cast<AnimationList*>(objects[size_t(i)]->GetGraphic(0));
            progress[size_t(i)] = list->GetCurrentAnimation()->AnimationProgress;
        }
        SceneFrame();
        const std::vector<RenderCommand> sceneCommands = renderer->commands;
        const std::vector<Vertex> sceneVertices = renderer->vertices;
        BareFrame();
        const auto sameCommand = [](const RenderCommand& a, const RenderCommand& b) {
            return a.type == b.type && a.a == b.a && a.b == b.b && a.c == b.c;
        };
        const auto sameVertex = [](const Vertex& a, const Vertex& b) {
            return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.w == b.w;
        };
        return std::equal(sceneCommands.begin(), sceneCommands.end(), renderer->commands.begin(),
                          renderer->commands.end(), sameCommand) &&
               std::equal(sceneVertices.begin(), sceneVertices.end(), renderer->vertices.begin(),
                          renderer->vertices.end(), sameVertex);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// False, with the benchmark skipped, when the two loops would not measure the same work.
bool SameWork(benchmark::State& state) {
    static const bool same = TheWorld().RecordSameWork();
    if (!same) state.SkipWithError("the scene and the bare loop record different frames");
    return same;
}

void BM_SceneFrame(benchmark::State& state) {
    World& world = TheWorld();
    if (!SameWork(state)) return;
    for (auto _ : state)
        world.SceneFrame();
    state.counters["objects_per_second"] = benchmark::Counter(double(state.iterations()) * kObjects, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

void BM_BareLoopFrame(benchmark::State& state) {
    World& world = TheWorld();
    if (!SameWork(state)) return;
    for (auto _ : state)
        world.BareFrame();
    state.counters["objects_per_second"] = benchmark::Counter(double(state.iterations()) * kObjects, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMicrosecond);

// Both frames alternately in one run; "ratio" is scene time over bare time (the goal: at most 1.5).
void BM_SceneOverBare(benchmark::State& state) {
    World& world = TheWorld();
    if (!SameWork(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration sceneTime{}, bareTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        world.SceneFrame();
        const auto middle = Clock::now();
        world.BareFrame();
        bareTime += Clock::now() - middle;
        sceneTime += middle - start;
    }
    state.counters["ratio"] = bareTime.count() > 0 ? double(sceneTime.count()) / double(bareTime.count()) : 0.0;
}
BENCHMARK(BM_SceneOverBare)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return ZYL::Bench::RunInBuildDataFolder(argc, argv);
}

// Picking while frames are drawn on the OpenGL device: 200 objects picked by the pixels of their
// 64 x 64 RGBA pictures (no masks of their own), overlapping, the pointer moving 3 pixels a frame.
// The engine's pick (the scene's, as the game's mouse routing calls it once a frame) against a bare
// loop that tests the same rectangles in the same order, read from the same objects and frames,
// with the same arithmetic, and reads alpha from the decoded pixels in a byte array; both are
// checked to pick the same objects along the whole path first. A frame is drawn before each pick,
// so a pick that reads back from the device waits for it, and each starts after the frame's work
// as in the game. Counters: pick_ratio, engine time over bare time (goal at most 1.5), and
// readbacks_per_pick, the device read-backs the engine's picks made (goal 0), counted where they
// reach the driver.
#include "bench/BenchScene.h"
#include "bench/BuildDataFolder.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/RendererSubsystem.h"
#include "Engine/Scene/Drawables/AnimationList.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Every read-back the device makes goes through here on its way to the driver.
std::atomic<uint64_t> deviceReadBacks{0};
extern "C" void APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                      void* pixels) {
    using Real = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glReadPixels"));
    deviceReadBacks.fetch_add(1, std::memory_order_relaxed);
    if (real) real(x, y, width, height, format, type, pixels);
}

namespace {

using namespace ZYL;

constexpr int kObjects = 200;
constexpr int kSide = 64;
constexpr int kPictures = 8;
constexpr int kPathSteps = 600;
constexpr float kStep = 3.0f;

// A disc whose alpha falls off towards its rim, through every value, 8 and 9 included; the radius
// differs from picture to picture, so the pointer often falls through a corner to the objects below.
Fixtures::Rgba DiscPixel(int picture, uint32_t x, uint32_t y) {
    const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
    const float radius = 20.0f + 1.5f * float(picture);
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float alpha = distance >= radius ? 0.0f : 255.0f * (radius - distance) / radius * 2.0f;
    return {uint8_t(x * 4), uint8_t(y * 4), uint8_t(picture * 30), uint8_t(std::min(alpha, 255.0f))};
}

Point Placement(int i) {
    return {float(40 + (i * 37) % 560), float(40 + (i * 53 + (i / 15) * 11) % 320)};
}

// The pointer's path: to and fro across the objects, 3 pixels a frame.
Point PointerAt(int step) {
    const float along = float(step % kPathSteps) * kStep;
    const float width = 640.0f;
    const float x = std::fmod(along, 2.0f * width);
    return {20.0f + (x < width ? x : 2.0f * width - x), 30.0f + 170.0f + 150.0f * std::sin(float(step) * 0.013f)};
}

struct World {
    std::unique_ptr<RendererSubsystem> subsystem;
    Bench::BenchScene bench;
    Scene*& scene = bench.scene;
    std::string error;
    // Each picture's alpha bytes; object i (drawing order i) shows picture i % kPictures.
    std::vector<std::vector<uint8_t>> pictureAlpha;

    World() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return;
        }
        SetMainThread();
        subsystem = std::make_unique<RendererSubsystem>();
        RendererSettings settings;
        settings.WindowWidth = 1366;
        settings.WindowHeight = 768;
        settings.Title = "picking";
        subsystem->Init(settings);
        if (!subsystem->Get().HasDevice()) {
            error = "no device";
            return;
        }
        bench.Start([this] { subsystem->ProcessTextureCommands(); });
        for (int p = 0; p < kPictures; ++p) {
            const auto pixel = [p](uint32_t x, uint32_t y) { return DiscPixel(p, x, y); };
            bench.data.Write("p" + std::to_string(p) + ".png",
                             Fixtures::EncodePng(kSide, kSide, PNG_COLOR_TYPE_RGBA, 8,
                                                 Fixtures::MakeSamples(kSide, kSide, 4, pixel)));
            std::vector<uint8_t> alpha(size_t(kSide) * kSide);
            for (uint32_t y = 0; y < uint32_t(kSide); ++y)
                for (uint32_t x = 0; x < uint32_t(kSide); ++x)
                    alpha[y * kSide + x] = pixel(x, y).a;
            pictureAlpha.push_back(std::move(alpha));
        }
        for (int i = 0; i < kObjects; ++i) {
            auto animation = std::make_unique<FrameAnimation>();
            animation->Name = InternString("still");
            animation->Frames.resize(1);
            animation->Frames[0].Size = {float(kSide), float(kSide)};
            animation->Frames[0].SourceImageFile = "p" + std::to_string(i % kPictures) + ".png";
            Transformation placement;
            placement.Translation = Placement(i);
            bench.AddObject(i, placement, {float(kSide), float(kSide)}, std::move(animation))->SetDrawingOrder(i);
        }
        scene->Activate();
    }
    ~World() {
        bench.Stop();
        subsystem.reset();
    }

    Object* EnginePick(Point pointer) { return scene->Pick(Matrix3::Identity(), pointer, true); }

    // What a pick must do per object, topmost first: the point brought into the object's space
    // (kept as the local mouse position) and into its frame's, the frame's rectangle, then the
    // alpha byte.
    Point localMouse;
    Object* BarePick(Point pointer) {
        const Matrix3 outer = Matrix3::Identity();
        const std::vector<Object*>& order = scene->GetDrawingOrder();
        for (size_t i = order.size(); i-- > 0;) {
            Object* object = order[i];
            const auto* list = static_cast<const AnimationList*>(object->GetGraphic(0));
            const ZYL::Frame& frame = *list->GetCurrentAnimation()->CurrentFrame();
            const Matrix3 objectMatrix = LocalMatrix(object->GetTransformation()).Multiply(outer);
            const auto [lx, ly] = objectMatrix.Inverse().TransformPoint(pointer.x, pointer.y);
            localMouse = {lx, ly};
            const Matrix3 frameMatrix = LocalMatrix(frame.Transformation).Multiply(objectMatrix);
            if (!(std::fabs(double(frameMatrix.Determinant())) > 1e-8)) continue;
            const auto [x, y] = frameMatrix.Inverse().TransformPoint(pointer.x, pointer.y);
            if (!(x >= 0.0f && x < frame.Size.x && y >= 0.0f && y < frame.Size.y)) continue;
            const uint8_t* alpha = pictureAlpha[size_t(object->GetDrawingOrder() % kPictures)].data();
            if (alpha[size_t(y) * kSide + size_t(x)] > 8) return object;
        }
        return nullptr;
    }

    void Frame() {
        Renderer& renderer = subsystem->Get();
        renderer.Begin();
        SetCurrentMatrix(Matrix3::Identity());
        scene->Draw(false, 1.0f);
        renderer.End();
    }

    // Both pick the same object at every point of the path, and hit something often enough to
    // measure picking rather than misses.
    bool SamePicks() {
        int hits = 0;
        for (int step = 0; step < kPathSteps; ++step) {
            const Point pointer = PointerAt(step);
            Object* engine = EnginePick(pointer);
            if (engine != BarePick(pointer)) {
                error = "the engine and the bare loop pick differently at " + std::to_string(pointer.x) + "," +
                        std::to_string(pointer.y);
                return false;
            }
            hits += engine != nullptr;
        }
        if (hits < kPathSteps / 3) {
            error = "the path hits too few objects: " + std::to_string(hits);
            return false;
        }
        return true;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool Ready(benchmark::State& state) {
    World& world = TheWorld();
    static const bool same = world.error.empty() && world.SamePicks();
    if (!same) state.SkipWithError(world.error.c_str());
    return same;
}

// A frame, the engine's pick, a frame, the bare pick, at one pointer position; only the picks are timed.
void BM_PickOverBare(benchmark::State& state) {
    World& world = TheWorld();
    if (!Ready(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, bareTime{};
    uint64_t readBacks = 0, picks = 0;
    int step = 0;
    for (auto _ : state) {
        const Point pointer = PointerAt(step++);
        world.Frame();
        const uint64_t before = deviceReadBacks.load();
        auto start = Clock::now();
        benchmark::DoNotOptimize(world.EnginePick(pointer));
        engineTime += Clock::now() - start;
        readBacks += deviceReadBacks.load() - before;
        world.Frame();
        start = Clock::now();
        benchmark::DoNotOptimize(world.BarePick(pointer));
        bareTime += Clock::now() - start;
        ++picks;
    }
    state.counters["pick_ratio"] =
        bareTime.count() > 0 ? double(engineTime.count()) / double(bareTime.count()) : 0.0;
    state.counters["readbacks_per_pick"] = picks ? double(readBacks) / double(picks) : 0.0;
    state.counters["engine_us_per_pick"] =
        picks ? std::chrono::duration<double, std::micro>(engineTime).count() / double(picks) : 0.0;
}
// Each iteration draws two frames, so the iterations are fixed rather than timed.
BENCHMARK(BM_PickOverBare)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv) {
    return ZYL::Bench::RunInBuildDataFolder(argc, argv);
}

// The Game's resource manager waits for the loader thread with the renderer's pump running, so the
// window stays responsive through the wait.
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fixtures/ResourceProbe.h"
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ZYL::Testing {
namespace {

std::atomic<int> pumps{0};
LoadGate* heldLoad = nullptr;

// Stands for the social update, the first of the pump's steps; lets the load go on the second.
void CountingSocialPump() {
    if (++pumps == 2 && heldLoad) heldLoad->Open();
}

class GameLoadWait : public GameTest {};

TEST_F(GameLoadWait, AnUrgentLoadBesideTheLoaderPumpsTheRenderer) {
    Renderer renderer;
    ASSERT_EQ(TheRenderer, &renderer);
    renderer.socialPump = &CountingSocialPump;
    pumps = 0;
    Game* made = MakeGame();
    ResourceManager* manager = made->GetResourceManager();
    ASSERT_NE(manager, nullptr);

    ProbeLog probes;
    LoadGate gate;
    heldLoad = &gate;
    auto blocker = GetProbe(*manager, probes, "blocker");
    blocker->gate = &gate;
    blocker->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(gate.WaitForArrival());
    // The loader holds the resource until the pump has run twice. Without a pump the wait would
    // never end: a watchdog lets the load go after a while and the test fails instead of hanging.
    std::atomic<bool> waited{false}, rescued{false};
    std::thread watchdog([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!waited && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!waited) {
            rescued = true;
            gate.Open();
        }
    });
    blocker->Request(Resource::LevelSynchronous);
    waited = true;
    watchdog.join();
    heldLoad = nullptr;
    EXPECT_FALSE(rescued) << "the wait did not pump the renderer";
    EXPECT_GE(pumps.load(), 2);
    EXPECT_EQ(blocker->GetState(), Resource::StateReady);
    EXPECT_EQ(blocker->loads.load(), 1);
    blocker.Reset();
    renderer.socialPump = nullptr;
}

} // namespace
} // namespace ZYL::Testing

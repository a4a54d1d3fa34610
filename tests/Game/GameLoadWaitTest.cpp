// The Game's resource manager waits for the loader thread with the renderer's pump running, so the
// window stays responsive through the wait.
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fixtures/ResourceProbe.h"
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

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
    // The loader holds the resource until the pump has run twice.
    blocker->Request(Resource::LevelSynchronous);
    heldLoad = nullptr;
    EXPECT_GE(pumps.load(), 2);
    EXPECT_EQ(blocker->GetState(), Resource::StateReady);
    EXPECT_EQ(blocker->loads.load(), 1);
    blocker.Reset();
    renderer.socialPump = nullptr;
}

} // namespace
} // namespace ZYL::Testing

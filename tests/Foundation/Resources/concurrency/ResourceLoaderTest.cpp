// The loader thread: start gate, queue order, duplicates, cancelling and unloading during a load,
// urgent loads beside the loader, stopping with a long queue, and failures handed to the main thread.
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "fixtures/ResourceProbe.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using namespace Testing;

// The manager is held by pointer, so a test can destroy it after detaching its references.
class ResourceLoader : public ::testing::Test {
protected:
    ProbeLog log;
    Fixtures::TempFolder saves;
    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>(SaveFolderOf(saves));

    ResourcePtr<ProbeResource> Probe(const String& name) { return GetProbe(*manager, log, name); }
    // Holds the loader thread inside the load of a blocker until the gate opens.
    ResourcePtr<ProbeResource> Blocker(LoadGate& gate) {
        auto blocker = Probe("blocker");
        blocker->gate = &gate;
        blocker->Request(Resource::LevelNormal);
        manager->ResumeLoaderThread();
        // Returning only after the loader is inside the blocker's Load ensures that every later
        // request queues behind a load in progress.
        EXPECT_TRUE(gate.WaitForArrival());
        return blocker;
    }
};

TEST_F(ResourceLoader, RequestsWaitUntilTheThreadIsResumed) {
    auto a = Probe("a"), b = Probe("b");
    // b is prioritized and goes to the front, so it loads first even though it was requested
    // second.
    a->Request(Resource::LevelNormal);
    b->Request(Resource::LevelPrioritized);
    // Suspended: nothing is taken off the queue, however long we look.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(manager->GetQueueLength(), 2u);
    EXPECT_EQ(a->loads.load(), 0);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetLoadsDone() == 2; }));
    EXPECT_EQ(a->GetState(), Resource::StateReady);
    EXPECT_EQ(b->GetState(), Resource::StateReady);
    EXPECT_EQ(a->Payload(), 42);
    EXPECT_NE(a->loadThread, std::this_thread::get_id());
    // Loads are logged by resolved name, in the order the loader thread ran them.
    EXPECT_EQ(log.Loads(), (std::vector<std::string>{"data/b", "data/a"}));
}

TEST_F(ResourceLoader, LevelsOrderTheQueueAndDuplicatesLoadOnce) {
    LoadGate gate;
    // The queue gets a, b and c at the back, then c again at the front. The count of 5 covers the
    // blocker and all four entries, including c's second entry, which is skipped because c is
    // Ready. That is why c loads once and 400 bytes remain.
    auto blocker = Blocker(gate);
    auto a = Probe("a"), b = Probe("b"), c = Probe("c");
    a->Request(Resource::LevelNormal);
    b->Request(Resource::LevelNormal);
    c->Request(Resource::LevelNormal);
    c->Request(Resource::LevelPrioritized);
    EXPECT_EQ(manager->GetQueueLength(), 4u);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetLoadsDone() == 5; }));
    EXPECT_EQ(log.Loads(), (std::vector<std::string>{"data/blocker", "data/c", "data/a", "data/b"}));
    EXPECT_EQ(c->loads.load(), 1);
    EXPECT_EQ(manager->GetQueueLength(), 0u);
    EXPECT_EQ(manager->GetLoadedBytes(), 400u);
}

TEST_F(ResourceLoader, TheLoaderLeavesTheStateToTheKindOrMakesItReady) {
    auto plain = Probe("plain");
    plain->setsReady = false;
    plain->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetLoadsDone() == 1; }));
    // Unlike an urgent load of a resource that was not queued, a load on the loader thread marks
    // the resource Ready when the kind leaves its state alone.
    EXPECT_EQ(plain->GetState(), Resource::StateReady);
}

TEST_F(ResourceLoader, CancellingDuringALoadWaitsForItThenFrees) {
    LoadGate gate;
    auto blocker = Blocker(gate);
    int pumps = 0;
    // The pump runs on each round of Unload's wait for the loader; the third round opens the gate.
    manager->SetLoadWaitPump([&] {
        // The main thread keeps its frame work going while it waits.
        if (++pumps == 3) gate.Open();
    });
    EXPECT_EQ(blocker->Unload(), 7);
    EXPECT_GE(pumps, 3);
    // The free ran only after the loader's Load had returned.
    EXPECT_TRUE(blocker->freedAfterLoadFinished);
    EXPECT_EQ(blocker->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(blocker->Payload(), -1);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
}

TEST_F(ResourceLoader, DroppingTheLastReferenceDuringALoadUnloadsAfterIt) {
    LoadGate gate;
    auto blocker = Blocker(gate);
    ProbeResource* raw = blocker.Get();
    auto dropped = Probe("dropped");
    ProbeResource* droppedRaw = dropped.Get();
    dropped->Request(Resource::LevelNormal);
    auto sentinel = Probe("sentinel");
    sentinel->Request(Resource::LevelNormal);
    // Dropped while queued: its entry leaves the queue.
    dropped.Reset();
    // Only the sentinel is left queued, since the blocker's entry was taken by the loader.
    EXPECT_EQ(manager->GetQueueLength(), 1u);
    manager->SetLoadWaitPump([&] { gate.Open(); });
    // Dropping the last reference while the load is running waits for that load, then unloads. The
    // sentinel loads afterwards, which leaves its 100 bytes.
    blocker.Reset();
    EXPECT_TRUE(raw->freedAfterLoadFinished);
    EXPECT_EQ(raw->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(raw->Payload(), -1);
    ASSERT_TRUE(WaitUntil([&] { return sentinel->GetState() == Resource::StateReady; }));
    EXPECT_EQ(droppedRaw->loads.load(), 0);
    EXPECT_EQ(droppedRaw->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(manager->GetLoadedBytes(), 100u);
}

TEST_F(ResourceLoader, AnUrgentLoadNeverRunsBesideTheLoadersLoadOfTheSameResource) {
    LoadGate gate;
    auto blocker = Blocker(gate);
    manager->SetLoadWaitPump([&] { gate.Open(); });
    // The urgent request waits for the loader's load of the same resource instead of loading it a
    // second time beside it.
    blocker->Request(Resource::LevelSynchronous);
    EXPECT_EQ(log.mostRunningAtOnce.load(), 1);
    EXPECT_EQ(blocker->loads.load(), 1);
    EXPECT_EQ(blocker->GetState(), Resource::StateReady);
}

TEST_F(ResourceLoader, AnUrgentLoadOfAQueuedResourceRunsHereAndTheLoaderSkipsIt) {
    LoadGate gate;
    auto blocker = Blocker(gate);
    auto wanted = Probe("wanted");
    wanted->setsReady = false;
    wanted->Request(Resource::LevelNormal);
    // The urgent load runs on the test thread and marks wanted Ready because it was queued. Once
    // the gate opens, the loader takes wanted's stale entry and skips it, so the done count
    // reaches 2 with only one load of wanted.
    wanted->Request(Resource::LevelSynchronous);
    EXPECT_EQ(wanted->loadThread, std::this_thread::get_id());
    EXPECT_EQ(wanted->GetState(), Resource::StateReady);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetLoadsDone() == 2; }));
    EXPECT_EQ(wanted->loads.load(), 1);
}

TEST_F(ResourceLoader, StoppingAbandonsTheQueueAfterTheResourceInHand) {
    LoadGate gate;
    auto blocker = Blocker(gate);
    std::vector<ResourcePtr<ProbeResource>> queued;
    for (int i = 0; i < 50; ++i) {
        queued.push_back(Probe("q" + std::to_string(i)));
        queued.back()->Request(Resource::LevelNormal);
    }
    // StopLoaderThread waits for the load in hand, so it runs on another thread while this one
    // opens the gate.
    std::thread stopper([&] { manager->StopLoaderThread(); });
    ASSERT_TRUE(WaitUntil([&] { return manager->IsStopRequested(); }));
    gate.Open();
    stopper.join();
    EXPECT_FALSE(manager->IsLoaderThreadRunning());
    EXPECT_EQ(blocker->GetState(), Resource::StateReady);
    EXPECT_EQ(log.Loads().size(), 1u);
    EXPECT_EQ(manager->GetQueueLength(), 50u);
    // A second stop of a thread that has already ended must return.
    manager->StopLoaderThread();
    for (auto& q : queued)
        q.Detach();
    blocker.Detach();
    manager.reset();
    EXPECT_EQ(log.frees.load(), 51);
}

TEST_F(ResourceLoader, StoppingASuspendedThreadEndsIt) {
    Probe("a")->Request(Resource::LevelNormal);
    manager->StopLoaderThread();
    EXPECT_FALSE(manager->IsLoaderThreadRunning());
    // Once stopped, resuming does not start loading the queue.
    manager->ResumeLoaderThread();
    EXPECT_EQ(log.Loads().size(), 0u);
}

// Fatal reports go to a hook in these tests; the main thread is the test's thread.
class ResourceLoaderFailure : public ResourceLoader {
protected:
    void SetUp() override {
        SetMainThread();
        // Reports go to the hook instead of ending the process; SetMainThread makes this test
        // thread the one that raises them.
        SetFatalErrorHook([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override { SetFatalErrorHook({}); }
    std::vector<std::string> reports; // main thread only
};

TEST_F(ResourceLoaderFailure, AFailureOnTheLoaderThreadIsMarkedThenReportedOnTheMainThread) {
    auto broken = Probe("broken");
    broken->fail = true;
    broken->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(WaitUntil([&] { return broken->GetState() == Resource::StateFailed; }));
    EXPECT_TRUE(reports.empty());
    // The report raised here is the one the loader left pending. Only after it has been raised
    // does the loader finish the load and bring the done count to 1.
    ASSERT_TRUE(WaitUntil([&] {
        RaisePendingFatalReport();
        return !reports.empty();
    }));
    EXPECT_EQ(reports, (std::vector<std::string>{"Could not load probe {data/broken}"}));
    ASSERT_TRUE(WaitUntil([&] { return manager->GetLoadsDone() == 1; }));
    // Failed stays failed: no retry until it is unloaded.
    broken->Request(Resource::LevelPrioritized);
    EXPECT_EQ(manager->GetQueueLength(), 0u);
    EXPECT_EQ(broken->GetState(), Resource::StateFailed);
}

TEST_F(ResourceLoaderFailure, WaitingForAFailingLoadRaisesItsReport) {
    auto broken = Probe("broken");
    broken->fail = true;
    broken->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    ASSERT_TRUE(WaitUntil([&] { return broken->GetState() == Resource::StateFailed; }));
    // The loader thread waits in the report; unloading waits for the loader thread.
    broken->Unload();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(broken->GetState(), Resource::StateUnloaded);
}

TEST_F(ResourceLoaderFailure, AnUrgentFailureIsReportedAtOnce) {
    auto broken = Probe("broken");
    broken->fail = true;
    // On the calling thread, as the main thread, the failure is reported before Request returns,
    // with no pending step.
    broken->Request(Resource::LevelSynchronous);
    EXPECT_EQ(reports, (std::vector<std::string>{"Could not load probe {data/broken}"}));
    EXPECT_EQ(broken->GetState(), Resource::StateFailed);
}

} // namespace
} // namespace ZYL

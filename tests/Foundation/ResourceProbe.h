// A resource kind for testing the manager: counts its loads and frees, can fail, and can hold
// its load open until the test lets it finish.
#pragma once

#include "Engine/Foundation/Resource.h"
#include "Engine/Foundation/ResourceManager.h"
#include "fixtures/ImageFixtures.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ZYL::Testing {

// Holds a load open: the loading thread announces itself and waits to be let go.
class LoadGate {
public:
    void Arrive() {
        std::unique_lock guard(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
    }
    void Open() {
        std::lock_guard guard(mutex);
        open = true;
        changed.notify_all();
    }
    // False when nobody arrived within the safety bound (the test then fails instead of hanging).
    bool WaitForArrival() {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(30), [this] { return arrived; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, open = false;
};

// Polls a condition until it holds, within a generous safety bound.
template <typename Condition> bool WaitUntil(Condition condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Shared record of what the probes did, in order.
struct ProbeLog {
    std::mutex mutex;
    std::vector<std::string> loads; // names, in load order
    std::atomic<int> frees{0};
    std::atomic<int> running{0};
    std::atomic<int> mostRunningAtOnce{0};

    void Loaded(const std::string& name) {
        std::lock_guard guard(mutex);
        loads.push_back(name);
    }
    std::vector<std::string> Loads() {
        std::lock_guard guard(mutex);
        return loads;
    }
};

class ProbeResource : public Resource::Resource {
public:
    using Resource::Resource;

    uint32_t GetTypeBit() const override { return 0x4000; }

    int Load() override {
        const int32_t state = GetState();
        if (state != ZYL::Resource::StateUnloaded && state != ZYL::Resource::StateQueued) return 1;
        const int now = ++log->running;
        int most = log->mostRunningAtOnce.load();
        while (now > most && !log->mostRunningAtOnce.compare_exchange_weak(most, now)) {
        }
        loadThread = std::this_thread::get_id();
        ++loads;
        if (gate) gate->Arrive();
        log->Loaded(GetName());
        --log->running;
        if (failSilently) {
            SetState(ZYL::Resource::StateFailed);
            return 1;
        }
        if (fail) {
            ReportLoadFailure("Could not load probe {" + GetName() + "}");
            return 1;
        }
        payload = 42;
        SetData(&payload);
        GetOwner()->AddLoadedBytes(100);
        loadFinished = true;
        if (setsReady) SetState(ZYL::Resource::StateReady);
        return 0;
    }

    int FreeData() override {
        freedAfterLoadFinished = loadFinished.load();
        ++log->frees;
        if (GetData()) GetOwner()->SubtractLoadedBytes(100);
        SetData(nullptr);
        return 7;
    }

    int Payload() const { return GetData() ? *static_cast<const int*>(GetData()) : -1; }

    ProbeLog* log = nullptr;
    LoadGate* gate = nullptr;
    bool fail = false;         // a fatal report
    bool failSilently = false; // state 4 without a report
    bool setsReady = true;     // false: leaves the state to the manager, as sounds do
    std::atomic<int> loads{0};
    std::atomic<bool> loadFinished{false};
    bool freedAfterLoadFinished = false;
    std::thread::id loadThread;

private:
    int payload = 0;
};

// The save folder a test's manager keeps its profile list in.
inline std::string SaveFolderOf(const Fixtures::TempFolder& folder) {
    return folder.Path().string() + "/";
}

inline ResourcePtr<ProbeResource> GetProbe(ResourceManager& manager, ProbeLog& log, const String& name) {
    return manager.GetOrCreate<ProbeResource>(name, [&log](ProbeResource& probe) { probe.log = &log; });
}

} // namespace ZYL::Testing

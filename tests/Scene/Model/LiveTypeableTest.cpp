// The live-entity check scripts rely on: remembered answers never outlive the entity they name.
#include "Engine/Scene/Model/Typeable.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace ZYL {
namespace {

class Probe : public Typeable {
public:
    uint32_t GetTypeTag() const override { return 7; }
};

TEST(LiveTypeables, ARememberedAnswerEndsWithItsEntity) {
    // One storage reused, so a new entity can take the address of a destroyed one.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    struct Step {
        const char* what;
        void (*act)(unsigned char*);
        bool live;
    } steps[] = {
        {"made", [](unsigned char* at) { new (at) Probe; }, true},
        {"asked again (remembered)", [](unsigned char*) {}, true},
        {"destroyed here", [](unsigned char* at) { std::launder(reinterpret_cast<Probe*>(at))->~Probe(); }, false},
        {"made again at the same address", [](unsigned char* at) { new (at) Probe; }, true},
        {"destroyed on another thread",
         [](unsigned char* at) { std::thread([at] { std::launder(reinterpret_cast<Probe*>(at))->~Probe(); }).join(); },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(storage);
        // Twice: the second answer may come from this thread's memory.
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(FindLiveTypeable(storage), step.live ? reinterpret_cast<Typeable*>(storage) : nullptr);
    }
}

TEST(LiveTypeables, ManyEntitiesPassAndTheDestroyedOnesFail) {
    std::vector<std::unique_ptr<Probe>> probes(12);
    for (auto& probe : probes)
        probe = std::make_unique<Probe>();
    std::vector<const void*> addresses;
    for (const auto& probe : probes)
        addresses.push_back(probe.get());
    for (int round = 0; round < 3; ++round)
        for (const auto& probe : probes)
            EXPECT_EQ(FindLiveTypeable(probe.get()), probe.get());
    // Every other one goes; each is asked before and after, in an order that cycles the memory.
    for (size_t i = 0; i < probes.size(); i += 2)
        probes[i].reset();
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(FindLiveTypeable(addresses[i]), i % 2 ? probes[i].get() : nullptr) << i;
    int local = 0;
    EXPECT_EQ(FindLiveTypeable(&local), nullptr);
    EXPECT_EQ(FindLiveTypeable(nullptr), nullptr);
}

} // namespace
} // namespace ZYL

// The effect tests' base: a bare object named "box" that handles "EffectEnd", so the ends the
// effects queue show up as handler runs when the box updates, and Game services that know the
// sounds a test hands them.
#pragma once

#include "fixtures/SceneFixtures.h"

#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Scene/Effects/Easing.h"
#include "Engine/Scene/Effects/EffectKinds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ZYL::Fixtures {

class SoundTableServices : public SceneGameServices {
public:
    // Warns as the Game's lookup does for a name it does not hold.
    Resource::Sound* GetSound(const char* name) const override {
        auto found = sounds.find(name ? name : "");
        if (found != sounds.end()) return found->second;
        ++misses;
        return IGameServices::GetSound(name);
    }

    std::map<std::string, Resource::Sound*> sounds;
    mutable int misses = 0;
};

class EffectTest : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        SetGameServices(&soundTable);
        box.SetName("box");
        Handle(&box, "EffectEnd");
    }

    // A new effect of the type on the box, made by the factory.
    template <class Kind> Kind* Add(const char* type, const char* name) {
        EXPECT_TRUE(box.EnsureEffect(type, name)) << type;
        Kind* effect = dynamic_cast<Kind*>(box.FindEffect(name));
        EXPECT_NE(effect, nullptr) << type;
        return effect;
    }
    // One update of the box; the "EffectEnd" names it dispatched.
    std::vector<std::string> Tick(double dt) {
        box.Update(dt);
        return Ends();
    }
    // One row of a tick table: a negative step starts the effect called `name` with an update of
    // 0, any other step is an update of that length.
    std::vector<std::string> TickRow(const char* name, double dt) {
        if (dt < 0.0) {
            box.StartEffect(name);
            return Tick(0.0);
        }
        return Tick(dt);
    }
    // The "EffectEnd" names dispatched since the last look.
    std::vector<std::string> Ends() {
        std::vector<std::string> ends;
        for (const std::string& run : TakeRuns()) {
            const std::string prefix = "box EffectEnd(string ";
            EXPECT_EQ(run.rfind(prefix, 0), 0u) << run;
            ends.push_back(run.substr(prefix.size(), run.size() - prefix.size() - 1));
        }
        return ends;
    }

    SoundTableServices soundTable;
    Object box;
};

using Ended = std::vector<std::string>;

} // namespace ZYL::Fixtures

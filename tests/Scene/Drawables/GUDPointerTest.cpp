// A GUDPointer's cached target never outlives what it points at: emptied slots, replaced lists,
// removed particle types and a destroyed owner all give a fresh lookup or null.
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZYL {
namespace {

// The fixture builds the scene "Hall" and an owner object. Its graphic slot 0 holds an
// AnimationList with the animation "idle", and slot 1 holds a ParticleSystem with the type
// "spark". These are the targets the pointers resolve.
class GUDPointerCache : public Fixtures::SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
        scene = AddSubScene(Root(), "Hall");
        owner = MakeOwner("statue");
    }

    // An object with the animation "idle" and the particle type "spark".
    Object* MakeOwner(const std::string& name) {
        Object* object = AddObject(scene, name);
        // Slot numbers matter: Resolve and each case's change assume the animations in slot 0 and
        // the particle types in slot 1.
        object->SetGraphic(0, MakeList("idle"));
        auto particles = std::make_unique<ParticleSystem>();
        auto type = std::make_unique<ParticleType>();
        type->Name = InternString("spark");
        particles->Types.push_back(std::move(type));
        object->SetGraphic(1, std::move(particles));
        return object;
    }

public:
    // MakeList is static so that the captureless case lambdas can call it. It builds a fresh list
    // with one frame, so a replaced list has the same names but new objects.
    static std::unique_ptr<AnimationList> MakeList(const char* name) {
        auto list = std::make_unique<AnimationList>();
        auto animation = std::make_unique<FrameAnimation>();
        animation->Name = InternString(name);
        animation->Frames.resize(1);
        list->AddAnimation(std::move(animation));
        return list;
    }
    // Resolve does a fresh, uncached lookup on the current owner. "ParticleType" and
    // "AnimationPtr" map to their kinds, and any other string, such as "Animation", maps to
    // AnimationFrames.
    void* Resolve(const char* type, const char* name) {
        return owner->FindGUDTarget(std::string_view(type) == "ParticleType" ? GUDTargetKind::ParticleType
                                    : std::string_view(type) == "AnimationPtr" ? GUDTargetKind::Animation
                                                                               : GUDTargetKind::AnimationFrames,
                                    InternString(name));
    }

    Scene* scene = nullptr;
    Object* owner = nullptr;
};

TEST_F(GUDPointerCache, ACachedTargetIsDroppedWithWhatItPointsAt) {
    struct Case {
        const char* name;
        const char* type;
        std::function<void(GUDPointerCache&)> change;
        bool resolvesAfter; // the same name names a new target afterwards
    };
    const Case cases[] = {
        {"animation slot emptied", "Animation", [](GUDPointerCache& t) { t.owner->SetGraphic(0, nullptr); }, false},
        {"animation list replaced", "AnimationPtr",
         [](GUDPointerCache& t) { t.owner->SetGraphic(0, MakeList("idle")); }, true},
        {"frames of a replaced list", "Animation",
         [](GUDPointerCache& t) { t.owner->SetGraphic(0, MakeList("idle")); }, true},
        {"particle type removed", "ParticleType",
         [](GUDPointerCache& t) {
             // Clearing Types destroys the spark type while the particle system itself stays in
             // slot 1.
             static_cast<ParticleSystem*>(t.owner->GetGraphic(1))->Types.clear();
         },
         false},
        {"particle system emptied", "ParticleType", [](GUDPointerCache& t) { t.owner->SetGraphic(1, nullptr); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own owner, named after the case, so one case's changes don't reach
        // the next. Assigning the field also makes Resolve look on this owner.
        owner = MakeOwner(c.name);
        const char* name = std::string_view(c.type) == "ParticleType" ? "spark" : "idle";
        const GUDPointer pointer(owner, InternString(name), InternString(c.type));
        // The first Get fills the cache. Requiring it non-null means the final comparison tests
        // only how the cache reacts to the change.
        void* before = pointer.Get();
        ASSERT_NE(before, nullptr);
        c.change(*this);
        // The pointer must agree with a fresh lookup. This gives null where the target is gone,
        // and the new target where a same-named replacement exists.
        void* expected = Resolve(c.type, name);
        EXPECT_EQ(expected != nullptr, c.resolvesAfter);
        EXPECT_EQ(pointer.Get(), expected);
    }
}

TEST_F(GUDPointerCache, ADestroyedOwnerGivesNull) {
    // An object outside any scene, so the test may free it.
    Object* loose = static_cast<Object*>(GetOrCreateScriptable("/Hall/loose"));
    ASSERT_NE(loose, nullptr);
    loose->SetGraphic(0, MakeList("idle"));
    const GUDPointer pointer(loose, InternString("idle"), InternString("Animation"));
    ASSERT_NE(pointer.Get(), nullptr);
    EXPECT_FALSE(pointer.ToText().empty());
    // Once the owner is deleted, the pointer reports no owner, resolves to null and prints as
    // empty text.
    delete loose;
    EXPECT_EQ(pointer.GetOwner(), nullptr);
    EXPECT_EQ(pointer.Get(), nullptr);
    EXPECT_EQ(pointer.ToText(), "");
    EXPECT_TRUE(pointer.IsLazy()) << "it still names a lost reference, not its holder's own frames";
}

TEST_F(GUDPointerCache, AnUnchangedTargetStaysCachedAndDirectTargetsStay) {
    const GUDPointer pointer(owner, InternString("idle"), InternString("AnimationPtr"));
    // The first Get caches the "idle" animation of the owner.
    void* first = pointer.Get();
    ASSERT_NE(first, nullptr);
    // Freeing something else elsewhere only makes the pointer look again; it finds the same.
    { FrameAnimation unrelated; }
    // The cached result is checked again after the unrelated animation above has been destroyed.
    EXPECT_EQ(pointer.Get(), first);

    FrameAnimation holder;
    // SetInternalFrames makes the holder show its own Frames. That direct target must still be in
    // place after another FrameAnimation is destroyed.
    holder.SetInternalFrames();
    { FrameAnimation unrelated; }
    EXPECT_EQ(holder.ShownFrames(), &holder.Frames);
}

} // namespace
} // namespace ZYL

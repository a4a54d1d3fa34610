// The path registry and the factory by path shape.
#include "fixtures/SceneDoubles.h"

#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <gtest/gtest.h>

namespace ZYL::Testing {
namespace {

class Registry : public SceneTest {};

TEST_F(Registry, PathShapeDecidesWhatIsMade) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"/", TAG_GAME},           {"/Hall/", TAG_SCENE}, {"/Hall/Desk/", TAG_SCENE},
        {"/Hall/key", TAG_OBJECT}, {"Hall/", TAG_SCENE},  {"key", TAG_OBJECT},
        {"//", TAG_SCENE},         {" / ", TAG_OBJECT},   {"/Hall/key ", TAG_OBJECT},
    };
    for (auto [path, tag] : cases) {
        SCOPED_TRACE(path);
        Scriptable* made = GetOrCreateScriptable(path);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeTag(), tag);
        EXPECT_EQ(GetOrCreateScriptable(path), made) << "asking again gives the same instance";
        EXPECT_EQ(FindScriptable(path), made);
        EXPECT_EQ(*made->GetRegisteredPath(), path);
        EXPECT_TRUE(made->GetName().empty()) << "the factory sets no name";
    }
    EXPECT_NE(FindScriptable("Hall/"), FindScriptable("/Hall/"));
    EXPECT_EQ(FindScriptable("/hall/"), nullptr) << "paths compare exactly";
    EXPECT_EQ(RegisteredScriptableCount(), std::size(cases));
}

// Scene files are found by the lower-cased path, so a child scene's name in other letter case
// finds the scene registered under its own spelling: never an object, a grandchild, or a name
// whose non-ASCII letters differ.
TEST_F(Registry, AChildSceneIsFoundInAnyLetterCase) {
    for (const char* path : {"/Hall/", "/Hall/Tower/", "/Hall/Tower/Top/", "/Hall/tower", "/Hall/TOWER/x",
                             "/Hall/Towers/", "/Hall/9lives/", "/Hall/annex/", "/Hall/Annex/",
                             "/Hall/Ch\xC3\xA2teau/", "/Other/Cellar/"})
        ASSERT_NE(GetOrCreateScriptable(path), nullptr) << path;
    const struct {
        const char* parent;
        const char* name;
        const char* found; // null: none
    } cases[] = {
        {"/Hall/", "Tower", "/Hall/Tower/"},
        {"/Hall/", "TOWER", "/Hall/Tower/"},
        {"/Hall/", "tower", "/Hall/Tower/"},
        {"/Hall/", "towers", "/Hall/Towers/"},
        {"/Hall/", "TOWE", nullptr},
        {"/Hall/", "Top", nullptr},
        {"/Hall/", "9LIVES", "/Hall/9lives/"},
        {"/Hall/", "ANNEX", "/Hall/Annex/"}, // the first spelling in key order
        {"/Hall/", "annex", "/Hall/annex/"},
        {"/Hall/", "CH\xC3\xA2TEAU", "/Hall/Ch\xC3\xA2teau/"},
        {"/Hall/", "CH\xC3\x82TEAU", nullptr},
        {"/Hall/", "Cellar", nullptr},
        {"/", "HALL", "/Hall/"},
        {"/Other/", "tower", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + c.name);
        Scriptable* found = FindSceneInAnyCase(c.parent, c.name);
        EXPECT_EQ(found, c.found ? FindScriptable(c.found) : nullptr);
    }
    EXPECT_EQ(RegisteredScriptableCount(), 11u) << "nothing is made";
}

TEST_F(Registry, EmptyPathGivesNullAndRegistersNothing) {
    EXPECT_EQ(FindScriptable(""), nullptr);
    EXPECT_EQ(GetOrCreateScriptable(""), nullptr);
    EXPECT_EQ(RegisteredScriptableCount(), 0u);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(Registry, MissingMakerWarnsAndRegistersNothing) {
    SetScriptableMaker(PathShape::Object, nullptr);
    EXPECT_EQ(GetOrCreateScriptable("/Hall/key"), nullptr);
    EXPECT_TRUE(Warned("/Hall/key"));
    EXPECT_EQ(FindScriptable("/Hall/key"), nullptr);
    EXPECT_EQ(RegisteredScriptableCount(), 0u);
}

TEST_F(Registry, RenamingKeepsTheRegistryEntry) {
    Scriptable* key = GetOrCreateScriptable("/Hall/key");
    key->SetName("other");
    EXPECT_EQ(FindScriptable("/Hall/key"), key);
    EXPECT_EQ(FindScriptable("/Hall/other"), nullptr);
}

TEST_F(Registry, ADestroyedEntityLeavesTheRegistry) {
    Scriptable* key = GetOrCreateScriptable("/Hall/key");
    delete key;
    EXPECT_EQ(FindScriptable("/Hall/key"), nullptr);
    Scriptable* again = GetOrCreateScriptable("/Hall/key");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FindScriptable("/Hall/key"), again);
}

// An owner that deletes what it owns, as a scene deletes its objects.
class OwningEntity : public TestEntity {
public:
    OwningEntity() : TestEntity(TAG_SCENE) {}
    ~OwningEntity() override {
        for (Scriptable* child : owned)
            delete child;
    }
    void Adopt(Scriptable* child) {
        child->SetOwnedByScene(true);
        owned.push_back(child);
    }
    void Drop(Scriptable* child) {
        child->SetOwnedByScene(false);
        std::erase(owned, child);
    }
    std::vector<Scriptable*> owned;
};

TEST_F(Registry, FinalClearFreesWhatNoSceneOwnsOnce) {
    SetScriptableMaker(PathShape::Scene, []() -> Scriptable* { return new OwningEntity; });
    auto* hall = static_cast<OwningEntity*>(GetOrCreateScriptable("/Hall/"));
    auto* desk = static_cast<OwningEntity*>(GetOrCreateScriptable("/Hall/Desk/"));
    Scriptable* key = GetOrCreateScriptable("/Hall/Desk/key");
    Scriptable* dropped = GetOrCreateScriptable("/Hall/dropped");
    hall->Adopt(desk);
    desk->Adopt(key);
    hall->Adopt(dropped);
    // Dropped from its scene's list: still registered and alive until the final clear.
    hall->Drop(dropped);
    EXPECT_EQ(FindScriptable("/Hall/dropped"), dropped);
    GetOrCreateScriptable("/Loose/thing");
    EXPECT_EQ(RegisteredScriptableCount(), 5u);

    // Every entity is deleted exactly once; the sanitizer build checks for double frees and leaks.
    ClearScriptableRegistry();
    EXPECT_EQ(RegisteredScriptableCount(), 0u);
    EXPECT_EQ(FindScriptable("/Hall/Desk/key"), nullptr);
}

TEST_F(Registry, EntitiesOwnedOutsideTheRegistryOutliveTheClear) {
    OwningEntity holder; // not registered, like a scene made on the stack
    Scriptable* child = GetOrCreateScriptable("/Kept/child");
    holder.Adopt(child);
    ClearScriptableRegistry();
    EXPECT_EQ(RegisteredScriptableCount(), 0u);
    EXPECT_EQ(child->GetRegisteredPath(), nullptr);
    // holder deletes child when it goes; the child must not touch the cleared registry then.
}

} // namespace
} // namespace ZYL::Testing

// Preloading around a location within the memory limit, the hint entry points and the map alerts.
#include "GameTestSupport.h"

#include "Engine/Game/ScenePreload.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace ZYL::Testing {
namespace {

// Builds a game whose "Locations" scene holds the starting location "Here". The helpers below add
// locations with known image sizes, link them, mark them entered and run the preload with Figure
// as its memory measure. Meanwhile the scripts collect every load and map call as words in the Lua
// table Events.
class GamePreloadTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The two map functions and each location's Load handler append one word per call to
        // Events. TakeEvents joins them with spaces, so "clear:Map Here" means ClearMapAlerts on
        // Map, then ShowMapAlert for Here.
        StartScripts("Events = {}\n"
                     "function ClearMapAlerts(map) table.insert(Events, 'clear:' .. Scriptable.GetName(map)) end\n"
                     "function ShowMapAlert(map, scene) table.insert(Events, Scriptable.GetName(scene)) end\n");
        MakeGame();
        locations = AddScene(game, "Locations");
        game->SetLocationsScene(locations);
        // Here is sized 0, so loaded or not it adds nothing to Figure.
        here = AddLocation("Here", 0);
    }

    // A location whose images are estimated at `size` bytes.
    Scene* AddLocation(const std::string& name, uint64_t size) {
        Scene* scene = AddScene(locations, name);
        // The size goes both into the scene's own estimate and into sizes; the second is what
        // Figure adds while the scene's graphics are loaded.
        scene->SetEstimatedImagesSizes(size, size);
        sizes[scene] = size;
        // The name is pasted between single quotes in the Lua source, so names used here must not
        // contain a quote.
        AddHandler(scene, "Load", "return function(this) table.insert(Events, 'load:' .. '" + name + "') end");
        return scene;
    }
    Object* Link(Scene* from, Scene* to, bool usable = true, const char* type = "Link") {
        // The link is a 10 by 10 object whose "target" property names the destination; a link that
        // is not usable is a locked one.
        Object* link = AddObject(from, "to" + to->GetName(), 0, 0, 10, 10);
        link->SetType(InternString(type));
        link->SetProperty("target", Property(static_cast<Scriptable*>(to)));
        link->SetLocked(!usable);
        return link;
    }
    // Loads the scenes and marks them entered in this order.
    void Enter(std::initializer_list<Scene*> scenes) {
        for (Scene* scene : scenes) {
            scene->Load(0);
            // The short pause keeps the entry times of scenes entered one after another apart, so
            // the least-recently-entered order the unload tests rely on is fixed.
            SDL_Delay(2);
            scene->EnterLocation(nullptr);
        }
        // Drops the load words Enter itself produced, so TakeEvents reports only what the preload
        // did.
        Run("Events = {}");
    }
    // What the resource manager would count: a base plus every scene whose graphics are loaded.
    uint64_t Figure() const {
        // With base 100 and three loaded 50-byte scenes the figure is 250; a scene counts by its
        // loaded graphics, not by GetLoaded.
        uint64_t total = base;
        for (const auto& [scene, size] : sizes)
            if (scene->GetLoadedGraphics()) total += size;
        return total;
    }
    void Preload(uint64_t limit) {
        // Figure is passed as a callback, so the preload reads the sizes of whatever is loaded at
        // the moment it asks.
        LoadAccessibleScenes(here, locations, limit, [this] { return Figure(); });
    }
    std::string TakeEvents() {
        const std::string events = Eval("table.concat(Events, ' ')");
        Run("Events = {}");
        return events;
    }

    Scene* locations = nullptr;
    Scene* here = nullptr;
    std::map<Scene*, uint64_t> sizes;
    uint64_t base = 100;
};

TEST_F(GamePreloadTest, LinkedScenesLoadNearerDistanceFirstThenGreaterNameFirst) {
    // C sits behind a locked link yet gets distance 1 while B gets 2. D, linked by an "HOLink",
    // loads between them, so it ties B and goes first by the greater name. The self-link, the
    // NeverLoaded scene and the plain object whose "target" points at B add no loads.
    Scene* b = AddLocation("B", 10);
    Scene* c = AddLocation("C", 10);
    Scene* d = AddLocation("D", 10);
    Scene* never = AddLocation("Never", 10);
    never->SetLoadingBehavior(LoadingBehavior::NeverLoaded);
    Link(here, b);
    Link(here, d, true, "HOLink");
    Link(here, c, false);
    Link(here, never);
    Link(here, here);
    AddObject(here, "plain")->SetProperty("target", Property(static_cast<Scriptable*>(b)));

    // 1000 is far above 100 plus the three 10-byte scenes, so the limit plays no part here.
    Preload(1000);
    EXPECT_EQ(TakeEvents(), "load:C load:D load:B");
    EXPECT_EQ(b->GetPreloadDistance(), 2);
    EXPECT_EQ(c->GetPreloadDistance(), 1);
    EXPECT_FALSE(never->GetLoaded());
    EXPECT_FALSE(here->GetLoaded());
    // Loaded scenes are not loaded again.
    Preload(1000);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(GamePreloadTest, UnloadingFollowsTheLimitLeastRecentlyEnteredFirst) {
    Scene* old1 = AddLocation("Old1", 50);
    Scene* old2 = AddLocation("Old2", 50);
    Scene* old3 = AddLocation("Old3", 50);
    Scene* next = AddLocation("Next", 60);
    Scene* never = AddLocation("Never", 0);
    never->SetLoadingBehavior(LoadingBehavior::NeverLoaded);
    Link(here, never);

    // Only NeverLoaded links: nothing to load, and out-of-range scenes go while over the limit.
    Enter({old2, old1, old3});
    // With Old2, Old1 and Old3 entered, the figure is 100 + 150 = 250 against a limit of 249. The
    // least recently entered Old2 goes, the figure drops to 200, and the other two stay.
    Preload(100 + 150 - 1);
    EXPECT_FALSE(old2->GetLoaded());
    EXPECT_TRUE(old1->GetLoaded());
    EXPECT_TRUE(old3->GetLoaded());

    // Within the limit nothing goes; a candidate that does not fit makes a forced pass unload the
    // least recently entered scene even though it alone suffices, then only while over the limit.
    Link(here, next);
    // Entering Old2 again makes Old1 the least recently entered scene.
    Enter({old2});
    // The limit is 260 and the figure 250, so nothing is over. Next would bring 310, so the forced
    // pass drops Old1 to reach 200. Next's 60 then lands exactly on 260, so Old3 stays.
    Preload(100 + 150 + 60 - 50);
    EXPECT_FALSE(old1->GetLoaded());
    EXPECT_TRUE(old3->GetLoaded());
    EXPECT_TRUE(old2->GetLoaded());
    EXPECT_TRUE(next->GetLoaded());
}

TEST_F(GamePreloadTest, AnAlwaysLoadedSceneKeepsItsGraphicsAndTheForcedPassGoesOn) {
    Scene* kept = AddLocation("Kept", 50);
    Scene* other = AddLocation("Other", 50);
    Scene* next = AddLocation("Next", 60);
    kept->SetLoadingBehavior(LoadingBehavior::AlwaysLoaded);
    Link(here, next);
    // Kept's graphics still count after its unload: Next fits only when they leave room for it.
    const struct {
        uint64_t limit;
        bool nextLoaded;
    } cases[] = {{100 + 50 + 60, true}, {100 + 50 + 60 - 1, false}};
    for (const auto& c : cases) {
        // Unloading Next lets each case start from the same state, since the first case leaves it
        // loaded.
        next->UnloadGraphics();
        next->Unload();
        Enter({kept, other});
        Preload(c.limit);
        EXPECT_FALSE(kept->GetLoaded()) << c.limit;
        EXPECT_TRUE(kept->GetLoadedGraphics()) << c.limit;
        EXPECT_FALSE(other->GetLoaded()) << c.limit;
        EXPECT_FALSE(other->GetLoadedGraphics()) << c.limit;
        EXPECT_EQ(next->GetLoaded(), c.nextLoaded) << c.limit;
    }
}

TEST_F(GamePreloadTest, WithoutACurrentLocationTheGamePreloadsNothing) {
    Scene* b = AddLocation("B", 10);
    Link(here, b);
    // No current location has been set yet, so this call loads nothing even though B is linked.
    game->LoadAccessibleScenes();
    EXPECT_FALSE(b->GetLoaded());
    game->SetCurrentLocation(here);
    // The limit is raised to the maximum so memory cannot be what keeps B unloaded.
    cvSceneMemoryLimit.Set(UINT64_MAX);
    game->LoadAccessibleScenes();
    EXPECT_TRUE(b->GetLoaded());
}

// Preloading and hints use the current location, the locations scene and the interface: a
// missing one is warned about once, and only the step that needs it is skipped.
TEST_F(GamePreloadTest, MissingWellKnownScenesWarnOnceAndOnlyTheirStepsAreSkipped) {
    Scene* b = AddLocation("B", 10);
    Link(here, b);
    AddObject(here, "wick", 0, 0, 10, 10)->SetType(InternString("Item"));
    // The limit is saved here and put back once the loading checks are done.
    const uint64_t limit = cvSceneMemoryLimit.Get();
    cvSceneMemoryLimit.Set(UINT64_MAX);
    // Each missing scene is met in two rounds so the count check below can show that it warns only
    // once.
    for (int round = 0; round < 2; ++round) {
        game->LoadAccessibleScenes();
        EXPECT_EQ(game->GetHint().first, nullptr);
    }
    EXPECT_FALSE(b->GetLoaded());

    game->SetCurrentLocation(here);
    // Dropping the locations scene leaves the current location, so both the hint and the
    // linked-scene loading still work.
    game->SetLocationsScene(nullptr);
    for (int round = 0; round < 2; ++round) {
        game->LoadAccessibleScenes();
        Object* hinted = game->GetHint().first;
        ASSERT_NE(hinted, nullptr) << "without the interface the hint looks into the location";
        EXPECT_EQ(hinted->GetName(), "wick");
    }
    EXPECT_TRUE(b->GetLoaded()) << "the linked scenes load without the locations scene";
    cvSceneMemoryLimit.Set(limit);

    const std::vector<std::string> warnings = Warnings();
    for (const char* role : {"current location", "locations", "interface"}) {
        const std::string text = std::string("The game has no ") + role + " scene";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text), 1) << text;
    }
}

TEST_F(GamePreloadTest, HintsLookIntoTheZoomWindowBeforeThePopupAndTheLocation) {
    Scene* interface = AddScene(game, "Interface");
    game->SetInterfaceScene(interface);
    game->SetCurrentLocation(here);
    Scene* popupScene = AddScene(game, "Popup");
    Scene* zoomScene = AddScene(game, "Zoom");
    const std::pair<Scene*, const char*> items[] = {{here, "wick"}, {popupScene, "oil"}, {zoomScene, "key"}};
    for (const auto& [scene, name] : items)
        AddObject(scene, name, 0, 0, 10, 10)->SetType(InternString("Item"));
    Object* popup = AddObject(interface, "popup_window");
    popup->SetWindowedScene(popupScene);
    Object* zoom = AddObject(interface, "zoom_window");
    zoom->SetWindowedScene(zoomScene);

    const struct {
        bool popupShown, zoomShown;
        const char* expected;
    } cases[] = {{false, false, "wick"}, {true, false, "oil"}, {true, true, "key"}, {false, true, "key"}};
    uint32_t counter = game->HintCounter;
    for (const auto& c : cases) {
        popup->SetShown(c.popupShown);
        zoom->SetShown(c.zoomShown);
        Object* hinted = game->GetHint().first;
        ASSERT_NE(hinted, nullptr) << c.expected;
        EXPECT_EQ(hinted->GetName(), c.expected);
        // Each GetHint call raises HintCounter by exactly one.
        EXPECT_EQ(game->HintCounter, ++counter);
        // GetGlint picks the same object as the hint in every case.
        Object* glinted = game->GetGlint();
        ASSERT_NE(glinted, nullptr) << c.expected;
        EXPECT_EQ(glinted->GetName(), c.expected);
    }
}

TEST_F(GamePreloadTest, HintableObjectsAndMapAlertsFollowTheHintCandidates) {
    game->SetCurrentLocation(here);
    Scene* cottage = AddLocation("Cottage", 0);
    Link(here, cottage);
    AddObject(here, "wick", 0, 0, 10, 10)->SetType(InternString("Item"));
    AddObject(here, "lever", 0, 0, 10, 10)->SetType(InternString("Usable"));
    Object* locked = AddObject(here, "chest", 0, 0, 10, 10);
    locked->SetType(InternString("Item"));
    locked->SetLocked(true);
    AddObject(cottage, "oil", 0, 0, 10, 10)->SetType(InternString("Item"));

    std::vector<std::string> names;
    for (Object* object : game->GetHintableObjects(here))
        names.push_back(object->GetName());
    // The lever is not an Item, the chest is locked and the oil lies in another scene, so wick
    // alone qualifies.
    EXPECT_EQ(names, std::vector<std::string>({"wick"}));

    Scene* journal = AddScene(game, "Journal");
    AddScene(journal, "Map");
    game->UpdateMap(here);
    // One clear for Map, then a ShowMapAlert for Here and one for the linked Cottage. No load word
    // appears, so the update did not load Cottage.
    EXPECT_EQ(TakeEvents(), "clear:Map Here Cottage");
}

} // namespace
} // namespace ZYL::Testing

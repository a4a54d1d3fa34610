// The scene graph on a small map of locations: distance lists, shortest ways, hint candidates and
// the rotation of the two hint pickers.
#include "Engine/Scene/Objects/SceneGraph.h"

#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

namespace ZYL::Fixtures {
namespace {

// Locations: Hall, Garden, Cellar, Tower and the popup Chest, the zoom Desk inside Hall.
//   Hall --Link--> Garden --Link--> Tower        (20)
//   Hall --PopupLink--> Chest --Link--> Tower    (15)
//   Hall --Link (locked)--> Cellar
class Hints : public SceneTreeTest {
protected:
    // Builds the map drawn above under a Locations scene the game points at. Desk is typed Zoom
    // with Hall as parent, Chest is typed Popup, and an Interface scene holds close_button and
    // zoom_closebutton. The current location is Garden, which the distance tables show a popup
    // closes back to.
    void SetUp() override {
        SceneTreeTest::SetUp();
        locations = AddSubScene(Root(), "Locations");
        hall = AddSubScene(locations, "Hall");
        desk = AddSubScene(hall, "Desk");
        desk->SetType(InternString("Zoom"));
        desk->SetParentScene(hall);
        garden = AddSubScene(locations, "Garden");
        cellar = AddSubScene(locations, "Cellar");
        tower = AddSubScene(locations, "Tower");
        chest = AddSubScene(locations, "Chest");
        chest->SetType(InternString("Popup"));
        interfaceScene = AddSubScene(Root(), "Interface");
        closeButton = AddObject(interfaceScene, "close_button");
        zoomClose = AddObject(interfaceScene, "zoom_closebutton");
        toGarden = Link(hall, "to_garden", "Link", garden);
        toChest = Link(hall, "to_chest", "PopupLink", chest);
        Link(hall, "to_desk", "ZoomLink", desk);
        toCellar = Link(hall, "to_cellar", "Link", cellar);
        toCellar->SetLocked(true);
        Link(garden, "to_tower", "Link", tower);
        chestToTower = Link(chest, "chest_to_tower", "Link", tower);
        // to_nowhere gets no target property, since Link sets one only for a non-null scene.
        Link(garden, "to_nowhere", "Link", nullptr);
        game.locationsScene = locations;
        game.interfaceScene = interfaceScene;
        game.currentLocation = garden;
    }

    Object* Link(Scene* from, const std::string& name, const char* type, Scene* to) {
        Object* link = AddObject(from, name);
        link->SetType(InternString(type));
        if (to) link->SetProperty("target", Property(static_cast<Scriptable*>(to)));
        return link;
    }

    Object* Thing(Scene* scene, const std::string& name, const char* type) {
        Object* object = AddObject(scene, name);
        object->SetType(InternString(type));
        return object;
    }

    // Runs one distance pass from start and renders each pair as name and distance, in the order
    // the graph returned them.
    std::vector<std::string> Distances(Scene* start) {
        SceneGraph graph;
        std::vector<std::pair<Scene*, int32_t>> out;
        graph.GetDistances(start, out);
        std::vector<std::string> text;
        for (const auto& [scene, distance] : out)
            text.push_back(scene->GetName() + " " + std::to_string(distance));
        return text;
    }

public:
    Scene* locations = nullptr;
    Scene* hall = nullptr;
    Scene* desk = nullptr;
    Scene* garden = nullptr;
    Scene* cellar = nullptr;
    Scene* tower = nullptr;
    Scene* chest = nullptr;
    Scene* interfaceScene = nullptr;
    Object* closeButton = nullptr;
    Object* zoomClose = nullptr;
    Object* toGarden = nullptr;
    Object* toChest = nullptr;
    Object* toCellar = nullptr;
    Object* chestToTower = nullptr;
};

// The rows show the costs: a Link is 10, a PopupLink or ZoomLink is 5, and a way back through a
// close button is 1. From Desk, Hall is 1, Chest is 1+5=6, Garden is 1+10=11 and Tower is 6+10=16.
// From Chest, Tower is 10, less than Garden's 1+10.
TEST_F(Hints, DistanceTables) {
    struct Case {
        const char* name;
        Scene* Hints::*start;
        std::vector<std::string> distances;
    };
    // The start first, then the other reached scenes, the last added first; the locked door keeps
    // the cellar out and no arc leads back to the locations scene.
    const Case cases[] = {
        {"from the hall", &Hints::hall, {"Hall 0", "Chest 5", "Tower 15", "Garden 10", "Desk 5"}},
        {"from the popup, back through the close button", &Hints::chest, {"Chest 0", "Tower 10", "Garden 1"}},
        {"from the zoom scene, back to its parent", &Hints::desk,
         {"Desk 0", "Chest 6", "Tower 16", "Garden 11", "Hall 1"}},
        {"from a dead end", &Hints::tower, {"Tower 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Distances(this->*c.start), c.distances);
    }
}

// FindPath uses the distances computed just before on the same graph. It returns the cost and
// fills in the links taken, in order: here 5+10=15, against 10+10=20 through the garden. A locked
// link gives no way at all: -1 and no links.
TEST_F(Hints, ShortestWaysPreferCheaperLinks) {
    SceneGraph graph;
    std::vector<std::pair<Scene*, int32_t>> distances;
    graph.GetDistances(hall, distances);
    std::vector<Object*> links;
    EXPECT_EQ(graph.FindPath(hall, tower, links), 15) << "a popup link and a link beat two links";
    EXPECT_EQ(links, (std::vector<Object*>{toChest, chestToTower}));
    links.clear();
    EXPECT_EQ(graph.FindPath(hall, cellar, links), -1) << "behind a locked door";
    EXPECT_TRUE(links.empty());

    // After unlocking, a fresh graph and distance pass find the cellar at one Link, 10.
    toCellar->SetLocked(false);
    SceneGraph unlocked;
    distances.clear();
    unlocked.GetDistances(hall, distances);
    EXPECT_EQ(unlocked.FindPath(hall, cellar, links), 10);
}

// An unlocked Item is hintable by itself. Other objects qualify through a UsedItem handler naming
// an item path. That item must exist and be a shown InventoryItem, a hidden one with an item_num
// property, or an unlocked Usable object. The handlers are tried in order, and the first that
// qualifies is reported in used.
TEST_F(Hints, HintableObjects) {
    Object* inventoryKey = Thing(interfaceScene, "key", "InventoryItem");
    Object* hiddenKey = Thing(interfaceScene, "hidden_key", "InventoryItem");
    hiddenKey->SetShown(false);
    Object* countedKey = Thing(interfaceScene, "counted_key", "InventoryItem");
    countedKey->SetShown(false);
    countedKey->SetProperty("item_num", Property(2.0));
    Object* lever = Thing(interfaceScene, "lever", "Usable");

    struct Case {
        const char* name;
        const char* type;
        bool locked;
        std::vector<std::string> handlers;
        bool hintable;
        Object* usedItem;
    };
    const Case cases[] = {
        {"an item", "Item", false, {}, true, nullptr},
        {"a locked item", "Item", true, {}, false, nullptr},
        {"decoration", "Decor", false, {}, false, nullptr},
        {"a locked door wanting a shown key", "Link", true, {"UsedItem;/Interface/key"}, true, inventoryKey},
        {"a hidden key does not qualify", "Link", true, {"UsedItem;/Interface/hidden_key"}, false, nullptr},
        {"a counted key does", "Decor", false, {"UsedItem;/Interface/counted_key"}, true, countedKey},
        {"a usable lever", "Decor", false, {"UsedItem;/Interface/lever"}, true, lever},
        {"the first that qualifies",
         "Decor",
         false,
         {"UsedItem;/Interface/nothing", "UsedItem;/Interface/hidden_key", "UsedItem;/Interface/lever"},
         true,
         lever},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new object with its own name, so handlers of earlier rows do not carry
        // over.
        Object* object = Thing(hall, "thing" + std::to_string(index++), c.type);
        object->SetLocked(c.locked);
        for (const std::string& handler : c.handlers)
            Handle(object, handler.c_str());
        Object* used = nullptr;
        EXPECT_EQ(IsHintable(object, used), c.hintable);
        EXPECT_EQ(used, c.usedItem);
    }
    // The non-hintable flag rules out even a plain unlocked Item.
    Object* item = Thing(hall, "ignored", "Item");
    item->SetNonHintable(true);
    Object* used = nullptr;
    EXPECT_FALSE(IsHintable(item, used));
    lever->SetLocked(true);
    Object* door = Thing(hall, "door", "Link");
    door->SetLocked(true);
    Handle(door, "UsedItem;/Interface/lever");
    EXPECT_FALSE(IsHintable(door, used)) << "a locked lever cannot be used";
}

// Item, Switch and HOItem objects are candidates and are picked in turn, with the fourth pick
// wrapping back to a. Usable objects are not candidates, and an object whose Hint? handler answers
// false is skipped. Each pick stamps the object with the counter, so a ends with 4, the counter
// after four picks.
TEST_F(Hints, CandidatesOfTheCurrentLocationAreHintedInTurn) {
    Object* a = Thing(hall, "a", "Item");
    Object* b = Thing(hall, "b", "Switch");
    Object* c = Thing(hall, "c", "HOItem");
    Thing(hall, "usable", "Usable");
    Object* declined = Thing(hall, "declined", "Item");
    Handle(declined, "Hint?");
    host.answers["Hint?"] = false;
    std::vector<Object*> picked;
    for (int i = 0; i < 4; ++i)
        picked.push_back(PickHintTarget(hall).first);
    EXPECT_EQ(picked, (std::vector<Object*>{a, b, c, a})) << "usable objects and refusals are left out";
    EXPECT_EQ(a->GetHintStamp(), 4);
    EXPECT_EQ(game.hintCounter, 4u);
}

// With no candidate in the location, the picker returns the first link on the shortest way to the
// nearest location that has one. From Hall, Garden (10) with the locked chest beats Tower (15)
// with the flower. In Garden itself, the chest is picked together with the key it needs. With the
// chest hidden, only Tower is left, reached cheapest through Chest; with the flower hidden too,
// nothing is returned.
TEST_F(Hints, WithNothingHereTheHintPointsAtTheFirstDoorOnTheWay) {
    Object* flower = Thing(tower, "flower", "Item");
    Object* key = Thing(interfaceScene, "key", "InventoryItem");
    Object* lockedChest = Thing(garden, "locked_chest", "Decor");
    lockedChest->SetLocked(true);
    Handle(lockedChest, ("UsedItem;" + key->GetPath()).c_str());

    EXPECT_EQ(PickHintTarget(hall), (std::pair<Object*, Object*>{toGarden, nullptr})) << "garden 10, tower 15";
    EXPECT_EQ(PickHintTarget(garden), (std::pair<Object*, Object*>{lockedChest, key}));
    lockedChest->SetShown(false);
    EXPECT_EQ(PickHintTarget(hall), (std::pair<Object*, Object*>{toChest, nullptr})) << "now only the tower";
    flower->SetShown(false);
    EXPECT_EQ(PickHintTarget(hall), (std::pair<Object*, Object*>{nullptr, nullptr}));
}

// The second picker alternates between the hall's Switch and the locked HOItem marked as hint
// target, whose lever is a Usable interface object. The unlocked HOItem is never picked, so its
// second stamp stays 0, and Hall's links are not candidates. From Garden, whose objects are only
// links, it returns null without looking on to Tower.
TEST_F(Hints, TheSecondPickerStaysInTheLocationAndSkipsWaysOut) {
    Object* found = Thing(hall, "found", "HOItem");
    Object* lockedItem = Thing(hall, "locked_item", "HOItem");
    lockedItem->SetLocked(true);
    lockedItem->SetHintTarget(true);
    Handle(lockedItem, "UsedItem;/Interface/lever");
    Thing(interfaceScene, "lever", "Usable");
    Object* lever = Thing(hall, "switch", "Switch");
    Thing(tower, "far", "Item");
    std::vector<Object*> picked;
    for (int i = 0; i < 3; ++i)
        picked.push_back(PickSecondHintTarget(hall));
    EXPECT_EQ(picked, (std::vector<Object*>{lockedItem, lever, lockedItem}))
        << "an unlocked hidden-object item and the links are left out";
    EXPECT_EQ(found->GetSecondHintStamp(), 0);
    EXPECT_EQ(PickSecondHintTarget(garden), nullptr) << "nothing here, and it never looks further";
}

} // namespace
} // namespace ZYL::Fixtures

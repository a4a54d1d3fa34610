// Scene lookups by path, the update, clipping while drawing, the cached picture under a popup,
// activation and loading, and reading scene records into existing scenes.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

// Fixture for the scene tests: below the root it hangs Hall, which holds the sub-scene Desk and
// the object lamp, with key inside Desk, so each test starts from the same two-level tree.
class Scenes : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        // Hall is added first because Desk and lamp are both added into it; Desk then takes key.
        hall = AddSubScene(Root(), "Hall");
        desk = AddSubScene(hall, "Desk");
        lamp = AddObject(hall, "lamp");
        key = AddObject(desk, "key");
    }

    Scene* hall = nullptr;
    Scene* desk = nullptr;
    Object* lamp = nullptr;
    Object* key = nullptr;
};

TEST_F(Scenes, PathLookups) {
    struct PathCase {
        const char* path;
        Scene* from;
        Object* expected;
        bool warns;
    };
    // An object without a name cannot be registered apart from its scene's path; it is made directly.
    Object* nameless = new Object();
    ASSERT_TRUE(desk->AddObject(nameless));
    // Each row gives a path, the scene it is resolved from, the object expected and whether a
    // warning is expected. "../" climbs one level and a leading "/" starts at the root. The empty
    // component in "Desk//Hall/lamp" makes the rest be read from the root, since only /Hall/lamp
    // can yield lamp. "Desk/" ends in an empty name and finds the nameless object. An unknown
    // first scene gives null with a warning, while a missing object in a known scene gives null
    // silently.
    const std::vector<PathCase> cases = {
        {"lamp", hall, lamp, false},
        {"Desk/key", hall, key, false},
        {"../lamp", desk, lamp, false},
        {"/Hall/Desk/key", desk, key, false},
        {"Desk//Hall/lamp", hall, lamp, false},
        {"Desk/", hall, nameless, false},
        {"Cellar/key", hall, nullptr, true},
        {"Desk/nothing", hall, nullptr, false},
        {"/", hall, nullptr, false},
    };
    // Warnings are cleared per row so the warns column checks only that row's lookup; SCOPED_TRACE
    // adds the path to any failure message.
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.path);
        ClearWarnings();
        EXPECT_EQ(row.from->GetObject(row.path), row.expected);
        EXPECT_EQ(!Warnings().empty(), row.warns);
    }
    // The table records only whether a warning appeared, so the text of the unknown-scene warning
    // is checked once here.
    ClearWarnings();
    hall->GetObject("Cellar/key");
    EXPECT_TRUE(Warned("No top scene in path `Cellar/key`"));
    // A 400-character name must still match as a whole. A 300-character unknown first component
    // followed by "/key" must give null rather than reach Desk's key.
    const std::string longName(400, 'x');
    Object* longNamed = AddObject(hall, longName);
    EXPECT_EQ(hall->GetObject(longName), longNamed) << "long components are compared whole";
    EXPECT_EQ(hall->GetObject(std::string(300, 'y') + "/key"), nullptr);

    // The ignore-case lookup matches "LAMP" and the exact one does not. lamp has index 0 as the
    // first object added to Hall, and a missing name gives -1. An index past the end gives null,
    // and Desk is Hall's sub-scene 0. Any name starting with ".." gives the parent scene.
    EXPECT_EQ(hall->GetObjectByNameIgnoreCase("LAMP"), lamp);
    EXPECT_EQ(hall->GetObjectByName("LAMP"), nullptr);
    EXPECT_EQ(hall->GetObjectIndex("lamp"), 0);
    EXPECT_EQ(hall->GetObjectIndex("none"), -1);
    EXPECT_EQ(hall->GetNthObject(5), nullptr);
    EXPECT_EQ(hall->GetNthScene(0), desk);
    EXPECT_EQ(desk->GetSceneByName("..anything"), hall);
}

// Both Hall and lamp have Update handlers, yet an Update before Activate runs neither.
TEST_F(Scenes, UpdatesOnlyWhileActive) {
    Handle(hall, "Update");
    Handle(lamp, "Update");
    hall->Update(0.1);
    EXPECT_TRUE(TakeRuns().empty());
    hall->Activate();
    // Whatever runs Activate leaves are dropped, so only the update's runs are compared.
    TakeRuns();
    hall->Update(0.1);
    // The scene's handler runs before its object's, and each receives the elapsed time as a
    // number.
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"Hall Update(number 0.1)", "lamp Update(number 0.1)"}));
}

// The six objects alternate between wanting the scene clip and not. A clip or noclip command is
// written only when the wanted state differs from the last one. So objects 2 and 3 share one clip,
// and 4 and 5 share one noclip. No closing noclip follows, because the last object already wanted
// none.
TEST_F(Scenes, ClipCommandsOnlyWhereTheWantedClipChanges) {
    Scene* room = AddSubScene(Root(), "Room");
    room->SetSize(300, 200);
    const bool noSceneClip[] = {false, true, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        Object* object = AddObject(room, "o" + std::to_string(i));
        object->SetNoSceneClip(noSceneClip[i]);
        AddGraphic(object, GraphicTypes::AnimationList, std::to_string(i));
    }
    // The clip rectangle comes from the translation and the size: 10.5 and 20.7 give 10 and 20,
    // and adding 300 by 200 gives a right and bottom of 310 and 220. The objects are still drawn
    // at the unrounded offset.
    SetCurrentMatrix(Matrix3::Translation(10.5f, 20.7f));
    room->Draw(true, 1.0f);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"clip 10 20 310 220", "draw 0 10.5,20.7 a=1", "noclip",
                                                   "draw 1 10.5,20.7 a=1", "clip 10 20 310 220",
                                                   "draw 2 10.5,20.7 a=1", "draw 3 10.5,20.7 a=1", "noclip",
                                                   "draw 4 10.5,20.7 a=1", "draw 5 10.5,20.7 a=1"}));
    DrawLog().clear();
    room->Draw(false, 1.0f);
    EXPECT_EQ(DrawLog()[0], "noclip") << "no scissor allowed: the wanted clip is recorded as off";
    DrawLog().clear();
    room->SetClipToSize(false);
    room->Draw(true, 1.0f);
    EXPECT_EQ(DrawLog().size(), 6u) << "a scene that does not clip records no clip commands";
}

// Sets up the case the picture cache is for. Hall is an 800 by 600 "Adventure" scene, active and
// drawn once. The interface scene the game points at holds a shown object named popup_window.
class CachedScenes : public Scenes {
protected:
    void SetUp() override {
        Scenes::SetUp();
        interfaceScene = AddSubScene(Root(), "Interface");
        popup = AddObject(interfaceScene, "popup_window");
        game.interfaceScene = interfaceScene;
        hall->SetType(InternString("Adventure"));
        hall->SetSize(800, 600);
        AddGraphic(lamp, GraphicTypes::AnimationList, "lamp");
        hall->Activate();
        hall->Draw(true, 1.0f); // sets the docking rectangle
        DrawLog().clear();
    }

    Scene* interfaceScene = nullptr;
    Object* popup = nullptr;
};

// The first call draws Hall into an off-screen picture between texture begin and end, then draws
// that picture. The scene's cache stamp then equals the renderer's stamp, and while the two match,
// a later call only draws the picture.
TEST_F(CachedScenes, AnAdventureUnderAShownPopupIsDrawnOnceThenFromItsPicture) {
    hall->DrawWithCache(1.0f);
    // Into the picture without scissor: the wanted clip is recorded as off, and off again at the end.
    EXPECT_EQ(DrawLog(),
              (std::vector<std::string>{"noclip", "texture begin", "noclip", "draw lamp 0,0 a=1", "noclip",
                                        "texture end", "cache 0 0 1366 768 tint 1 blend 0 at 0,0"}));
    EXPECT_EQ(hall->GetCacheStamp(), renderer.stamp);
    DrawLog().clear();
    hall->DrawWithCache(1.0f);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"cache 0 0 1366 768 tint 1 blend 0 at 0,0"}));

    // A different renderer stamp makes the stored picture stale, so the scene is drawn into it
    // again. The bars of 20 move the quad's left edge to -20 and widen it from 1366 to 1386.
    renderer.stamp = 2; // the device was recreated
    renderer.bars = {20, 0};
    DrawLog().clear();
    hall->DrawWithCache(1.0f);
    EXPECT_EQ(DrawLog().back(), "cache -20 0 1386 768 tint 1 blend 0 at 0,0") << "widened over the bars";
    // Seven entries is the same sequence as the first draw: the picture is rebuilt and then shown.
    EXPECT_EQ(DrawLog().size(), 7u) << "drawn into the picture again";
}

// Each row breaks one condition of the cache. The conditions are a popup that is shown and not
// fading out, a scene of type "Adventure", and an object named popup_window in the scene the game
// holds as interface. Breaking any one makes the scene draw directly with its own 800 by 600 clip
// and leaves the cache stamp at 0.
TEST_F(CachedScenes, OtherwiseTheSceneIsDrawnNormally) {
    struct CacheCase {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<CacheCase> cases = {
        {"popup hidden", [&] { popup->SetShown(false); }},
        {"popup fading out to hide", [&] { popup->FadeTo(0, true); }},
        {"not an adventure", [&] { hall->SetType(InternString("Zoom")); }},
        {"no popup object", [&] { popup->SetName("renamed"); }},
        {"no interface scene", [&] { game.interfaceScene = nullptr; }},
    };
    for (const CacheCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.change();
        DrawLog().clear();
        hall->DrawWithCache(1.0f);
        EXPECT_EQ(DrawLog(), (std::vector<std::string>{"clip 0 0 800 600", "draw lamp 0,0 a=1", "noclip"}));
        EXPECT_EQ(hall->GetCacheStamp(), 0u);
        // The setup is restored after each row, so the next row differs from the cached case by
        // its own change only.
        popup->SetShown(true);
        popup->FadeTo(1, false);
        popup->SetName("popup_window");
        hall->SetType(InternString("Adventure"));
        game.interfaceScene = interfaceScene;
    }
    // Even with every cache condition restored, an inactive scene writes nothing to the log.
    hall->Deactivate();
    DrawLog().clear();
    hall->DrawWithCache(1.0f);
    EXPECT_TRUE(DrawLog().empty()) << "an inactive scene is not drawn";
}

// On activation the object's Activate runs first, then the scene loads at level 1, then the
// scene's own Activate runs. The graphic is loaded once, and the first estimate, 1000, is added to
// the game's loaded memory.
TEST_F(Scenes, ActivationLoadsAndRaisesTheEventOnce) {
    Handle(hall, "Activate");
    Handle(hall, "Load");
    Handle(lamp, "Activate");
    TestGraphic* graphic = AddGraphic(lamp, GraphicTypes::AnimationList, "lamp");
    hall->SetEstimatedImagesSizes(1000, 4096);
    hall->Activate();
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"lamp Activate(null nil)", "Hall Load(number 1)",
                                                    "Hall Activate(null nil)"}));
    EXPECT_EQ(graphic->Loads, 1);
    EXPECT_EQ(game.loadedSceneMemory, 1000);
    // A second Activate still runs lamp's handler and Load, but not Hall's Activate event, and the
    // memory stays 1000 rather than 2000.
    hall->Activate();
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"lamp Activate(null nil)", "Hall Load(number 1)"}));
    EXPECT_EQ(game.loadedSceneMemory, 1000) << "counted once";

    // Load(2) raises the level and loads the graphic a second time; Load(1) afterwards leaves the
    // level at 2.
    hall->Load(2);
    hall->Load(1);
    EXPECT_EQ(hall->GetLoadLevel(), 2) << "a lower level does not reload";
    EXPECT_EQ(graphic->Loads, 2);
    TakeRuns();
    // Two unloads in a row take the memory from 1000 to 0.
    hall->UnloadGraphics();
    hall->UnloadGraphics();
    EXPECT_EQ(game.loadedSceneMemory, 0);
    // Without non-power-of-two textures, the padded estimate (the second value, 4096) is reported
    // instead of 1000.
    renderer.nonPowerOfTwo = false;
    EXPECT_EQ(hall->GetEstimatedImagesSize(), 4096u);
}

// A NeverLoaded scene still loads on activation but warns with its path. Its 500 is counted, and
// on deactivation it is taken off again while the graphic is unloaded once.
TEST_F(Scenes, NeverLoadedScenesWarnAndDropTheirImages) {
    hall->SetLoadingBehavior(LoadingBehavior::NeverLoaded);
    hall->SetEstimatedImagesSizes(500, 500);
    TestGraphic* graphic = AddGraphic(lamp, GraphicTypes::AnimationList, "lamp");
    hall->Activate();
    EXPECT_TRUE(Warned("Try to load scene: '/Hall/', with NeverLoaded behavior!"));
    EXPECT_EQ(game.loadedSceneMemory, 500);
    hall->Deactivate();
    EXPECT_EQ(game.loadedSceneMemory, 0);
    EXPECT_EQ(graphic->Unloads, 1);
}

// Under hall->Load(1), lamp loads at the default behaviour and Manual objects are left alone. A
// hidden WhenShown object is skipped. Desk, marked AlwaysLoaded, loads along with Hall and reports
// itself loaded.
TEST_F(Scenes, LoadingFollowsEachObjectsBehaviour) {
    Object* manual = AddObject(hall, "manual");
    Object* hidden = AddObject(hall, "hidden");
    TestGraphic* lampGraphic = AddGraphic(lamp, GraphicTypes::AnimationList, "lamp");
    TestGraphic* manualGraphic = AddGraphic(manual, GraphicTypes::AnimationList, "manual");
    TestGraphic* hiddenGraphic = AddGraphic(hidden, GraphicTypes::AnimationList, "hidden");
    TestGraphic* keyGraphic = AddGraphic(key, GraphicTypes::AnimationList, "key");
    manual->SetObjectLoading(ObjectLoadingBehavior::Manual);
    hidden->SetObjectLoading(ObjectLoadingBehavior::WhenShown);
    hidden->SetShown(false);
    desk->SetLoadingBehavior(LoadingBehavior::AlwaysLoaded);
    hall->Load(1);
    EXPECT_EQ(lampGraphic->Loads, 1);
    EXPECT_EQ(manualGraphic->Loads, 0);
    EXPECT_EQ(hiddenGraphic->Loads, 0);
    EXPECT_EQ(keyGraphic->Loads, 1) << "an always-loaded sub-scene loads with its parent";
    EXPECT_TRUE(desk->GetLoaded());
}

// Entering from Desk raises FirstEnterLocation and then EnterLocation on Hall, then lamp's
// EnterLocation, each passed the scene it came from by path. The last-visited stamp moves away
// from UINT64_MAX.
TEST_F(Scenes, EnteringAndLeavingALocation) {
    Handle(hall, "FirstEnterLocation");
    Handle(hall, "EnterLocation");
    Handle(lamp, "EnterLocation");
    Handle(lamp, "ExitLocation");
    hall->EnterLocation(desk);
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"Hall FirstEnterLocation(scriptable /Hall/Desk/)",
                                                    "Hall EnterLocation(scriptable /Hall/Desk/)",
                                                    "lamp EnterLocation(scriptable /Hall/Desk/)"}));
    EXPECT_NE(hall->GetLastVisited(), UINT64_MAX);
    // When leaving and re-entering with no scene, only lamp has an ExitLocation handler. The
    // first-enter event is not raised again, and the argument prints as an empty scriptable.
    hall->ExitLocation(nullptr);
    hall->EnterLocation(nullptr);
    EXPECT_EQ(TakeRuns(),
              (std::vector<std::string>{"lamp ExitLocation(scriptable )", "Hall EnterLocation(scriptable )",
                                        "lamp EnterLocation(scriptable )"}));
}

// --- Records ---------------------------------------------------------------------------------------

std::string Write(Scene& scene) {
    // Writes one record of the scene into a fresh serializer and copies the output into a string
    // before the serializer goes out of scope.
    Serializer serializer;
    serializer.BeginWrite();
    scene.Save(serializer);
    return std::string(serializer.GetOutput());
}

// Wraps the text in a scene element so it reads as one record. Trust defaults to a player's file,
// and a text that does not parse fails the assertion before Load is called.
void Read(Scene& scene, const std::string& text, SaveTrust trust = SaveTrust::PlayerFile) {
    Serializer serializer;
    ASSERT_TRUE(serializer.BeginReadText("<scene>" + text + "</>", trust));
    scene.Load(serializer);
}

// These are the fields every record carries at their defaults: an empty type, eight zero timers,
// and empty property and event lists. A bare scene's record begins with them, and the read tests
// build on them.
const std::string Part =
    "<Type><![CDATA[]]></><Timers><elements count=\"8\"><e>0</><e>0</><e>0</><e>0</><e>0</>"
    "<e>0</><e>0</><e>0</></></><PropertyList><elements count=\"0\"></></>"
    "<ReceivedEventsQueue><elements count=\"0\"></></>";

// The same fields preceded by the name Hall and the root as parent, enough to read into the
// fixture's Hall.
const std::string HallPart = "<Name><![CDATA[Hall]]></><ParentScene><![CDATA[/]]></>" + Part;

// A scene at the defaults writes neither name nor parent, only Part, zero estimates and empty
// lists. Reading into an existing scene resets music and clip-to-size but keeps the estimate and
// the variant flag. It also keeps any object and sub-scene lists the record leaves out.
TEST_F(Scenes, ARecordAtTheDefaultsAndReadingIntoAnExistingScene) {
    Scene* bare = SceneAt("bare/");
    EXPECT_EQ(Write(*bare),
              Part + "<EstimatedImagesSize>0</><EstimatedPaddedImagesSize>0</><subscenes><elements "
                     "count=\"0\"></></><objects><elements count=\"0\"></></>");

    hall->SetMusic("theme");
    hall->SetEstimatedImagesSizes(77, 88);
    hall->SetVariantFlag(4);
    hall->SetClipToSize(false);
    Read(*hall, HallPart);
    EXPECT_STREQ(hall->GetMusic(), "") << "reset before reading";
    EXPECT_TRUE(hall->GetClipToSize());
    EXPECT_EQ(hall->GetEstimatedImagesSizeField(), 77u) << "kept";
    EXPECT_EQ(hall->GetVariantFlag(), 4u) << "kept";
    EXPECT_EQ(hall->GetObjects(), (std::vector<Object*>{lamp})) << "lists missing from the record are kept";
    EXPECT_EQ(hall->GetSubScenes(), (std::vector<Scene*>{desk}));
}

// There are four entries: two objects named vase, a nameless object and an empty entry. The second
// vase warns as already placed, and the nameless one warns with its index 2 and is skipped. The
// empty entry adds nothing, so one vase replaces lamp.
TEST_F(Scenes, ObjectListsAreReplacedWithoutDuplicatesOrStrays) {
    const std::string objects = "<objects><elements count=\"4\">"
                                "<e><object name=\"vase\"><Name><![CDATA[vase]]></>" +
                                Part +
                                "</></>"
                                "<e><object name=\"vase\"><Name><![CDATA[vase]]></>" +
                                Part +
                                "</></>"
                                "<e><object>" +
                                Part +
                                "</></>"
                                "<e></>"
                                "</></>";
    Read(*hall, HallPart + "<subscenes><elements count=\"0\"></></>" + objects);
    ASSERT_EQ(hall->GetObjectCount(), 1);
    Object* vase = hall->GetNthObject(0);
    EXPECT_EQ(vase->GetPath(), "/Hall/vase");
    EXPECT_EQ(vase->GetParentScene(), hall);
    EXPECT_EQ(hall->GetDrawingOrder(), (std::vector<Object*>{vase}));
    EXPECT_TRUE(Warned("Object `vase` of `/Hall/` already has a place in the tree"));
    EXPECT_TRUE(Warned("Object 2 of `/Hall/` has no name and was skipped"));
    EXPECT_FALSE(lamp->IsOwnedByScene()) << "the dropped lamp is left to the registry";
    EXPECT_FALSE(desk->IsOwnedByScene()) << "the sub-scene list was replaced by an empty one";
}

// Sub-scenes are listed by name, and each is read from Scenes/<path>/scene.xml. Its own list is
// followed before the next name, so Vault comes in under Cellar. An empty entry is skipped. Attic,
// whose file is missing, warns but is still added under Hall, giving two sub-scenes.
TEST_F(Scenes, SubScenesAreReadFromTheirFilesDepthFirst) {
    files.files["Scenes/Hall/Cellar/scene.xml"] =
        "<?xml version=\"1.0\" ?><scene name=\"Cellar\"><Name><![CDATA[Cellar]]></>" + Part +
        "<subscenes><elements count=\"1\"><e><![CDATA[Vault]]></></></><objects><elements "
        "count=\"0\"></></></>";
    files.files["Scenes/Hall/Cellar/Vault/scene.xml"] =
        "<?xml version=\"1.0\" ?><scene name=\"Vault\"><Name><![CDATA[Vault]]></>" + Part +
        "<subscenes><elements count=\"0\"></></><objects><elements count=\"0\"></></></>";
    Read(*hall,
         HallPart +
             "<subscenes><elements count=\"3\"><e><![CDATA[Cellar]]></><e></><e><![CDATA[Attic]]></></></>",
         SaveTrust::Definition);
    ASSERT_EQ(hall->GetSceneCount(), 2);
    Scene* cellar = hall->GetNthScene(0);
    EXPECT_EQ(cellar->GetPath(), "/Hall/Cellar/");
    ASSERT_EQ(cellar->GetSceneCount(), 1);
    EXPECT_EQ(cellar->GetNthScene(0)->GetPath(), "/Hall/Cellar/Vault/");
    EXPECT_TRUE(Warned("Scene file {Scenes/Hall/Attic/scene.xml} of `/Hall/Attic/` could not be read"));
    EXPECT_EQ(hall->GetNthScene(1)->GetParentScene(), hall);
}

// A change to an object marks its scene changed too, while writing the scene's record clears the
// object's own flag.
TEST_F(Scenes, AnObjectsChangeMakesTheSceneChanged) {
    hall->ClearChanged();
    lamp->ClearChanged();
    EXPECT_FALSE(hall->IsChanged());
    lamp->SetAlpha(0.5f);
    EXPECT_TRUE(hall->IsChanged());
    Write(*hall);
    EXPECT_FALSE(lamp->IsChanged()) << "writing an object's record clears its flag";
}

} // namespace
} // namespace ZYL::Fixtures

namespace ZYL::Fixtures {
namespace {

TEST_F(Scenes, HandlersMayGrowOrReloadTheSceneWhileItUpdates) {
    hall->Activate();
    Handle(lamp, "Update");
    Object* extra = nullptr;
    // The check on extra makes the object be added only once, however often the handler runs. It
    // is made through GetOrCreateScriptable under /Hall/extra, then named and added to Hall in the
    // middle of the update.
    host.actions["Update"] = [&](Scriptable* self, const Property&) {
        if (self != lamp || extra) return;
        extra = static_cast<Object*>(GetOrCreateScriptable("/Hall/extra"));
        extra->SetName("extra");
        hall->AddObject(extra);
    };
    Handle(hall, "Ping");
    hall->CallEvent("Ping", Property());
    hall->Update(0.1);
    ASSERT_NE(extra, nullptr);
    // After the update, Hall holds lamp and the extra object added while it was walking its
    // objects.
    EXPECT_EQ(hall->GetObjectCount(), 2);

    // A handler that reads the scene's record anew replaces the lists the update walks.
    const std::string record =
        "<scene>" + HallPart +
        "<subscenes><elements count=\"0\"></></><objects><elements count=\"1\"><e><object "
        "name=\"fresh\"><Name><![CDATA[fresh]]></>" +
        Part + "</></></></></>";
    // This handler reads a record listing only fresh on each lamp update. Afterwards the scene's
    // list is fresh alone, and neither lamp nor extra is still owned by it.
    host.actions["Update"] = [&](Scriptable* self, const Property&) {
        if (self != lamp) return;
        Serializer serializer;
        ASSERT_TRUE(serializer.BeginReadText(record, SaveTrust::PlayerFile));
        hall->Load(serializer);
    };
    hall->Update(0.1);
    ASSERT_EQ(hall->GetObjectCount(), 1);
    EXPECT_EQ(hall->GetNthObject(0)->GetName(), "fresh");
    EXPECT_FALSE(lamp->IsOwnedByScene());
    EXPECT_FALSE(extra->IsOwnedByScene());
}

} // namespace
} // namespace ZYL::Fixtures

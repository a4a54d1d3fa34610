// A scene tree read from definition text (the root, a location and a scene hosted in one of its
// objects), activated, updated, picked, drawn and written back.
#include "fixtures/SceneFixtures.h"

#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZYL::Fixtures {
namespace {

// Wraps text in a CDATA section, the form that names, types, labels and paths take in these
// records.
std::string Cdata(const std::string& text) {
    return "<![CDATA[" + text + "]]>";
}

// Builds an eight-entry timer array. Only the first value can be given and the rest stay "0".
// Entries close with the short "</>" form the writer uses.
std::string Timers(const std::string& first = "0") {
    std::string text = "<Timers><elements count=\"8\"><e>" + first + "</>";
    for (int i = 1; i < 8; ++i)
        text += "<e>0</>";
    return text + "</></>";
}

// The Scriptable part as the writer leaves it for an entity without flags, class or properties.
std::string ScriptablePart(const std::string& name, const std::string& type,
                           const std::string& firstTimer = "0") {
    // The empty property list and event queue go in with count 0, as the writer emits them, so
    // texts that are read and then written compare equal.
    return "<Name>" + Cdata(name) + "</><Type>" + Cdata(type) + "</>" + Timers(firstTimer) +
           "<PropertyList><elements count=\"0\"></></><ReceivedEventsQueue><elements count=\"0\"></></>";
}

// Each handler's source code is its own event name, so a run logs as "<object> compiled:<event>".
// The count attribute comes from the vector size.
std::string Handlers(const std::vector<std::string>& events) {
    std::string text = "<EventHandlers><elements count=\"" + std::to_string(events.size()) + "\">";
    for (const std::string& event : events)
        text += "<e><EventName>" + Cdata(event) + "</><Code><SourceCode>" + Cdata(event) + "</></></>";
    return text + "</></>";
}

// Builds one slot entry holding a TestGraphic with picking 2. hitSize defaults to "0;0"; the vase
// and chest give their own to exercise picking by the graphic.
std::string Graphic(const std::string& label, const std::string& hitSize = "0;0") {
    return "<e><graphic type=\"TestGraphic\"><Picking>2</><Label>" + Cdata(label) + "</><HitSize>" + hitSize +
           "</></></>";
}

// Builds three slots: the given first one and two nulls. The map defaults to 0,1,2, and the vase
// passes one with the first two entries swapped.
std::string Slots(const std::string& first, const std::string& map = "<e>0</><e>1</><e>2</>") {
    return "<GraphicSlot><elements count=\"3\">" + first +
           "<e>null</><e>null</></></><GraphicSlotMap><elements count=\"3\">" + map + "</></>";
}

// Only the translation varies between objects: rotation 0, scale 1;1, pivot 0;0, and drawing
// modifications without a clip.
std::string Placement(const std::string& translation) {
    return "<Transformation><Translation>" + translation +
           "</><Rotation>0</><Scale>1;1</><Pivot>0;0</></><DrawingModifications><UVOffset>0;0</><Clip>false</"
           "><ClipBounds>0;0;0;0</></>";
}

const std::string NoEffects = "<Effects><elements count=\"0\"></></>";
const std::string NoSequences = "<Sequences><elements count=\"0\"></></>";
const std::string EmptyShape = "<Shape></>";

// The fields of an object record in their written order: those before the shape, the shape,
// those between the shape and the parent scene, those between the parent scene and the slots.
std::string ObjectRecord(const std::string& name, const std::string& scene, const std::string& effects,
                         const std::string& before, const std::string& shape, const std::string& after,
                         const std::string& links, const std::string& slots, const std::string& translation,
                         const std::string& handlers = "", const std::string& firstTimer = "0") {
    // The field order must match the writer's, because the write-back test compares written text
    // with these strings character for character.
    return "<e><object name=\"" + name + "\">" + ScriptablePart(name, "", firstTimer) + handlers + effects +
           NoSequences + before + shape + after + "<ParentScene>" + Cdata(scene) + "</>" + links + slots +
           Placement(translation) + "</></>";
}

// "/Hall/" as its definition file holds it; stripping the handlers gives what the engine writes.
struct HallText {
    // The handlers are kept as separate fields so Text can add or leave them out; the write-back
    // test expects them absent.
    std::string doorHandlers = Handlers({"Activate", "EffectEnd", "Timer"});
    std::string vaseHandlers = Handlers({"AnimationEnd"});
    std::string hallHandlers = Handlers({"Activate", "Update"});

    std::string Text(bool withHandlers) const {
        // Yields the handler text only for the definition form and an empty string otherwise.
        auto h = [&](const std::string& text) { return withHandlers ? text : std::string(); };
        // The ten points form two closed rings, the outer square 0..100 and an inner square
        // 25..75, each ending on its start point. The rug at 700;550 is hit at local (10,10) in
        // the ring and missed at (50,50) in the hole.
        const std::string keyhole =
            "<Shape><Points count=\"10\">0;0;100;0;100;100;0;100;0;0;25;25;25;75;75;75;75;25;25;25;</>"
            "<Indices count=\"0\"></><Areas count=\"0\"></></>";
        // Door: a started effect "pulse" with duration 0.25 and a first timer of 0.15. Lamp:
        // drawing order 2 and shape type 1. Rug: the keyhole polygon and no scene clip. Vase: no
        // picking type, a 40;60 hit size and a swapped slot map. Chest: picking type 3, alpha 0.5
        // and an 80;20 hit size. Window: hosts /Attic/.
        return "<?xml version=\"1.0\" ?><scene name=\"Hall\">" + ScriptablePart("Hall", "Adventure") +
               h(hallHandlers) +
               "<EstimatedImagesSize>4096</><EstimatedPaddedImagesSize>8192</><ParentScene>" + Cdata("/") +
               "</><Size>800;600</><DrawSelf>true</>" +
               "<subscenes><elements count=\"0\"></></><objects><elements count=\"6\">" +
               ObjectRecord("door", "/Hall/",
                            "<Effects><elements count=\"1\"><e><effect type=\"TestEffect\"><Name>" +
                                Cdata("pulse") +
                                "</><Started>true</><Paused>false</><Time>-1</><Duration>0.25</></></></></>",
                            "<PickingType>1</>", EmptyShape, "<Size>100;200</>", "", Slots(Graphic("door")),
                            "100;100", h(doorHandlers), "0.15") +
               ObjectRecord("lamp", "/Hall/", NoEffects, "<PickingType>1</><DrawingOrder>2</><ShapeType>1</>",
                            EmptyShape, "<Size>100;50</>", "", Slots(Graphic("lamp")), "300;100") +
               ObjectRecord("rug", "/Hall/", NoEffects, "<PickingType>1</><ShapeType>2</>", keyhole,
                            "<Size>100;100</>", "<NoSceneClip>true</>", Slots(Graphic("rug")), "700;550") +
               ObjectRecord("vase", "/Hall/", NoEffects, "", EmptyShape, "", "",
                            Slots(Graphic("vase", "40;60"), "<e>1</><e>0</><e>2</>"), "500;300",
                            h(vaseHandlers)) +
               ObjectRecord("chest", "/Hall/", NoEffects, "<PickingType>3</><Alpha>0.5</>", EmptyShape,
                            "<Size>50;50</>", "", Slots(Graphic("chest", "80;20")), "600;100") +
               ObjectRecord("window", "/Hall/", NoEffects, "<PickingType>1</>", EmptyShape,
                            "<Size>200;150</>", "<WindowedScene>" + Cdata("/Attic/") + "</>",
                            Slots(Graphic("window")), "100;350") +
               "</></></>";
    }
};

// The attic has no handlers, so one text serves as its definition and as its expected write-back.
std::string AtticText() {
    return "<?xml version=\"1.0\" ?><scene name=\"Attic\">" + ScriptablePart("Attic", "Room") +
           "<EstimatedImagesSize>0</><EstimatedPaddedImagesSize>0</><ParentScene>" + Cdata("/") +
           "</><Size>400;300</><subscenes><elements count=\"0\"></></><objects><elements count=\"2\">" +
           ObjectRecord("box", "/Attic/", NoEffects, "<PickingType>1</>", EmptyShape, "<Size>100;100</>", "",
                        Slots(Graphic("box")), "50;50") +
           ObjectRecord("ghost", "/Attic/", NoEffects, "<PickingType>0</><DrawingOrder>1</>", EmptyShape,
                        "<Size>100;100</>", "", Slots(Graphic("ghost")), "50;50") +
           "</></></>";
}

// The root names its sub-scenes only; loading it reads each one from Scenes/<name>/scene.xml.
std::string RootText() {
    return "<game>" + ScriptablePart("", "") +
           "<EstimatedImagesSize>0</><EstimatedPaddedImagesSize>0</><Size>1366;768</><Active>true</>"
           "<subscenes><elements count=\"2\"><e>" +
           Cdata("Hall") + "</><e>" + Cdata("Attic") + "</></></><objects><elements count=\"0\"></></></>";
}

// The record of a scene as its file holds it.
std::string WriteSceneFile(Scene& scene) {
    // Wraps Save's output in the declaration and a scene element named after the scene, the same
    // shape HallText and AtticText produce.
    Serializer serializer;
    serializer.BeginWrite();
    serializer.WriteDeclaration();
    serializer.OpenElement("scene", {{"name", scene.GetName()}});
    scene.Save(serializer);
    serializer.CloseElement();
    return std::string(serializer.GetOutput());
}

class SceneTreeFromText : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        // The files must be in place before root->Load, because that load reads each sub-scene's
        // file.
        files.files["Scenes/Hall/scene.xml"] = hallText.Text(true);
        files.files["Scenes/Attic/scene.xml"] = AtticText();
        root = Root();
        Serializer serializer;
        ASSERT_TRUE(serializer.BeginReadText(RootText(), SaveTrust::Definition));
        root->Load(serializer);
        hall = root->GetSceneByName("Hall");
        attic = root->GetSceneByName("Attic");
        ASSERT_NE(hall, nullptr);
        ASSERT_NE(attic, nullptr);
    }

    // Paths passed here have no leading slash, while GetPath reports them with it.
    Object* Named(const char* path) { return root->GetObject(path); }

    HallText hallText;
    Scene* root = nullptr;
    Scene* hall = nullptr;
    Scene* attic = nullptr;
};

TEST_F(SceneTreeFromText, ReadsTheTreeDepthFirstAndWritesItBackUnchanged) {
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"pump loading", "pump loading"}))
        << "one loading frame per scene file";
    EXPECT_EQ(root->GetSubScenes(), (std::vector<Scene*>{hall, attic}));
    EXPECT_EQ(hall->GetPath(), "/Hall/");
    EXPECT_EQ(hall->GetParentScene(), root);
    ASSERT_EQ(hall->GetObjectCount(), 6);
    Object* window = Named("Hall/window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowedScene(), attic);
    EXPECT_EQ(window->GetPath(), "/Hall/window");
    EXPECT_EQ(FindScriptable("/Attic/box"), Named("Attic/box"));
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();

    // The hall's definition holds handlers that the writer does not emit, so it is compared with
    // the handler-free text.
    EXPECT_EQ(WriteSceneFile(*hall), hallText.Text(false));
    EXPECT_EQ(WriteSceneFile(*attic), AtticText());
    EXPECT_FALSE(hall->IsChanged()) << "writing clears the objects' flags";
}

TEST_F(SceneTreeFromText, ActivationAndUpdatesRunHandlersInOrder) {
    Object* vase = Named("Hall/vase");
    auto* vaseGraphic = static_cast<TestGraphic*>(vase->GetGraphic(0));
    // One animation named "spin" is made current, so the vase's AnimationEnd event carries that
    // name.
    vaseGraphic->Animations.push_back({});
    vaseGraphic->Animations[0].Name = "spin";
    vaseGraphic->Current = 0;

    // Only the door and the hall handle Activate; no attic object has handlers, so activating the
    // attic logs nothing.
    hall->Activate();
    attic->Activate();
    root->Activate();
    EXPECT_EQ(TakeRuns(),
              (std::vector<std::string>{
                  "door compiled:Activate(null nil)", "Hall compiled:Activate(null nil)",
                  // The root activates its active sub-scenes again: objects again, no scene event.
                  "door compiled:Activate(null nil)"}));
    auto* pulse = static_cast<TestEffect*>(Named("Hall/door")->FindEffect("pulse"));
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->Starts, 1) << "a running effect is not started again";

    std::vector<std::vector<std::string>> frames;
    for (int frame = 1; frame <= 3; ++frame) {
        // From the second update on, the vase graphic's update returns 2, which the log shows as
        // the animation's end. The door's first timer is 0.15, so at 0.1 per update its Timer
        // event (index 0) falls on the second update. The pulse's end is expected on the third.
        if (frame == 2) vaseGraphic->UpdateResult = 2;
        root->Update(0.1);
        frames.push_back(TakeRuns());
    }
    EXPECT_EQ(frames, (std::vector<std::vector<std::string>>{
                          {"Hall compiled:Update(number 0.1)"},
                          {"Hall compiled:Update(number 0.1)", "door compiled:Timer(number 0)",
                           "vase compiled:AnimationEnd(string spin)"},
                          {"Hall compiled:Update(number 0.1)", "door compiled:EffectEnd(string pulse)"},
                      }));
}

struct PickCase {
    const char* name;
    Point point;
    const char* expected; // object path, or empty for no hit
};

// The door covers x 100..200 and y 100..300. The lamp covers 300..400 by 100..150 with centre
// (350,125); (302,101) lies inside that box but outside the ellipse. The vase's 40 by 60 hit area
// from 500;300 puts x 520 inside it and x 545 beside it.
TEST_F(SceneTreeFromText, PicksTheTopmostObjectByShapeModeAndHostedScene) {
    hall->Activate();
    attic->Activate();
    // The chest's shape spans 600..650 by 100..150 and its graphic 600..680 by 100..120. The 200
    // by 150 window shows the 400 by 300 attic at half scale, so the box (50;50, size 100) covers
    // 125..175 by 375..425 on screen.
    const std::vector<PickCase> cases = {
        {"rectangle", {150, 200}, "/Hall/door"},
        {"ellipse centre", {350, 125}, "/Hall/lamp"},
        {"ellipse bounding corner", {302, 101}, ""},
        {"polygon ring", {710, 560}, "/Hall/rug"},
        {"polygon hole", {750, 600}, ""},
        {"outside the scene, object without scene clip", {710, 600}, "/Hall/rug"},
        {"frames: inside the graphic", {520, 330}, "/Hall/vase"},
        {"frames: beside the graphic", {545, 330}, ""},
        {"shape and frames: shape", {640, 140}, "/Hall/chest"},
        {"shape and frames: graphic beyond the shape", {670, 110}, "/Hall/chest"},
        {"shape and frames: neither", {670, 140}, ""},
        {"hosted scene, scaled by a half; picking None above is skipped", {130, 380}, "/Attic/box"},
        {"hosted scene miss goes on below", {105, 355}, ""},
        {"outside everything", {1000, 700}, ""},
    };
    for (const PickCase& row : cases) {
        SCOPED_TRACE(row.name);
        Object* hit = root->GetObjectAt(row.point.x, row.point.y);
        EXPECT_EQ(hit ? hit->GetPath() : std::string(), row.expected);
    }
}

TEST_F(SceneTreeFromText, PickingFollowsStateChanges) {
    hall->Activate();
    attic->Activate();
    Object* window = Named("Hall/window");
    window->SetLocked(true);
    // (105,355) is inside the window but left of and above the box, which starts at 125,375.
    EXPECT_EQ(root->GetObjectAt(105, 355), window) << "a locked host is picked as a plain object";
    window->SetLocked(false);
    attic->Deactivate();
    EXPECT_EQ(root->GetObjectAt(130, 380), nullptr) << "an inactive hosted scene is skipped";
    attic->Activate();

    Object* door = Named("Hall/door");
    door->SetShown(false);
    EXPECT_EQ(root->GetObjectAt(150, 200), nullptr);
    door->SetShown(true);
    door->FadeTo(0.0f, false);
    EXPECT_EQ(root->GetObjectAt(150, 200), nullptr) << "fading out is not pickable";
    door->FadeTo(1.0f, false);
    EXPECT_EQ(root->GetObjectAt(150, 200), door);

    hall->SetDrawSelf(false);
    EXPECT_EQ(root->GetObjectAt(150, 200), nullptr) << "a scene not drawn by its parent is not picked by it";
}

TEST_F(SceneTreeFromText, DrawsInDrawingOrderWithTheScenesClip) {
    hall->Activate();
    attic->Activate();
    Named("Hall/vase")->EnsureParticleList();
    DrawLog().clear();
    root->Draw(true, 1.0f);
    // The lamp comes last through its drawing order of 2, and the rug draws unclipped before the
    // hall's clip returns. Clip values read left, top, right, bottom: the window at 100;350 with
    // size 200;150 gives 100 350 300 500. Attic objects at 50;50 land at 100+25 and 350+25 at half
    // scale.
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{
                             "clip 0 0 800 600",
                             "draw door 100,100 a=1",
                             "noclip",
                             "draw rug 700,550 a=1",
                             "clip 0 0 800 600",
                             "particles 500,300 a=1",
                             "draw vase 500,300 a=1",
                             "draw chest 600,100 a=0.5",
                             "clip 100 350 300 500",
                             "draw box 125,375 a=1",
                             "draw ghost 125,375 a=1",
                             "clip 0 0 800 600", // the hosted scene puts the hall's clip back
                             "draw window 100,350 a=1",
                             "draw lamp 300,100 a=1",
                             "noclip",
                         }));
    // Every transform pushed while drawing must have been popped again.
    EXPECT_EQ(MatrixStackDepth(), 0u);
    EXPECT_EQ(hall->GetScreenRectCache(), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(attic->GetScreenRectCache(), (Rect{100, 350, 300, 500}));
    // The 1366x768 screen mapped into the attic's half-scale units: (0-100)/0.5 = -200,
    // (0-350)/0.5 = -700, (1366-100)/0.5 = 2532 and (768-350)/0.5 = 836.
    EXPECT_EQ(attic->GetDockingRect(), (Rect{-200, -700, 2532, 836}))
        << "the visible region in the attic's units";
}

} // namespace
} // namespace ZYL::Fixtures

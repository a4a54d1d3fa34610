// The script tables Object and Scene against a real Game: a smoke script that reaches every
// function, the rows that differ from the conventions, and `this` of the wrong class.
#include "ScriptTableTestSupport.h"

#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/Label.h"

#include <gmock/gmock.h>

namespace ZYL::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Fixture that gives every test the same tree under the test's Game: scene Room with child scene
// Inner, and objects Lamp and Desk in Room. Scripts reach them by the global names room, inner,
// lamp and desk. Lamp carries two animations and a label, while Desk carries no graphics, so tests
// can compare an object with and without them.
class ObjectSceneTablesTest : public ScriptTableTest {
protected:
    void SetUp() override {
        // Base setup runs first, because the game and log it provides are used by every step
        // below.
        ScriptTableTest::SetUp();
        // Room is added before its children because AddScene and AddObject take the parent. Lamp
        // is added before Desk, which makes Lamp index 0 and Desk index 1 in the Scene smoke
        // script.
        room = AddScene(game, "Room");
        inner = AddScene(room, "Inner", 200.0f, 100.0f);
        // The smoke scripts depend on these numbers: the point {15, 25} falls inside Lamp, {500,
        // 25} does not, and the shape area of 5000 matches 100 * 50.
        lamp = AddObject(room, "Lamp", 10.0f, 20.0f, 100.0f, 50.0f);
        desk = AddObject(room, "Desk");
        auto animations = std::make_unique<AnimationList>();
        // Two animations, idle and glow, each get three frames of 10 by 20. The scripts expect
        // GetAnimationCount 2 and GetAnimationFramesCount 3. For a frame moved to {5, 6}, they
        // expect GetFrameBounds to end at 5 + 10 = 15 and 6 + 20 = 26.
        for (const char* name : {"idle", "glow"}) {
            auto animation = std::make_unique<FrameAnimation>();
            animation->Name = InternString(name);
            animation->AnimationSpeed = 10.0f;
            animation->Frames.resize(3);
            for (ZYL::Frame& frame : animation->Frames)
                frame.Size = {10.0f, 20.0f};
            animations->AddAnimation(std::move(animation));
        }
        // Both graphics go into Lamp only. Desk is left without a label, which
        // SetLabelKeysAndFormatArguments uses to show that SetLabel on such an object is ignored
        // silently.
        lamp->SetGraphic(GraphicTypes::AnimationList, std::move(animations));
        lamp->SetGraphic(GraphicTypes::Label, std::make_unique<Label>());
        // These globals are what the Lua scripts see; without them, every script reference to
        // room, inner, lamp or desk would be nil.
        SetGlobal("room", room);
        SetGlobal("inner", inner);
        SetGlobal("lamp", lamp);
        SetGlobal("desk", desk);
        // Clears what setup logged, so the later log checks see only messages from the test's own
        // calls.
        log.Clear();
    }

    // The cast yields nullptr if the label slot holds something that is not a Label. The tests
    // dereference the result, relying on SetUp having placed a Label there.
    Label* LampLabel() { return dynamic_cast<Label*>(lamp->GetLabelSlot()); }

    // Null until SetUp fills them.
    Scene* room = nullptr;
    Scene* inner = nullptr;
    Object* lamp = nullptr;
    Object* desk = nullptr;
};

// Check runs the script; each check(name, got, expected) that fails adds to the returned fault
// text. Unreached reports table functions the script never called, so the script must call every
// Object function at least once. Its order matters because many checks read state set by the line
// before.
TEST_F(ObjectSceneTablesTest, ObjectSmokeScriptReachesEveryFunction) {
    // Properties that would change later results are put back after their check. Rotation, scale
    // and pivot return to 0, {1, 1} and {0, 0} before TransformFromLocal, so {1, 2} on a Lamp
    // placed at {10, 20} maps to 11;22. MovePosition adds to the position, so two moves of (1, 2)
    // from {1, 1} give 3;5. SetAlpha accepts the string "0.5" and reads back as the number 0.5.
    const std::string faults = Check(R"(
check("IsInside", O.IsInside(lamp, {15, 25}), true)
check("IsInside outside", O.IsInside(lamp, {500, 25}), false)
O.Hide(lamp)
check("Hide", O.GetShown(lamp), false)
O.Show(lamp)
check("Show", O.GetShown(lamp), true)
check("EnsureEffect", O.EnsureEffect(lamp, "Flicker", "fx"), true)
O.StartEffect(lamp, "fx")
check("IsEffectStarted", O.IsEffectStarted(lamp, "fx"), true)
O.SetEffectParam(lamp, "fx", "Speed", 3)
check("GetEffectParam", O.GetEffectParam(lamp, "fx", "Speed"), 3)
O.PauseEffect(lamp, "fx")
check("IsEffectPaused", O.IsEffectPaused(lamp, "fx"), true)
O.UnpauseEffect(lamp, "fx")
check("UnpauseEffect", O.IsEffectPaused(lamp, "fx"), false)
O.StopEffect(lamp, "fx")
check("StopEffect", O.IsEffectStarted(lamp, "fx"), false)
check("GetCurrentSequence", O.GetCurrentSequence(lamp), nil)
O.StartSequence(lamp, "missing")
O.RestartSequence(lamp)
O.StopSequence(lamp)
O.AdvanceSequence(lamp)
check("IsSequenceStarted", O.IsSequenceStarted(lamp), false)
check("GetCurrentSequencePointType", O.GetCurrentSequencePointType(lamp), -1)
O.SetPickingType(lamp, PickingType and PickingType.Frames or 2)
check("PickingType", O.GetPickingType(lamp), 2)
O.SetShown(lamp, true)
O.SetLocked(lamp, true)
check("Locked", O.GetLocked(lamp), true)
O.SetLocked(lamp, false)
check("GetCursor", type(O.GetCursor(lamp)), "string")
O.SetCursor(lamp, "hand")
check("Cursor", O.GetCursor(lamp), "hand")
O.SetAlpha(lamp, "0.5")
check("Alpha", O.GetAlpha(lamp), 0.5)
O.SetDrawingOrder(lamp, 7)
check("DrawingOrder", O.GetDrawingOrder(lamp), 7)
check("GetTotalAlpha", O.GetTotalAlpha(lamp), 0.5)
O.SetAlpha(lamp, 1)
O.SetGroupName(lamp, "lights")
check("GroupName", O.GetGroupName(lamp), "lights")
O.SetPause(lamp, 12)
check("Pause", O.GetPause(lamp), 12)
O.SetPause(lamp, 0)
check("GetLocalMousePos", tostring(O.GetLocalMousePos(lamp)), "0;0")
O.SetFocusable(lamp, true)
check("Focusable", O.GetFocusable(lamp), true)
check("GetHasKeyboardFocus", O.GetHasKeyboardFocus(lamp), false)
check("ShapeType", O.GetShapeType(lamp), 0)
check("GetShapeArea", O.GetShapeArea(lamp), 5000)
local inside = O.GetRandomPointInside(lamp)
check("GetRandomPointInside", inside[1] >= 0 and inside[1] <= 100 and inside[2] >= 0 and inside[2] <= 50, true)
check("TracePolygon on a rectangle", tostring(O.TracePolygon(lamp, {0, 0}, {1, 1})), "0;0")
O.SetShapeType(lamp, 2)
check("SetShapeType", O.GetShapeType(lamp), 2)
check("GetPolygonPointCount", O.GetPolygonPointCount(lamp), 0)
check("GetPolygonPoint", tostring(O.GetPolygonPoint(lamp, 0)), "0;0")
O.SetShapeType(lamp, 0)
O.SetDocking(lamp, 0)
check("Docking", O.GetDocking(lamp), 0)
O.SetSize(lamp, {120, 60})
check("Size", tostring(O.GetSize(lamp)), "120;60")
local bounds = O.GetBoundsInLocal(lamp)
check("GetBoundsInLocal", table.concat(bounds, ","), "0,0,120,60")
check("GetBoundsInLocal has no metatable", getmetatable(bounds), nil)
O.SetPosition(lamp, {1, 1})
O.MovePosition(lamp, 1, 2)
O.MovePosition(lamp, 1, 2)
check("MovePosition", tostring(O.GetPosition(lamp)), "3;5")
check("GetPosition has PointMetatable", getmetatable(O.GetPosition(lamp)), PointMetatable)
O.SetAbsolutePosition(lamp, {10, 20})
check("AbsolutePosition", tostring(O.GetAbsolutePosition(lamp)), "10;20")
O.SetRotation(lamp, 0.25)
check("Rotation", O.GetRotation(lamp), 0.25)
O.SetRotation(lamp, 0)
O.SetScale(lamp, {2, 3})
check("Scale", tostring(O.GetScale(lamp)), "2;3")
O.SetScale(lamp, {1, 1})
O.SetPivot(lamp, {4, 5})
check("Pivot", tostring(O.GetPivot(lamp)), "4;5")
O.SetPivot(lamp, {0, 0})
O.SetUVOffset(lamp, {0.5, 0.25})
check("UVOffset", tostring(O.GetUVOffset(lamp)), "0.5;0.25")
O.SetClipBounds(lamp, {1, 2, 3, 4})
check("ClipBounds", table.concat(O.GetClipBounds(lamp), ","), "1,2,3,4")
O.SetClip(lamp, true)
check("Clip", O.GetClip(lamp), true)
O.SetClip(lamp, false)
check("TransformFromLocal", tostring(O.TransformFromLocal(lamp, {1, 2})), "11;22")
check("GetParentScene", O.GetParentScene(lamp), room)
check("GetSibling", O.GetSibling(lamp, "Desk"), desk)
check("GetObject", O.GetObject(lamp, "../Desk"), desk)
O.SetWindowedScene(desk, inner)
check("WindowedScene", O.GetWindowedScene(desk), inner)
O.SetWindowedScene(desk, nil)
O.SetParentObject(desk, lamp)
check("ParentObject", O.GetParentObject(desk), lamp)
local children = O.GetChildObjects(lamp)
check("GetChildObjects", #children == 1 and children[1] == desk, true)
O.SetParentObject(desk, nil)
check("SetParentObject nil", O.GetParentObject(desk), nil)
O.SetBlendingMode(lamp, 7)
check("BlendingMode", O.GetBlendingMode(lamp), 7)
O.SetBlendingColor(lamp, {1, 0, 0})
check("BlendingColor", table.concat(O.GetBlendingColor(lamp), ","), "1,0,0,1")
O.SetCurrentAnimation(lamp, "glow")
check("CurrentAnimationName", O.GetCurrentAnimationName(lamp), "glow")
check("HasAnimation", O.HasAnimation(lamp, "idle"), true)
check("HasAnimation missing", O.HasAnimation(lamp, "run"), false)
O.SetAnimationSpeed(lamp, 5)
O.SetAnimationFrame(lamp, "glow", 2)
check("AnimationFrame", O.GetAnimationFrame(lamp, "glow"), 2)
check("GetAnimationFramesCount", O.GetAnimationFramesCount(lamp, "glow"), 3)
O.StopAnimation(lamp)
O.StartAnimation(lamp)
O.RestartAnimation(lamp)
O.SetExternalFrames(lamp, "glow", desk, "idle")
O.SetInternalFrames(lamp, "glow")
O.SetFramePosition(lamp, "idle", 1, {5, 6})
O.SetFrameScale(lamp, "idle", 1, {1, 1})
check("GetFrameBounds", table.concat(O.GetFrameBounds(lamp, "idle", 1), ","), "5,6,15,26")
check("GetFrameBounds missing", table.concat(O.GetFrameBounds(lamp, "run", 1), ","), "0,0,0,0")
O.DrawFrame(lamp, "idle", 0, {0, 0}, 1, 1)
O.DrawFrameTransformed(lamp, "idle", 0, 1, 1)
O.DrawObjectImmediate(lamp, 1)
O.DrawFrameTinted(lamp, "idle", 0, {0, 0}, 1, 1, {1, 1, 1, 1})
O.LoadAnimation(lamp, "idle", 0)
O.LoadParticleSystem(lamp, 0)
O.UnloadAnimation(lamp, "idle")
O.UnloadParticleSystem(lamp)
check("IsAnimationLoaded", type(O.IsAnimationLoaded(lamp, "idle")), "boolean")
check("GetAnimationCount", O.GetAnimationCount(lamp), 2)
O.SetLabelColor(lamp, {0, 1, 0, 1})
O.SetLabelAlign(lamp, 1, 2)
O.SetLabelShown(lamp, true)
O.SetLabelScale(lamp, 2)
O.SetLabelPosition(lamp, {7, 8})
check("GetLabelBounds", table.concat(O.GetLabelBounds(lamp), ","), "7,8,7,8")
O.SetLabel(lamp, "")
check("GetLabelTextLength", O.GetLabelTextLength(lamp), 0)
check("GetLabelTextWidth", O.GetLabelTextWidth(lamp), 0)
check("GetLabelFontHeight", O.GetLabelFontHeight(lamp), 0)
check("GetLabelLineCount", O.GetLabelLineCount(lamp), 0)
check("GetLabelUTF8Text", O.GetLabelUTF8Text(lamp), "")
check("IsPickable", O.IsPickable(lamp), true)
O.SetTransformParticles(lamp, false)
check("TransformParticles", O.GetTransformParticles(lamp), false)
O.SetEmitterTarget(lamp, "smoke", desk, desk)
check("HasParticleType", O.HasParticleType(lamp, "spark"), false)
O.SetEmitterParticleType(lamp, "smoke", desk, "spark")
O.SetEmitterRunning(lamp, "smoke", true)
O.SetEmitterPPS(lamp, "smoke", 4)
O.EmitParticles(lamp, "smoke", 2)
O.EmitParticlesTo(lamp, "smoke", desk, {1, 2}, 2)
O.SetParticleTypeParamNumber(lamp, "spark", "Speed", 1)
O.SetParticleTypeParamPoint(lamp, "spark", "Gravity", {0, 1})
O.SetParticleTypeParamColor(lamp, "spark", "Color", {1, 1, 1})
O.SetNoSceneClip(lamp, true)
check("NoSceneClip", O.GetNoSceneClip(lamp), true)
O.SetGraphicSlotPosition(lamp, 0, 2)
O.SetGraphicSlotPosition(lamp, 2, 0)
O.UnloadGraphics(lamp)
O.LoadGraphics(lamp, 0)
O.SetObjectLoading(lamp, 1)
check("ObjectLoading", O.GetObjectLoading(lamp), 1)
check("GetCachedLoaded", type(O.GetCachedLoaded(lamp)), "boolean")
check("IsLoaded", O.IsLoaded(lamp), true)
check("BytesToLoad", O.BytesToLoad(lamp), 0)
O.SetNonHintable(lamp, true)
check("NonHintable", O.GetNonHintable(lamp), true)
O.SetHintTarget(lamp, true)
check("HintTarget", O.GetHintTarget(lamp), true)
O.SetFadeSpeed(lamp, 4)
check("FadeSpeed", O.GetFadeSpeed(lamp), 4)
check("GetActivated", O.GetActivated(lamp), false)
check("GetCachedGlobalTranslation", tostring(O.GetCachedGlobalTranslation(lamp)), "10;20")
)");
    // An empty fault text means every check in the script matched.
    EXPECT_EQ(faults, "");
    EXPECT_THAT(Unreached("Object"), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
    // The setters called on Lamp leave it marked as changed.
    EXPECT_TRUE(lamp->IsChanged());
}

// SetLabel takes a translation key followed by optional format arguments, which are stored as
// properties on Lamp's Label.
TEST_F(ObjectSceneTablesTest, SetLabelKeysAndFormatArguments) {
    // An empty key is stored as "#", not as an empty string.
    Run("O.SetLabel(lamp, '')");
    EXPECT_EQ(LampLabel()->GetKey(), "#");
    // Resetting the flag makes the IsChanged check below prove that the keyed call itself marks
    // Lamp changed.
    lamp->ClearChanged();
    // Arguments after the key become the label's format properties in order. The number 1 is kept
    // as 1.0 and the string as a string, while the boolean true is stored as a null property
    // rather than a boolean.
    Run("O.SetLabel(lamp, '[t]Greeting', 1, 'two', true)");
    EXPECT_EQ(LampLabel()->GetKey(), "[t]Greeting");
    const auto& arguments = LampLabel()->Properties.Entries();
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0].GetType(), PROPERTY_NUMBER);
    EXPECT_EQ(arguments[0].GetNumber(), 1.0);
    EXPECT_EQ(arguments[1].GetType(), PROPERTY_STRING);
    EXPECT_EQ(arguments[1].GetString(), "two");
    EXPECT_EQ(arguments[2].GetType(), PROPERTY_NULL);
    EXPECT_TRUE(lamp->IsChanged());
    // A new call drops the old arguments.
    Run("O.SetLabel(lamp, '[t]Other')");
    EXPECT_TRUE(LampLabel()->Properties.Empty());
    // An object without a label ignores the call.
    Run("O.SetLabel(desk, '[t]Greeting', 1)");
    // Neither a warning nor a fatal is logged for it.
    EXPECT_THAT(Warnings(), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
    // A missing key, a nil key followed by an argument, and a number as key are each fatal.
    // FatalsAfter(before) takes only entries added by this call, and ElementsAre requires exactly
    // one.
    for (const char* call : {"O.SetLabel(lamp)", "O.SetLabel(lamp, nil, 1)", "O.SetLabel(lamp, 5)"}) {
        const size_t before = Fatals().size();
        Run(call);
        EXPECT_THAT(FatalsAfter(before), ElementsAre(HasSubstr(
                                  "Could not create format string, first argument must be translation key")))
            << call;
    }
}

// Passing a scene where an object parameter is expected, or an object where a scene is expected,
// logs a fatal naming the argument position. The expected text is the same for every row.
TEST_F(ObjectSceneTablesTest, ObjectAndSceneArgumentsOfAnotherClassAreFatal) {
    const struct {
        const char* call;
        const char* fatal;
    } cases[] = {
        {"O.SetParentObject(desk, room)", "Argument 2 is Scriptable, but not type Object"},
        {"O.SetWindowedScene(desk, lamp)", "Argument 2 is Scriptable, but not type Object"},
        {"O.SetExternalFrames(lamp, 'glow', room, 'idle')", "Argument 3 is Scriptable, but not type Object"},
        {"S.EnterLocation(room, desk)", "Argument 2 is Scriptable, but not type Object"},
        {"S.SetInterface(room, lamp)", "Argument 2 is Scriptable, but not type Object"},
    };
    // Before is taken per case, so each call is matched only against the fatals it added itself.
    for (const auto& c : cases) {
        const size_t before = Fatals().size();
        Run(c.call);
        EXPECT_THAT(FatalsAfter(before), Contains(HasSubstr(c.fatal))) << c.call;
    }
    // The rejected SetParentObject(desk, room) left Desk without a parent.
    EXPECT_EQ(desk->GetParentObject(), nullptr);
    // The Game is the root scene and passes as a scene.
    const size_t before = Fatals().size();
    // Game passes the check for a scene parameter, so the call logs no fatal and Desk's windowed
    // scene becomes the game seen as a Scene pointer.
    Run("O.SetWindowedScene(desk, Game)");
    EXPECT_THAT(FatalsAfter(before), IsEmpty());
    EXPECT_EQ(desk->GetWindowedScene(), static_cast<Scene*>(game));
}

// A first argument of the wrong class is a warning, not a fatal. The function returns nil and logs
// two lines: the class message, then an indented line naming the called function.
TEST_F(ObjectSceneTablesTest, ThisOfAnotherClassWarnsAndGivesNil) {
    const struct {
        const char* call;
        const char* warning;
        const char* function;
    } cases[] = {
        {"O.GetShown(room)", "Argument 1 is not of class Object", "GetShown"},
        {"O.Hide(Game)", "Argument 1 is not of class Object", "Hide"},
        {"O.SetLabel(room, 'key')", "Argument 1 is not of class Object", "SetLabel"},
        {"S.GetObjectCount(lamp)", "Argument 1 is not of class Scene", "GetObjectCount"},
        {"S.Deactivate(desk)", "Argument 1 is not of class Scene", "Deactivate"},
    };
    for (const auto& c : cases) {
        // The log is cleared per case, so ElementsAre sees exactly this call's two warning lines.
        log.Clear();
        EXPECT_EQ(Eval(c.call), "nil") << c.call;
        EXPECT_THAT(Warnings(), ElementsAre(HasSubstr(c.warning), "    in call to function " + std::string(c.function)))
            << c.call;
    }
    // S.Deactivate(desk) changed nothing, so Room is still active.
    EXPECT_TRUE(room->GetActive());
    // None of the wrong-class calls escalated to a fatal.
    EXPECT_THAT(Fatals(), IsEmpty());
    // The Game is a scene: Scene functions work on it.
    EXPECT_EQ(Eval("S.GetSceneCount(Game)"), "1");
}

// Same pattern as the Object smoke test, for every Scene function, on Room and Inner.
// GetObjectByName is case sensitive, so "lamp" finds nothing until the IgnoreCase variant.
// GetObjectAt(room, 20, 30) lies inside Lamp's 100 by 50 rectangle at {10, 20}, while {900, 700}
// hits nothing.
TEST_F(ObjectSceneTablesTest, SceneSmokeScriptReachesEveryFunction) {
    // GetNthObject and GetNthScene count from 0 and give nil past the end, while GetObjectIndex
    // gives -1 for a missing name. GetLastVisited and GetEstimatedImagesSize are compared as
    // strings, and the visited value must differ from its initial text once EnterLocation has run.
    // S.Objects returns no values, with or without arguments.
    const std::string faults = Check(R"(
check("GetObjectByName", S.GetObjectByName(room, "Lamp"), lamp)
check("GetObjectByName missing", S.GetObjectByName(room, "lamp"), nil)
check("GetObjectByNameIgnoreCase", S.GetObjectByNameIgnoreCase(room, "lamp"), lamp)
check("GetObject", S.GetObject(room, "Lamp"), lamp)
check("GetObjectIndex", S.GetObjectIndex(room, "Desk"), 1)
check("GetObjectIndex missing", S.GetObjectIndex(room, "Chair"), -1)
check("GetObjectAt", S.GetObjectAt(room, 20, 30), lamp)
check("GetObjectAtPoint", S.GetObjectAtPoint(room, {20, 30}), lamp)
check("GetObjectAtPoint empty", S.GetObjectAtPoint(room, {900, 700}), nil)
check("GetNthObject", S.GetNthObject(room, 0), lamp)
check("GetNthObject out of range", S.GetNthObject(room, 5), nil)
check("GetObjectCount", S.GetObjectCount(room), 2)
check("GetSceneByName", S.GetSceneByName(room, "Inner"), inner)
check("GetSceneByName parent", S.GetSceneByName(inner, ".."), room)
check("GetNthScene", S.GetNthScene(room, 0), inner)
check("GetSceneCount", S.GetSceneCount(room), 1)
S.Deactivate(inner)
check("Deactivate", S.GetActive(inner), false)
S.Activate(inner)
check("Activate", S.GetActive(inner), true)
check("GetWasActivated", S.GetWasActivated(inner), true)
check("GetLastVisited before entry", S.GetLastVisited(inner), string.rep("1", 64))
S.EnterLocation(inner, nil)
check("GetLastVisited after entry", S.GetLastVisited(inner) ~= string.rep("1", 64), true)
S.ExitLocation(inner, room)
check("ExitLocation", S.GetVisited(inner), true)
S.SetVisited(inner, false)
check("SetVisited", S.GetVisited(inner), false)
S.Load(inner, 1)
check("GetLoaded", S.GetLoaded(inner), true)
S.LoadGraphics(inner, 1, true)
check("GetLoadedGraphics", S.GetLoadedGraphics(inner), true)
check("GetEstimatedImagesSize", S.GetEstimatedImagesSize(inner), string.rep("0", 64))
S.WaitForSceneLoad(inner)
S.UnloadGraphics(inner)
S.Unload(inner)
S.SetInterface(room, inner)
check("Interface", S.GetInterface(room), inner)
check("GetParentScene", S.GetParentScene(inner), room)
S.DrawSceneToCacheTexture(inner, 1)
S.SetSize(inner, {300, 150})
check("Size", tostring(S.GetSize(inner)), "300;150")
check("GetSceneBoundsOnScreen", #S.GetSceneBoundsOnScreen(inner), 4)
check("GetScreenRectCache", table.concat(S.GetScreenRectCache(inner), ","), "0,0,0,0")
S.SetClipToSize(inner, false)
check("ClipToSize", S.GetClipToSize(inner), false)
S.SetDrawSelf(inner, true)
check("DrawSelf", S.GetDrawSelf(inner), true)
S.SetSceneCacheColor(inner, {0.5, 0.5, 0.5})
check("SceneCacheColor", table.concat(S.GetSceneCacheColor(inner), ","), "0.5,0.5,0.5,1")
check("GetLocalMousePos", tostring(S.GetLocalMousePos(inner)), "0;0")
S.SetCleanParticlesOnDeactivate(inner, false)
check("CleanParticlesOnDeactivate", S.GetCleanParticlesOnDeactivate(inner), false)
check("GetMusic unset", S.GetMusic(inner), "")
S.SetMusic(inner, "theme")
check("Music", S.GetMusic(inner), "theme")
S.SetPaused(inner, 2)
check("Paused", S.GetPaused(inner), 2)
S.SetLoadingBehavior(inner, 1)
check("LoadingBehavior", S.GetLoadingBehavior(inner), 1)
S.SetSaveBehavior(inner, 1)
check("SaveBehavior", S.GetSaveBehavior(inner), 1)
check("GetVariantFlag", S.GetVariantFlag(inner), 0)
check("Objects gives no value", select("#", S.Objects(room, 1, 2)), 0)
local a, b = S.Objects()
check("Objects", a == nil and b == nil, true)
)");
    // An empty fault text means every Scene check matched.
    EXPECT_EQ(faults, "");
    // Every function in the Scene table was called at least once by the script.
    EXPECT_THAT(Unreached("Scene"), IsEmpty());
    EXPECT_THAT(Fatals(), IsEmpty());
}

} // namespace
} // namespace ZYL::Testing

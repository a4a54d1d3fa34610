// The script table Object: functions that work on one object and on its effects, sequence,
// animations, label and particles.
#include "Engine/Game/Script/ScriptEntityClasses.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/Label.h"

namespace ZYL {

namespace {

// Gives the current animation only when the object's animation slot holds an AnimationList. An
// empty slot or any other drawable in it gives nullptr, so every caller must test the result.
Animation* CurrentAnimation(const Object& self) {
    const auto* list = dynamic_cast<const AnimationList*>(self.GetAnimationSlot());
    return list ? list->GetCurrentAnimation() : nullptr;
}

// The current animation's start, stop or restart; nothing without one.
template <void (Animation::*Step)()> void StepCurrentAnimation(Object& self) {
    // The step is a pointer to member fixed at compile time, so each instantiation is an ordinary
    // function taking only the object, and the table binds it like the plain members. The object
    // is marked dirty only after a step has actually run.
    if (Animation* animation = CurrentAnimation(self)) {
        (animation->*Step)();
        self.SetDirty();
    }
}

// Works the same way as CurrentAnimation: the result is null when the label slot is empty or holds
// something other than a Label.
Label* LabelOf(const Object& self) {
    return dynamic_cast<Label*>(self.GetLabelSlot());
}

// SetLabel(this, key, ...): the label's key and a new list of format arguments. Tests no count.
int SetLabel(lua_State* state) {
    // Every return path below calls LeaveScriptFunction before pushing nil. The failed-this path
    // passes the function name, and the others pass nullptr.
    ScriptState::EnterScriptFunction(state);
    // GetThis is given FindEntityByPath to resolve argument 1, and the result is then cast to
    // Object. A failure at either step gives null, and the call returns nil.
    Object* self = Binding::AsThis<Object>(state, ScriptState::GetThis(state, 1, FindEntityByPath));
    if (!self) {
        ScriptState::LeaveScriptFunction("SetLabel");
        lua_pushnil(state);
        return 1;
    }
    // lua_type does not convert, so only a real string passes here. A call such as SetLabel(obj,
    // 5) is logged as an error and returns nil without touching the label.
    if (lua_type(state, 2) != LUA_TSTRING) {
        LogScriptError(state, "Could not create format string, first argument must be translation key");
        ScriptState::LeaveScriptFunction(nullptr);
        lua_pushnil(state);
        return 1;
    }
    const String key = ScriptState::GetString(state, 2);
    // An empty key does not go through SetKeyAndArguments. The object's label key is set to "#",
    // and every extra argument is ignored.
    if (key.empty()) {
        self->SetLabelKey("#");
    } else {
        PropertyList arguments;
        // Each stack slot from 3 to the top becomes one property, in order. For example,
        // SetLabel(obj, "k", 2, "x", true) builds the list [2.0, "x", empty], so positions stay
        // aligned with the script call.
        for (int index = 3; index <= lua_gettop(state); ++index) {
            switch (lua_type(state, index)) {
            case LUA_TNUMBER:
                arguments.Append(Property(static_cast<double>(lua_tonumber(state, index))));
                break;
            case LUA_TSTRING:
                arguments.Append(Property(ScriptState::GetString(state, index)));
                break;
            // Booleans, nil, tables and all other types become a default-constructed Property
            // instead of being dropped, since dropping one would shift every later argument.
            default:
                arguments.Append(Property());
                break;
            }
        }
        // Without a Label in the slot, the key and arguments are built and then discarded, and the
        // call still returns nil.
        if (Label* label = LabelOf(*self)) {
            label->SetKeyAndArguments(key.c_str(), arguments);
            // The label is flagged for layout after its inputs change. GetLabelLineCount below
            // checks this flag and lays the label out again before counting lines.
            label->MarkForLayout();
            self->SetDirty();
        }
    }
    ScriptState::LeaveScriptFunction(nullptr);
    // Nil is the single result on every path, so a script cannot tell from the return value
    // whether the label changed.
    lua_pushnil(state);
    return 1;
}

// Each entry pairs a script-visible name with a callable. Bind wraps either a member function or a
// captureless lambda, and the unary plus turns each lambda into a plain function pointer. The
// lambdas mostly adapt a Point or an int to the separate float parameters of the Object methods.
// SetLabel at the end takes the raw lua_State and handles the stack itself.
constexpr ScriptFunction ObjectFunctions[] = {
    Bind<"IsInside", +[](Object& self, Point point) {
        // The test uses an identity matrix as the transform and false as the second argument, so
        // the script's point is passed to IsInside as given.
        return self.IsInside(Matrix3::Identity(), false, point.x, point.y);
    }>(),
    Bind<"Hide", &Object::Hide>(),
    Bind<"Show", &Object::Show>(),
    Bind<"StartEffect", &Object::StartEffect>(),
    Bind<"StopEffect", &Object::StopEffect>(),
    Bind<"IsEffectStarted", &Object::IsEffectStarted>(),
    Bind<"SetEffectParam", &Object::SetEffectParam>(),
    Bind<"GetEffectParam", &Object::GetEffectParam>(),
    Bind<"PauseEffect", &Object::PauseEffect>(),
    Bind<"UnpauseEffect", &Object::UnpauseEffect>(),
    Bind<"IsEffectPaused", &Object::IsEffectPaused>(),
    Bind<"EnsureEffect", &Object::EnsureEffect>(),
    Bind<"GetCurrentSequence", +[](Object& self) -> const char* {
        // Gives nullptr when no sequence is current, otherwise the current sequence's Name.
        const Sequence* current = self.GetCurrentSequence();
        return current ? current->Name : nullptr;
    }>(),
    Bind<"StartSequence", &Object::StartSequence>(),
    Bind<"RestartSequence", &Object::RestartSequence>(),
    Bind<"StopSequence", &Object::StopSequence>(),
    Bind<"IsSequenceStarted", +[](Object& self) { return self.GetCurrentSequenceIndex() >= 0; }>(),
    Bind<"AdvanceSequence", &Object::AdvanceSequence>(),
    Bind<"GetCurrentSequencePointType", &Object::GetCurrentSequencePointType>(),
    Bind<"SetPickingType", &Object::SetPickingType>(),
    Bind<"GetPickingType", &Object::GetPickingType>(),
    Bind<"SetShown", &Object::SetShown>(),
    Bind<"GetShown", &Object::GetShown>(),
    Bind<"GetLocked", &Object::GetLocked>(),
    Bind<"SetLocked", &Object::SetLocked>(),
    Bind<"SetCursor", &Object::SetCursor>(),
    Bind<"GetCursor", +[](Object& self) { return SymbolText(self.GetCursor()); }>(),
    Bind<"SetAlpha", &Object::SetAlpha>(),
    Bind<"GetAlpha", &Object::GetAlpha>(),
    Bind<"GetDrawingOrder", &Object::GetDrawingOrder>(),
    Bind<"SetDrawingOrder", &Object::SetDrawingOrder>(),
    Bind<"GetTotalAlpha", &Object::GetTotalAlpha>(),
    Bind<"SetGroupName", &Object::SetGroupName>(),
    Bind<"GetGroupName", +[](Object& self) { return SymbolText(self.GetGroupName()); }>(),
    Bind<"SetPause", &Object::SetPause>(),
    Bind<"GetPause", &Object::GetPause>(),
    Bind<"GetLocalMousePos", &Object::GetLocalMousePos>(),
    Bind<"SetFocusable", &Object::SetFocusable>(),
    Bind<"GetFocusable", &Object::GetFocusable>(),
    Bind<"GetHasKeyboardFocus", &Object::GetHasKeyboardFocus>(),
    Bind<"GetShapeType", &Object::GetShapeType>(),
    Bind<"SetShapeType", &Object::SetShapeType>(),
    Bind<"GetShapeArea", &Object::GetShapeArea>(),
    Bind<"GetRandomPointInside", &Object::GetRandomPointInside>(),
    Bind<"TracePolygon", +[](Object& self, Point from, Point to) {
        // hit starts at (0, 0), so a trace that does not write it reports the origin. Any return
        // value of TracePolygon is ignored, so the script gets only the point.
        Point hit{};
        self.TracePolygon(from, to, hit);
        return hit;
    }>(),
    Bind<"GetPolygonPointCount", &Object::GetPolygonPointCount>(),
    Bind<"GetPolygonPoint", &Object::GetPolygonPoint>(),
    Bind<"GetDocking", &Object::GetDocking>(),
    Bind<"SetDocking", &Object::SetDocking>(),
    Bind<"SetSize", +[](Object& self, Point size) { self.SetSize(size.x, size.y); }>(),
    Bind<"GetSize", &Object::GetSize>(),
    Bind<"GetBoundsInLocal", &Object::GetBoundsInLocal>(),
    Bind<"GetPosition", &Object::GetPosition>(),
    Bind<"SetPosition", +[](Object& self, Point position) { self.SetPosition(position.x, position.y); }>(),
    Bind<"MovePosition", +[](Object& self, float dx, float dy) { self.MovePosition(dx, dy); }>(),
    Bind<"GetAbsolutePosition", &Object::GetAbsolutePosition>(),
    Bind<"SetAbsolutePosition",
         +[](Object& self, Point position) { self.SetAbsolutePosition(position.x, position.y); }>(),
    Bind<"GetRotation", &Object::GetRotation>(),
    Bind<"SetRotation", &Object::SetRotation>(),
    Bind<"GetScale", &Object::GetScale>(),
    Bind<"SetScale", +[](Object& self, Point scale) { self.SetScale(scale.x, scale.y); }>(),
    Bind<"GetPivot", &Object::GetPivot>(),
    Bind<"SetPivot", +[](Object& self, Point pivot) { self.SetPivot(pivot.x, pivot.y); }>(),
    Bind<"GetUVOffset", &Object::GetUVOffset>(),
    Bind<"SetUVOffset", +[](Object& self, Point offset) { self.SetUVOffset(offset.x, offset.y); }>(),
    Bind<"GetClipBounds", &Object::GetClipBounds>(),
    Bind<"SetClipBounds", &Object::SetClipBounds>(),
    Bind<"GetClip", &Object::GetClip>(),
    Bind<"SetClip", &Object::SetClip>(),
    Bind<"TransformFromLocal", &Object::TransformFromLocal>(),
    Bind<"GetParentScene", &Object::GetParentScene>(),
    Bind<"GetSibling", &Object::GetSibling>(),
    Bind<"GetObject", &Object::GetObject>(),
    Bind<"SetWindowedScene", &Object::SetWindowedScene>(),
    Bind<"GetWindowedScene", &Object::GetWindowedScene>(),
    Bind<"SetParentObject", +[](Object& self, Object* parent) { self.SetParentObject(parent); }>(),
    Bind<"GetParentObject", &Object::GetParentObject>(),
    Bind<"GetChildObjects", &Object::GetChildObjects>(),
    Bind<"SetBlendingMode", &Object::SetBlendingMode>(),
    Bind<"GetBlendingMode", &Object::GetBlendingMode>(),
    Bind<"GetBlendingColor", &Object::GetBlendingColor>(),
    Bind<"SetBlendingColor", &Object::SetBlendingColor>(),
    Bind<"SetCurrentAnimation", &Object::SetCurrentAnimation>(),
    Bind<"GetCurrentAnimationName", &Object::GetCurrentAnimationName>(),
    Bind<"HasAnimation", &Object::HasAnimation>(),
    Bind<"SetAnimationSpeed", &Object::SetAnimationSpeed>(),
    Bind<"SetAnimationFrame", +[](Object& self, const char* name, int frame) {
        // Scripts pass a whole frame number, which is converted to float for SetAnimationFrame, so
        // a fractional frame cannot be set through this entry.
        self.SetAnimationFrame(name, static_cast<float>(frame));
    }>(),
    Bind<"GetAnimationFrame", &Object::GetAnimationFrame>(),
    Bind<"GetAnimationFramesCount", &Object::GetAnimationFramesCount>(),
    Bind<"StartAnimation", &StepCurrentAnimation<&Animation::Play>>(),
    Bind<"StopAnimation", &StepCurrentAnimation<&Animation::Stop>>(),
    Bind<"RestartAnimation", &StepCurrentAnimation<&Animation::Restart>>(),
    Bind<"SetExternalFrames", &Object::SetExternalFrames>(),
    Bind<"SetInternalFrames", &Object::SetInternalFrames>(),
    Bind<"GetFrameBounds", &Object::GetFrameBounds>(),
    Bind<"SetFramePosition", +[](Object& self, const char* name, int frame, Point position) {
        self.SetFramePosition(name, frame, position.x, position.y);
    }>(),
    Bind<"SetFrameScale", +[](Object& self, const char* name, int frame, Point scale) {
        self.SetFrameScale(name, frame, scale.x, scale.y);
    }>(),
    Bind<"DrawFrame", +[](Object& self, const char* name, int frame, Point position, float alpha, int blend) {
        self.DrawFrame(name, frame, position.x, position.y, alpha, blend);
    }>(),
    Bind<"DrawFrameTransformed", &Object::DrawFrameTransformed>(),
    Bind<"DrawObjectImmediate", &Object::DrawObjectImmediate>(),
    Bind<"DrawFrameTinted", +[](Object& self, const char* name, int frame, Point position, float alpha, int blend,
                                Color tint) {
        self.DrawFrameTinted(name, frame, position.x, position.y, alpha, blend, tint);
    }>(),
    Bind<"LoadAnimation", &Object::LoadAnimation>(),
    Bind<"LoadParticleSystem", &Object::LoadParticleSystem>(),
    Bind<"UnloadAnimation", &Object::UnloadAnimation>(),
    Bind<"UnloadParticleSystem", +[](Object& self) {
        // Only the graphic of type ParticlesList is unloaded. An object without one is skipped
        // without error.
        if (Graphic* particles = self.GetGraphic(GraphicTypes::ParticlesList)) particles->UnloadGraphics();
    }>(),
    Bind<"IsAnimationLoaded", &Object::IsAnimationLoaded>(),
    Bind<"GetAnimationCount", &Object::GetAnimationCount>(),
    Bind<"SetLabelColor", &Object::SetLabelColor>(),
    Bind<"SetLabelAlign", &Object::SetLabelAlign>(),
    Bind<"SetLabelShown", &Object::SetLabelShown>(),
    Bind<"SetLabelScale", &Object::SetLabelScale>(),
    Bind<"SetLabelPosition", +[](Object& self, Point position) { self.SetLabelPosition(position.x, position.y); }>(),
    Bind<"GetLabelBounds", &Object::GetLabelBounds>(),
    Bind<"GetLabelTextLength", +[](Object& self) {
        // The length is the size of whatever GetText returns, narrowed to int. It is 0 when there
        // is no Label.
        const Label* label = LabelOf(self);
        return label ? static_cast<int>(label->GetText().size()) : 0;
    }>(),
    Bind<"GetLabelTextWidth", &Object::GetLabelTextWidth>(),
    Bind<"GetLabelFontHeight", +[](Object& self) {
        const Label* label = LabelOf(self);
        // Either the label or its font resource may be missing, and each of these cases reports a
        // line height of 0.0.
        const Resource::Font* font = label ? label->GetFontResource() : nullptr;
        return font ? font->GetLineHeight() : 0.0f;
    }>(),
    Bind<"GetLabelLineCount", +[](Object& self) {
        Label* label = LabelOf(self);
        if (!label) return 0;
        // Layout runs on demand, so the count reflects changes made since the last layout, such as
        // a SetLabel call, which marks the label. This is why the lambda holds a non-const Label.
        if (label->NeedsLayout()) label->Layout();
        return static_cast<int>(label->GetLines().size());
    }>(),
    Bind<"GetLabelUTF8Text", &Object::GetLabelUTF8Text>(),
    Bind<"IsPickable", &Object::IsPickable>(),
    Bind<"SetTransformParticles", &Object::SetTransformParticles>(),
    Bind<"GetTransformParticles", &Object::GetTransformParticles>(),
    Bind<"SetEmitterTarget", &Object::SetEmitterTarget>(),
    Bind<"HasParticleType", &Object::HasParticleType>(),
    Bind<"SetEmitterParticleType", &Object::SetEmitterParticleType>(),
    Bind<"SetEmitterRunning", &Object::SetEmitterRunning>(),
    Bind<"SetEmitterPPS", &Object::SetEmitterPPS>(),
    Bind<"EmitParticles", &Object::EmitParticles>(),
    Bind<"EmitParticlesTo", +[](Object& self, const char* emitter, Scriptable* target, Point position, int count) {
        self.EmitParticlesTo(emitter, target, count, position.x, position.y);
    }>(),
    Bind<"SetParticleTypeParamNumber", &Object::SetParticleTypeParamNumber>(),
    Bind<"SetParticleTypeParamPoint", &Object::SetParticleTypeParamPoint>(),
    Bind<"SetParticleTypeParamColor", &Object::SetParticleTypeParamColor>(),
    Bind<"SetNoSceneClip", &Object::SetNoSceneClip>(),
    Bind<"GetNoSceneClip", &Object::GetNoSceneClip>(),
    Bind<"SetGraphicSlotPosition", &Object::SetGraphicSlotPosition>(),
    Bind<"UnloadGraphics", &Object::UnloadGraphics>(),
    Bind<"LoadGraphics", &Object::LoadGraphics>(),
    Bind<"SetObjectLoading", &Object::SetObjectLoading>(),
    Bind<"GetObjectLoading", &Object::GetObjectLoading>(),
    Bind<"GetCachedLoaded", &Object::GetCachedLoaded>(),
    Bind<"IsLoaded", &Object::IsLoaded>(),
    Bind<"BytesToLoad", &Object::BytesToLoad>(),
    Bind<"SetNonHintable", &Object::SetNonHintable>(),
    Bind<"GetNonHintable", &Object::GetNonHintable>(),
    Bind<"SetHintTarget", &Object::SetHintTarget>(),
    Bind<"GetHintTarget", &Object::GetHintTarget>(),
    Bind<"SetFadeSpeed", &Object::SetFadeSpeed>(),
    Bind<"GetFadeSpeed", &Object::GetFadeSpeed>(),
    Bind<"GetActivated", &Object::GetActivated>(),
    Bind<"GetCachedGlobalTranslation", &Object::GetCachedGlobalTranslation>(),
    {"SetLabel", SetLabel},
};

} // namespace

// The span views a namespace-scope constexpr array with static lifetime, so callers may keep it
// for as long as they need.
std::span<const ScriptFunction> ObjectScriptFunctions() {
    return ObjectFunctions;
}

} // namespace ZYL

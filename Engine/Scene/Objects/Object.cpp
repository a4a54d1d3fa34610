// Object: fields, transform, state changes with their events, the per-frame update, fading and docking.
#include "Engine/Scene/Objects/Object.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Objects/ObjectDrawables.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <algorithm>

namespace ZYL {

namespace {

// The object registered as "/" counts only when its type tag is a scene tag; otherwise null.
Scene* RootScene() {
    Scriptable* root = FindScriptable("/");
    return root && IsSceneTag(root->GetTypeTag()) ? static_cast<Scene*>(root) : nullptr;
}

} // namespace

// GroupName starts as the interned empty string, which CheckGroup treats as having no group.
Object::Object() : Cursor(InternString("default_cursor")), GroupName(InternString("")) {}

// Drawables first, then effects, then sequences; the Scriptable part last.
Object::~Object() {
    for (auto& graphic : GraphicSlot)
        graphic.reset();
    Effects.clear();
    Sequences.clear();
}

// The scene's path and the name are joined with no separator added here; an object with no scene
// yields just its name.
String Object::GetPath() const {
    String path = ParentScene ? ParentScene->GetPath() : String();
    path += Name;
    return path;
}

// A registered path, when present, is preferred over the path built from the scene chain.
String Object::PathForMessages() const {
    return GetRegisteredPath() ? *GetRegisteredPath() : GetPath();
}

// --- Transform and geometry ------------------------------------------------------------------------

void Object::SetTransformation(const Transformation& transformation) {
    TransformationValue = transformation;
    Changed = true;
}

void Object::SetPosition(float x, float y) {
    TransformationValue.Translation = {x, y};
    Changed = true;
}

void Object::MovePosition(float dx, float dy) {
    TransformationValue.Translation.x += dx;
    TransformationValue.Translation.y += dy;
    Changed = true;
}

// Only the direct parent's translation is added; its rotation, its scale and any grandparent are
// ignored. A parent at (10, 5) with a local position of (2, 3) gives (12, 8).
Point Object::GetAbsolutePosition() const {
    Point position = TransformationValue.Translation;
    if (ParentObject) {
        position.x += ParentObject->TransformationValue.Translation.x;
        position.y += ParentObject->TransformationValue.Translation.y;
    }
    return position;
}

// Inverse of GetAbsolutePosition: absolute (12, 8) under a parent at (10, 5) stores (2, 3).
void Object::SetAbsolutePosition(float x, float y) {
    if (ParentObject) {
        x -= ParentObject->TransformationValue.Translation.x;
        y -= ParentObject->TransformationValue.Translation.y;
    }
    SetPosition(x, y);
}

// Applies this object's local matrix and then at most the direct parent's, so deeper ancestors are
// not included.
Point Object::TransformFromLocal(Point point) const {
    Point result = GetLocalMatrix().TransformPoint(point);
    if (ParentObject) result = ParentObject->GetLocalMatrix().TransformPoint(result);
    return result;
}

void Object::SetRotation(float radians) {
    TransformationValue.Rotation = radians;
    Changed = true;
}

void Object::SetScale(float x, float y) {
    TransformationValue.Scale = {x, y};
    Changed = true;
}

void Object::SetPivot(float x, float y) {
    TransformationValue.Pivot = {x, y};
    Changed = true;
}

void Object::SetUVOffset(float x, float y) {
    Modifications.UVOffset = {x, y};
    Changed = true;
}

void Object::SetClipBounds(const Rect& bounds) {
    Modifications.ClipBounds = bounds;
    Changed = true;
}

void Object::SetClip(bool clip) {
    Modifications.Clip = clip;
    Changed = true;
}

void Object::SetSize(float width, float height) {
    Size = {width, height};
    Changed = true;
}

// The scene recomputes whether it has docked children, which it needs whenever any object's
// docking bits change, including to 0.
void Object::SetDocking(int32_t bits) {
    Docking = bits;
    if (ParentScene) ParentScene->UpdateHasDockedChildren();
    Changed = true;
}

// An unchanged order returns at once; a new order marks the scene's drawing order dirty instead of
// setting Changed.
void Object::SetDrawingOrder(int32_t order) {
    if (order == DrawingOrder) return;
    DrawingOrder = order;
    if (ParentScene) ParentScene->MarkDrawingOrderDirty();
}

// Both the position and the slot must lie in [0, GRAPHIC_SLOT_COUNT); otherwise the map is left
// untouched and a warning is logged.
void Object::SetGraphicSlotPosition(int32_t position, int32_t slot) {
    if (position < 0 || position >= GRAPHIC_SLOT_COUNT || slot < 0 || slot >= GRAPHIC_SLOT_COUNT) {
        LogWarning("Graphic slot position %i or slot %i out of range in [%s]", position, slot,
                   GetPath().c_str());
        return;
    }
    GraphicSlotMap[position] = slot;
    Changed = true;
}

// --- Plain setters ---------------------------------------------------------------------------------

void Object::SetCursor(const char* name) {
    // A null name is stored as the interned empty string.
    Cursor = InternString(name ? name : "");
    Changed = true;
}

void Object::SetAlpha(float alpha) {
    Alpha = alpha;
    Changed = true;
}

void Object::SetGroupName(const char* name) {
    GroupName = InternString(name ? name : "");
    Changed = true;
}

void Object::SetPause(int32_t bits) {
    Pause = bits;
    Changed = true;
}

void Object::SetFocusable(bool focusable) {
    Focusable = focusable;
    Changed = true;
}

void Object::SetPickingType(int32_t type) {
    Picking = type;
    Changed = true;
}

void Object::SetShapeType(int32_t type) {
    ShapeType = type;
    Changed = true;
}

void Object::SetShape(const Polygon& shape) {
    Shape = shape;
    Changed = true;
}

void Object::SetBlendingMode(int32_t mode) {
    BlendingMode = mode;
    Changed = true;
}

void Object::SetBlendingColor(const Color& color) {
    BlendingColor = color;
    Changed = true;
}

void Object::SetTransformParticles(bool transform) {
    TransformParticles = transform;
    Changed = true;
}

void Object::SetNoSceneClip(bool noClip) {
    NoSceneClip = noClip;
    Changed = true;
}

void Object::SetObjectLoading(int32_t behavior) {
    ObjectLoading = behavior;
    Changed = true;
}

void Object::SetNonHintable(bool value) {
    NonHintable = value;
    Changed = true;
}

void Object::SetHintTarget(bool value) {
    HintTarget = value;
    Changed = true;
}

void Object::SetFadeSpeed(float speed) {
    FadeSpeed = speed;
    Changed = true;
}

// FadeAlpha is left as it is, so FadeStep moves on from the current alpha toward the target.
void Object::FadeTo(float target, bool hideAfterFade) {
    DestFade = target;
    HideAfterFade = hideAfterFade;
    Fading = true;
    Changed = true;
}

void Object::SetWindowedScene(Scene* scene) {
    WindowedScene = scene;
    Changed = true;
}

// A parent whose ParentObject chain reaches this object is refused, leaving the old parent and
// returning false; a null parent is always accepted.
bool Object::SetParentObject(Object* parent) {
    if (parent && ChainReaches<Object>(parent, this, [](const Object* o) { return o->ParentObject; })) {
        LogWarning("Parent object `%s` of `%s` refused: the chain of parents would lead back to it",
                   parent->GetPath().c_str(), GetPath().c_str());
        return false;
    }
    ParentObject = parent;
    Changed = true;
    return true;
}

// --- State -----------------------------------------------------------------------------------------

void Object::SetShown(bool shown) {
    // The Show or Hide handler runs before Shown changes, so handlers still see the old state;
    // objects that load when shown load or unload their graphics here.
    if (shown == Shown) return;
    if (shown) {
        CallEventIfPresent("Show", Property());
        if (ObjectLoading == ObjectLoadingBehavior::WhenShown) LoadGraphics(2);
    } else {
        CallEventIfPresent("Hide", Property());
        if (ObjectLoading == ObjectLoadingBehavior::WhenShown) UnloadGraphics();
    }
    Shown = shown;
    CheckGroup(true);
    Changed = true;
}

// As with SetShown, the handler runs before the flag changes, and the group check follows it.
void Object::SetLocked(bool locked) {
    if (locked == Locked) return;
    CallEventIfPresent(locked ? "Lock" : "Unlock", Property());
    Locked = locked;
    CheckGroup(false);
    Changed = true;
}

// The group event fires only when every object in the scene with the same group name now has the
// same state; one mismatch ends the check. With three "doors" objects, two shown and this one just
// shown, every member and then the scene get "Group Shown" with the group name.
void Object::CheckGroup(bool visibility) {
    if (!ParentScene || !GroupName || !*GroupName) return;
    const bool state = visibility ? Shown : Locked;
    const int32_t count = ParentScene->GetObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        const Object* member = ParentScene->GetNthObject(i);
        if (!member || !StringEquals(member->GroupName, GroupName)) continue;
        if ((visibility ? member->Shown : member->Locked) != state) return;
    }
    const char* event =
        visibility ? (state ? "Group Shown" : "Group Hidden") : (state ? "Group Locked" : "Group Unlocked");
    const Property groupName(GroupName);
    // Queueing runs no code, so the member list cannot change under this loop.
    for (int32_t i = 0; i < ParentScene->GetObjectCount(); ++i) {
        Object* member = ParentScene->GetNthObject(i);
        if (member && StringEquals(member->GroupName, GroupName)) member->CallEvent(event, groupName);
    }
    ParentScene->CallEvent(event, groupName);
}

// An active object fades out and is hidden by FadeStep on reaching 0, starting from full alpha
// unless a fade is already running; an inactive one is hidden at once.
void Object::Hide() {
    if (Activated) {
        if (!Fading) FadeAlpha = 1.0f;
        DestFade = 0.0f;
        Fading = true;
        HideAfterFade = true;
    } else {
        SetShown(false);
    }
    Changed = true;
}

// SetShown runs first so its events fire before the fade; the fade starts from 0 only for an
// object that was hidden and not already fading.
void Object::Show() {
    const bool wasHidden = !Shown;
    SetShown(true);
    if (Activated) {
        if (!Fading && wasHidden) FadeAlpha = 0.0f;
        DestFade = 1.0f;
        Fading = true;
    }
    Changed = true;
}

// The event runs before Activated is set. Effects marked as started are started again, and every
// graphic is activated; unlike Deactivate, a second call repeats all of this.
void Object::Activate() {
    ExecuteEvent("Activate", Property());
    Activated = true;
    for (size_t i = 0; i < Effects.size(); ++i)
        if (Effects[i] && Effects[i]->Started) Effects[i]->Start();
    for (auto& graphic : GraphicSlot)
        if (graphic) graphic->Activate();
    Changed = true;
}

// Keyboard focus is given up before the Deactivate handler runs; particles are cleared only when
// the scene asks for it.
void Object::Deactivate() {
    if (!Activated) return;
    if (HasKeyboardFocus) {
        if (IGameServices* services = GetGameServices()) services->DropKeyboardFocus(this);
        HasKeyboardFocus = false;
    }
    ExecuteEvent("Deactivate", Property());
    Activated = false;
    if (ParentScene && ParentScene->GetCleanParticlesOnDeactivate()) ClearParticles();
    for (auto& graphic : GraphicSlot)
        if (graphic) graphic->Deactivate();
    Changed = true;
}

bool Object::IsPickable() const {
    // Parent chains cannot close into loops (the setter and the reader refuse them); the bound only
    // keeps the walk finite whatever happens.
    int steps = 0;
    for (const Object* object = this; object && steps < 4096; object = object->ParentObject, ++steps) {
        // An object is unpickable when it or any ancestor is hidden or fading to 0 or below; one
        // fading toward 0.5 stays pickable.
        if (!object->Shown || (object->Fading && object->DestFade <= 0.0f)) return false;
    }
    return true;
}

// Each call scans the whole scene list and returns only direct children.
std::vector<Object*> Object::GetChildObjects() const {
    std::vector<Object*> children;
    if (!ParentScene) return children;
    for (int32_t i = 0; i < ParentScene->GetObjectCount(); ++i) {
        Object* object = ParentScene->GetNthObject(i);
        if (object && object->ParentObject == this) children.push_back(object);
    }
    return children;
}

Object* Object::GetSibling(const char* name) const {
    if (!ParentScene) {
        LogWarning("Tried to get sibling of object not attached to any scene (%s)", GetPath().c_str());
        return nullptr;
    }
    return ParentScene->GetObjectByName(name);
}

// "/door" is looked up as "door" from the root scene and "../door" as "door" in the parent scene;
// any other form logs a warning and returns null.
Object* Object::GetObject(std::string_view path) const {
    if (path.starts_with("/")) {
        Scene* root = RootScene();
        return root ? root->GetObject(path.substr(1)) : nullptr;
    }
    if (path.starts_with("../")) return ParentScene ? ParentScene->GetObject(path.substr(3)) : nullptr;
    const String text(path);
    LogWarning("Path has to start from / or ../ when calling GetObject from Object. Got (%s) instead.",
               text.c_str());
    return nullptr;
}

// --- Update ----------------------------------------------------------------------------------------

void Object::Update(double dt) {
    // PauseFreeze skips everything except the Scriptable update; each other pause bit passes dt as
    // 0 to its own part, which still runs.
    const int32_t pause = Pause;
    if (!(pause & ObjectPause::PauseFreeze)) {
        UpdateTimers(pause & ObjectPause::PauseTimers ? 0.0 : dt);
        const double effectDt = pause & ObjectPause::PauseEffects ? 0.0 : dt;
        for (size_t i = 0; i < Effects.size(); ++i)
            if (Effects[i]) Effects[i]->Tick(effectDt);
        if (CurrentSequence >= 0) SequenceStep(pause & ObjectPause::PauseSequences ? 0.0 : dt);
        const double graphicDt = pause & ObjectPause::PauseGraphics ? 0.0 : dt;
        for (int32_t slot = 0; slot < GRAPHIC_SLOT_COUNT; ++slot) {
            Graphic* graphic = GraphicSlot[slot].get();
            if (!graphic) continue;
            // Bit 1 of the result marks a change; on the animation-list slot, bit 2 raises
            // AnimationEnd with the current animation name.
            const uint32_t result = graphic->Update(this, graphicDt);
            // Written only when it changes: a playing object would otherwise dirty the line every frame.
            if ((result & 1) && !Changed) Changed = true;
            if (slot == GraphicTypes::AnimationList && (result & 2)) {
                // Docking below may run a script before the queue runs, which could add a handler.
                if (Docking != 0)
                    CallEvent("AnimationEnd", Property(GetCurrentAnimationName()));
                else
                    CallEventWith("AnimationEnd", [this] { return Property(GetCurrentAnimationName()); });
            }
        }
        if (ParticleList* particles = GetParticleList())
            particles->Update(static_cast<float>(pause & ObjectPause::PauseParticles ? 0.0 : dt));
        // The fade is stepped before docking, and both come after the graphics and particles.
        FadeStep(pause & ObjectPause::PauseFade ? 0.0 : dt);
        if (Docking != 0) DockingStep();
    }
    // The Scriptable update runs even on a frozen object unless PauseUpdate is set.
    Scriptable::Update(pause & ObjectPause::PauseUpdate ? 0.0 : dt);
}

// The alpha moves toward DestFade by FadeSpeed·dt and snaps to it on overshoot. Only a later call,
// finding them equal, ends the fade and hides the object if it reached 0 with HideAfterFade set.
// With alpha 1, target 0, speed 2 and dt 0.3, one step gives 0.4 and the next snaps to 0.
void Object::FadeStep(double dt) {
    if (!Fading) return;
    const float step = static_cast<float>(FadeSpeed * dt);
    if (FadeAlpha > DestFade) {
        FadeAlpha -= step;
        if (!(FadeAlpha > DestFade)) FadeAlpha = DestFade;
        Changed = true;
    } else if (FadeAlpha < DestFade) {
        FadeAlpha += step;
        if (!(FadeAlpha < DestFade)) FadeAlpha = DestFade;
        Changed = true;
    } else {
        if (FadeAlpha == 0.0f && HideAfterFade) {
            SetShown(false);
            HideAfterFade = false;
        }
        Fading = false;
        Changed = true;
    }
    // The clamp keeps the alpha in [0, 1] even when DestFade lies outside it.
    FadeAlpha = std::clamp(FadeAlpha, 0.0f, 1.0f);
}

// Both side bits stretch the object across the scene's docking rect and resize it; a single bit
// aligns that edge using the current size. With x0 = 0, x1 = 800, width 100 and Right, x becomes
// 700. Translation is written directly and the parent object is ignored.
void Object::DockingStep() {
    if (Docking == 0 || !ParentScene) return;
    const Rect dock = ParentScene->GetDockingRect();
    Point& position = TransformationValue.Translation;
    bool sizeChanged = false;
    const bool left = Docking & ObjectDocking::Left, right = Docking & ObjectDocking::Right;
    if (left && right) {
        position.x = dock.x0;
        const float width = dock.x1 - dock.x0;
        sizeChanged = sizeChanged || width != Size.x;
        Size.x = width;
    } else if (left) {
        position.x = dock.x0;
    } else if (right) {
        position.x = dock.x1 - Size.x;
    }
    const bool top = Docking & ObjectDocking::Top, bottom = Docking & ObjectDocking::Bottom;
    if (top && bottom) {
        position.y = dock.y0;
        const float height = dock.y1 - dock.y0;
        sizeChanged = sizeChanged || height != Size.y;
        Size.y = height;
    } else if (top) {
        position.y = dock.y0;
    } else if (bottom) {
        position.y = dock.y1 - Size.y;
    }
    // Raised only when a stretched dimension actually changed, with the new size as argument.
    if (sizeChanged) ExecuteEvent("DockingSizeChanged", Property(Size));
}

// --- Sequences -------------------------------------------------------------------------------------

void Object::SetSequences(std::vector<Sequence> sequences) {
    // Each sequence gets this object as owner; the current sequence is cleared and the generation
    // is bumped so code holding the old list can notice the change.
    Sequences = std::move(sequences);
    for (Sequence& sequence : Sequences)
        sequence.Owner = this;
    CurrentSequence = -1;
    ++sequenceListGeneration;
    Changed = true;
}

// An index past the list is logged and reset to -1, so a bad index is reported only once.
Sequence* Object::GetCurrentSequence() {
    if (CurrentSequence < 0) return nullptr;
    if (CurrentSequence >= static_cast<int32_t>(Sequences.size())) {
        LogWarning("Current sequence %i of [%s] does not exist", CurrentSequence, GetPath().c_str());
        CurrentSequence = -1;
        return nullptr;
    }
    return &Sequences[CurrentSequence];
}

void Object::SequenceStep(double dt) {
    Sequence* sequence = GetCurrentSequence();
    if (!sequence) return;
    // The index is kept so that, after Step runs, a switch or a replaced list can be told apart
    // from this sequence simply ending.
    const int32_t index = CurrentSequence;
    sequence->Step(dt);
    // Code run by a point may have replaced the list or switched sequences: look again.
    if (CurrentSequence == index && index < static_cast<int32_t>(Sequences.size()) &&
        !Sequences[index].IsRunning())
        CurrentSequence = -1;
}

// Changed is set even when the name is not found. Asking for the current sequence does nothing;
// otherwise the current one is stopped before the switch.
void Object::StartSequence(const char* name) {
    Changed = true;
    int32_t found = -1;
    for (size_t i = 0; i < Sequences.size(); ++i) {
        if (StringEquals(Sequences[i].Name, name)) {
            found = static_cast<int32_t>(i);
            break;
        }
    }
    if (found < 0) {
        LogWarning("Trying to start non-existent sequence: %s", name ? name : "");
        return;
    }
    if (found == CurrentSequence) return;
    if (Sequence* current = GetCurrentSequence()) current->Stop();
    CurrentSequence = found;
    // The size is checked again after Stop, and the found sequence is started only if it is not
    // already running.
    if (found < static_cast<int32_t>(Sequences.size()) && !Sequences[found].IsRunning())
        Sequences[found].Start();
}

void Object::RestartSequence() {
    if (Sequence* current = GetCurrentSequence()) {
        current->Start();
        Changed = true;
    }
}

void Object::StopSequence() {
    if (Sequence* current = GetCurrentSequence()) {
        current->Stop();
        CurrentSequence = -1;
        Changed = true;
    }
}

// The current sequence is cleared when it was not running or Advance reports no more points,
// unless a handler has meanwhile switched to another sequence.
void Object::AdvanceSequence() {
    Sequence* current = GetCurrentSequence();
    if (!current) return;
    const int32_t index = CurrentSequence;
    bool more = false;
    if (current->IsRunning()) {
        Changed = true;
        more = current->Advance();
    }
    if (!more && CurrentSequence == index) CurrentSequence = -1;
}

// A const read: an out-of-range index yields -1 without being reset.
int64_t Object::GetCurrentSequencePointType() const {
    if (CurrentSequence < 0 || CurrentSequence >= static_cast<int32_t>(Sequences.size())) return -1;
    return Sequences[CurrentSequence].GetCurrentPointType();
}

// --- Loading ---------------------------------------------------------------------------------------

void Object::LoadGraphics(int32_t level) {
    for (auto& graphic : GraphicSlot)
        if (graphic) graphic->LoadGraphics(level);
}

// Clearing the cache makes the next IsLoaded ask the graphics again.
void Object::UnloadGraphics() {
    CachedLoaded = false;
    for (auto& graphic : GraphicSlot)
        if (graphic) graphic->UnloadGraphics();
}

// A true result is cached until UnloadGraphics; objects loaded manually or when shown report
// loaded without any check and without caching.
bool Object::IsLoaded() {
    if (CachedLoaded) return true;
    if (ObjectLoading == ObjectLoadingBehavior::Manual || ObjectLoading == ObjectLoadingBehavior::WhenShown)
        return true;
    for (auto& graphic : GraphicSlot)
        if (graphic && !graphic->IsLoaded()) return false;
    CachedLoaded = true;
    return true;
}

// Sums what every filled slot still has to load.
uint32_t Object::BytesToLoad() const {
    uint32_t total = 0;
    for (const auto& graphic : GraphicSlot)
        if (graphic) total += graphic->BytesToLoad();
    return total;
}

// --- Factory ---------------------------------------------------------------------------------------

namespace {
Scriptable* MakeObject() {
    return new Object();
}
Scriptable* MakeScene() {
    return new Scene();
}
} // namespace

// Registers the makers for the scene and object path shapes, so those shapes create a Scene or an
// Object.
void RegisterSceneAndObjectMakers() {
    SetScriptableMaker(PathShape::Scene, MakeScene);
    SetScriptableMaker(PathShape::Object, MakeObject);
}

} // namespace ZYL

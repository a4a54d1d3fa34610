// The Object save record: written in field order with most fields left out at their defaults, and
// read after a reset to the defaults.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL {

namespace {

// Each channel is compared exactly with 1.0, the value ResetObjectFields gives BlendingColor, so
// the color is left out only when it is exactly that default.
bool IsWhite(const Color& color) {
    return color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a == 1.0f;
}

} // namespace

// Each optional field is compared with the same default that ResetObjectFields sets, so Load's
// reset restores what Save leaves out. The shape, graphic slots, slot map, transformation and
// drawing modifications are always written, since the reset gives them no default.
void Object::Save(Serializer& serializer) {
    serializer.OpenElement("object", {{"name", Name}});
    Scriptable::Save(serializer);

    serializer.OpenElement("Effects");
    // BeginList opens a level of its own, so two closes follow the items: one for the list and one
    // for the "Effects" element.
    serializer.BeginList(static_cast<uint32_t>(Effects.size()));
    for (const auto& effect : Effects) {
        serializer.BeginItem();
        // A null entry is still passed as an item; Load drops empty items.
        serializer.WriteEffectRecord(effect.get());
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();

    serializer.OpenElement("Sequences");
    serializer.BeginList(static_cast<uint32_t>(Sequences.size()));
    for (const Sequence& sequence : Sequences) {
        serializer.BeginItem();
        sequence.Save(serializer);
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();

    // -1 means no current sequence, matching the reset value.
    if (CurrentSequence != -1) serializer.WriteInt("CurrentSequence", CurrentSequence);
    if (Picking != PickingType::Frames) serializer.WriteInt("PickingType", Picking);
    if (!Shown) serializer.WriteBool("Shown", Shown);
    if (Locked) serializer.WriteBool("Locked", Locked);
    // The cursor is compared by content, so any symbol spelling "default_cursor" is left out.
    if (!StringEquals(Cursor, "default_cursor")) serializer.WriteSymbol("Cursor", Cursor);
    if (Alpha != 1.0f) serializer.WriteFloat("Alpha", Alpha);
    if (DrawingOrder != 0) serializer.WriteInt("DrawingOrder", DrawingOrder);
    // A null or empty group name is left out; the reset interns the empty string.
    if (GroupName && *GroupName) serializer.WriteSymbol("GroupName", GroupName);
    if (Pause != 0) serializer.WriteInt("Pause", Pause);
    if (Focusable) serializer.WriteBool("Focusable", Focusable);
    if (HasKeyboardFocus) serializer.WriteBool("HasKeyboardFocus", HasKeyboardFocus);
    if (ShapeType != ObjectShape::Rectangle) serializer.WriteInt("ShapeType", ShapeType);
    serializer.WritePolygon("Shape", Shape);
    if (Docking != 0) serializer.WriteInt("Docking", Docking);
    if (Size.x != 0.0f || Size.y != 0.0f) serializer.WritePoint("Size", Size);
    // Links are written only when set; absent ones stay null after Load's reset.
    if (ParentScene) serializer.WriteScriptable("ParentScene", ParentScene);
    if (WindowedScene) serializer.WriteScriptable("WindowedScene", WindowedScene);
    if (ParentObject) serializer.WriteScriptable("ParentObject", ParentObject);
    if (BlendingMode != 1) serializer.WriteInt("BlendingMode", BlendingMode);
    if (!IsWhite(BlendingColor)) serializer.WriteColor("BlendingColor", BlendingColor);
    if (!TransformParticles) serializer.WriteBool("TransformParticles", TransformParticles);
    if (NoSceneClip) serializer.WriteBool("NoSceneClip", NoSceneClip);

    serializer.OpenElement("GraphicSlot");
    // All GRAPHIC_SLOT_COUNT slots are written, empty ones included, so Load can match items to
    // slots by index.
    serializer.BeginList(GRAPHIC_SLOT_COUNT);
    for (const auto& graphic : GraphicSlot) {
        serializer.BeginItem();
        serializer.WriteGraphicRecord(graphic.get());
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.WriteIntArray("GraphicSlotMap", GraphicSlotMap, GRAPHIC_SLOT_COUNT);

    if (ObjectLoading != ObjectLoadingBehavior::Automatic)
        serializer.WriteInt("ObjectLoading", ObjectLoading);
    if (NonHintable) serializer.WriteBool("NonHintable", NonHintable);
    if (HintTarget) serializer.WriteBool("HintTarget", HintTarget);
    if (DestFade != 1.0f) serializer.WriteFloat("DestFade", DestFade);
    if (FadeAlpha != 1.0f) serializer.WriteFloat("FadeAlpha", FadeAlpha);
    if (FadeSpeed != 16.0f) serializer.WriteFloat("FadeSpeed", FadeSpeed);
    if (Fading) serializer.WriteBool("Fading", Fading);
    if (HideAfterFade) serializer.WriteBool("HideAfterFade", HideAfterFade);
    if (Activated) serializer.WriteBool("Activated", Activated);
    serializer.WriteTransformation(TransformationValue);

    serializer.OpenElement("DrawingModifications");
    serializer.WritePoint("UVOffset", Modifications.UVOffset);
    serializer.WriteBool("Clip", Modifications.Clip);
    serializer.WriteRect("ClipBounds", Modifications.ClipBounds);
    serializer.CloseElement();

    serializer.CloseElement();
    // The object counts as saved once its record is written here.
    Changed = false;
}

// Every field the record resets; effects, sequences, the shape, the drawing modifications and the
// graphic slots keep what they hold.
void Object::ResetObjectFields() {
    CurrentSequence = -1;
    Picking = PickingType::Frames;
    Shown = true;
    Locked = false;
    Cursor = InternString("default_cursor");
    Alpha = 1.0f;
    DrawingOrder = 0;
    GroupName = InternString("");
    Pause = 0;
    // LocalMousePos, CachedLoaded, HintStamp, SecondHintStamp and CachedGlobalTranslation are
    // reset but never written by Save, so after a load they always begin from these values.
    LocalMousePos = {0.0f, 0.0f};
    Focusable = false;
    HasKeyboardFocus = false;
    ShapeType = ObjectShape::Rectangle;
    Docking = 0;
    TransformationValue = Transformation{};
    Size = {0.0f, 0.0f};
    ParentScene = nullptr;
    WindowedScene = nullptr;
    ParentObject = nullptr;
    BlendingMode = 1;
    BlendingColor = {1.0f, 1.0f, 1.0f, 1.0f};
    TransformParticles = true;
    NoSceneClip = false;
    ObjectLoading = ObjectLoadingBehavior::Automatic;
    CachedLoaded = false;
    NonHintable = false;
    HintTarget = false;
    HintStamp = 0;
    SecondHintStamp = 0;
    DestFade = 1.0f;
    FadeAlpha = 1.0f;
    FadeSpeed = 16.0f;
    Fading = false;
    HideAfterFade = false;
    Activated = false;
    CachedGlobalTranslation = {0.0f, 0.0f};
    // Particles are cleared as part of the reset, so none survive a load.
    ClearParticles();
}

void Object::Load(Serializer& serializer) {
    // The reset must come first: any field missing from the record then takes the default that
    // Save skipped writing.
    ResetObjectFields();
    Scriptable::Load(serializer);

    serializer.ReadList(
        "Effects",
        [&](uint32_t count) {
            // The list is cleared and refilled with count null entries; each ReadEffectRecord
            // fills its own index.
            Effects.clear();
            Effects.resize(count);
        },
        [&](uint32_t index) { serializer.ReadEffectRecord(Effects[index]); });
    // Empty items and unmade kinds leave gaps; the list keeps only real effects.
    std::erase_if(Effects, [](const std::unique_ptr<Effect>& effect) { return !effect; });
    // Owners are set after the gaps are erased, so every remaining effect has one and can start.
    for (auto& effect : Effects)
        effect->Owner = this;

    // Resize keeps existing sequences and each item's Load overwrites one; when the list is
    // absent, the old sequences stay and the generation is not bumped.
    const bool sequencesRead = serializer.ReadList(
        "Sequences", [&](uint32_t count) { Sequences.resize(count); },
        [&](uint32_t index) { Sequences[index].Load(serializer); });
    if (sequencesRead) ++sequenceListGeneration;
    for (Sequence& sequence : Sequences)
        sequence.Owner = this;

    serializer.ReadInt("CurrentSequence", CurrentSequence);
    // The index is checked against the count just loaded. Valid values run from -1 to size-1; for
    // example, with 3 sequences a value of 3 is warned about and becomes -1.
    if (CurrentSequence < -1 || CurrentSequence >= static_cast<int32_t>(Sequences.size())) {
        LogWarning("Current sequence %i of [%s] does not exist", CurrentSequence, PathForMessages().c_str());
        CurrentSequence = -1;
    }
    serializer.ReadInt("PickingType", Picking);
    serializer.ReadBool("Shown", Shown);
    serializer.ReadBool("Locked", Locked);
    serializer.ReadSymbol("Cursor", Cursor);
    serializer.ReadFloat("Alpha", Alpha);
    serializer.ReadInt("DrawingOrder", DrawingOrder);
    serializer.ReadSymbol("GroupName", GroupName);
    serializer.ReadInt("Pause", Pause);
    serializer.ReadBool("Focusable", Focusable);
    serializer.ReadBool("HasKeyboardFocus", HasKeyboardFocus);
    serializer.ReadInt("ShapeType", ShapeType);
    serializer.ReadPolygon("Shape", Shape);
    serializer.ReadInt("Docking", Docking);
    serializer.ReadPoint("Size", Size);
    Scriptable* link = nullptr;
    // The link is cleared before each read, so a value from an earlier read cannot leak into a
    // later field.
    if (serializer.ReadScriptable("ParentScene", link, EntityKind::Scene))
        ParentScene = static_cast<Scene*>(link);
    link = nullptr;
    if (serializer.ReadScriptable("WindowedScene", link, EntityKind::Scene))
        WindowedScene = static_cast<Scene*>(link);
    link = nullptr;
    if (serializer.ReadScriptable("ParentObject", link, EntityKind::Object)) {
        Object* parent = static_cast<Object*>(link);
        // The parent is refused when following ParentObject links up from it reaches this object.
        // For example, if B's parent is this object A, then taking B as A's parent would form a
        // loop.
        if (parent && ChainReaches<Object>(parent, this, [](const Object* o) { return o->ParentObject; })) {
            LogWarning("Parent object `%s` of `%s` refused: the chain of parents would lead back to it",
                       parent->GetPath().c_str(), PathForMessages().c_str());
            parent = nullptr;
        }
        // A refused parent is stored as null, which leaves the object without a parent.
        ParentObject = parent;
    }
    serializer.ReadInt("BlendingMode", BlendingMode);
    serializer.ReadColor("BlendingColor", BlendingColor);
    serializer.ReadBool("TransformParticles", TransformParticles);
    serializer.ReadBool("NoSceneClip", NoSceneClip);

    // The count is ignored. Items past GRAPHIC_SLOT_COUNT are skipped, and slots with no item keep
    // what they hold.
    serializer.ReadList(
        "GraphicSlot", [](uint32_t) {},
        [&](uint32_t index) {
            if (index < GRAPHIC_SLOT_COUNT) serializer.ReadGraphicRecord(GraphicSlot[index]);
        });
    // Each out-of-range entry is replaced by its own position. For example, the map {0, 7, 2} with
    // 3 slots becomes {0, 1, 2}.
    if (serializer.ReadIntArray("GraphicSlotMap", GraphicSlotMap, GRAPHIC_SLOT_COUNT)) {
        for (int32_t position = 0; position < GRAPHIC_SLOT_COUNT; ++position) {
            const int32_t slot = GraphicSlotMap[position];
            if (slot >= 0 && slot < GRAPHIC_SLOT_COUNT) continue;
            LogWarning("Graphic slot %i at position %i of [%s] out of range", slot, position,
                       PathForMessages().c_str());
            GraphicSlotMap[position] = position;
        }
    }

    serializer.ReadInt("ObjectLoading", ObjectLoading);
    serializer.ReadBool("NonHintable", NonHintable);
    serializer.ReadBool("HintTarget", HintTarget);
    serializer.ReadFloat("DestFade", DestFade);
    serializer.ReadFloat("FadeAlpha", FadeAlpha);
    serializer.ReadFloat("FadeSpeed", FadeSpeed);
    serializer.ReadBool("Fading", Fading);
    serializer.ReadBool("HideAfterFade", HideAfterFade);
    serializer.ReadBool("Activated", Activated);
    serializer.ReadTransformation(TransformationValue);

    // Without this element, the drawing modifications keep what they held, because the reset does
    // not touch them.
    if (serializer.EnterElement("DrawingModifications")) {
        serializer.ReadPoint("UVOffset", Modifications.UVOffset);
        serializer.ReadBool("Clip", Modifications.Clip);
        serializer.ReadRect("ClipBounds", Modifications.ClipBounds);
        serializer.LeaveElement();
    }
}

} // namespace ZYL

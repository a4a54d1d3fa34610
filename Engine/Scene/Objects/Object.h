// Object: the element of a scene, with its transform, pick shape, visibility, lock, fading,
// docking, drawables, effects and sequences.
#pragma once

#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Model/Effect.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Objects/Sequence.h"
#include "Engine/Scene/Objects/Shape.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ZYL {

class IAnimationSlot;
class ILabelSlot;
class IParticleSlot;
class Scene;

// Script enum `ObjectPause`: the parts of the update that are paused.
namespace ObjectPause {
enum Bits : int32_t {
    PauseNone = 0,
    PauseUpdate = 1,
    PauseGraphics = 2,
    PauseParticles = 4,
    PauseEffects = 8,
    PauseTimers = 16,
    PauseSequences = 32,
    PauseFade = 64,
    PauseFreeze = 128,
    PauseAll = 255,
};
}

// Script enum `PickingType`.
namespace PickingType {
enum Value : int32_t { None = 0, Object = 1, Frames = 2, ObjectAndFrames = 3 };
}

// Script enum `ObjectDocking`: edges of the scene's docking rectangle the object follows.
namespace ObjectDocking {
enum Bits : int32_t { None = 0, Top = 1, Bottom = 2, Left = 4, Right = 8, Horizontal = 12, Vertical = 3 };
}

// Script enum `ObjectLoadingBehavior`.
namespace ObjectLoadingBehavior {
enum Value : int32_t { Automatic = 0, Manual = 1, WhenShown = 2 };
}

// Script enum `GraphicTypes`: the three drawable slots.
namespace GraphicTypes {
enum Value : int32_t { AnimationList = 0, ParticlesList = 1, Label = 2, All = 3 };
}

constexpr int32_t GRAPHIC_SLOT_COUNT = 3;

// Final: the scene updates thousands of objects a frame, each then by a direct call.
class Object final : public Scriptable {
public:
    Object();
    ~Object() override;

    uint32_t GetTypeTag() const override { return TAG_OBJECT; }
    void Update(double dt) override;
    String GetPath() const override;
    void Save(Serializer& serializer) override;
    // Cursor on the `object` element.
    void Load(Serializer& serializer) override;
    void* FindGUDTarget(GUDTargetKind kind, Symbol name) override;

    // --- Transform and geometry ----------------------------------------------------------------
    const Transformation& GetTransformation() const { return TransformationValue; }
    void SetTransformation(const Transformation& transformation);
    Point GetPosition() const { return TransformationValue.Translation; }
    void SetPosition(float x, float y);
    void MovePosition(float dx, float dy);
    // Adds only the parent object's translation.
    Point GetAbsolutePosition() const;
    void SetAbsolutePosition(float x, float y);
    // Through the own local matrix, then the parent object's (one level).
    Point TransformFromLocal(Point point) const;
    float GetRotation() const { return TransformationValue.Rotation; }
    void SetRotation(float radians);
    Point GetScale() const { return TransformationValue.Scale; }
    void SetScale(float x, float y);
    Point GetPivot() const { return TransformationValue.Pivot; }
    void SetPivot(float x, float y);
    Point GetUVOffset() const { return Modifications.UVOffset; }
    void SetUVOffset(float x, float y);
    Rect GetClipBounds() const { return Modifications.ClipBounds; }
    void SetClipBounds(const Rect& bounds);
    bool GetClip() const { return Modifications.Clip; }
    void SetClip(bool clip);
    const DrawingModifications& GetDrawingModifications() const { return Modifications; }
    Point GetSize() const { return Size; }
    void SetSize(float width, float height);
    Rect GetBoundsInLocal() const { return {0.0f, 0.0f, Size.x, Size.y}; }
    Matrix3 GetLocalMatrix() const { return LocalMatrix(TransformationValue); }
    int32_t GetDocking() const { return Docking; }
    void SetDocking(int32_t bits);
    int32_t GetDrawingOrder() const { return DrawingOrder; }
    // Marks the scene's order for re-sorting; not a saved change.
    void SetDrawingOrder(int32_t order);
    const int32_t* GetGraphicSlotMap() const { return GraphicSlotMap; }
    void SetGraphicSlotPosition(int32_t position, int32_t slot);

    // --- State -----------------------------------------------------------------------------------
    bool GetShown() const { return Shown; }
    void SetShown(bool shown);
    bool GetLocked() const { return Locked; }
    void SetLocked(bool locked);
    // Fades out when activated (hidden at the end), else hides at once.
    void Hide();
    // Shows at once; when activated also fades in.
    void Show();
    void Activate();
    void Deactivate();
    bool GetActivated() const { return Activated; }
    bool IsPickable() const;
    float GetTotalAlpha() const { return Fading ? Alpha * FadeAlpha : Alpha; }
    std::vector<Object*> GetChildObjects() const;
    Object* GetSibling(const char* name) const;
    Object* GetObject(std::string_view path) const;

    Symbol GetCursor() const { return Cursor; }
    void SetCursor(const char* name);
    float GetAlpha() const { return Alpha; }
    void SetAlpha(float alpha);
    Symbol GetGroupName() const { return GroupName; }
    void SetGroupName(const char* name);
    int32_t GetPause() const { return Pause; }
    void SetPause(int32_t bits);
    bool GetFocusable() const { return Focusable; }
    void SetFocusable(bool focusable);
    bool GetHasKeyboardFocus() const { return HasKeyboardFocus; }
    // Kept by the Game's focus routing.
    void SetHasKeyboardFocus(bool focus) { HasKeyboardFocus = focus; }
    int32_t GetPickingType() const { return Picking; }
    void SetPickingType(int32_t type);
    int32_t GetShapeType() const { return ShapeType; }
    void SetShapeType(int32_t type);
    const Polygon& GetShape() const { return Shape; }
    void SetShape(const Polygon& shape);
    int32_t GetBlendingMode() const { return BlendingMode; }
    void SetBlendingMode(int32_t mode);
    Color GetBlendingColor() const { return BlendingColor; }
    void SetBlendingColor(const Color& color);
    bool GetTransformParticles() const { return TransformParticles; }
    void SetTransformParticles(bool transform);
    bool GetNoSceneClip() const { return NoSceneClip; }
    void SetNoSceneClip(bool noClip);
    int32_t GetObjectLoading() const { return ObjectLoading; }
    void SetObjectLoading(int32_t behavior);
    bool GetNonHintable() const { return NonHintable; }
    void SetNonHintable(bool value);
    bool GetHintTarget() const { return HintTarget; }
    void SetHintTarget(bool value);
    int32_t GetHintStamp() const { return HintStamp; }
    void SetHintStamp(int32_t stamp) { HintStamp = stamp; }
    int32_t GetSecondHintStamp() const { return SecondHintStamp; }
    void SetSecondHintStamp(int32_t stamp) { SecondHintStamp = stamp; }
    Point GetLocalMousePos() const { return LocalMousePos; }
    Point GetCachedGlobalTranslation() const { return CachedGlobalTranslation; }
    bool GetCachedLoaded() const { return CachedLoaded; }

    // Fading.
    float GetDestFade() const { return DestFade; }
    float GetFadeAlpha() const { return FadeAlpha; }
    float GetFadeSpeed() const { return FadeSpeed; }
    void SetFadeSpeed(float speed);
    bool IsFading() const { return Fading; }
    bool GetHideAfterFade() const { return HideAfterFade; }
    // Starts a fade from the current factor towards the target.
    void FadeTo(float target, bool hideAfterFade);

    // Links.
    Scene* GetParentScene() const { return ParentScene; }
    // Set by the scene that takes the object.
    void SetParentScene(Scene* scene) { ParentScene = scene; }
    Scene* GetWindowedScene() const { return WindowedScene; }
    void SetWindowedScene(Scene* scene);
    Object* GetParentObject() const { return ParentObject; }
    // Refused with a warning when the chain of parents would lead back to this object.
    bool SetParentObject(Object* parent);

    // --- Effects ---------------------------------------------------------------------------------
    Effect* FindEffect(const char* name) const;
    const std::vector<std::unique_ptr<Effect>>& GetEffects() const { return Effects; }
    void StartEffect(const char* name);
    void StopEffect(const char* name);
    void PauseEffect(const char* name);
    void UnpauseEffect(const char* name);
    bool IsEffectStarted(const char* name) const;
    bool IsEffectPaused(const char* name) const;
    void SetEffectParam(const char* name, const char* key, const Property& value);
    Property GetEffectParam(const char* name, const char* key) const;
    // True when a new effect was made, or an effect of that name has another type.
    bool EnsureEffect(const char* type, const char* name);

    // --- Sequences -------------------------------------------------------------------------------
    const std::vector<Sequence>& GetSequences() const { return Sequences; }
    // Replaces the object's sequences (definitions made in code); each gets this owner and none
    // is current.
    void SetSequences(std::vector<Sequence> sequences);
    int32_t GetCurrentSequenceIndex() const { return CurrentSequence; }
    Sequence* GetCurrentSequence();
    void StartSequence(const char* name);
    void RestartSequence();
    void StopSequence();
    void AdvanceSequence();
    int64_t GetCurrentSequencePointType() const;
    // Changes whenever the sequence list is replaced, so code run from a point can tell.
    uint64_t GetSequenceListGeneration() const { return sequenceListGeneration; }

    // --- Drawables -------------------------------------------------------------------------------
    Graphic* GetGraphic(int32_t slot) const;
    // Replaces the drawable in the slot; the old one is deleted.
    void SetGraphic(int32_t slot, std::unique_ptr<Graphic> graphic);
    IAnimationSlot* GetAnimationSlot() const;
    IParticleSlot* GetParticleSlot() const;
    ILabelSlot* GetLabelSlot() const;
    // No current animation counts as ended, as does an object without an animation list.
    bool IsCurrentAnimationEnded() const;

    void SetCurrentAnimation(const char* name);
    Symbol GetCurrentAnimationName() const;
    bool HasAnimation(const char* name) const;
    int32_t GetAnimationCount() const;
    // False with the warning when `warn` is set and the animation is missing.
    bool CheckAnimation(const char* name, bool warn) const;
    void SetAnimationSpeed(float speed);
    void SetAnimationFrame(const char* name, float frame);
    int32_t GetAnimationFrame(const char* name) const;
    int32_t GetAnimationFramesCount(const char* name) const;
    void SetFramePosition(const char* name, int32_t frame, float x, float y);
    void SetFrameScale(const char* name, int32_t frame, float x, float y);
    Rect GetFrameBounds(const char* name, int32_t frame) const;
    void SetExternalFrames(const char* name, Object* owner, const char* ownerAnimation);
    void SetInternalFrames(const char* name);
    void LoadAnimation(const char* name, int32_t level);
    void UnloadAnimation(const char* name);
    bool IsAnimationLoaded(const char* name) const;
    void LoadParticleSystem(int32_t level);

    void SetLabelKey(const char* key);
    void SetLabelColor(const Color& color);
    void SetLabelPosition(float x, float y);
    Rect GetLabelBounds() const;
    void SetLabelShown(bool shown);
    void SetLabelScale(float scale);
    void SetLabelAlign(int32_t horizontal, int32_t vertical);
    float GetLabelTextWidth() const;
    String GetLabelUTF8Text() const;

    void SetEmitterTarget(const char* emitter, Scriptable* target, Object* shapeSource);
    void SetEmitterRunning(const char* emitter, bool running);
    void SetEmitterPPS(const char* emitter, float particlesPerSecond);
    void EmitParticles(const char* emitter, int32_t count);
    void EmitParticlesTo(const char* emitter, Scriptable* target, int32_t count, float x, float y);
    void SetEmitterParticleType(const char* emitter, Scriptable* source, const char* typeName);
    bool HasParticleType(const char* typeName) const;
    void SetParticleTypeParamNumber(const char* typeName, const char* parameter, double value);
    void SetParticleTypeParamPoint(const char* typeName, const char* parameter, Point value);
    void SetParticleTypeParamColor(const char* typeName, const char* parameter, const Color& value);

    // Loading of the drawables' images.
    void LoadGraphics(int32_t level);
    void UnloadGraphics();
    bool IsLoaded();
    uint32_t BytesToLoad() const;

    // --- Picking and drawing ---------------------------------------------------------------------
    // Hit test of a point in the coordinates the matrix maps into.
    bool IsInside(const Matrix3& matrix, bool storeLocal, float x, float y);
    void Draw(float alpha);
    void DrawObjectImmediate(float alpha) { Draw(alpha); }
    void DrawFrame(const char* animation, int32_t frame, float x, float y, float alpha, int32_t blendMode);
    void DrawFrameTransformed(const char* animation, int32_t frame, float alpha, int32_t blendMode);
    void DrawFrameTinted(const char* animation, int32_t frame, float x, float y, float alpha,
                         int32_t blendMode, const Color& tint);

    double GetShapeArea() const { return ShapeArea(ShapeType, Size, Shape); }
    Point GetRandomPointInside() const { return RandomPointInShape(ShapeType, Size, Shape); }
    // The first crossing with the polygon's edges; false (a miss) otherwise.
    bool TracePolygon(Point from, Point to, Point& hit) const;
    uint32_t GetPolygonPointCount() const { return static_cast<uint32_t>(Shape.Points.size()); }
    Point GetPolygonPoint(uint32_t index) const;

private:
    // The registered path while a record is read (the parent scene is not known yet), else GetPath.
    String PathForMessages() const;
    void ResetObjectFields();
    void FadeStep(double dt);
    void DockingStep();
    void SequenceStep(double dt);
    void CheckGroup(bool visibility);
    // LocalMatrix(placement) x outer, rebuilt only when either differs from the last call's.
    const Matrix3& PlacedUnder(const Matrix3& outer);
    void DrawOneFrame(const char* animation, int32_t frame, bool useFrameTransformation, float alpha,
                      int32_t blendMode, const Color& tint);

    // What every frame's update and draw read come first, right after the Scriptable's per-frame
    // fields, on as few cache lines as they fit: the update's own fields, then those both passes
    // read, then the draw's own.
    int32_t Pause = 0;
    int32_t CurrentSequence = -1;
    int32_t Docking = 0;
    bool Fading = false;
    bool Shown = true;
    bool TransformParticles = true;
    // The scene reads it before drawing each object.
    bool NoSceneClip = false;
    std::vector<std::unique_ptr<Effect>> Effects;
    std::unique_ptr<Graphic> GraphicSlot[GRAPHIC_SLOT_COUNT];
    Object* ParentObject = nullptr;
    Scene* WindowedScene = nullptr;
    float Alpha = 1.0f;
    float FadeAlpha = 1.0f;
    int32_t BlendingMode = 1;
    int32_t GraphicSlotMap[GRAPHIC_SLOT_COUNT] = {0, 1, 2};
    DrawingModifications Modifications;
    Point CachedGlobalTranslation{0.0f, 0.0f};
    Color BlendingColor{1.0f, 1.0f, 1.0f, 1.0f};
    Transformation TransformationValue;
    // The last drawn placement times the matrix it was drawn under, with both inputs kept: equal
    // bits give the same product, so nothing that changes the placement has to reset it.
    struct PlacedMatrix {
        Transformation placement;
        Matrix3 outer;
        Matrix3 product;
        bool valid = false;
    };
    PlacedMatrix placedMatrix;

    // Read by a fade only.
    float DestFade = 1.0f;
    std::vector<Sequence> Sequences;
    int32_t Picking = PickingType::Frames;
    bool Locked = false;
    Symbol Cursor;
    int32_t DrawingOrder = 0;
    Symbol GroupName;
    Point LocalMousePos{0.0f, 0.0f};
    bool Focusable = false;
    bool HasKeyboardFocus = false;
    int32_t ShapeType = ObjectShape::Rectangle;
    Polygon Shape;
    Point Size{0.0f, 0.0f};
    Scene* ParentScene = nullptr;
    int32_t ObjectLoading = ObjectLoadingBehavior::Automatic;
    bool CachedLoaded = false;
    bool NonHintable = false;
    bool HintTarget = false;
    int32_t HintStamp = 0;
    int32_t SecondHintStamp = 0;
    float FadeSpeed = 16.0f;
    bool HideAfterFade = false;
    bool Activated = false;

    uint64_t sequenceListGeneration = 0;
};

// Registers the makers of scenes and objects with the path factory (start-up and tests).
void RegisterSceneAndObjectMakers();

} // namespace ZYL

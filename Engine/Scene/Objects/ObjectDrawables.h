// What an object asks of the drawables in its three slots beyond the Graphic operations: the
// animation list, the particle system and the label implement these next to Graphic.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>

namespace ZYL {

class Object;
class Scriptable;

// Slot 0. Animations are named by their interned names; a null name where stated means every
// animation of the list.
class IAnimationSlot {
public:
    virtual ~IAnimationSlot() = default;

    // Empty without a current animation.
    virtual Symbol GetCurrentAnimationName() const = 0;
    virtual bool HasAnimation(const char* name) const = 0;
    virtual int32_t GetAnimationCount() const = 0;
    // A null name selects none; an unknown name warns and keeps the selection.
    virtual void SetCurrentAnimation(const char* name) = 0;
    // No current animation, or it has reached its end in the last update.
    virtual bool IsCurrentAnimationEnded() const = 0;
    // False without a current animation.
    virtual bool SetCurrentAnimationSpeed(float speed) = 0;

    // Per animation by name; false when it does not exist.
    virtual bool SetAnimationProgress(const char* name, float progress) = 0;
    virtual bool GetAnimationProgress(const char* name, float& progress) const = 0;
    virtual bool GetAnimationFrameCount(const char* name, int32_t& count) const = 0;
    // Also false when the frame does not exist.
    virtual bool SetFrameTranslation(const char* name, int32_t frame, Point translation) = 0;
    virtual bool SetFrameScale(const char* name, int32_t frame, Point scale) = 0;
    // The frame's rectangle: from its translation to its translation plus its size.
    virtual bool GetFrameBounds(const char* name, int32_t frame, Rect& bounds) const = 0;
    virtual bool SetExternalFrames(const char* name, Object* owner, const char* ownerAnimation) = 0;
    virtual bool SetInternalFrames(const char* name) = 0;

    virtual void LoadAnimation(const char* name, int32_t level) = 0;
    virtual void UnloadAnimation(const char* name) = 0;
    virtual bool IsAnimationLoaded(const char* name) const = 0;

    // Draws one frame of an animation under the current matrix; with useFrameTransformation the
    // frame's own transformation is put in front first. False when the frame does not exist.
    virtual bool DrawFrame(const char* name, int32_t frame, bool useFrameTransformation,
                           const DrawingModifications& modifications, float alpha, int32_t blendMode,
                           const Color& tint) = 0;

    // The frame list or the animation a GUDPointer of this object names; null when missing.
    virtual void* FindTarget(GUDTargetKind kind, Symbol name) = 0;
};

// Slot 1. Emitters and particle types by name; the results tell whether the name was found.
class IParticleSlot {
public:
    virtual ~IParticleSlot() = default;

    virtual bool SetEmitterTarget(const char* emitter, Scriptable* target, Object* shapeSource) = 0;
    virtual bool SetEmitterRunning(const char* emitter, bool running) = 0;
    // Seconds between two particles (1 / particles per second).
    virtual bool SetEmitterPeriod(const char* emitter, float period) = 0;
    virtual bool EmitParticles(const char* emitter, int32_t count) = 0;
    virtual bool EmitParticlesTo(const char* emitter, Scriptable* target, int32_t count, Point position) = 0;
    // The emitter's type becomes the named type of the source entity's particle system.
    virtual bool SetEmitterParticleType(const char* emitter, Scriptable* source, const char* typeName) = 0;
    virtual bool HasParticleType(const char* typeName) const = 0;
    virtual bool SetParticleTypeParamNumber(const char* typeName, const char* parameter, double value) = 0;
    virtual bool SetParticleTypeParamPoint(const char* typeName, const char* parameter, Point value) = 0;
    virtual bool SetParticleTypeParamColor(const char* typeName, const char* parameter,
                                           const Color& value) = 0;
    virtual void* FindParticleType(Symbol name) = 0;
};

// Slot 2. Every setter marks the label for a new layout.
class ILabelSlot {
public:
    virtual ~ILabelSlot() = default;

    // Sets the key and clears the format arguments and the text.
    virtual void SetKey(const char* key) = 0;
    virtual void SetColor(const Color& color) = 0;
    // Moves the bounds, keeping their size.
    virtual void SetPosition(Point position) = 0;
    virtual Rect GetBounds() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetAlign(int32_t horizontal, int32_t vertical) = 0;
    virtual float GetTextWidth() = 0;
    virtual String GetUTF8Text() const = 0;
};

} // namespace ZYL

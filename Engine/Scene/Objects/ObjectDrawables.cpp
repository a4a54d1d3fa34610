// An object's drawable slots and the operations it forwards to the animation list, the particle
// system and the label.
#include "Engine/Scene/Objects/ObjectDrawables.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Objects/Object.h"

namespace ZYL {

// Slot numbers outside 0 to GRAPHIC_SLOT_COUNT - 1 return null instead of reading past the array.
// For example, slot 3 or slot -1 gives nullptr.
Graphic* Object::GetGraphic(int32_t slot) const {
    return slot >= 0 && slot < GRAPHIC_SLOT_COUNT ? GraphicSlot[slot].get() : nullptr;
}

// The index names a storage slot (AnimationList 0, ParticlesList 1, Label 2), not a drawing
// position; GraphicSlotMap sets the order Draw uses. Moving the new drawable in destroys the
// previous one. CachedLoaded is reset so that a cached loaded state does not carry over to the new
// drawable.
void Object::SetGraphic(int32_t slot, std::unique_ptr<Graphic> graphic) {
    if (slot < 0 || slot >= GRAPHIC_SLOT_COUNT) {
        LogWarning("Graphic slot %i out of range in [%s]", slot, GetPath().c_str());
        return;
    }
    GraphicSlot[slot] = std::move(graphic);
    CachedLoaded = false;
    Changed = true;
}

// The cast yields null when the slot is empty or holds a drawable without this interface, so every
// forwarder below checks the result before using it. The particle and label lookups work the same
// way.
IAnimationSlot* Object::GetAnimationSlot() const {
    return dynamic_cast<IAnimationSlot*>(GraphicSlot[GraphicTypes::AnimationList].get());
}

IParticleSlot* Object::GetParticleSlot() const {
    return dynamic_cast<IParticleSlot*>(GraphicSlot[GraphicTypes::ParticlesList].get());
}

ILabelSlot* Object::GetLabelSlot() const {
    return dynamic_cast<ILabelSlot*>(GraphicSlot[GraphicTypes::Label].get());
}

// A particle type lookup goes to the particle slot and returns null without warning when there is
// no particle system. Every other kind is treated as an animation lookup by name, with a warning
// when the animation list is missing or lacks the name.
void* Object::FindGUDTarget(GUDTargetKind kind, Symbol name) {
    if (kind == GUDTargetKind::ParticleType) {
        IParticleSlot* particles = GetParticleSlot();
        return particles ? particles->FindParticleType(name) : nullptr;
    }
    IAnimationSlot* animations = GetAnimationSlot();
    if (!animations || !animations->HasAnimation(name)) {
        LogWarning("No animation called `%s` in this object", name ? name : "");
        return nullptr;
    }
    return animations->FindTarget(kind, name);
}

// --- Animation list --------------------------------------------------------------------------------

bool Object::IsCurrentAnimationEnded() const {
    const IAnimationSlot* animations = GetAnimationSlot();
    return !animations || animations->IsCurrentAnimationEnded();
}

void Object::SetCurrentAnimation(const char* name) {
    if (IAnimationSlot* animations = GetAnimationSlot()) {
        animations->SetCurrentAnimation(name);
        Changed = true;
    }
}

Symbol Object::GetCurrentAnimationName() const {
    const IAnimationSlot* animations = GetAnimationSlot();
    return animations ? animations->GetCurrentAnimationName() : InternString("");
}

// A null name fails here before it reaches the slot. This lets CheckAnimation and the frame
// methods below pass the name on once this check succeeds.
bool Object::HasAnimation(const char* name) const {
    const IAnimationSlot* animations = GetAnimationSlot();
    return animations && name && animations->HasAnimation(name);
}

int32_t Object::GetAnimationCount() const {
    const IAnimationSlot* animations = GetAnimationSlot();
    return animations ? animations->GetAnimationCount() : 0;
}

// The frame setters and getters call this with warn false and stay silent. DrawOneFrame passes
// true, so a missing animation there is logged.
bool Object::CheckAnimation(const char* name, bool warn) const {
    if (HasAnimation(name)) return true;
    if (warn) LogWarning("No animation called `%s` in this object", name ? name : "");
    return false;
}

void Object::SetAnimationSpeed(float speed) {
    IAnimationSlot* animations = GetAnimationSlot();
    // Changed is set only when the slot reports that the speed was applied.
    if (animations && animations->SetCurrentAnimationSpeed(speed)) Changed = true;
}

// Once CheckAnimation succeeds, an animation slot exists, so GetAnimationSlot is dereferenced
// without a further check.
void Object::SetAnimationFrame(const char* name, float frame) {
    if (!CheckAnimation(name, false)) return;
    if (GetAnimationSlot()->SetAnimationProgress(name, frame)) Changed = true;
}

// Returns -1 for a missing animation or a failed progress read. Otherwise the fractional progress
// is truncated toward zero, so a progress of 3.7 gives frame 3.
int32_t Object::GetAnimationFrame(const char* name) const {
    float progress = 0.0f;
    if (!CheckAnimation(name, false) || !GetAnimationSlot()->GetAnimationProgress(name, progress)) return -1;
    return static_cast<int32_t>(progress);
}

// Uses the same -1 convention as GetAnimationFrame for a missing animation or a refused count.
int32_t Object::GetAnimationFramesCount(const char* name) const {
    int32_t count = 0;
    if (!CheckAnimation(name, false) || !GetAnimationSlot()->GetAnimationFrameCount(name, count)) return -1;
    return count;
}

void Object::SetFramePosition(const char* name, int32_t frame, float x, float y) {
    if (CheckAnimation(name, false) && GetAnimationSlot()->SetFrameTranslation(name, frame, {x, y}))
        Changed = true;
}

void Object::SetFrameScale(const char* name, int32_t frame, float x, float y) {
    if (CheckAnimation(name, false) && GetAnimationSlot()->SetFrameScale(name, frame, {x, y})) Changed = true;
}

// A missing animation, or a frame the slot refuses, gives an all-zero Rect rather than partly
// filled bounds.
Rect Object::GetFrameBounds(const char* name, int32_t frame) const {
    Rect bounds{};
    if (!CheckAnimation(name, false) || !GetAnimationSlot()->GetFrameBounds(name, frame, bounds))
        return Rect{};
    return bounds;
}

// Like the other frame setters, this marks the object Changed only when the slot's call returns
// true.
void Object::SetExternalFrames(const char* name, Object* owner, const char* ownerAnimation) {
    if (CheckAnimation(name, false) && GetAnimationSlot()->SetExternalFrames(name, owner, ownerAnimation))
        Changed = true;
}

void Object::SetInternalFrames(const char* name) {
    if (CheckAnimation(name, false) && GetAnimationSlot()->SetInternalFrames(name)) Changed = true;
}

// A null name is passed through to the slot as is. A given name must exist in the list, otherwise
// the call does nothing and logs no warning. UnloadAnimation and IsAnimationLoaded use the same
// check.
void Object::LoadAnimation(const char* name, int32_t level) {
    IAnimationSlot* animations = GetAnimationSlot();
    if (animations && (!name || animations->HasAnimation(name))) animations->LoadAnimation(name, level);
}

void Object::UnloadAnimation(const char* name) {
    IAnimationSlot* animations = GetAnimationSlot();
    if (animations && (!name || animations->HasAnimation(name))) animations->UnloadAnimation(name);
}

bool Object::IsAnimationLoaded(const char* name) const {
    const IAnimationSlot* animations = GetAnimationSlot();
    return animations && (!name || animations->HasAnimation(name)) && animations->IsAnimationLoaded(name);
}

// Uses slot 1's Graphic directly instead of the IParticleSlot cast. Any drawable stored there is
// loaded, whether or not it implements the particle interface.
void Object::LoadParticleSystem(int32_t level) {
    if (Graphic* particles = GraphicSlot[GraphicTypes::ParticlesList].get()) particles->LoadGraphics(level);
}

// --- Label -----------------------------------------------------------------------------------------

void Object::SetLabelKey(const char* key) {
    // Once a label exists, each label setter marks Changed unconditionally. The animation and
    // particle forwarders instead wait for the slot to report success.
    if (ILabelSlot* label = GetLabelSlot()) {
        // A null key is replaced by an empty string, so the label's SetKey is not handed a null
        // pointer from here.
        label->SetKey(key ? key : "");
        Changed = true;
    }
}

void Object::SetLabelColor(const Color& color) {
    if (ILabelSlot* label = GetLabelSlot()) {
        label->SetColor(color);
        Changed = true;
    }
}

void Object::SetLabelPosition(float x, float y) {
    if (ILabelSlot* label = GetLabelSlot()) {
        label->SetPosition({x, y});
        Changed = true;
    }
}

// An object without a label reports an all-zero Rect.
Rect Object::GetLabelBounds() const {
    const ILabelSlot* label = GetLabelSlot();
    return label ? label->GetBounds() : Rect{};
}

void Object::SetLabelShown(bool shown) {
    if (ILabelSlot* label = GetLabelSlot()) {
        label->SetShown(shown);
        Changed = true;
    }
}

void Object::SetLabelScale(float scale) {
    if (ILabelSlot* label = GetLabelSlot()) {
        label->SetScale(scale);
        Changed = true;
    }
}

void Object::SetLabelAlign(int32_t horizontal, int32_t vertical) {
    if (ILabelSlot* label = GetLabelSlot()) {
        label->SetAlign(horizontal, vertical);
        Changed = true;
    }
}

float Object::GetLabelTextWidth() const {
    ILabelSlot* label = GetLabelSlot();
    return label ? label->GetTextWidth() : 0.0f;
}

String Object::GetLabelUTF8Text() const {
    const ILabelSlot* label = GetLabelSlot();
    return label ? label->GetUTF8Text() : String();
}

// --- Particle system -------------------------------------------------------------------------------

namespace {

// Both warnings print a null name as empty and include the object's path to identify it.
void WarnMissingEmitter(const char* emitter, const Object& object) {
    LogWarning("Emitter `%s` not present in [%s]", emitter ? emitter : "", object.GetPath().c_str());
}

void WarnMissingType(const char* typeName, const Object& object) {
    LogWarning("Type `%s` not present in [%s]", typeName ? typeName : "", object.GetPath().c_str());
}

} // namespace

void Object::SetEmitterTarget(const char* emitter, Scriptable* target, Object* shapeSource) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    // With no particle system the call returns silently. A system that lacks the emitter triggers
    // a warning and leaves Changed untouched. The other emitter forwarders below follow this
    // pattern.
    if (!particles->SetEmitterTarget(emitter, target, shapeSource)) return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

void Object::SetEmitterRunning(const char* emitter, bool running) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->SetEmitterRunning(emitter, running)) return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

void Object::SetEmitterPPS(const char* emitter, float particlesPerSecond) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    // The rate is turned into the period between emissions: 20 particles per second gives 0.05
    // seconds. A rate of 0 gives an infinite period under IEEE float division.
    if (!particles->SetEmitterPeriod(emitter, 1.0f / particlesPerSecond))
        return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

void Object::EmitParticles(const char* emitter, int32_t count) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->EmitParticles(emitter, count)) return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

void Object::EmitParticlesTo(const char* emitter, Scriptable* target, int32_t count, float x, float y) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->EmitParticlesTo(emitter, target, count, {x, y}))
        return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

void Object::SetEmitterParticleType(const char* emitter, Scriptable* source, const char* typeName) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->SetEmitterParticleType(emitter, source, typeName))
        return WarnMissingEmitter(emitter, *this);
    Changed = true;
}

// This is a quiet query: a missing system or type just gives false, with no warning.
bool Object::HasParticleType(const char* typeName) const {
    const IParticleSlot* particles = GetParticleSlot();
    return particles && particles->HasParticleType(typeName);
}

void Object::SetParticleTypeParamNumber(const char* typeName, const char* parameter, double value) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    // A refusal is reported with the type name only; the parameter name is not logged.
    if (!particles->SetParticleTypeParamNumber(typeName, parameter, value))
        return WarnMissingType(typeName, *this);
    Changed = true;
}

void Object::SetParticleTypeParamPoint(const char* typeName, const char* parameter, Point value) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->SetParticleTypeParamPoint(typeName, parameter, value))
        return WarnMissingType(typeName, *this);
    Changed = true;
}

void Object::SetParticleTypeParamColor(const char* typeName, const char* parameter, const Color& value) {
    IParticleSlot* particles = GetParticleSlot();
    if (!particles) return;
    if (!particles->SetParticleTypeParamColor(typeName, parameter, value))
        return WarnMissingType(typeName, *this);
    Changed = true;
}

// --- Immediate frame drawing -----------------------------------------------------------------------

void Object::DrawOneFrame(const char* animation, int32_t frame, bool useFrameTransformation, float alpha,
                          int32_t blendMode, const Color& tint) {
    // The opacity is the object's own Alpha times the argument. The fade factor and the parent's
    // alpha are left out, unlike Draw, which uses GetTotalAlpha. For example, Alpha 0.5 and alpha
    // 0.8 give 0.4.
    if (!CheckAnimation(animation, true)) return;
    GetAnimationSlot()->DrawFrame(animation, frame, useFrameTransformation, Modifications, Alpha * alpha,
                                  blendMode, tint);
}

// The frame is drawn without its stored frame transformation; the (x, y) offset places it instead.
// The push and pop confine that translation to this frame and leave the caller's matrix as it was.
void Object::DrawFrame(const char* animation, int32_t frame, float x, float y, float alpha,
                       int32_t blendMode) {
    PushMatrix();
    TranslateMatrix(x, y);
    DrawOneFrame(animation, frame, false, alpha, blendMode, {1.0f, 1.0f, 1.0f, 1.0f});
    PopMatrix();
}

// The frame's own stored transformation is applied and no offset is added. The push and pop
// restore the caller's matrix afterwards, as in the other two draw calls.
void Object::DrawFrameTransformed(const char* animation, int32_t frame, float alpha, int32_t blendMode) {
    PushMatrix();
    DrawOneFrame(animation, frame, true, alpha, blendMode, {1.0f, 1.0f, 1.0f, 1.0f});
    PopMatrix();
}

// Works like DrawFrame, except the caller's tint replaces the opaque white that DrawFrame passes.
void Object::DrawFrameTinted(const char* animation, int32_t frame, float x, float y, float alpha,
                             int32_t blendMode, const Color& tint) {
    PushMatrix();
    TranslateMatrix(x, y);
    DrawOneFrame(animation, frame, false, alpha, blendMode, tint);
    PopMatrix();
}

} // namespace ZYL

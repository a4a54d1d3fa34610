// The particle system: particle types, emitters, the graphic that runs them, and the live
// particle list every scriptable keeps.
#pragma once

#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Objects/ObjectDrawables.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZYL {

class Object;
class Scriptable;
struct Particle;

struct ParticleType {
    ParticleType();
    ~ParticleType();
    ParticleType(const ParticleType&) = delete;
    ParticleType& operator=(const ParticleType&) = delete;

    // Fills a fresh particle from this type's values and their random spreads.
    void InitParticle(Particle& particle) const;
    // The fade factor and the tint of a particle of this type at its age.
    float FadeOf(const Particle& particle) const;
    Color TintOf(const Particle& particle) const;

    Symbol Name;
    // Always a frame animation (the reader keeps the kind).
    std::unique_ptr<ZYL::Animation> Animation;
    float FadeOutTime = 0.0f;
    float FadeInTime = 0.0f;
    float GrowthFactor = 1.0f;
    float InitialSize = 1.0f;
    float InitialLife = 0.0f;
    Point InitialAcceleration{0.0f, 0.0f};
    float InitialRotation = 0.0f;
    float InitialRotationSpeed = 0.0f;
    float LifeTimeVariation = 0.0f;
    float RotationVariation = 0.0f;
    float SizeVariation = 0.0f;
    Point SpeedVariation{0.0f, 0.0f};
    float SpeedX = 1.0f;
    float SpeedY = 1.0f;
    float MinAngle = 0.0f;
    float MaxAngle = 6.2831855f;
    Color StartColor{1.0f, 1.0f, 0.0f, 1.0f};
    Color EndColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t Blending = 1;
};

struct ParticleEmitter {
    double Period = 1.0;
    double Accumulator = 0.0;
    Scriptable* Target = nullptr;
    Object* ShapeSourceObject = nullptr;
    Symbol Name = InternString("");
    GUDPointer Type;
    bool Running = false;
    bool ScaledPPS = false;
};

// A slot of a particle list; a null type is a dead slot.
struct Particle {
    const ParticleType* Type = nullptr;
    float X = 0.0f, Y = 0.0f;
    float VelocityX = 0.0f, VelocityY = 0.0f;
    float Rotation = 0.0f;
    float RotationSpeed = 0.0f;
    float Size = 0.0f;
    float Age = 0.0f;
    float Life = 0.0f;
};

// The particles living in a scene or object; dead slots are reused before the list grows.
class LiveParticleList : public ParticleList {
public:
    void Clear() override;
    void ClearType(Symbol typeName) override;
    void Update(float dt) override;
    void Draw(Point offset, float alpha) override;

    // A slot for a new particle.
    Particle& Alloc();
    uint32_t LiveCount() const { return static_cast<uint32_t>(Particles.size()) - DeadCount; }
    // Drawn as one instanced batch when the renderer can.
    bool CanDrawInstanced() const;

    std::vector<Particle> Particles;
    uint32_t DeadCount = 0;
    const ParticleType* CommonType = nullptr;

private:
    void DrawPerQuad(Point offset, float alpha);
    void DrawInstanced(Point offset, float alpha);
};

class ParticleSystem : public Graphic, public IParticleSlot {
public:
    uint32_t Update(Object* owner, double dt) override;
    void Draw(const DrawingModifications&, float, const Color&, int) override {}
    void LoadGraphics(int level) override;
    void UnloadGraphics() override;
    bool IsLoaded() override;
    uint32_t BytesToLoad() override;
    void Activate() override;
    const char* GetTypeName() const override { return "ParticleSystem"; }
    void Serialize(Serializer& serializer) const override;
    void Deserialize(Serializer& serializer) override;

    ParticleType* FindType(Symbol name) const;
    ParticleEmitter* FindEmitter(const char* name);
    // Count particles of the emitter's type at random points of its shape, pre-aged by `preAge`.
    void Emit(ParticleEmitter& emitter, int32_t count, float preAge = 0.0f);
    // Count particles of the emitter's type into the target at one position.
    static void EmitParticlesTo(ParticleEmitter& emitter, Scriptable* target, int32_t count, float x, float y);

    // IParticleSlot.
    bool SetEmitterTarget(const char* emitter, Scriptable* target, Object* shapeSource) override;
    bool SetEmitterRunning(const char* emitter, bool running) override;
    bool SetEmitterPeriod(const char* emitter, float period) override;
    bool EmitParticles(const char* emitter, int32_t count) override;
    bool EmitParticlesTo(const char* emitter, Scriptable* target, int32_t count, Point position) override;
    bool SetEmitterParticleType(const char* emitter, Scriptable* source, const char* typeName) override;
    bool HasParticleType(const char* typeName) const override;
    bool SetParticleTypeParamNumber(const char* typeName, const char* parameter, double value) override;
    bool SetParticleTypeParamPoint(const char* typeName, const char* parameter, Point value) override;
    bool SetParticleTypeParamColor(const char* typeName, const char* parameter, const Color& value) override;
    void* FindParticleType(Symbol name) override { return FindType(name); }

    std::vector<ParticleEmitter> Emitters;
    // Held by pointer: live particles point at their type.
    std::vector<std::unique_ptr<ParticleType>> Types;

private:
    void EmissionStep(ParticleEmitter& emitter, double dt);
};

// The live particle list of an entity, made when it has none; null when another kind of list is
// installed.
LiveParticleList* LiveParticlesOf(Scriptable* entity);

} // namespace ZYL

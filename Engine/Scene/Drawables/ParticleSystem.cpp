// The particle system: emission, particle ageing, drawing per quad or as an instanced batch,
// type parameters by name and the save records.
#include "Engine/Scene/Drawables/ParticleSystem.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/Texture.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Model/EngineRand.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Object.h"

#include <cmath>
#include <cstring>

namespace ZYL {

namespace {

float RandomUnit() {
    return static_cast<float>(EngineRandUnit());
}

// x plus a random spread of ± variation.
float Vary(float x, float variation) {
    // For a draw u the spread is variation*(2u-1), so x=10, variation=2 and u=0.75 give
    // 10+2*0.5=11.
    return x + variation * (2.0f * RandomUnit() - 1.0f);
}

// Ages a particle by dt (seconds) under its type's acceleration and growth.
void Age(Particle& particle, const ParticleType& type, float dt) {
    // Velocity takes the acceleration before the position moves, so the position step already uses
    // the new velocity.
    particle.Age += dt;
    particle.VelocityX += type.InitialAcceleration.x * dt;
    particle.VelocityY += type.InitialAcceleration.y * dt;
    particle.X += particle.VelocityX * dt;
    particle.Y += particle.VelocityY * dt;
    particle.Rotation += particle.RotationSpeed * dt;
    // Growth is exponential in time, so one 0.5 s step and two 0.25 s steps give the same size:
    // GrowthFactor 4 over 0.5 s doubles it, and a factor of 1 keeps it.
    particle.Size *= std::pow(type.GrowthFactor, dt);
}

// Places the frame so its centre sits on the particle, with the pivot at that centre so rotation
// and the Size scale act about it; a 32x16 frame for a particle at (100,50) with zero offset gets
// the translation (84,42).
Transformation ParticleTransformation(const Particle& particle, Point frameSize, Point offset) {
    Transformation t;
    t.Translation = {offset.x + particle.X - frameSize.x / 2.0f, offset.y + particle.Y - frameSize.y / 2.0f};
    t.Rotation = particle.Rotation;
    t.Scale = {particle.Size, particle.Size};
    t.Pivot = {frameSize.x / 2.0f, frameSize.y / 2.0f};
    return t;
}

} // namespace

// --- ParticleType -------------------------------------------------------------------------------

ParticleType::ParticleType() : Name(InternString("")), Animation(std::make_unique<FrameAnimation>()) {}

ParticleType::~ParticleType() {
    ForgetGUDTargets();
}

// The slot may be a reused dead particle, so every value that ageing and drawing read is set here;
// X and Y are left for the caller.
void ParticleType::InitParticle(Particle& particle) const {
    particle.Type = this;
    particle.Age = 0.0f;
    particle.Life = Vary(InitialLife, LifeTimeVariation);
    particle.Rotation = Vary(InitialRotation, RotationVariation);
    particle.RotationSpeed = InitialRotationSpeed;
    particle.Size = Vary(InitialSize, SizeVariation);
    // The launch angle is drawn linearly between MinAngle and MaxAngle; the defaults 0 and
    // 6.2831855 cover a full turn.
    const float angle = MinAngle + RandomUnit() * (MaxAngle - MinAngle);
    // 0 points up; angles turn clockwise on screen.
    const float directionX = angle == 0.0f ? 0.0f : std::sin(angle);
    const float directionY = angle == 0.0f ? -1.0f : -std::cos(angle);
    // One spread drives both axes, so the x and y speeds vary together; SpeedX 100,
    // SpeedVariation.x 20, spread 0.5 and angle pi/2 give VelocityX 110.
    const float spread = 2.0f * RandomUnit() - 1.0f;
    particle.VelocityX = (SpeedX + SpeedVariation.x * spread) * directionX;
    particle.VelocityY = (SpeedY + SpeedVariation.y * spread) * directionY;
}

// Fade-out is tested first and wins where both windows overlap; Life 2, Age 1.8 and FadeOutTime
// 0.5 leave 0.2 remaining, giving 0.4.
float ParticleType::FadeOf(const Particle& particle) const {
    const float remaining = particle.Life - particle.Age;
    if (remaining < FadeOutTime) return remaining / FadeOutTime;
    if (particle.Age < FadeInTime) return particle.Age / FadeInTime;
    return 1.0f;
}

Color ParticleType::TintOf(const Particle& particle) const {
    // A particle without a life is at its end at once.
    const float t = particle.Life > 0.0f ? particle.Age / particle.Life : 1.0f;
    // Each channel moves linearly from StartColor to EndColor, so halfway through its life a
    // particle with the default colours is (0.5, 0.5, 0, 1).
    return {StartColor.r + (EndColor.r - StartColor.r) * t, StartColor.g + (EndColor.g - StartColor.g) * t,
            StartColor.b + (EndColor.b - StartColor.b) * t, StartColor.a + (EndColor.a - StartColor.a) * t};
}

// --- LiveParticleList ---------------------------------------------------------------------------

void LiveParticleList::Clear() {
    // Dropping every slot takes the dead count and the shared type back to their empty state with
    // it.
    Particles.clear();
    DeadCount = 0;
    CommonType = nullptr;
}

// Matching particles are killed in place rather than erased, so their slots stay for Alloc to
// reuse; slots already dead are not counted twice.
void LiveParticleList::ClearType(Symbol typeName) {
    for (Particle& particle : Particles) {
        if (particle.Type && particle.Type->Name == typeName) {
            particle.Type = nullptr;
            ++DeadCount;
        }
    }
    // The shared type goes too, so no instanced draw uses a type whose particles are gone before
    // Update picks a new one.
    if (CommonType && CommonType->Name == typeName) CommonType = nullptr;
}

// Takes the first dead slot found by a linear scan, else appends; the slot keeps its old values,
// so the caller must run InitParticle on it.
Particle& LiveParticleList::Alloc() {
    if (DeadCount != 0) {
        for (Particle& particle : Particles) {
            if (!particle.Type) {
                --DeadCount;
                return particle;
            }
        }
        // DeadCount promised dead slots but the scan found none, so the count is reset and the
        // list grows instead.
        DeadCount = 0;
    }
    // Appending can reallocate the vector, which invalidates references to earlier particles that
    // a caller still holds.
    return Particles.emplace_back();
}

// Dead slots and the shared type are recounted from scratch each call, so changes made by Alloc or
// ClearType since the last call are corrected here.
void LiveParticleList::Update(float dt) {
    uint32_t dead = 0;
    const ParticleType* common = nullptr;
    bool shared = true;
    for (Particle& particle : Particles) {
        if (!particle.Type) {
            ++dead;
            continue;
        }
        // A particle that would pass its life within this step dies now without a last partial
        // step; Age 0.95, Life 1 and dt 0.1 kills it.
        if (particle.Age + dt > particle.Life) {
            particle.Type = nullptr;
            ++dead;
            continue;
        }
        Age(particle, *particle.Type, dt);
        // Only live particles count toward the shared type, so dead slots never break it.
        if (!common)
            common = particle.Type;
        else if (common != particle.Type)
            shared = false;
    }
    DeadCount = dead;
    // Instancing needs one type for every live particle and a one-frame animation, as the batch
    // draws frame 0 only; an empty or all-dead list leaves it null.
    CommonType = shared && common && common->Animation->FrameCount() == 1 ? common : nullptr;
}

// Either instancing capability is enough; with no renderer every draw goes per quad.
bool LiveParticleList::CanDrawInstanced() const {
    return CommonType && TheRenderer && (TheRenderer->capabilities & (CapHardwareInstancing | CapShaderInstancing));
}

void LiveParticleList::Draw(Point offset, float alpha) {
    if (CanDrawInstanced())
        DrawInstanced(offset, alpha);
    else
        DrawPerQuad(offset, alpha);
}

// Each particle picks its frame from its own age, so this path handles multi-frame and mixed
// types.
void LiveParticleList::DrawPerQuad(Point offset, float alpha) {
    for (const Particle& particle : Particles) {
        const ParticleType* type = particle.Type;
        if (!type) continue;
        ZYL::Animation& animation = *type->Animation;
        const uint32_t count = animation.FrameCount();
        if (count == 0) continue;
        // Age scaled by AnimationSpeed is the progress that FrameIndexOfProgress maps onto the
        // frame count.
        const uint32_t index =
            FrameIndexOfProgress(particle.Age * animation.AnimationSpeed, count);
        Frame* frame = animation.GetFrame(index);
        // A frame with no image, or one whose image cannot be fetched, is skipped rather than
        // drawn.
        if (!frame || !frame->FetchImage()) continue;
        const Transformation t = ParticleTransformation(particle, frame->Size, offset);
        const Color tint = type->TintOf(particle);
        // The particle's local matrix is pushed onto the current one and popped after the draw, so
        // it never carries into the next particle.
        PushMatrix();
        MultMatrix(LocalMatrix(t));
        // The list alpha is multiplied by the particle's fade, so fade 0.4 under alpha 0.5 draws
        // at 0.2.
        frame->Image->DrawFrame(Resource::FrameTransform::Of(t), Resource::DrawModifications{},
                                RenderColor{tint.r, tint.g, tint.b, tint.a}, static_cast<uint32_t>(type->Blending),
                                alpha * type->FadeOf(particle));
        PopMatrix();
    }
}

void LiveParticleList::DrawInstanced(Point offset, float alpha) {
    // Draw reaches this only when CanDrawInstanced holds, so CommonType is set and its animation
    // has one frame.
    const ParticleType& type = *CommonType;
    Frame* frame = type.Animation->GetFrame(0);
    // Unlike the per-quad path, an image that is not ready yet skips the whole batch.
    if (!frame || !frame->FetchImage() || !frame->Image->IsReady()) return;
    Texture* texture = frame->Image->GetTexture();
    const Resource::ImageSize size = frame->Image->GetSize();
    uint32_t templateIndex = 0;
    Vertex* quad = TheRenderer->AllocInstanceTemplate(templateIndex);
    // One template quad of the image size serves every instance; its texture coordinates cover
    // only the used part of the texture, so a 100-pixel image in a 128-pixel texture gets 0.78125.
    MakeQuadVertices(0.0f, 0.0f, size.x, size.y, 0.0f, 0.0f, texture->width / texture->textureWidth,
                     texture->height / texture->textureHeight, quad, 1.0f);
    // Counted now: the list may have changed since its last update.
    uint32_t live = 0;
    for (const Particle& particle : Particles)
        if (particle.Type) ++live;
    // The live count tells the renderer how many AddInstance calls follow.
    TheRenderer->BeginInstances(texture, templateIndex, live, static_cast<uint32_t>(type.Blending));
    // Each instance matrix is its local transform times the current matrix, matching where the
    // per-quad path draws after its push.
    const Matrix3& current = CurrentMatrix();
    for (const Particle& particle : Particles) {
        if (!particle.Type) continue;
        const Matrix3 matrix = LocalMatrix(ParticleTransformation(particle, frame->Size, offset)).Multiply(current);
        const Color tint = type.TintOf(particle);
        // Fade and list alpha fold into the instance colour's alpha, since the batch takes no
        // separate alpha.
        TheRenderer->AddInstance(matrix,
                                 RenderColor{tint.r, tint.g, tint.b, tint.a * type.FadeOf(particle) * alpha});
    }
}

// A null entity gives null; EnsureParticleList may create the list, and the cast gives null when
// the entity holds another kind.
LiveParticleList* LiveParticlesOf(Scriptable* entity) {
    return entity ? dynamic_cast<LiveParticleList*>(entity->EnsureParticleList()) : nullptr;
}

// --- Emission ------------------------------------------------------------------------------------

namespace {

// One particle of the type into the target's list, inside the shape of the emitter's source.
void EmitOne(const ParticleEmitter& emitter, const ParticleType& type, LiveParticleList& list, float preAge) {
    // The slot comes from the target's list and may be a dead particle, which InitParticle then
    // refills.
    Particle& particle = list.Alloc();
    type.InitParticle(particle);
    Object* source = emitter.ShapeSourceObject;
    // The shape source picks the point, while the target receives the particle; the two can be
    // different entities.
    Point position = source->GetRandomPointInside();
    // For a scene target, or an object target that does not transform its particles, the point is
    // shifted by the source's absolute position; otherwise it stays as the shape gave it.
    const bool sceneTarget = IsSceneTag(emitter.Target->GetTypeTag());
    const bool untransformed =
        IsObjectTag(emitter.Target->GetTypeTag()) && !static_cast<Object*>(emitter.Target)->GetTransformParticles();
    if (sceneTarget || untransformed) {
        const Point absolute = source->GetAbsolutePosition();
        position.x += absolute.x;
        position.y += absolute.y;
    }
    particle.X = position.x;
    particle.Y = position.y;
    // Pre-ageing moves the particle as if it had been emitted preAge seconds earlier; a preAge of
    // 0 changes nothing, since a growth power of 0 is 1.
    Age(particle, type, preAge);
}

// A failed lookup is reported here before null is returned, so each caller only has to return.
const ParticleType* ResolveType(const ParticleEmitter& emitter) {
    const auto* type = emitter.Type.GetAs<ParticleType>();
    if (!type) emitter.Type.ReportNull();
    return type;
}

} // namespace

// Without a target, a shape source and a positive count nothing is emitted and no type lookup is
// made.
void ParticleSystem::Emit(ParticleEmitter& emitter, int32_t count, float preAge) {
    if (!emitter.Target || !emitter.ShapeSourceObject || count <= 0) return;
    LiveParticleList* list = LiveParticlesOf(emitter.Target);
    // The type is resolved only once the list exists, so a missing list produces no null-type
    // report.
    const ParticleType* type = list ? ResolveType(emitter) : nullptr;
    if (!type) return;
    for (int32_t i = 0; i < count; ++i)
        EmitOne(emitter, *type, *list, preAge);
}

void ParticleSystem::EmitParticlesTo(ParticleEmitter& emitter, Scriptable* target, int32_t count, float x,
                                     float y) {
    // Unlike Emit, no shape source is used: every particle starts at (x, y) without pre-ageing,
    // and only InitParticle's spreads set them apart.
    LiveParticleList* list = LiveParticlesOf(target);
    if (!list || count <= 0) return;
    const ParticleType* type = ResolveType(emitter);
    if (!type) return;
    for (int32_t i = 0; i < count; ++i) {
        Particle& particle = list->Alloc();
        type->InitParticle(particle);
        particle.X = x;
        particle.Y = y;
    }
}

void ParticleSystem::EmissionStep(ParticleEmitter& emitter, double dt) {
    // A stopped emitter keeps its accumulated time and resumes with it.
    if (!emitter.Running) return;
    // Time does not pile up while nothing can be emitted, so a later target gets no burst.
    if (!emitter.Target || !emitter.ShapeSourceObject) {
        emitter.Accumulator = 0.0;
        return;
    }
    emitter.Accumulator += dt;
    double period = emitter.Period;
    // ScaledPPS ties the rate to the shape area: period 0.1, cvScaledPPSArea 1000 and area 4000
    // give 0.025, four times the particles; a zero area gives a non-finite period, caught below.
    if (emitter.ScaledPPS) period = period * double(cvScaledPPSArea) / emitter.ShapeSourceObject->GetShapeArea();
    // A zero, negative or non-finite period could never drain the loop below, so the time is
    // dropped instead.
    if (!std::isfinite(period) || period <= 0.0) {
        emitter.Accumulator = 0.0;
        return;
    }
    if (emitter.Accumulator < period) return;
    // With no list or type the accumulated time is kept, so the emitter catches up once both are
    // there.
    LiveParticleList* list = LiveParticlesOf(emitter.Target);
    const ParticleType* type = list ? ResolveType(emitter) : nullptr;
    if (!type) return;
    double elapsed = 0.0;
    // InitialLife 1, period 0.25 and 2 s accumulated emit four particles before elapsed reaches 1,
    // leaving 1 s for later steps; InitialLife 0 gives one particle a step.
    while (emitter.Accumulator >= period) {
        emitter.Accumulator -= period;
        // Each particle of a catch-up is pre-aged one period more than the one before: 0, period,
        // 2*period and so on.
        EmitOne(emitter, *type, *list, static_cast<float>(elapsed));
        elapsed += period;
        // No more than one life's worth of particles a step.
        if (elapsed >= type->InitialLife) break;
    }
}

// --- ParticleSystem -----------------------------------------------------------------------------

uint32_t ParticleSystem::Update(Object*, double dt) {
    // Only emission happens here; no particle is aged by this call.
    for (ParticleEmitter& emitter : Emitters)
        EmissionStep(emitter, dt);
    return 0;
}

void ParticleSystem::LoadGraphics(int level) {
    // The graphics of a system are its types' animations, so loading and unloading go over Types.
    for (auto& type : Types)
        type->Animation->LoadGraphics(level, 0);
}

void ParticleSystem::UnloadGraphics() {
    for (auto& type : Types)
        type->Animation->UnloadGraphics();
}

bool ParticleSystem::IsLoaded() {
    // An empty Types list counts as loaded.
    for (auto& type : Types)
        if (!type->Animation->IsLoaded()) return false;
    return true;
}

uint32_t ParticleSystem::BytesToLoad() {
    uint32_t total = 0;
    for (auto& type : Types)
        total += type->Animation->BytesToLoad();
    return total;
}

void ParticleSystem::Activate() {
    // Activation drops any time accumulated before it, so a reactivated system does not start with
    // a burst.
    for (ParticleEmitter& emitter : Emitters)
        emitter.Accumulator = 0.0;
}

ParticleType* ParticleSystem::FindType(Symbol name) const {
    for (const auto& type : Types)
        if (type->Name == name) return type.get();
    return nullptr;
}

// The name is interned on each lookup and compared as a symbol; a null name finds nothing.
ParticleEmitter* ParticleSystem::FindEmitter(const char* name) {
    if (!name) return nullptr;
    const Symbol symbol = InternString(name);
    for (ParticleEmitter& emitter : Emitters)
        if (emitter.Name == symbol) return &emitter;
    return nullptr;
}

// A null target or shape source pauses emission, and EmissionStep clears the accumulated time
// while either is missing.
bool ParticleSystem::SetEmitterTarget(const char* name, Scriptable* target, Object* shapeSource) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    emitter->Target = target;
    emitter->ShapeSourceObject = shapeSource;
    return true;
}

bool ParticleSystem::SetEmitterRunning(const char* name, bool running) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    emitter->Running = running;
    return true;
}

bool ParticleSystem::SetEmitterPeriod(const char* name, float period) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    // The period is not checked here; EmissionStep drops the time while it is not positive and
    // finite.
    emitter->Period = period;
    return true;
}

// Returns true once the emitter exists, even if Emit then emits nothing.
bool ParticleSystem::EmitParticles(const char* name, int32_t count) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    Emit(*emitter, count);
    return true;
}

bool ParticleSystem::EmitParticlesTo(const char* name, Scriptable* target, int32_t count, Point position) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    EmitParticlesTo(*emitter, target, count, position.x, position.y);
    return true;
}

bool ParticleSystem::SetEmitterParticleType(const char* name, Scriptable* source, const char* typeName) {
    ParticleEmitter* emitter = FindEmitter(name);
    if (!emitter) return false;
    // Only the reference is stored, and the type is resolved at each emission; a null name becomes
    // the empty one.
    emitter->Type = GUDPointer(source, InternString(typeName ? typeName : ""), InternString("ParticleType"));
    return true;
}

bool ParticleSystem::HasParticleType(const char* typeName) const {
    return typeName && FindType(InternString(typeName)) != nullptr;
}

namespace {

enum class ParameterKind { Number, Point, Color, Blending, Unknown };

// Pairs a parameter name with a member pointer, so one table serves both for checking a name and
// for writing its float.
struct NumberParameter {
    const char* name;
    float ParticleType::*field;
};
const NumberParameter numberParameters[] = {
    {"FadeOutTime", &ParticleType::FadeOutTime},
    {"FadeInTime", &ParticleType::FadeInTime},
    {"GrowthFactor", &ParticleType::GrowthFactor},
    {"InitialSize", &ParticleType::InitialSize},
    {"InitialLife", &ParticleType::InitialLife},
    {"InitialRotation", &ParticleType::InitialRotation},
    {"InitialRotationSpeed", &ParticleType::InitialRotationSpeed},
    {"LifeTimeVariation", &ParticleType::LifeTimeVariation},
    {"RotationVariation", &ParticleType::RotationVariation},
    {"SizeVariation", &ParticleType::SizeVariation},
    {"SpeedX", &ParticleType::SpeedX},
    {"SpeedY", &ParticleType::SpeedY},
    {"MinAngle", &ParticleType::MinAngle},
    {"MaxAngle", &ParticleType::MaxAngle},
};

// Float names are checked first, then the two point names, the two colour names and Blending; a
// null name is Unknown.
ParameterKind KindOfParameter(const char* name) {
    if (!name) return ParameterKind::Unknown;
    for (const auto& parameter : numberParameters)
        if (std::strcmp(parameter.name, name) == 0) return ParameterKind::Number;
    if (!std::strcmp(name, "InitialAcceleration") || !std::strcmp(name, "SpeedVariation")) return ParameterKind::Point;
    if (!std::strcmp(name, "StartColor") || !std::strcmp(name, "EndColor")) return ParameterKind::Color;
    if (!std::strcmp(name, "Blending")) return ParameterKind::Blending;
    return ParameterKind::Unknown;
}

// False (after the fatal report) when the name is not a parameter of the wanted kind.
bool CheckParameter(const char* name, ParameterKind wanted) {
    // An unknown name and a name of the wrong kind log different errors.
    const ParameterKind kind = KindOfParameter(name);
    if (kind == wanted) return true;
    if (kind == ParameterKind::Unknown)
        LogError("No particle type parameter with name `%s`", name ? name : "");
    else
        LogError("Particle type parameter types not matched for parameter %s", name);
    return false;
}

} // namespace

// Returns false only for a missing type; a rejected parameter still returns true after its error
// is logged.
bool ParticleSystem::SetParticleTypeParamNumber(const char* typeName, const char* parameter, double value) {
    ParticleType* type = typeName ? FindType(InternString(typeName)) : nullptr;
    if (!type) return false;
    if (!CheckParameter(parameter, ParameterKind::Number)) return true;
    for (const auto& entry : numberParameters)
        if (std::strcmp(entry.name, parameter) == 0) type->*entry.field = static_cast<float>(value);
    return true;
}

bool ParticleSystem::SetParticleTypeParamPoint(const char* typeName, const char* parameter, Point value) {
    ParticleType* type = typeName ? FindType(InternString(typeName)) : nullptr;
    if (!type) return false;
    // Only InitialAcceleration or SpeedVariation pass this check, so the assignment below takes
    // any name but the first as the second.
    if (!CheckParameter(parameter, ParameterKind::Point)) return true;
    (std::strcmp(parameter, "InitialAcceleration") == 0 ? type->InitialAcceleration : type->SpeedVariation) = value;
    return true;
}

bool ParticleSystem::SetParticleTypeParamColor(const char* typeName, const char* parameter, const Color& value) {
    ParticleType* type = typeName ? FindType(InternString(typeName)) : nullptr;
    if (!type) return false;
    // As with points, only StartColor or EndColor pass, so any name but StartColor sets EndColor.
    if (!CheckParameter(parameter, ParameterKind::Color)) return true;
    (std::strcmp(parameter, "StartColor") == 0 ? type->StartColor : type->EndColor) = value;
    return true;
}

// --- Save records --------------------------------------------------------------------------------

namespace {

void WriteEmitter(Serializer& s, const ParticleEmitter& emitter) {
    s.OpenElement("ParticleEmitter");
    s.WriteSymbol("Name", emitter.Name);
    s.WriteGUDPointer("Type", emitter.Type);
    s.WriteScriptable("Target", emitter.Target);
    s.WriteScriptable("ShapeSourceObject", emitter.ShapeSourceObject);
    s.WriteBool("Running", emitter.Running);
    s.WriteBool("ScaledPPS", emitter.ScaledPPS);
    s.WriteNumber("PPS", 1.0 / emitter.Period);
    s.CloseElement();
}

void ReadEmitter(Serializer& s, ParticleEmitter& emitter) {
    if (!s.EnterElement("ParticleEmitter")) return;
    s.ReadSymbol("Name", emitter.Name);
    s.ReadGUDPointer("Type", emitter.Type);
    s.ReadScriptable("Target", emitter.Target);
    Scriptable* shape = emitter.ShapeSourceObject;
    // The shape source is replaced only when the record reads as an Object, so a failed read keeps
    // the current one.
    if (s.ReadScriptable("ShapeSourceObject", shape, EntityKind::Object)) emitter.ShapeSourceObject = static_cast<Object*>(shape);
    s.ReadBool("Running", emitter.Running);
    s.ReadBool("ScaledPPS", emitter.ScaledPPS);
    // Without a PPS record the rate defaults to 1000000, which gives a period of 0.000001 s.
    double pps = 1000000.0;
    s.ReadNumber("PPS", pps);
    emitter.Period = 1.0 / pps;
    s.LeaveElement();
}

// ReadType reads the same names in the same order.
void WriteType(Serializer& s, const ParticleType& type) {
    s.OpenElement("ParticleType");
    s.WriteSymbol("Name", type.Name);
    s.WriteAnimationRecord(*type.Animation);
    s.WriteFloat("FadeOutTime", type.FadeOutTime);
    s.WriteFloat("FadeInTime", type.FadeInTime);
    s.WriteFloat("GrowthFactor", type.GrowthFactor);
    s.WriteFloat("InitialSize", type.InitialSize);
    s.WriteFloat("InitialLife", type.InitialLife);
    s.WritePoint("InitialAcceleration", type.InitialAcceleration);
    s.WriteFloat("InitialRotation", type.InitialRotation);
    s.WriteFloat("InitialRotationSpeed", type.InitialRotationSpeed);
    s.WriteFloat("LifeTimeVariation", type.LifeTimeVariation);
    s.WriteFloat("RotationVariation", type.RotationVariation);
    s.WriteFloat("SizeVariation", type.SizeVariation);
    s.WriteFloat("SpeedX", type.SpeedX);
    s.WriteFloat("SpeedY", type.SpeedY);
    s.WritePoint("SpeedVariation", type.SpeedVariation);
    s.WriteFloat("MinAngle", type.MinAngle);
    s.WriteFloat("MaxAngle", type.MaxAngle);
    s.WriteColor("StartColor", type.StartColor);
    s.WriteColor("EndColor", type.EndColor);
    s.WriteInt("Blending", type.Blending);
    s.CloseElement();
}

void ReadType(Serializer& s, ParticleType& type) {
    if (!s.EnterElement("ParticleType")) return;
    s.ReadSymbol("Name", type.Name);
    s.ReadAnimationRecord(type.Animation);
    // The reader keeps an existing animation's kind, but a broken record may leave none.
    if (!type.Animation) type.Animation = std::make_unique<FrameAnimation>();
    s.ReadFloat("FadeOutTime", type.FadeOutTime);
    s.ReadFloat("FadeInTime", type.FadeInTime);
    s.ReadFloat("GrowthFactor", type.GrowthFactor);
    s.ReadFloat("InitialSize", type.InitialSize);
    s.ReadFloat("InitialLife", type.InitialLife);
    s.ReadPoint("InitialAcceleration", type.InitialAcceleration);
    s.ReadFloat("InitialRotation", type.InitialRotation);
    s.ReadFloat("InitialRotationSpeed", type.InitialRotationSpeed);
    s.ReadFloat("LifeTimeVariation", type.LifeTimeVariation);
    s.ReadFloat("RotationVariation", type.RotationVariation);
    s.ReadFloat("SizeVariation", type.SizeVariation);
    s.ReadFloat("SpeedX", type.SpeedX);
    s.ReadFloat("SpeedY", type.SpeedY);
    s.ReadPoint("SpeedVariation", type.SpeedVariation);
    s.ReadFloat("MinAngle", type.MinAngle);
    s.ReadFloat("MaxAngle", type.MaxAngle);
    s.ReadColor("StartColor", type.StartColor);
    s.ReadColor("EndColor", type.EndColor);
    s.ReadInt("Blending", type.Blending);
    s.LeaveElement();
}

} // namespace

void ParticleSystem::Serialize(Serializer& serializer) const {
    // The base Graphic data is written first, and Deserialize reads it first.
    Graphic::Serialize(serializer);
    serializer.OpenElement("ParticleSystem");
    serializer.OpenElement("Emitters");
    // Each list is written as a count followed by its items, matching ReadList's count and
    // per-index callbacks in Deserialize.
    serializer.BeginList(static_cast<uint32_t>(Emitters.size()));
    for (const ParticleEmitter& emitter : Emitters) {
        serializer.BeginItem();
        WriteEmitter(serializer, emitter);
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.OpenElement("Types");
    serializer.BeginList(static_cast<uint32_t>(Types.size()));
    for (const auto& type : Types) {
        serializer.BeginItem();
        WriteType(serializer, *type);
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.CloseElement();
}

void ParticleSystem::Deserialize(Serializer& serializer) {
    Graphic::Deserialize(serializer);
    // Without a ParticleSystem element the emitters and types are left as they were.
    if (!serializer.EnterElement("ParticleSystem")) return;
    // Resizing to the count drops emitters past it and default-constructs new ones, which the
    // per-index reads then fill.
    serializer.ReadList(
        "Emitters",
        [this](uint32_t count) { Emitters.resize(count); },
        [this, &serializer](uint32_t index) { ReadEmitter(serializer, Emitters[index]); });
    serializer.ReadList(
        "Types",
        [this](uint32_t count) {
            // Kept types stay the same objects, with their animation's kind, so live particles
            // pointing at them stay valid; only new slots get a fresh ParticleType.
            const size_t old = Types.size();
            Types.resize(count);
            for (size_t i = old; i < count; ++i)
                Types[i] = std::make_unique<ParticleType>();
        },
        [this, &serializer](uint32_t index) { ReadType(serializer, *Types[index]); });
    serializer.LeaveElement();
}

} // namespace ZYL

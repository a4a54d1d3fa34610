// Effect: a small time-driven animator attached to an object, and the factory by type name.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Property.h"

#include <memory>

namespace ZYL {

class Object;
class Serializer;

class Effect {
public:
    Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    virtual ~Effect() = default;

    virtual void Pause() { Paused = true; }
    virtual void Unpause() { Paused = false; }
    virtual void SetParameter(const char* key, const Property& value) = 0;
    virtual Property GetParameter(const char* key) = 0;
    virtual const char* GetTypeName() const { return ""; }
    // The base fields (`Name`, `Started`, `Paused`, `Time`), then the kind's.
    virtual void Serialize(Serializer& serializer) const;
    virtual void Deserialize(Serializer& serializer);
    virtual void OnStart() {}
    virtual void OnStop() {}
    // One step; true when the owner changed.
    virtual bool Update(double dt) = 0;

    // A running effect is not restarted; otherwise it starts and applies its first value at once.
    // Without an owner nothing starts and the first such call warns.
    void Start();
    // Queues "EffectEnd" on the owner when the effect was running.
    void Stop();
    // One step unless stopped, paused or without owner; the time grows by dt afterwards.
    void Tick(double dt);

    Symbol Name = InternString("");
    Object* Owner = nullptr;
    bool Paused = false;
    bool Started = false;
    double Time = -1.0; // since the last start; -1 while never started or stopped

private:
    bool missingOwnerReported = false;
};

using EffectMaker = std::unique_ptr<Effect> (*)();

// The effect kinds register themselves by type name at start-up.
void RegisterEffectKind(const char* typeName, EffectMaker maker);
// A new effect of that kind (exact name); otherwise the warning "Unrecognized effect type" and null.
std::unique_ptr<Effect> EffectFactory(const char* typeName);

} // namespace ZYL

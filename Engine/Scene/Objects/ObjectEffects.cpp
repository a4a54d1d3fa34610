// An object's effects by name, and the effect lifecycle (start, stop, tick) that reaches back
// into the owning object.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Objects/Object.h"

#include <cstring>

namespace ZYL {

// Only an effect that is started with a Time that is not negative is left as it is; one marked
// started but holding a negative Time starts again from zero.
void Effect::Start() {
    if (Started && Time >= 0.0) return;
    // The kinds read their owner when they start; an effect made outside an object has none.
    if (!Owner) {
        if (!missingOwnerReported)
            LogWarning("Effect `%s` (%s) has no owner and cannot start", Name ? Name : "", GetTypeName());
        // The flag is set after the first warning, so later starts of the same ownerless effect
        // fail without logging again.
        missingOwnerReported = true;
        return;
    }
    Started = true;
    Time = 0.0;
    OnStart();
    // Ticking with zero runs the kind's Update once at time zero, so a change it makes right away
    // marks the owner dirty while Time stays 0.
    Tick(0.0);
}

void Effect::Stop() {
    if (!Started) return;
    Started = false;
    Time = -1.0;
    // The EffectEnd event is sent after Started is cleared and Time is set to -1, and before the
    // kind's OnStop runs.
    if (Owner) Owner->CallEvent("EffectEnd", Property(Name));
    OnStop();
}

void Effect::Tick(double dt) {
    // A paused effect neither updates nor advances its Time.
    if (!Started || Paused || !Owner) return;
    // Update runs before Time moves on, so it sees the time at the start of this step.
    if (Update(dt)) Owner->SetDirty();
    Time += dt;
}

Effect* Object::FindEffect(const char* name) const {
    if (!name) return nullptr;
    for (const auto& effect : Effects)
        if (effect && (effect->Name == name || std::strcmp(effect->Name, name) == 0)) return effect.get();
    return nullptr;
}

void Object::StartEffect(const char* name) {
    Effect* effect = FindEffect(name);
    if (!effect) {
        LogWarning("Starting non existing effect: %s", name ? name : "");
        return;
    }
    effect->Start();
    // The object is marked changed even when Start returns early for lack of an owner.
    Changed = true;
}

void Object::StopEffect(const char* name) {
    if (Effect* effect = FindEffect(name)) {
        effect->Stop();
        Changed = true;
    }
}

void Object::PauseEffect(const char* name) {
    if (Effect* effect = FindEffect(name)) {
        effect->Pause();
        Changed = true;
    }
}

void Object::UnpauseEffect(const char* name) {
    if (Effect* effect = FindEffect(name)) {
        effect->Unpause();
        Changed = true;
    }
}

bool Object::IsEffectStarted(const char* name) const {
    const Effect* effect = FindEffect(name);
    return effect && effect->Started;
}

bool Object::IsEffectPaused(const char* name) const {
    const Effect* effect = FindEffect(name);
    return effect && effect->Paused;
}

void Object::SetEffectParam(const char* name, const char* key, const Property& value) {
    if (Effect* effect = FindEffect(name)) {
        effect->SetParameter(key, value);
        Changed = true;
    }
}

Property Object::GetEffectParam(const char* name, const char* key) const {
    Effect* effect = FindEffect(name);
    return effect ? effect->GetParameter(key) : Property();
}

bool Object::EnsureEffect(const char* type, const char* name) {
    if (Effect* existing = FindEffect(name))
        return std::strcmp(existing->GetTypeName(), type ? type : "") != 0;
    std::unique_ptr<Effect> effect = EffectFactory(type);
    // When the factory makes nothing, the list is left as it was.
    if (!effect) return false;
    // A null name becomes the interned empty name.
    effect->Name = InternString(name ? name : "");
    effect->Owner = this;
    Effects.push_back(std::move(effect));
    Changed = true;
    return true;
}

} // namespace ZYL

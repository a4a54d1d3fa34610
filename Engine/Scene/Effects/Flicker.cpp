// Flicker: a value moves between two ends by one-dimensional noise whose frequency decays.
#include "Engine/Scene/Effects/Easing.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <algorithm>

namespace ZYL {

std::vector<EffectKind::ParameterBinding> Flicker::Parameters() {
    return {{"Start value", &StartValue},
            {"End value", &EndValue},
            {"Speed", &Speed},
            {"Slowdown speed", &SlowdownSpeed},
            {"Property", EnumField{&FlickeredProperty, std::span(NumberTargetWords, WaverTargetCount)}}};
}

std::vector<EffectKind::SavedBinding> Flicker::SavedFields() {
    return {{"StartValue", &StartValue},
            {"EndValue", &EndValue},
            {"Speed", &Speed},
            {"SlowdownSpeed", &SlowdownSpeed},
            {"FlickeredProperty", &FlickeredProperty}};
}

void Flicker::OnStart() {
    Time = 0.0;
}

bool Flicker::Update(double dt) {
    // The decayed frequency replaces the parameter: a flicker that died down stays so until a
    // script sets "Speed" again.
    Speed = std::max(0.0, Speed - SlowdownSpeed * dt);
    const double n = SimplexNoise1D(Time * Speed);
    WriteNumberTarget(*Owner, FlickeredProperty, WaverTargetCount,
                      StartValue + (EndValue - StartValue) * (n + 1.0) / 2.0);
    if (Speed == 0.0) Stop();
    return true;
}

} // namespace ZYL

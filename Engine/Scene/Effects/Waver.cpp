// Waver and Waver2: a value swings between two ends with an amplitude that decays to their
// midpoint.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <algorithm>
#include <cmath>

namespace ZYL {

namespace {

// The wave at the effect's time; a period of 0 or less stays at phase 0.
double Wave(int32_t function, double time, double period) {
    // The phase is the effect time folded into one period, in radians. Example: period 4, time 5
    // gives fmod 1 and a phase of π/2.
    const double phase = period > 0.0 ? TwoPi * std::fmod(time, period) / period : 0.0;
    switch (function) {
    // Function 0 is sin, 1 is cos, and any other value returns the raw phase itself.
    case 0:
        return std::sin(phase);
    case 1:
        return std::cos(phase);
    default:
        return phase;
    }
}

} // namespace

std::vector<EffectKind::ParameterBinding> Waver::Parameters() {
    return {{"Start value", &StartValue},
            {"End value", &EndValue},
            {"In time", &InTime},
            {"Slowdown speed", &SlowdownSpeed},
            {"Property", EnumField{&WavableProperty, std::span(NumberTargetWords, WaverTargetCount)}},
            {"Function", EnumField{&WaveFunction, WaveFunctionWords}}};
}

std::vector<EffectKind::SavedBinding> Waver::SavedFields() {
    return {{"StartValue", &StartValue},
            {"EndValue", &EndValue},
            {"InTime", &InTime},
            {"SlowdownSpeed", &SlowdownSpeed},
            {"WavableProperty", &WavableProperty},
            {"WaveFunction", &WaveFunction},
            {"Speed", &Speed}};
}

// Time is reset to 0 so every start begins the wave at phase 0.
void Waver::OnStart() {
    Speed = 1.0;
    Time = 0.0;
    WarnUnlessPositiveTime(InTime);
}

bool Waver::Update(double dt) {
    // The amplitude factor decays linearly by SlowdownSpeed per second and never drops below 0.
    Speed = std::max(0.0, Speed - SlowdownSpeed * dt);
    const double w = Wave(WaveFunction, Time, InTime);
    // Half the span between the two ends; the wave swings around their midpoint by this much.
    const double half = (EndValue - StartValue) / 2.0;
    // The value is start + half × (1 + Speed × w). Example: start 0, end 10, Speed 1: w = 1 gives
    // 10, w = −1 gives 0, and Speed 0 gives 5, the midpoint. WaverTargetCount limits the targets
    // to the same leading entries that Parameters offers.
    WriteNumberTarget(*Owner, WavableProperty, WaverTargetCount, StartValue + half * (1.0 + Speed * w));
    // Once the amplitude reaches 0, the value written this step is the midpoint and the effect
    // stops.
    if (Speed == 0.0) Stop();
    return true;
}

std::vector<EffectKind::ParameterBinding> Waver2::Parameters() {
    return {{"Start value", &StartValue},
            {"End value", &EndValue},
            {"In time", &InTime},
            {"Slowdown speed", &SlowdownSpeed},
            {"Property", EnumField{&WavableProperty, VectorTargetWords}},
            {"Function", EnumField{&WaveFunction, WaveFunctionWords}}};
}

std::vector<EffectKind::SavedBinding> Waver2::SavedFields() {
    return {{"StartValue", &StartValue},
            {"EndValue", &EndValue},
            {"InTime", &InTime},
            {"SlowdownSpeed", &SlowdownSpeed},
            {"WavableProperty", &WavableProperty},
            {"WaveFunction", &WaveFunction},
            {"Speed", &Speed}};
}

// This resets exactly as Waver does, so the colour wave also starts at phase 0.
void Waver2::OnStart() {
    Speed = 1.0;
    Time = 0.0;
    WarnUnlessPositiveTime(InTime);
}

bool Waver2::Update(double dt) {
    Speed = std::max(0.0, Speed - SlowdownSpeed * dt);
    // The components are floats, so each swings in float.
    const float factor = static_cast<float>(1.0 + Speed * Wave(WaveFunction, Time, InTime));
    // Example: r going from 0 to 1 with factor 1 gives 0.5, and with factor 2 gives 1.
    auto swing = [factor](float start, float end) { return start + (end - start) / 2.0f * factor; };
    const Color value{swing(StartValue.r, EndValue.r), swing(StartValue.g, EndValue.g),
                      swing(StartValue.b, EndValue.b), swing(StartValue.a, EndValue.a)};
    // The target count is the full VectorTargetWords list, the same list Parameters enumerates.
    WriteVectorTarget(*Owner, WavableProperty, std::size(VectorTargetWords), value);
    if (Speed == 0.0) Stop();
    return true;
}

} // namespace ZYL

// Interpolator and Interpolator2: a value moves from a start to an end along an easing curve,
// then stops, turns back, starts over or returns to the start.
#include "Engine/Scene/Effects/Easing.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <cmath>
#include <optional>
#include <utility>

namespace ZYL {

namespace {

// Wraps the effect's own time into the leg and gives the fraction of it; a duration of 0 or
// less is always at its end.
double LegFraction(double& time, double inTime) {
    if (!(inTime > 0.0)) {
        time = 0.0;
        return 1.0;
    }
    time = std::fmod(time, inTime);
    return time / inTime;
}

constexpr int32_t Interpolator2TargetCount = 2; // "Color", "Scale"

// The end of a leg, the same for a number and a vector: Stop and Reset write their end and stop,
// giving the Update result; Reverse swaps the ends and Restart goes on (no result).
template <typename Value, typename Write, typename StopEffect>
std::optional<bool> FinishLeg(int32_t atEnd, Value& start, Value& end, Write write, StopEffect stop) {
    switch (atEnd) {
    case AtEndStop:
        write(end);
        stop();
        return false;
    case AtEndReset:
        write(start);
        stop();
        return true;
    case AtEndReverse:
        std::swap(start, end);
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

std::vector<EffectKind::ParameterBinding> Interpolator::Parameters() {
    return {{"Start value", &StartValue},
            {"End value", &EndValue},
            {"In time", &InTime},
            {"At end", EnumField{&AtEnd, AtEndWords}},
            {"Property", EnumField{&WavableProperty, NumberTargetWords}},
            {"Interpolation", EnumField{&InterpolationFunction, InterpolationWords}}};
}

std::vector<EffectKind::SavedBinding> Interpolator::SavedFields() {
    return {{"StartValue", &StartValue},
            {"EndValue", &EndValue},
            {"InTime", &InTime},
            {"AtEnd", &AtEnd},
            {"WavableProperty", &WavableProperty},
            {"InterpolationFunction", &InterpolationFunction}};
}

void Interpolator::OnStart() {
    WarnUnlessPositiveTime(InTime);
}

bool Interpolator::Update(double) {
    const int32_t count = std::size(NumberTargetWords);
    auto write = [&](double value) { WriteNumberTarget(*Owner, WavableProperty, count, value); };
    if (Time >= InTime && AtEnd != AtEndRestart)
        if (const auto result = FinishLeg(AtEnd, StartValue, EndValue, write, [this] { Stop(); })) return *result;
    const double t = LegFraction(Time, InTime);
    write(Ease(InterpolationFunction, StartValue, EndValue - StartValue, t));
    return true;
}

std::vector<EffectKind::ParameterBinding> Interpolator2::Parameters() {
    return {{"Start value", &StartValue},
            {"End value", &EndValue},
            {"In time", &InTime},
            {"At end", EnumField{&AtEnd, AtEndWords}},
            {"Property", EnumField{&WavableProperty, std::span(VectorTargetWords, Interpolator2TargetCount)}},
            {"Interpolation", EnumField{&InterpolationFunction, InterpolationWords}}};
}

std::vector<EffectKind::SavedBinding> Interpolator2::SavedFields() {
    return {{"StartValue", &StartValue},
            {"EndValue", &EndValue},
            {"InTime", &InTime},
            {"AtEnd", &AtEnd},
            {"WavableProperty", &WavableProperty},
            {"InterpolationFunction", &InterpolationFunction}};
}

void Interpolator2::OnStart() {
    WarnUnlessPositiveTime(InTime);
}

bool Interpolator2::Update(double) {
    auto write = [&](const Color& value) {
        WriteVectorTarget(*Owner, WavableProperty, Interpolator2TargetCount, value);
    };
    if (Time >= InTime && AtEnd != AtEndRestart)
        if (const auto result = FinishLeg(AtEnd, StartValue, EndValue, write, [this] { Stop(); })) return *result;
    const float t = static_cast<float>(LegFraction(Time, InTime));
    const Color delta{EndValue.r - StartValue.r, EndValue.g - StartValue.g, EndValue.b - StartValue.b,
                      EndValue.a - StartValue.a};
    Color value{};
    if (WavableProperty == 1) {
        const Point eased =
            EasePoint(InterpolationFunction, {StartValue.r, StartValue.g}, {delta.r, delta.g}, t);
        value = {eased.x, eased.y, 0.0f, 0.0f};
    } else {
        value = EaseColor(InterpolationFunction, StartValue, delta, t);
    }
    write(value);
    return true;
}

} // namespace ZYL

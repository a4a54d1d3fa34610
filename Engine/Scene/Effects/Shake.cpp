// Shake: the owner's position shakes about where it started, with a decaying amplitude, and
// can be put back when the shake ends.
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <algorithm>
#include <cmath>

namespace ZYL {

namespace {

// Swing gives offset × speed × sin(2π × (time mod period) / period), so the shake repeats every
// period and shrinks as speed falls. A period of 0 gives no movement and avoids dividing by zero.
// Example: offset 10, period 2, speed 0.5, time 2.5 gives a phase of π/2 and a result of 5.
double Swing(double offset, double period, double speed, double time) {
    if (period == 0.0) return 0.0;
    return offset * speed * std::sin(TwoPi * std::fmod(time, period) / period);
}

} // namespace

std::vector<EffectKind::ParameterBinding> Shake::Parameters() {
    return {{"Horizontal offset", &HorizontalOffset}, {"Horizontal time", &HorizontalTime},
            {"Vertical offset", &VerticalOffset},     {"Vertical time", &VerticalTime},
            {"Slowdown speed", &SlowdownSpeed},       {"Restore on end", &RestoreOld}};
}

std::vector<EffectKind::SavedBinding> Shake::SavedFields() {
    return {{"HorizontalOffset", &HorizontalOffset},
            {"HorizontalTime", &HorizontalTime},
            {"VerticalOffset", &VerticalOffset},
            {"VerticalTime", &VerticalTime},
            {"SlowdownSpeed", &SlowdownSpeed},
            {"RestoreOld", &RestoreOld},
            {"Speed", &Speed},
            {"OriginalPosition", &OriginalPosition}};
}

// Speed restarts at full strength. The position is recorded because Update places the owner
// relative to it on every step.
void Shake::OnStart() {
    Speed = 1.0;
    OriginalPosition = Owner->GetPosition();
}

// This only puts the owner back when RestoreOld is set and the owner still exists.
void Shake::OnStop() {
    if (RestoreOld && Owner) Owner->SetPosition(OriginalPosition.x, OriginalPosition.y);
}

bool Shake::Update(double dt) {
    // Speed falls linearly and is clamped at 0. Example: with SlowdownSpeed 0.5 the shake dies
    // after 2 seconds; with SlowdownSpeed 0 it never ends by itself.
    Speed = std::max(0.0, Speed - SlowdownSpeed * dt);
    const double dy = Swing(VerticalOffset, VerticalTime, Speed, Time);
    const double dx = Swing(HorizontalOffset, HorizontalTime, Speed, Time);
    Owner->SetPosition(OriginalPosition.x + static_cast<float>(dx),
                       OriginalPosition.y + static_cast<float>(dy));
    // At speed 0 both swings are 0, so the last position written is OriginalPosition itself.
    if (Speed == 0.0) Stop();
    return true;
}

} // namespace ZYL

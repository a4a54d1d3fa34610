// RotatedAround: the owner's position turns around a pivot, by an angle or for ever, and may
// close in on the pivot while it turns.
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <cmath>

namespace ZYL {

namespace {

float Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

Point RotatePointAround(Point point, Point pivot, float angle) {
    if (angle == 0.0f) return point;
    const float dx = point.x - pivot.x;
    const float dy = point.y - pivot.y;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {dx * c - dy * s + pivot.x, dy * c + dx * s + pivot.y};
}

std::vector<EffectKind::ParameterBinding> RotatedAround::Parameters() {
    return {{"Rotation Direction", EnumField{&RotationDirection, RotationDirectionWords}},
            {"Pivot", &Pivot},
            {"StopAngle", &StopAngle},
            {"In time", &InTime},
            {"Acceleration", &Acceleration},
            {"Stop on change direction", &StopOnChangeDirection},
            {"Approach to pivot speed", &GoToSpeed}};
}

std::vector<EffectKind::SavedBinding> RotatedAround::SavedFields() {
    return {{"RotationDirection", &RotationDirection},
            {"Pivot", &Pivot},
            {"StopAngle", &StopAngle},
            {"InTime", &InTime},
            {"Acceleration", &Acceleration},
            {"StopOnChangeDirection", &StopOnChangeDirection},
            {"GoToSpeed", &GoToSpeed},
            {"StartPos", &StartPos},
            {"StartDistance", &StartDistance},
            {"AngularSpeed", &AngularSpeed},
            {"CurrentAngle", &CurrentAngle},
            {"Flags", &Flags}};
}

void RotatedAround::OnStart() {
    StartPos = Owner->GetPosition();
    StartDistance = Distance(StartPos, Pivot);
    // The bits follow the parameters of this start, so a restart takes a new direction.
    Flags = 0;
    const bool byAngle =
        RotationDirection == RotateClockwiseByAnAngle || RotationDirection == RotateCounterclockwiseByAnAngle;
    double turn = StopAngle;
    if (!byAngle || !(StopAngle > 0.0)) {
        turn = TwoPi;
        Flags |= RotateForever;
    }
    AngularSpeed = InTime > 0.0 ? static_cast<float>(turn) / static_cast<float>(InTime) : 0.0f;
    if (RotationDirection == RotateClockwise || RotationDirection == RotateClockwiseByAnAngle)
        Flags |= RotateClockwiseBit;
    CurrentAngle = 0.0f;
    WarnUnlessPositiveTime(InTime);
}

bool RotatedAround::Update(double dt) {
    const float previous = CurrentAngle;
    const float step = static_cast<float>(dt);
    bool ends = false;
    if (InTime > 0.0) {
        AngularSpeed += static_cast<float>(Acceleration) * step;
        CurrentAngle += AngularSpeed * step;
        if (!(Flags & RotateForever) && CurrentAngle >= static_cast<float>(StopAngle)) {
            CurrentAngle = static_cast<float>(StopAngle);
            ends = true;
        }
    } else {
        // No time to turn in: the whole turn is made at once.
        CurrentAngle = static_cast<float>((Flags & RotateForever) ? TwoPi : StopAngle);
        ends = true;
    }
    const float angle = (Flags & RotateClockwiseBit) ? CurrentAngle : -CurrentAngle;
    Point p = RotatePointAround(StartPos, Pivot, angle);
    // Only the approach divides by the start distance. Started on the pivot, an approach has
    // arrived already, and moving away has no direction to take.
    if (GoToSpeed != 0.0 && (StartDistance > 0.0f || GoToSpeed > 0.0)) {
        const float d = Distance(Owner->GetPosition(), Pivot);
        const float k = StartDistance > 0.0f
                            ? 1.0f - (d - static_cast<float>(GoToSpeed) * step) / StartDistance
                            : 1.0f;
        if (k >= 1.0f && GoToSpeed >= 0.0) {
            Owner->SetPosition(Pivot.x, Pivot.y);
            Stop();
            return true;
        }
        p = {p.x + (Pivot.x - p.x) * k, p.y + (Pivot.y - p.y) * k};
    }
    Owner->SetPosition(p.x, p.y);
    if ((StopOnChangeDirection && CurrentAngle < previous) || ends) Stop();
    return true;
}

} // namespace ZYL

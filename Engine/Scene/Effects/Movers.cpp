// SlideTo and ZoomTo: the owner moves (and for ZoomTo scales) to a target along an easing
// curve and stops when its time is up.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Effects/Easing.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"

#include <algorithm>

namespace ZYL {

namespace {

// The fraction of the way; a duration of 0 or less is at its end at once.
double Progress(double time, double inTime) {
    return inTime > 0.0 ? std::min(time / inTime, 1.0) : 1.0;
}

// a + (b - a) * f, exactly b when f is 1, so a finished move lands on its target.
Point Towards(Point a, Point b, float f) {
    if (f == 1.0f) return b;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

} // namespace

std::vector<EffectKind::ParameterBinding> SlideTo::Parameters() {
    return {{"Destination", &Destination},
            {"In time", &InTime},
            {"Interpolation", EnumField{&InterpolationFunction, InterpolationWords}}};
}

std::vector<EffectKind::SavedBinding> SlideTo::SavedFields() {
    return {{"Destination", &Destination},
            {"InTime", &InTime},
            {"InterpolationFunction", &InterpolationFunction},
            {"StartPos", &StartPos}};
}

void SlideTo::OnStart() {
    StartPos = Owner->GetPosition();
    WarnUnlessPositiveTime(InTime);
}

bool SlideTo::Update(double) {
    const double t = Progress(Time, InTime);
    const float f = static_cast<float>(Ease(InterpolationFunction, 0.0, 1.0, t));
    const Point position = Towards(StartPos, Destination, f);
    Owner->SetPosition(position.x, position.y);
    if (t >= 1.0) Stop();
    return true;
}

std::vector<EffectKind::ParameterBinding> ZoomTo::Parameters() {
    return {{"To point", &Center},
            {"In time", &InTime},
            {"Zoom factor", &ZoomFactor},
            {"Interpolation", EnumField{&InterpolationFunction, InterpolationWords}}};
}

std::vector<EffectKind::SavedBinding> ZoomTo::SavedFields() {
    return {{"Center", &Center},         {"InTime", &InTime},
            {"ZoomFactor", &ZoomFactor}, {"InterpolationFunction", &InterpolationFunction},
            {"StartPos", &StartPos},     {"StartScale", &StartScale}};
}

void ZoomTo::OnStart() {
    StartPos = Owner->GetPosition();
    StartScale = Owner->GetScale();
}

bool ZoomTo::Update(double) {
    // The middle of the owner's scene is the target; without a scene there is none.
    const Scene* scene = Owner->GetParentScene();
    if (!scene) {
        LogWarning("Effect `%s` cannot zoom [%s]: the object is in no scene", Name ? Name : "",
                   Owner->GetPath().c_str());
        Stop();
        return false;
    }
    const double t = Progress(Time, InTime);
    const float f = static_cast<float>(Ease(InterpolationFunction, 0.0, 1.0, t));
    const float z = static_cast<float>(ZoomFactor);
    const Point size = scene->GetSize();
    const Point target{size.x * 0.5f - Center.x * z, size.y * 0.5f - Center.y * z};
    const Point position = Towards(StartPos, target, f);
    const Point scale = Towards(StartScale, {z, z}, f);
    Owner->SetPosition(position.x, position.y);
    Owner->SetScale(scale.x, scale.y);
    if (t >= 1.0) Stop();
    return true;
}

} // namespace ZYL

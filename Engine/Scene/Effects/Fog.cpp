// Fog: the owner's texture offset scrolls without end, wrapped at the owner's size.
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

#include <cmath>

namespace ZYL {

std::vector<EffectKind::ParameterBinding> Fog::Parameters() {
    return {{"Speed", &Speed}, {"Vertical", &Vertical}, {"Start offset", &StartOffset}};
}

std::vector<EffectKind::SavedBinding> Fog::SavedFields() {
    return {{"Speed", &Speed}, {"Vertical", &Vertical}, {"StartOffset", &StartOffset}, {"Offset", &Offset}};
}

void Fog::OnStart() {
    Offset = StartOffset;
}

bool Fog::Update(double dt) {
    Offset += Speed * dt;
    const Point size = Owner->GetSize();
    const Point uv = Owner->GetUVOffset();
    // fmod keeps the sign; an object of size 0 has nothing to wrap at.
    const double wrap = Vertical ? size.y : size.x;
    if (wrap != 0.0) Offset = std::fmod(Offset, wrap);
    if (Vertical)
        Owner->SetUVOffset(uv.x, static_cast<float>(Offset));
    else
        Owner->SetUVOffset(static_cast<float>(Offset), uv.y);
    return true;
}

} // namespace ZYL

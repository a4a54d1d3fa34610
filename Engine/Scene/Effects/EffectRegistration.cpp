// The effect kinds by type name, registered with the effect factory when the program starts.
#include "Engine/Scene/Effects/EffectKinds.h"

#include <memory>

namespace ZYL {

namespace {

template <class Kind> std::unique_ptr<Effect> Make() {
    return std::make_unique<Kind>();
}

} // namespace

void RegisterEffectKinds() {
    RegisterEffectKind("Waver", Make<Waver>);
    RegisterEffectKind("Waver2", Make<Waver2>);
    RegisterEffectKind("Interpolator", Make<Interpolator>);
    RegisterEffectKind("Interpolator2", Make<Interpolator2>);
    RegisterEffectKind("SoundFade", Make<SoundFade>);
    RegisterEffectKind("Fog", Make<Fog>);
    RegisterEffectKind("Shake", Make<Shake>);
    RegisterEffectKind("SlideTo", Make<SlideTo>);
    RegisterEffectKind("ZoomTo", Make<ZoomTo>);
    RegisterEffectKind("RotatedAround", Make<RotatedAround>);
    RegisterEffectKind("Flicker", Make<Flicker>);
}

namespace {
[[maybe_unused]] const bool registeredAtStart = (RegisterEffectKinds(), true);
} // namespace

} // namespace ZYL

// No code calls into this file, so a static link would leave it out together with the
// registration above; the scene library's link options name this symbol to keep it.
extern "C" void ZYLKeepEffectKinds() {}

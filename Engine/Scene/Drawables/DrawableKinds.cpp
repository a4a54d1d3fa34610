// The drawable kinds' registration.
#include "Engine/Scene/Drawables/DrawableKinds.h"

#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Drawables/VideoAnimation.h"

namespace ZYL {

// Each kind gets a factory lambda that returns a new default-constructed object, which the object
// model uses when it reads that kind.
void RegisterDrawableKinds() {
    // The keys match GetTypeName: AnimationList and Label return these same strings, so a saved
    // graphic's type name finds its maker.
    RegisterGraphicKind("AnimationList", []() -> std::unique_ptr<Graphic> { return std::make_unique<AnimationList>(); });
    RegisterGraphicKind("Label", []() -> std::unique_ptr<Graphic> { return std::make_unique<Label>(); });
    RegisterGraphicKind("ParticleSystem",
                        []() -> std::unique_ptr<Graphic> { return std::make_unique<ParticleSystem>(); });
    // Animations are keyed by numeric kind; FrameAnimation's GetAnimationType returns
    // ANIMATION_FRAME, matching this key.
    RegisterAnimationKind(ANIMATION_FRAME,
                          []() -> std::unique_ptr<Animation> { return std::make_unique<FrameAnimation>(); });
    RegisterAnimationKind(ANIMATION_VIDEO,
                          []() -> std::unique_ptr<Animation> { return std::make_unique<VideoAnimation>(); });
    // One maker serves every particle list, so each list built through it is a LiveParticleList.
    SetParticleListMaker([]() -> std::unique_ptr<ParticleList> { return std::make_unique<LiveParticleList>(); });
}

} // namespace ZYL

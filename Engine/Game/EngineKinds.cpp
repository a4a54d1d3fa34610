// Start-up registration of the object model's kinds.
#include "Engine/Game/EngineKinds.h"

#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Effects/EffectKinds.h"
#include "Engine/Scene/Objects/Object.h"

namespace ZYL {

void RegisterEngineKinds() {
    RegisterSceneAndObjectMakers();
    RegisterDrawableKinds();
    RegisterEffectKinds();
}

} // namespace ZYL

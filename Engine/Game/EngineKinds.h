// The kinds the object model makes by name or by path shape, registered once at start-up.
#pragma once

namespace ZYL {

// Scenes and objects for the path factory, the drawable and the effect kinds. Idempotent.
void RegisterEngineKinds();

} // namespace ZYL

// Registers the drawable kinds with the object model's factories: the graphics by type name, the
// two animation kinds and the live particle list.
#pragma once

namespace ZYL {

// Idempotent; start-up calls it before any scene is read.
void RegisterDrawableKinds();

} // namespace ZYL

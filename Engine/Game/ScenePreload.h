// Preloading of the locations one link away from a location, within the scene memory limit.
#pragma once

#include <cstdint>
#include <functional>

namespace ZYL {

class Scene;

// Preloads around the location with the running Game's locations scene, the current
// `cvSceneMemoryLimit` and the Game's memory figure. Nothing without a location or a Game.
void LoadAccessibleScenes(Scene* location);

// The same pass with the locations scene, the limit and the memory figure given: queues loads of
// the scenes the location's links lead to and unloads loaded locations out of reach, least
// recently entered first, while the figure (plus the estimate of the scene about to load) is over
// the limit.
void LoadAccessibleScenes(Scene* location, Scene* locationsScene, uint64_t limit,
                          const std::function<uint64_t()>& memoryFigure);

} // namespace ZYL

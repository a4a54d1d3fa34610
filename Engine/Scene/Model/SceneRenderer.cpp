// Registration point of the scene renderer.
#include "Engine/Scene/Model/SceneRenderer.h"

namespace ZYL {

namespace {
ISceneRenderer* sceneRenderer = nullptr;
} // namespace

void SetSceneRenderer(ISceneRenderer* renderer) {
    sceneRenderer = renderer;
}
ISceneRenderer* GetSceneRenderer() {
    return sceneRenderer;
}

} // namespace ZYL

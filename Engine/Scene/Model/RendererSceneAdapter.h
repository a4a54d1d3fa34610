// The scene renderer over the engine's Renderer: letterbox values, scissor, the scene cache pass
// and its picture, and the pump.
#pragma once

#include "Engine/Scene/Model/SceneRenderer.h"

namespace ZYL {

class Renderer;

class RendererSceneAdapter final : public ISceneRenderer {
public:
    // Follows the global renderer, so the adapter can outlive the renderer's creation and release.
    RendererSceneAdapter() = default;
    // Bound to one renderer.
    explicit RendererSceneAdapter(Renderer& renderer) : bound(&renderer) {}

    Rect GetVisibleRegion() const override;
    Point GetLetterboxBars() const override;
    bool SupportsNonPowerOfTwo() const override;
    void SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void DisableClip() override;
    uint32_t GetCacheStamp() const override;
    void BeginRenderToTexture() override;
    void EndRenderToTexture() override;
    void DrawSceneCache(const Rect& area, const Color& tint, int32_t blendMode) override;
    void Pump(bool drawLoadingFrame) override;
    bool HasPendingQuit() const override;

private:
    Renderer* Target() const;

    Renderer* bound = nullptr;
};

} // namespace ZYL

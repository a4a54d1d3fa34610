// The scene renderer over the engine's Renderer.
#include "Engine/Scene/Model/RendererSceneAdapter.h"

#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"

#include <algorithm>

namespace ZYL {

namespace {

// The letterbox is computed with the device; before that the renderer has no picture size.
bool HasPicture(const Renderer& renderer) {
    return renderer.windowWidth > 0 && renderer.windowHeight > 0;
}

} // namespace

Renderer* RendererSceneAdapter::Target() const {
    return bound ? bound : TheRenderer;
}

Rect RendererSceneAdapter::GetVisibleRegion() const {
    const Renderer* renderer = Target();
    if (!renderer || !HasPicture(*renderer)) return {0.0f, 0.0f, VIRTUAL_CANVAS_WIDTH, VIRTUAL_CANVAS_HEIGHT};
    const float width = (float(renderer->windowWidth) - 2.0f * renderer->barX) * renderer->unitsPerPixel;
    const float height = (float(renderer->windowHeight) - 2.0f * renderer->barY) * renderer->unitsPerPixel;
    return {renderer->visibleOriginX, renderer->visibleOriginY, renderer->visibleOriginX + width,
            renderer->visibleOriginY + height};
}

Point RendererSceneAdapter::GetLetterboxBars() const {
    const Renderer* renderer = Target();
    if (!renderer) return {0.0f, 0.0f};
    return {renderer->barX * renderer->unitsPerPixel, renderer->barY * renderer->unitsPerPixel};
}

bool RendererSceneAdapter::SupportsNonPowerOfTwo() const {
    const Renderer* renderer = Target();
    return renderer && (renderer->capabilities & CapNonPowerOfTwo) != 0;
}

void RendererSceneAdapter::SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (Renderer* renderer = Target()) renderer->SetClipRect(1, x0, y0, x1, y1);
}

void RendererSceneAdapter::DisableClip() {
    if (Renderer* renderer = Target()) renderer->DisableClip();
}

uint32_t RendererSceneAdapter::GetCacheStamp() const {
    const Renderer* renderer = Target();
    return renderer ? renderer->cacheStamp : 0;
}

void RendererSceneAdapter::BeginRenderToTexture() {
    if (Renderer* renderer = Target()) renderer->BeginRenderToTexture();
}

void RendererSceneAdapter::EndRenderToTexture() {
    if (Renderer* renderer = Target()) renderer->EndRenderToTexture();
}

void RendererSceneAdapter::DrawSceneCache(const Rect& area, const Color& tint, int32_t blendMode) {
    Renderer* renderer = Target();
    if (!renderer) return;
    Texture* cache = renderer->sceneCacheTexture;
    // No pass has made the picture yet (or the device dropped it): there is nothing to show.
    if (!cache || cache->textureWidth <= 0.0f || cache->textureHeight <= 0.0f) return;
    uint32_t first = 0;
    Vertex* quad = renderer->AllocVertices(4, first);
    MakeQuadVerticesTransformed(area.x0, area.y0, area.x1, area.y1, 0.0f, 0.0f,
                                cache->width / cache->textureWidth, cache->height / cache->textureHeight,
                                quad, 1.0f, CurrentMatrix());
    renderer->DrawQuads(cache, first, RenderColor{tint.r, tint.g, tint.b, tint.a},
                        static_cast<uint32_t>(blendMode));
}

void RendererSceneAdapter::Pump(bool drawLoadingFrame) {
    Renderer* renderer = Target();
    if (!renderer) return;
    // A loading frame needs the device; before it exists the pump still keeps events moving.
    renderer->Pump(drawLoadingFrame && renderer->HasDevice());
}

bool RendererSceneAdapter::HasPendingQuit() const {
    Renderer* renderer = Target();
    if (!renderer) return false;
    // Looked at, not taken: the frame loop still acts on these events.
    const std::vector<uint32_t>& events = renderer->engineEvents;
    return std::find(events.begin(), events.end(), uint32_t(AppEventQuit)) != events.end();
}

} // namespace ZYL

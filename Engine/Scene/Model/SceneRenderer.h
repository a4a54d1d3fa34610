// The renderer as scenes and objects see it: the visible region, clipping, the scene cache
// picture and the pump. The renderer's adapter implements it; tests record through it.
#pragma once

#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>

namespace ZYL {

// Blend modes as drawing calls take them (script enum `BlendMode`).
namespace SceneBlend {
constexpr int32_t Replace = 0;
constexpr int32_t Alpha = 1;
constexpr int32_t Additive = 7;
} // namespace SceneBlend

class ISceneRenderer {
public:
    virtual ~ISceneRenderer() = default;

    // The part of the virtual canvas the window shows, in game coordinates (x0, y0, x1, y1).
    virtual Rect GetVisibleRegion() const = 0;
    // Width and height of the letterbox bars in game units; zero where the window has none.
    virtual Point GetLetterboxBars() const = 0;
    // Textures of any size are supported (no padding to powers of two).
    virtual bool SupportsNonPowerOfTwo() const = 0;

    // Scissor in game coordinates, integers as recorded.
    virtual void SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    virtual void DisableClip() = 0;

    // Changes whenever the device is recreated, so a cached picture made before is stale.
    virtual uint32_t GetCacheStamp() const = 0;
    // Starts recording into the scene cache texture.
    virtual void BeginRenderToTexture() = 0;
    // Ends the pass: end scene and screen target recorded, commands executed, frame lists reset,
    // and an interrupted screen frame resumed.
    virtual void EndRenderToTexture() = 0;
    // One quad of the scene cache texture over the rectangle (game coordinates, under the current
    // matrix), texture coordinates covering the used part of the texture.
    virtual void DrawSceneCache(const Rect& area, const Color& tint, int32_t blendMode) = 0;

    // Pumps events and texture commands; with the flag also draws one loading frame.
    virtual void Pump(bool drawLoadingFrame) = 0;
    // A quit waits among the engine events the frame loop has not taken yet.
    virtual bool HasPendingQuit() const { return false; }
};

// Set at start-up once the renderer exists; null until then (scenes then draw without clipping
// and take the whole virtual canvas as visible).
void SetSceneRenderer(ISceneRenderer* renderer);
ISceneRenderer* GetSceneRenderer();

// The virtual canvas, used as the visible region while no renderer is registered.
constexpr float VIRTUAL_CANVAS_WIDTH = 1366.0f;
constexpr float VIRTUAL_CANVAS_HEIGHT = 768.0f;

} // namespace ZYL

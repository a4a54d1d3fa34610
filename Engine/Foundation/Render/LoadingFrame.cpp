// The loading frame: the last cached scene at half brightness under the loading animation.
#include "Engine/Foundation/Render/Renderer.h"

#include <SDL.h>

#include <algorithm>

namespace ZYL {

void Renderer::DrawLoadingFrame() {
    Flush();
    Begin();
    if (sceneCacheTexture && sceneCacheTexture->textureWidth > 0 && sceneCacheTexture->textureHeight > 0) {
        float x0 = visibleOriginX, y0 = visibleOriginY;
        float x1 = visibleOriginX + (viewportRight - barX) * unitsPerPixel;
        float y1 = visibleOriginY + (viewportBottom - barY) * unitsPerPixel;
        // The cache holds the whole window, bars included.
        if (barX != 0.0f) {
            x0 -= barX * unitsPerPixel;
            x1 += barX * unitsPerPixel;
        }
        if (barY != 0.0f) {
            y0 -= barY * unitsPerPixel;
            y1 += barY * unitsPerPixel;
        }
        uint32_t first = 0;
        Vertex* quad = AllocVertices(4, first);
        MakeQuadVertices(x0, y0, x1, y1, 0.0f, 0.0f,
                         sceneCacheTexture->width / sceneCacheTexture->textureWidth,
                         sceneCacheTexture->height / sceneCacheTexture->textureHeight, quad, 1.0f);
        DrawQuads(sceneCacheTexture, first, RenderColor{0.5f, 0.5f, 0.5f, 1.0f}, BlendReplace);
    }
    const uint32_t now = SDL_GetTicks();
    // The first loading frame has no previous one: it passes the animation a whole second.
    uint32_t elapsed = previousLoadingFrameTime == 0 ? 1000u : now - previousLoadingFrameTime;
    elapsed = std::min(elapsed, 1000u);
    previousLoadingFrameTime = now ? now : 1;
    if (loadingAnimation) loadingAnimation->Draw(float(elapsed) / 1000.0f);
    End();
    ResetFrameLists();
}

} // namespace ZYL

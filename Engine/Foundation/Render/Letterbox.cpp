// Fitting the virtual canvas into the window: visible region, bars, viewport, projection and mapping.
#include "Engine/Foundation/Render/Renderer.h"

#include <cmath>

namespace ZYL {

// Fits the virtual canvas into the window and stores the mapping that the other methods here read.
// ComputeLetterbox derives the visible region, the bars, the viewport edges and the units per
// pixel, and with a device it also sets the viewport and the projection. SetViewport turns the
// bars into the device viewport, WindowToGame maps window pixels to canvas units, and
// IsInsidePicture tests a point against the viewport, edges included.
void Renderer::ComputeLetterbox() {
    if (windowWidth <= 0 || windowHeight <= 0 || virtualWidth <= 0 || virtualHeight <= 0) return;
    const float ww = float(windowWidth), wh = float(windowHeight);
    const float vwFull = float(virtualWidth), vhFull = float(virtualHeight);
    const float sx0 = safeRect[0], sy0 = safeRect[1], sx1 = safeRect[2], sy1 = safeRect[3];

    const float windowAspect = ww / wh;
    const float virtualAspect = vwFull / vhFull;
    float bx = 0.0f, by = 0.0f, ox = 0.0f, oy = 0.0f;
    float vw, vh;
    // Example: a 1000x1000 window and a 2000x1000 canvas whose safeRect spans x 250 to 1750 take
    // this branch; vw starts at 1000 and widens to 1500, so by = round((1000 - 1000*1000/1500)/2)
    // = 167, ox = 500*250/500 = 250 and unitsPerPixel = 1.5.
    if (virtualAspect > windowAspect) {
        // The canvas is relatively wider than the window: the sides are cut.
        vh = vhFull;
        vw = vhFull * windowAspect;
        if (sx1 - sx0 > vw) {
            vw = sx1 - sx0;
            by = std::round((wh - ww * vhFull / vw) * 0.5f);
        }
    } else {
        vw = vwFull;
        vh = vwFull / windowAspect;
        if (sy1 - sy0 > vh) {
            vh = sy1 - sy0;
            bx = std::round((ww - wh * vwFull / vh) * 0.5f);
        }
    }
    // The hidden part is shared in the proportion of the safe rectangle's margins.
    if (vhFull != sy1 - sy0) oy = (vhFull - vh) * sy0 / (vhFull - sy1 + sy0);
    if (vwFull != sx1 - sx0) ox = (vwFull - vw) * sx0 / (vwFull - sx1 + sx0);

    barX = bx;
    barY = by;
    viewportRight = ww - bx;
    viewportBottom = wh - by;
    unitsPerPixel = vw / (ww - 2.0f * bx);
    visibleOriginX = ox;
    visibleOriginY = oy;

    // The mapping fields are already stored, so WindowToGame and IsInsidePicture work without a
    // device.
    if (!device) return;
    SetViewport();
    Gfx::Matrix4 projection;
    // Canvas x from ox to ox+vw maps onto -1..1 and y from oy to oy+vh onto 1..-1, so the top of
    // the visible region is the top of the viewport.
    projection.m[0][0] = 2.0f / vw;
    projection.m[0][3] = -(2.0f * ox + vw) / vw;
    projection.m[1][1] = -2.0f / vh;
    projection.m[1][3] = (2.0f * oy + vh) / vh;
    projection.m[2][2] = 1.0f;
    projection.m[3][3] = 1.0f;
    device->SetTransform(Gfx::TransformState::Projection, projection);
}

void Renderer::SetViewport() {
    if (!device) return;
    Gfx::Viewport viewport;
    viewport.x = uint32_t(barX);
    viewport.y = uint32_t(barY);
    viewport.width = uint32_t(viewportRight - barX);
    viewport.height = uint32_t(viewportBottom - barY);
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    device->SetViewport(viewport);
}

void Renderer::WindowToGame(float px, float py, float& gameX, float& gameY) const {
    gameX = visibleOriginX + (px - barX) * unitsPerPixel;
    gameY = visibleOriginY + (py - barY) * unitsPerPixel;
}

bool Renderer::IsInsidePicture(float px, float py) const {
    return barX <= px && px <= viewportRight && barY <= py && py <= viewportBottom;
}

} // namespace ZYL

// Resource::Image: one texture, drawn as a frame (with scrolling and clipping) and picked by pixel.
#pragma once

#include "Engine/Foundation/Render/RenderCommands.h"
#include "Engine/Foundation/Resources/Resource.h"

#include <cstdint>

namespace ZYL {

struct Texture;

namespace Resource {

// The parts of a frame's transformation that drawing needs: its translation, scale and pivot.
struct FrameTransform {
    float translationX = 0, translationY = 0;
    float scaleX = 1, scaleY = 1;
    float pivotX = 0, pivotY = 0;

    // From any record with Translation, Scale and Pivot points (the object model's Transformation).
    template <class T> static FrameTransform Of(const T& t) {
        return {t.Translation.x, t.Translation.y, t.Scale.x, t.Scale.y, t.Pivot.x, t.Pivot.y};
    }
};

// An object's drawing modifications: the scroll offset of the picture and the clip rectangle.
struct DrawModifications {
    float uvOffsetX = 0, uvOffsetY = 0;
    float clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    bool clip = false;
};

struct ImageSize {
    float x = 0, y = 0;
};

// The memory a texture record stands for: its canvas times its channels, plus the picking mask.
uint64_t TextureByteSize(const Texture* texture);
// A point in nominal pixels (truncated) as a pixel of the texture's picture; false when out of range.
bool PicturePixel(const Texture* texture, float x, float y, int& px, int& py);
// Deletes a texture record through the renderer, or at once when there is no renderer.
void ReleaseTexture(Texture* texture);

class Image : public Resource {
public:
    Image(ResourceManager* owner, String name);

    bool IsLoaded() override;
    uint32_t GetTypeBit() const override { return TypeImage; }
    int Load() override;
    int FreeData() override;

    // Records the quad whose four vertices were just written at firstVertex, with this texture.
    virtual void Draw(uint32_t firstVertex, const RenderColor& tint, uint32_t blend);
    virtual Texture* GetTexture();
    // The nominal size when ready, else (0, 0).
    virtual ImageSize GetSize();
    // The texel (A8R8G8B8) at a point given in nominal pixels; 0 when not ready.
    virtual uint32_t GetPixelAt(float x, float y);
    // 0 or 255 at a point given in nominal pixels; 0 when not ready.
    virtual uint8_t GetPickAlphaAt(float x, float y);
    // Moves a decoded image whose texture has been uploaded to ready.
    virtual bool IsReady();

    // Draws the picture under the current matrix, which already holds the frame's transformation.
    // `alpha` goes into every vertex; tint and blend mode to the renderer.
    void DrawFrame(const FrameTransform& transform, const DrawModifications& modifications,
                   const RenderColor& tint, uint32_t blend, float alpha);
    // DrawFrame without modifications: the whole picture, neither scrolled nor clipped.
    void DrawWhole(const RenderColor& tint, uint32_t blend, float alpha);

protected:
    // What Load added to the manager's loaded bytes; FreeData takes back the same.
    uint64_t chargedBytes = 0;

private:
    // The whole picture of a ready image as one quad.
    void DrawReadyWhole(const RenderColor& tint, uint32_t blend, float alpha);
    // One rectangle of the picture, in nominal pixels, placed at (placeX, placeY).
    void DrawPiece(const FrameTransform& transform, const DrawModifications& modifications, float x0,
                   float y0, float x1, float y1, float placeX, float placeY, const RenderColor& tint,
                   uint32_t blend, float alpha);
};

} // namespace Resource
} // namespace ZYL

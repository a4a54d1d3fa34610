// Resource::Image: texture loading and freeing, readiness, frame drawing and pixel picking.
#include "Engine/Foundation/Resources/ResourceImage.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Render/Texture.h"

#include <climits>
#include <cmath>

namespace ZYL::Resource {

namespace {

// Pieces narrower or shorter than this are skipped; with a horizontal offset of 0, for example,
// the two pieces that end at column sx have zero width and draw nothing.
constexpr float PieceEpsilon = 1e-8f;

// Truncates toward zero; false for values no int can hold.
bool TruncateToInt(float value, int& out) {
    // The range test is negated so that NaN fails as well; float(INT_MAX) rounds up to 2147483648,
    // which the strict comparison excludes.
    if (!(value > float(INT_MIN) && value < float(INT_MAX))) return false;
    out = int(value);
    return true;
}

// The value w - floor(w / size) * size; a size of 0 leaves it as it is.
float Wrap(float value, float size) {
    // Brings negative offsets into range: Wrap(-3, 10) gives -3 - floor(-0.3) * 10 = -3 + 10 = 7,
    // and Wrap(23, 10) gives 3.
    return size != 0 ? value - std::floor(value / size) * size : value;
}

} // namespace

bool PicturePixel(const Texture* texture, float x, float y, int& px, int& py) {
    int ix, iy;
    if (!TruncateToInt(x, ix) || !TruncateToInt(y, iy)) return false;
    // The picture may be stored at another resolution than its nominal size: with nominal width
    // 100 and width 200 the scale is 2, so x = 10.7 truncates to 10 and maps to pixel 20. A
    // nominal size of 0 keeps the scale at 1.
    const float scaleX = texture->nominalWidth > 0 ? texture->width / texture->nominalWidth : 1.0f;
    const float scaleY = texture->nominalHeight > 0 ? texture->height / texture->nominalHeight : 1.0f;
    return TruncateToInt(float(ix) * scaleX, px) && TruncateToInt(float(iy) * scaleY, py);
}

uint64_t TextureByteSize(const Texture* texture) {
    if (!texture) return 0;
    // Computed in double so a large canvas cannot overflow before the cast; a 256 × 128 canvas
    // with 4 channels counts 131072 bytes.
    double bytes = double(texture->textureWidth) * double(texture->textureHeight) * double(texture->channels);
    // A mask the upload will make counts already: the record is read here before the upload runs.
    if ((texture->flags & TextureFlagPickingMask) || texture->alphaMask) bytes += double(AlphaMaskBytes(texture));
    return bytes > 0 ? uint64_t(bytes) : 0;
}

void ReleaseTexture(Texture* texture) {
    if (!texture) return;
    if (TheRenderer) {
        TheRenderer->DeleteTexture(texture);
    } else {
        DestroyTexture(texture);
    }
}

Image::Image(ResourceManager* owner, String name) : Resource(owner, std::move(name)) {}

bool Image::IsLoaded() {
    // The texture's ready byte belongs to the main thread; the loader thread goes by the state,
    // and a decoded image needs no second load either way.
    if (GetOwner()->OnLoaderThread()) {
        const int32_t state = GetState();
        return state == StateDecoded || state == StateReady;
    }
    const Texture* texture = GetTexture();
    if (!texture) return false;
    // On the main thread an uploaded texture sets the state to ready, whatever the state was
    // before.
    if (texture->ready) SetState(StateReady);
    return GetState() == StateReady;
}

int Image::Load() {
    const int32_t state = GetState();
    // An image in any other state is left as it is and reports 1, so a second Load neither
    // replaces the texture nor charges its bytes twice.
    if (state != StateUnloaded && state != StateQueued) return 1;
    Texture* texture = LoadTextureFromFile(GetName().c_str());
    if (!texture) {
        ReportLoadFailure(FormatPrintf("Could not load image {%s}", GetName().c_str()));
        return 1;
    }
    // Off the main thread the upload is queued, so the record cannot be ready yet.
    const bool ready = !GetOwner()->OnLoaderThread() && texture->ready;
    // The count is kept so FreeData subtracts exactly what was added here, even if the record's
    // size changes later.
    chargedBytes = TextureByteSize(texture);
    // The texture is attached before the state is published, so a thread that sees decoded or
    // ready also finds the data.
    SetData(texture);
    GetOwner()->AddLoadedBytes(chargedBytes);
    SetState(ready ? StateReady : StateDecoded);
    return 0;
}

int Image::FreeData() {
    if (Texture* texture = GetTexture()) {
        GetOwner()->SubtractLoadedBytes(chargedBytes);
        chargedBytes = 0;
        // Detaching first means GetTexture returns null from here on, before the record is
        // released.
        SetData(nullptr);
        ReleaseTexture(texture);
    }
    return 0;
}

void Image::Draw(uint32_t firstVertex, const RenderColor& tint, uint32_t blend) {
    if (TheRenderer) TheRenderer->DrawQuads(GetTexture(), firstVertex, tint, blend);
}

Texture* Image::GetTexture() {
    return static_cast<Texture*>(GetData());
}

ImageSize Image::GetSize() {
    // Zero size until the upload has finished.
    if (!IsReady()) return {};
    const Texture* texture = GetTexture();
    return {texture->nominalWidth, texture->nominalHeight};
}

uint32_t Image::GetPixelAt(float x, float y) {
    if (!IsReady()) return 0;
    int px, py;
    if (!PicturePixel(GetTexture(), x, y, px, py)) return 0;
    return GetTexturePixel(GetTexture(), px, py);
}

uint8_t Image::GetPickAlphaAt(float x, float y) {
    if (!IsReady()) return 0;
    int px, py;
    if (!PicturePixel(GetTexture(), x, y, px, py)) return 0;
    return GetTextureAlpha(GetTexture(), px, py);
}

bool Image::IsReady() {
    // Only a decoded image is promoted; an unloaded or queued one stays not ready even when it has
    // data.
    if (GetState() == StateDecoded) {
        const Texture* texture = GetTexture();
        if (texture && texture->ready) ChangeState(StateDecoded, StateReady);
    }
    return GetState() == StateReady;
}

void Image::DrawFrame(const FrameTransform& transform, const DrawModifications& modifications,
                      const RenderColor& tint, uint32_t blend, float alpha) {
    if (!IsReady() || !TheRenderer) return;
    // Without a scroll offset or clip the whole picture goes out as one quad.
    if (modifications.uvOffsetX == 0 && modifications.uvOffsetY == 0 && !modifications.clip) {
        DrawReadyWhole(tint, blend, alpha);
        return;
    }
    const Texture* texture = GetTexture();
    const float w = texture->nominalWidth, h = texture->nominalHeight;
    // The picture scrolls inside its own rectangle: (sx, sy) lands on the origin and the rest
    // wraps around, in at most four pieces.
    const float sx = Wrap(modifications.uvOffsetX / transform.scaleX, w);
    const float sy = Wrap(modifications.uvOffsetY / transform.scaleY, h);
    // Each row is {x0, y0, x1, y1} in the picture. With w = 100, h = 50, sx = 30, sy = 20 the
    // pieces come out 70×30 at (0,0), 70×20 at (0,30), 30×20 at (70,30) and 30×30 at (70,0),
    // tiling the 100×50 rectangle.
    const float pieces[4][4] = {{sx, sy, w, h}, {sx, 0, w, sy}, {0, 0, sx, sy}, {0, sy, sx, h}};
    for (const auto& piece : pieces) {
        const float x0 = piece[0], y0 = piece[1], x1 = piece[2], y1 = piece[3];
        // Written so that NaN sizes (a zero scale) fail too.
        if (!(x1 - x0 > PieceEpsilon) || !(y1 - y0 > PieceEpsilon)) continue;
        // Each piece is placed at (w - x1, h - y1): the part that ends at the picture's right or
        // bottom edge lands at the origin and the wrapped parts follow it.
        DrawPiece(transform, modifications, x0, y0, x1, y1, w - x1, h - y1, tint, blend, alpha);
    }
}

void Image::DrawWhole(const RenderColor& tint, uint32_t blend, float alpha) {
    if (IsReady() && TheRenderer) DrawReadyWhole(tint, blend, alpha);
}

void Image::DrawReadyWhole(const RenderColor& tint, uint32_t blend, float alpha) {
    const Texture* texture = GetTexture();
    uint32_t first = 0;
    Vertex* vertices = TheRenderer->AllocVertices(4, first);
    // The picture fills only width × height of its textureWidth × textureHeight canvas, so the far
    // UV edge is, for example, 100 / 128 = 0.78 rather than 1.
    MakeQuadVerticesTransformed(0, 0, texture->nominalWidth, texture->nominalHeight, 0, 0,
                                texture->width / texture->textureWidth, texture->height / texture->textureHeight,
                                vertices, alpha, CurrentMatrix());
    Draw(first, tint, blend);
}

void Image::DrawPiece(const FrameTransform& transform, const DrawModifications& modifications, float x0,
                      float y0, float x1, float y1, float placeX, float placeY, const RenderColor& tint,
                      uint32_t blend, float alpha) {
    float width = x1 - x0, height = y1 - y0;
    if (modifications.clip) {
        const float scaleX = transform.scaleX, scaleY = transform.scaleY;
        // Mapping back below divides by the scale, so a zero scale draws nothing.
        if (scaleX == 0 || scaleY == 0) return;
        // The quad in the object's local space: placement plus translation, scaled about the pivot.
        float left = transform.pivotX + (placeX + transform.translationX - transform.pivotX) * scaleX;
        float top = transform.pivotY + (placeY + transform.translationY - transform.pivotY) * scaleY;
        float cutWidth = width * scaleX, cutHeight = height * scaleY;
        float u = x0 * scaleX, v = y0 * scaleY;
        // Each side is cut in scaled units, and a piece lying wholly past a clip edge is dropped.
        // With scale 2, pivot and translation 0, placeX 10 and width 20, left is 20 and cutWidth
        // 40; clipX0 = 30 moves left to 30, adds 10 to u and leaves cutWidth 30.
        if (modifications.clipX0 > left) {
            const float difference = modifications.clipX0 - left;
            if (difference > cutWidth) return;
            left += difference;
            u += difference;
            cutWidth -= difference;
        }
        if (modifications.clipY0 > top) {
            const float difference = modifications.clipY0 - top;
            if (difference > cutHeight) return;
            top += difference;
            v += difference;
            cutHeight -= difference;
        }
        // The right and bottom edges only shorten the piece; u and v stay because the cut comes
        // off the far end.
        if (left + cutWidth > modifications.clipX1) {
            const float excess = left + cutWidth - modifications.clipX1;
            if (excess > cutWidth) return;
            cutWidth -= excess;
        }
        if (top + cutHeight > modifications.clipY1) {
            const float excess = top + cutHeight - modifications.clipY1;
            if (excess > cutHeight) return;
            cutHeight -= excess;
        }
        // Back into the frame's own units.
        placeX = (left - transform.pivotX) / scaleX + transform.pivotX - transform.translationX;
        placeY = (top - transform.pivotY) / scaleY + transform.pivotY - transform.translationY;
        // Continuing the example: placeX = 30 / 2 = 15, width = 30 / 2 = 15, and x0 grows by 10 /
        // 2 = 5.
        width = cutWidth / scaleX;
        height = cutHeight / scaleY;
        x0 = u / scaleX;
        y0 = v / scaleY;
    }
    const Texture* texture = GetTexture();
    // One factor maps nominal pixels to texture coordinates: width / nominalWidth converts to
    // picture pixels and the division by textureWidth converts those to UV.
    const float ku = texture->width / (texture->nominalWidth * texture->textureWidth);
    const float kv = texture->height / (texture->nominalHeight * texture->textureHeight);
    uint32_t first = 0;
    Vertex* vertices = TheRenderer->AllocVertices(4, first);
    MakeQuadVerticesTransformed(placeX, placeY, placeX + width, placeY + height, x0 * ku, y0 * kv,
                                (x0 + width) * ku, (y0 + height) * kv, vertices, alpha, CurrentMatrix());
    Draw(first, tint, blend);
}

} // namespace ZYL::Resource

namespace ZYL {

ResourcePtr<Resource::Image> ResourceManager::GetImage(const String& name) {
    return GetOrCreate<Resource::Image>(name);
}

} // namespace ZYL

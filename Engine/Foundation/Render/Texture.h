// Texture records: a picture's sizes and pixel format paired with its device texture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZYL {

namespace Gfx {
class Texture;
}

// Flag bits of a texture record.
constexpr uint32_t TextureFlagDecodedImage = 1;
constexpr uint32_t TextureFlagDynamic = 2;
constexpr uint32_t TextureFlagRenderTarget = 4;
// The upload keeps a picking mask made from the picture's alpha (set before the record is shared).
// Without memory for it the picture is picked by its rectangle.
constexpr uint32_t TextureFlagPickingMask = 8;
// The source had no alpha: every texel is opaque and picking needs no mask.
constexpr uint32_t TextureFlagOpaque = 16;

// Made by LoadTextureFromFile or Renderer::CreateEmptyTexture; freed only by Renderer::DeleteTexture.
struct Texture {
    float width = 0, height = 0;               // picture size in pixels
    float textureWidth = 0, textureHeight = 0; // device texture size
    float nominalWidth = 0, nominalHeight = 0; // the size the picture stands for
    uint32_t channels = 0;                     // 4 (BGRA) or 3 (BGR)
    uint8_t ready = 0;                         // 1 once the device texture exists
    uint32_t flags = 0;
    // One bit per picture pixel, bit i = x + width * y, least significant first; set = opaque.
    // Allocated through SDL (SDL_malloc or SDL_calloc), freed with SDL_free.
    uint8_t* alphaMask = nullptr;
    Gfx::Texture* deviceTexture = nullptr;
};

// Kinds of queued texture work.
enum TextureCommandKind : uint8_t {
    TextureCommandUpload = 0,
    TextureCommandDelete = 1,
    TextureCommandCreateEmpty = 3,
};

struct TextureCommand {
    Texture* texture = nullptr;
    uint8_t* pixels = nullptr; // owned by the command until it runs (SDL_malloc)
    int32_t width = 0, height = 0;
    uint8_t kind = 0;
};

// Whether picking asks a picture for its pixels' alpha. A font's glyphs are never picked.
enum class TexturePicking : uint8_t { ByPixel, Never };

// A decoded picture handed over to a new texture record. Pixels hold canvasHeight rows of
// canvasWidth packed pixels of `channels` bytes (B, G, R[, A]), top row first. Pixels and mask
// are SDL_malloc'ed; the texture takes both over.
struct DecodedTexture {
    uint32_t width = 0, height = 0;
    uint32_t canvasWidth = 0, canvasHeight = 0;
    uint32_t nominalWidth = 0, nominalHeight = 0;
    uint32_t channels = 0;
    uint8_t* pixels = nullptr;
    uint8_t* alphaMask = nullptr;
    bool opaque = false; // the source had no alpha: every alpha byte is 255
    TexturePicking picking = TexturePicking::ByPixel;
};

// Builds a record from a decoded picture and creates its device texture now on the render thread,
// or queues the upload from any other thread. The pixels and the mask pass to the texture. A
// four-channel picture picked by pixel that has no mask and real alpha gets one made from its alpha
// at upload (bits set above 8); an opaque one is marked opaque instead; a picture never picked keeps
// no mask. `path` names the picture in the size warning.
Texture* CreateTextureFromDecoded(const char* path, DecodedTexture& image);

// Whether pictures must sit on power-of-two canvases (the device cannot take other sizes).
bool TexturesNeedPowerOfTwo();

// Decodes an image file (on a power-of-two canvas when the device needs one) and makes a record of it,
// uploaded now or queued as CreateTextureFromDecoded does; null with a warning when decoding fails.
// Any thread.
Texture* LoadTextureFromFile(const char* path, TexturePicking picking = TexturePicking::ByPixel);

// The picture's alpha at (x, y) for picking, 0 outside the picture. Inside: 0 or 255 from the mask
// when there is one; else 255 for three-channel and opaque pictures, and for a picture whose mask
// found no memory (picked by its rectangle); else the device texture's alpha byte, read back from
// the device (empty textures such as video frames, and font pictures, which are never picked).
uint8_t GetTextureAlpha(const Texture* texture, int x, int y);
// The device texture's A8R8G8B8 texel at (x, y).
uint32_t GetTexturePixel(const Texture* texture, int x, int y);
// The bytes of the record's mask: a bit a picture pixel.
size_t AlphaMaskBytes(const Texture* texture);
// Fills the record's mask from width x height 4-byte pixels: bit i set when pixel i's first byte > 8.
void BuildAlphaMask(Texture* texture, const uint8_t* pixels);
// Releases the device texture, frees the mask and the record.
void DestroyTexture(Texture* texture);

} // namespace ZYL

// Texture records, their device textures and the queue that carries texture work to the render thread.
#include "Engine/Foundation/Render/Texture.h"

#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace ZYL {

namespace {

// Texture work may take this long per call, so that loading never stalls a frame for long.
constexpr uint32_t TextureCommandBudgetMs = 20;

// Turns a device result into the text of the texture-creation error log; any other result reads as
// an unknown error.
const char* TextureErrorText(Gfx::Result result) {
    switch (result) {
    case Gfx::OutOfMemory:
        return "Out of memory!";
    case Gfx::OutOfVideoMemory:
        return "Out of video memory";
    case Gfx::InvalidCall:
        return "Invalid call";
    default:
        return "Unknown error";
    }
}

// Copies rows of packed pixels into a locked level, widening 3-byte pixels with an opaque alpha.
void CopyRows(uint8_t* destination, int32_t pitch, const uint8_t* source, uint32_t width, uint32_t rows,
              uint32_t channels) {
    // Destination rows are pitch bytes apart, which may be more than width times 4, while source
    // rows are packed at width times channels. For example, width 3 with 3 channels reads 9 bytes
    // per row and writes 12, and each fourth byte is 255.
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* out = destination + size_t(y) * pitch;
        if (channels == 3) {
            const uint8_t* in = source + size_t(y) * width * 3;
            for (uint32_t x = 0; x < width; ++x) {
                out[4 * x] = in[3 * x];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x + 2];
                out[4 * x + 3] = 255;
            }
        } else {
            // Any count other than 3 is copied byte for byte, width times channels bytes per row,
            // in the source's byte order.
            std::memcpy(out, source + size_t(y) * width * channels, size_t(width) * channels);
        }
    }
}

// Cleared, so that the bits past the last pixel are defined too.
uint8_t* AllocateMask(const Texture* texture) {
    // The request is at least one byte, so even a zero-sized picture asks for a real block.
    return static_cast<uint8_t*>(SDL_calloc(std::max<size_t>(AlphaMaskBytes(texture), 1), 1));
}

// Writes the mask bits of the top-left width x height picture pixels, whose rows in the mask are
// maskWidth bits long: set where the pixel's byte at `offset` is above 8. Pixels are 4 bytes, in
// rows `stride` pixels apart; without pixels (three-byte pixels have no alpha) every bit is set.
void FillMask(uint8_t* mask, uint32_t maskWidth, const uint8_t* pixels, uint32_t width, uint32_t height,
              uint32_t stride, uint32_t offset) {
    // Bits run row-major, and row y starts at bit y times maskWidth. With maskWidth 10, pixel
    // (3,2) is bit 23, which is bit 7 of byte 2. Only the addressed bit changes, so bits outside
    // the rectangle keep their values.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* value = pixels ? pixels + size_t(y) * stride * 4 + offset : nullptr;
        size_t bit = size_t(y) * maskWidth;
        for (uint32_t x = 0; x < width; ++x, ++bit) {
            // A byte of 9 or more sets the bit and 0 to 8 clears it. A null row pointer sets every
            // bit.
            const uint8_t set = !value || value[size_t(x) * 4] > 8 ? uint8_t(1u << (bit % 8)) : 0;
            mask[bit / 8] = uint8_t((mask[bit / 8] & ~(1u << (bit % 8))) | set);
        }
    }
}

// After new texels in the top-left width x height (source rows packed, `width` pixels long), picking
// answers from them. A decoded picture's mask is written there from the new alpha, one made for an
// opaque picture whose new pixels may carry alpha; a mask another rule made (the video's alpha
// mask, from its grey) is dropped for its maker to build again.
void RefreshPickingAlpha(Texture* texture, const uint8_t* pixels, uint32_t width, uint32_t height) {
    // Any record that is not a decoded picture loses its mask, and GetTextureAlpha falls back to
    // its other rules until the mask is built again.
    if (!(texture->flags & TextureFlagDecodedImage)) {
        SDL_free(texture->alphaMask);
        texture->alphaMask = nullptr;
        return;
    }
    const uint32_t pictureWidth = uint32_t(texture->width);
    const bool alpha = texture->channels == 4;
    // An opaque picture usually has no mask, and GetTextureAlpha answers 255 for it. When
    // four-channel pixels arrive, an all-set mask is made first, so texels outside the rewritten
    // rectangle stay pickable.
    if (!texture->alphaMask && alpha && (texture->flags & TextureFlagOpaque)) {
        texture->alphaMask = AllocateMask(texture);
        if (texture->alphaMask) std::memset(texture->alphaMask, 0xFF, AlphaMaskBytes(texture));
    }
    if (!texture->alphaMask) return;
    // Only the overlap of the update and the picture is written. Source rows are the update's
    // width apart and alpha is byte 3. Three-channel pictures pass null, so their bits are all
    // set.
    FillMask(texture->alphaMask, pictureWidth, alpha ? pixels : nullptr, std::min(width, pictureWidth),
             std::min(height, uint32_t(texture->height)), width, 3);
}

} // namespace

// True when there is no renderer or it lacks CapNonPowerOfTwo, so decoding before start-up pads to
// powers of two.
bool TexturesNeedPowerOfTwo() {
    return !(TheRenderer && (TheRenderer->capabilities & CapNonPowerOfTwo));
}

// The record takes the image's pixels and mask, and nulls them in the image so the caller's later
// free cannot release them a second time.
Texture* CreateTextureFromDecoded(const char* path, DecodedTexture& image) {
    auto* texture = new Texture;
    texture->flags = TextureFlagDecodedImage;
    texture->width = float(image.width);
    texture->height = float(image.height);
    texture->textureWidth = float(image.canvasWidth);
    texture->textureHeight = float(image.canvasHeight);
    texture->nominalWidth = float(image.nominalWidth);
    texture->nominalHeight = float(image.nominalHeight);
    texture->channels = image.channels;
    texture->alphaMask = image.alphaMask;
    image.alphaMask = nullptr;
    uint8_t* pixels = image.pixels;
    image.pixels = nullptr;
    // The two branches are exclusive. A mask is dropped only for Never, and a flag is added only
    // when four-channel pixels came without a mask.
    if (image.picking == TexturePicking::Never) {
        // Never asked: a mask would only take memory.
        SDL_free(texture->alphaMask);
        texture->alphaMask = nullptr;
    } else if (!texture->alphaMask && texture->channels == 4 && pixels) {
        // Picking asks for alpha every frame, and the device keeps no copy of its texels: the upload
        // keeps the decoded alpha as the bits picking needs, so a pick never waits on the device. A
        // picture without alpha needs none.
        texture->flags |= image.opaque ? TextureFlagOpaque : TextureFlagPickingMask;
    }

    // Only a warning: the texture is still made at the oversized canvas.
    if (image.canvasWidth > 2048 || image.canvasHeight > 2048)
        LogWarning("Texture {%s} has dimensions: %ux%u (bigger than 2048!)", path ? path : "",
                   image.canvasWidth, image.canvasHeight);

    Renderer* renderer = TheRenderer;
    // Without a renderer there is no device, so the pixels are freed and the record keeps no
    // device texture. GetTexturePixel then answers 0 for it.
    if (!renderer) {
        SDL_free(pixels);
        return texture;
    }
    // On the render thread with a device, the upload runs now under deviceLock. Otherwise the
    // pixels move into an upload command. ProcessTextureCommands leaves that command queued until
    // a device exists.
    if (renderer->IsRenderThread() && renderer->HasDevice()) {
        std::lock_guard device(renderer->deviceLock);
        renderer->CreateDeviceTexture(pixels, texture);
    } else {
        TextureCommand command;
        command.texture = texture;
        command.pixels = pixels;
        command.kind = TextureCommandUpload;
        renderer->QueueTextureCommand(command);
    }
    return texture;
}

Texture* LoadTextureFromFile(const char* path, TexturePicking picking) {
    // The decoder allocates with SDL_malloc, so the pixels and mask it returns can be released
    // with SDL_free like the rest of this file's buffers.
    static const ImageAllocator sdlAllocator{&SDL_malloc, &SDL_free};
    ImageDescriptor image;
    const ResultCode result =
        DecodeImageFile(image, path, TexturesNeedPowerOfTwo() ? ImageDecodePowerOfTwo : 0, &sdlAllocator);
    // A nonzero result frees whatever the descriptor holds and yields null.
    if (result != 0) {
        LogWarning("Loading image %s failed: %u", path, result);
        FreeImageDescriptor(image, &sdlAllocator);
        return nullptr;
    }
    // Ownership of the pixels and mask passes on through decoded; the descriptor is not freed on
    // this path.
    DecodedTexture decoded;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.canvasWidth = image.canvasWidth;
    decoded.canvasHeight = image.canvasHeight;
    decoded.nominalWidth = image.nominalWidth;
    decoded.nominalHeight = image.nominalHeight;
    decoded.channels = image.channels;
    decoded.pixels = image.pixels;
    decoded.alphaMask = image.alphaMask;
    decoded.opaque = image.opaque;
    decoded.picking = picking;
    return CreateTextureFromDecoded(path, decoded);
}

// The record is returned at once. When the size command is queued, the record's sizes stay as
// constructed until ProcessTextureCommands runs it.
Texture* Renderer::CreateEmptyTexture(int width, int height, uint32_t flags, int nominalWidth,
                                      int nominalHeight) {
    auto* texture = new Texture;
    texture->channels = 4;
    texture->flags = flags;
    texture->nominalWidth = float(nominalWidth);
    texture->nominalHeight = float(nominalHeight);
    // Same rule as uploads: the device texture is made now only on the render thread with a
    // device, under deviceLock.
    if (IsRenderThread() && HasDevice()) {
        std::lock_guard device(deviceLock);
        SetTextureSize(texture, width, height);
    } else {
        TextureCommand command;
        command.texture = texture;
        command.width = width;
        command.height = height;
        command.kind = TextureCommandCreateEmpty;
        QueueTextureCommand(command);
    }
    return texture;
}

// Logical and storage sizes start equal. The nominal size takes the real size when either nominal
// dimension is 0.
void Renderer::SetTextureSize(Texture* texture, int width, int height) {
    texture->width = texture->textureWidth = float(width);
    texture->height = texture->textureHeight = float(height);
    if (texture->nominalWidth == 0 || texture->nominalHeight == 0) {
        texture->nominalWidth = float(width);
        texture->nominalHeight = float(height);
    }
    // Without non-power-of-two support, only the storage size is rounded through NextPowerOfTwo;
    // negative sizes count as 0.
    if (!(capabilities & CapNonPowerOfTwo)) {
        texture->textureWidth = float(NextPowerOfTwo(uint32_t(std::max(width, 0))));
        texture->textureHeight = float(NextPowerOfTwo(uint32_t(std::max(height, 0))));
    }
    // The device texture is made with no pixels, so its contents are whatever the device gives.
    CreateDeviceTexture(nullptr, texture);
}

// Render targets are X8R8G8B8 with render-target usage in the default pool. Dynamic usage applies
// only to a non-target record flagged dynamic when bit 0 of dynamicTexturesSupported is set.
// Everything else is managed A8R8G8B8 at the storage size.
void Renderer::CreateDeviceTexture(uint8_t* pixels, Texture* texture) {
    // The pixels belong to this call and are freed on every return path that holds them.
    if (!device) {
        SDL_free(pixels);
        return;
    }
    Gfx::Format format = Gfx::Format::A8R8G8B8;
    uint32_t usage = 0;
    Gfx::Pool pool = Gfx::Pool::Managed;
    const bool renderTarget = texture->flags & TextureFlagRenderTarget;
    const bool dynamic =
        !renderTarget && (texture->flags & TextureFlagDynamic) && (dynamicTexturesSupported & 1);
    if (renderTarget) {
        format = Gfx::Format::X8R8G8B8;
        usage = Gfx::UsageRenderTarget;
        pool = Gfx::Pool::Default;
    } else if (dynamic) {
        usage = Gfx::UsageDynamic;
        pool = Gfx::Pool::Default;
    }
    const uint32_t width = uint32_t(texture->textureWidth), height = uint32_t(texture->textureHeight);
    const Gfx::Result result =
        device->CreateTexture(width, height, 1, usage, format, pool, &texture->deviceTexture);
    // A failed create leaves deviceTexture null and ready unset, so UpdateTexture and
    // GetTexturePixel skip the record.
    if (Gfx::Failed(result)) {
        texture->deviceTexture = nullptr;
        SDL_free(pixels);
        LogError("Error creating DirectX texture! Error: %s", TextureErrorText(result));
        return;
    }
    // Each dynamic record is listed once; ReleaseDeviceTexture removes it again.
    if (dynamic &&
        std::find(dynamicTextures.begin(), dynamicTextures.end(), texture) == dynamicTextures.end())
        dynamicTextures.push_back(texture);
    // The newest render target takes over the cache surface. The previous surface reference is
    // released and cacheSurfaceOwner names this record.
    if (renderTarget) {
        Gfx::SafeRelease(cacheSurface);
        texture->deviceTexture->GetSurfaceLevel(0, &cacheSurface);
        cacheSurfaceOwner = texture;
    }
    // The copy spans the whole storage size, so the pixels are expected to cover textureWidth x
    // textureHeight, such as the decoder's canvas.
    if (pixels) {
        Gfx::LockedRect locked;
        // A failed lock returns before ready is set, so the record keeps its device texture but is
        // never marked ready.
        if (Gfx::Failed(texture->deviceTexture->LockRect(0, locked, nullptr, 0))) {
            SDL_free(pixels);
            LogError("Can't lock texture for upload!");
            return;
        }
        if (texture->channels == 4 || texture->channels == 3)
            CopyRows(static_cast<uint8_t*>(locked.bits), locked.pitch, pixels, width, height,
                     texture->channels);
        else
            LogWarning("Unsupported image type with %d channels!", int(texture->channels));
        // The mask covers the picture, not the canvas, and rows are read at the storage stride
        // with alpha at byte 3. For a 100x50 picture on a 128x64 canvas, that is 5000 bits in 625
        // bytes, and row y starts at byte y times 512.
        if ((texture->flags & TextureFlagPickingMask) && !texture->alphaMask) {
            const auto pictureWidth = uint32_t(texture->width), pictureHeight = uint32_t(texture->height);
            texture->alphaMask = AllocateMask(texture);
            if (texture->alphaMask)
                FillMask(texture->alphaMask, pictureWidth, pixels, pictureWidth, pictureHeight, width, 3);
            else
                LogWarning("No memory for the picking mask of a %ux%u picture: it is picked by its rectangle",
                           pictureWidth, pictureHeight);
        }
        SDL_free(pixels);
        if (Gfx::Failed(texture->deviceTexture->UnlockRect(0)))
            LogError("Can't unlock texture after upload!");
    }
    // Set even when the channel count was unsupported or unlocking failed.
    texture->ready = 1;
}

void Renderer::UpdateTexture(Texture* texture, int width, int height, const uint8_t* pixels) {
    // Calls are silently ignored for records that are not ready or have no device texture, off the
    // render thread, or with null pixels.
    if (!texture || !texture->ready || !texture->deviceTexture || !IsRenderThread() || !pixels) return;
    // Never write past the device texture, whatever size the caller claims.
    width = std::clamp(width, 0, int(texture->textureWidth));
    height = std::clamp(height, 0, int(texture->textureHeight));
    if (width == 0 || height == 0) return;
    std::lock_guard device(deviceLock);
    Gfx::LockedRect locked;
    Gfx::Result result;
    // A whole-storage update with dynamic support may discard the old contents. Any smaller update
    // locks just its rectangle, so the other texels are kept.
    if (width == int(texture->textureWidth) && height == int(texture->textureHeight) &&
        (dynamicTexturesSupported & 1)) {
        result = texture->deviceTexture->LockRect(0, locked, nullptr, Gfx::LockDiscard);
    } else {
        const Gfx::Rect rect{0, 0, width, height};
        result = texture->deviceTexture->LockRect(0, locked, &rect, 0);
    }
    if (Gfx::Failed(result)) {
        LogError("Can't lock texture for update!");
        return;
    }
    CopyRows(static_cast<uint8_t*>(locked.bits), locked.pitch, pixels, uint32_t(width), uint32_t(height),
             texture->channels == 3 ? 3 : texture->channels);
    // The mask is refreshed while the level is still locked and deviceLock is held.
    RefreshPickingAlpha(texture, pixels, uint32_t(width), uint32_t(height));
    if (Gfx::Failed(texture->deviceTexture->UnlockRect(0))) LogError("Can't unlock texture after update!");
}

void Renderer::DeleteTexture(Texture* texture) {
    if (!texture) return;
    // Queued work for the record goes first, and its upload pixels are freed, so no later command
    // touches a freed record.
    if (IsRenderThread()) {
        std::lock_guard device(deviceLock);
        std::lock_guard queue(textureQueueLock);
        PurgeTextureCommands(texture);
        // A non-empty command list may still bind this record, so it waits in deferredDeletes,
        // listed only once.
        if (CommandsMayReference()) {
            // Recorded commands still bind this record: free it once the frame's lists are emptied.
            if (std::find(deferredDeletes.begin(), deferredDeletes.end(), texture) == deferredDeletes.end())
                deferredDeletes.push_back(texture);
            return;
        }
        ReleaseDeviceTexture(texture);
        DestroyTexture(texture);
    } else {
        // Purge and delete are queued under one hold of the queue lock, so no command for this
        // record can be queued in between. The mutex is recursive, which lets PurgeTextureCommands
        // lock it again.
        std::lock_guard queue(textureQueueLock);
        PurgeTextureCommands(texture);
        TextureCommand command;
        command.texture = texture;
        command.kind = TextureCommandDelete;
        textureCommands.push_back(command);
    }
}

void Renderer::QueueTextureCommand(const TextureCommand& command) {
    std::lock_guard queue(textureQueueLock);
    textureCommands.push_back(command);
}

// The count is taken under the lock but can change as soon as the lock is released.
size_t Renderer::PendingTextureCommands() {
    std::lock_guard queue(textureQueueLock);
    return textureCommands.size();
}

// Upload commands own their pixels, so those are freed before erasing; every queued command for
// the record is then removed.
void Renderer::PurgeTextureCommands(Texture* texture) {
    std::lock_guard queue(textureQueueLock);
    for (TextureCommand& command : textureCommands)
        if (command.texture == texture && command.kind == TextureCommandUpload) {
            SDL_free(command.pixels);
            command.pixels = nullptr;
        }
    std::erase_if(textureCommands,
                  [texture](const TextureCommand& command) { return command.texture == texture; });
}

// Stage bindings naming this device texture become UnknownTexture. A later texture at the same
// address then is not filtered out as already bound.
void Renderer::ReleaseDeviceTexture(Texture* texture) {
    if (!texture->deviceTexture) return;
    for (Gfx::Texture*& bound : stateCache.stageTextures)
        if (bound == texture->deviceTexture) bound = UnknownTexture();
    if (texture->flags & TextureFlagDynamic) std::erase(dynamicTextures, texture);
    if ((texture->flags & TextureFlagRenderTarget) && cacheSurfaceOwner == texture) {
        Gfx::SafeRelease(cacheSurface);
        cacheSurfaceOwner = nullptr;
    }
    Gfx::SafeRelease(texture->deviceTexture);
    texture->ready = 0;
    // Releasing also drops the picking mask and clears ready, while the record itself survives for
    // reuse.
    SDL_free(texture->alphaMask);
    texture->alphaMask = nullptr;
}

// With a renderer, release goes through it so the state cache, dynamic list and cache surface
// forget the texture. Without one, only the device reference is dropped before the record is
// deleted.
void DestroyTexture(Texture* texture) {
    if (!texture) return;
    if (texture->deviceTexture) {
        if (TheRenderer)
            TheRenderer->ReleaseDeviceTexture(texture);
        else
            Gfx::SafeRelease(texture->deviceTexture);
    }
    SDL_free(texture->alphaMask);
    delete texture;
}

// The upload passes its pixels to CreateDeviceTexture, so the command's pointer is nulled. Unknown
// kinds just free their pixels.
void Renderer::RunTextureCommand(TextureCommand& command) {
    switch (command.kind) {
    case TextureCommandUpload:
        CreateDeviceTexture(command.pixels, command.texture);
        command.pixels = nullptr;
        break;
    case TextureCommandDelete:
        if (CommandsMayReference()) {
            if (std::find(deferredDeletes.begin(), deferredDeletes.end(), command.texture) ==
                deferredDeletes.end())
                deferredDeletes.push_back(command.texture);
        } else {
            DestroyTexture(command.texture);
        }
        break;
    case TextureCommandCreateEmpty:
        SetTextureSize(command.texture, command.width, command.height);
        break;
    default:
        SDL_free(command.pixels);
        break;
    }
}

// deviceLock is taken before the queue lock, the same order DeleteTexture uses. Without a device
// the queue stays untouched.
void Renderer::ProcessTextureCommands() {
    const uint32_t start = SDL_GetTicks();
    std::lock_guard device(deviceLock);
    std::lock_guard queue(textureQueueLock);
    if (!this->device) return;
    size_t ran = 0;
    // Commands run in order until 20 ms have passed. The check comes before each command, so the
    // first one runs whenever the call starts. Commands that ran are erased together at the end,
    // and the rest wait for the next call.
    while (ran < textureCommands.size()) {
        if (SDL_GetTicks() - start > TextureCommandBudgetMs) break;
        // The command is copied, so the queued entry whose pixels were handed on is only erased,
        // never run again.
        TextureCommand command = textureCommands[ran];
        // A delete that must wait for the frame keeps the device texture its commands bind.
        if (!(command.kind == TextureCommandDelete && CommandsMayReference()))
            ReleaseDeviceTexture(command.texture);
        ++ran;
        RunTextureCommand(command);
    }
    textureCommands.erase(textureCommands.begin(), textureCommands.begin() + ptrdiff_t(ran));
}

// The list is swapped out before any release, so deletes are never run twice. DestroyTexture then
// finds no device texture and only frees the record.
void Renderer::FreeDeferredDeletes() {
    if (deferredDeletes.empty()) return;
    std::lock_guard device(deviceLock);
    std::vector<Texture*> pending;
    pending.swap(deferredDeletes);
    for (Texture* texture : pending) {
        ReleaseDeviceTexture(texture);
        DestroyTexture(texture);
    }
}

uint8_t GetTextureAlpha(const Texture* texture, int x, int y) {
    // Coordinates outside the picture, not the storage, answer 0.
    if (!texture || x < 0 || y < 0 || float(x) >= texture->width || float(y) >= texture->height) return 0;
    if (texture->alphaMask) {
        // The mask index is row-major at picture width. With width 10, (3,2) is index 23, which is
        // byte 2, bit 7.
        const size_t index = size_t(x) + size_t(texture->width) * size_t(y);
        return (texture->alphaMask[index / 8] >> (index % 8)) & 1 ? 255 : 0;
    }
    // A picture whose mask found no memory is picked by its rectangle rather than by device reads.
    if (texture->channels != 4 || (texture->flags & (TextureFlagOpaque | TextureFlagPickingMask))) return 255;
    // Only a four-channel record with neither flag and no mask reaches the device, reading the top
    // byte of the texel.
    return uint8_t(GetTexturePixel(texture, x, y) >> 24);
}

uint32_t GetTexturePixel(const Texture* texture, int x, int y) {
    // A picture whose upload has not run yet has no texels to read.
    if (!texture || !texture->deviceTexture || x < 0 || y < 0 || float(x) >= texture->textureWidth ||
        float(y) >= texture->textureHeight)
        return 0;
    // deviceLock is held only when a renderer exists; otherwise the lock stays empty.
    std::unique_lock<std::recursive_mutex> device;
    if (TheRenderer) device = std::unique_lock(TheRenderer->deviceLock);
    Gfx::LockedRect locked;
    const Gfx::Rect rect{x, y, x + 1, y + 1};
    if (Gfx::Failed(texture->deviceTexture->LockRect(0, locked, &rect, Gfx::LockReadOnly))) {
        LogError("Can't GetPixel!");
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(locked.bits);
    // Bytes are joined low first, so byte 3 becomes the top byte that GetTextureAlpha reads as
    // alpha.
    const uint32_t value = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                           (uint32_t(bytes[3]) << 24);
    texture->deviceTexture->UnlockRect(0);
    return value;
}

size_t AlphaMaskBytes(const Texture* texture) {
    // One bit per picture pixel, rounded up to whole bytes: 100x50 needs 625 bytes and 3x3 needs
    // 2.
    return (size_t(texture->width) * size_t(texture->height) + 7) / 8;
}

// The mask is made or rewritten from pixels packed at picture width, and it tests byte 0 of each
// four-byte pixel instead of byte 3. Null pixels leave any existing mask unchanged.
void BuildAlphaMask(Texture* texture, const uint8_t* pixels) {
    if (!texture || !pixels) return;
    if (!texture->alphaMask) texture->alphaMask = AllocateMask(texture);
    if (!texture->alphaMask) return;
    const auto width = uint32_t(texture->width);
    FillMask(texture->alphaMask, width, pixels, width, uint32_t(texture->height), width, 0);
}

} // namespace ZYL

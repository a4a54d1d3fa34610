// Resource::Font: loading the glyph texture and metrics, measuring and drawing one line of text.
#include "Engine/Foundation/Resources/ResourceFont.h"

#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Foundation/Render/Texture.h"

namespace ZYL {

namespace Resource {

namespace {

// Answered while the font has no metrics, so callers always get a valid reference.
const Glyph& NoGlyph() {
    static const Glyph empty{};
    return empty;
}

} // namespace

Font::Font(ResourceManager* owner, String name) : Resource(owner, std::move(name)) {}

bool Font::IsLoaded() {
    // The loader thread checks only the metrics. On another thread, a finished texture upload
    // promotes Decoded to Ready here.
    if (GetOwner()->OnLoaderThread()) return HasMetrics();
    const Texture* texture = GetTexture();
    if (!texture) return false;
    if (texture->ready) SetState(StateReady);
    return GetState() == StateReady;
}

int Font::Load() {
    const int32_t state = GetState();
    // A decoded, ready or failed font refuses a second load.
    if (state != StateUnloaded && state != StateQueued) return 1;
    const String imagePath = GetName() + ".png";
    const String metricsPath = GetName() + ".font";
    // Text is never picked by its pixels: the glyph picture keeps no picking mask.
    Texture* texture = LoadTextureFromFile(imagePath.c_str(), TexturePicking::Never);
    if (!texture) {
        ReportLoadFailure(FormatPrintf("Could not load font image {%s}", GetName().c_str()));
        return 1;
    }
    // DrawText insets each glyph's texture rectangle by these half texels, so sampling stays
    // inside the glyph's own texels.
    halfTexelU = 0.5f / texture->textureWidth;
    halfTexelV = 0.5f / texture->textureHeight;

    size_t size = 0;
    FileBuffer text = FS::ReadFileToBuffer(metricsPath, &size);
    if (!text || !metrics.Parse(std::string_view(text.get(), size))) {
        // The picture alone draws nothing: the font loads with no glyphs of its own.
        LogScriptWarning(nullptr, "Could not read font metrics {%s}", metricsPath.c_str());
        // The minimal text leaves only the empty glyphs 31 and 127 and a line height of 0, so the
        // font still loads.
        metrics.Parse("\n0 0 0 0 0 0\n0\n");
    }

    // Loaded on the loader thread, the font stays Decoded until IsLoaded sees the finished upload.
    const bool ready = !GetOwner()->OnLoaderThread() && texture->ready;
    // Each glyph is charged 32 bytes, so 40 glyphs add 1280. FreeData subtracts this same stored
    // amount.
    chargedBytes = TextureByteSize(texture) + 32 * uint64_t(metrics.glyphs.size()) + sizeof(Font);
    // The data is published before the state, so a reader that sees the new state also sees the
    // texture.
    SetData(texture);
    GetOwner()->AddLoadedBytes(chargedBytes);
    SetState(ready ? StateReady : StateDecoded);
    return 0;
}

int Font::FreeData() {
    if (Texture* texture = GetTexture()) {
        GetOwner()->SubtractLoadedBytes(chargedBytes);
        chargedBytes = 0;
        SetData(nullptr);
        ReleaseTexture(texture);
        // The kerning map survives, and Parse fills it again on the next load.
        metrics.ClearGlyphs();
    }
    return 0;
}

const Glyph& Font::GetGlyph(uint16_t code) const {
    return HasMetrics() ? metrics.GetGlyph(code) : NoGlyph();
}

float Font::GetTextWidth(const char16_t* begin, const char16_t* end) const {
    return HasMetrics() ? metrics.GetTextWidth(begin, end) : 0.0f;
}

void Font::DrawText(const char16_t* begin, const char16_t* end, float alpha, const RenderColor& tint,
                    uint32_t blend) {
    // Requiring Ready guarantees that GetTexture returns a texture.
    if (GetState() != StateReady || !begin || begin == end || *begin == 0 || !TheRenderer) return;
    Texture* texture = GetTexture();
    // Converts glyph coordinates in nominal pixels to texture coordinates. A 256-wide picture of
    // nominal width 128 on a 256 texture gives ku = 1/128, so sourceX 64 maps to u 0.5.
    const float ku = texture->width / (texture->nominalWidth * texture->textureWidth);
    const float kv = texture->height / (texture->nominalHeight * texture->textureHeight);
    // The member vector is reused across calls. Rectangles are relative to the line's top-left
    // corner and placed through CurrentMatrix.
    metrics.LayoutLine(begin, end, layout);
    for (const PlacedGlyph& placed : layout) {
        const Glyph& g = *placed.glyph;
        uint32_t first = 0;
        // Each glyph takes four vertices and is drawn by its own DrawQuads call.
        Vertex* vertices = TheRenderer->AllocVertices(4, first);
        MakeQuadVerticesTransformed(placed.x0, placed.y0, placed.x1, placed.y1, g.sourceX * ku + halfTexelU,
                                    g.sourceY * kv + halfTexelV, (g.sourceX + g.width) * ku - halfTexelU,
                                    (g.sourceY + g.height) * kv - halfTexelV, vertices, alpha,
                                    CurrentMatrix());
        TheRenderer->DrawQuads(texture, first, tint, blend);
    }
}

} // namespace Resource

ResourcePtr<Resource::Font> ResourceManager::GetFont(const String& name) {
    return GetOrCreate<Resource::Font>(name);
}

} // namespace ZYL

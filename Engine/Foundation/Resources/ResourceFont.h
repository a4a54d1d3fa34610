// Resource::Font: a bitmap font, its glyph texture and the metrics of its ".font" file.
#pragma once

#include "Engine/Foundation/Resources/FontMetrics.h"
#include "Engine/Foundation/Render/RenderCommands.h"
#include "Engine/Foundation/Resources/Resource.h"

#include <vector>

namespace ZYL {

struct Texture;

namespace Resource {

class Font : public Resource {
public:
    Font(ResourceManager* owner, String name);

    bool IsLoaded() override;
    uint32_t GetTypeBit() const override { return TypeFont; }
    // Loads name + ".png" as the glyph texture and reads name + ".font".
    int Load() override;
    int FreeData() override;

    Texture* GetTexture() const { return static_cast<Texture*>(GetData()); }
    // The glyph of the code, or the fallback glyph; an empty glyph while the font is not loaded.
    const Glyph& GetGlyph(uint16_t code) const;
    // Width of one line; the range ends at `end` or at a 0 unit, and the unit there must be
    // readable (it takes part in the last character's kerning). 0 while the font is not loaded.
    float GetTextWidth(const char16_t* begin, const char16_t* end) const;
    // Draws one line with its top-left corner at the current matrix's origin; only when ready.
    void DrawText(const char16_t* begin, const char16_t* end, float alpha, const RenderColor& tint,
                  uint32_t blend);

    // The metrics are valid from the decoded state on.
    const FontMetrics& GetMetrics() const { return metrics; }
    float GetLineHeight() const { return HasMetrics() ? metrics.lineHeight : -1.0f; }
    float GetLetterSpacing() const { return HasMetrics() ? metrics.letterSpacing : 0.0f; }
    float GetLineSpacing() const { return HasMetrics() ? metrics.lineSpacing : 0.0f; }
    float GetHalfTexelU() const { return halfTexelU; }
    float GetHalfTexelV() const { return halfTexelV; }

private:
    // The loader thread writes the metrics before it publishes the state.
    bool HasMetrics() const {
        const int32_t state = GetState();
        return state == StateDecoded || state == StateReady;
    }

    FontMetrics metrics;
    float halfTexelU = 0, halfTexelV = 0;
    uint64_t chargedBytes = 0;
    std::vector<PlacedGlyph> layout;
};

} // namespace Resource
} // namespace ZYL

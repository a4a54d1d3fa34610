// Label: text in a bitmap font, literal or translated by key with numbered arguments, broken
// into lines, optionally shrunk to fit its bounds, aligned and drawn line by line.
#pragma once

#include "Engine/Foundation/Resources/FontMetrics.h"
#include "Engine/Foundation/Resources/ResourceFont.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Objects/ObjectDrawables.h"

#include <cstdint>
#include <vector>

namespace ZYL {

// Script enum `Align`: Top/Left 0, Center 1, Bottom/Right 2.
namespace Align {
enum Value : int32_t { Near = 0, Center = 1, Far = 2 };
}

struct LabelLine {
    // Top-left corner in label space, already scaled.
    float X = 0.0f, Y = 0.0f;
    // The line's range in the text, without its break character.
    uint32_t Begin = 0, End = 0;
};

// What a layout needs of a label.
struct LabelLayoutParameters {
    Rect Bounds{};
    float Scale = 1.0f;
    bool ScaleToBounds = false;
    bool WrapText = false;
    int32_t HorizontalAlign = Align::Near;
    int32_t VerticalAlign = Align::Near;
};

// Breaks the text into lines, fits the scale when asked, and places the lines. Returns the
// fitted scale.
float LayoutLabelText(const WideString& text, const FontMetrics& metrics, const LabelLayoutParameters& parameters,
                      std::vector<LabelLine>& lines);

class Label : public Graphic, public ILabelSlot {
public:
    uint32_t Update(Object* owner, double dt) override;
    void Draw(const DrawingModifications& modifications, float alpha, const Color& tint, int blendMode) override;
    void LoadGraphics(int level) override;
    void UnloadGraphics() override;
    bool IsLoaded() override;
    const char* GetTypeName() const override { return "Label"; }
    void Serialize(Serializer& serializer) const override;
    void Deserialize(Serializer& serializer) override;

    // ILabelSlot.
    void SetKey(const char* key) override;
    void SetColor(const Color& color) override;
    void SetPosition(Point position) override;
    Rect GetBounds() const override { return Bounds; }
    void SetShown(bool shown) override;
    void SetScale(float scale) override;
    void SetAlign(int32_t horizontal, int32_t vertical) override;
    float GetTextWidth() override;
    String GetUTF8Text() const override;

    // The key with its format arguments; the text is rebuilt with warnings about missing ones.
    void SetKeyAndArguments(const char* key, const PropertyList& arguments);
    // Rebuilds the text from the key and the arguments.
    void UpdateText(bool warnMissingArguments);
    // The text shown as it stands, without a key.
    void SetText(const WideString& text);
    // The font by name ("Fonts/" is put in front unless the name has it).
    void SetFont(const char* name);
    // Lays the text out when it needs it (and a font with metrics is there).
    void Layout();

    const WideString& GetText() const { return TextValue; }
    const String& GetKey() const { return Key; }
    const std::vector<LabelLine>& GetLines() const { return Lines; }
    float GetFittedScale() const { return FittedScale; }
    bool NeedsLayout() const { return LayoutNeeded; }
    Resource::Font* GetFontResource() const { return FontResource.Get(); }
    void MarkForLayout() { LayoutNeeded = true; }

    bool Shown = true;
    bool ScaleToBounds = false;
    Color TextColor{0.0f, 0.0f, 0.0f, 1.0f};
    PropertyList Properties;
    Symbol Font = InternString("");
    Rect Bounds{};
    int32_t VerticalAlign = Align::Near;
    int32_t HorizontalAlign = Align::Near;
    float Scale = 1.0f;
    bool WrapText = false;
    bool KeepParentSize = false;

private:
    void AppendArgument(int32_t item, std::string_view modifier, bool warnMissing, WideString& out);

    std::vector<LabelLine> Lines;
    WideString TextValue;
    String Key;
    ResourcePtr<Resource::Font> FontResource;
    float FittedScale = 1.0f;
    bool LayoutNeeded = true;
};

} // namespace ZYL

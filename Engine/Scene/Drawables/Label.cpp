// Label: text from keys and arguments, line breaking, fitting to the bounds, drawing and the
// save record.
#include "Engine/Scene/Drawables/Label.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Drawables/TextFormat.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Object.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ZYL {

namespace {

// Bounded, so a fit that does not settle still ends.
constexpr int MaxFittingPasses = 64;

// Without a Game the answers are those of a Game with an empty table.
std::optional<WideString> Translate(const char* key) {
    // Without game services, a null or empty key gives empty text, and any other key gives the
    // "#NOTEXT#" marker.
    if (IGameServices* services = GetGameServices()) return services->GetTranslation(key);
    if (!key || !*key) return WideString();
    return WideString(u"#NOTEXT#");
}

WideString TranslateOrNoText(const char* key) {
    // An empty optional means no translation: a warning is logged and the marker is shown, so the
    // caller always gets text.
    std::optional<WideString> text = Translate(key);
    if (text) return *text;
    LogWarning("No translation for key `%s`", key);
    return u"#NOTEXT#";
}

float LineWidth(const FontMetrics& metrics, const WideString& text, uint32_t begin, uint32_t end) {
    // Measures the half-open range [begin, end) in unscaled font units.
    return metrics.GetTextWidth(text.c_str() + begin, text.c_str() + end);
}

// Splits the text into lines; wrap tests measure with the given scale.
void BreakLines(const WideString& text, const FontMetrics& metrics, float scale, bool wrap, float width,
                std::vector<LabelLine>& lines) {
    lines.clear();
    // The length stops at the first null character, so any text after an embedded null is never
    // broken or shown.
    const auto end = static_cast<uint32_t>(std::char_traits<char16_t>::length(text.c_str()));
    uint32_t lineStart = 0;
    int64_t breakPoint = -1;
    // At each break candidate, if the text from lineStart to here (scaled) is wider than width,
    // the line is cut at the previous candidate, which is dropped. With width 50 and "aa bb cc"
    // (words 20, space 5), the test at the end measures 70, cuts at 5 and gives "aa bb" and "cc".
    // A word with no earlier candidate stays whole.
    auto wrapTest = [&](uint32_t here) {
        if (breakPoint >= 0 && LineWidth(metrics, text, lineStart, here) * scale > width) {
            lines.push_back({0.0f, 0.0f, lineStart, static_cast<uint32_t>(breakPoint)});
            lineStart = static_cast<uint32_t>(breakPoint) + 1;
        }
        breakPoint = here;
    };
    uint32_t i = 0;
    while (i < end) {
        const char16_t c = text[i];
        // Both a real line feed (10) and the two characters backslash and n end a line.
        const bool escapedFeed = c == u'\\' && i + 1 < end && text[i + 1] == u'n';
        const bool feed = c == 10 || escapedFeed;
        if (wrap && (c == 32 || c == 31 || feed)) wrapTest(i);
        if (feed) {
            // The feed is not part of the line. breakPoint is reset so no later wrap cuts back
            // into the finished line.
            lines.push_back({0.0f, 0.0f, lineStart, i});
            i += escapedFeed ? 2 : 1;
            lineStart = i;
            breakPoint = -1;
            continue;
        }
        ++i;
    }
    // With no breaks and no wrapping the whole text is one line; empty text gives one empty line
    // [0,0).
    if (lines.empty() && !wrap) {
        lines.push_back({0.0f, 0.0f, lineStart, end});
        return;
    }
    if (!lines.empty() && lines.back().End == end && lineStart >= end) return;
    if (wrap) wrapTest(end);
    // The remainder is always the last line, so "a\n" gives [0,1) and an empty [2,2).
    lines.push_back({0.0f, 0.0f, lineStart, end});
}

} // namespace

float LayoutLabelText(const WideString& text, const FontMetrics& metrics, const LabelLayoutParameters& p,
                      std::vector<LabelLine>& lines) {
    // Total height is the number of lines times the scale times the line height h. W and H are the
    // size of the bounds.
    const float h = metrics.lineHeight;
    const float W = p.Bounds.x1 - p.Bounds.x0;
    const float H = p.Bounds.y1 - p.Bounds.y0;
    float fitted = p.Scale;
    float step = 0.0f;
    float previousSlack = 0.0f;
    float total = 0.0f;
    for (int pass = 0;; ++pass) {
        BreakLines(text, metrics, fitted, p.WrapText, W, lines);
        total = static_cast<float>(lines.size()) * fitted * h;
        // Without ScaleToBounds there is one pass at the label's own scale.
        if (!p.ScaleToBounds) break;
        const float tolerance = fitted * h * 0.5f;
        float slack = H - total;
        // Nothing to measure: no scale would change the fit.
        if (!(total > 0.0f)) break;
        // This is the scale that fills H if the line count stays the same: 4 lines of h 20 at
        // scale 1 in H 60 give 80, so 0.75.
        float candidate = fitted * H / total;
        // Without wrapping, width can be the tighter limit. When the width slack is smaller, the
        // candidate fits the widest line to W instead.
        if (!p.WrapText) {
            float widest = -100.0f;
            for (const LabelLine& line : lines)
                widest = std::max(widest, LineWidth(metrics, text, line.Begin, line.End) * fitted);
            if (W - widest < slack) {
                if (!(widest > 0.0f)) break;
                candidate = W / widest * fitted;
                slack = W - widest;
            }
        }
        // The first pass accepts any text that already fits, so fitting only ever shrinks. Later
        // passes accept a slack within half a scaled line.
        if (pass == 0 ? slack >= 0.0f : std::fabs(slack) <= tolerance) break;
        // Rebreaking at a new scale changes the line count, so the first move jumps to the
        // candidate. Later moves keep stepping, and the step is halved and reversed each time the
        // slack changes sign.
        if (pass == 0) {
            step = candidate - fitted;
            fitted = candidate;
        } else {
            if ((slack < 0.0f) != (previousSlack < 0.0f)) step = -step / 2.0f;
            fitted += step;
        }
        // The search stops when the slack barely moved or after 64 passes. The lines are rebroken
        // because fitted changed after the last break, so lines and total match the returned
        // scale.
        if (!(std::fabs(previousSlack - slack) > 0.001f) || pass + 1 >= MaxFittingPasses) {
            BreakLines(text, metrics, fitted, p.WrapText, W, lines);
            total = static_cast<float>(lines.size()) * fitted * h;
            break;
        }
        previousSlack = slack;
    }
    const float lineStep = fitted * h;
    float y = p.Bounds.y0;
    // Center puts the block's middle at the middle of the bounds: y0 0, H 100 and total 40 give y
    // 30. Far puts the block against the bottom.
    if (p.VerticalAlign == Align::Center) y = p.Bounds.y0 + H / 2.0f - total / 2.0f;
    if (p.VerticalAlign == Align::Far) y = p.Bounds.y1 - total;
    // Each line is aligned by its own scaled width, and Y moves down one scaled line height per
    // line.
    for (LabelLine& line : lines) {
        const float w = LineWidth(metrics, text, line.Begin, line.End) * fitted;
        line.X = p.Bounds.x0;
        if (p.HorizontalAlign == Align::Center) line.X = p.Bounds.x0 + W / 2.0f - w / 2.0f;
        if (p.HorizontalAlign == Align::Far) line.X = p.Bounds.x0 + W - w;
        line.Y = y;
        y += lineStep;
    }
    return fitted;
}

// --- Text ----------------------------------------------------------------------------------------

void Label::UpdateText(bool warnMissingArguments) {
    // Layout is marked as needed even when the text ends up empty.
    LayoutNeeded = true;
    TextValue.clear();
    const WideString translated = TranslateOrNoText(Key.c_str());
    if (translated.empty()) return;
    auto append = [this, warnMissingArguments](int32_t item, std::string_view modifier, WideString& out) {
        AppendArgument(item, modifier, warnMissingArguments, out);
    };
    // append is handed to ExpandFormatItems; a false return replaces the whole text with
    // "#ERROR#".
    if (!ExpandFormatItems(translated, append, TextValue)) TextValue = u"#ERROR#";
}

void Label::AppendArgument(int32_t item, std::string_view modifier, bool warnMissing, WideString& out) {
    const auto& arguments = Properties.Entries();
    // Items index the arguments by position. An index past the end appends nothing and only warns
    // when asked.
    if (item >= static_cast<int32_t>(arguments.size())) {
        if (warnMissing) LogWarning("There is no %ith argument provided", item);
        return;
    }
    const Property& argument = arguments[item];
    // The modifier's first character picks the rendering: none or 't' translates a string, 's'
    // appends it raw, and 'p' reads a property from a scriptable.
    const char kind = modifier.empty() ? '\0' : modifier[0];
    // An argument whose value slot holds nothing shows its own text.
    if (kind == 'p' && std::bit_cast<uint64_t>(argument.GetNumber()) == 0) {
        out += Utf8ToUtf16(argument.ToString());
        return;
    }
    switch (argument.GetType()) {
    case PROPERTY_NUMBER:
        AppendFormattedNumber(argument.GetNumber(), modifier, item, out);
        return;
    case PROPERTY_STRING:
        if (kind == '\0' || kind == 't') {
            out += TranslateOrNoText(argument.GetString().c_str());
        } else if (kind == 's') {
            out += Utf8ToUtf16(argument.GetString());
        } else if (kind == 'p') {
            // The slot may hold anything: only a live scriptable is asked.
            const auto* holder = dynamic_cast<const Scriptable*>(FindLiveTypeable(argument.GetScriptable()));
            out += Utf8ToUtf16(holder ? holder->GetProperty(argument.GetString().c_str()).ToString() : String("nil"));
        } else {
            // Unknown modifiers for strings append nothing.
            LogError("Unsupported modifier for string %c", kind);
        }
        return;
    default:
        LogError("%ith argument to format string should be either a string or a number", item);
        return;
    }
}

void Label::SetKeyAndArguments(const char* key, const PropertyList& arguments) {
    // A null key is stored as empty. The arguments are copied in before the text is rebuilt.
    Key = key ? key : "";
    Properties = arguments;
    UpdateText(true);
}

void Label::SetKey(const char* key) {
    // Setting a key alone clears any earlier arguments.
    SetKeyAndArguments(key, PropertyList());
}

void Label::SetText(const WideString& text) {
    // The key and arguments are dropped, so a later rebuild cannot overwrite the text and the save
    // record stores it literally.
    Key.clear();
    Properties.Clear();
    TextValue = text;
    LayoutNeeded = true;
}

void Label::SetFont(const char* name) {
    Font = InternString(name ? name : "");
    // The old font is released first, so a failed lookup leaves the label with no font, and then
    // Draw shows nothing.
    FontResource.Reset();
    String path = Font;
    // This is a prefix test: "Arial" becomes "Fonts/Arial", and "Fonts/Arial" stays as it is.
    if (path.rfind("Fonts/", 0) != 0) path = "Fonts/" + path;
    IGameServices* services = GetGameServices();
    if (ResourceManager* manager = services ? services->GetResourceManager() : nullptr)
        FontResource = manager->GetFont(path);
    LayoutNeeded = true;
}

String Label::GetUTF8Text() const {
    return Utf16ToUtf8(TextValue);
}

// --- Layout and drawing --------------------------------------------------------------------------

void Label::Layout() {
    // A negative line height leaves LayoutNeeded set, so Draw and GetTextWidth return early until
    // the metrics are usable.
    if (!LayoutNeeded || !FontResource) return;
    const Resource::Font& font = *FontResource;
    if (font.GetLineHeight() < 0.0f) return;
    LabelLayoutParameters parameters{Bounds, Scale, ScaleToBounds, WrapText, HorizontalAlign, VerticalAlign};
    // With ScaleToBounds the fitted scale can be below Scale; Draw uses the fitted one.
    FittedScale = LayoutLabelText(TextValue, font.GetMetrics(), parameters, Lines);
    LayoutNeeded = false;
}

float Label::GetTextWidth() {
    Layout();
    if (!FontResource || LayoutNeeded) return 0.0f;
    float widest = 0.0f;
    for (const LabelLine& line : Lines)
        widest = std::max(widest, FontResource->GetTextWidth(TextValue.c_str() + line.Begin, TextValue.c_str() + line.End));
    // The widest line is scaled by the label's own Scale, not by the fitted scale.
    return widest * Scale;
}

uint32_t Label::Update(Object* owner, double) {
    // The bounds follow the owner's size from the origin on every update. Nothing is drawn through
    // the return value, which is always 0.
    if (KeepParentSize && owner) {
        const Point size = owner->GetSize();
        Bounds = {0.0f, 0.0f, size.x, size.y};
    }
    return 0;
}

void Label::Draw(const DrawingModifications&, float alpha, const Color&, int blendMode) {
    // Without a font there is nothing to draw the text with.
    if (alpha == 0.0f || !Shown || !FontResource) return;
    // A font that is not yet loaded is loaded synchronously here, so the first draw can wait for
    // it.
    if (!FontResource->IsLoaded()) LoadGraphics(Resource::LevelSynchronous);
    Layout();
    if (LayoutNeeded) return;
    const RenderColor colour{TextColor.r, TextColor.g, TextColor.b, TextColor.a};
    auto drawLine = [&](const LabelLine& line) {
        // Push and Pop keep each line's scale and offset from reaching the next line or the
        // caller.
        PushMatrix();
        MultMatrix(Matrix3::Scale(FittedScale, FittedScale).Multiply(Matrix3::Translation(line.X, line.Y)));
        FontResource->DrawText(TextValue.c_str() + line.Begin, TextValue.c_str() + line.End, alpha, colour,
                               static_cast<uint32_t>(blendMode));
        PopMatrix();
    };
    // A negative line spacing draws the lines last to first.
    if (FontResource->GetLineSpacing() < 0.0f)
        std::for_each(Lines.rbegin(), Lines.rend(), drawLine);
    else
        std::for_each(Lines.begin(), Lines.end(), drawLine);
}

void Label::LoadGraphics(int) {
    // The level is ignored; the font is always requested synchronously.
    if (FontResource) FontResource->Request(Resource::LevelSynchronous);
}

void Label::UnloadGraphics() {
    // Only the line layout is dropped. The font resource stays held and the next draw lays the
    // text out again.
    Lines.clear();
    LayoutNeeded = true;
}

bool Label::IsLoaded() {
    // A label without a font waits for nothing.
    return !FontResource || FontResource->IsLoaded();
}

// --- Setters -------------------------------------------------------------------------------------

void Label::SetColor(const Color& color) {
    TextColor = color;
    LayoutNeeded = true;
}

void Label::SetPosition(Point position) {
    const float width = Bounds.x1 - Bounds.x0, height = Bounds.y1 - Bounds.y0;
    // The size is kept: bounds (10,10,110,60) moved to (0,0) become (0,0,100,50).
    Bounds = {position.x, position.y, position.x + width, position.y + height};
    LayoutNeeded = true;
}

void Label::SetShown(bool shown) {
    Shown = shown;
    LayoutNeeded = true;
}

void Label::SetScale(float scale) {
    Scale = scale;
    LayoutNeeded = true;
}

void Label::SetAlign(int32_t horizontal, int32_t vertical) {
    HorizontalAlign = horizontal;
    VerticalAlign = vertical;
    LayoutNeeded = true;
}

// --- Save record ---------------------------------------------------------------------------------

void Label::Serialize(Serializer& serializer) const {
    Graphic::Serialize(serializer);
    serializer.WriteInt("VerticalAlign", VerticalAlign);
    serializer.WriteInt("HorizontalAlign", HorizontalAlign);
    serializer.WriteFloat("Scale", Scale);
    serializer.WriteBool("Shown", Shown);
    serializer.WriteColor("TextColor", TextColor);
    serializer.WriteBool("ScaleToBounds", ScaleToBounds);
    // A one-character prefix tells the two cases apart: a key "menu" is stored as "0menu", and
    // literal text "Hi" as "1Hi".
    serializer.WriteString("Text", Key.empty() ? "1" + Utf16ToUtf8(TextValue) : "0" + Key);
    if (!Properties.Empty()) serializer.WritePropertyList("Properties", Properties);
    serializer.WriteRect("Bounds", Bounds);
    serializer.WriteBool("WrapText", WrapText);
    serializer.WriteBool("KeepParentSize", KeepParentSize);
    // Only the font's name is saved; Deserialize resolves it again through SetFont.
    serializer.WriteSymbol("Font", Font);
}

void Label::Deserialize(Serializer& serializer) {
    // These are cleared first so fields missing from the record do not leave the old text, key or
    // arguments behind.
    Key.clear();
    TextValue.clear();
    Properties.Clear();
    Graphic::Deserialize(serializer);
    serializer.ReadInt("VerticalAlign", VerticalAlign);
    serializer.ReadInt("HorizontalAlign", HorizontalAlign);
    serializer.ReadFloat("Scale", Scale);
    serializer.ReadBool("Shown", Shown);
    serializer.ReadColor("TextColor", TextColor);
    serializer.ReadBool("ScaleToBounds", ScaleToBounds);
    String text;
    serializer.ReadString("Text", text);
    if (text.empty()) {
        LogWarning("Label is empty!!!");
    } else if (text[0] == '0') {
        Key = text.substr(1);
    } else if (text[0] == '1') {
        TextValue = Utf8ToUtf16(std::string_view(text).substr(1));
    } else {
        LogWarning("Loaded label text (%s) should start with '0' or '1'!!!", text.c_str());
        // A string without a prefix is taken whole as literal text.
        TextValue = Utf8ToUtf16(text);
    }
    // Arguments go by position and have no names, so every item is kept in order.
    serializer.ReadList(
        "Properties", [this](uint32_t count) { Properties.Entries().resize(count); },
        [this, &serializer](uint32_t index) {
            if (!serializer.EnterElement("property")) return;
            serializer.ReadPropertyRecord(Properties.Entries()[index]);
            serializer.LeaveElement();
        });
    serializer.ReadRect("Bounds", Bounds);
    serializer.ReadBool("WrapText", WrapText);
    serializer.ReadBool("KeepParentSize", KeepParentSize);
    String font;
    if (serializer.ReadResourceName("Font", font)) SetFont(font.c_str());
    // The keyed text is rebuilt after the arguments and the font are read, without warnings about
    // missing arguments.
    if (!Key.empty()) UpdateText(false);
    LayoutNeeded = true;
}

} // namespace ZYL

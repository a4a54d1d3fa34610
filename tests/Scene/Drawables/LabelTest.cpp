// Labels: line breaking and placement against a font known only by its metrics, fitting to the
// bounds, text from keys with formatted arguments, and the save record.
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/TextFormat.h"
#include "Engine/Scene/Model/Serializer.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ZYL {
namespace {

// Every printable character 10 units wide, lines 20 high.
FontMetrics TenWideFont() {
    // The metrics come from parsed font text. EXPECT is used rather than ASSERT because ASSERT_*
    // only works in void functions.
    Fixtures::FontSpec spec;
    spec.lineHeight = 20.0f;
    for (int code = 32; code < 128; ++code)
        spec.glyphs.push_back({code, 0, 0, 10, 20, 0, 0});
    FontMetrics metrics;
    EXPECT_TRUE(metrics.Parse(Fixtures::MakeFontText(spec)));
    return metrics;
}

// Begin and End are offsets into the text, so each substring shows the characters a line covers,
// without its break characters.
std::vector<std::u16string> LineTexts(const std::u16string& text, const std::vector<LabelLine>& lines) {
    std::vector<std::u16string> out;
    for (const LabelLine& line : lines)
        out.push_back(text.substr(line.Begin, line.End - line.Begin));
    return out;
}

TEST(LabelLayout, LineBreaking) {
    const FontMetrics font = TenWideFont();
    struct Case {
        std::u16string text;
        bool wrap;
        float width;
        std::vector<std::u16string> lines;
    };
    // Worked cases: An escaped backslash-n breaks a line like a real newline. Empty text still
    // yields one empty line, and a trailing newline adds one. At width 75, "aaa bbb" is 70 wide
    // and fits, while adding " ccc" would make 110. At width 35, only one 30-wide word fits per
    // line. Without wrapping the width is ignored. Explicit newlines and wrapping combine.
    const Case cases[] = {
        {u"one\\ntwo", false, 0, {u"one", u"two"}},
        {u"one\ntwo", false, 0, {u"one", u"two"}},
        {u"", false, 0, {u""}},
        {u"", true, 50, {u""}},
        {u"end\n", false, 0, {u"end", u""}},
        {u"aaa bbb ccc", true, 75, {u"aaa bbb", u"ccc"}},
        {u"aaa bbb ccc", true, 35, {u"aaa", u"bbb", u"ccc"}},
        {u"aaa bbb ccc", false, 35, {u"aaa bbb ccc"}},
        {u"aa bb\ncc dd", true, 25, {u"aa", u"bb", u"cc", u"dd"}},
    };
    for (const Case& c : cases) {
        LabelLayoutParameters parameters;
        parameters.Bounds = {0, 0, c.width, 100};
        parameters.WrapText = c.wrap;
        std::vector<LabelLine> lines;
        // LayoutLabelText fills lines from scratch on each call and returns the scale it used.
        LayoutLabelText(c.text, font, parameters, lines);
        EXPECT_EQ(LineTexts(c.text, lines), c.lines) << Utf16ToUtf8(c.text) << " wrap " << c.wrap;
    }
}

TEST(LabelLayout, AlignmentPlacesLinesExactly) {
    const FontMetrics font = TenWideFont();
    // The two lines are 20 and 40 wide, and together 40 high.
    const std::u16string text = u"ab\nwxyz";
    struct Case {
        int32_t horizontal, vertical;
        float scale;
        std::vector<std::pair<float, float>> corners;
    };
    const Case cases[] = {
        {Align::Near, Align::Near, 1.0f, {{0, 0}, {0, 20}}},
        {Align::Center, Align::Center, 1.0f, {{90, 30}, {80, 50}}},
        {Align::Far, Align::Far, 1.0f, {{180, 60}, {160, 80}}},
        {Align::Far, Align::Far, 0.5f, {{190, 80}, {180, 90}}},
    };
    for (const Case& c : cases) {
        LabelLayoutParameters parameters;
        parameters.Bounds = {0, 0, 200, 100};
        parameters.Scale = c.scale;
        parameters.HorizontalAlign = c.horizontal;
        parameters.VerticalAlign = c.vertical;
        std::vector<LabelLine> lines;
        // Without ScaleToBounds, the returned scale is simply the one asked for.
        EXPECT_EQ(LayoutLabelText(text, font, parameters, lines), c.scale);
        ASSERT_EQ(lines.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(lines[i].X, c.corners[i].first) << c.horizontal << " line " << i;
            EXPECT_FLOAT_EQ(lines[i].Y, c.corners[i].second) << c.vertical << " line " << i;
        }
    }
}

TEST(LabelLayout, ScalingToBounds) {
    const FontMetrics font = TenWideFont();
    LabelLayoutParameters parameters;
    parameters.Bounds = {0, 0, 200, 40};
    parameters.ScaleToBounds = true;
    std::vector<LabelLine> lines;
    // Fits: the wanted scale stays, never enlarged.
    EXPECT_EQ(LayoutLabelText(u"ab", font, parameters, lines), 1.0f);
    // Twice as tall as the bounds: about half, within half a line of the bounds.
    const float fitted = LayoutLabelText(u"a\nb\nc\nd", font, parameters, lines);
    EXPECT_NEAR(fitted, 0.5f, 0.05f);
    EXPECT_LE(std::fabs(40.0f - 4 * 20.0f * fitted), fitted * 20.0f * 0.5f);
    // Too wide: the width decides.
    const float wide = LayoutLabelText(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", font, parameters, lines);
    EXPECT_NEAR(400.0f * wide, 200.0f, 10.0f * wide);
    // Wrapped text shrinks until its lines fit the height.
    parameters.WrapText = true;
    // The height of the wrapped lines at the returned scale must come within half a scaled line of
    // 40.
    const float wrapped = LayoutLabelText(u"aaaa bbbb cccc dddd eeee ffff", font, parameters, lines);
    EXPECT_LE(static_cast<float>(lines.size()) * 20.0f * wrapped, 40.0f + wrapped * 10.0f);
    // Nothing to measure, bounds of no height: the loop ends at once with a number.
    parameters.WrapText = false;
    // With zero bounds, the fitting must still end and return a finite number, whether or not
    // there is text.
    parameters.Bounds = {0, 0, 0, 0};
    EXPECT_TRUE(std::isfinite(LayoutLabelText(u"", font, parameters, lines)));
    EXPECT_TRUE(std::isfinite(LayoutLabelText(u"abc", font, parameters, lines)));
}

class TranslatingServices : public Fixtures::SceneGameServices {
public:
    // An empty key gives empty text. An unknown key gives "#NOTEXT#". A key stored as nullopt
    // returns nullopt, the case of a record without text.
    std::optional<WideString> GetTranslation(const char* key) const override {
        if (!*key) return WideString();
        auto found = table.find(key);
        if (found == table.end()) return WideString(u"#NOTEXT#");
        return found->second;
    }
    std::map<std::string, std::optional<WideString>> table;
};

class LabelText : public Fixtures::SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
        SetGameServices(&translations);
    }
    // Format stores the text under the key "[t]key" and passes the arguments both as Properties
    // and as key arguments. With warn false, it clears the warnings and re-renders with
    // UpdateText(false). FormatWarningsAndFatalItems shows that this pass leaves no
    // missing-argument warning.
    std::string Format(const char* text, std::vector<Property> arguments, bool warn = true) {
        translations.table["[t]key"] = Utf8ToUtf16(text);
        PropertyList list;
        for (size_t i = 0; i < arguments.size(); ++i)
            list.Append(arguments[i]);
        label.Properties = list;
        label.SetKeyAndArguments("[t]key", list);
        if (!warn) {
            ClearWarnings();
            label.UpdateText(false);
        }
        return label.GetUTF8Text();
    }

    TranslatingServices translations;
    Label label;
};

TEST_F(LabelText, FormatItems) {
    translations.table["[t]word"] = u"Wort";
    struct Case {
        const char* text;
        std::vector<Property> arguments;
        const char* expected;
    };
    // Worked results: i truncates toward zero, so -7.9 gives -7. f,2 rounds to two decimals. g,3
    // keeps three significant digits. A plain string argument is looked up as a key, so "a" gives
    // "#NOTEXT#". s keeps the string as written and t translates it. A missing index formats as
    // nothing. {+1} picks argument 1. NaN gives 0 and 1e300 gives the fixed maximum shown. A
    // precision of 999 gives the bounded output shown.
    const Case cases[] = {
        {"v={0}", {Property(1234.5678)}, "v=1234.5678"},
        {"v={0:i}", {Property(1234.5678)}, "v=1234"},
        {"v={0:i}", {Property(-7.9)}, "v=-7"},
        {"v={0:f,2}", {Property(1234.5678)}, "v=1234.57"},
        {"v={0:g,3}", {Property(1234.5678)}, "v=1.23e+03"},
        {"{1} and {0}", {Property("a"), Property("[t]word")}, "Wort and #NOTEXT#"},
        {"{0:s}!", {Property("[t]word")}, "[t]word!"},
        {"{0:t}", {Property("[t]word")}, "Wort"},
        {"{0:p}", {Property("Grüße")}, "Grüße"},
        {"a{2}b", {Property(1.0), Property(2.0)}, "ab"},
        {"{+1}", {Property(1.0), Property(2.0)}, "2"},
        {"{0:i}", {Property(double(NAN))}, "0"},
        {"{0:i}", {Property(1e300)}, "9200000000000000000"},
        {"{0:f,999}", {Property(0.5)}, "0.5000000000000000000000000000000000000000"},
        {"no items", {}, "no items"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.text, c.arguments), c.expected) << c.text;

    // None of the items above, including the missing argument, raises a fatal report.
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(LabelText, FormatWarningsAndFatalItems) {
    // A missing argument formats as nothing. It warns on the first pass, and the silent pass in
    // Format does not warn.
    EXPECT_EQ(Format("a{2}b", {Property(1.0), Property(2.0)}), "ab");
    EXPECT_TRUE(Warned("There is no 2th argument provided"));
    ClearWarnings();
    EXPECT_EQ(Format("a{2}b", {Property(1.0), Property(2.0)}, false), "ab");
    EXPECT_FALSE(Warned("There is no 2th argument provided"));

    // An unterminated item still formats its argument, with a warning.
    EXPECT_EQ(Format("x{0", {Property(5.0)}), "x5");
    EXPECT_TRUE(Warned("Argument format item must end with `}`"));
    // The character after the number ends the item, whatever it is.
    EXPECT_EQ(Format("{0x}y", {Property(5.0)}), "5}y");

    // A letter the formatting library refuses warns and formats as "g".
    EXPECT_EQ(Format("{0:x}", {Property(0.25)}), "0.25");
    // Formatting as "g" yields 0.25 for an unknown number modifier.
    EXPECT_TRUE(Warned("Modifier for number argument is not a number modifier (is `x`) (arg 0)"));
    // e,2 gives exponent form with two decimals: 1500 becomes 1.50e+03.
    EXPECT_EQ(Format("{0:e,2}", {Property(1500.0)}), "1.50e+03");

    struct Case {
        const char* text;
        std::vector<Property> arguments;
        const char* fatal;
    };
    // Each of these items raises the fatal report listed: a non-number index, a negative index, an
    // unknown string modifier and a boolean argument.
    const Case fatal[] = {
        {"{x}", {}, "Argument format item must be a number"},
        {"{-1}", {Property(1.0)}, "Numeric format item must be non-negative"},
        {"{0:q}", {Property("s")}, "Unsupported modifier for string q"},
        {"{0}", {Property(true)}, "0th argument to format string should be either a string or a number"},
    };
    for (const Case& c : fatal) {
        const std::string text = Format(c.text, c.arguments);
        ASSERT_FALSE(Fatals().empty()) << c.text;
        EXPECT_EQ(Fatals().back(), c.fatal);
        // The test compares the whole text with "#ERROR#" only for the "Argument" and "Numeric"
        // fatals.
        if (std::string(c.fatal).find("Argument") == 0 || std::string(c.fatal).find("Numeric") == 0) {
            EXPECT_EQ(text, "#ERROR#");
        }
    }

    // A key without a record shows "#NOTEXT#"; a record without text warns as well.
    translations.table["[t]silent"] = std::nullopt;
    // A record without text shows "#NOTEXT#" and warns. An absent key gets "#NOTEXT#" from the
    // services, and an empty key gets empty text.
    label.SetKey("[t]silent");
    EXPECT_EQ(label.GetUTF8Text(), "#NOTEXT#");
    EXPECT_TRUE(Warned("No translation for key `[t]silent`"));
    label.SetKey("[t]absent");
    EXPECT_EQ(label.GetUTF8Text(), "#NOTEXT#");
    label.SetKey("");
    EXPECT_EQ(label.GetUTF8Text(), "");
}

TEST_F(LabelText, SaveRecord) {
    translations.table["[menu]hello"] = u"Hello {0:s}";
    // The label is made by its type name through the factory that RegisterDrawableKinds fills.
    auto graphic = GraphicFactory("Label");
    auto* keyed = static_cast<Label*>(graphic.get());
    PropertyList arguments;
    arguments.Append(Property("you"));
    keyed->SetKeyAndArguments("[menu]hello", arguments);
    keyed->Bounds = {1, 2, 3, 4};
    keyed->HorizontalAlign = Align::Center;
    keyed->TextColor = {1, 0.5f, 0.25f, 1};

    // roundTrip writes one graphic record and reads it back wrapped in an element. It returns both
    // the text and the label read back.
    auto roundTrip = [](const Graphic& graphic) {
        Serializer writer;
        writer.BeginWrite();
        writer.WriteGraphicRecord(&graphic);
        std::string text(writer.GetOutput());
        writer.Close();
        Serializer reader;
        reader.BeginReadText("<e>" + text + "</e>", SaveTrust::Definition);
        std::unique_ptr<Graphic> back;
        reader.ReadGraphicRecord(back);
        return std::make_pair(text, std::unique_ptr<Label>(static_cast<Label*>(back.release())));
    };
    auto [text, back] = roundTrip(*keyed);
    // The Text element holds a one-character marker, here '0', followed by the key. The arguments
    // go under Properties, and Font is empty because no font was set.
    EXPECT_EQ(text, "<graphic type=\"Label\"><Picking>2</><VerticalAlign>0</><HorizontalAlign>1</><Scale>1</>"
                    "<Shown>true</><TextColor>1;0.5;0.25;1</><ScaleToBounds>false</>"
                    "<Text><![CDATA[0[menu]hello]]></><Properties><elements count=\"1\"><e><property type=\"string\" name=\"\">"
                    "<![CDATA[you]]></></></></><Bounds>1;2;3;4</><WrapText>false</><KeepParentSize>false</>"
                    "<Font><![CDATA[]]></></>")
        << text;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKey(), "[menu]hello");
    EXPECT_EQ(back->GetUTF8Text(), "Hello you");
    EXPECT_EQ(back->Bounds, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(back->TextColor, keyed->TextColor);

    // Literal text, "]]>" included, reads back as written.
    Label literal;
    literal.SetText(Utf8ToUtf16("a]]>b ü"));
    auto [literalText, literalBack] = roundTrip(literal);
    // Text containing "]]>" must survive inside the CDATA of the record.
    EXPECT_EQ(literalBack->GetUTF8Text(), "a]]>b ü") << literalText;
    EXPECT_TRUE(literalBack->GetKey().empty());

    struct Case {
        const char* record;
        const char* text;
        const char* warning;
    };
    // An empty Text element, a missing one, and a marker other than '0' or '1' each warn. A bad
    // marker leaves the whole stored string, marker included, as the text.
    const Case cases[] = {
        {"<Text><![CDATA[]]></>", "", "Label is empty!!!"},
        {"", "", "Label is empty!!!"},
        {"<Text><![CDATA[2abc]]></>", "2abc", "Loaded label text (2abc) should start with '0' or '1'!!!"},
    };
    for (const Case& c : cases) {
        ClearWarnings();
        Serializer reader;
        reader.BeginReadText(std::string("<e><graphic type=\"Label\">") + c.record + "</></e>", SaveTrust::Definition);
        std::unique_ptr<Graphic> read;
        reader.ReadGraphicRecord(read);
        EXPECT_EQ(static_cast<Label*>(read.get())->GetUTF8Text(), c.text);
        EXPECT_TRUE(Warned(c.warning)) << c.warning;
    }
}

TEST_F(LabelText, WithoutAFontNothingBlocksOrDraws) {
    label.SetText(u"text");
    // Without a font there is nothing to load. IsLoaded is true, the width is 0, and LoadGraphics
    // and Draw lay out no lines.
    EXPECT_TRUE(label.IsLoaded());
    EXPECT_EQ(label.GetTextWidth(), 0.0f);
    label.LoadGraphics(2);
    label.Draw({}, 1.0f, {}, 1);
    EXPECT_TRUE(label.GetLines().empty());
}

} // namespace
} // namespace ZYL

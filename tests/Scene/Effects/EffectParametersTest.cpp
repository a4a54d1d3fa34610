// The parameter protocol of every kind: each key stores and reads back its value, enumerated
// keys take their words and read back as numbers, and the warnings for a value of the wrong
// type, a word not in the list and a key that matches nothing.
#include "EffectTestSupport.h"

#include <memory>

namespace ZYL::Fixtures {
namespace {

// Sends every parameter key of every effect kind through SetParameter and GetParameter on
// factory-made effects, checking the round trip and the warnings raised for bad input. AllKeys is
// the shared table: each row pairs a key with a non-default value and, for an enumerated key, the
// number its word reads back as. Values are compared through Text, which joins the type name and
// the string form, so equal-looking values of different types still differ. The last test goes
// through the object's SetEffectParam to check the changed flag.
struct KeyRow {
    const char* key;
    // For an enumerated key this is the word that is written, not the number that is read back.
    Property value;
    Property readBack; // null: the value itself
};

struct KindKeys {
    const char* type;
    std::vector<KeyRow> rows;
};

// The P overloads let the table build a Property from each literal type in a short form.
Property P(double v) {
    return Property(v);
}
Property P(const char* v) {
    return Property(v);
}
Property P(bool v) {
    return Property(v);
}
Property P(Point v) {
    return Property(v);
}
Property P(Color v) {
    return Property(v);
}

// A colour with four distinct channels, so none of them matches a zeroed default.
const Color Tint{0.25f, 0.5f, 0.75f, 1.0f};

// Every key of every kind in the kind's order, with a value that is not the default; for the
// enumerated keys a word that is not the first, so the stored index shows.
std::vector<KindKeys> AllKeys() {
    // A fresh table is built on each call, and each test walks it in the kind's own key order.
    return {
        {"Waver",
         {{"Start value", P(1.5), {}},
          {"End value", P(2.5), {}},
          {"In time", P(3.0), {}},
          {"Slowdown speed", P(0.5), {}},
          {"Property", P("Offset V"), P(9.0)},
          {"Function", P("Cos"), P(1.0)}}},
        {"Waver2",
         {{"Start value", P(Tint), {}},
          {"End value", P(Color{1, 0, 0, 1}), {}},
          {"In time", P(3.0), {}},
          {"Slowdown speed", P(0.5), {}},
          {"Property", P("Position"), P(2.0)},
          {"Function", P("Cos"), P(1.0)}}},
        {"Interpolator",
         {{"Start value", P(1.5), {}},
          {"End value", P(2.5), {}},
          {"In time", P(3.0), {}},
          {"At end", P("Reset"), P(3.0)},
          {"Property", P("Clip RY"), P(13.0)},
          {"Interpolation", P("Overshoot"), P(7.0)}}},
        {"Interpolator2",
         {{"Start value", P(Tint), {}},
          {"End value", P(Color{1, 0, 0, 1}), {}},
          {"In time", P(3.0), {}},
          {"At end", P("Reverse"), P(1.0)},
          {"Property", P("Scale"), P(1.0)},
          {"Interpolation", P("Smooth x3"), P(6.0)}}},
        {"Flicker",
         {{"Start value", P(1.5), {}},
          {"End value", P(2.5), {}},
          {"Speed", P(4.0), {}},
          {"Slowdown speed", P(0.5), {}},
          {"Property", P("Rotation"), P(2.0)}}},
        {"SlideTo",
         {{"Destination", P(Point{3, 4}), {}},
          {"In time", P(2.0), {}},
          {"Interpolation", P("Inverse Quadratic [Slow down]"), P(3.0)}}},
        {"ZoomTo",
         {{"To point", P(Point{3, 4}), {}},
          {"In time", P(2.0), {}},
          {"Zoom factor", P(1.5), {}},
          {"Interpolation", P("Cubic [Speed up]"), P(2.0)}}},
        {"RotatedAround",
         {{"Rotation Direction", P("CounterclockwiseByAnAngle"), P(3.0)},
          {"Pivot", P(Point{3, 4}), {}},
          {"StopAngle", P(1.25), {}},
          {"In time", P(2.0), {}},
          {"Acceleration", P(-0.5), {}},
          {"Stop on change direction", P(false), {}},
          {"Approach to pivot speed", P(6.0), {}}}},
        {"Shake",
         {{"Horizontal offset", P(1.0), {}},
          {"Horizontal time", P(2.0), {}},
          {"Vertical offset", P(3.0), {}},
          {"Vertical time", P(4.0), {}},
          {"Slowdown speed", P(5.0), {}},
          {"Restore on end", P(false), {}}}},
        {"Fog", {{"Speed", P(-2.0), {}}, {"Vertical", P(true), {}}, {"Start offset", P(7.0), {}}}},
        {"SoundFade",
         {{"Start volume", P(0.25), {}},
          {"End volume", P(-1.0), {}},
          {"In time", P(2.0), {}},
          {"Sound name", P("rain"), {}},
          {"At end", P("Restart"), P(2.0)},
          {"Interpolation", P("Smooth x2"), P(5.0)}}},
    };
}

// Including the type name keeps a number 1 apart from a text or boolean value whose string form
// also reads 1.
std::string Text(const Property& p) {
    return std::string(Property::GetTypeName(p.GetType())) + " " + p.ToString();
}

TEST_F(EffectTest, EveryKeyStoresItsValueAndReadsItBack) {
    for (const KindKeys& kind : AllKeys()) {
        std::unique_ptr<Effect> effect = EffectFactory(kind.type);
        ASSERT_NE(effect, nullptr);
        for (const KeyRow& row : kind.rows) {
            const Property before = effect->GetParameter(row.key);
            // The value must differ from what a fresh effect holds, or the round trip below would
            // pass without storing anything.
            EXPECT_NE(Text(before), Text(row.readBack.IsNull() ? row.value : row.readBack))
                << kind.type << " `" << row.key << "` starts elsewhere";
            effect->SetParameter(row.key, row.value);
            EXPECT_EQ(Text(effect->GetParameter(row.key)),
                      Text(row.readBack.IsNull() ? row.value : row.readBack))
                << kind.type << " `" << row.key << "`";
        }
        // A correct value of the right type raises no warning at all.
        EXPECT_TRUE(Warnings().empty()) << kind.type;
    }
}

TEST_F(EffectTest, AValueOfTheWrongTypeWarnsTwiceAndChangesNothing) {
    for (const KindKeys& kind : AllKeys()) {
        std::unique_ptr<Effect> effect = EffectFactory(kind.type);
        for (const KeyRow& row : kind.rows) {
            // A point is wanted by no key that takes a number, and the other way round.
            const Property wrong = row.value.GetType() == PROPERTY_POINT ? P(1.0) : P(Point{1, 1});
            const std::string before = Text(effect->GetParameter(row.key));
            ClearWarnings();
            effect->SetParameter(row.key, wrong);
            // A wrong type raises two warnings in order: first the type mismatch, then the
            // unknown-key warning, as the key is then treated as unmatched.
            ASSERT_EQ(Warnings().size(), 2u) << kind.type << " " << row.key;
            EXPECT_NE(Warnings()[0].find(std::string("Effect parameter `") + row.key +
                                         "` expected to have type " +
                                         Property::GetTypeName(row.value.GetType()) + ", got type " +
                                         Property::GetTypeName(wrong.GetType())),
                      std::string::npos)
                << Warnings()[0];
            EXPECT_NE(Warnings()[1].find(std::string("Unexpected parameter key in effect `") + kind.type +
                                         "`: " + row.key),
                      std::string::npos)
                << Warnings()[1];
            // The refused value leaves the stored one as it was.
            EXPECT_EQ(Text(effect->GetParameter(row.key)), before);
        }
    }
}

TEST_F(EffectTest, WordsOutsideAKindsListAreRefused) {
    struct Row {
        const char* type;
        const char* key;
        const char* word;
    };
    // Each word is checked only against its own kind's list for that key.
    const Row rows[] = {
        {"Waver", "Property", "Clip LX"}, // the clip bounds are the interpolator's only
        {"Flicker", "Property", "Clip RY"},
        {"Interpolator2", "Property", "Position"},
        {"Waver", "Function", "Tan"},
        {"Interpolator", "At end", "stop"},         // words are compared case-sensitively
        {"SlideTo", "Interpolation", "Smoothstep"}, // the script enum's name is not a word
        {"RotatedAround", "Rotation Direction", "Anticlockwise"},
        {"SoundFade", "At end", ""},
    };
    for (const Row& row : rows) {
        std::unique_ptr<Effect> effect = EffectFactory(row.type);
        const std::string before = Text(effect->GetParameter(row.key));
        ClearWarnings();
        effect->SetParameter(row.key, Property(row.word));
        // A refused word raises exactly one warning and stores nothing.
        ASSERT_EQ(Warnings().size(), 1u) << row.type << " " << row.word;
        EXPECT_TRUE(Warned(std::string("Unexpected enum value in effect `") + row.type +
                           "` for parameter key `" + row.key + "`: " + row.word));
        EXPECT_EQ(Text(effect->GetParameter(row.key)), before);
    }
}

TEST_F(EffectTest, KeysThatMatchNothing) {
    std::unique_ptr<Effect> waver = EffectFactory("Waver");
    // The keys are a lowercase form, a key of other kinds, a record element name, and the empty
    // string.
    for (const char* key : {"in time", "Speed", "InTime", ""}) {
        ClearWarnings();
        waver->SetParameter(key, Property(1.0));
        EXPECT_EQ(Warnings().size(), 1u) << key;
        EXPECT_TRUE(Warned(std::string("Unexpected parameter key in effect `Waver`: ") + key));
        ClearWarnings();
        // Reading an unknown key also warns, and it returns a null Property.
        EXPECT_TRUE(waver->GetParameter(key).IsNull()) << key;
        EXPECT_TRUE(Warned(std::string("Unexpected parameter key in effect `Waver`: ") + key));
    }
    // A null key goes through both set and get and yields a null Property.
    waver->SetParameter(nullptr, Property(1.0));
    EXPECT_TRUE(waver->GetParameter(nullptr).IsNull());
}

TEST_F(EffectTest, SettingAParameterThroughTheObjectMarksItChanged) {
    Add<Fog>("Fog", "mist");
    box.ClearChanged();
    // Setting through the object, rather than on the effect directly, marks the box changed.
    box.SetEffectParam("mist", "Speed", Property(3.0));
    EXPECT_TRUE(box.IsChanged());
    EXPECT_EQ(box.GetEffectParam("mist", "Speed").GetNumber(), 3.0);
}

} // namespace
} // namespace ZYL::Fixtures

// Property values, their text forms in both directions, the safe form, and PropertyList.
#include "fixtures/SceneDoubles.h"

#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ZYL::Testing {
namespace {

class PropertyTest : public SceneTest {};

TEST_F(PropertyTest, TypeNamesAndTypesFromNames) {
    const char* const names[] = {"null", "bool", "number", "string", "scriptable", "point", "color"};
    for (uint32_t type = 0; type < 7; ++type)
        EXPECT_STREQ(Property::GetTypeName(type), names[type]);
    EXPECT_STREQ(Property::GetTypeName(7), "error");
    EXPECT_STREQ(Property::GetTypeName(0xFFFFFFFFu), "error");

    const std::pair<const char*, uint32_t> fromNames[] = {
        {"scriptable", 4}, {"BOOL", 1},  {"String", 3}, {"number", 2}, {"point", 5}, {"color", 6},
        {"RECT", 6},       {"Angle", 2}, {"vector", 0}, {"null", 0},   {"", 0},      {"number ", 0},
    };
    for (auto [name, type] : fromNames)
        EXPECT_EQ(Property::TypeFromName(name), type) << name;
}

TEST_F(PropertyTest, DisplayText) {
    Scriptable* key = Entity("/Hall/key");
    const std::pair<Property, const char*> cases[] = {
        {Property(), "nil"},
        {Property(true), "true"},
        {Property(false), "false"},
        {Property(1234567.0), "1.23457e+06"},
        {Property(0.5), "0.5"},
        {Property(-2.0), "-2"},
        {Property("text; with ]]>"), "text; with ]]>"},
        {Property(key), "/Hall/key"},
        {Property(static_cast<Scriptable*>(nullptr)), ""},
        {Property(Point{1.5f, -2.0f}), "1.5;-2"},
        {Property(Color{1.0f, 0.5f, 0.0f, 0.25f}), "1;0.5;0;0.25"},
        {Property(Rect{10, 20, 30, 40}), "10;20;30;40"},
    };
    for (const auto& [property, text] : cases)
        EXPECT_EQ(property.ToString(), text);
}

TEST_F(PropertyTest, ParsingTextIntoEachType) {
    struct Case {
        const char* text;
        uint32_t type;
        std::string expected; // Describe() of the result
    };
    const Case cases[] = {
        {"TRUE", PROPERTY_BOOL, "bool true"},
        {"True", PROPERTY_BOOL, "bool true"},
        {"1", PROPERTY_BOOL, "bool false"},
        {"yes", PROPERTY_BOOL, "bool false"},
        {"  -1.5e3x", PROPERTY_NUMBER, "number -1500"},
        {"abc", PROPERTY_NUMBER, "number 0"},
        {"1.23457e+06", PROPERTY_NUMBER, "number 1.23457e+06"},
        {" kept as is ", PROPERTY_STRING, "string  kept as is "},
        {"3;4", PROPERTY_POINT, "point 3;4"},
        {"3,4", PROPERTY_POINT, "point 3;4"},
        {"3", PROPERTY_POINT, "point 3;0"},
        {"", PROPERTY_POINT, "point 0;0"},
        {"0.1;0.2;0.3;0.4", PROPERTY_COLOR, "color 0.1;0.2;0.3;0.4"},
        {"1;2", PROPERTY_COLOR, "color 1;2;0;0"},
        {"anything", PROPERTY_NULL, "null nil"},
        {"anything", 9, "error <ERROR>"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        Property property;
        property.FromString(row.text, row.type);
        EXPECT_EQ(Describe(property), row.expected);
    }
}

TEST_F(PropertyTest, ScriptableTextResolvesOrCreatesTheEntity) {
    Property property;
    property.FromString("", PROPERTY_SCRIPTABLE);
    EXPECT_EQ(property.GetType(), PROPERTY_SCRIPTABLE);
    EXPECT_EQ(property.GetScriptable(), nullptr);
    EXPECT_EQ(RegisteredScriptableCount(), 0u) << "the empty text creates nothing";

    property.FromString("/Hall/key", PROPERTY_SCRIPTABLE);
    ASSERT_NE(property.GetScriptable(), nullptr);
    EXPECT_EQ(property.GetScriptable(), FindScriptable("/Hall/key"));
    EXPECT_EQ(property.GetScriptable()->GetTypeTag(), TAG_OBJECT);
}

TEST_F(PropertyTest, NumbersReadBackExactlyFromEnoughDigits) {
    Property property;
    property.FromString("0.1", PROPERTY_NUMBER);
    EXPECT_EQ(property.GetNumber(), 0.1);
    property.FromString("0.30000000000000004", PROPERTY_NUMBER);
    EXPECT_EQ(property.GetNumber(), 0.1 + 0.2);
    property.FromString("1.23457e+06", PROPERTY_NUMBER);
    EXPECT_EQ(property.GetNumber(), 1234570.0);
}

TEST_F(PropertyTest, SafeFormKeepsTheDisplayText) {
    EXPECT_EQ(Property(1234567.0).ToSafeString(), "2:1.23457e+06");
    EXPECT_EQ(Property(true).ToSafeString(), "1:true");
    EXPECT_EQ(Property().ToSafeString(), "0:nil");
    EXPECT_EQ(Property("a:b").ToSafeString(), "3:a:b");

    struct Case {
        const char* text;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {"2:1.23457e+06", true, "number 1.23457e+06"},
        {"3:a:b", true, "string a:b"},
        {"1:TRUE", true, "bool true"},
        {"5:1;2", true, "point 1;2"},
        {"0:nil", true, "null nil"},
        {"no colon", false, "null nil"},
        {"7:x", false, "null nil"},
        {"x:1", false, "null nil"},
        {":1", false, "null nil"},
        {"-1:1", false, "null nil"},
        {"99999999999999999999:1", false, "null nil"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        ClearWarnings();
        Property property(4.0);
        EXPECT_EQ(property.FromSafeString(row.text), row.ok);
        EXPECT_EQ(Describe(property), row.expected);
        EXPECT_EQ(Warned("Invalid property value in safe property!"), !row.ok);
    }
}

TEST_F(PropertyTest, CopyCarriesNameAndTheCurrentTypesMemberOnly) {
    Property source(Point{3, 4});
    source.SetName(InternString("spot"));
    Property target("old text");
    target = source;
    EXPECT_EQ(target.GetType(), PROPERTY_POINT);
    EXPECT_EQ(target.GetPoint(), (Point{3, 4}));
    EXPECT_STREQ(target.GetName(), "spot");
    EXPECT_EQ(target.GetString(), "old text") << "members of other types keep what they held";

    Property number(2.5);
    target = number;
    EXPECT_EQ(target.GetNumber(), 2.5);
    EXPECT_STREQ(target.GetName(), "");

    Property moved(std::move(Property("moved")));
    EXPECT_EQ(moved.GetString(), "moved");
    Property copied(source);
    EXPECT_EQ(copied.GetPoint(), (Point{3, 4}));
    EXPECT_EQ(copied.GetColor(), (Color{0, 0, 0, 1})) << "a fresh copy has default members";
}

TEST_F(PropertyTest, ListSetFindAndRemove) {
    PropertyList list;
    EXPECT_FALSE(list.Set("absent", Property())) << "nothing to remove";
    EXPECT_EQ(list.Size(), 0u);

    EXPECT_TRUE(list.Set("a", Property(1.0)));
    EXPECT_TRUE(list.Set("b", Property(2.0)));
    EXPECT_TRUE(list.Set("c", Property(3.0)));
    EXPECT_TRUE(list.Set("b", Property("two")));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Get("b").GetString(), "two");
    EXPECT_STREQ(list.Get("b").GetName(), "b");
    EXPECT_EQ(list.Get("b").GetName(), InternString("b"));

    // A name built at run time finds the entry by its text.
    std::string name = "c";
    EXPECT_EQ(list.Find(name.c_str())->GetNumber(), 3.0);
    EXPECT_EQ(list.Find("C"), nullptr);

    EXPECT_TRUE(list.Set("a", Property()));
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list.Entries()[0].GetName(), "c") << "the last entry moves into the gap";
    EXPECT_EQ(list.Entries()[0].GetNumber(), 3.0);

    const Property& missing = list.Get("a");
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(&missing, &PropertyList::NullProperty());

    list.Remove("nothing");
    EXPECT_EQ(list.Size(), 2u);
    list.Remove("b");
    list.Remove("c");
    EXPECT_TRUE(list.Empty());
}

// A value that lives in the list itself must survive the list growing or moving its entries.
TEST_F(PropertyTest, ListSetTakesAValueFromTheSameList) {
    const std::string text(100, 'x');
    struct Case {
        const char* label;
        const char* source;
        const char* target;
    } cases[] = {
        {"new name: the list grows", "a", "z"},
        {"existing name", "a", "b"},
        {"the entry onto itself", "a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertyList list;
        list.Set("a", Property(text));
        list.Set("b", Property(1.0));
        list.Entries().shrink_to_fit(); // no spare room: an added entry moves them all
        EXPECT_TRUE(list.Set(c.target, list.Get(c.source)));
        EXPECT_EQ(list.Get(c.target).GetString(), text);
        EXPECT_EQ(list.Get(c.target).GetType(), uint32_t(PROPERTY_STRING));
        EXPECT_STREQ(list.Get(c.target).GetName(), c.target);
        EXPECT_EQ(list.Get("a").GetString(), text) << "the source keeps its value";
    }
}

// A counted text (as scripts pass names) finds what its text up to the first NUL finds, for names
// of every length the word-wise compare treats apart, differing in the first, a middle or the last byte.
TEST_F(PropertyTest, CountedNamesFindWhatTheirTextFinds) {
    PropertyList list;
    std::vector<std::string> names;
    for (size_t length = 1; length <= 20; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += char('a' + (i * 7 + length) % 26);
        names.push_back(name);
        list.Set(name.c_str(), Property(double(length)));
    }
    list.Set("", Property(0.0)); // the empty name can be set through the text form
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(list.Get(std::string_view(name)).GetNumber(), double(name.size()));
        for (size_t at : {size_t(0), name.size() / 2, name.size() - 1}) {
            std::string other = name;
            other[at] = '#';
            EXPECT_TRUE(list.Get(std::string_view(other)).IsNull()) << "differs at " << at;
        }
        // An embedded NUL ends the text, at every place the word tests look.
        for (size_t at = 0; at <= name.size(); ++at) {
            std::string cut = name + "tail";
            cut[at] = '\0';
            EXPECT_EQ(&list.Get(std::string_view(cut)), &list.Get(cut.c_str())) << "NUL at " << at;
        }
    }
    EXPECT_EQ(list.Get(std::string_view()).GetNumber(), 0.0);
    EXPECT_TRUE(list.Get(std::string_view("zz")).IsNull());
}

} // namespace
} // namespace ZYL::Testing

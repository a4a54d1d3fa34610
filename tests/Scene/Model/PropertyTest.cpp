// Property values, their text forms in both directions, the safe form, and PropertyList.
#include "fixtures/SceneDoubles.h"

#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL::Testing {
namespace {

class PropertyTest : public SceneTest {};

TEST_F(PropertyTest, TypeNamesAndTypesFromNames) {
    const char* const names[] = {"null", "bool", "number", "string", "scriptable", "point", "color"};
    // Type numbers 0 to 6 map to the names in order; any other number, up to the largest uint32_t,
    // gives "error".
    for (uint32_t type = 0; type < 7; ++type)
        EXPECT_STREQ(Property::GetTypeName(type), names[type]);
    EXPECT_STREQ(Property::GetTypeName(7), "error");
    EXPECT_STREQ(Property::GetTypeName(0xFFFFFFFFu), "error");

    // Name lookup ignores case ("BOOL", "String"). "RECT" gives color type 6 and "Angle" gives
    // number type 2. Unknown names, the empty name and a name with a trailing space all give 0.
    const std::pair<const char*, uint32_t> fromNames[] = {
        {"scriptable", 4}, {"BOOL", 1},  {"String", 3}, {"number", 2}, {"point", 5}, {"color", 6},
        {"RECT", 6},       {"Angle", 2}, {"vector", 0}, {"null", 0},   {"", 0},      {"number ", 0},
    };
    for (auto [name, type] : fromNames)
        EXPECT_EQ(Property::TypeFromName(name), type) << name;
}

TEST_F(PropertyTest, DisplayText) {
    Scriptable* key = Entity("/Hall/key");
    // Numbers show six significant digits: 1234567 becomes 1.23457e+06 and -2.0 prints as "-2". An
    // entity shows as its path and a null one as empty text. Points, colors and Rects join their
    // parts with ';'.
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
    // Only "true", in any case, gives a true bool, so "1" and "yes" are false. Numbers skip
    // leading spaces and stop at the first bad character ("  -1.5e3x" gives -1500), with 0 when
    // there are no digits. Strings keep their spaces. Points and colors split on ';' or ',' and
    // fill missing parts with 0. Type 9 gives the error form.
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
    // The empty text gives a property of scriptable type with no entity and leaves the registry
    // untouched.
    EXPECT_EQ(RegisteredScriptableCount(), 0u) << "the empty text creates nothing";

    // A path that does not exist yet creates an entity, registered under that path with the object
    // tag.
    property.FromString("/Hall/key", PROPERTY_SCRIPTABLE);
    ASSERT_NE(property.GetScriptable(), nullptr);
    EXPECT_EQ(property.GetScriptable(), FindScriptable("/Hall/key"));
    EXPECT_EQ(property.GetScriptable()->GetTypeTag(), TAG_OBJECT);
}

// Text is parsed to the nearest double, so 17 digits bring back 0.1 + 0.2 exactly. The six-digit
// display text of 1234567 reads back as 1234570.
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
    // The safe form is the type number, a colon, then the display text, so it has the same
    // six-digit rounding; only the first colon splits, so "a:b" stays whole.
    EXPECT_EQ(Property(1234567.0).ToSafeString(), "2:1.23457e+06");
    EXPECT_EQ(Property(true).ToSafeString(), "1:true");
    EXPECT_EQ(Property().ToSafeString(), "0:nil");
    EXPECT_EQ(Property("a:b").ToSafeString(), "3:a:b");

    struct Case {
        const char* text;
        bool ok;
        std::string expected;
    };
    // A read succeeds only with a decimal type from 0 to 6 before the first colon. No colon, type
    // 7, a non-number, an empty type, a negative type or one too large to fit all fail.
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
        // The property starts as number 4, so each failing row shows that a failure resets it to
        // null instead of keeping the old value.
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
    // Assignment copies the type, the name and only the member of the current type, so the string
    // member still holds "old text".
    target = source;
    EXPECT_EQ(target.GetType(), PROPERTY_POINT);
    EXPECT_EQ(target.GetPoint(), (Point{3, 4}));
    EXPECT_STREQ(target.GetName(), "spot");
    EXPECT_EQ(target.GetString(), "old text") << "members of other types keep what they held";

    Property number(2.5);
    target = number;
    EXPECT_EQ(target.GetNumber(), 2.5);
    // The source had no name, so the copy's name becomes empty.
    EXPECT_STREQ(target.GetName(), "");

    Property moved(std::move(Property("moved")));
    EXPECT_EQ(moved.GetString(), "moved");
    Property copied(source);
    EXPECT_EQ(copied.GetPoint(), (Point{3, 4}));
    // A copy-constructed property starts from default members, so its color is {0, 0, 0, 1}.
    EXPECT_EQ(copied.GetColor(), (Color{0, 0, 0, 1})) << "a fresh copy has default members";
}

TEST_F(PropertyTest, ListSetFindAndRemove) {
    PropertyList list;
    // Setting a null value removes the name, so for a name that is not there it returns false and
    // adds nothing.
    EXPECT_FALSE(list.Set("absent", Property())) << "nothing to remove";
    EXPECT_EQ(list.Size(), 0u);

    EXPECT_TRUE(list.Set("a", Property(1.0)));
    EXPECT_TRUE(list.Set("b", Property(2.0)));
    EXPECT_TRUE(list.Set("c", Property(3.0)));
    // Setting an existing name replaces the value in place, even with a new type, so the size
    // stays 3.
    EXPECT_TRUE(list.Set("b", Property("two")));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Get("b").GetString(), "two");
    EXPECT_STREQ(list.Get("b").GetName(), "b");
    // The stored entry takes the list's name as an interned pointer, the same one InternString
    // gives for that text.
    EXPECT_EQ(list.Get("b").GetName(), InternString("b"));

    // A name built at run time finds the entry by its text.
    std::string name = "c";
    EXPECT_EQ(list.Find(name.c_str())->GetNumber(), 3.0);
    // Lookup is case-sensitive.
    EXPECT_EQ(list.Find("C"), nullptr);

    // Removing "a" from [a, b, c] moves "c" into slot 0, so the order becomes [c, b].
    EXPECT_TRUE(list.Set("a", Property()));
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_STREQ(list.Entries()[0].GetName(), "c") << "the last entry moves into the gap";
    EXPECT_EQ(list.Entries()[0].GetNumber(), 3.0);

    const Property& missing = list.Get("a");
    EXPECT_TRUE(missing.IsNull());
    // A missing name gives a reference to the single shared null property, while Find gives
    // nullptr.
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
        // No spare room: an added entry moves them all.
        std::vector<Property> tight(list.Entries());
        tight.shrink_to_fit();
        list.Assign(std::move(tight));
        // The value passed in is a reference to an entry of this same list, so Set has to keep its
        // own copy before the entries move or are overwritten; the last case writes an entry onto
        // itself.
        EXPECT_TRUE(list.Set(c.target, list.Get(c.source)));
        EXPECT_EQ(list.Get(c.target).GetString(), text);
        EXPECT_EQ(list.Get(c.target).GetType(), uint32_t(PROPERTY_STRING));
        EXPECT_STREQ(list.Get(c.target).GetName(), c.target);
        EXPECT_EQ(list.Get("a").GetString(), text) << "the source keeps its value";
    }
}

// What every lookup must find: the first entry, in list order, whose name is the text up to the
// first NUL, by a plain scan.
const Property* FirstNamed(const PropertyList& list, std::string_view name) {
    // Names are C strings, so a probe with an embedded NUL matches only the part before it; when
    // there is no NUL, find gives npos and the whole text is kept.
    const std::string text(name.substr(0, name.find('\0')));
    for (const Property& entry : list.Entries())
        if (text == entry.GetName()) return &entry;
    return nullptr;
}

// Every lookup form agrees with the scan for every probe: the text form and the worked-out name,
// made afresh and kept from the first time the probe was seen (in any list, as a script's strings
// are), so that positions it remembers come from other lists and earlier states of this one.
void ExpectLookupsMatchTheScan(const PropertyList& list, const std::vector<std::string>& probes) {
    // Static, so a name made for a probe stays across calls and across lists, as the comment above
    // describes.
    static std::map<std::string, PropertyName> keptNames;
    for (const std::string& probe : probes) {
        const Property* expected = FirstNamed(list, probe);
        const Property* shown = expected ? expected : &PropertyList::NullProperty();
        // try_emplace adds a slot only the first time a probe is seen, so MakeName runs once for
        // each probe text.
        const auto [kept, added] = keptNames.try_emplace(probe);
        if (added) kept->second = PropertyList::MakeName(kept->first.c_str());
        EXPECT_EQ(&list.Get(kept->second), shown) << "kept name `" << probe << "`";
        EXPECT_EQ(&list.Get(PropertyList::MakeName(probe.c_str())), shown) << "new name `" << probe << "`";
        EXPECT_EQ(list.Find(probe.c_str()), expected) << "text `" << probe << "`";
        EXPECT_EQ(&list.Get(probe.c_str()), shown) << "text `" << probe << "`";
    }
}

// Names of every length from 0 to 20, some sharing lengths, prefixes and all but one byte.
std::vector<std::string> IndexNames() {
    // The empty name comes first, then 3 names for each length from 1 to 20, then 160 "Other"
    // names: 221 in all.
    std::vector<std::string> names = {""};
    for (size_t length = 1; length <= 20; ++length)
        for (char first : {'a', 'Q', '_'}) {
            std::string name(length, first);
            for (size_t i = 1; i < length; ++i)
                name[i] = char('a' + (i * 7 + length + size_t(first)) % 26);
            names.push_back(name);
        }
    for (int i = 0; i < 160; ++i)
        names.push_back("Other" + std::to_string(i));
    return names;
}

// The same names with one byte changed at the start, the middle or the end, plus unknown names.
std::vector<std::string> IndexProbes(const std::vector<std::string>& names) {
    std::vector<std::string> probes = names;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // For a one-byte name all three positions are 0, so it gives the same probe three times.
        for (size_t at : {size_t(0), name.size() / 2, name.size() - 1}) {
            std::string near = name;
            near[at] = '#';
            probes.push_back(near);
        }
        probes.push_back(name + "x");
    }
    // "Value" is none of the names, so it must miss.
    probes.push_back("Value");
    return probes;
}

// The name lookups of a list follow every kind of change, in lists short enough to be scanned and
// long enough to be indexed, with many names sharing table slots.
TEST_F(PropertyTest, LookupsFollowEveryChangeOfTheList) {
    const std::vector<std::string> names = IndexNames();
    const std::vector<std::string> probes = IndexProbes(names);
    // A fixed seed makes both shuffles the same on every run.
    std::mt19937 random(7);
    PropertyList list;

    // Added one by one, in a shuffled order.
    std::vector<std::string> order = names;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(list.Set(order[i].c_str(), Property(double(i))));
        // Lookups are checked after each of the first 24 additions, which covers every short
        // length, and after every 16th one after that.
        if (i < 24 || i % 16 == 0) ExpectLookupsMatchTheScan(list, probes);
    }
    ExpectLookupsMatchTheScan(list, probes);
    ASSERT_EQ(list.Size(), names.size());

    // Values replaced in place keep their names.
    for (const std::string& name : names)
        list.Set(name.c_str(), Property(name));
    ExpectLookupsMatchTheScan(list, probes);
    for (const std::string& name : names)
        EXPECT_EQ(list.Get(name.c_str()).GetString(), name);

    // Renamed: the value moves to a new name and the old one goes.
    for (int i = 0; i < 40; ++i) {
        const std::string from = "Other" + std::to_string(i), to = "Moved" + std::to_string(i);
        // The value for the new name is read by reference from the same list, then the old name is
        // removed by setting it to null.
        ASSERT_TRUE(list.Set(to.c_str(), list.Get(from.c_str())));
        ASSERT_TRUE(list.Set(from.c_str(), Property()));
        EXPECT_EQ(list.Get(to.c_str()).GetString(), from);
    }
    // The moved names join the probes; "Other0" to "Other39" are still probes and must now miss.
    std::vector<std::string> renamedProbes = probes;
    for (int i = 0; i < 40; ++i)
        renamedProbes.push_back("Moved" + std::to_string(i));
    ExpectLookupsMatchTheScan(list, renamedProbes);

    // Removed in a shuffled order, by both forms, down to nothing.
    std::vector<std::string> left;
    // The names are taken from the current entries, since the renames changed them.
    for (const Property& entry : list.Entries())
        left.push_back(entry.GetName());
    std::shuffle(left.begin(), left.end(), random);
    for (size_t i = 0; i < left.size(); ++i) {
        // Odd steps use Remove and even steps use Set with null, so both ways of removing are
        // exercised.
        if (i % 2)
            list.Remove(left[i].c_str());
        else
            ASSERT_TRUE(list.Set(left[i].c_str(), Property()));
        EXPECT_EQ(list.Find(left[i].c_str()), nullptr);
        if (left.size() - i < 24 || i % 16 == 0) ExpectLookupsMatchTheScan(list, renamedProbes);
    }
    EXPECT_TRUE(list.Empty());
}

// Lists may hold repeated names (replaced whole, appended by position, or read from a record):
// every lookup finds the first of them, before and after removals and further changes.
TEST_F(PropertyTest, RepeatedNamesFindTheirFirstEntry) {
    const std::vector<std::string> names = IndexNames();
    const std::vector<std::string> probes = IndexProbes(names);
    std::vector<Property> entries;
    // The 150 entries cycle through the first 25 names, so each name appears 6 times and only the
    // earliest may be found.
    for (size_t i = 0; i < 150; ++i) {
        Property entry(static_cast<double>(i));
        entry.SetName(InternString(names[i % 25].c_str()));
        entries.push_back(entry);
    }
    struct Case {
        const char* name;
        std::function<void(PropertyList&)> fill;
    };
    const Case cases[] = {
        {"replaced whole", [&](PropertyList& list) { list.Assign(entries); }},
        {"appended one by one",
         [&](PropertyList& list) {
             for (const Property& entry : entries)
                 list.Append(entry);
         }},
        {"a short list replaced whole", [&](PropertyList& list) { list.Assign({entries.begin(), entries.begin() + 6}); }},
        {"repeats appended once the list is indexed",
         [&](PropertyList& list) {
             // 100 different names are set, then copies of names 0, 3, …, 27 with value -1 are
             // appended, and lookups must still return the originals.
             for (size_t i = 0; i < 100; ++i)
                 list.Set(names[i].c_str(), Property(double(i)));
             for (size_t i = 0; i < 10; ++i) {
                 Property repeat(-1.0);
                 repeat.SetName(InternString(names[i * 3].c_str()));
                 list.Append(repeat);
             }
         }},
        {"unnamed arguments",
         [](PropertyList& list) {
             // Appended entries without a name have the empty name, so the empty probe must find
             // the first of them.
             for (int i = 0; i < 12; ++i)
                 list.Append(Property(double(i)));
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PropertyList list;
        // An entry set beforehand keeps the filled entries from starting at position 0.
        list.Set("Earlier", Property(true));
        row.fill(list);
        ExpectLookupsMatchTheScan(list, probes);
        // The copy is checked at the end to show that the removals on the original left its
        // lookups alone.
        const PropertyList copy = list;
        while (!list.Empty()) {
            // The middle entry is removed each time, so the last entry keeps moving into the gap
            // while repeats are left over.
            const std::string name = list.Entries()[list.Size() / 2].GetName();
            list.Remove(name.c_str());
            ExpectLookupsMatchTheScan(list, probes);
        }
        ExpectLookupsMatchTheScan(copy, probes);
    }
}

// A list read from a record is indexed like one built by hand, and later changes keep it so.
TEST_F(PropertyTest, ListsReadFromARecordFindEveryName) {
    const std::vector<std::string> names = IndexNames();
    std::vector<std::string> probes = IndexProbes(names);
    // The count given is names.size() + 3, to cover the three repeated items.
    std::string text = "<r><PropertyList><elements count=\"" + std::to_string(names.size() + 3) + "\">";
    auto item = [](const std::string& name, const std::string& value) {
        return "<e><property type=\"string\" name=\"" + name + "\"><![CDATA[" + value + "]]></></>";
    };
    for (const std::string& name : names)
        text += item(name, "first " + name);
    // Read again: one entry keeps the last value.
    for (int i : {3, 40, 150})
        text += item(names[size_t(i)], "again");
    text += "</></></r>";

    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText(text, SaveTrust::Definition));
    PropertyList list;
    // These entries are in the list before the read; the "Stale3" probe added below checks that
    // the read took them away.
    for (int i = 0; i < 30; ++i)
        list.Set(("Stale" + std::to_string(i)).c_str(), Property(1.0));
    ASSERT_TRUE(reader.ReadPropertyList("PropertyList", list));
    ASSERT_EQ(list.Size(), names.size());
    probes.push_back("Stale3");
    ExpectLookupsMatchTheScan(list, probes);
    EXPECT_EQ(list.Get(names[40].c_str()).GetString(), "again");
    EXPECT_EQ(list.Get(names[41].c_str()).GetString(), "first " + names[41]);

    // The entry for names[41] is passed back from the same list, then a name is added and another
    // removed before lookups are checked again.
    list.Put(list.Get(names[41].c_str()));
    list.Set("Added", Property(2.0));
    list.Remove(names[3].c_str());
    probes.push_back("Added");
    ExpectLookupsMatchTheScan(list, probes);
}

} // namespace
} // namespace ZYL::Testing

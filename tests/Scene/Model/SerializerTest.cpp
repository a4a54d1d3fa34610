// The save dialect: element syntax, value forms of every field type, lists, the shared records,
// and the reader's tolerance of other spellings and of broken input.
#include "fixtures/Mutation.h"
#include "fixtures/SceneDoubles.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/Effect.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Model/ValueText.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace ZYL::Testing {
namespace {

class SerializerTest : public SceneTest {
protected:
    // Bytes written by `write` into a fresh serializer.
    static std::string Written(const std::function<void(Serializer&)>& write) {
        Serializer serializer;
        serializer.BeginWrite();
        write(serializer);
        return std::string(serializer.GetOutput());
    }
    // Opens `<r>` + body + `</r>` for reading; the cursor stands on r.
    static void Open(Serializer& serializer, const std::string& body,
                     SaveTrust trust = SaveTrust::Definition) {
        ASSERT_TRUE(serializer.BeginReadText("<r>" + body + "</r>", trust));
    }
};

TEST_F(SerializerTest, ElementSyntaxIsOneLineWithShortClosingTags) {
    EXPECT_EQ(Written([](Serializer& s) {
                  s.WriteDeclaration();
                  s.OpenElement("scene", {{"name", "Hall"}});
                  s.OpenElement("List");
                  s.BeginList(2);
                  s.BeginItem();
                  s.WriteCData("a");
                  s.CloseElement();
                  s.BeginItem();
                  s.WriteRaw("null");
                  s.CloseElement();
                  s.CloseElement();
                  s.CloseElement();
                  s.CloseElement();
              }),
              "<?xml version=\"1.0\" ?><scene name=\"Hall\"><List><elements count=\"2\"><e><![CDATA[a]]></>"
              "<e>null</></></></>");
}

TEST_F(SerializerTest, FieldValueForms) {
    Scriptable* key = Entity("/Hall/key");
    const std::pair<std::function<void(Serializer&)>, const char*> cases[] = {
        {[](Serializer& s) { s.WriteBool("B", true); }, "<B>true</>"},
        {[](Serializer& s) { s.WriteBool("B", false); }, "<B>false</>"},
        {[](Serializer& s) { s.WriteInt("I", -5); }, "<I>-5</>"},
        {[](Serializer& s) { s.WriteUInt("U", 4000000000u); }, "<U>4000000000</>"},
        {[](Serializer& s) { s.WriteUInt64("L", 18446744073709551615ull); }, "<L>18446744073709551615</>"},
        {[](Serializer& s) { s.WriteFloat("F", 0.5f); }, "<F>0.5</>"},
        {[](Serializer& s) { s.WriteFloat("F", 0.1f); }, "<F>0.1</>"},
        {[](Serializer& s) { s.WriteFloat("F", 1234567.0f); }, "<F>1234567</>"},
        {[](Serializer& s) { s.WriteNumber("N", 16.0); }, "<N>16</>"},
        {[](Serializer& s) { s.WriteNumber("N", 1e-5); }, "<N>1e-05</>"},
        {[](Serializer& s) { s.WriteNumber("N", 1e6); }, "<N>1e+06</>"},
        {[](Serializer& s) { s.WriteNumber("N", 1234567.0); }, "<N>1234567</>"},
        {[](Serializer& s) { s.WriteNumber("N", 1.0 / 3.0); }, "<N>0.3333333333333333</>"},
        {[](Serializer& s) { s.WriteNumber("N", -0.0); }, "<N>-0</>"},
        {[](Serializer& s) { s.WriteNumber("N", -HUGE_VAL); }, "<N>-9e+308</>"},
        {[](Serializer& s) { s.WriteFloat("F", HUGE_VALF); }, "<F>9e+308</>"},
        {[](Serializer& s) {
             s.WritePoint("P", {1.5f, -2.0f});
         },
         "<P>1.5;-2</>"},
        {[](Serializer& s) {
             s.WriteColor("C", {1, 1, 1, 0.5f});
         },
         "<C>1;1;1;0.5</>"},
        {[](Serializer& s) {
             s.WriteRect("R", {0, 10, 1366, 768});
         },
         "<R>0;10;1366;768</>"},
        {[](Serializer& s) { s.WriteString("S", "a <b> & c"); }, "<S><![CDATA[a <b> & c]]></>"},
        {[](Serializer& s) { s.WriteString("S", ""); }, "<S><![CDATA[]]></>"},
        {[](Serializer& s) { s.WriteSymbol("Y", InternString("Adventure")); }, "<Y><![CDATA[Adventure]]></>"},
        {[&](Serializer& s) { s.WriteScriptable("O", key); }, "<O><![CDATA[/Hall/key]]></>"},
        {[](Serializer& s) { s.WriteScriptable("O", nullptr); }, "<O><![CDATA[]]></>"},
        {[](Serializer& s) {
             s.WriteTransformation({{1, 2}, 0.25f, {1, 1}, {3, 4}});
         },
         "<Transformation><Translation>1;2</><Rotation>0.25</><Scale>1;1</><Pivot>3;4</></>"},
        {[](Serializer& s) {
             const double timers[3] = {0, 0.5, 2};
             s.WriteNumberArray("Timers", timers, 3);
         },
         "<Timers><elements count=\"3\"><e>0</><e>0.5</><e>2</></></>"},
        {[](Serializer& s) {
             const int32_t map[3] = {2, 0, 1};
             s.WriteIntArray("GraphicSlotMap", map, 3);
         },
         "<GraphicSlotMap><elements count=\"3\"><e>2</><e>0</><e>1</></></>"},
        {[](Serializer& s) { s.WriteFormat("<%s count=\"%i\">", "Points", 4); }, "<Points count=\"4\">"},
    };
    for (const auto& [write, expected] : cases)
        EXPECT_EQ(Written(write), expected);
}

TEST_F(SerializerTest, LongFormattedTextIsNeverCut) {
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Written([&](Serializer& s) { s.WriteFormat("[%s]", long_text.c_str()); }),
              "[" + long_text + "]");
}

TEST_F(SerializerTest, NumbersKeepTheirValueThroughASave) {
    // Four thousand saves: a small first output buffer spares each one the 768 KB reservation,
    // which the sanitizers map and poison afresh every time. The output grows as it needs to.
    struct SmallFirstBuffer {
        static auto& Size() { return cvInitialSerializationOutputStringBufferSize; }
        SmallFirstBuffer() { Size().Set(256); }
        ~SmallFirstBuffer() { Size().Set(Size().GetDefault()); }
    } smallFirstBuffer;
    std::mt19937_64 random(1234);
    std::vector<double> doubles = {HUGE_VAL,
                                   -HUGE_VAL,
                                   0.1,
                                   1.0 / 3.0,
                                   2.0 / 3.0,
                                   1e300,
                                   -1e-300,
                                   5e-324,
                                   2.2250738585072014e-308,
                                   1.7976931348623157e308,
                                   123456789.123456789,
                                   0.0};
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        if (!std::isnan(value)) doubles.push_back(value);
    }
    for (double value : doubles) {
        const std::string text = Written([&](Serializer& s) { s.WriteNumber("N", value); });
        Serializer reader;
        Open(reader, text);
        double back = -1.0;
        ASSERT_TRUE(reader.ReadNumber("N", back));
        ASSERT_EQ(back, value) << text;
    }
    for (int i = 0; i < 2000; ++i) {
        uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        if (std::isnan(value)) continue;
        const std::string text = Written([&](Serializer& s) { s.WriteFloat("F", value); });
        Serializer reader;
        Open(reader, text);
        float back = -1.0f;
        ASSERT_TRUE(reader.ReadFloat("F", back));
        ASSERT_EQ(back, value) << text;
    }
}

TEST_F(SerializerTest, NumberReaderKeepsTheEngineSyntaxButRoundsCorrectly) {
    struct Case {
        const char* text;
        double value;
        size_t used;
    };
    const Case cases[] = {
        {"  -1.5e3x", -1500.0, 8},
        {"\t+2", 2.0, 3},
        {"1e400", 1e308, 5},
        {"1e-400", 1e-308, 6},
        {"1E+005", 1e5, 6},
        {"1e", 1.0, 2},
        {"1e+", 1.0, 3},
        {".5", 0.5, 2},
        {"5.", 5.0, 2},
        {"-", 0.0, 1},
        {"x", 0.0, 0},
        {"\n5", 0.0, 0},
        {"0.1", 0.1, 3},
        {"9007199254740993", 9007199254740992.0, 16},
        {"123e308", HUGE_VAL, 7},
        {"0.00000000001e-308", 1e-319, 18},
        {"0.0000000000000000000000000001e-308", 0.0, 35},
        {"inf", 0.0, 0},
        {"0x10", 0.0, 1},
    };
    for (const Case& row : cases) {
        double value = -7.0;
        const char* end = ParseSavedNumber(row.text, value);
        EXPECT_EQ(value, row.value) << row.text;
        EXPECT_EQ(static_cast<size_t>(end - row.text), row.used) << row.text;
    }
}

TEST_F(SerializerTest, CDataIsSplitAroundItsEndMarkerAndJoinedWhenRead) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "<S><![CDATA[plain]]></>"},
        {"a]]>b", "<S><![CDATA[a]]]]><![CDATA[>b]]></>"},
        {"]]>]]>", "<S><![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]></>"},
        {"]]", "<S><![CDATA[]]]]></>"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string written = Written([&](Serializer& s) { s.WriteString("S", text); });
        EXPECT_EQ(written, expected);
        Serializer reader;
        Open(reader, written);
        String back = "unchanged";
        ASSERT_TRUE(reader.ReadString("S", back));
        EXPECT_EQ(back, text);
    }
}

TEST_F(SerializerTest, AttributeValuesAreEscapedAndReadBack) {
    Property property(1.0);
    property.SetName(InternString("say \"hi\" <&> 'x'"));
    const std::string written = Written([&](Serializer& s) { s.WritePropertyRecord(property); });
    EXPECT_EQ(written, "<property type=\"number\" name=\"say &quot;hi&quot; &lt;&amp;> 'x'\">1</>");
    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText(written, SaveTrust::Definition));
    Property back;
    reader.ReadPropertyRecord(back);
    EXPECT_STREQ(back.GetName(), property.GetName());
}

TEST_F(SerializerTest, FieldReadersConvertText) {
    Serializer s;
    Open(s, "<T>TRUE</><t>True</><y>yes</><one>1</><I> -12</><Ix>abc</><Ibig>99999999999</><U>4000000000</>"
            "<L>18446744073709551615</><N>1.5e-005</><Nn>  2</><P>3,4</><P1>5</><C>0.5;0.25</>"
            "<S><![CDATA[]]></><Empty></><Txt>plain text</><Mixed>a<![CDATA[b]]>c</>");
    bool b = false;
    EXPECT_TRUE(s.ReadBool("T", b) && b);
    EXPECT_TRUE(s.ReadBool("t", b) && b);
    EXPECT_TRUE(s.ReadBool("y", b) && !b);
    EXPECT_TRUE(s.ReadBool("one", b) && !b);
    int32_t i = 7;
    EXPECT_TRUE(s.ReadInt("I", i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(s.ReadInt("Ix", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(s.ReadInt("Ibig", i));
    EXPECT_EQ(i, INT32_MAX);
    uint32_t u = 0;
    EXPECT_TRUE(s.ReadUInt("U", u));
    EXPECT_EQ(u, 4000000000u);
    uint64_t l = 0;
    EXPECT_TRUE(s.ReadUInt64("L", l));
    EXPECT_EQ(l, 18446744073709551615ull);
    double n = 0;
    EXPECT_TRUE(s.ReadNumber("N", n));
    EXPECT_EQ(n, 1.5e-5);
    EXPECT_TRUE(s.ReadNumber("Nn", n));
    EXPECT_EQ(n, 2.0);
    Point p;
    EXPECT_TRUE(s.ReadPoint("P", p));
    EXPECT_EQ(p, (Point{3, 4}));
    EXPECT_TRUE(s.ReadPoint("P1", p));
    EXPECT_EQ(p, (Point{5, 0})) << "a reader stops at the end of its text";
    Color c{9, 9, 9, 9};
    EXPECT_TRUE(s.ReadColor("C", c));
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0}));
    String text = "x";
    EXPECT_TRUE(s.ReadString("S", text));
    EXPECT_EQ(text, "");
    text = "kept";
    EXPECT_FALSE(s.ReadString("Empty", text)) << "an element without content keeps the value";
    EXPECT_FALSE(s.ReadString("Missing", text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(s.ReadString("Txt", text));
    EXPECT_EQ(text, "plain text");
    EXPECT_TRUE(s.ReadString("Mixed", text));
    EXPECT_EQ(text, "abc");
    Symbol symbol = nullptr;
    EXPECT_TRUE(s.ReadSymbol("Txt", symbol));
    EXPECT_EQ(symbol, InternString("plain text"));
    // Names compare exactly.
    EXPECT_FALSE(s.ReadBool("TRUE", b));
}

TEST_F(SerializerTest, EntityReferencesResolveAndRefuseTheWrongKind) {
    Serializer s;
    Open(s, "<Obj><![CDATA[/Hall/key]]></><Scn><![CDATA[/Hall/]]></><Root><![CDATA[/]]></>"
            "<None><![CDATA[]]></>");
    Scriptable* out = nullptr;
    EXPECT_TRUE(s.ReadScriptable("Obj", out, EntityKind::Object));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, FindScriptable("/Hall/key"));
    EXPECT_TRUE(s.ReadScriptable("Scn", out, EntityKind::Scene));
    EXPECT_EQ(out, FindScriptable("/Hall/"));
    EXPECT_TRUE(s.ReadScriptable("Root", out, EntityKind::Scene));
    EXPECT_EQ(out, FindScriptable("/"));
    EXPECT_TRUE(s.ReadScriptable("None", out, EntityKind::Scene));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Warnings().empty());

    const size_t before = RegisteredScriptableCount();
    out = Entity("/x");
    EXPECT_TRUE(s.ReadScriptable("Obj", out, EntityKind::Scene));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Warned("`/Hall/key`, which is not a scene"));
    ClearWarnings();
    EXPECT_TRUE(s.ReadScriptable("Scn", out, EntityKind::Object));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Warned("which is not an object"));
    EXPECT_EQ(RegisteredScriptableCount(), before + 1) << "a refused path creates nothing";

    // A registered entity of the wrong kind under an object-shaped path is refused too.
    SetScriptableMaker(PathShape::Object, []() -> Scriptable* { return new TestEntity(TAG_SCENE); });
    Serializer odd;
    Open(odd, "<Obj><![CDATA[/Odd/thing]]></>");
    ClearWarnings();
    EXPECT_TRUE(odd.ReadScriptable("Obj", out, EntityKind::Object));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Warned("not an object"));
}

TEST_F(SerializerTest, FixedArraysResetAndIgnoreSurplusItems) {
    struct Case {
        const char* body;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"<Timers><elements count=\"8\"><e>1</><e>2</><e>3</></></>", {1, 2, 3, 0, 0, 0, 0, 0}},
        {"<Timers><elements "
         "count=\"2\"><e>1</><e>2</><e>3</><e>4</><e>5</><e>6</><e>7</><e>8</><e>9</><e>10</></></>",
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"<Timers><elements><e>1</><e></><e>3</></></>", {1, 0, 3, 0, 0, 0, 0, 0}},
        {"<Timers><elements></></>", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"<Other/>", {9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.body);
        std::vector<double> timers(8, 9.0);
        Serializer s;
        Open(s, row.body);
        s.ReadNumberArray("Timers", timers.data(), 8);
        EXPECT_EQ(timers, row.expected);
    }
    int32_t map[3] = {7, 7, 7};
    Serializer s;
    Open(s, "<GraphicSlotMap><elements count=\"3\"><e>2</><e>1</></></>");
    EXPECT_TRUE(s.ReadIntArray("GraphicSlotMap", map, 3));
    EXPECT_EQ(std::vector<int32_t>(map, map + 3), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(SerializerTest, PropertyRecordsOfEveryType) {
    Scriptable* key = Entity("/Hall/key");
    struct Case {
        Property property;
        const char* written;
    };
    std::vector<Case> cases = {
        {Property(), "<property type=\"null\" name=\"n\">nil</>"},
        {Property(true), "<property type=\"bool\" name=\"n\">true</>"},
        {Property(0.1), "<property type=\"number\" name=\"n\">0.1</>"},
        {Property(1234567.0), "<property type=\"number\" name=\"n\">1234567</>"},
        {Property("hi ]]> there"),
         "<property type=\"string\" name=\"n\"><![CDATA[hi ]]]]><![CDATA[> there]]></>"},
        {Property(key), "<property type=\"scriptable\" name=\"n\"><![CDATA[/Hall/key]]></>"},
        {Property(static_cast<Scriptable*>(nullptr)),
         "<property type=\"scriptable\" name=\"n\"><![CDATA[]]></>"},
        {Property(Point{1, 2}), "<property type=\"point\" name=\"n\">1;2</>"},
        {Property(Color{0.25f, 1, 0, 1}), "<property type=\"color\" name=\"n\">0.25;1;0;1</>"},
    };
    for (Case& row : cases) {
        SCOPED_TRACE(row.written);
        row.property.SetName(InternString("n"));
        const std::string written = Written([&](Serializer& s) { s.WritePropertyRecord(row.property); });
        EXPECT_EQ(written, row.written);
        Serializer reader;
        ASSERT_TRUE(reader.BeginReadText(written, SaveTrust::Definition));
        Property back(5.0);
        reader.ReadPropertyRecord(back);
        EXPECT_EQ(Describe(back), Describe(row.property));
        EXPECT_STREQ(back.GetName(), "n");
    }
}

TEST_F(SerializerTest, PropertyRecordTypeNamesAreReadLoosely) {
    const std::pair<const char*, std::string> cases[] = {
        {"<property type=\"rect\" name=\"r\">1;2;3;4</>", "color 1;2;3;4"},
        {"<property type=\"ANGLE\" name=\"a\">1.5</>", "number 1.5"},
        {"<property type=\"vector\" name=\"v\">1</>", "null nil"},
        {"<property name=\"v\">1</>", "null nil"},
        {"<property type='number' name='q'>3</property>", "number 3"},
        {"<property type=\"number\" name=\"e\"></>", "number 0"},
    };
    for (const auto& [text, expected] : cases) {
        Serializer reader;
        ASSERT_TRUE(reader.BeginReadText(text, SaveTrust::Definition));
        Property back(true);
        reader.ReadPropertyRecord(back);
        EXPECT_EQ(Describe(back), expected) << text;
    }
}

TEST_F(SerializerTest, PropertyListsHoldTheFilesEntriesInOrder) {
    PropertyList list;
    list.Set("first", Property(1.0));
    list.Set("second", Property("two"));
    const std::string written = Written([&](Serializer& s) { s.WritePropertyList("PropertyList", list); });
    EXPECT_EQ(written,
              "<PropertyList><elements count=\"2\"><e><property type=\"number\" name=\"first\">1</></>"
              "<e><property type=\"string\" name=\"second\"><![CDATA[two]]></></></></>");

    Serializer reader;
    Open(reader, written);
    PropertyList back;
    back.Set("stale", Property(true));
    ASSERT_TRUE(reader.ReadPropertyList("PropertyList", back));
    ASSERT_EQ(back.Size(), 2u);
    EXPECT_STREQ(back.Entries()[0].GetName(), "first");
    EXPECT_EQ(back.Entries()[1].GetString(), "two");
    EXPECT_EQ(back.Find("stale"), nullptr);

    // No name: skipped. A repeated name keeps one entry with the last value. Empty items skipped.
    Serializer odd;
    Open(odd, "<PropertyList><elements count=\"9\"><e><property type=\"number\">1</></><e></>"
              "<e><property type=\"number\" name=\"x\">1</></><e><property type=\"number\" name=\"x\">2</></>"
              "<e>text</></></>");
    ASSERT_TRUE(odd.ReadPropertyList("PropertyList", back));
    ASSERT_EQ(back.Size(), 1u);
    EXPECT_EQ(back.Get("x").GetNumber(), 2.0);
}

TEST_F(SerializerTest, EventCallsCarryTheirArgument) {
    EventCall call{InternString("Click"), Property(Point{1, 2})};
    const std::string written = Written([&](Serializer& s) { s.WriteEventCall(call); });
    EXPECT_EQ(written,
              "<EventCall><EventName><![CDATA[Click]]></><Argument><property type=\"point\" name=\"\">1;2</>"
              "</></>");
    Serializer reader;
    Open(reader, written);
    EventCall back;
    reader.ReadEventCall(back);
    EXPECT_STREQ(back.EventName, "Click");
    EXPECT_EQ(Describe(back.Argument), "point 1;2");

    Serializer noArgument;
    Open(noArgument, "<EventCall><EventName><![CDATA[Tick]]></></>");
    back.Argument = Property(3.0);
    noArgument.ReadEventCall(back);
    EXPECT_STREQ(back.EventName, "Tick");
    EXPECT_TRUE(back.Argument.IsNull());
}

// Drawable kinds standing in for the ones later parts of the engine register.
class TestGraphic : public Graphic {
public:
    explicit TestGraphic(const char* type) : type(type) {}
    uint32_t Update(Object*, double) override { return 0; }
    void Draw(const DrawingModifications&, float, const Color&, int) override {}
    const char* GetTypeName() const override { return type; }
    void Serialize(Serializer& s) const override {
        Graphic::Serialize(s);
        s.WriteInt("Value", value);
    }
    void Deserialize(Serializer& s) override {
        Graphic::Deserialize(s);
        s.ReadInt("Value", value);
    }
    const char* type;
    int32_t value = 0;
};

class TestEffect : public Effect {
public:
    TestEffect() { ++live; }
    ~TestEffect() override { --live; }
    static int live;
    void SetParameter(const char*, const Property&) override {}
    Property GetParameter(const char*) override { return Property(); }
    const char* GetTypeName() const override { return "Waver"; }
    bool Update(double) override { return false; }
    void Serialize(Serializer& s) const override {
        Effect::Serialize(s);
        s.WriteNumber("Amplitude", amplitude);
    }
    void Deserialize(Serializer& s) override {
        Effect::Deserialize(s);
        s.ReadNumber("Amplitude", amplitude);
    }
    double amplitude = 1.0;
};

int TestEffect::live = 0;

class TestAnimation : public Animation {
public:
    explicit TestAnimation(int kind) : kind(kind) {}
    int GetAnimationType() const override { return kind; }
    void Serialize(Serializer& s) const override { s.WriteSymbol("Name", name); }
    void Deserialize(Serializer& s) override { s.ReadSymbol("Name", name); }
    int kind;
    Symbol name = InternString("");
};

class DrawableRecords : public SerializerTest {
protected:
    void SetUp() override {
        SerializerTest::SetUp();
        RegisterGraphicKind("AnimationList", []() -> std::unique_ptr<Graphic> {
            return std::make_unique<TestGraphic>("AnimationList");
        });
        RegisterGraphicKind(
            "Label", []() -> std::unique_ptr<Graphic> { return std::make_unique<TestGraphic>("Label"); });
        RegisterEffectKind("Waver",
                           []() -> std::unique_ptr<Effect> { return std::make_unique<TestEffect>(); });
        RegisterAnimationKind(ANIMATION_FRAME, []() -> std::unique_ptr<Animation> {
            return std::make_unique<TestAnimation>(0);
        });
        RegisterAnimationKind(ANIMATION_VIDEO, []() -> std::unique_ptr<Animation> {
            return std::make_unique<TestAnimation>(1);
        });
    }
};

TEST_F(DrawableRecords, GraphicSlotsWriteNullOrTheGraphicAndReadIntoTheirSlot) {
    TestGraphic label("Label");
    label.Picking = 1;
    label.value = 42;
    const std::string written = Written([&](Serializer& s) {
        s.OpenElement("GraphicSlot");
        s.BeginList(3);
        for (const Graphic* g : {static_cast<const Graphic*>(nullptr), static_cast<const Graphic*>(&label),
                                 static_cast<const Graphic*>(nullptr)}) {
            s.BeginItem();
            s.WriteGraphicRecord(g);
            s.CloseElement();
        }
        s.CloseElement();
        s.CloseElement();
    });
    EXPECT_EQ(written, "<GraphicSlot><elements count=\"3\"><e>null</><e><graphic type=\"Label\"><Picking>1</>"
                       "<Value>42</></></><e>null</></></>");

    std::unique_ptr<Graphic> slots[3];
    slots[0] = GraphicFactory("AnimationList");
    Serializer reader;
    Open(reader, written);
    reader.ReadList(
        "GraphicSlot", [](uint32_t) {},
        [&](uint32_t i) {
            if (i < 3) reader.ReadGraphicRecord(slots[i]);
        });
    EXPECT_EQ(slots[0], nullptr) << "null empties the slot";
    ASSERT_NE(slots[1], nullptr);
    EXPECT_STREQ(slots[1]->GetTypeName(), "Label");
    EXPECT_EQ(slots[1]->Picking, 1);
    EXPECT_EQ(static_cast<TestGraphic*>(slots[1].get())->value, 42);
    EXPECT_EQ(slots[2], nullptr);

    // A graphic already in the slot stays, whatever the record's type says; NULL in any case clears.
    Serializer again;
    Open(again, "<e><graphic type=\"Label\"><Value>7</></></e><f>NULL</f>");
    std::unique_ptr<Graphic> kept = GraphicFactory("AnimationList");
    Graphic* before = kept.get();
    again.EnterElement("e");
    again.ReadGraphicRecord(kept);
    again.LeaveElement();
    EXPECT_EQ(kept.get(), before);
    EXPECT_EQ(static_cast<TestGraphic*>(kept.get())->value, 7);
    again.EnterElement("f");
    again.ReadGraphicRecord(kept);
    EXPECT_EQ(kept, nullptr);

    Serializer untyped;
    Open(untyped, "<e><graphic><Value>7</></></e>");
    untyped.EnterElement("e");
    untyped.ReadGraphicRecord(kept);
    EXPECT_EQ(kept, nullptr);
    EXPECT_TRUE(Warned("without a type"));
}

TEST_F(DrawableRecords, UnsupportedGraphicOrEffectTypesAreFatal) {
    Serializer s;
    Open(s, "<e><graphic type=\"Sprite\"></></e><f><effect type=\"Wobble\"></></f>");
    s.EnterElement("e");
    std::unique_ptr<Graphic> slot;
    s.ReadGraphicRecord(slot);
    EXPECT_EQ(slot, nullptr);
    s.LeaveElement();
    s.EnterElement("f");
    std::unique_ptr<Effect> entry = EffectFactory("Waver");
    s.ReadEffectRecord(entry);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(Fatals(), (std::vector<std::string>{"Tried to load unsupported graphic type",
                                                  "Tried to load unsupported effect type"}));
}

TEST_F(DrawableRecords, EffectEntriesAreAlwaysReplaced) {
    TestEffect effect;
    effect.Name = InternString("wave");
    effect.Started = true;
    effect.Time = 0.1;
    effect.amplitude = 2.5;
    const std::string written = Written([&](Serializer& s) {
        s.BeginItem();
        s.WriteEffectRecord(&effect);
        s.CloseElement();
        s.OpenElement("f");
        s.WriteEffectRecord(nullptr);
        s.CloseElement();
    });
    EXPECT_EQ(written, "<e><effect type=\"Waver\"><Name><![CDATA[wave]]></><Started>true</><Paused>false</>"
                       "<Time>0.1</><Amplitude>2.5</></></><f>null</>");
    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText("<r>" + written + "</r>", SaveTrust::Definition));
    std::unique_ptr<Effect> entry = EffectFactory("Waver");
    static_cast<TestEffect*>(entry.get())->amplitude = 9.0;
    const int liveBefore = TestEffect::live;
    reader.EnterElement("e");
    reader.ReadEffectRecord(entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TestEffect::live, liveBefore) << "the old effect is deleted, a new one made";
    EXPECT_STREQ(entry->Name, "wave");
    EXPECT_TRUE(entry->Started);
    EXPECT_FALSE(entry->Paused);
    EXPECT_EQ(entry->Time, 0.1);
    EXPECT_EQ(static_cast<TestEffect*>(entry.get())->amplitude, 2.5);
    reader.LeaveElement();
    reader.EnterElement("f");
    reader.ReadEffectRecord(entry);
    EXPECT_EQ(entry, nullptr);

    // Fields the record leaves out come from the new effect, not the old one.
    Serializer partial;
    Open(partial, "<e><effect type=\"Waver\"><Name><![CDATA[w]]></></></e>");
    entry = EffectFactory("Waver");
    static_cast<TestEffect*>(entry.get())->amplitude = 9.0;
    partial.EnterElement("e");
    partial.ReadEffectRecord(entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<TestEffect*>(entry.get())->amplitude, 1.0);

    ClearWarnings();
    EXPECT_EQ(EffectFactory("Nope"), nullptr);
    EXPECT_TRUE(Warned("Unrecognized effect type: `Nope`"));
}

TEST_F(DrawableRecords, AnimationsAreMadeByKindAndMustKeepIt) {
    TestAnimation video(1);
    video.name = InternString("intro");
    const std::string written = Written([&](Serializer& s) { s.WriteAnimationRecord(video); });
    EXPECT_EQ(written, "<Animation><Type>1</><Name><![CDATA[intro]]></></>");
    const std::pair<const char*, int> cases[] = {
        {"<Type>1</>", 1}, {"<Type>0</>", 0}, {"<Type>7</>", 0}, {"", 0}};
    for (auto [type, kind] : cases) {
        Serializer reader;
        Open(reader, std::string("<e><Animation>") + type + "<Name><![CDATA[a]]></></></e>");
        reader.EnterElement("e");
        std::unique_ptr<Animation> entry;
        reader.ReadAnimationRecord(entry);
        ASSERT_NE(entry, nullptr) << type;
        EXPECT_EQ(entry->GetAnimationType(), kind) << type;
        EXPECT_STREQ(static_cast<TestAnimation*>(entry.get())->name, "a");
    }
    EXPECT_TRUE(Fatals().empty());
    Serializer reader;
    Open(reader, "<e><Animation><Type>1</><Name><![CDATA[b]]></></></e>");
    reader.EnterElement("e");
    std::unique_ptr<Animation> entry = MakeAnimationOfKind(0);
    reader.ReadAnimationRecord(entry);
    EXPECT_EQ(Fatals(),
              std::vector<std::string>{"Something terribly wrong happened when deserializing animation!"});
    EXPECT_STREQ(static_cast<TestAnimation*>(entry.get())->name, "") << "the wrong kind reads nothing";
}

TEST_F(SerializerTest, PolygonsWriteTheirPartsAndReadSafely) {
    Polygon polygon;
    polygon.Points = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    polygon.Triangles = {{{0, 1, 2}, 50.0}, {{1, 3, 2}, 50.5}};
    polygon.Area = 100.5;
    const std::string written = Written([&](Serializer& s) { s.WritePolygon("Shape", polygon); });
    EXPECT_EQ(written,
              "<Shape><Points count=\"4\">0;0;10;0;0;10;10;10;</><Indices count=\"6\">0;1;2;1;3;2;</>"
              "<Areas count=\"2\">50;50.5;</></>");
    EXPECT_EQ(Written([&](Serializer& s) { s.WritePolygon("Shape", Polygon()); }), "<Shape></>");

    struct Case {
        const char* name;
        std::string body;
        bool read;
        size_t points;
        size_t triangles;
        double area;
    };
    const Case cases[] = {
        {"round trip", written, true, 4, 2, 100.5},
        {"empty field keeps the polygon", "<Shape></>", false, 4, 2, 100.5},
        {"missing field keeps the polygon", "", false, 4, 2, 100.5},
        {"no points empties it", "<Shape><Other/></>", true, 0, 0, 0},
        {"count beyond the data",
         "<Shape><Points count=\"1000000\">1;2;3;4;5</><Indices count=\"3\">0;1;0;</></>", true, 2, 1, 0},
        {"indices out of range are dropped with their areas",
         "<Shape><Points count=\"3\">0;0;1;0;0;1;</><Indices count=\"9\">0;1;2;0;1;3;-1;1;2;</>"
         "<Areas count=\"3\">4;5;6;</></>",
         true, 3, 1, 4},
        {"missing indices", "<Shape><Points count=\"2\">0;0;1;1;</></>", true, 2, 0, 0},
        {"more areas than triangles",
         "<Shape><Points count=\"3\">0;0;1;0;0;1;</><Indices count=\"3\">0;1;2;</>"
         "<Areas count=\"5\">1;2;3;4;5;</></>",
         true, 3, 1, 1},
        {"indices count not a multiple of three",
         "<Shape><Points count=\"3\">0;0;1;0;0;1;</>"
         "<Indices count=\"5\">0;1;2;0;1;</></>",
         true, 3, 1, 0},
        {"short index text", "<Shape><Points count=\"3\">0;0;1;0;0;1;</><Indices count=\"6\">0;1;2;0</></>",
         true, 3, 1, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Polygon back = polygon;
        Serializer reader;
        Open(reader, row.body);
        EXPECT_EQ(reader.ReadPolygon("Shape", back), row.read);
        EXPECT_EQ(back.Points.size(), row.points);
        EXPECT_EQ(back.Triangles.size(), row.triangles);
        EXPECT_EQ(back.Area, row.area);
        for (const auto& triangle : back.Triangles)
            for (int32_t index : triangle.Index)
                EXPECT_LT(static_cast<size_t>(index), back.Points.size());
        EXPECT_STREQ(reader.GetCursorName(), "r") << "the cursor returns to the record";
    }
    Polygon back;
    Serializer reader;
    Open(reader, written);
    reader.ReadPolygon("Shape", back);
    EXPECT_EQ(back, polygon);
}

class GUDTarget : public TestEntity {
public:
    GUDTarget() : TestEntity(TAG_OBJECT) {}
    void* FindGUDTarget(GUDTargetKind kind, Symbol name) override {
        ++lookups;
        if (kind == GUDTargetKind::Animation && std::strcmp(name, "walk") == 0) return &animation;
        return nullptr;
    }
    int animation = 0;
    int lookups = 0;
};

TEST_F(SerializerTest, GUDPointerTextParsingAndResolution) {
    SetScriptableMaker(PathShape::Object, []() -> Scriptable* { return new GUDTarget; });
    auto* owner = static_cast<GUDTarget*>(GetOrCreateScriptable("/Hall/hero"));
    GUDPointer pointer(owner, InternString("walk"), InternString("AnimationPtr"));
    EXPECT_EQ(pointer.ToText(), "AnimationPtr:/Hall/hero?walk");
    int direct = 0;
    EXPECT_EQ(GUDPointer::Direct(&direct).ToText(), "");
    EXPECT_EQ(GUDPointer::Direct(&direct).Get(), &direct);

    const std::string written = Written([&](Serializer& s) { s.WriteGUDPointer("Type", pointer); });
    EXPECT_EQ(written, "<Type><![CDATA[AnimationPtr:/Hall/hero?walk]]></>");
    Serializer reader;
    Open(reader, written);
    GUDPointer back;
    ASSERT_TRUE(reader.ReadGUDPointer("Type", back));
    EXPECT_EQ(back.GetOwner(), owner);
    EXPECT_STREQ(back.GetName(), "walk");
    EXPECT_STREQ(back.GetType(), "AnimationPtr");
    EXPECT_EQ(back.Get(), &owner->animation);
    EXPECT_EQ(back.Get(), &owner->animation);
    EXPECT_EQ(owner->lookups, 1) << "a found target is cached";

    GUDPointer missing(owner, InternString("run"), InternString("ParticleType"));
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_EQ(owner->lookups, 3) << "a miss is looked up again";

    GUDPointer unknown(owner, InternString("walk"), InternString("Sprite"));
    EXPECT_EQ(unknown.Get(), nullptr);
    EXPECT_TRUE(Warned("Unknown gudpointer element type: Sprite"));

    struct Case {
        const char* text;
        bool ok;
        bool null;
    };
    const Case cases[] = {
        {"", true, true},
        {"Animation:/Hall/hero?", true, false},
        {"Animation:/Hall/other?idle", true, false},
        {"Animation/Hall/hero?walk", false, true},
        {"Animation:/Hall/hero", false, true},
        {"Animation:/Hall/?walk", false, true},
        {"Animation:?walk", false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        GUDPointer parsed(owner, InternString("x"), InternString("y"));
        EXPECT_EQ(parsed.FromText(row.text), row.ok);
        EXPECT_EQ(parsed.IsNull(), row.null);
    }
    EXPECT_EQ(FindScriptable("/Hall/"), nullptr) << "a scene path is refused before anything is made";
}

TEST_F(SerializerTest, ANullGUDPointerThatMustResolveIsFatal) {
    Scriptable* owner = Entity("/Hall/hero");
    GUDPointer pointer(owner, InternString("walk"), InternString("Animation"));
    pointer.ReportNull();
    GUDPointer().ReportNull();
    EXPECT_EQ(Fatals(), (std::vector<std::string>{"GUDPointer is null (/Hall/hero Animation walk)",
                                                  "GUDPointer is null (  )"}));
}

class ScriptCodeReading : public SerializerTest {
protected:
    void SetUp() override {
        SerializerTest::SetUp();
        // A block of two stored chunks: length 3 "abc" at 0, length 2 "xy" at 7.
        block = {3, 0, 0, 0, 'a', 'b', 'c', 2, 0, 0, 0, 'x', 'y'};
        services.block = {block.data(), block.size()};
    }
    std::vector<uint8_t> block;
};

TEST_F(ScriptCodeReading, CodeInMemoryWinsAndFilesFillTheRest) {
    struct Case {
        const char* name;
        ScriptCode before;
        std::string body;
        SaveTrust trust;
        std::string byteCode;
        std::string source;
        long offset; // -1: null
        size_t compiles;
    };
    ScriptCode withBytes = MakeCode("existing");
    ScriptCode withSource;
    withSource.SourceCode = "return function() end";
    const Case cases[] = {
        {"bytecode in memory reads nothing", withBytes, "<Code><ByteCode><![CDATA[QUJD]]></></>",
         SaveTrust::Definition, "existing", "", -1, 0},
        {"source in memory is compiled", withSource, "<Code><ByteCode><![CDATA[QUJD]]></></>",
         SaveTrust::Definition, "compiled:return function() end", "return function() end", -1, 1},
        {"base64 bytecode is decoded", ScriptCode(), "<Code><ByteCode><![CDATA[QUJD]]></></>",
         SaveTrust::Definition, "ABC", "", -1, 0},
        {"empty bytecode compiles the source", ScriptCode(),
         "<Code><ByteCode><![CDATA[]]></><SourceCode><![CDATA[src]]></></>", SaveTrust::Definition,
         "compiled:src", "src", -1, 0 + 1},
        {"an offset points into the loaded block", ScriptCode(), "<Code><ByteCodeOffset>7</></>",
         SaveTrust::Definition, "", "", 7, 0},
        {"a player file never supplies code", ScriptCode(), "<Code><ByteCode><![CDATA[QUJD]]></></>",
         SaveTrust::PlayerFile, "", "", -1, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host.compiled.clear();
        ScriptCode code = row.before;
        Serializer reader;
        Open(reader, row.body, row.trust);
        reader.ReadScriptCode(code);
        EXPECT_EQ(code.ByteCode, row.byteCode);
        EXPECT_EQ(code.SourceCode, row.source);
        EXPECT_EQ(code.ByteCodeOffset, row.offset < 0 ? nullptr : block.data() + row.offset);
        EXPECT_EQ(host.compiled.size(), row.compiles);
        EXPECT_STREQ(reader.GetCursorName(), "r");
    }
}

TEST_F(ScriptCodeReading, BadOrMissingCodeIsFatal) {
    {
        ScriptCode code;
        code.ByteCodeOffset = block.data() + block.size();
        Serializer reader;
        Open(reader, "<Code><ByteCode><![CDATA[QUJD]]></></>");
        reader.ReadScriptCode(code);
        EXPECT_EQ(Fatals(), std::vector<std::string>{"Dupa"});
        EXPECT_TRUE(code.ByteCode.empty());
    }
    // The stored record must fit: at 11 the bytes "xy" would be read as a length.
    for (const char* body : {"<Code><ByteCodeOffset>11</></>", "<Code><ByteCodeOffset>13</></>",
                             "<Code><ByteCodeOffset>4000000000</></>", "<Other/>", "<Code><Unknown/></>"}) {
        SCOPED_TRACE(body);
        SceneTest::TearDown();
        SceneTest::SetUp();
        ScriptCode code;
        Serializer reader;
        Open(reader, body);
        reader.ReadScriptCode(code);
        EXPECT_EQ(Fatals(), std::vector<std::string>{"Bytecode not loaded properly!"});
        EXPECT_EQ(code.ByteCodeOffset, nullptr);
    }
    // Without a loaded block an offset reads as null.
    services.block = {};
    ScriptCode code;
    Serializer reader;
    Open(reader, "<Code><ByteCodeOffset>0</></>");
    reader.ReadScriptCode(code);
    EXPECT_EQ(code.ByteCodeOffset, nullptr);
}

TEST_F(SerializerTest, MalformedInputIsWarnedAboutAndReadsAsEmpty) {
    const char* const inputs[] = {
        "<r><Flags>1</>", "<r><Name><![CDATA[x</></>", "<r attr=\"1></r>",
        "text only",      "<r><!-- unterminated </r>",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        ClearWarnings();
        Serializer reader;
        EXPECT_FALSE(reader.BeginReadText(input, SaveTrust::Definition));
        EXPECT_FALSE(reader.IsReading());
        EXPECT_TRUE(Warned("Could not read"));
        String name = "default";
        EXPECT_FALSE(reader.ReadString("Name", name));
        EXPECT_EQ(name, "default");
    }
    Serializer empty;
    EXPECT_TRUE(empty.BeginReadText("", SaveTrust::Definition)) << "an empty file is no error";
    String name = "default";
    EXPECT_FALSE(empty.ReadString("Name", name));
    std::string withNul("<r><Name><![CDATA[a\0b]]></></r>", 30);
    Serializer reader;
    EXPECT_FALSE(reader.BeginReadText(withNul, SaveTrust::Definition));
}

// The deepest nesting of a parsed document, walked without recursion.
size_t ParsedDepth(std::string text) {
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    size_t deepest = 0;
    std::vector<std::pair<const rapidxml::xml_node<char>*, size_t>> open{{&document, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (auto* child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element) open.emplace_back(child, depth + 1);
    }
    return deepest;
}

std::string Repeat(const char* piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The guard follows the parser's reading of every construct that could hide nesting from a
// scan that reads it differently; each prefix is followed by 100,000 nested elements.
TEST_F(SerializerTest, DeepNestingIsRefusedBeforeParsing) {
    const char* const prefixes[] = {
        "",
        "<r><!x[>",
        "<r><!x]>",
        "<r><![x>",
        "<r><!-x[>",
        "<r><!DOCTYPEx [>",
        "<r><!DOCTYPE r [ <!x [ ] > ]>",
        "<r><?pi [ ?>",
        "<r><!-- [ -->",
        "<r><![CDATA[ [ ]]>",
        "<r>text [ ' \" with quotes",
        "<r a='\"[' b=\"'\">",
        "<r/><r>",
        "\xEF\xBB\xBF<r>",
        "<r></r ><r>",
    };
    const std::string deep = Repeat("<a>", 100000);
    for (const char* prefix : prefixes) {
        SCOPED_TRACE(prefix);
        ClearWarnings();
        Serializer reader;
        EXPECT_FALSE(reader.BeginReadText(prefix + deep, SaveTrust::PlayerFile));
        EXPECT_TRUE(Warned("nest too deeply"));
    }

    std::string fine;
    for (int i = 0; i < 100; ++i)
        fine += "<a x='<b>' y=\"/>\"><!-- <c> --><![CDATA[<d>]]><!x [><!DOCTYPE d [<e>]>";
    for (int i = 0; i < 100; ++i)
        fine += "</>";
    Serializer reader;
    EXPECT_TRUE(reader.BeginReadText(fine, SaveTrust::Definition));
}

// Mutated texts around the nesting limit, with constructs that hide brackets and quotes: every
// text is read or refused in order, and a text that is read nests no deeper than the limit.
TEST_F(SerializerTest, MutatedDeepTextsNeverNestPastTheGuard) {
    const char* const pieces[] = {"<a>", "<a b='['>", "<!x[>", "<!-- [ -->", "<?p ] ?>", "<![CDATA[[]]>",
                                  "</>", "<a/>", "<!DOCTYPE d [[]]>", "t[", "'", "\""};
    std::mt19937 random(11);
    size_t read = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        std::string seed = "<r>";
        int depth = 1;
        const int count = 220 + int(random() % 80);
        for (int i = 0; i < count; ++i) {
            const char* piece = random() % 4 ? "<a>" : pieces[random() % std::size(pieces)];
            if (std::string_view(piece) == "</>" && depth == 1) continue;
            depth += piece[1] == 'a' && piece[std::strlen(piece) - 2] != '/' ? 1 : piece[1] == '/' ? -1 : 0;
            seed += piece;
        }
        seed += Repeat("</>", depth);
        std::vector<uint8_t> bytes(seed.begin(), seed.end());
        Fixtures::MutateBytes(bytes, random);
        std::string text(bytes.begin(), bytes.end());
        std::replace(text.begin(), text.end(), '\0', ' ');
        Serializer reader;
        if (!reader.BeginReadText(text, SaveTrust::PlayerFile)) continue;
        ++read;
        EXPECT_LE(ParsedDepth(text), 256u) << text;
    }
    EXPECT_GT(read, 0u) << "some texts stay under the limit";
}

TEST_F(SerializerTest, FilesGoThroughTheSaveFileStore) {
    {
        Serializer writer;
        writer.BeginWrite("profile/save.xml");
        writer.WriteDeclaration();
        writer.WriteBool("B", true);
        EXPECT_TRUE(files.files.empty()) << "nothing is written before Close";
    }
    EXPECT_EQ(files.files["profile/save.xml"], "<?xml version=\"1.0\" ?><B>true</>");

    Serializer reader;
    EXPECT_FALSE(reader.BeginRead("missing.xml", SaveTrust::PlayerFile));
    files.files["data.xml"] = "<r><B>true</></r>";
    ASSERT_TRUE(reader.BeginRead("data.xml", SaveTrust::PlayerFile));
    EXPECT_FALSE(reader.IsTrusted());
    bool b = false;
    EXPECT_TRUE(reader.ReadBool("B", b) && b);
    reader.Close();
    EXPECT_EQ(files.files.size(), 2u) << "closing a reader writes nothing";
}

TEST_F(SerializerTest, AReadDuringAWriteLosesNothing) {
    auto writeFile = [&](bool readInBetween) {
        Serializer writer;
        writer.BeginWrite("game.xml");
        writer.OpenElement("game");
        writer.WriteString("Name", "first half");
        if (readInBetween) {
            Serializer reader;
            reader.BeginReadText("<r><X>1</></r>", SaveTrust::PlayerFile);
            reader.Close();
        }
        writer.WriteString("More", "second half");
        writer.CloseElement();
    };
    writeFile(false);
    const std::string alone = files.files["game.xml"];
    writeFile(true);
    EXPECT_EQ(files.files["game.xml"], alone);
    EXPECT_EQ(alone, "<game><Name><![CDATA[first half]]></><More><![CDATA[second half]]></></>");
}

TEST_F(SerializerTest, BeginningAgainClosesWhatWasOpen) {
    Serializer serializer;
    serializer.BeginWrite("a.xml");
    serializer.WriteRaw("<a/>");
    serializer.BeginWrite("b.xml");
    serializer.WriteRaw("<b/>");
    serializer.BeginReadText("<r/>", SaveTrust::Definition);
    EXPECT_EQ(files.files["a.xml"], "<a/>");
    EXPECT_EQ(files.files["b.xml"], "<b/>");
    EXPECT_TRUE(serializer.IsReading());
    EXPECT_FALSE(serializer.IsWriting());
}

} // namespace
} // namespace ZYL::Testing

// Feeds randomly mutated save records to the reader: nothing may crash (the asan preset also
// checks memory), and whatever was read must write out as a record that reads back to itself.
#include "fixtures/SceneDoubles.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ZYL::Testing {
namespace {

// A record with the shared field types next to the Scriptable part, as the object record has.
class RecordEntity : public TestEntity {
public:
    // Built with TAG_OBJECT, as the object record is; Save and Load name the same fields, so a
    // record written by Save carries every field Load reads.
    RecordEntity() : TestEntity(TAG_OBJECT) {}
    void Save(Serializer& s) override {
        Scriptable::Save(s);
        s.WritePolygon("Shape", shape);
        s.WritePoint("Size", size);
        s.WriteColor("BlendingColor", color);
        s.WriteFloat("Alpha", alpha);
        s.WriteInt("DrawingOrder", order);
        s.WriteGUDPointer("Pointer", pointer);
        s.WriteScriptable("ParentScene", parentScene);
        s.WriteScriptable("ParentObject", parentObject);
        s.WriteTransformation(transformation);
        const int32_t map[3] = {slotMap[0], slotMap[1], slotMap[2]};
        s.WriteIntArray("GraphicSlotMap", map, 3);
    }
    void Load(Serializer& s) override {
        Scriptable::Load(s);
        s.ReadPolygon("Shape", shape);
        s.ReadPoint("Size", size);
        s.ReadColor("BlendingColor", color);
        s.ReadFloat("Alpha", alpha);
        s.ReadInt("DrawingOrder", order);
        s.ReadGUDPointer("Pointer", pointer);
        // Each scriptable reference names the kind it expects: a scene for ParentScene, an object
        // for ParentObject.
        s.ReadScriptable("ParentScene", parentScene, EntityKind::Scene);
        s.ReadScriptable("ParentObject", parentObject, EntityKind::Object);
        s.ReadTransformation(transformation);
        s.ReadIntArray("GraphicSlotMap", slotMap, 3);
    }

    Polygon shape;
    Point size;
    // Opaque white, full alpha and the slot map {0, 1, 2} are the starting values; the seed sets
    // each differently, the slot map for instance to {2, 0, 1}.
    Color color{1, 1, 1, 1};
    float alpha = 1.0f;
    int32_t order = 0;
    GUDPointer pointer;
    Scriptable* parentScene = nullptr;
    Scriptable* parentObject = nullptr;
    Transformation transformation;
    int32_t slotMap[3] = {0, 1, 2};
};

// The seed gives every field a non-default value, among them a label whose text holds "]]>" split
// across two CDATA sections, numbers such as 0.30000000000000004 that only come back equal when
// written with all their digits, and a queued event with a point argument.
const char* const Seed =
    "<?xml version=\"1.0\" ?><object "
    "name=\"door\"><Flags>12</><Name><![CDATA[door]]></><Class><![CDATA[/Classes/"
    "Door]]></><Type><![CDATA[Link]]></><Timers><elements "
    "count=\"8\"><e>0</><e>1.5</><e>0</><e>0</><e>0</><e>0</>"
    "<e>0</><e>0.30000000000000004</></></><PropertyList><elements count=\"4\"><e><property type=\"number\" "
    "name=\"open\">0.3333333333333333</></><e><property type=\"string\" "
    "name=\"label\"><![CDATA[a]]]]><![CDATA[>b]]>"
    "</></><e><property type=\"scriptable\" name=\"key\"><![CDATA[/Hall/key]]></></><e><property "
    "type=\"color\" "
    "name=\"tint\">1;0.5;0;1</></></></><ReceivedEventsQueue><elements "
    "count=\"1\"><e><EventCall><EventName><![CDATA["
    "Click]]></><Argument><property type=\"point\" name=\"\">1;2</></></></></></><Shape><Points "
    "count=\"4\">0;0;"
    "10;0;0;10;10;10;</><Indices count=\"6\">0;1;2;1;3;2;</><Areas count=\"2\">50;50;</></><Size>3;4</>"
    "<BlendingColor>1;1;1;0.5</><Alpha>0.25</><DrawingOrder>-3</><Pointer><![CDATA[Animation:/Hall/"
    "hero?walk]]></>"
    "<ParentScene><![CDATA[/Hall/]]></><ParentObject><![CDATA[/Hall/table]]></"
    "><Transformation><Translation>1;2</>"
    "<Rotation>0.5</><Scale>2;2</><Pivot>5;5</></><GraphicSlotMap><elements "
    "count=\"3\"><e>2</><e>0</><e>1</></></>"
    "<EventHandlers><elements "
    "count=\"1\"><e><EventName><![CDATA[Click]]></><Code><ByteCode><![CDATA[eA==]]></></></>"
    "</></></object>";

// Fragments that unbalance elements, state wrong counts, push numbers out of range or bring in
// comments, declarations and entities; Mutate inserts one at a random place.
const char* const Snippets[] = {
    "<e>",
    "</>",
    "<![CDATA[",
    "]]>",
    "<elements count=\"99\">",
    "<elements>",
    "count=\"",
    "&amp;",
    "&#",
    "<!--",
    "-->",
    "1e999",
    "-9e+308",
    "<property type=\"scriptable\" name=\"x\">",
    "/",
    "?",
    ":",
    "<Points count=\"7\">",
    "<Indices count=\"300\">",
    "<Areas count=\"-1\">",
    "\"",
    "'",
    "<?",
    "?>",
    "<!DOCTYPE x [",
    "]>",
    "\xEF\xBB\xBF",
    "<Class><![CDATA[/Fuzz/target]]></>",
    "<Argument>",
    "<EventCall>",
    "<property>",
    "null",
    ";;;;",
    "<Timers>",
};

std::string Mutate(std::string text, std::mt19937& random) {
    // Draws from 0..n-1 and gives 0 for n = 0, because a range ending at n - 1 would wrap to the
    // largest size_t when n is 0.
    auto pick = [&](size_t n) {
        return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random) : size_t(0);
    };
    const char alphabet[] = "<>/![]?=\"' &;:#0123456789e.-+abCDATAnull\n";
    // One to four edits per record, each at a position from 0 to the length, the end being a valid
    // place to insert.
    const size_t steps = 1 + pick(4);
    for (size_t step = 0; step < steps; ++step) {
        const size_t at = pick(text.size() + 1);
        switch (pick(5)) {
        case 0:
            // The position may equal the length, which only an insert can use, so replacements
            // skip it; sizeof minus one leaves out the string's terminating NUL.
            if (at < text.size()) text[at] = alphabet[pick(sizeof(alphabet) - 1)];
            break;
        case 1:
            // Up to 23 characters go; erase stops at the end of the text.
            text.erase(at, pick(24));
            break;
        case 2:
            text.insert(at, Snippets[pick(std::size(Snippets))]);
            break;
        // Copies a run of up to 79 characters from elsewhere in the text, so well-formed pieces
        // turn up in wrong places; substr cuts the run short at the end.
        case 3: {
            const size_t from = pick(text.size());
            text.insert(at, text.substr(from, pick(80)));
            break;
        }
        default:
            // Any byte value, NUL and bytes above 127 included.
            if (at < text.size()) text[at] = static_cast<char>(pick(256));
            break;
        }
    }
    return text;
}

class SaveRecordMutation : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Every object path now makes a RecordEntity, which the static_cast in ReadAndSave relies
        // on for "/Fuzz/target".
        SetScriptableMaker(PathShape::Object, []() -> Scriptable* { return new RecordEntity; });
        // Tens of thousands of saves: a small first output buffer spares each one the 768 KB
        // reservation, which the sanitizers map and poison afresh every time. The output grows
        // as it needs to either way.
        cvInitialSerializationOutputStringBufferSize.Set(256);
    }
    void TearDown() override {
        // Restoring the default keeps the small first buffer from reaching other tests.
        auto& firstBuffer = cvInitialSerializationOutputStringBufferSize;
        firstBuffer.Set(firstBuffer.GetDefault());
        SceneTest::TearDown();
    }

    // Reads the text into the target, then writes the target wrapped in an object element named
    // after it, as the seed's root is, and returns that text; the read's result is not checked,
    // and the tests look for a "Could not read" warning instead.
    static std::string ReadAndSave(const std::string& text, SaveTrust trust) {
        auto* target = static_cast<RecordEntity*>(GetOrCreateScriptable("/Fuzz/target"));
        Serializer reader;
        reader.BeginReadText(text, trust);
        target->Load(reader);
        Serializer writer;
        writer.BeginWrite();
        writer.OpenElement("object", {{"name", target->GetName()}});
        target->Save(writer);
        writer.CloseElement();
        return std::string(writer.GetOutput());
    }
};

TEST_F(SaveRecordMutation, MutatedRecordsReadSafelyAndSaveStably) {
    // A fixed seed makes every run mutate the same records, so the iteration number in a failure
    // message finds the case again.
    std::mt19937 random(20240611);
    const std::string seedSaved = ReadAndSave(Seed, SaveTrust::PlayerFile);
    ASSERT_NE(seedSaved.find("<Name><![CDATA[door]]></>"), std::string::npos);
    int parsed = 0;
    for (int iteration = 0; iteration < 10000; ++iteration) {
        // Odd iterations mutate the hand-written seed and even ones the writer's version of it, so
        // both spellings are mutated.
        const std::string mutated = Mutate(iteration % 2 ? Seed : seedSaved, random);
        // Clearing the registry makes GetOrCreateScriptable build a fresh target, so no field from
        // an earlier read carries into this one and both passes start alike.
        ClearScriptableRegistry();
        ClearWarnings();
        const std::string first = ReadAndSave(mutated, SaveTrust::PlayerFile);
        if (!Warned("Could not read")) ++parsed;
        ClearScriptableRegistry();
        ClearWarnings();
        // Reading the first output back must give the same text, making the writer's output a
        // fixed point whatever the mutation left behind.
        const std::string second = ReadAndSave(first, SaveTrust::PlayerFile);
        ASSERT_EQ(second, first) << "iteration " << iteration << "\nmutated: " << mutated;
        ASSERT_FALSE(Warned("Could not read")) << "the writer's output must always parse: " << first;
    }
    // Most mutations still parse, so the field readers are exercised, not just the parser.
    EXPECT_GT(parsed, 1000);
}

TEST_F(SaveRecordMutation, SeedRecordRoundTripsExactly) {
    // Under Definition trust the unmutated seed is read, written and read again to the same text,
    // and the searches confirm the shape, the pointer and the parent scene came through.
    const std::string saved = ReadAndSave(Seed, SaveTrust::Definition);
    ClearScriptableRegistry();
    EXPECT_EQ(ReadAndSave(saved, SaveTrust::Definition), saved);
    EXPECT_NE(saved.find("<Shape><Points count=\"4\">0;0;10;0;0;10;10;10;</>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Pointer><![CDATA[Animation:/Hall/hero?walk]]></>"), std::string::npos);
    EXPECT_NE(saved.find("<ParentScene><![CDATA[/Hall/]]></>"), std::string::npos);
}

} // namespace
} // namespace ZYL::Testing

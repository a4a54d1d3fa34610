// The Scriptable part of every save record: its exact bytes, the spellings the reader accepts,
// exact round trips, what a read resets, handlers from definitions and global-event receivers.
#include "fixtures/SceneDoubles.h"

#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL::Testing {
namespace {

const char* const DefaultRecord =
    "<Type><![CDATA[]]></><Timers><elements "
    "count=\"8\"><e>0</><e>0</><e>0</><e>0</><e>0</><e>0</><e>0</><e>0</>"
    "</></><PropertyList><elements count=\"0\"></></><ReceivedEventsQueue><elements count=\"0\"></></>";

const char* const FullRecord =
    "<Flags>5</><Name><![CDATA[door]]></><Class><![CDATA[/Classes/Door]]></><Type><![CDATA[Link]]></>"
    "<Timers><elements "
    "count=\"8\"><e>0</><e>1.5</><e>0</><e>0</><e>0</><e>0</><e>0</><e>0.30000000000000004</>"
    "</></><PropertyList><elements count=\"2\"><e><property type=\"number\" "
    "name=\"open\">0.3333333333333333</></>"
    "<e><property type=\"string\" name=\"label\"><![CDATA[Front door]]></></></></><ReceivedEventsQueue>"
    "<elements count=\"1\"><e><EventCall><EventName><![CDATA[Click]]></><Argument><property type=\"bool\" "
    "name=\"\">true</></></></></></>";

class ScriptableRecord : public SceneTest {
protected:
    static std::string Saved(Scriptable* entity) {
        Serializer writer;
        writer.BeginWrite();
        entity->Save(writer);
        return std::string(writer.GetOutput());
    }
    // Reads the record text (the Scriptable part inside a root element) into the entity.
    static void Load(Scriptable* entity, const std::string& text, SaveTrust trust = SaveTrust::Definition) {
        Serializer reader;
        ASSERT_TRUE(reader.BeginReadText(text, trust));
        entity->Load(reader);
    }
};

TEST_F(ScriptableRecord, ADefaultEntityWritesOnlyTheAlwaysWrittenFields) {
    EXPECT_EQ(Saved(Entity("/Hall/plain")), DefaultRecord);
}

TEST_F(ScriptableRecord, AFullRecordIsWrittenByteForByte) {
    TestEntity* door = Entity("/Hall/door");
    Load(door, "<object><Flags>5</></object>");
    door->SetName("door");
    door->SetClass(Entity("/Classes/Door"));
    door->SetType(InternString("Link"));
    door->SetTimer(1, 1.5);
    door->SetTimer(7, 0.1 + 0.2);
    door->SetProperty("open", Property(1.0 / 3.0));
    door->SetProperty("label", Property("Front door"));
    door->CallEvent("Click", Property(true));
    EXPECT_EQ(Saved(door), FullRecord);
    EXPECT_EQ(door->GetFlagsText(), "1010" + std::string(60, '0'));
}

TEST_F(ScriptableRecord, ReadingAndWritingAgainGivesTheSameBytes) {
    for (const char* record : {DefaultRecord, FullRecord}) {
        TestEntity* entity = Entity("/Hall/copy");
        Load(entity, std::string("<object>") + record + "</object>");
        EXPECT_EQ(Saved(entity), record);
        EXPECT_FALSE(entity->IsChanged()) << "reading clears the changed flag";
    }
    TestEntity* copy = Entity("/Hall/copy");
    EXPECT_EQ(copy->GetTimer(7), 0.1 + 0.2);
    EXPECT_EQ(copy->GetProperty("open").GetNumber(), 1.0 / 3.0);
    EXPECT_EQ(copy->GetClass(), FindScriptable("/Classes/Door"));
    ASSERT_EQ(copy->GetQueuedEventCount(), 1u);
    EXPECT_STREQ(copy->GetQueuedEvent(0).EventName, "Click");
}

TEST_F(ScriptableRecord, OtherSpellingsOfTheSameRecordReadTheSame) {
    const std::pair<const char*, std::string> variants[] = {
        {"reordered",
         "<object><ReceivedEventsQueue><elements count=\"1\"><e><EventCall><Argument><property name=\"\" "
         "type=\"bool\">true</></><EventName><![CDATA[Click]]></></></></></><PropertyList><elements "
         "count=\"2\"><e>"
         "<property type=\"number\" name=\"open\">0.3333333333333333</></><e><property type=\"string\" "
         "name=\"label\"><![CDATA[Front door]]></></></></><Timers><elements "
         "count=\"8\"><e>0</><e>1.5</><e>0</>"
         "<e>0</><e>0</><e>0</><e>0</><e>0.30000000000000004</></></><Type><![CDATA[Link]]></"
         "><Class><![CDATA["
         "/Classes/Door]]></><Name><![CDATA[door]]></><Flags>5</></object>"},
        {"commented, declared, with a document type",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE object [<!ELEMENT object ANY>]><!-- saved "
         "--><object>"
         "<!-- flags --><Flags>5</><Name><!-- n --><![CDATA[door]]></><Class><![CDATA[/Classes/Door]]></>"
         "<Type><![CDATA[Link]]></><?pi ignored?><Timers><elements count=\"8\"><e>0</><e>1.5</><e>0</><e>0</>"
         "<e>0</><e>0</><e>0</><e>0.30000000000000004</></></><PropertyList><elements "
         "count=\"2\"><e><property "
         "type=\"number\" name=\"open\">0.3333333333333333</></><e><property type=\"string\" name=\"label\">"
         "<![CDATA[Front door]]></></></></><ReceivedEventsQueue><elements "
         "count=\"1\"><e><EventCall><EventName>"
         "<![CDATA[Click]]></><Argument><property type=\"bool\" name=\"\">true</></></></></></></object>"},
        {"with a byte-order mark and named closing tags",
         "\xEF\xBB\xBF<object><Flags>5</Flags><Name><![CDATA[door]]></Name><Class><![CDATA[/Classes/Door]]></"
         "Class>"
         "<Type><![CDATA[Link]]></Type><Timers><elements count='8'><e>0</e><e>1.5</e><e>0</e><e>0</e><e>0</e>"
         "<e>0</e><e>0</e><e>0.30000000000000004</e></elements></Timers><PropertyList><elements count='2'><e>"
         "<property type='number' name='open'>0.3333333333333333</property></e><e><property type='string' "
         "name='label'>Front door</property></e></elements></PropertyList><ReceivedEventsQueue><elements><e>"
         "<EventCall><EventName>Click</EventName><Argument><property type='BOOL' name=''>TRUE</property>"
         "</Argument></EventCall></e></elements></ReceivedEventsQueue></object>"},
        {"formatted with white space",
         "<object>\n  <Flags>5</>\n  <Name><![CDATA[door]]></>\n  <Class><![CDATA[/Classes/Door]]></>\n"
         "  <Type><![CDATA[Link]]></>\n  <Timers>\n    <elements count=\"8\">\n      <e>0</>\n      "
         "<e>1.5</>\n"
         "      <e>0</>\n      <e>0</>\n      <e>0</>\n      <e>0</>\n      <e>0</>\n"
         "      <e>0.30000000000000004</>\n    </>\n  </>\n  <PropertyList>\n    <elements count=\"2\">\n"
         "      <e>\n        <property type=\"number\" name=\"open\">0.3333333333333333</>\n      </>\n"
         "      <e>\n        <property type=\"string\" name=\"label\"><![CDATA[Front door]]></>\n      </>\n"
         "    </>\n  </>\n  <ReceivedEventsQueue>\n    <elements count=\"1\">\n      <e>\n        "
         "<EventCall>\n"
         "          <EventName><![CDATA[Click]]></>\n          <Argument>\n"
         "            <property type=\"bool\" name=\"\">true</>\n          </>\n        </>\n      </>\n    "
         "</>\n"
         "  </>\n</object>\n"},
        {"with entity references and split text",
         "<object><Flags>5</><Name>do<![CDATA[o]]>r</><Class>/Classes/Door</><Type>&#76;ink</"
         "><Timers><elements>"
         "<e>0</><e>1.5</><e>0</><e>0</><e>0</><e>0</><e>0</><e>0.30000000000000004</></></><PropertyList>"
         "<elements><e><property type=\"number\" name=\"&#111;pen\">0.3333333333333333</></><e><property "
         "type=\"string\" name=\"label\">Front "
         "&#100;oor</></></></><ReceivedEventsQueue><elements><e><EventCall>"
         "<EventName>Cl&#105;ck</><Argument><property type=\"bool\" "
         "name=\"\">true</></></></></></></object>"},
    };
    for (const auto& [name, text] : variants) {
        SCOPED_TRACE(name);
        ClearWarnings();
        TestEntity* entity = Entity(std::string("/Variants/") + name);
        Load(entity, text);
        EXPECT_EQ(Saved(entity), FullRecord);
        EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
    }
}

TEST_F(ScriptableRecord, ReadingResetsSomeFieldsAndKeepsOthers) {
    TestEntity* entity = Entity("/Hall/reset");
    Load(entity, std::string("<object>") + FullRecord + "</object>");
    entity->SetDirty();
    Load(entity, "<object></object>");
    EXPECT_EQ(entity->GetFlags(), 0u);
    EXPECT_EQ(entity->GetName(), "");
    EXPECT_EQ(entity->GetClass(), nullptr);
    EXPECT_EQ(entity->GetQueuedEventCount(), 0u);
    EXPECT_FALSE(entity->IsChanged());
    // Not reset: kept until the record says otherwise.
    EXPECT_STREQ(entity->GetType(), "Link");
    EXPECT_EQ(entity->GetTimer(1), 1.5);
    EXPECT_EQ(entity->GetPropertyList().Size(), 2u);

    Load(entity, "<object><Timers><elements><e>4</></></><PropertyList><elements></></></object>");
    EXPECT_EQ(entity->GetTimer(0), 4.0);
    EXPECT_EQ(entity->GetTimer(1), 0.0) << "a present list sets every timer";
    EXPECT_EQ(entity->GetPropertyList().Size(), 0u);

    // Timers run as the record left them: the one it started runs out, the one it stopped stays.
    entity->UpdateTimers(4.0);
    ASSERT_EQ(entity->GetQueuedEventCount(), 1u);
    EXPECT_STREQ(entity->GetQueuedEvent(0).EventName, "Timer");
    EXPECT_EQ(entity->GetQueuedEvent(0).Argument.GetNumber(), 0.0);
    EXPECT_EQ(entity->GetTimer(0), 0.0);
}

TEST_F(ScriptableRecord, AReferenceReadBeforeItsRecordIsFilledLater) {
    TestEntity* holder = Entity("/Hall/holder");
    Load(holder, "<object><PropertyList><elements><e><property type=\"scriptable\" name=\"target\">"
                 "<![CDATA[/Later/key]]></></></></></object>");
    Scriptable* early = holder->GetProperty("target").GetScriptable();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetName(), "");
    TestEntity* later = Entity("/Later/key");
    EXPECT_EQ(later, early);
    Load(later, "<object><Name><![CDATA[key]]></></object>");
    EXPECT_EQ(early->GetName(), "key");
}

TEST_F(ScriptableRecord, AClassThatWouldLoopIsRefusedWhenRead) {
    TestEntity* a = Entity("/A");
    TestEntity* b = Entity("/B");
    ASSERT_TRUE(b->SetClass(a));
    Load(a, "<object><Class><![CDATA[/B]]></></object>");
    EXPECT_EQ(a->GetClass(), nullptr);
    EXPECT_TRUE(Warned("class chain would lead back"));
    Load(a, "<object><Class><![CDATA[/A]]></></object>");
    EXPECT_EQ(a->GetClass(), nullptr);
}

TEST_F(ScriptableRecord, DefinitionsBringHandlersAndRegisterGlobalEventReceivers) {
    const std::string definition =
        "<object><EventHandlers><elements count=\"6\">"
        "<e><EventName><![CDATA[KeyPressed]]></><Code><ByteCode><![CDATA[a2V5]]></></></>"
        "<e><EventName><![CDATA[TaskListNodeFinished;/Tasks/find]]></><Code><SourceCode><![CDATA[src]]></></"
        "></>"
        "<e><EventName><![CDATA[TaskListNodeStarted;/Tasks/find]]></><Code><ByteCode><![CDATA[eA==]]></></></"
        ">"
        "<e><EventName><![CDATA[Click]]></><Code><ByteCode><![CDATA[eA==]]></></></>"
        "<e><EventName><![CDATA[Create]]></><Code><ByteCode><![CDATA[eA==]]></></></>"
        "<e><EventName><![CDATA[keypressed]]></><Code><ByteCode><![CDATA[eA==]]></></></>"
        "</></></object>";
    TestEntity* entity = Entity("/Hall/listener");
    Load(entity, definition);
    ASSERT_EQ(entity->GetOwnEventHandlers().size(), 6u);
    EXPECT_EQ(entity->FindEventHandler("KeyPressed")->Code.ByteCode, "key");
    EXPECT_EQ(entity->FindEventHandler("TaskListNodeFinished;/Tasks/find")->Code.ByteCode, "compiled:src");
    EXPECT_EQ(services.receivers,
              (std::vector<std::pair<std::string, Scriptable*>>{
                  {"KeyPressed", entity}, {"TaskListNodeFinished;/Tasks/find", entity}, {"Create", entity}}));
    // The engine never writes handlers.
    EXPECT_EQ(Saved(entity).find("EventHandlers"), std::string::npos);

    // Reading again keeps compiled code and registers nothing twice.
    host.compiled.clear();
    Load(entity, definition);
    EXPECT_TRUE(host.compiled.empty());
    EXPECT_EQ(services.receivers.size(), 3u);

    // A list with fewer items drops the surplus handlers.
    Load(entity,
         "<object><EventHandlers><elements><e><EventName><![CDATA[KeyPressed]]></></></></></object>");
    ASSERT_EQ(entity->GetOwnEventHandlers().size(), 1u);
    EXPECT_EQ(entity->GetOwnEventHandlers()[0].Code.ByteCode, "key");
}

TEST_F(ScriptableRecord, PlayerFilesCannotBringHandlers) {
    TestEntity* entity = Entity("/Hall/victim");
    entity->AddEventHandlerCompiled("Click", MakeCode("original"));
    Load(entity,
         "<object><EventHandlers><elements><e><EventName><![CDATA[Click]]></"
         "><Code><ByteCode><![CDATA[ZXZpbA==]]></>"
         "</></><e><EventName><![CDATA[Create]]></><Code><ByteCode><![CDATA[ZXZpbA==]]></></></></></></"
         "object>",
         SaveTrust::PlayerFile);
    ASSERT_EQ(entity->GetOwnEventHandlers().size(), 1u);
    EXPECT_EQ(entity->GetOwnEventHandlers()[0].Code.ByteCode, "original");
    EXPECT_TRUE(services.receivers.empty());
}

TEST_F(ScriptableRecord, QueuedEventsFromAFileRunOnTheNextUpdate) {
    TestEntity* entity = Entity("/Hall/door");
    entity->AddEventHandlerCompiled("Click", MakeCode("onClick"));
    entity->CallEvent("Stale", Property());
    Load(entity, std::string("<object>") + FullRecord + "</object>", SaveTrust::PlayerFile);
    entity->Update(0.0);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].code, "onClick");
    EXPECT_EQ(host.runs[0].argument, "bool true");
}

TEST_F(ScriptableRecord, MalformedFilesLeaveTheRecordAtItsDefaults) {
    TestEntity* entity = Entity("/Hall/broken");
    entity->SetName("before");
    Serializer reader;
    EXPECT_FALSE(reader.BeginReadText(std::string("<object>") + FullRecord, SaveTrust::PlayerFile));
    entity->Load(reader);
    EXPECT_EQ(entity->GetName(), "");
    EXPECT_EQ(entity->GetFlags(), 0u);
    EXPECT_TRUE(Warned("Could not read"));
}

} // namespace
} // namespace ZYL::Testing

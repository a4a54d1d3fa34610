// Global events: receivers registered once, reached queued or at once while they are live, in
// registration order; events for receivers that are not live are lost.
#include "GameTestSupport.h"

#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL::Testing {
namespace {

class GameEventsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartScripts("Events = {}\n");
        MakeGame();
        game->SetName("Root");
        room = AddScene(game, "Room");
        closet = AddScene(game, "Closet");
        closet->SetActiveFlag(false);
        lamp = AddObject(room, "Lamp");
        broom = AddObject(closet, "Broom");
    }
    // A handler that notes "<name>:<event>:<argument>".
    void Note(Scriptable* entity, const char* event) {
        AddHandler(entity, event,
                   "return function(this, arg) table.insert(Events, '" + entity->GetName() + ":" + event +
                       ":' .. tostring(arg)) end");
    }
    std::string TakeEvents() {
        const std::string events = Eval("table.concat(Events, ' ')");
        Run("Events = {}");
        return events;
    }
    // Runs the queued events of every entity.
    void RunQueues() { game->Update(0.0); }

    Scene* room = nullptr;
    Scene* closet = nullptr;
    Object* lamp = nullptr;
    Object* broom = nullptr;
};

TEST_F(GameEventsTest, LiveReceiversGetTheEventInRegistrationOrder) {
    const Symbol ping = InternString("Ping");
    for (Scriptable* receiver : std::vector<Scriptable*>{lamp, broom, closet, room, game}) {
        Note(receiver, "Ping");
        game->RegisterGlobalEvent(ping, receiver);
        // Registering a pair again (a file read twice) adds nothing.
        game->RegisterGlobalEvent(ping, receiver);
    }
    EXPECT_EQ(game->GlobalEventReceivers.count(ping), 5u);

    // Queued: objects of active scenes and active scenes only; the rest is lost.
    game->CallGlobalEvent("Ping", Property(3.0));
    EXPECT_EQ(lamp->GetQueuedEventCount(), 1u);
    EXPECT_EQ(broom->GetQueuedEventCount(), 0u);
    EXPECT_EQ(closet->GetQueuedEventCount(), 0u);
    RunQueues();
    EXPECT_EQ(TakeEvents(), "Root:Ping:3 Room:Ping:3 Lamp:Ping:3");
    closet->SetActiveFlag(true);
    RunQueues();
    EXPECT_EQ(TakeEvents(), "");

    // At once: the handlers run before the call returns, in registration order.
    game->ExecuteGlobalEvent(ping, Property("now"));
    EXPECT_EQ(TakeEvents(), "Lamp:Ping:now Broom:Ping:now Closet:Ping:now Room:Ping:now Root:Ping:now");
    room->SetActiveFlag(false);
    game->ExecuteGlobalEvent(ping, Property());
    EXPECT_EQ(TakeEvents(), "Broom:Ping:nil Closet:Ping:nil Root:Ping:nil");

    // An event nobody receives does nothing.
    game->CallGlobalEvent("Nobody", Property(1.0));
    game->ExecuteGlobalEvent(InternString("Nobody"), Property(1.0));
    RunQueues();
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(GameEventsTest, ReceiversOfRecognisedEventsRegisterThemselvesWhenRead) {
    // Reading a scriptable registers it for the global events its handlers name, once however
    // often it is read.
    Note(lamp, "GameLoaded");
    Note(lamp, "Click");
    Serializer writer;
    writer.BeginWrite();
    writer.OpenElement("Object");
    lamp->Save(writer);
    writer.CloseElement();
    const std::string text(writer.GetOutput());
    for (int read = 0; read < 2; ++read) {
        Serializer reader;
        ASSERT_TRUE(reader.BeginReadText(text, SaveTrust::Definition));
        lamp->Load(reader);
    }
    EXPECT_EQ(game->GlobalEventReceivers.count(InternString("GameLoaded")), 1u);
    EXPECT_EQ(game->GlobalEventReceivers.count(InternString("Click")), 0u);
    const auto entry = game->GlobalEventReceivers.find(InternString("GameLoaded"));
    ASSERT_NE(entry, game->GlobalEventReceivers.end());
    EXPECT_EQ(entry->second, static_cast<Scriptable*>(lamp));
}

TEST_F(GameEventsTest, AReceiverDeletedSinceItRegisteredIsSkipped) {
    // Never touched after its deletion (the address sanitizer run would see it).
    Scriptable* ghost = GetOrCreateScriptable("/Room/Ghost");
    Note(lamp, "Ping");
    game->RegisterGlobalEvent(InternString("Ping"), ghost);
    game->RegisterGlobalEvent(InternString("Ping"), lamp);
    ForgetScriptable(ghost);
    delete ghost;
    game->CallGlobalEvent("Ping", Property(1.0));
    game->ExecuteGlobalEvent(InternString("Ping"), Property(2.0));
    RunQueues();
    EXPECT_EQ(TakeEvents(), "Lamp:Ping:2 Lamp:Ping:1");
}

} // namespace
} // namespace ZYL::Testing

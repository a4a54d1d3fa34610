// The Scriptable part of every save record.
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL {

void Scriptable::Save(Serializer& serializer) {
    // Flags, Name and Class are written only when set. On load, a missing element leaves the field
    // as ResetScriptablePart left it.
    if (Flags != 0) serializer.WriteUInt64("Flags", Flags);
    if (!Name.empty()) serializer.WriteString("Name", Name);
    if (Class) serializer.WriteScriptable("Class", Class);
    serializer.WriteSymbol("Type", Type);
    serializer.WriteNumberArray("Timers", Timers, NUM_TIMERS);
    serializer.WritePropertyList("PropertyList", Properties);
    serializer.OpenElement("ReceivedEventsQueue");
    // The count and the loop below both cover only the entries from queueHead to the end of
    // ReceivedEventsQueue.
    serializer.BeginList(static_cast<uint32_t>(GetQueuedEventCount()));
    for (size_t i = queueHead; i < ReceivedEventsQueue.size(); ++i) {
        serializer.BeginItem();
        serializer.WriteEventCall(ReceivedEventsQueue[i]);
        serializer.CloseElement();
    }
    // These two closes pair with BeginList and OpenElement, in reverse order.
    serializer.CloseElement();
    serializer.CloseElement();
}

void Scriptable::Load(Serializer& serializer) {
    // Resetting first means that any field absent from the record cannot keep a value from before
    // the load.
    ResetScriptablePart();
    serializer.ReadUInt64("Flags", Flags);
    serializer.ReadString("Name", Name);
    Scriptable* newClass = nullptr;
    if (serializer.ReadScriptable("Class", newClass)) SetClassChecked(newClass);
    serializer.ReadSymbol("Type", Type);
    serializer.ReadNumberArray("Timers", Timers, NUM_TIMERS);
    // NoteTimer runs for each timer index, but only once the whole array has been read.
    for (uint32_t i = 0; i < NUM_TIMERS; ++i)
        NoteTimer(i);
    serializer.ReadPropertyList("PropertyList", Properties);
    serializer.ReadList(
        "ReceivedEventsQueue", [&](uint32_t count) { ReceivedEventsQueue.reserve(count); },
        [&](uint32_t) {
            EventCall call;
            serializer.ReadEventCall(call);
            // Only calls with a non-empty event name go back into the queue.
            if (*call.EventName) ReceivedEventsQueue.push_back(std::move(call));
        });
    // Handlers come only from the game's own definition files, never from the player's saves.
    if (serializer.IsTrusted()) {
        serializer.ReadList(
            "EventHandlers", [&](uint32_t count) { EventHandlers.resize(count); },
            [&](uint32_t index) {
                EventHandler& handler = EventHandlers[index];
                serializer.ReadSymbol("EventName", handler.EventName);
                serializer.ReadScriptCode(handler.Code);
            });
        // HandlersChanged runs only after a trusted handler list has been read.
        HandlersChanged();
    }
    // This runs on every load, whether or not handlers were read.
    RegisterGlobalEventHandlers();
}

} // namespace ZYL

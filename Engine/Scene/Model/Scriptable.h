// Folder Scene/Model: entities, paths, properties, the save dialect, the seam interfaces with their
// adapters, the drawable and effect interfaces. Includes Foundation.
// Scriptable: the named, script-visible entity of the scene tree, with its properties, event
// queue, event handlers inherited along the class chain, and eight timers.
#pragma once

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/SceneTypes.h"
#include "Engine/Scene/Model/Typeable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

class Serializer;

constexpr uint32_t NUM_TIMERS = 8;

struct EventCall {
    Symbol EventName = InternString("");
    Property Argument;
};

struct EventHandler {
    Symbol EventName = InternString("");
    ScriptCode Code;
};

// Follows a chain of links (`next(node)`) from `start`, stopping at the end or at a node already
// visited, and tells whether `target` was reached. Chains are short, so a linear record is enough.
template <class T, class Next> bool ChainReaches(const T* start, const T* target, Next next) {
    std::vector<const T*> visited;
    for (const T* node = start; node; node = next(node)) {
        if (node == target) return true;
        for (const T* seen : visited)
            if (seen == node) return false;
        visited.push_back(node);
    }
    return false;
}

class Scriptable : public Typeable {
public:
    Scriptable();
    ~Scriptable() override;
    Scriptable(const Scriptable&) = delete;
    Scriptable& operator=(const Scriptable&) = delete;
    // Shared only while this entity lives: references that must notice its end keep a weak copy.
    const std::shared_ptr<const void>& GetLifeToken() const { return LifeToken; }

    // Virtual operations shared by Object, Scene and Game.
    uint32_t GetTypeTag() const override { return TAG_SCRIPTABLE; }
    // Runs the queued events in arrival order, then "Update" with dt.
    virtual void Update(double dt);
    virtual String GetPath() const = 0;
    virtual bool IsChanged() const { return Changed; }
    // The Scriptable part of a save record.
    virtual void Save(Serializer& serializer);
    virtual void Load(Serializer& serializer);

    uint64_t GetFlags() const { return Flags; }
    // 64 characters "0"/"1", bit 0 first.
    String GetFlagsText() const;
    const String& GetName() const { return Name; }
    // The path and the registry entry stay as they were.
    void SetName(std::string_view name);
    Scriptable* GetClass() const { return Class; }
    // Refused with a warning (false) when the chain would lead back to this entity.
    bool SetClass(Scriptable* newClass);
    Symbol GetType() const { return Type; }
    void SetType(Symbol type);
    bool Is(const Scriptable* other) const;

    void SetDirty() { Changed = true; }
    void ClearChanged() { Changed = false; }

    // Timers: seconds still to run, 0 when idle.
    void SetTimer(uint32_t index, double seconds);
    double GetTimer(uint32_t index) const;
    void UpdateTimers(double dt) {
        // Most entities run no timer.
        if (runningTimers) RunTimers(dt);
    }

    void SetProperty(const char* name, const Property& value);
    const Property& GetProperty(const char* name) const { return Properties.Get(name); }
    const Property& GetProperty(const PropertyName& name) const { return Properties.Get(name); }
    void SetTrue(const char* name) { SetProperty(name, Property(true)); }
    void SetFalse(const char* name) { SetProperty(name, Property(false)); }
    // Negates a bool property (absent counts as false) without marking the entity changed.
    void SwapTrueFalse(const char* name);
    PropertyList& GetPropertyList() { return Properties; }
    const PropertyList& GetPropertyList() const { return Properties; }

    // Queues the event for the next Update; returns its index in the queue.
    int CallEvent(const char* name, const Property& arg);
    // -1 without queueing when no handler exists.
    int CallEventIfPresent(const char* name, const Property& arg);
    // Runs the handler at once; always false.
    bool ExecuteEvent(const char* name, const Property& arg);
    // ExecuteEvent with the argument made only when a handler may answer (or the handled-events
    // trace wants it): the frame raises events on every object that almost none handle.
    template <class MakeArgument> void ExecuteEventWith(const char* name, MakeArgument&& makeArgument) {
        if ((HandlerNameBits() & EventNameBit(name)) || cvShowHandledEvents.Get())
            ExecuteEvent(name, makeArgument());
    }
    // CallEvent for a caller that queues without running any script before the queue runs: with
    // nothing queued ahead (whose handler could add one), no handler for the name and no trace, the
    // call would find nothing when it ran, so neither it nor its argument is made.
    template <class MakeArgument> void CallEventWith(const char* name, MakeArgument&& makeArgument) {
        if (GetQueuedEventCount() != 0 || (HandlerNameBits() & EventNameBit(name)) || cvShowHandledEvents.Get())
            CallEvent(name, makeArgument());
        else
            Changed = true;
    }
    // Runs the handler at once and returns its answer, or the default without an answer.
    bool ExecuteQuestionEvent(const char* name, const Property& arg, bool defaultAnswer);
    bool HasEventHandler(const char* name) const { return FindEventHandler(name) != nullptr; }
    // Own handlers first, then along the class chain.
    const EventHandler* FindEventHandler(const char* name) const;
    // Appends the names of the own handlers and, unless ownOnly, of every class level.
    std::vector<Symbol>& GetEventHandlers(std::vector<Symbol>& out, bool ownOnly) const;
    // Refused with a warning when this entity or its class chain already handles the event.
    bool AddEventHandlerCompiled(const char* name, const ScriptCode& code);
    // Compiles "-- <Name> : On<event>" + line feed + source, then adds it.
    bool AddEventHandler(const char* name, std::string_view source);
    void ExecuteCodeInThread(const ScriptCode& code, const Property& arg);
    const std::vector<EventHandler>& GetOwnEventHandlers() const { return EventHandlers; }

    size_t GetQueuedEventCount() const { return ReceivedEventsQueue.size() - queueHead; }
    const EventCall& GetQueuedEvent(size_t index) const { return ReceivedEventsQueue[queueHead + index]; }

    // The lines of the handled-events trace for one dispatch: one per class level up to the one
    // that handles the event.
    std::vector<String> DescribeEventDispatch(const char* name, const Property& arg) const;

    // What a GUDPointer owned by this entity resolves to; only objects have targets.
    virtual void* FindGUDTarget(GUDTargetKind, Symbol) { return nullptr; }

    // Null until a particle system has spawned into this entity.
    ParticleList* GetParticleList() const { return Particles.get(); }
    // Null when no particle system is built in.
    ParticleList* EnsureParticleList();
    void ClearParticles();
    void ClearParticlesType(const char* typeName);

    // Registry bookkeeping: the path this entity is registered under (null when none), and
    // whether a scene owns it (the registry frees the rest at its final clear).
    const String* GetRegisteredPath() const { return registeredPath; }
    bool IsOwnedByScene() const { return ownedByScene; }
    void SetOwnedByScene(bool owned) { ownedByScene = owned; }

protected:
    // What every record reader resets before it reads the Scriptable part.
    void ResetScriptablePart();
    // Registers this entity as a receiver of the global events its handlers name.
    void RegisterGlobalEventHandlers();
    void DropQueuedEvents();

    // Read only on load, save, lookups and script calls: kept ahead of what every frame reads.
    uint64_t Flags = 0;
    String Name;
    Symbol Type = InternString("");
    PropertyList Properties;

private:
    double Timers[NUM_TIMERS] = {};
    // Only this class's own code changes handlers and the class link, so that every change
    // reaches HandlersChanged.
    Scriptable* Class = nullptr;
    std::vector<EventHandler> EventHandlers;
    // Counts every change of any entity's handlers or class link. A class is shared by entities that
    // do not know each other, so one count for all keeps each of them right. 0 marks bits never made.
    static inline std::atomic<uint64_t> handlerChanges{1};
    void RunTimers(double dt);
    void NoteTimer(uint32_t index) {
        const auto bit = uint8_t(1u << index);
        runningTimers = Timers[index] > 0.0 ? uint8_t(runningTimers | bit) : uint8_t(runningTimers & ~bit);
    }
    uint64_t HandlerNameBits() const {
        const uint64_t now = handlerChanges.load(std::memory_order_relaxed);
        return handlerNameEpoch == now ? handlerNameBits : MakeHandlerNameBits(now);
    }
    uint64_t MakeHandlerNameBits(uint64_t now) const;
    // From the first two bytes, which the names the engine raises every frame ("Update",
    // "BeginDraw", "EndDraw") do not share with each other.
    static uint64_t EventNameBit(const char* name) {
        const unsigned first = static_cast<unsigned char>(name[0]);
        const unsigned second = first ? static_cast<unsigned char>(name[1]) : 0u;
        return uint64_t(1) << ((first * 7u + second) & 63u);
    }
    // Every change of handlers or of a class link, anywhere, calls this.
    static void HandlersChanged() { handlerChanges.fetch_add(1, std::memory_order_relaxed); }

    std::shared_ptr<const void> LifeToken = std::make_shared<char>(0);
    friend void RegisterScriptableUnder(const String* path, Scriptable* entity);
    bool SetClassChecked(Scriptable* newClass);

    const String* registeredPath = nullptr;
    bool ownedByScene = false;

    // What every object's update and draw read comes last, next to the Object's own per-frame
    // fields: a frame visits thousands of entities, and each cache line more is a wait for memory.
    // The queue is read by the update only; the rest, read by the draw too, sits nearest the Object.
protected:
    // Events from queueHead on are waiting; the ones before it have run.
    std::vector<EventCall> ReceivedEventsQueue;
    size_t queueHead = 0;
    bool Changed = false;

private:
    // Bit i is set while timer i runs (is above 0).
    uint8_t runningTimers = 0;

protected:
    std::unique_ptr<ParticleList> Particles;

private:
    // A bit per event name (of its first two bytes) that a handler of this entity or of its class
    // chain carries: a clear bit means no handler answers, so the frame's events skip the walk.
    // Valid while handlerNameEpoch equals the global count of handler and class changes.
    mutable uint64_t handlerNameBits = 0;
    mutable uint64_t handlerNameEpoch = 0;
};

} // namespace ZYL

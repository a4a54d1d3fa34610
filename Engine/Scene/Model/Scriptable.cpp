// Scriptable: properties, the event queue, handlers along the class chain, and timers.
#include "Engine/Scene/Model/Scriptable.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/ScriptHost.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"

#include <cstring>

namespace ZYL {

namespace {

// Linear search of one level's own handlers; the first match wins and the class chain is not
// consulted.
const EventHandler* FindOwnHandler(const std::vector<EventHandler>& handlers, const char* name) {
    for (const EventHandler& handler : handlers)
        if (SameName(handler.EventName, name)) return &handler;
    return nullptr;
}

// Walks an entity and its class chain, stopping at the end or at an entity seen before. The class
// setter already refuses loops; the guard keeps every walk finite whatever happens.
template <class Visit> void WalkClassChain(const Scriptable* start, Visit&& visit) {
    // Up to eight levels are remembered in this array, so a walk over a short chain allocates
    // nothing; any deeper levels go into the vector.
    const Scriptable* inlineSeen[8];
    size_t seenCount = 0;
    std::vector<const Scriptable*> moreSeen;
    // The start entity is visited first, then each class link in turn.
    for (const Scriptable* level = start; level; level = level->GetClass()) {
        for (size_t i = 0; i < seenCount; ++i)
            if (inlineSeen[i] == level) return;
        for (const Scriptable* seen : moreSeen)
            if (seen == level) return;
        if (seenCount < 8)
            inlineSeen[seenCount++] = level;
        else
            moreSeen.push_back(level);
        // The visitor returns false to end the walk early.
        if (!visit(level)) return;
    }
}

} // namespace

Scriptable::Scriptable() = default;

// Bumping the global change count makes every entity's cached handler bits stale, so none keeps
// bits taken from this entity's handlers.
Scriptable::~Scriptable() {
    // Entities naming this one as their class must not keep bits it contributed.
    HandlersChanged();
    ForgetScriptable(this);
}

// Character i is bit i, so Flags = 5 gives "101" followed by 61 zeros.
String Scriptable::GetFlagsText() const {
    String text(64, '0');
    for (int bit = 0; bit < 64; ++bit)
        if (Flags & (uint64_t(1) << bit)) text[bit] = '1';
    return text;
}

void Scriptable::SetName(std::string_view name) {
    Name.assign(name);
    Changed = true;
}

bool Scriptable::SetClassChecked(Scriptable* newClass) {
    // Following class links from the new class must not reach this entity. For example, if A's
    // class is B, then setting B's class to A walks A, then B, which is the target, so it is
    // refused. A null class never loops.
    const bool loops = newClass && ChainReaches<Scriptable>(newClass, this, [](const Scriptable* level) {
                           return static_cast<const Scriptable*>(level->GetClass());
                       });
    if (loops) {
        LogWarning("Class `%s` of `%s` refused: the class chain would lead back to it",
                   newClass->GetPath().c_str(), GetPath().c_str());
        return false;
    }
    Class = newClass;
    // The link changed, so all cached handler bits must be rebuilt.
    HandlersChanged();
    return true;
}

// Changed is set only when the class was accepted.
bool Scriptable::SetClass(Scriptable* newClass) {
    if (!SetClassChecked(newClass)) return false;
    Changed = true;
    return true;
}

void Scriptable::SetType(Symbol type) {
    Type = InternString(type);
    Changed = true;
}

bool Scriptable::Is(const Scriptable* other) const {
    if (!other) return false;
    bool found = false;
    // The walk starts at the class, not at this entity, so an entity is never compared with
    // itself.
    WalkClassChain(Class, [&](const Scriptable* level) {
        found = level == other;
        return !found;
    });
    return found;
}

void Scriptable::SetTimer(uint32_t index, double seconds) {
    // The negated comparison also rejects NaN. A value of 0 is accepted and stops the timer,
    // because NoteTimer then clears its running bit.
    if (index >= NUM_TIMERS || !(seconds >= 0.0)) {
        LogWarning("Trying to set timer #%i to time %g", static_cast<int>(index), seconds);
        return;
    }
    Timers[index] = seconds;
    NoteTimer(index);
    Changed = true;
}

double Scriptable::GetTimer(uint32_t index) const {
    if (index >= NUM_TIMERS) {
        LogWarning("Trying to set timer #%i", static_cast<int>(index));
        // An out-of-range index reads as an idle timer.
        return 0.0;
    }
    return Timers[index];
}

void Scriptable::RunTimers(double dt) {
    for (uint32_t i = 0; i < NUM_TIMERS; ++i) {
        // Idle timers are skipped. Each running timer marks the entity changed on every tick.
        if (!(Timers[i] > 0.0)) continue;
        Changed = true;
        Timers[i] -= dt;
        // For example, 0.5 s left and dt 0.7 leaves -0.2. That is clamped to 0, the running bit is
        // cleared, and "Timer" is queued with the index as a double. It runs at the next Update,
        // not now.
        const bool ran = Timers[i] <= 0.0;
        if (ran) Timers[i] = 0.0;
        NoteTimer(i);
        if (ran) CallEvent("Timer", Property(static_cast<double>(i)));
    }
}

void Scriptable::SetProperty(const char* name, const Property& value) {
    Changed = true;
    const Symbol symbol = InternString(name);
    Properties.Set(symbol, value);
    // The handler runs at once, with the interned property name as its argument.
    ExecuteEvent("PropertyChanged", Property(symbol));
}

void Scriptable::SwapTrueFalse(const char* name) {
    const Symbol symbol = InternString(name);
    const Property& current = Properties.Get(symbol);
    // An absent property becomes true, and any non-bool value is overwritten with true. Changed is
    // not touched here.
    bool value = true;
    if (current.GetType() == PROPERTY_BOOL) {
        value = !current.GetBool();
    } else if (!current.IsNull()) {
        LogWarning("Trying to swap non-boolean flag. Flag set to true.");
    }
    Properties.Set(symbol, Property(value));
    ExecuteEvent("PropertyChanged", Property(symbol));
}

int Scriptable::CallEvent(const char* name, const Property& arg) {
    Changed = true;
    ReceivedEventsQueue.push_back(EventCall{InternString(name), arg});
    // The index counts from queueHead, matching GetQueuedEvent.
    return static_cast<int>(GetQueuedEventCount()) - 1;
}

int Scriptable::CallEventIfPresent(const char* name, const Property& arg) {
    // Whether a handler exists is decided now, when the event is queued, not when it runs.
    return HasEventHandler(name) ? CallEvent(name, arg) : -1;
}

void Scriptable::DropQueuedEvents() {
    ReceivedEventsQueue.clear();
    queueHead = 0;
}

void Scriptable::Update(double dt) {
    // Events queued by the handlers that run here join the same loop.
    while (queueHead < ReceivedEventsQueue.size()) {
        // The call is moved out before the vector is cleared or compacted, and before the handler
        // may append and reallocate, so its name and argument survive.
        EventCall call = std::move(ReceivedEventsQueue[queueHead]);
        ++queueHead;
        if (queueHead == ReceivedEventsQueue.size()) {
            // Taking the last event empties the queue before its handler runs, so events that
            // handler queues start again at index 0.
            DropQueuedEvents();
        } else if (queueHead >= 64 && queueHead * 2 >= ReceivedEventsQueue.size()) {
            ReceivedEventsQueue.erase(ReceivedEventsQueue.begin(),
                                      ReceivedEventsQueue.begin() + static_cast<std::ptrdiff_t>(queueHead));
            queueHead = 0;
        }
        ExecuteEvent(call.EventName, call.Argument);
    }
    // The dt property is built only when some handler may answer "Update" or the trace is on.
    ExecuteEventWith("Update", [dt] { return Property(dt); });
}

bool Scriptable::ExecuteEvent(const char* name, const Property& arg) {
    // "Update" is never traced, since it is raised every frame.
    if (cvShowHandledEvents.Get() && std::strcmp(name, "Update") != 0) {
        for (const String& line : DescribeEventDispatch(name, arg))
            NoOp(line);
    }
    const EventHandler* handler = FindEventHandler(name);
    if (handler) ExecuteCodeInThread(handler->Code, arg);
    return false;
}

bool Scriptable::ExecuteQuestionEvent(const char* name, const Property& arg, bool defaultAnswer) {
    const EventHandler* handler = FindEventHandler(name);
    IScriptHost* host = GetScriptHost();
    if (!handler || !host) return defaultAnswer;
    // A missing handler, a missing host, or a nil or absent answer all give the default.
    return host->AskCode(this, handler->Code, arg).value_or(defaultAnswer);
}

// This ORs the name bit of every handler on every level and stores the result with the count it
// was built for. The fields are mutable, so const lookups can refresh them.
uint64_t Scriptable::MakeHandlerNameBits(uint64_t now) const {
    uint64_t bits = 0;
    WalkClassChain(this, [&](const Scriptable* level) {
        for (const EventHandler& handler : level->EventHandlers)
            bits |= EventNameBit(handler.EventName);
        return true;
    });
    handlerNameBits = bits;
    handlerNameEpoch = now;
    return bits;
}

const EventHandler* Scriptable::FindEventHandler(const char* name) const {
    // A clear bit proves no level handles the name. A set bit may come from another name sharing
    // the bit, so the walk still runs.
    if (!(HandlerNameBits() & EventNameBit(name))) return nullptr;
    const EventHandler* found = nullptr;
    WalkClassChain(this, [&](const Scriptable* level) {
        found = FindOwnHandler(level->EventHandlers, name);
        return found == nullptr;
    });
    return found;
}

// Names are appended to what out already holds. The same name may appear once per level that
// handles it.
std::vector<Symbol>& Scriptable::GetEventHandlers(std::vector<Symbol>& out, bool ownOnly) const {
    WalkClassChain(this, [&](const Scriptable* level) {
        for (const EventHandler& handler : level->EventHandlers)
            out.push_back(handler.EventName);
        return !ownOnly;
    });
    return out;
}

bool Scriptable::AddEventHandlerCompiled(const char* name, const ScriptCode& code) {
    // The check covers the class chain too, so an inherited handler cannot be replaced by adding
    // one here.
    if (FindEventHandler(name)) {
        LogWarning("Trying to add handler for event `%s' but a handler for that event already exists", name);
        return false;
    }
    EventHandlers.push_back(EventHandler{InternString(name), code});
    // Stale handler bits would hide the new handler from FindEventHandler.
    HandlersChanged();
    return true;
}

bool Scriptable::AddEventHandler(const char* name, std::string_view source) {
    ScriptCode code;
    // The 10 covers the 9 fixed characters "-- ", " : On" and the line feed.
    code.SourceCode.reserve(Name.size() + std::strlen(name) + source.size() + 10);
    code.SourceCode.append("-- ").append(Name).append(" : On").append(name).append("\n").append(source);
    // Without a host the handler is still added, holding only its source text.
    if (IScriptHost* host = GetScriptHost()) host->CompileCodePiece(code.SourceCode, code);
    return AddEventHandlerCompiled(name, code);
}

void Scriptable::ExecuteCodeInThread(const ScriptCode& code, const Property& arg) {
    if (IScriptHost* host = GetScriptHost()) host->RunCode(this, code, arg);
}

std::vector<String> Scriptable::DescribeEventDispatch(const char* name, const Property& arg) const {
    std::vector<String> lines;
    const String argText = arg.ToString();
    const char* typeName = Property::GetTypeName(arg.GetType());
    // One line is made per level until a level handles the event. Levels without a handler end in
    // " => ", and the handling level is indented by two spaces. When no level handles it, every
    // level gets a line.
    WalkClassChain(this, [&](const Scriptable* level) {
        const bool found = FindOwnHandler(level->EventHandlers, name) != nullptr;
        lines.push_back(FormatPrintf("%s[EVENT] [%s?%s] (%s %s)%s", found ? "  " : "",
                                     level->GetPath().c_str(), name, typeName, argText.c_str(),
                                     found ? "" : " => "));
        return !found;
    });
    return lines;
}

ParticleList* Scriptable::EnsureParticleList() {
    // The list is made on first use and kept. It stays null when MakeParticleList yields none.
    if (!Particles) Particles = MakeParticleList();
    return Particles.get();
}

void Scriptable::ClearParticles() {
    if (Particles) Particles->Clear();
}

void Scriptable::ClearParticlesType(const char* typeName) {
    if (Particles) Particles->ClearType(InternString(typeName));
}

// Type, properties, timers and own handlers are left as they are. Only the queue, flags, name and
// class link are reset, and Changed ends false.
void Scriptable::ResetScriptablePart() {
    DropQueuedEvents();
    Flags = 0;
    Name.clear();
    Class = nullptr;
    HandlersChanged();
    Changed = false;
}

void Scriptable::RegisterGlobalEventHandlers() {
    static const char* const globalEvents[] = {"GameLoaded",
                                               "DifficultyChanged",
                                               "ResolutionChanged",
                                               "KeyPressed",
                                               "GameFocusChanged",
                                               "Create",
                                               "ProfileChanged",
                                               "ExitGame",
                                               "AchievementStarted",
                                               "AchievementReset",
                                               "AchievementResetProgress",
                                               "AchievementFailed",
                                               "AchievementRevealed",
                                               "AchievementProgress",
                                               "AchievementAchieved",
                                               "CursorGraphicChange",
                                               "UserLogged"};
    IGameServices* services = GetGameServices();
    if (!services) return;
    // Only this entity's own handlers are checked, not those of its class chain.
    for (const EventHandler& handler : EventHandlers) {
        // A prefix match of 20 characters, so names that extend "TaskListNodeFinished" also count
        // as global.
        bool global = std::strncmp(handler.EventName, "TaskListNodeFinished", 20) == 0;
        for (const char* name : globalEvents)
            global = global || std::strcmp(handler.EventName, name) == 0;
        if (global) services->RegisterGlobalEvent(InternString(handler.EventName), this);
    }
}

} // namespace ZYL

// Sequences: point conditions, starting, stopping and advancing, and the save record.
#include "Engine/Scene/Objects/Sequence.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Model/ScriptHost.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"

#include <cmath>

namespace ZYL {

namespace {

// The condition bits in the order they are tested and take their arguments.
constexpr uint32_t CONDITION_ORDER[] = {TimeEvents::Immediate, TimeEvents::Time,    TimeEvents::AnimationEnd,
                                        TimeEvents::EffectEnd, TimeEvents::FadeEnd, TimeEvents::SoundEnd,
                                        TimeEvents::UserInput, TimeEvents::TimerEnd};

uint32_t ArgumentCount(uint32_t bit) {
    switch (bit) {
    case TimeEvents::Time:
    case TimeEvents::AnimationEnd:
    case TimeEvents::FadeEnd:
    case TimeEvents::SoundEnd:
        return 1;
    case TimeEvents::EffectEnd:
    case TimeEvents::TimerEnd:
        return 2;
    default:
        return 0;
    }
}

bool RootIsPaused() {
    Scriptable* root = FindScriptable("/");
    return root && IsSceneTag(root->GetTypeTag()) && static_cast<Scene*>(root)->GetPaused() != 0;
}

// The argument as an object; null when it is missing or not an object.
Object* ObjectArgument(const Property* argument) {
    if (!argument || argument->GetType() != PROPERTY_SCRIPTABLE) return nullptr;
    Scriptable* target = argument->GetScriptable();
    return target && IsObjectTag(target->GetTypeTag()) ? static_cast<Object*>(target) : nullptr;
}

// A number operand: its number member, or a number in text form read as Property text is read;
// a missing argument reads as 0.
double NumberArgument(const Property* argument) {
    if (!argument) return 0.0;
    if (argument->GetType() != PROPERTY_STRING) return argument->GetNumber();
    Property number;
    number.FromString(argument->GetString().c_str(), PROPERTY_NUMBER);
    return number.GetNumber();
}

// A name operand: its string member; a missing argument reads as the empty name.
const char* NameArgument(const Property* argument) {
    return argument ? argument->GetString().c_str() : "";
}

// A timer index as the timer lookup takes it; values beyond any timer stay beyond.
uint32_t TimerIndex(double value) {
    if (!(value >= -2147483648.0 && value < 4294967296.0)) return UINT32_MAX;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// Whether one condition holds. Operands are read by position as their Property holds them; only a
// missing entity where one is needed never holds.
bool ConditionHolds(uint32_t bit, const Property* first, const Property* second, double pointTime) {
    switch (bit) {
    case TimeEvents::Immediate:
        return true;
    case TimeEvents::Time:
        return pointTime >= NumberArgument(first);
    case TimeEvents::AnimationEnd: {
        const Object* object = ObjectArgument(first);
        return object && object->IsCurrentAnimationEnded();
    }
    case TimeEvents::EffectEnd: {
        const Object* object = ObjectArgument(first);
        return object && !object->IsEffectStarted(NameArgument(second));
    }
    case TimeEvents::FadeEnd: {
        const Object* object = ObjectArgument(first);
        return object && !object->IsFading();
    }
    case TimeEvents::SoundEnd: {
        if (RootIsPaused()) return false;
        IGameServices* services = GetGameServices();
        return !(services && services->IsSoundPlaying(NameArgument(first)));
    }
    case TimeEvents::UserInput: {
        if (RootIsPaused()) return false;
        IGameServices* services = GetGameServices();
        return services && services->WasMouseButtonPressed();
    }
    case TimeEvents::TimerEnd: {
        // A timer beyond the eighth reads as 0 (with the lookup's warning), so its end holds.
        const Object* object = ObjectArgument(first);
        return object && object->GetTimer(TimerIndex(NumberArgument(second))) <= 0.0;
    }
    default:
        return false;
    }
}

} // namespace

bool SequencePoint::IsSatisfied(double pointTime) {
    size_t next = 0;
    for (uint32_t bit : CONDITION_ORDER) {
        if (!(Type & bit)) continue;
        const uint32_t count = ArgumentCount(bit);
        const Property* first = count > 0 && next < Arguments.size() ? &Arguments[next] : nullptr;
        const Property* second = count > 1 && next + 1 < Arguments.size() ? &Arguments[next + 1] : nullptr;
        next += count;
        if (ConditionHolds(bit, first, second, pointTime)) State |= bit;
    }
    if (Type & TimeEvents::OperationOR) return State != 0;
    return State == Type;
}

void SequencePoint::Run(Object* owner) {
    IScriptHost* host = GetScriptHost();
    if (owner && host && !Code.IsEmpty()) host->RunCode(owner, Code, Property());
}

int64_t Sequence::GetCurrentPointType() const {
    if (NextPoint < 0 || NextPoint >= static_cast<int32_t>(Points.size())) return -1;
    return Points[NextPoint].Type & ~uint32_t(TimeEvents::OperationOR);
}

void Sequence::Start() {
    IGameServices* services = GetGameServices();
    if (BlockInputDuring && services) {
        if (NextPoint >= 0) services->UnblockInput();
        services->BlockInput();
    }
    NextPoint = 0;
    SequenceTime = PointTime = 0.0;
    for (SequencePoint& point : Points)
        point.State = 0;
    Object* owner = Owner;
    if (Points.empty()) {
        // Nothing to wait for: the sequence ends at once instead of blocking forever.
        Stop();
        if (owner) owner->CallEvent("SequenceEnd", Property(Name));
        return;
    }
    if (!owner) return;
    const uint64_t generation = owner->GetSequenceListGeneration();
    owner->ExecuteEvent("SequencePoint",
                        Property(double(Points[0].Type & ~uint32_t(TimeEvents::OperationOR))));
    // The handler may have replaced the owner's sequences, this one among them.
    if (owner->GetSequenceListGeneration() != generation || NextPoint != 0 || Points.empty()) return;
    if (Points[0].IsSatisfied(0.0)) Advance();
}

void Sequence::Stop() {
    if (BlockInputDuring && NextPoint >= 0) {
        if (IGameServices* services = GetGameServices()) services->UnblockInput();
    }
    NextPoint = -1;
}

bool Sequence::Advance() {
    if (NextPoint < 0 || NextPoint >= static_cast<int32_t>(Points.size())) {
        if (NextPoint >= 0) LogWarning("Sequence `%s` has no point %i", Name, NextPoint);
        Stop();
        return false;
    }
    Object* owner = Owner;
    PointTime = 0.0;
    const int32_t passed = NextPoint++;
    // The code may replace the owner's sequences; it runs from a copy and this sequence is only
    // touched again when it still stands where it stood.
    const uint64_t generation = owner ? owner->GetSequenceListGeneration() : 0;
    SequencePoint& point = Points[passed];
    if (!point.Code.IsEmpty()) {
        const ScriptCode code = point.Code;
        if (IScriptHost* host = GetScriptHost(); host && owner) host->RunCode(owner, code, Property());
    }
    if (owner && owner->GetSequenceListGeneration() != generation) return false;
    if (passed < static_cast<int32_t>(Points.size())) Points[passed].State = 0;
    // The code restarted, stopped or moved the sequence itself; that stands.
    if (NextPoint != passed + 1) return NextPoint >= 0;
    if (NextPoint < static_cast<int32_t>(Points.size())) {
        if (owner)
            owner->ExecuteEvent("SequencePoint", Property(double(Points[NextPoint].Type &
                                                                 ~uint32_t(TimeEvents::OperationOR))));
        return true;
    }
    Stop();
    if (owner) owner->CallEvent("SequenceEnd", Property(Name));
    return false;
}

void Sequence::Step(double dt) {
    if (NextPoint < 0) return;
    SequenceTime += dt;
    PointTime += dt;
    if (Owner) Owner->SetDirty();
    if (NextPoint >= static_cast<int32_t>(Points.size())) {
        LogWarning("Sequence `%s` has no point %i", Name, NextPoint);
        Stop();
        return;
    }
    if (Points[NextPoint].IsSatisfied(PointTime)) Advance();
}

void Sequence::Save(Serializer& serializer) const {
    serializer.OpenElement("Sequence");
    serializer.WriteSymbol("Name", Name);
    serializer.OpenElement("Points");
    serializer.BeginList(static_cast<uint32_t>(Points.size()));
    for (const SequencePoint& point : Points) {
        serializer.BeginItem();
        serializer.OpenElement("Point");
        serializer.WriteInt("Type", static_cast<int32_t>(point.Type));
        serializer.OpenElement("Arguments");
        serializer.BeginList(static_cast<uint32_t>(point.Arguments.size()));
        for (const Property& argument : point.Arguments) {
            serializer.BeginItem();
            serializer.WritePropertyRecord(argument);
            serializer.CloseElement();
        }
        serializer.CloseElement();
        serializer.CloseElement();
        serializer.WriteInt("State", static_cast<int32_t>(point.State));
        serializer.CloseElement();
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.WriteInt("NextPoint", NextPoint);
    serializer.WriteNumber("PointTime", PointTime);
    serializer.WriteNumber("SequenceTime", SequenceTime);
    serializer.WriteBool("BlockInputDuring", BlockInputDuring);
    serializer.CloseElement();
}

void Sequence::Load(Serializer& serializer) {
    if (!serializer.EnterElement("Sequence")) return;
    BlockInputDuring = false;
    NextPoint = -1;
    PointTime = SequenceTime = 0.0;
    serializer.ReadSymbol("Name", Name);
    serializer.ReadList(
        "Points", [&](uint32_t count) { Points.resize(count); },
        [&](uint32_t index) {
            if (!serializer.EnterElement("Point")) return;
            SequencePoint& point = Points[index];
            point.State = 0;
            int32_t value = 0;
            if (serializer.ReadInt("Type", value)) point.Type = static_cast<uint32_t>(value);
            // Arguments are positional: their names carry nothing and may repeat.
            serializer.ReadList(
                "Arguments", [&](uint32_t count) { point.Arguments.assign(count, Property()); },
                [&](uint32_t argument) {
                    if (!serializer.EnterElement("property")) return;
                    serializer.ReadPropertyRecord(point.Arguments[argument]);
                    serializer.LeaveElement();
                });
            value = 0;
            if (serializer.ReadInt("State", value)) point.State = static_cast<uint32_t>(value);
            if (point.Code.IsEmpty() && point.Code.SourceCode.empty() && !serializer.HasElement("Code")) {
                LogWarning("Sequence `%s` point %u has no code; it runs nothing", Name, index);
            } else {
                serializer.ReadScriptCode(point.Code);
            }
            serializer.LeaveElement();
        });
    serializer.ReadInt("NextPoint", NextPoint);
    serializer.ReadNumber("PointTime", PointTime);
    serializer.ReadNumber("SequenceTime", SequenceTime);
    serializer.ReadBool("BlockInputDuring", BlockInputDuring);
    if (NextPoint < -1 || NextPoint >= static_cast<int32_t>(Points.size())) {
        LogWarning("Sequence `%s` has no point %i", Name, NextPoint);
        NextPoint = -1;
    }
    serializer.LeaveElement();
}

} // namespace ZYL

// Sequence: a named list of points an object runs one after another; each point waits for its
// conditions, runs its code and hands over to the next.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>
#include <vector>

namespace ZYL {

class Object;
class Serializer;

// Script enum `TimeEvents`: the conditions of a point, in the order they take their arguments.
namespace TimeEvents {
enum Bits : uint32_t {
    Immediate = 1,
    Time = 2,
    AnimationEnd = 4,
    EffectEnd = 8,
    FadeEnd = 16,
    SoundEnd = 32,
    UserInput = 64,
    TimerEnd = 128,
    Pause = 256,
    OperationOR = 0x80000000u,
};
}

struct SequencePoint {
    uint32_t Type = 0;
    // Condition bits seen true since the point was last reset.
    uint32_t State = 0;
    std::vector<Property> Arguments;
    ScriptCode Code;

    // Records the conditions true now; the point passes when all of them (or, with OperationOR,
    // any of them) have been seen.
    bool IsSatisfied(double pointTime);
    // The code with the owner as `this` and a null argument; then the state is reset.
    void Run(Object* owner);
};

class Sequence {
public:
    Symbol Name = InternString("");
    std::vector<SequencePoint> Points;
    // The point waited for; -1 while the sequence does not run.
    int32_t NextPoint = -1;
    Object* Owner = nullptr;
    bool BlockInputDuring = false;
    double SequenceTime = 0.0;
    double PointTime = 0.0;

    bool IsRunning() const { return NextPoint >= 0; }
    void Start();
    void Stop();
    // Passes the current point; false when no point follows.
    bool Advance();
    // One update of a running sequence: the times grow and at most one point passes.
    void Step(double dt);
    // Type of the point waited for, without OperationOR; -1 when none.
    int64_t GetCurrentPointType() const;

    void Save(Serializer& serializer) const;
    // Cursor on the list item holding the `Sequence` element.
    void Load(Serializer& serializer);
};

} // namespace ZYL

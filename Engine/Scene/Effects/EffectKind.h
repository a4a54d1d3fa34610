// EffectKind: what the effect kinds share on top of Effect: parameters by key with their
// warnings and the save record, both from a table of the kind's fields, and the owner fields
// that effects drive by index.
#pragma once

#include "Engine/Scene/Model/Effect.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace ZYL {

class Object;

// Words of the one-number targets ("Property" of Waver, Interpolator and Flicker), by index;
// Waver and Flicker take the first ten.
inline constexpr const char* NumberTargetWords[] = {"X",       "Y",       "Rotation", "Width",    "Height",
                                                    "Scale X", "Scale Y", "Alpha",    "Offset U", "Offset V",
                                                    "Clip LX", "Clip LY", "Clip RX",  "Clip RY"};
inline constexpr int32_t WaverTargetCount = 10;
// Words of the several-component targets (Waver2 all three, Interpolator2 the first two).
inline constexpr const char* VectorTargetWords[] = {"Color", "Scale", "Position"};
inline constexpr const char* WaveFunctionWords[] = {"Sin", "Cos"};
inline constexpr const char* AtEndWords[] = {"Stop", "Reverse", "Restart", "Reset"};
enum EffectAtEnd : int32_t { AtEndStop = 0, AtEndReverse = 1, AtEndRestart = 2, AtEndReset = 3 };

// Writes the value into the owner field the index names (narrowed to float). An index at or
// past `count` cannot come from a parameter, only from a save file: a fatal report, and
// nothing is written.
void WriteNumberTarget(Object& owner, int32_t index, int32_t count, double value);
// Colour: all four components; scale and position: the first two.
void WriteVectorTarget(Object& owner, int32_t index, int32_t count, const Color& value);

class EffectKind : public Effect {
public:
    // Keys are compared in table order; a key matches only with the expected value type.
    void SetParameter(const char* key, const Property& value) final;
    Property GetParameter(const char* key) final;
    // The base fields, then every field of the kind's table, every time.
    void Serialize(Serializer& serializer) const final;
    void Deserialize(Serializer& serializer) final;

protected:
    // A string parameter naming one of the words, stored as the word's index.
    struct EnumField {
        int32_t* Field;
        std::span<const char* const> Words;
    };
    struct ParameterBinding {
        const char* Key;
        std::variant<double*, bool*, Point*, Color*, String*, EnumField> Field;
    };
    struct SavedBinding {
        const char* Element;
        std::variant<double*, float*, int32_t*, bool*, Point*, Color*, String*> Field;
    };

    // In the order the keys are compared.
    virtual std::vector<ParameterBinding> Parameters() = 0;
    // In the order the elements are written.
    virtual std::vector<SavedBinding> SavedFields() = 0;

    // The start warning of the kinds whose duration must be positive.
    void WarnUnlessPositiveTime(double inTime) const;
};

} // namespace ZYL

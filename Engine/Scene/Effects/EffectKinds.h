// The eleven effect kinds. Each is made by the effect factory from its type name; the fields
// are public so that the owner's code and the tests can read them as saved.
#pragma once

#include "Engine/Scene/Effects/EffectKind.h"

namespace ZYL {

// A full turn in radians, for the kinds that swing or turn.
inline constexpr double TwoPi = 6.283185307179586;

// Oscillates one number of the owner between two ends; the amplitude decays by
// `SlowdownSpeed` a second and the effect ends when it reaches 0.
class Waver : public EffectKind {
public:
    const char* GetTypeName() const override { return "Waver"; }
    void OnStart() override;
    bool Update(double dt) override;

    double StartValue = 0.0;
    double EndValue = 0.0;
    double InTime = 0.0; // period, seconds
    double SlowdownSpeed = 0.0;
    int32_t WavableProperty = 2; // "Rotation"
    int32_t WaveFunction = 0;    // "Sin"
    double Speed = 1.0;          // current amplitude factor

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Waver of a colour, the scale or the position.
class Waver2 : public EffectKind {
public:
    const char* GetTypeName() const override { return "Waver2"; }
    void OnStart() override;
    bool Update(double dt) override;

    Color StartValue{0.0f, 0.0f, 0.0f, 0.0f};
    Color EndValue{0.0f, 0.0f, 0.0f, 0.0f};
    double InTime = 0.0;
    double SlowdownSpeed = 0.0;
    int32_t WavableProperty = 0; // "Color"
    int32_t WaveFunction = 0;
    double Speed = 1.0;

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Moves one number of the owner from a start to an end along an easing curve.
class Interpolator : public EffectKind {
public:
    const char* GetTypeName() const override { return "Interpolator"; }
    void OnStart() override;
    bool Update(double dt) override;

    double StartValue = 0.0;
    double EndValue = 0.0;
    double InTime = 0.0;
    int32_t AtEnd = AtEndStop;
    int32_t WavableProperty = 2; // "Rotation"
    int32_t InterpolationFunction = 0;

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Interpolator of a colour or the scale.
class Interpolator2 : public EffectKind {
public:
    const char* GetTypeName() const override { return "Interpolator2"; }
    void OnStart() override;
    bool Update(double dt) override;

    Color StartValue{0.0f, 0.0f, 0.0f, 0.0f};
    Color EndValue{0.0f, 0.0f, 0.0f, 0.0f};
    double InTime = 0.0;
    int32_t AtEnd = AtEndStop;
    int32_t WavableProperty = 0; // "Color"
    int32_t InterpolationFunction = 0;

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Moves one number of the owner between two ends by one-dimensional noise.
class Flicker : public EffectKind {
public:
    const char* GetTypeName() const override { return "Flicker"; }
    void OnStart() override;
    bool Update(double dt) override;

    double StartValue = 0.0;
    double EndValue = 0.0;
    double Speed = 1.0; // noise frequency; decays and stays decayed
    double SlowdownSpeed = 0.0;
    int32_t FlickeredProperty = 7; // "Alpha"

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Moves the owner to a point along an easing curve.
class SlideTo : public EffectKind {
public:
    const char* GetTypeName() const override { return "SlideTo"; }
    void OnStart() override;
    bool Update(double dt) override;

    Point Destination{0.0f, 0.0f};
    double InTime = 0.0;
    int32_t InterpolationFunction = 0;
    Point StartPos{0.0f, 0.0f};

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Moves and scales the owner so that a point of it ends magnified in the middle of its scene.
class ZoomTo : public EffectKind {
public:
    const char* GetTypeName() const override { return "ZoomTo"; }
    void OnStart() override;
    bool Update(double dt) override;

    Point Center{0.0f, 0.0f}; // in the owner's unscaled local units
    double InTime = 0.0;
    double ZoomFactor = 0.0;
    int32_t InterpolationFunction = 0;
    Point StartPos{0.0f, 0.0f};
    Point StartScale{0.0f, 0.0f};

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

inline constexpr const char* RotationDirectionWords[] = {"Clockwise", "ClockwiseByAnAngle",
                                                         "Counterclockwise", "CounterclockwiseByAnAngle"};
enum RotationDirectionValue : int32_t {
    RotateClockwise = 0,
    RotateClockwiseByAnAngle = 1,
    RotateCounterclockwise = 2,
    RotateCounterclockwiseByAnAngle = 3,
};
// Bits of RotatedAround::Flags as saved.
enum RotatedAroundFlag : int32_t { RotateForever = 1, RotateClockwiseBit = 2 };

// Turns the owner's position around a pivot, optionally closing in on it.
class RotatedAround : public EffectKind {
public:
    const char* GetTypeName() const override { return "RotatedAround"; }
    void OnStart() override;
    bool Update(double dt) override;

    int32_t RotationDirection = RotateClockwise;
    Point Pivot{0.0f, 0.0f};
    double StopAngle = 0.0; // radians
    double InTime = 0.0;
    double Acceleration = 0.0; // radians per second squared
    bool StopOnChangeDirection = true;
    double GoToSpeed = 0.0; // approach to the pivot, units per second
    Point StartPos{0.0f, 0.0f};
    float StartDistance = 0.0f;
    float AngularSpeed = 0.0f; // radians per second
    float CurrentAngle = 0.0f;
    int32_t Flags = 0;

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// The point turned about the pivot by the angle; in y-down coordinates a positive angle turns
// clockwise.
Point RotatePointAround(Point point, Point pivot, float angle);

// Shakes the owner's position with a decaying amplitude.
class Shake : public EffectKind {
public:
    const char* GetTypeName() const override { return "Shake"; }
    void OnStart() override;
    void OnStop() override;
    bool Update(double dt) override;

    double HorizontalOffset = 0.0;
    double HorizontalTime = 0.0; // period, seconds
    double VerticalOffset = 0.0;
    double VerticalTime = 0.0;
    double SlowdownSpeed = 0.0;
    bool RestoreOld = true;
    double Speed = 1.0; // current amplitude factor
    Point OriginalPosition{0.0f, 0.0f};

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Scrolls the owner's texture offset without end.
class Fog : public EffectKind {
public:
    const char* GetTypeName() const override { return "Fog"; }
    void OnStart() override;
    bool Update(double dt) override;

    double Speed = 1.0; // texture units per second
    bool Vertical = false;
    double StartOffset = 0.0;
    double Offset = 0.0;

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Fades a sound of the Game between two volumes; the ramp itself is the sound engine's.
class SoundFade : public EffectKind {
public:
    const char* GetTypeName() const override { return "SoundFade"; }
    void OnStart() override;
    bool Update(double dt) override;

    double StartValue = 1.0; // volumes; negative stands for the sound's default volume
    double EndValue = 0.0;
    double InTime = 1.0;
    String SoundName;
    int32_t AtEnd = AtEndStop;
    int32_t InterpolationFunction = 0; // kept and saved; the ramp is linear

protected:
    std::vector<ParameterBinding> Parameters() override;
    std::vector<SavedBinding> SavedFields() override;
};

// Registers the eleven kinds with the effect factory. The kinds also register themselves when
// the program starts, so only code that replaced a kind needs to call this.
void RegisterEffectKinds();

} // namespace ZYL

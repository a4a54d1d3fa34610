// Console variables: named settings with a default, a current value and an access class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace ZYL {

// Base of every console variable. Construction registers the object, and the virtual members give
// typed access through one interface, so registry code can read, set from script, print and test
// variables without knowing their value type.
class CVarBase {
public:
    // The name pointer is kept, not copied, so it must outlive the object; string literals and
    // DefineCVar's duplicated names do.
    explicit CVarBase(const char* name);
    virtual ~CVarBase() = default;

    const char* GetName() const { return name; }

    // Points at the stored value; the caller must cast it to the type that matches GetTypeId.
    virtual void* GetValuePtr() = 0;
    virtual int GetTypeId() const = 0;
    virtual void SetFromScript(lua_State* state, int index) = 0;
    virtual void PushToScript(lua_State* state) const = 0;
    virtual bool IsTrue() const = 0;
    // True only for access class 0, the class ApplyConfigTable may set.
    virtual bool IsConfigSettable() const = 0;
    virtual bool IsAccessClassAtMostOne() const = 0;
    virtual int GetAccessClass() const = 0;
    virtual std::string ToString() const = 0;

private:
    const char* name;
};

// Value conversions between the script stack and the value types of console variables.
namespace CVarValue {
int TypeId(bool);
int TypeId(uint8_t);
int TypeId(int);
int TypeId(float);
int TypeId(double);
int TypeId(uint64_t);
int TypeId(const std::string&);
void Read(lua_State* state, int index, bool& out);
void Read(lua_State* state, int index, uint8_t& out);
void Read(lua_State* state, int index, int& out);
void Read(lua_State* state, int index, float& out);
void Read(lua_State* state, int index, double& out);
void Read(lua_State* state, int index, uint64_t& out);
void Read(lua_State* state, int index, std::string& out);
void Push(lua_State* state, bool value);
void Push(lua_State* state, uint8_t value);
void Push(lua_State* state, int value);
void Push(lua_State* state, float value);
void Push(lua_State* state, double value);
void Push(lua_State* state, uint64_t value);
void Push(lua_State* state, const std::string& value);
bool IsTrue(bool value);
bool IsTrue(uint8_t value);
bool IsTrue(int value);
bool IsTrue(float value);
bool IsTrue(double value);
bool IsTrue(uint64_t value);
bool IsTrue(const std::string& value);
std::string ToString(bool value);
std::string ToString(uint8_t value);
std::string ToString(int value);
std::string ToString(float value);
std::string ToString(double value);
std::string ToString(uint64_t value);
std::string ToString(const std::string& value);
} // namespace CVarValue

// N is the access class returned by GetAccessClass, fixed at compile time. T needs CVarValue
// overloads of TypeId, Read, Push, IsTrue and ToString, which limits it to bool, uint8_t, int,
// float, double, uint64_t and std::string.
template <typename T, int N> class CVar : public CVarBase {
public:
    using ChangeCallbackFn = void (*)(CVar* variable, T* newValue);

    // Value and default start equal; the default never changes afterwards.
    CVar(const char* name, T defaultValue)
        : CVarBase(name), defaultValue(defaultValue), value(defaultValue) {}

    const T& Get() const { return value; }
    const T& GetDefault() const { return defaultValue; }
    // Stores directly without calling ChangeCallback; only SetFromScript calls it.
    void Set(const T& newValue) { value = newValue; }
    // Lets a variable stand wherever a const T& is expected, such as a bool variable in a
    // condition.
    operator const T&() const { return value; }

    void* GetValuePtr() override { return &value; }
    // The id depends only on T, through the TypeId overload chosen for it.
    int GetTypeId() const override { return CVarValue::TypeId(value); }
    void SetFromScript(lua_State* state, int index) override {
        T newValue{};
        CVarValue::Read(state, index, newValue);
        // The callback runs before the store, so Get() still returns the old value inside it, and
        // the callback may change the new value through the pointer before it is kept.
        if (ChangeCallback) ChangeCallback(this, &newValue);
        value = newValue;
    }
    void PushToScript(lua_State* state) const override { CVarValue::Push(state, value); }
    bool IsTrue() const override { return CVarValue::IsTrue(value); }
    // Class 0 is config-settable; classes 0 and 1 both count as at most one.
    bool IsConfigSettable() const override { return N == 0; }
    bool IsAccessClassAtMostOne() const override { return N <= 1; }
    int GetAccessClass() const override { return N; }
    std::string ToString() const override { return CVarValue::ToString(value); }

    // Optional hook for SetFromScript; null means none.
    ChangeCallbackFn ChangeCallback = nullptr;

private:
    // Being const, it makes a CVar not assignable.
    const T defaultValue;
    T value;
};

// Linear search in registration order; the first match wins.
CVarBase* FindCVar(const char* name);
// Every registered variable in registration order.
const std::vector<CVarBase*>& RegisteredCVars();
// Applies the global table `Config` of the state to the variables of access class 0.
void ApplyConfigTable(lua_State* state);
// The Lua function `DefineCVar(name, type, default)` of the configuration state.
int DefineCVar(lua_State* state);
// Deletes the registry vector only; the variables themselves stay alive, and FindCVar returns null
// until another variable registers.
void FreeCVarRegistry();

// Variables defined in code.
extern CVar<float, 2> cvMinVisibleRectHeight;
extern CVar<float, 2> cvMinVisibleRectWidth;
extern CVar<bool, 1> cvShowHandledEvents;
extern CVar<bool, 2> cvHaveLQMovies;
extern CVar<int, 2> cvRendererMaxQuads;
extern CVar<bool, 0> cvNoSystemLanguage;
extern CVar<bool, 0> cvSaveOnChangeLocation;
extern CVar<std::string, 2> cvPublisherName;
extern CVar<bool, 2> cvShowAllHintable;
extern CVar<uint64_t, 2> cvMaximumMemoryRequirement;
extern CVar<bool, 2> cvAllowUsedItemOnMouseUp;
extern CVar<int, 2> cvMaximumTextureCommandProcessingTimeMS;
extern CVar<uint64_t, 2> cvInitialSerializationOutputStringBufferSize;
extern CVar<uint64_t, 2> cvMinimumMemoryRequirement;
extern CVar<float, 2> cvMusicFadeTime;
extern CVar<float, 2> cvMinVisibleRectX;
extern CVar<std::string, 0> cvDefaultLanguage;
extern CVar<bool, 2> cvDebugClickedObjects;
extern CVar<int, 1> cvGameVersion;
extern CVar<int, 0> cvInstancingType;
extern CVar<bool, 2> cvShowFPS;
extern CVar<int, 0> cvForcedWindowHeight;
extern CVar<bool, 2> cvCheckDeserializationType;
extern CVar<bool, 0> cvDisablePauseScreen;
extern CVar<int, 2> cvRendererMaxInstances;
extern CVar<bool, 2> cvMoveCursorWhenMouseUpOnTablets;
extern CVar<float, 2> cvMinVisibleRectY;
extern CVar<int, 2> cvSyncAchievementsDirection;
extern CVar<bool, 2> cvVSync;
extern CVar<std::string, 2> cvGameName;
extern CVar<bool, 2> cvForceIsTablet;
extern CVar<int, 0> cvNPOTSupport;
extern CVar<std::string, 2> cvShortGameName;
extern CVar<bool, 2> cvShowClickedObjects;
extern CVar<uint8_t, 2> cvPixelPickingAlphaThreshold;
extern CVar<bool, 2> cvForceIsNoQuit;
extern CVar<uint64_t, 1> cvSceneMemoryLimit;
extern CVar<int, 2> cvRendererMaxInstancesTypes;
extern CVar<int, 0> cvForcedWindowWidth;
extern CVar<double, 2> cvEmulatedResolutionY;
extern CVar<double, 2> cvEmulatedResolutionX;
extern CVar<double, 0> cvScaledPPSArea;
extern CVar<std::string, 0> cvSocialsKey;

} // namespace ZYL

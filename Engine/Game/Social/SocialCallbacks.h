// Folder Game/Social: the social layer. Includes Scene and Foundation.
// How asynchronous social requests report back: the response value, the callback interface, the
// three proxies that turn an outcome into a script event, a global event or an engine call, and
// the pool the script proxies come from.
#pragma once

#include "Engine/Scene/Model/Property.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZYL {
class Scriptable;
}

namespace ZYL::Social {

// The value an outcome carries.
struct SocialResponse {
    enum Kind : int32_t { Integer = 0, Double = 1, Text = 2, Boolean = 3, None = 4 };

    int32_t kind = None;
    std::string text;
    uint64_t value = 0; // the integer, the double's bits, or the bool in its first byte

    static SocialResponse FromInteger(uint64_t integer);
    static SocialResponse FromDouble(double number);
    static SocialResponse FromString(std::string text);
    static SocialResponse FromBool(bool flag);

    // The event argument: a number, a string, a bool, or the null property for none.
    Property ToProperty() const;
};

class ISocialCallback {
public:
    virtual ~ISocialCallback() = default;
    virtual void OnSuccess(const char* event, const SocialResponse& response) = 0;
    virtual void OnFailure(const char* event, const SocialResponse& response) = 0;
    virtual void OnProgress(const char* event, double value) = 0;
    // A callback that may outlive the request's caller (null when none can be made).
    virtual ISocialCallback* Clone() = 0;
};

// Queues the outcome as a script event on one scriptable: the event name followed by "Success",
// "Failure" or "Progress". Lives in the pool; success and failure give the slot back once the
// next callback has been called.
class ScriptableSocialProxy final : public ISocialCallback {
public:
    void OnSuccess(const char* event, const SocialResponse& response) override;
    void OnFailure(const char* event, const SocialResponse& response) override;
    void OnProgress(const char* event, double value) override;
    ISocialCallback* Clone() override;

    ISocialCallback* GetNext() const { return next; }
    void SetNext(ISocialCallback* callback) { next = callback; }
    Scriptable* GetTarget() const { return target; }
    void SetTarget(Scriptable* scriptable) { target = scriptable; }
    bool IsInUse() const { return inUse; }
    // Counts the allocations of this slot, so a holder can tell its request's proxy from a later one.
    uint32_t GetGeneration() const { return generation; }

private:
    friend ScriptableSocialProxy* AllocateSocialProxy();
    friend void ReleaseSocialProxy(ScriptableSocialProxy* proxy);

    void Finish(const char* event, const char* suffix, const SocialResponse& response, bool success);

    ISocialCallback* next = nullptr;
    Scriptable* target = nullptr;
    bool inUse = false;
    bool finishing = false; // between its own event and the slot's release
    uint32_t generation = 0;
};

// Every module's global callback: a success becomes a global event of the game.
class GlobalSocialProxy final : public ISocialCallback {
public:
    void OnSuccess(const char* event, const SocialResponse& response) override;
    // Only successes may reach the global callback: anything else is a fatal report.
    void OnFailure(const char* event, const SocialResponse& response) override;
    void OnProgress(const char* event, double value) override;
    ISocialCallback* Clone() override { return this; }

    ISocialCallback* GetNext() const { return next; }
    void SetNext(ISocialCallback* callback) { next = callback; }

private:
    ISocialCallback* next = nullptr;
};

// Calls a function of the engine with (success, response).
class CallbackSocialProxy final : public ISocialCallback {
public:
    using Function = std::function<void(bool success, const SocialResponse& response)>;

    void OnSuccess(const char* event, const SocialResponse& response) override;
    void OnFailure(const char* event, const SocialResponse& response) override;
    void OnProgress(const char* event, double value) override;
    ISocialCallback* Clone() override { return this; }

    void SetFunction(Function callable) { function = std::move(callable); }
    ISocialCallback* GetNext() const { return next; }
    void SetNext(ISocialCallback* callback) { next = callback; }

private:
    ISocialCallback* next = nullptr;
    Function function;
};

// The pool: blocks of 64 proxies, the first one static, later ones made when needed and kept
// until the process ends. Main thread only.
inline constexpr uint32_t SocialProxiesPerBlock = 64;
// A free slot (target and next null) or null.
ScriptableSocialProxy* AllocateSocialProxy();
// Gives a slot back; null, a pointer outside the pool and a slot already free are ignored.
void ReleaseSocialProxy(ScriptableSocialProxy* proxy);
// Which block holds the proxy (0 for the first), -1 outside the pool; and the slots in use.
int SocialProxyBlockOf(const ScriptableSocialProxy* proxy);
uint32_t SocialProxiesInUse();

// The script callback of one request: a pooled proxy for the target, or none without a target or
// a free slot. A request that answers false without having reported gives its slot back, so a
// refused request never keeps one.
class ScriptCallback {
public:
    explicit ScriptCallback(Scriptable* target);
    ScriptCallback(const ScriptCallback&) = delete;
    ScriptCallback& operator=(const ScriptCallback&) = delete;

    ISocialCallback* Get() const { return proxy; }
    // Passes the request's answer through, releasing the slot on false when it is still this request's.
    bool Settle(bool answer);

private:
    ScriptableSocialProxy* proxy = nullptr;
    uint32_t generation = 0;
};

} // namespace ZYL::Social

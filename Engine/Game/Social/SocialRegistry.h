// The social registry: the social APIs registered in code, the live APIs and every module built
// from "data/socials.json", the six module slots, the pump and the lookups.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"
#include "Engine/Game/Social/SocialModules.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZYL {
class Scriptable;
}

namespace ZYL::Social {

// One outside social service. This build registers none.
class SocialAPI {
public:
    virtual ~SocialAPI() = default;
    virtual const char* GetName() const = 0;
    virtual bool Connect(ISocialCallback* callback) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // Runs the API's pending work; the result is added to the pump's sum.
    virtual int Update() = 0;
    // A module of the kind from its configuration value; null when the API offers none.
    virtual ISocialModule* CreateModule(const rapidjson::Value& configuration, const char* kind) = 0;
    virtual void ReservedOperation8() {}
    virtual void ReservedOperation9() {}
    virtual void HandleEngineEvent(AppEvent event) = 0;

    // Connected (with no callback) right after the configuration is read.
    bool ConnectAtStart = false;
};

struct SocialAPIFactory {
    std::function<SocialAPI*()> Create;
    std::function<void(SocialAPI* api, const rapidjson::Value& configuration)> Configure;
};

// APIs by name, filled in code before the configuration is read.
std::map<std::string, SocialAPIFactory>& SocialAPIRegistry();

// The module slots.
enum SocialSlot : int {
    SlotIdentity = 0,
    SlotSocialOverlays = 1,
    SlotAchievements = 2,
    SlotUnused = 3,
    SlotAnalytics = 4,
    SlotCloud = 5,
    SocialSlotCount = 6,
};
// The kind name of a slot; null for the unused one.
const char* SocialSlotKind(int slot);
// The module in a slot; null before the configuration is read and after shut-down.
ISocialModule* GetSocialModule(int slot);
IIdentityModule* GetIdentityModule();
ISocialOverlaysModule* GetSocialOverlaysModule();
IAchievementsModule* GetAchievementsModule();
IAnalyticsModule* GetAnalyticsModule();
ICloudModule* GetCloudModule();

// Builds the registry from the file's stored (scrambled) bytes and fills every used slot. Bytes
// that are not a JSON document are a fatal report.
void LoadSocialConfig(const char* bytes, size_t size);
// Connects every live API that asks to be connected at start.
void ConnectSocialAPIsAtStart();
// Disconnects and deletes every API and module; the slots are empty afterwards.
void ShutdownSocials();
// Every live API's update, in name order; the sum of their answers.
int UpdateSocialAPIs();
void HandleSocialEngineEvent(AppEvent event);

SocialAPI* FindSocialAPI(const char* name);
// Every module of a kind, in creation order (empty for a kind without modules).
const std::vector<ISocialModule*>& GetModulesOfKind(const char* kind);
// Every module of every kind.
std::vector<ISocialModule*> GetAllSocialModules();
// The first module of the kind whose API name is `api`.
ISocialModule* FindModuleOfAPI(const char* api, const char* kind);
// With an empty API name: the first module of the kind marked default, else the first one.
ISocialModule* FindSocialModule(const char* kind, const char* api);
// Clears the global callback of every module, not only those in the slots, so that no module keeps
// a callback of a Game that is gone (the exit does it before the Game goes).
void ClearGlobalCallbacks();

// API connection for scripts: the callback scriptable receives the API's answer events.
bool StartConnectingAPI(const char* name, Scriptable* callback);
// False when there is no such API; otherwise disconnects it when it is connected.
bool DisconnectAPI(const char* name);
bool IsAPIConnected(const char* name);
bool IsAPILoaded(const char* name);

// The text of a parser error code.
const char* ParseErrorName(int code);

} // namespace ZYL::Social

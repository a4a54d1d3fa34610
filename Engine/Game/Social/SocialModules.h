// The social module interfaces, one per service of a social API, and their default ("Dummy")
// implementations, which answer empty or false and report every asynchronous request to its
// callback as failed.
#pragma once

#include "Engine/Game/Social/SocialCallbacks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZYL::Social {

class SocialAPI;

// Analytics parameters: names and their text.
using SocialParameters = std::map<std::string, std::string>;

// Script enum `SocialOverlayPage`.
namespace SocialOverlayPage {
// The values scripts pass as `page` to IsPageAvailable and ShowOverlay.
enum Value : int32_t {
    Default = 0, Friends = 1, Community = 2, Players = 3, Settings = 4,
    GameGroup = 5, Stats = 6, Achievements = 7, MoreApps = 8, All = 9,
};
}

// The registry files each module under the configuration key it was read with but compares GetKind
// with a slot's kind before letting it fill that slot, so GetKind, not the key, decides which slot
// a module may take.
class ISocialModule {
public:
    virtual ~ISocialModule() = default;
    // Each interface below fixes this string; it must match the registry's slot kinds exactly,
    // since they are compared with strcmp.
    virtual const char* GetKind() const = 0;
    // The owner API's name; "Dummy" for a module without one.
    virtual const char* GetAPIName() const;
    // Null for the default modules the registry makes itself, which is how IsModuleAvailable tells
    // them apart from modules an API created.
    virtual SocialAPI* GetOwner() const { return owner; }
    // The flag is read by the registry when it chooses slot modules and by FindSocialModule when
    // no API is named.
    virtual void SetDefault(const bool& flag) { defaultFlag = flag; }

    bool IsDefault() const { return defaultFlag; }
    void SetOwner(SocialAPI* api) { owner = api; }
    // Set per module; ClearGlobalCallbacks resets it to null on every filed module, default ones
    // included.
    ISocialCallback* GetGlobalCallback() const { return globalCallback; }
    void SetGlobalCallback(ISocialCallback* callback) { globalCallback = callback; }

protected:
    // Failure report f: the callback's failure for the event with an empty response; false.
    static bool ReportFailure(ISocialCallback* callback, const char* event);

private:
    ISocialCallback* globalCallback = nullptr;
    // The registry sets it after creation only when the creating API left it null.
    SocialAPI* owner = nullptr;
    // False unless SetDefault is called; a module read with it true takes its kind's slot, and a
    // later one of the same kind replaces it there.
    bool defaultFlag = false;
};

class IIdentityModule : public ISocialModule {
public:
    const char* GetKind() const override { return "Identity"; }
    virtual std::string GetUserName() = 0;
    virtual bool IsSingleProfile() = 0;
    virtual uint64_t GetUserID() = 0;
    virtual bool IsUserLoggedOn() = 0;
    virtual bool ShowLoginScreen() = 0;
    virtual bool LogoutUser() = 0;
    virtual std::vector<std::string> GetUserLanguages() = 0;
};

class ISocialOverlaysModule : public ISocialModule {
public:
    const char* GetKind() const override { return "SocialOverlays"; }
    virtual bool IsPageAvailable(int32_t page) = 0;
    virtual bool ShowOverlay(int32_t page, ISocialCallback* callback) = 0;
    virtual bool IsWebsiteOverlayAvailable() = 0;
    virtual bool ShowWebsite(const char* address) = 0;
    // A false answer with no report to the callback lets the manager give the callback's pool slot
    // back.
    virtual bool ShowInterstitial(const char* name, ISocialCallback* callback) = 0;
    virtual bool CacheInterstitial(const char* name, ISocialCallback* callback) = 0;
    virtual bool HasCachedInterstitial(const char* name) = 0;

    // Answers whether the game allows interstitials now; set by the Game.
    std::function<bool()> InterstitialsAllowedQuery;
};

// A handle names one platform achievement.
class IAchievementsModule : public ISocialModule {
public:
    const char* GetKind() const override { return "Achievements"; }
    virtual bool Update(ISocialCallback* callback) = 0;
    virtual bool ReservedQuery7() = 0;
    virtual bool Store(ISocialCallback* callback) = 0;
    virtual bool Retrieve(ISocialCallback* callback) = 0;
    // Asked (answer unused) before a debug reset of every achievement.
    virtual bool ReservedQuery10() = 0;
    // Handles come from here and go to Unlock, SetProgress, Reset, GetInfo and Share; the default
    // module answers 0 for every name.
    virtual uint64_t GetHandle(const char* name) = 0;
    virtual bool Unlock(uint64_t handle, ISocialCallback* callback) = 0;
    virtual bool SetProgress(uint64_t handle, uint32_t current, uint32_t maximum, bool showProgress) = 0;
    virtual bool ReservedOperation14(uint64_t a, uint64_t b, uint64_t c, uint64_t d) = 0;
    virtual uint32_t ReservedOperation15(uint64_t a, uint64_t b, uint64_t c) = 0;
    virtual bool ReservedOperation16(uint64_t a, uint64_t b) = 0;
    virtual bool Reset(uint64_t handle, ISocialCallback* callback) = 0;
    virtual bool ResetAll(ISocialCallback* callback) = 0;
    virtual bool ReservedQuery19() = 0;
    // Outputs are untouched when the answer is false.
    virtual bool GetInfo(uint64_t handle, std::string& name, std::string& description, bool& hidden) = 0;
    virtual bool Share(uint64_t handle, const char* v1, const char* v2, const char* v3, const char* v4,
                       const char* v5, ISocialCallback* callback) = 0;
};

class IAnalyticsModule : public ISocialModule {
public:
    const char* GetKind() const override { return "Analytics"; }
    virtual void TrackEvent(const char* name, const SocialParameters& parameters) = 0;
    virtual void StartTimedEvent(const char* name, const SocialParameters& parameters) = 0;
    virtual void EndTimedEvent(const char* name, const SocialParameters& parameters) = 0;
    // ("Warning", text) or ("Error", text) for every log warning and fatal report.
    virtual void TrackError(const char* kind, const char* text) = 0;
};

class ICloudModule : public ISocialModule {
public:
    const char* GetKind() const override { return "Cloud"; }
    // The transfers report to the callback; the default module reports a CloudUpload or
    // CloudDownload failure at once and answers false.
    virtual bool Upload(int32_t profile, const char* path, ISocialCallback* callback) = 0;
    virtual bool Download(int32_t profile, const char* path, ISocialCallback* callback) = 0;
    virtual bool IsAvailable() = 0;
};

// --- Defaults ---------------------------------------------------------------------------------------

class DummyIdentityModule final : public IIdentityModule {
public:
    // Every getter answers empty, 0 or false, so the manager's identity calls look the same as
    // with no identity service.
    std::string GetUserName() override { return {}; }
    bool IsSingleProfile() override { return false; }
    uint64_t GetUserID() override { return 0; }
    bool IsUserLoggedOn() override { return false; }
    bool ShowLoginScreen() override { return false; }
    bool LogoutUser() override { return false; }
    // The system's preferred interface languages.
    std::vector<std::string> GetUserLanguages() override;
};

// Every query answers false; of the requests only the two interstitial ones report to their
// callback, while ShowOverlay answers false without any report.
class DummySocialOverlaysModule final : public ISocialOverlaysModule {
public:
    bool IsPageAvailable(int32_t) override { return false; }
    bool ShowOverlay(int32_t, ISocialCallback*) override { return false; }
    bool IsWebsiteOverlayAvailable() override { return false; }
    bool ShowWebsite(const char*) override { return false; }
    bool ShowInterstitial(const char* name, ISocialCallback* callback) override;
    // The event name is "IterstatialCached", as scripts know it.
    bool CacheInterstitial(const char*, ISocialCallback* callback) override {
        // ReportFailure reports a failure with an empty response and yields false, so the caller
        // sees false after the callback has heard of the failure; unlike ShowInterstitial, no name
        // goes in the response.
        return ReportFailure(callback, "IterstatialCached");
    }
    bool HasCachedInterstitial(const char*) override { return false; }
};

// Each request with a callback reports failure at once under its own event name; the rest answer
// false or 0.
class DummyAchievementsModule final : public IAchievementsModule {
public:
    // Through a script proxy these names get a suffix: a failed Update reaches the script as
    // "AchievementsUpdateFailure".
    bool Update(ISocialCallback* callback) override { return ReportFailure(callback, "AchievementsUpdate"); }
    bool ReservedQuery7() override { return false; }
    bool Store(ISocialCallback* callback) override { return ReportFailure(callback, "AchievementsStore"); }
    bool Retrieve(ISocialCallback* callback) override { return ReportFailure(callback, "AchievementsRetrieve"); }
    bool ReservedQuery10() override { return false; }
    uint64_t GetHandle(const char*) override { return 0; }
    bool Unlock(uint64_t, ISocialCallback* callback) override {
        return ReportFailure(callback, "AchievementAchieved");
    }
    bool SetProgress(uint64_t, uint32_t, uint32_t, bool) override { return false; }
    bool ReservedOperation14(uint64_t, uint64_t, uint64_t, uint64_t) override { return false; }
    uint32_t ReservedOperation15(uint64_t, uint64_t, uint64_t) override { return 0; }
    bool ReservedOperation16(uint64_t, uint64_t) override { return false; }
    bool Reset(uint64_t, ISocialCallback* callback) override { return ReportFailure(callback, "AchievementReset"); }
    bool ResetAll(ISocialCallback* callback) override { return ReportFailure(callback, "AchievementsReset"); }
    bool ReservedQuery19() override { return false; }
    bool GetInfo(uint64_t, std::string&, std::string&, bool&) override { return false; }
    bool Share(uint64_t, const char*, const char*, const char*, const char*, const char*,
               ISocialCallback* callback) override {
        return ReportFailure(callback, "AchievementShare");
    }
};

// Every call is ignored; the registry files this module only when no analytics module filled the
// slot, so ForEachAnalytics then reaches just this one.
class DummyAnalyticsModule final : public IAnalyticsModule {
public:
    void TrackEvent(const char*, const SocialParameters&) override {}
    void StartTimedEvent(const char*, const SocialParameters&) override {}
    void EndTimedEvent(const char*, const SocialParameters&) override {}
    void TrackError(const char*, const char*) override {}
};

class DummyCloudModule final : public ICloudModule {
public:
    bool Upload(int32_t, const char*, ISocialCallback* callback) override {
        return ReportFailure(callback, "CloudUpload");
    }
    bool Download(int32_t, const char*, ISocialCallback* callback) override {
        return ReportFailure(callback, "CloudDownload");
    }
    bool IsAvailable() override { return false; }
};

} // namespace ZYL::Social

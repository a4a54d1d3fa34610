// The social manager's dispatch.
#include "Engine/Game/Social/SocialManager.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Social/SocialRegistry.h"

namespace ZYL {

using namespace Social;

namespace {

// The overlay modules in the order the configuration listed them; once the configuration is loaded
// this list is never empty, because the default module is filed here when no overlay module was
// configured.
const std::vector<ISocialModule*>& OverlayModules() {
    return GetModulesOfKind("SocialOverlays");
}

// The overlay dispatch: the named API's module, or the slot module and then every overlay module.
template <class Ask> bool AskOverlays(const char* api, Ask ask) {
    // A named API asks only that API's module: an unknown name, or a module that answers false,
    // gives false with no fallback to the others.
    if (api && *api) {
        auto* module = dynamic_cast<ISocialOverlaysModule*>(FindModuleOfAPI(api, "SocialOverlays"));
        return module && ask(*module);
    }
    // Without a name the slot module goes first; it is also in the overlay list, so after a false
    // answer the loop asks it again, and the first module to answer true ends the search.
    if (ISocialOverlaysModule* slot = GetSocialOverlaysModule(); slot && ask(*slot)) return true;
    for (ISocialModule* module : OverlayModules())
        if (auto* overlays = dynamic_cast<ISocialOverlaysModule*>(module); overlays && ask(*overlays)) return true;
    return false;
}

// The interstitial dispatch by system.
template <class Ask> bool AskInterstitials(int32_t system, Ask ask) {
    // All asks every overlay module and ignores their answers, so the result is true even when
    // there is no module at all.
    if (system == InterstitialSystems::All) {
        for (ISocialModule* module : OverlayModules())
            if (auto* overlays = dynamic_cast<ISocialOverlaysModule*>(module)) ask(*overlays);
        return true;
    }
    if (system == InterstitialSystems::Default) {
        ISocialOverlaysModule* slot = GetSocialOverlaysModule();
        return slot && ask(*slot);
    }
    // SystemN picks the Nth overlay module in list order: System3 gives index 2, which needs at
    // least three overlay modules, else the answer is false.
    if (system >= InterstitialSystems::System1 && system <= InterstitialSystems::System4) {
        const auto& modules = OverlayModules();
        const size_t index = static_cast<size_t>(system - 1);
        auto* overlays = index < modules.size() ? dynamic_cast<ISocialOverlaysModule*>(modules[index]) : nullptr;
        return overlays && ask(*overlays);
    }
    // Any value outside -1 to 4 lands here.
    LogError("Invalid InterstitialSystems enum value %i", system);
    return false;
}

// Calls every module filed as "Analytics" that really implements IAnalyticsModule; modules of any
// other interface filed there are skipped.
template <class Call> void ForEachAnalytics(Call call) {
    for (ISocialModule* module : GetModulesOfKind("Analytics"))
        if (auto* analytics = dynamic_cast<IAnalyticsModule*>(module)) call(*analytics);
}

// Analytics modules are main-thread objects, and one that logs must not report itself again.
void ReportErrorToAnalytics(const char* kind, const std::string& text) {
    static bool reporting = false;
    if (reporting || !IsMainThread()) return;
    // Only the slot module hears log reports, unlike TrackError below, which reaches every
    // analytics module.
    IAnalyticsModule* analytics = GetAnalyticsModule();
    if (!analytics) return;
    // Raised around the one call only, so a warning logged from inside TrackError comes back here,
    // finds it set and returns.
    reporting = true;
    analytics->TrackError(kind, text.c_str());
    reporting = false;
}

} // namespace

SocialManager::SocialManager() {
    SetErrorReportHook(ReportErrorToAnalytics);
}

SocialManager::~SocialManager() {
    SetErrorReportHook({});
}

bool SocialManager::StartConnectingAPI(const char* api, Scriptable* callback) {
    return Social::StartConnectingAPI(api, callback);
}

void SocialManager::DisconnectAPI(const char* api) {
    Social::DisconnectAPI(api);
}

bool SocialManager::IsAPIConnected(const char* api) {
    return Social::IsAPIConnected(api);
}

bool SocialManager::IsModuleAvailable(const char* kind) {
    for (ISocialModule* module : GetModulesOfKind(kind))
        if (module->GetOwner()) return true;
    return false;
}

bool SocialManager::IsSingleProfile() {
    // The identity slot holds a module, real or default, once the configuration has been read;
    // before that or after shutdown these getters fall back to empty, zero or false.
    IIdentityModule* identity = GetIdentityModule();
    return identity && identity->IsSingleProfile();
}

std::string SocialManager::GetUserName() {
    IIdentityModule* identity = GetIdentityModule();
    return identity ? identity->GetUserName() : std::string();
}

uint64_t SocialManager::GetUserID() {
    IIdentityModule* identity = GetIdentityModule();
    return identity ? identity->GetUserID() : 0;
}

bool SocialManager::IsUserLoggedOn() {
    IIdentityModule* identity = GetIdentityModule();
    return identity && identity->IsUserLoggedOn();
}

bool SocialManager::ShowLoginScreen() {
    IIdentityModule* identity = GetIdentityModule();
    return identity && identity->ShowLoginScreen();
}

bool SocialManager::LogoutUser() {
    IIdentityModule* identity = GetIdentityModule();
    return identity && identity->LogoutUser();
}

std::vector<std::string> SocialManager::GetUserLanguages() {
    IIdentityModule* identity = GetIdentityModule();
    return identity ? identity->GetUserLanguages() : std::vector<std::string>();
}

int SocialManager::GetSocialOverlaysCount() {
    // Counts the default module too: with no overlay module configured the count is 1 after
    // loading.
    return static_cast<int>(OverlayModules().size());
}

bool SocialManager::IsSocialOverlayPageAvailable(int32_t page, const char* api) {
    return AskOverlays(api, [&](ISocialOverlaysModule& module) { return module.IsPageAvailable(page); });
}

bool SocialManager::ShowSocialOverlay(int32_t page, const char* api, Scriptable* target) {
    // The proxy is taken before any module is asked and the same one goes to every module the
    // dispatch tries; Settle then gives its slot back when all answered false without reporting.
    ScriptCallback callback(target);
    return callback.Settle(
        AskOverlays(api, [&](ISocialOverlaysModule& module) { return module.ShowOverlay(page, callback.Get()); }));
}

bool SocialManager::IsWebsiteOverlayAvailable(const char* api) {
    return AskOverlays(api, [](ISocialOverlaysModule& module) { return module.IsWebsiteOverlayAvailable(); });
}

bool SocialManager::ShowWebsiteOverlay(const char* address, const char* api) {
    return AskOverlays(api, [&](ISocialOverlaysModule& module) { return module.ShowWebsite(address); });
}

bool SocialManager::ShowInterstitial(int32_t system, const char* name, Scriptable* target) {
    ScriptCallback callback(target);
    // A blocked show is reported as the default overlay module reports it, event
    // "InterstitialShown" with the name as text, so a script sees the same failure whether showing
    // is blocked or unsupported.
    if (!interstitialsAllowed) {
        if (ISocialCallback* proxy = callback.Get())
            proxy->OnFailure("InterstitialShown", SocialResponse::FromString(name ? name : ""));
        return callback.Settle(false);
    }
    return callback.Settle(AskInterstitials(
        system, [&](ISocialOverlaysModule& module) { return module.ShowInterstitial(name, callback.Get()); }));
}

bool SocialManager::CacheInterstitial(int32_t system, const char* name, Scriptable* target) {
    // Caching is not checked against interstitialsAllowed; only showing is.
    ScriptCallback callback(target);
    return callback.Settle(AskInterstitials(
        system, [&](ISocialOverlaysModule& module) { return module.CacheInterstitial(name, callback.Get()); }));
}

// With InterstitialSystems::All this answers true whatever the modules say.
bool SocialManager::HasCachedInterstitial(int32_t system, const char* name) {
    return AskInterstitials(system, [&](ISocialOverlaysModule& module) { return module.HasCachedInterstitial(name); });
}

void SocialManager::TrackEvent(const char* name, const SocialParameters& parameters) {
    ForEachAnalytics([&](IAnalyticsModule& module) { module.TrackEvent(name, parameters); });
}

void SocialManager::StartTimedEvent(const char* name, const SocialParameters& parameters) {
    ForEachAnalytics([&](IAnalyticsModule& module) { module.StartTimedEvent(name, parameters); });
}

void SocialManager::EndTimedEvent(const char* name, const SocialParameters& parameters) {
    ForEachAnalytics([&](IAnalyticsModule& module) { module.EndTimedEvent(name, parameters); });
}

// Reaches every analytics module, while the error hook above reaches only the slot module.
void SocialManager::TrackError(const char* kind, const char* text) {
    ForEachAnalytics([&](IAnalyticsModule& module) { module.TrackError(kind, text); });
}

} // namespace ZYL

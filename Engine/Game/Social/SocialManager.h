// SocialManager: the script-visible front of the social layer, owned by the Game. It dispatches
// identity, overlay, interstitial and analytics calls to the slot modules or to every module of
// a kind.
#pragma once

#include "Engine/Game/Social/SocialModules.h"
#include "Engine/Scene/Model/Typeable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZYL {

class Scriptable;

constexpr uint32_t TAG_SOCIAL_MANAGER = FourCC("SOCI");

// Script enum `InterstitialSystems`.
namespace InterstitialSystems {
enum Value : int32_t { All = -1, Default = 0, System1 = 1, System2 = 2, System3 = 3, System4 = 4 };
}

class SocialManager final : public Typeable {
public:
    // While a manager lives, log warnings and fatal reports go to the analytics slot as well.
    SocialManager();
    ~SocialManager() override;
    SocialManager(const SocialManager&) = delete;
    SocialManager& operator=(const SocialManager&) = delete;

    uint32_t GetTypeTag() const override { return TAG_SOCIAL_MANAGER; }

    bool StartConnectingAPI(const char* api, Scriptable* callback);
    void DisconnectAPI(const char* api);
    bool IsAPIConnected(const char* api);
    // A module of the kind that a social API made (the defaults do not count).
    bool IsModuleAvailable(const char* kind);

    bool IsSingleProfile();
    std::string GetUserName();
    uint64_t GetUserID();
    bool IsUserLoggedOn();
    bool ShowLoginScreen();
    bool LogoutUser();
    std::vector<std::string> GetUserLanguages();

    void CanShowInterstitials(bool allowed) { interstitialsAllowed = allowed; }
    bool AreInterstitialsAllowed() const { return interstitialsAllowed; }
    bool AreInterstitialsBlocked() const { return !interstitialsAllowed; }

    int GetSocialOverlaysCount();
    // A null or empty API name asks the slot module first, then every overlay module.
    bool IsSocialOverlayPageAvailable(int32_t page, const char* api);
    bool ShowSocialOverlay(int32_t page, const char* api, Scriptable* target);
    bool IsWebsiteOverlayAvailable(const char* api);
    bool ShowWebsiteOverlay(const char* address, const char* api);

    // `system` is an InterstitialSystems value; any other is a fatal report.
    bool ShowInterstitial(int32_t system, const char* name, Scriptable* target);
    bool CacheInterstitial(int32_t system, const char* name, Scriptable* target);
    bool HasCachedInterstitial(int32_t system, const char* name);

    void TrackEvent(const char* name, const Social::SocialParameters& parameters);
    void StartTimedEvent(const char* name, const Social::SocialParameters& parameters);
    void EndTimedEvent(const char* name, const Social::SocialParameters& parameters);
    void TrackError(const char* kind, const char* text);

private:
    bool interstitialsAllowed = true;
};

} // namespace ZYL

// The script table SocialManager: the social manager's identity, overlay, interstitial and
// analytics calls. `this` is the table SocialManager (its [1]) or the manager's light userdata;
// no text names the manager.
#include "Engine/Game/Script/Binding.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Game/Social/SocialManager.h"

namespace ZYL {

// Describes SocialManager to the binding. A value counts as the manager only when its type tag is
// TAG_SOCIAL_MANAGER, and any other tag becomes a script warning that names the argument's index
// and the class.
template <> struct ScriptEntityClass<SocialManager> {
    static constexpr const char* Name = "SocialManager";
    static bool TagFits(uint32_t tag) { return tag == TAG_SOCIAL_MANAGER; }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptWarning(state, "Argument %i is not of class %s", index, Name);
    }
};

namespace {

// Every text `this` is "Could not find object".
Typeable* FindNoEntity(const char*) {
    return nullptr;
}

// Fixes the finder to FindNoEntity, so each entry below gives only its name and its member. It is
// the same Bind the other tables use, with a finder that never resolves a text.
template <ScriptName Name, auto F> constexpr ScriptFunction BindSocial() {
    return Bind<Name, F, FindNoEntity>();
}

// SocialManagerScriptFunctions hands this array out under the name SocialManager, so each Name and
// Function pair lands in that global table. The array order is the order of registration.
constexpr ScriptFunction SocialManagerFunctions[] = {
    BindSocial<"StartConnectingAPI", &SocialManager::StartConnectingAPI>(),
    BindSocial<"DisconnectAPI", &SocialManager::DisconnectAPI>(),
    BindSocial<"IsAPIConnected", &SocialManager::IsAPIConnected>(),
    BindSocial<"IsModuleAvailable", &SocialManager::IsModuleAvailable>(),
    BindSocial<"IsSingleProfile", &SocialManager::IsSingleProfile>(),
    BindSocial<"GetUserName", &SocialManager::GetUserName>(),
    BindSocial<"GetUserID", &SocialManager::GetUserID>(),
    BindSocial<"IsUserLoggedOn", &SocialManager::IsUserLoggedOn>(),
    BindSocial<"ShowLoginScreen", &SocialManager::ShowLoginScreen>(),
    BindSocial<"LogoutUser", &SocialManager::LogoutUser>(),
    BindSocial<"GetUserLanguages", &SocialManager::GetUserLanguages>(),
    BindSocial<"CanShowInterstitials", &SocialManager::CanShowInterstitials>(),
    BindSocial<"AreInterstitialsBlocked", &SocialManager::AreInterstitialsBlocked>(),
    BindSocial<"IsSocialOverlayPageAvailable", &SocialManager::IsSocialOverlayPageAvailable>(),
    BindSocial<"ShowSocialOverlay",
               +[](SocialManager& self, int page, const char* api, std::optional<Scriptable*> callback) {
                   // A script that leaves out the callback argument leaves the optional empty. The
                   // overlay is then asked for with a null callback, so no Scriptable hears how it
                   // went.
                   return self.ShowSocialOverlay(page, api, callback.value_or(nullptr));
               }>(),
    BindSocial<"IsWebsiteOverlayAvailable", &SocialManager::IsWebsiteOverlayAvailable>(),
    BindSocial<"ShowWebsiteOverlay", &SocialManager::ShowWebsiteOverlay>(),
    BindSocial<"GetSocialOverlaysCount", &SocialManager::GetSocialOverlaysCount>(),
    BindSocial<"ShowInterstitial", &SocialManager::ShowInterstitial>(),
    BindSocial<"CacheInterstitial", &SocialManager::CacheInterstitial>(),
    BindSocial<"HasCachedInterstitial", &SocialManager::HasCachedInterstitial>(),
    BindSocial<"TrackEvent", &SocialManager::TrackEvent>(),
    BindSocial<"StartTimedEvent", &SocialManager::StartTimedEvent>(),
    BindSocial<"EndTimedEvent", &SocialManager::EndTimedEvent>(),
    BindSocial<"TrackError", &SocialManager::TrackError>(),
};

} // namespace

// The span views the constexpr array directly: nothing is copied, and it stays valid for the whole
// run.
std::span<const ScriptFunction> SocialManagerScriptFunctions() {
    return SocialManagerFunctions;
}

} // namespace ZYL

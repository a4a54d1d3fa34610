// What the module interfaces share, and the defaults that do more than answer a constant.
#include "Engine/Game/Social/SocialModules.h"

#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Game/Social/SocialRegistry.h"

namespace ZYL::Social {

const char* ISocialModule::GetAPIName() const {
    return owner ? owner->GetName() : "Dummy";
}

bool ISocialModule::ReportFailure(ISocialCallback* callback, const char* event) {
    if (callback) callback->OnFailure(event, SocialResponse());
    return false;
}

std::vector<std::string> DummyIdentityModule::GetUserLanguages() {
    return GetPreferredUILanguages();
}

bool DummySocialOverlaysModule::ShowInterstitial(const char* name, ISocialCallback* callback) {
    if (callback) callback->OnFailure("InterstitialShown", SocialResponse::FromString(name ? name : ""));
    return false;
}

} // namespace ZYL::Social

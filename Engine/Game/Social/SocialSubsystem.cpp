// The spine's calls into the social registry.
#include "Engine/Game/Social/SocialSubsystem.h"

#include "Engine/Game/Social/SocialRegistry.h"

namespace ZYL::Social {

// Each method forwards unchanged to the registry's free function for the same job; the class keeps
// no state of its own.
void SocialSubsystem::LoadSocialConfig(const char* bytes, size_t size) {
    Social::LoadSocialConfig(bytes, size);
}

void SocialSubsystem::ConnectEnabled() {
    ConnectSocialAPIsAtStart();
}

int SocialSubsystem::UpdateSocialAPIs() {
    return Social::UpdateSocialAPIs();
}

void SocialSubsystem::HandleEngineEvent(AppEvent event) {
    HandleSocialEngineEvent(event);
}

void SocialSubsystem::ShutdownSocials() {
    Social::ShutdownSocials();
}

// The caller owns the new subsystem; main registers this function as the socials factory.
std::unique_ptr<IAppSocials> MakeSocialSubsystem() {
    return std::make_unique<SocialSubsystem>();
}

} // namespace ZYL::Social

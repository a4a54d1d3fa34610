// The social layer as the program's spine starts, pumps and stops it.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"

#include <memory>

namespace ZYL::Social {

class SocialSubsystem final : public IAppSocials {
public:
    void LoadSocialConfig(const char* bytes, size_t size) override;
    void ConnectEnabled() override;
    int UpdateSocialAPIs() override;
    void HandleEngineEvent(AppEvent event) override;
    void ShutdownSocials() override;
};

std::unique_ptr<IAppSocials> MakeSocialSubsystem();

} // namespace ZYL::Social

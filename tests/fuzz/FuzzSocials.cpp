// "data/socials.json" in its stored (scrambled) form, read as the social layer reads it at
// start, then every API and module it made taken down again.
#include "Engine/Game/Social/SocialRegistry.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZYL::Social::LoadSocialConfig(reinterpret_cast<const char*>(data), size);
    ZYL::Social::ShutdownSocials();
    return 0;
}

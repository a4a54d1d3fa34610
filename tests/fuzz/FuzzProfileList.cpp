// "profile_list.txt" as the profile slots read it: three names and the current one.
#include "Engine/Foundation/Storage/Profiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    // The folder is made once per process. Each input only rewrites the list file inside it.
    static const std::string folder = [] {
        std::filesystem::create_directories(Fuzz::WorkFolder() + "profiles");
        return Fuzz::WorkFolder() + "profiles/";
    }();
    Fuzz::WriteInput("profiles/profile_list.txt", data, size);
    ProfileSlots slots(folder);
    // Whatever the file holds, the slots must give exactly three names and a current index in -1
    // to 2.
    if (slots.ProfileNames.size() != 3) __builtin_trap();
    if (slots.CurrentProfile < -1 || slots.CurrentProfile > 2) __builtin_trap();
    for (int i = 0; i < 3; ++i)
        slots.GetSlotFolder(i);
    return 0;
}

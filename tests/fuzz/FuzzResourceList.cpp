// "resources.txt" as the resource manager reads it: the language header and the localised names,
// then path resolution through what was read.
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    Fuzz::WriteInput("resources.txt", data, size);
    ResourceManager manager(Fuzz::WorkFolder() + "save/");
    manager.SetDataRoot(Fuzz::WorkFolder());
    manager.LoadResourceList("de");
    for (const char* name : {"images/title.png", "Sounds/Voice.ogg", "noextension", ".hidden", ""})
        manager.ResolvePath(String(name));
    return 0;
}

// The launcher's featured games: "featuredgames.dat" read offline, and the same lines as the
// server's reply format splits them.
#include "Launcher/FeaturedGames.h"
#include "Launcher/LauncherSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace ZYL;
    // Offline: the list comes from the file in the working folder.
    SetLauncherSettings(LauncherSettings{});
    if (chdir(Fuzz::WorkFolder().c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    Fuzz::WriteInput("featuredgames.dat", data, size);
    FeaturedGameList list;
    if (list.Games().size() != 4) __builtin_trap();
    for (int i = -1; i <= 4; ++i) {
        list.GetGameId(i);
        list.GetGameName(i);
        list.GetGameImage(i);
    }
    SplitFeaturedGameLine(Fuzz::AsText(data, size));
    return 0;
}

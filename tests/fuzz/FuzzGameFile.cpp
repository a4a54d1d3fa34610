// The launcher's "game.dat": the game id and name lines, as the dialog reads them.
#include "Launcher/TextFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    if (!ZYL::ReadTextLines(ZYL::Fuzz::WriteInput("game.dat", data, size), 2, lines)) return 0;
    if (lines.size() > 2) __builtin_trap();
    for (const std::string& line : lines)
        if (line.size() > 64 * 1024) __builtin_trap();
    return 0;
}

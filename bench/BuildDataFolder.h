// The benchmarks that draw read the shader files from the build tree's data folder, one level
// above the benchmark program.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace ZYL::Bench {

inline void EnterBuildDataFolder() {
    if (char* base = SDL_GetBasePath()) {
        const std::string root = std::string(base) + "..";
        SDL_free(base);
        if (chdir(root.c_str()) != 0) std::fprintf(stderr, "cannot enter %s\n", root.c_str());
    }
}

// A benchmark program's main, run from that folder.
inline int RunInBuildDataFolder(int argc, char** argv) {
    EnterBuildDataFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ZYL::Bench

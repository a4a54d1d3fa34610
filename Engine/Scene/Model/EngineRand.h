// EngineRand: the engine's own seedable random numbers with the 15-bit range its arithmetic assumes.
#pragma once

#include <cstdint>

namespace ZYL {

constexpr int32_t ENGINE_RAND_MAX = 32767;

// The next number in 0..ENGINE_RAND_MAX. Main thread only, like everything that draws from it.
int32_t EngineRand();
// Restarts the sequence; the same seed gives the same numbers.
void SeedEngineRand(uint32_t seed);
// A uniform number in [0, 1) from two draws: first x 2^-15 plus second x 2^-30.
double EngineRandUnit();

} // namespace ZYL

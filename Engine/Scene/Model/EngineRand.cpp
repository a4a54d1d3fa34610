// EngineRand: a linear congruential generator whose high bits give 15-bit numbers.
#include "Engine/Scene/Model/EngineRand.h"

namespace ZYL {

namespace {
// The state starts as if seeded with 1, so an unseeded run is repeatable too.
uint32_t randState = 1;
} // namespace

int32_t EngineRand() {
    randState = randState * 214013u + 2531011u;
    return static_cast<int32_t>((randState >> 16) & 0x7FFFu);
}

void SeedEngineRand(uint32_t seed) {
    randState = seed;
}

double EngineRandUnit() {
    const double first = EngineRand();
    const double second = EngineRand();
    return first * (1.0 / 32768.0) + second * (1.0 / 1073741824.0);
}

} // namespace ZYL

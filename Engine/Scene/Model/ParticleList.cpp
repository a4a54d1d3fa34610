// The particle-list maker registration.
#include "Engine/Scene/Model/ParticleList.h"

namespace ZYL {

namespace {
ParticleListMaker particleListMaker = nullptr;
} // namespace

void SetParticleListMaker(ParticleListMaker maker) {
    particleListMaker = maker;
}

std::unique_ptr<ParticleList> MakeParticleList() {
    // Each call makes a new list through the registered maker; before registration every call
    // gives null and no list.
    return particleListMaker ? particleListMaker() : nullptr;
}

} // namespace ZYL

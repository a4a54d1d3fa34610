// The live particles spawned into an entity; the particle system supplies the real list.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <memory>

namespace ZYL {

class ParticleList {
public:
    virtual ~ParticleList() = default;
    // Drops every particle.
    virtual void Clear() = 0;
    // Marks every particle whose type has this name as dead.
    virtual void ClearType(Symbol typeName) = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw(Point offset, float alpha) = 0;
};

using ParticleListMaker = std::unique_ptr<ParticleList> (*)();

// Set by the particle system at start-up; without it entities carry no particle list.
void SetParticleListMaker(ParticleListMaker maker);
std::unique_ptr<ParticleList> MakeParticleList();

} // namespace ZYL

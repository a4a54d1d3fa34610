// The sound engine as the program's start-up, focus handling and exit drive it.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"

#include <memory>

namespace ZYL {

class SoundEngine;

// Owns the global sound engine from its creation at start-up to its deletion at the exit.
class SoundSubsystem final : public IAppSoundEngine {
public:
    SoundSubsystem();
    ~SoundSubsystem() override;

    void Start() override;
    void Stop() override;
    void PauseDevice(bool paused) override;
    void DeliverReports() override;

    SoundEngine* Engine() const { return engine.get(); }

private:
    std::unique_ptr<SoundEngine> engine;
};

// The factory the program registers for its sound engine.
std::unique_ptr<IAppSoundEngine> MakeSoundSubsystem();

} // namespace ZYL

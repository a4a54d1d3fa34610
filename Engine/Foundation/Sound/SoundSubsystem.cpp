// The sound engine behind the program's subsystem seam: made and started at start-up, paused
// with the window focus, stopped and deleted at the exit.
#include "Engine/Foundation/Sound/SoundSubsystem.h"

#include "Engine/Foundation/Sound/SoundEngine.h"

namespace ZYL {

SoundSubsystem::SoundSubsystem() : engine(std::make_unique<SoundEngine>()) {
    GlobalSoundEngine = engine.get();
}

SoundSubsystem::~SoundSubsystem() {
    if (GlobalSoundEngine == engine.get()) GlobalSoundEngine = nullptr;
}

void SoundSubsystem::Start() {
    engine->StartSoundEngine();
}

void SoundSubsystem::Stop() {
    // A failure the audio thread handed over is still a fatal report at the exit.
    engine->DeliverReports();
    engine->StopSoundEngine();
}

void SoundSubsystem::PauseDevice(bool paused) {
    engine->SetDevicePaused(paused);
}

void SoundSubsystem::DeliverReports() {
    if (engine) engine->DeliverReports();
}

std::unique_ptr<IAppSoundEngine> MakeSoundSubsystem() {
    return std::make_unique<SoundSubsystem>();
}

} // namespace ZYL

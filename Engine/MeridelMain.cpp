// The game program's entry point: registers the subsystems and hands over to GameMain.
#include "Engine/Foundation/App.h"
#include "Engine/Foundation/SoundSubsystem.h"

#include <utility>

int main(int argumentCount, char** arguments) {
    // Subsystems not registered here run as their do-nothing defaults.
    ZYL::AppSubsystemFactories factories;
    factories.soundEngine = ZYL::MakeSoundSubsystem;
    ZYL::RegisterAppSubsystems(std::move(factories));
    ZYL::GameMain(argumentCount, arguments);
}

// The game program's entry point: registers the subsystems and hands over to GameMain.
#include "Engine/Foundation/App.h"
#include "Engine/Foundation/RendererSubsystem.h"
#include "Engine/Foundation/SoundSubsystem.h"
#include "Engine/Game/ScriptServices.h"

#include <utility>

int main(int argumentCount, char** arguments) {
    // Subsystems not registered here run as their do-nothing defaults.
    ZYL::AppSubsystemFactories factories;
    factories.soundEngine = ZYL::MakeSoundSubsystem;
    factories.renderer = [] { return std::make_unique<ZYL::RendererSubsystem>(); };
    factories.scripts = ZYL::MakeMainScripts;
    ZYL::RegisterAppSubsystems(std::move(factories));
    ZYL::GameMain(argumentCount, arguments);
}

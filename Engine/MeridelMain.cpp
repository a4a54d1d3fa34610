// The game program's entry point: registers the subsystems and hands over to GameMain.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Render/RendererSubsystem.h"
#include "Engine/Foundation/Sound/SoundSubsystem.h"
#include "Engine/Game/EngineKinds.h"
#include "Engine/Game/Script/ScriptServices.h"
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Model/RendererSceneAdapter.h"

#include <utility>

int main(int argumentCount, char** arguments) {
    // Subsystems not registered here run as their do-nothing defaults.
    ZYL::AppSubsystemFactories factories;
    factories.soundEngine = ZYL::MakeSoundSubsystem;
    factories.renderer = [] { return std::make_unique<ZYL::RendererSubsystem>(); };
    factories.scripts = ZYL::MakeMainScripts;
    ZYL::RegisterAppSubsystems(std::move(factories));
    // The object model's way to the renderer and the save files, for the whole run: the adapter
    // follows whichever renderer the spine has created and answers with the whole canvas before.
    static ZYL::RendererSceneAdapter sceneRenderer;
    static ZYL::FileSaveStore saveFiles;
    ZYL::SetSceneRenderer(&sceneRenderer);
    ZYL::SetSaveFileStore(&saveFiles);
    // Scenes, objects and drawables are made by name while the game files are read.
    ZYL::RegisterEngineKinds();
    ZYL::GameMain(argumentCount, arguments);
}

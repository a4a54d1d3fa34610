// The game program's entry point: registers the subsystems and hands over to GameMain.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/SaveFolder.h"
#include "Engine/Foundation/Render/RendererSubsystem.h"
#include "Engine/Foundation/Sound/SoundSubsystem.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/Script/GameScriptBridge.h"
#include "Engine/Game/Script/ScriptServices.h"
#include "Engine/Game/Social/SocialSubsystem.h"
#include "Engine/Scene/Model/EngineRand.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Model/RendererSceneAdapter.h"
#include "Engine/Scene/Objects/SaveFiles.h"
#include "Platform/System/StandardDescriptors.h"

#include <chrono>
#include <utility>

int main(int argumentCount, char** arguments) {
    // Started with its outputs closed, the game would hand their numbers to the display
    // connection and write its warnings into it.
    ZYL::OpenNullOntoClosedStandardDescriptors();
    // Subsystems not registered here run as their do-nothing defaults.
    ZYL::AppSubsystemFactories factories;
    factories.soundEngine = ZYL::MakeSoundSubsystem;
    factories.renderer = [] { return std::make_unique<ZYL::RendererSubsystem>(); };
    factories.scripts = ZYL::MakeMainScripts;
    factories.socials = ZYL::Social::MakeSocialSubsystem;
    // The Game is the path factory's "/": made when first asked for, registered under that path.
    factories.game = []() -> ZYL::IAppGame* {
        ZYL::Scriptable* root = ZYL::GetOrCreateScriptable("/");
        return root && root->GetTypeTag() == ZYL::TAG_GAME ? static_cast<ZYL::Game*>(root) : nullptr;
    };
    factories.profileWindowMode = [](bool& fullscreen) {
        return ZYL::ReadProfileWindowMode(ZYL::GetProfileFolder(-1), fullscreen);
    };
    ZYL::RegisterAppSubsystems(std::move(factories));
    // The object model's way to the renderer and the save files, for the whole run: the adapter
    // follows whichever renderer the spine has created and answers with the whole canvas before.
    static ZYL::RendererSceneAdapter sceneRenderer;
    static ZYL::FileSaveStore saveFiles;
    static ZYL::GameScriptBridge gameScripts;
    ZYL::SetSceneRenderer(&sceneRenderer);
    ZYL::SetSaveFileStore(&saveFiles);
    ZYL::SetGameScripts(&gameScripts);
    // The Game, scenes, objects and drawables are made by name while the game files are read.
    ZYL::RegisterEntityMakers();
    // Random picks differ from run to run; tests seed the generator themselves.
    ZYL::SeedEngineRand(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    ZYL::GameMain(argumentCount, arguments);
}

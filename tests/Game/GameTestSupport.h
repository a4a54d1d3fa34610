// Test support for the Game: a real Game made by the path factory in a fresh folder, with the real
// script state, scene and object makers, save files on disk and a private save folder.
#pragma once

#include "Engine/Game/Game.h"
#include "Engine/Game/Script/GameScriptBridge.h"
#include "Engine/Game/Script/ScriptServices.h"
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Objects/Object.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZYL::Testing {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the test's folder (the working folder while the test runs).
    void WriteFile(const std::string& path, const std::string& bytes);
    // Writes "data/global.lua" (the script tables and `extra`) and runs the start-up registration.
    void StartScripts(const std::string& extra = "");
    // Makes the Game through the path factory, as start-up does, and sets its data root.
    Game* MakeGame();
    // Deletes the Game and its resource manager without the exit's save; the test may make another.
    void DropGame();

    // A sub-scene of `parent`, active, of the given size.
    Scene* AddScene(Scene* parent, const std::string& name, float width = 1024.0f, float height = 768.0f);
    // An object of the scene with a rectangle picking shape at (x, y) of the size.
    Object* AddObject(Scene* scene, const std::string& name, float x = 0.0f, float y = 0.0f, float width = 0.0f,
                      float height = 0.0f);
    // Adds a handler compiled in the real script state.
    void AddHandler(Scriptable* entity, const char* event, const std::string& source);
    // Runs one frame's update with the mouse at (x, y) with the buttons.
    void Frame(float x, float y, uint32_t buttons, double dt = 0.0);
    // Runs Lua code in the main state; a Lua error fails the test.
    void Run(const std::string& code);
    std::string Eval(const std::string& expression);

    // The source compiled by the running Lua, as "Script/scripts.dat" holds it; a game's load runs
    // that file and needs a Lua `InitializeGame`.
    static std::string CompiledLua(const std::string& source);

    std::vector<std::string> Warnings() const;
    bool Warned(const std::string& text) const;
    std::vector<std::string> Fatals() const { return fatal.Texts(); }

    std::string DataRoot() const { return folder.Path() + "/data/"; }
    std::string SaveRoot() const { return folder.Path() + "/saves/"; }

    TemporaryFolder folder;
    LogCapture log;
    FatalCapture fatal;
    MainScriptHost host;
    GameScriptBridge bridge;
    FileSaveStore files;
    Game* game = nullptr;

private:
    std::string previousFolder;
};

} // namespace ZYL::Testing

// Test support for the Game.
#include "GameTestSupport.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Model/SaveFileStore.h"
#include "Engine/Scene/Model/ScriptHost.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "fixtures/SceneDoubles.h"

extern "C" {
#include <lauxlib.h>
}

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ZYL::Testing {

namespace {

// The root maker is a plain function pointer and can hold no state, so SetUp stores the save
// folder here before registering the maker; every Game made through the root maker uses the value
// from the latest SetUp.
std::string saveRootForMaker;

// Registered in SetUp as the maker for the root path shape; the Game it returns is deleted by
// DropGame, not by the registry.
Scriptable* MakeTestGame() {
    return new Game(saveRootForMaker);
}

// Empty tables for each script type, plus a point metatable whose __tostring joins the two
// coordinates with ";", so {3, 4} prints as "3;4"; StartScripts appends the test's own source
// after this text.
const char* const GlobalScript = R"(
Scriptable = {}
Object = {}
Scene = {}
Game = {}
Achievement = {}
TaskList = {}
SocialManager = {}
PointMetatable = { __tostring = function(p) return p[1] .. ";" .. p[2] end }
function CreateMeta(engine) end
)";

} // namespace

// The previous working folder is saved before switching, so TearDown can return to it; after the
// switch, relative paths such as "data/global.lua" resolve inside the test folder.
void GameTest::SetUp() {
    previousFolder = std::filesystem::current_path().string();
    std::filesystem::create_directories(folder / "data");
    std::filesystem::create_directories(folder / "saves");
    std::filesystem::current_path(folder.Path());
    // Set before the maker is registered, so the first Game made already sees this test's save
    // folder.
    saveRootForMaker = SaveRoot();
    RegisterEntityMakers();
    SetScriptableMaker(PathShape::Root, MakeTestGame);
    SetScriptHost(&host);
    SetGameScripts(&bridge);
    SetSaveFileStore(&files);
    // Mouse and both keyboard arrays start cleared, so input left by an earlier test cannot reach
    // this test's first frame.
    CurrentMouseState = {};
    std::memset(KeyboardState, 0, KeyboardStateSize);
    std::memset(PreviousKeyboardState, 0, KeyboardStateSize);
    SetCurrentMatrix(Matrix3::Identity());
}

// The Game is dropped first, while the script state and the registry still exist; the global
// pointers to this fixture's host, bridge and file store are then cleared, because those members
// end with the fixture.
void GameTest::TearDown() {
    DropGame();
    MainScriptState.Close();
    ForgetScriptables();
    SetScriptHost(nullptr);
    SetGameScripts(nullptr);
    SetGameServices(nullptr);
    SetSaveFileStore(nullptr);
    CurrentScriptState = nullptr;
    CurrentMouseState = {};
    std::memset(KeyboardState, 0, KeyboardStateSize);
    std::memset(PreviousKeyboardState, 0, KeyboardStateSize);
    // The working folder is restored last, after every step that could still read a relative path.
    std::filesystem::current_path(previousFolder);
}

void GameTest::WriteFile(const std::string& path, const std::string& bytes) {
    Testing::WriteFile(folder / path, bytes);
}

void GameTest::StartScripts(const std::string& extra) {
    WriteFile("data/global.lua", std::string(GlobalScript) + extra);
    RegisterScriptTypes();
}

// "/" resolves through the root maker registered in SetUp; EXPECT_TRUE only records a failure, so
// the cast still runs when the tag is wrong.
Game* GameTest::MakeGame() {
    Scriptable* root = GetOrCreateScriptable("/");
    EXPECT_TRUE(root && root->GetTypeTag() == TAG_GAME);
    game = static_cast<Game*>(root);
    game->GetResourceManager()->SetDataRoot(DataRoot());
    game->InitSocial();
    return game;
}

// Returns at once when no Game exists, so TearDown can call it after a test has already dropped
// one; the resource manager is fetched before the Game is deleted and is deleted on its own
// afterwards.
void GameTest::DropGame() {
    if (!game) return;
    ResourceManager* resources = game->GetResourceManager();
    resources->StopLoaderThread();
    // Unregistered before deletion, so the registry keeps no pointer to the freed Game.
    ForgetScriptable(game);
    delete game;
    game = nullptr;
    ClearScriptableRegistry();
    delete resources;
}

// Scene paths end with "/", while AddObject's paths do not; for example, parent "/" and name
// "menu" give "/menu/", and "button" under that scene gives "/menu/button".
Scene* GameTest::AddScene(Scene* parent, const std::string& name, float width, float height) {
    Scriptable* entity = GetOrCreateScriptable(parent->GetPath() + name + "/");
    EXPECT_TRUE(entity && entity->GetTypeTag() == TAG_SCENE) << name;
    Scene* scene = static_cast<Scene*>(entity);
    scene->SetName(name);
    EXPECT_TRUE(parent->AddSubScene(scene)) << name;
    scene->SetSize(width, height);
    scene->SetActiveFlag(true);
    return scene;
}

Object* GameTest::AddObject(Scene* scene, const std::string& name, float x, float y, float width, float height) {
    Scriptable* entity = GetOrCreateScriptable(scene->GetPath() + name);
    EXPECT_TRUE(entity && IsObjectTag(entity->GetTypeTag())) << name;
    Object* object = static_cast<Object*>(entity);
    object->SetName(name);
    scene->AddObject(object);
    object->SetPosition(x, y);
    object->SetSize(width, height);
    object->SetPickingType(PickingType::Object);
    return object;
}

void GameTest::AddHandler(Scriptable* entity, const char* event, const std::string& source) {
    EXPECT_TRUE(entity->AddEventHandler(event, source)) << event;
}

// The mouse state is written before Update, so this frame's update reads the new position and
// buttons.
void GameTest::Frame(float x, float y, uint32_t buttons, double dt) {
    CurrentMouseState.x = x;
    CurrentMouseState.y = y;
    CurrentMouseState.buttons = buttons;
    game->Update(dt);
}

// The stack top is restored whether the call succeeds or fails, so error messages never pile up on
// the stack; ASSERT_NE returns from Run when no state exists.
void GameTest::Run(const std::string& code) {
    lua_State* state = MainScriptState.State;
    ASSERT_NE(state, nullptr);
    const int top = lua_gettop(state);
    if (luaL_loadstring(state, code.c_str()) != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK)
        ADD_FAILURE() << "Lua error: " << lua_tostring(state, -1) << "\nin: " << code;
    lua_settop(state, top);
}

// Prefixing "return " makes the expression the chunk's single result; luaL_tolstring turns any
// value into text, honouring __tostring, and the settop then drops both the result and its text.
std::string GameTest::Eval(const std::string& expression) {
    lua_State* state = MainScriptState.State;
    if (!state) return "<no state>";
    const int top = lua_gettop(state);
    std::string result = "<error>";
    const std::string code = "return " + expression;
    if (luaL_loadstring(state, code.c_str()) != LUA_OK || lua_pcall(state, 0, 1, 0) != LUA_OK)
        ADD_FAILURE() << "Lua error: " << lua_tostring(state, -1) << "\nin: " << code;
    else
        result = luaL_tolstring(state, -1, nullptr);
    lua_settop(state, top);
    return result;
}

namespace {
// The writer for lua_dump; it appends each piece to the string passed as `out`, and returning 0
// lets the dump go on.
int AppendChunk(lua_State*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}
} // namespace

// Uses a separate, throwaway state; if the source fails to compile, the result is empty.
std::string GameTest::CompiledLua(const std::string& source) {
    lua_State* state = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(state, source.c_str()) == LUA_OK) lua_dump(state, AppendChunk, &chunk);
    lua_close(state);
    return chunk;
}

// Keeps only Warn-level lines, in the order they were captured.
std::vector<std::string> GameTest::Warnings() const {
    std::vector<std::string> warnings;
    for (const CapturedLine& line : log.Lines())
        if (line.level == LogLevel::Warn) warnings.push_back(line.text);
    return warnings;
}

// Matches substrings, so a fragment of a warning is enough.
bool GameTest::Warned(const std::string& text) const {
    for (const std::string& warning : Warnings())
        if (warning.find(text) != std::string::npos) return true;
    return false;
}

} // namespace ZYL::Testing

// Test support for the script state.
#include "ScriptTestSupport.h"

#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "fixtures/SceneDoubles.h"

extern "C" {
#include <lauxlib.h>
}

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ZYL::Testing {

namespace {

// Each path shape gets its own maker, and each maker tags a fresh ScriptEntity with that shape's
// tag, so GetCType later tells game, scene and object paths apart.
Scriptable* MakeGame() {
    return new ScriptEntity(TAG_GAME);
}
Scriptable* MakeScene() {
    return new ScriptEntity(TAG_SCENE);
}
Scriptable* MakeObject() {
    return new ScriptEntity(TAG_OBJECT);
}

} // namespace

// Empty tables for registration to fill, a point metatable whose __tostring gives "x;y", the table
// E that Ref fills, and a CreateMeta that keeps its argument in EngineHandle.
const char* const StandardGlobalScript = R"(
Scriptable = {}
Object = {}
Scene = {}
Game = {}
Achievement = {}
TaskList = {}
SocialManager = {}
PointMetatable = { __tostring = function(p) return p[1] .. ";" .. p[2] end }
E = {}
function CreateMeta(engine) EngineHandle = engine end
)";

// The working folder moves to the temporary folder before any state loads "data/global.lua" by its
// relative path, and the previous folder is kept for TearDown to restore; the makers must be set
// before Entity asks GetOrCreateScriptable for a path.
void ScriptTest::SetUp() {
    previousFolder = std::filesystem::current_path().string();
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::create_directories(folder / "data");
    std::filesystem::current_path(folder.Path());
    SetScriptableMaker(PathShape::Root, MakeGame);
    SetScriptableMaker(PathShape::Scene, MakeScene);
    SetScriptableMaker(PathShape::Object, MakeObject);
    SetScriptHost(&host);
    CurrentScriptState = nullptr;
}

// The state is closed while host and services are still set, and the registered scriptables are
// forgotten so the next test starts with none; the folder is restored last.
void ScriptTest::TearDown() {
    MainScriptState.Close();
    SetScriptHost(nullptr);
    SetGameServices(nullptr);
    ForgetScriptables();
    CurrentScriptState = nullptr;
    std::filesystem::current_path(previousFolder);
}

void ScriptTest::WriteFile(const std::string& path, const std::string& bytes) {
    // std::ofstream does not make folders, so the parent folders are made first; binary mode
    // writes the bytes unchanged.
    std::filesystem::create_directories(std::filesystem::path(folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << bytes;
}

void ScriptTest::Register(const std::string& globalScript) {
    WriteFile("data/global.lua", globalScript);
    RegisterScriptTypes();
}

void ScriptTest::Run(const std::string& code) {
    // ASSERT_NE in a void method returns only from Run, not from the test.
    ASSERT_NE(L(), nullptr);
    // The saved top lets the settop below drop an error message or any leftover values.
    const int top = lua_gettop(L());
    // The call runs only if loading succeeded; on either failure the error message is on top of
    // the stack.
    if (luaL_loadstring(L(), code.c_str()) != LUA_OK || lua_pcall(L(), 0, 0, 0) != LUA_OK)
        ADD_FAILURE() << "Lua error: " << lua_tostring(L(), -1) << "\nin: " << code;
    lua_settop(L(), top);
}

std::string ScriptTest::Eval(const std::string& expression) {
    if (!L()) return "<no state>";
    const int top = lua_gettop(L());
    std::string result = "<error>";
    const std::string code = "return " + expression;
    if (luaL_loadstring(L(), code.c_str()) != LUA_OK || lua_pcall(L(), 0, 1, 0) != LUA_OK) {
        ADD_FAILURE() << "Lua error: " << lua_tostring(L(), -1) << "\nin: " << code;
    } else {
        // luaL_tolstring pushes its string as well; the settop below pops it with the result.
        result = luaL_tolstring(L(), -1, nullptr);
    }
    lua_settop(L(), top);
    return result;
}

void ScriptTest::SetGlobalFunction(const char* name, lua_CFunction function) {
    lua_pushcfunction(L(), function);
    lua_setglobal(L(), name);
}

ScriptEntity* ScriptTest::Entity(const std::string& path) {
    return static_cast<ScriptEntity*>(GetOrCreateScriptable(path));
}

std::string ScriptTest::Ref(Typeable* entity) {
    const int top = lua_gettop(L());
    lua_getglobal(L(), "E");
    // A script may have replaced or removed E, so a new table is made; pushvalue keeps a copy on
    // the stack after setglobal takes one.
    if (!lua_istable(L(), -1)) {
        lua_pop(L(), 1);
        lua_newtable(L());
        lua_pushvalue(L(), -1);
        lua_setglobal(L(), "E");
    }
    // Keys only grow within a fixture, so earlier expressions keep pointing at their entities: the
    // first call gives "E[1]", the second "E[2]".
    const int key = ++nextReference;
    ScriptState::PushEntity(L(), entity);
    lua_rawseti(L(), -2, key);
    lua_settop(L(), top);
    return "E[" + std::to_string(key) + "]";
}

std::vector<std::string> ScriptTest::Warnings() const {
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines())
        if (line.level == LogLevel::Warn) warnings.push_back(line.text);
    return warnings;
}

} // namespace ZYL::Testing

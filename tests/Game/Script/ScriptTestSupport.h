// Test support for the script state: entities made by path shape, a fixture that runs the main
// state from a "data/global.lua" in a fresh folder, and helpers to run Lua and read results.
#pragma once

#include "Engine/Game/Script/Binding.h"
#include "Engine/Game/Script/ScriptServices.h"
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZYL::Testing {

// A scriptable whose path is the one it was registered under, tagged by the shape of that path.
class ScriptEntity : public Scriptable {
public:
    explicit ScriptEntity(uint32_t tag) : tag(tag) {}
    uint32_t GetTypeTag() const override { return tag; }
    String GetPath() const override { return GetRegisteredPath() ? *GetRegisteredPath() : String("?"); }

private:
    uint32_t tag;
};

// An engine record that scripts can hold but that is not a scriptable.
class ScriptRecord : public Typeable {
public:
    uint32_t GetTypeTag() const override { return FourCC("ACHI"); }
};

// An entity class whose arguments must carry the object tag.
class TestObject : public ScriptEntity {
public:
    TestObject() : ScriptEntity(TAG_OBJECT) {}
};

// The Game's loaded bytecode block, for handlers that run from stored chunk records.
class BlockServices : public IGameServices {
public:
    void RegisterGlobalEvent(Symbol, Scriptable*) override {}
    BytecodeBlock GetBytecodeBlock() const override { return block; }
    BytecodeBlock block;
};

// Every function table, the point metatable and a CreateMeta that notes its argument.
extern const char* const StandardGlobalScript;

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the test's folder (the working folder while the test runs).
    void WriteFile(const std::string& path, const std::string& bytes);
    // Writes "data/global.lua" and runs the whole start-up registration.
    void Register(const std::string& globalScript = StandardGlobalScript);
    lua_State* L() const { return MainScriptState.State; }

    // Runs a chunk as a protected call; a Lua error fails the test. The stack is left as it was.
    void Run(const std::string& code);
    // Evaluates one expression in a protected call and returns luaL_tolstring's text of it
    // (nil as "nil"); a Lua error fails the test and gives "<error>".
    std::string Eval(const std::string& expression);
    // Registers a C function as a global.
    void SetGlobalFunction(const char* name, lua_CFunction function);

    // A registered entity at the path, made by the shape of the path.
    ScriptEntity* Entity(const std::string& path);
    // The Lua expression for an entity's light userdata, through the global table `E`.
    std::string Ref(Typeable* entity);

    std::vector<std::string> Warnings() const;
    std::vector<std::string> Fatals() const { return fatal.Texts(); }
    void ClearLog() { log.Clear(); }
    const LogCapture& Log() const { return log; }

    TemporaryFolder folder;
    LogCapture log;
    FatalCapture fatal;
    MainScriptHost host;

private:
    std::string previousFolder;
    int nextReference = 0;
};

} // namespace ZYL::Testing

namespace ZYL {
template <> struct ScriptEntityClass<Testing::TestObject> {
    static constexpr const char* Name = "Object";
    static bool TagFits(uint32_t tag) { return tag == TAG_OBJECT; }
    static void ReportWrongTag(lua_State* state, int index) {
        LogScriptError(state, "Argument %i is Scriptable, but not type Object", index);
    }
};
} // namespace ZYL

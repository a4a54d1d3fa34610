// Doubles at the object model's seams (script host, game services, save files), test entities
// made by path shape, and a fixture that installs them and captures warnings.
#pragma once

#include "Engine/Foundation/Log.h"
#include "Engine/Scene/GameServices.h"
#include "Engine/Scene/Property.h"
#include "Engine/Scene/SaveFileStore.h"
#include "Engine/Scene/ScriptHost.h"
#include "Engine/Scene/Scriptable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZYL::Testing {

// A handler's identity in the doubles: the bytes its code carries.
ScriptCode MakeCode(const std::string& label);

// Records every run and answers questions from a table. A run can also perform an action, so a
// handler can queue events, set properties or add handlers as real script code would.
class RecordingScriptHost : public IScriptHost {
public:
    struct Run {
        Scriptable* self;
        std::string code;
        std::string argument; // type name and text
        bool question;
    };

    void CompileCodePiece(std::string_view source, ScriptCode& out) override;
    bool RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) override;
    std::optional<bool> AskCode(Scriptable* self, const ScriptCode& code, const Property& arg) override;

    std::string CodeLabel(const ScriptCode& code) const;

    std::vector<Run> runs;
    std::vector<std::string> compiled;
    std::map<std::string, std::function<void(Scriptable*, const Property&)>> actions;
    std::map<std::string, std::optional<bool>> answers;
};

class FakeGameServices : public IGameServices {
public:
    void RegisterGlobalEvent(Symbol eventName, Scriptable* receiver) override;
    BytecodeBlock GetBytecodeBlock() const override { return block; }

    std::vector<std::pair<std::string, Scriptable*>> receivers;
    BytecodeBlock block;
};

class MemorySaveFileStore : public ISaveFileStore {
public:
    bool ReadWholeFile(const std::string& path, std::string& text) override;
    bool WriteWholeFile(const std::string& path, std::string_view bytes) override;

    std::map<std::string, std::string> files;
};

// An entity whose path is the one it was registered under, tagged by the shape of that path.
class TestEntity : public Scriptable {
public:
    explicit TestEntity(uint32_t tag) : tag(tag) {}
    uint32_t GetTypeTag() const override { return tag; }
    String GetPath() const override { return GetRegisteredPath() ? *GetRegisteredPath() : String("?"); }

    // Exposed for the tests.
    using Scriptable::ReceivedEventsQueue;

private:
    uint32_t tag;
};

// The text of a property as the doubles record it: "number 3".
std::string Describe(const Property& property);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered test entity at the path.
    TestEntity* Entity(const std::string& path);
    // Warnings logged since the start of the test (or the last ClearWarnings).
    const std::vector<std::string>& Warnings() const;
    void ClearWarnings();
    bool Warned(const std::string& text) const;
    // Fatal reports since the start of the test; the hook returns instead of ending the process.
    const std::vector<std::string>& Fatals() const;

    RecordingScriptHost host;
    FakeGameServices services;
    MemorySaveFileStore files;
};

} // namespace ZYL::Testing

// Doubles at the object model's seams and the shared test fixture.
#include "SceneDoubles.h"

#include "Engine/Scene/ScriptableRegistry.h"

#include <algorithm>
#include <memory>

namespace ZYL::Testing {

namespace {

// These are shared by every SceneTest through the sink and hook installed in SetUp, and SetUp
// clears both each time.
std::vector<std::string> capturedWarnings;
std::vector<std::string> capturedFatals;

class WarningSink : public LogSink {
public:
    // Only warnings are kept; other levels are dropped.
    void Write(LogLevel level, const char* text) override {
        if (level == LogLevel::Warn) capturedWarnings.emplace_back(text);
    }
};

// Each maker returns a TestEntity tagged for its path shape. SetUp installs them so that
// GetOrCreateScriptable builds test entities.
Scriptable* MakeRootEntity() {
    return new TestEntity(TAG_GAME);
}
Scriptable* MakeSceneEntity() {
    return new TestEntity(TAG_SCENE);
}
Scriptable* MakeObjectEntity() {
    return new TestEntity(TAG_OBJECT);
}

} // namespace

// The label becomes the byte code, which CodeLabel returns. It therefore keys both actions and
// answers.
ScriptCode MakeCode(const std::string& label) {
    ScriptCode code;
    code.ByteCode = label;
    return code;
}

// Records every source compiled and produces labelled code, so later runs of it log "compiled:"
// plus the source.
void RecordingScriptHost::CompileCodePiece(std::string_view source, ScriptCode& out) {
    compiled.emplace_back(source);
    out.ByteCodeOffset = nullptr;
    // Like a chunk that returns no function, empty source yields no code.
    out.ByteCode = source.empty() ? std::string() : "compiled:" + std::string(source);
}

std::string RecordingScriptHost::CodeLabel(const ScriptCode& code) const {
    // Code held by offset is labelled "offset" whatever its byte code.
    if (code.ByteCodeOffset) return "offset";
    return code.ByteCode;
}

bool RecordingScriptHost::RunCode(Scriptable* self, const ScriptCode& code, const Property& arg) {
    const std::string label = CodeLabel(code);
    // The run is logged before its action, so runs raised by the action come after it in the log.
    // Every run reports success.
    runs.push_back({self, label, Describe(arg), false});
    auto action = actions.find(label);
    if (action != actions.end()) action->second(self, arg);
    return true;
}

std::optional<bool> RecordingScriptHost::AskCode(Scriptable* self, const ScriptCode& code,
                                                 const Property& arg) {
    const std::string label = CodeLabel(code);
    // Asks are logged like runs but flagged true. Labels without a set answer give no answer.
    runs.push_back({self, label, Describe(arg), true});
    auto answer = answers.find(label);
    return answer != answers.end() ? answer->second : std::nullopt;
}

void FakeGameServices::RegisterGlobalEvent(Symbol eventName, Scriptable* receiver) {
    const std::pair<std::string, Scriptable*> entry(eventName, receiver);
    // Registering the same event and receiver twice keeps one entry.
    if (std::find(receivers.begin(), receivers.end(), entry) == receivers.end()) receivers.push_back(entry);
}

bool MemorySaveFileStore::ReadWholeFile(const std::string& path, std::string& text) {
    auto found = files.find(path);
    if (found == files.end()) return false;
    text = found->second;
    return true;
}

bool MemorySaveFileStore::WriteWholeFile(const std::string& path, std::string_view bytes) {
    // Writes replace any earlier text at the same path, and a read of an unwritten path fails.
    files[path] = std::string(bytes);
    return true;
}

std::string Describe(const Property& property) {
    // Formats a property as its type name and value, for example "number 0.1" or "null nil", as
    // seen in the run logs.
    return std::string(Property::GetTypeName(property.GetType())) + " " + property.ToString();
}

void SceneTest::SetUp() {
    capturedWarnings.clear();
    capturedFatals.clear();
    AddLogSink(std::make_unique<WarningSink>());
    // Fatal errors are collected here, so tests can inspect them through Fatals().
    SetFatalErrorHook([](const std::string& text) { capturedFatals.push_back(text); });
    SetScriptHost(&host);
    SetGameServices(&services);
    SetSaveFileStore(&files);
    SetScriptableMaker(PathShape::Root, MakeRootEntity);
    SetScriptableMaker(PathShape::Scene, MakeSceneEntity);
    SetScriptableMaker(PathShape::Object, MakeObjectEntity);
}

// Undoes every hook installed by SetUp, so the next test starts with an empty registry and no
// leftover doubles or sinks.
void SceneTest::TearDown() {
    ClearScriptableRegistry();
    SetScriptHost(nullptr);
    SetGameServices(nullptr);
    SetSaveFileStore(nullptr);
    for (PathShape shape : {PathShape::Root, PathShape::Scene, PathShape::Object})
        SetScriptableMaker(shape, nullptr);
    RemoveLogSinks();
    SetFatalErrorHook({});
}

TestEntity* SceneTest::Entity(const std::string& path) {
    return static_cast<TestEntity*>(GetOrCreateScriptable(path));
}

const std::vector<std::string>& SceneTest::Warnings() const {
    return capturedWarnings;
}

void SceneTest::ClearWarnings() {
    capturedWarnings.clear();
}

const std::vector<std::string>& SceneTest::Fatals() const {
    return capturedFatals;
}

bool SceneTest::Warned(const std::string& text) const {
    // Matches by substring, so a test can check part of a warning.
    return std::any_of(capturedWarnings.begin(), capturedWarnings.end(),
                       [&](const std::string& warning) { return warning.find(text) != std::string::npos; });
}

} // namespace ZYL::Testing

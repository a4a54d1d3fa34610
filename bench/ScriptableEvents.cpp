// Event dispatch of the object model against a bare call into the script host, and reading a
// Scriptable record against a bare rapidxml parse of the same text.
#include "Engine/Scene/Model/ScriptHost.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Serializer.h"

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

namespace {

using namespace ZYL;

// Counts runs: the cost of the engine side of a dispatch, without Lua.
class CountingHost : public IScriptHost {
public:
    void CompileCodePiece(std::string_view, ScriptCode&) override {}
    bool RunCode(Scriptable*, const ScriptCode& code, const Property&) override {
        // Each run adds the length of the code's bytes, so a run of Code("x") counts one; the
        // total is read at the end of each benchmark so the runs cannot be dropped.
        runs += code.ByteCode.size();
        return true;
    }
    // Answers true without running or counting anything.
    std::optional<bool> AskCode(Scriptable*, const ScriptCode&, const Property&) override { return true; }
    size_t runs = 0;
};

class BenchEntity : public Scriptable {
public:
    String GetPath() const override { return "/Bench/entity"; }
};

// The host never compiles anything, so these bytes are only a length for RunCode to count.
ScriptCode Code(const char* bytes) {
    ScriptCode code;
    code.ByteCode = bytes;
    return code;
}

// Handlers are added in this order, so "Update", the event the dispatch benchmark fires, is added
// last of the eight.
const char* const HandlerNames[] = {"Click",           "MouseOver", "MouseOut",     "Timer",
                                    "PropertyChanged", "EffectEnd", "AnimationEnd", "Update"};

void BM_HostCallBaseline(benchmark::State& state) {
    CountingHost counting;
    // Hiding the pointer from the compiler keeps the call virtual, so the baseline pays the same
    // indirect call a dispatch through the host would.
    IScriptHost* host = &counting;
    benchmark::DoNotOptimize(host);
    BenchEntity entity;
    const ScriptCode code = Code("x");
    const Property arg(1.0);
    for (auto _ : state) {
        host->RunCode(&entity, code, arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counting.runs);
}
BENCHMARK(BM_HostCallBaseline);

// The last of eight own handlers, or one found `levels` classes up.
void BM_ExecuteEvent(benchmark::State& state) {
    CountingHost host;
    // The host is set globally for the dispatch and cleared again before `host` goes out of scope
    // at the end.
    SetScriptHost(&host);
    const int levels = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BenchEntity>> chain;
    // This builds levels + 1 entities, each taking the next as its class, and handlers go only on
    // the last one. For example, with levels = 3 there are four entities, and the front one's
    // event is found three classes up.
    for (int i = 0; i <= levels; ++i) {
        chain.push_back(std::make_unique<BenchEntity>());
        if (i > 0) chain[i - 1]->SetClass(chain[i].get());
    }
    for (const char* name : HandlerNames)
        chain.back()->AddEventHandlerCompiled(name, Code("x"));
    const Property arg(1.0);
    for (auto _ : state)
        chain.front()->ExecuteEvent("Update", arg);
    benchmark::DoNotOptimize(host.runs);
    SetScriptHost(nullptr);
}
BENCHMARK(BM_ExecuteEvent)->Arg(0)->Arg(3);

// Four queued events and the update that delivers them.
void BM_QueuedEventsAndUpdate(benchmark::State& state) {
    CountingHost host;
    SetScriptHost(&host);
    BenchEntity entity;
    for (const char* name : HandlerNames)
        entity.AddEventHandlerCompiled(name, Code("x"));
    const Property arg(2.0);
    // Four Click events are queued on the entity, then one Update of 0.016 seconds delivers them,
    // all inside the timed loop.
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            entity.CallEvent("Click", arg);
        entity.Update(0.016);
    }
    benchmark::DoNotOptimize(host.runs);
    SetScriptHost(nullptr);
}
BENCHMARK(BM_QueuedEventsAndUpdate);

// The record holds 32 numeric properties and four queued Click events with a string argument, so
// reading it has more than bare properties to restore.
std::string RecordText() {
    BenchEntity entity;
    Serializer writer;
    writer.BeginWrite();
    for (int i = 0; i < 32; ++i)
        entity.GetPropertyList().Set(("p" + std::to_string(i)).c_str(), Property(i * 0.1));
    for (int i = 0; i < 4; ++i)
        entity.CallEvent("Click", Property("argument"));
    writer.OpenElement("object");
    entity.Save(writer);
    writer.CloseElement();
    return std::string(writer.GetOutput());
}

void BM_ParseRecordBaseline(benchmark::State& state) {
    const std::string text = RecordText();
    std::vector<char> buffer;
    for (auto _ : state) {
        // rapidxml parses in place and writes into its buffer, so the text is copied afresh each
        // time and ended with a zero byte.
        buffer.assign(text.begin(), text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> document;
        document.parse<0>(buffer.data());
        benchmark::DoNotOptimize(document.first_node());
    }
}
BENCHMARK(BM_ParseRecordBaseline);

void BM_ReadRecord(benchmark::State& state) {
    const std::string text = RecordText();
    BenchEntity entity;
    for (auto _ : state) {
        // A fresh reader is made per iteration, but the same entity is loaded into again each
        // time.
        Serializer reader;
        reader.BeginReadText(text, SaveTrust::PlayerFile);
        entity.Load(reader);
    }
    benchmark::DoNotOptimize(entity.GetPropertyList().Size());
}
BENCHMARK(BM_ReadRecord);

void BM_WriteRecord(benchmark::State& state) {
    const std::string text = RecordText();
    BenchEntity entity;
    {
        Serializer reader;
        reader.BeginReadText(text, SaveTrust::PlayerFile);
        entity.Load(reader);
    }
    Serializer writer;
    for (auto _ : state) {
        writer.BeginWrite();
        entity.Save(writer);
        benchmark::DoNotOptimize(writer.GetOutput().size());
    }
}
BENCHMARK(BM_WriteRecord);

} // namespace

BENCHMARK_MAIN();

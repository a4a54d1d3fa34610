// A bound engine call from Lua (Scriptable.GetProperty on a live entity) against a hand-written C
// function doing the same checks and lookup, and against a bare C function that returns the same
// value; all called from the same Lua loop, on an entity with no or 16 other properties.
// BM_BoundOverBare runs the bound and the bare loops alternately, so both meet the same load on
// the machine; its "ratio" is the bound time over the bare time. The name string's worked-out name
// remembers where it was last found, which the loop's one entity always confirms;
// BM_BoundOverBareTwoOrders asks two entities holding the names in opposite orders in turn, so
// that position never fits and every call goes through the name index.
#include "Engine/Game/Script/Binding.h"
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Scene/Model/Scriptable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

extern "C" {
#include <lauxlib.h>
}

namespace {

using namespace ZYL;

constexpr int kCallsPerRun = 1000;

class BenchEntity : public Scriptable {
public:
    String GetPath() const override { return "/Bench"; }
};

int BareGetProperty(lua_State* state) {
    lua_pushnumber(state, 42.0);
    return 1;
}

// What the binding does for GetProperty, written out: the count and `this` checks, the class check,
// the name argument, the lookup and the push.
int HandWrittenGetProperty(lua_State* state) {
    ScriptState::EnterScriptFunction(state);
    Typeable* entity = ScriptState::CheckArgs(state, 2, FindEntityByPath);
    Scriptable* self = Binding::AsThis<Scriptable>(state, entity);
    if (!self) {
        ScriptState::LeaveScriptFunction("GetProperty");
        lua_pushnil(state);
        return 1;
    }
    ScriptState::PushProperty(state, self->GetProperty(ScriptState::GetPropertyName(state, 2)));
    ScriptState::LeaveScriptFunction(nullptr);
    return 1;
}

// The main state with the Scriptable table, an entity holding Value = 42 after the others, one
// holding them in the opposite order, and loops calling `f` on the first or on both in turn.
struct Bench {
    BenchEntity entity, reversed;

    explicit Bench(int otherProperties) {
        ScriptState::Create();
        lua_State* state = MainScriptState.State;
        lua_newtable(state);
        lua_setglobal(state, "Scriptable");
        MainScriptState.FillScriptTable("Scriptable", ScriptableScriptFunctions());
        // Both functions are reached through a global, so the lookups cost the same.
        lua_getglobal(state, "Scriptable");
        lua_getfield(state, -1, "GetProperty");
        lua_setglobal(state, "ScriptableGetProperty");
        lua_pop(state, 1);
        lua_pushcfunction(state, BareGetProperty);
        lua_setglobal(state, "BareGetProperty");
        lua_pushcfunction(state, HandWrittenGetProperty);
        lua_setglobal(state, "HandWrittenGetProperty");
        lua_pushlightuserdata(state, static_cast<Typeable*>(&entity));
        lua_setglobal(state, "Entity");
        lua_pushlightuserdata(state, static_cast<Typeable*>(&reversed));
        lua_setglobal(state, "Reversed");
        // The entity has the others first, so a scan would pass them; the reversed one has them in
        // the opposite order, after Value.
        reversed.SetProperty("Value", Property(42.0));
        for (int i = 0; i < otherProperties; ++i) {
            entity.SetProperty(("Other" + std::to_string(i)).c_str(), Property(double(i)));
            reversed.SetProperty(("Other" + std::to_string(otherProperties - 1 - i)).c_str(), Property(double(i)));
        }
        entity.SetProperty("Value", Property(42.0));
        luaL_dostring(
            state, "function Loop(f, n) local e, sum = Entity, 0; for i = 1, n do sum = sum + f(e, 'Value') "
                   "end; return sum end");
        luaL_dostring(state, "function LoopInTurns(f, n) local both, sum = {Entity, Reversed}, 0; for i = 1, n do "
                             "sum = sum + f(both[i % 2 + 1], 'Value') end; return sum end");
    }
    ~Bench() { MainScriptState.Close(); }

    double Run(const char* function, const char* loop = "Loop") {
        lua_State* state = MainScriptState.State;
        lua_getglobal(state, loop);
        lua_getglobal(state, function);
        lua_pushinteger(state, kCallsPerRun);
        lua_call(state, 2, 1);
        const double sum = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return sum;
    }
};

// Seconds per call of the bare function, by the number of other properties.
std::map<int64_t, double> bareSecondsPerCall;

double RunCalls(benchmark::State& state, const char* function) {
    Bench bench(int(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double sum = bench.Run(function);
        if (sum != 42.0 * kCallsPerRun) state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? seconds / double(state.iterations() * kCallsPerRun) : 0.0;
}

void ReportRatio(benchmark::State& state, double secondsPerCall) {
    const auto bare = bareSecondsPerCall.find(state.range(0));
    if (bare != bareSecondsPerCall.end() && bare->second > 0)
        state.counters["ratio_to_bare"] = secondsPerCall / bare->second;
}

void BM_BareCFunction(benchmark::State& state) {
    bareSecondsPerCall[state.range(0)] = RunCalls(state, "BareGetProperty");
}
double handWrittenSecondsPerCall = 0;
void BM_HandWrittenChecks(benchmark::State& state) {
    handWrittenSecondsPerCall = RunCalls(state, "HandWrittenGetProperty");
    ReportRatio(state, handWrittenSecondsPerCall);
}
void BM_BoundScriptableGetProperty(benchmark::State& state) {
    const double seconds = RunCalls(state, "ScriptableGetProperty");
    ReportRatio(state, seconds);
    if (handWrittenSecondsPerCall > 0) state.counters["ratio_to_hand_written"] = seconds / handWrittenSecondsPerCall;
}

void BoundOverBare(benchmark::State& state, const char* loop) {
    Bench bench(int(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{}, boundTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const double bare = bench.Run("BareGetProperty", loop);
        const auto middle = Clock::now();
        const double bound = bench.Run("ScriptableGetProperty", loop);
        boundTime += Clock::now() - middle;
        bareTime += middle - start;
        if (bare != 42.0 * kCallsPerRun || bound != bare) state.SkipWithError("wrong value");
    }
    state.counters["ratio"] = bareTime.count() > 0 ? double(boundTime.count()) / double(bareTime.count()) : 0.0;
    // What the binding adds to a call, comparable between loops that cost differently themselves.
    const double calls = double(state.iterations()) * kCallsPerRun;
    if (calls > 0)
        state.counters["added_ns_per_call"] = std::chrono::duration<double, std::nano>(boundTime - bareTime).count() / calls;
}

void BM_BoundOverBare(benchmark::State& state) {
    BoundOverBare(state, "Loop");
}
void BM_BoundOverBareTwoOrders(benchmark::State& state) {
    BoundOverBare(state, "LoopInTurns");
}

// Each size runs bare, hand-written and bound in turn, so the ratios compare one size.
BENCHMARK(BM_BareCFunction)->Arg(0)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_HandWrittenChecks)->Arg(0)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_BoundScriptableGetProperty)->Arg(0)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_BareCFunction)->Arg(16)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_HandWrittenChecks)->Arg(16)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_BoundScriptableGetProperty)->Arg(16)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_BoundOverBare)->Arg(0)->Arg(16)->ArgName("other_properties")->UseRealTime();
BENCHMARK(BM_BoundOverBareTwoOrders)->Arg(16)->ArgName("other_properties")->UseRealTime();

} // namespace

BENCHMARK_MAIN();

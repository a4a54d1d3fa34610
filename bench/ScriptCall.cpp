// A bound engine call from Lua (Scriptable.GetProperty on a live entity) against a bare C function
// that returns the same value, both called from the same Lua loop.
#include "Engine/Game/Script/ScriptState.h"
#include "Engine/Game/Script/ScriptTables.h"
#include "Engine/Scene/Model/Scriptable.h"

#include <benchmark/benchmark.h>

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

// The main state with the Scriptable table, an entity holding Value = 42, and a loop calling `f`.
struct Bench {
    BenchEntity entity;

    Bench() {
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
        lua_pushlightuserdata(state, static_cast<Typeable*>(&entity));
        lua_setglobal(state, "Entity");
        entity.SetProperty("Value", Property(42.0));
        luaL_dostring(
            state, "function Loop(f, n) local e, sum = Entity, 0; for i = 1, n do sum = sum + f(e, 'Value') "
                   "end; return sum end");
    }
    ~Bench() { MainScriptState.Close(); }

    double Run(const char* function) {
        lua_State* state = MainScriptState.State;
        lua_getglobal(state, "Loop");
        lua_getglobal(state, function);
        lua_pushinteger(state, kCallsPerRun);
        lua_call(state, 2, 1);
        const double sum = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return sum;
    }
};

void RunCalls(benchmark::State& state, const char* function) {
    Bench bench;
    for (auto _ : state) {
        const double sum = bench.Run(function);
        if (sum != 42.0 * kCallsPerRun) state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

void BM_BareCFunction(benchmark::State& state) {
    RunCalls(state, "BareGetProperty");
}
void BM_BoundScriptableGetProperty(benchmark::State& state) {
    RunCalls(state, "ScriptableGetProperty");
}

BENCHMARK(BM_BareCFunction);
BENCHMARK(BM_BoundScriptableGetProperty);

} // namespace

BENCHMARK_MAIN();

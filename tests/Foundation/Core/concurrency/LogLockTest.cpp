// A warning's script-stack dump runs script code (__tostring); that code may log, or wait for a
// loader thread that logs, without the log lock being held meanwhile.
#include "fixtures/LogCapture.h"

#include "Engine/Foundation/Core/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace ZYL {
namespace {

// The loader thread's warning; kept beyond the dump, so a thread that is stuck on the lock is
// waited for only after the lock has been let go.
std::future<void> loader;

// Logs on this thread, then lets another thread warn and waits for it, as a script waiting for
// a resource waits for the loader thread. Returns "finished" or "blocked".
int LogAndWaitForLoader(lua_State* state) {
    LogMessage("from __tostring");
    loader = std::async(std::launch::async, [] { LogWarning("loader warning"); });
    const bool finished = loader.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    lua_pushstring(state, finished ? "finished" : "blocked");
    return 1;
}

int WarnHere(lua_State* state) {
    CurrentScriptState = state;
    LogWarning("script warning");
    CurrentScriptState = nullptr;
    return 0;
}

TEST(LogLock, TheStackDumpRunsScriptCodeWithoutTheLogLock) {
    Testing::LogCapture capture;
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_register(state, "Probe", LogAndWaitForLoader);
    lua_register(state, "Warn", WarnHere);
    ASSERT_EQ(luaL_dostring(state, "local probe = setmetatable({}, {__tostring = function() return Probe() end})\n"
                                   "Warn(probe)"),
              LUA_OK)
        << lua_tostring(state, -1);
    lua_close(state);
    loader.wait();

    const auto texts = capture.Texts();
    EXPECT_TRUE(capture.Contains("    Local #1: table probe = finished"));
    EXPECT_TRUE(capture.Contains("from __tostring"));
    EXPECT_TRUE(capture.Contains("loader warning"));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "script warning");
    // The dump and its warning stay together: the other lines came before the dump began.
    const auto begin = std::find(texts.begin(), texts.end(), "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv");
    ASSERT_NE(begin, texts.end());
    EXPECT_EQ(std::find(begin, texts.end(), "loader warning"), texts.end());
    EXPECT_EQ(std::find(begin, texts.end(), "from __tostring"), texts.end());
}

} // namespace
} // namespace ZYL

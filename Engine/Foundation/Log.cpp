// The log: sinks written in order under one recursive lock, and the report front-ends.
#include "Engine/Foundation/Log.h"

extern "C" {
#include <lua.h>
}

#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace ZYL {

lua_State* CurrentScriptState = nullptr;

namespace {

// The lock exists for the whole process, so no thread can log through a freed lock.
std::recursive_mutex& LogLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<std::unique_ptr<LogSink>>& LogSinks() {
    static std::vector<std::unique_ptr<LogSink>> sinks;
    return sinks;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    static const char* const names[] = {"Unknown", "Verbose", "Debug", "Info", "Warn", "Error", "Critical"};
    const int index = static_cast<int>(level);
    return index >= 0 && index <= 6 ? names[index] : names[0];
}

void LogWrite(LogLevel level, std::string_view text) {
    std::lock_guard guard(LogLock());
    const std::string line(text);
    for (auto& sink : LogSinks()) sink->Write(level, line.c_str());
}

void AddLogSink(std::unique_ptr<LogSink> sink) {
    std::lock_guard guard(LogLock());
    LogSinks().push_back(std::move(sink));
}

void RemoveLogSinks() {
    std::lock_guard guard(LogLock());
    LogSinks().clear();
}

void LogScriptWarningText(lua_State*, const std::string& text) { LogWrite(LogLevel::Warn, text); }

void WarnArgumentType(lua_State* state, int index, const char* wantedType) {
    const int type = lua_type(state, index);
    std::string text = "<<invalid>>";
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        // Convert a copy: lua_tostring turns a number on the stack into a string in place.
        lua_pushvalue(state, index);
        text = lua_tostring(state, -1);
        lua_pop(state, 1);
    }
    LogScriptWarning(state, "Warning! Argument %i has type %s (value `%s`) (wanted type `%s`)\n", index,
                     lua_typename(state, type), text.c_str(), wantedType);
}

void LogScriptErrorText(lua_State*, const std::string& text) {
    LogWrite(LogLevel::Error, text);
    LogWrite(LogLevel::Info, "[Exit]");
    std::fprintf(stderr, "ZYL Error: %s\n", text.c_str());
    _exit(3);
}

} // namespace ZYL

// Logging front-ends: plain lines, warnings, fatal error reports, and the log sinks.
#pragma once

#include <fmt/printf.h>

#include <memory>
#include <string>
#include <string_view>

struct lua_State;

namespace ZYL {

enum class LogLevel : int { Unknown = 0, Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Critical = 6 };

// "Unknown" for any level outside 0-6.
const char* LogLevelName(LogLevel level);

// Formats printf-style. A format that fmt refuses yields the raw format text instead of
// throwing, so outside text can never take the program down through the log.
template <typename... Args>
std::string FormatPrintf(const char* format, const Args&... args) {
    if (!format) return {};
    if constexpr (sizeof...(Args) == 0) {
        return fmt::sprintf("%s", format);
    } else {
        try {
            return fmt::sprintf(format, args...);
        } catch (...) {
            return format;
        }
    }
}

// The implementations behind the front-end families.
void LogWrite(LogLevel level, std::string_view text);
void LogScriptWarningText(lua_State* state, const std::string& text);
void LogScriptErrorText(lua_State* state, const std::string& text);

// The Lua state of the script function that is running, null otherwise.
extern lua_State* CurrentScriptState;

// "Warning! Argument %i has type %s (value `%s`) (wanted type `%s`)" for a script value.
void WarnArgumentType(lua_State* state, int index, const char* wantedType);

template <typename... Args>
void LogMessage(const char* format, const Args&... args) {
    LogWrite(LogLevel::Info, FormatPrintf(format, args...));
}
template <typename... Args>
void LogScriptWarning(lua_State* state, const char* format, const Args&... args) {
    LogScriptWarningText(state, FormatPrintf(format, args...));
}
template <typename... Args>
void LogWarning(const char* format, const Args&... args) {
    LogScriptWarningText(CurrentScriptState, FormatPrintf(format, args...));
}
template <typename... Args>
void LogScriptError(lua_State* state, const char* format, const Args&... args) {
    LogScriptErrorText(state, FormatPrintf(format, args...));
}
template <typename... Args>
void LogError(const char* format, const Args&... args) {
    LogScriptErrorText(CurrentScriptState, FormatPrintf(format, args...));
}

// Verbose and debug messages of the engine end here.
template <typename... Args>
inline void NoOp(const Args&...) {}

} // namespace ZYL

// A destination of log lines.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(ZYL::LogLevel level, const char* text) = 0;
};

namespace ZYL {
// Adds a sink (owned by the log from then on) and removes every sink.
void AddLogSink(std::unique_ptr<LogSink> sink);
void RemoveLogSinks();
} // namespace ZYL

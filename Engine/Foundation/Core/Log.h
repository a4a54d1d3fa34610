// Logging front-ends: plain lines, warnings, fatal error reports, message boxes, the log file
// and the debug-console channel.
#pragma once

#include "Platform/System/MessageBox.h"

#include <fmt/printf.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct lua_State;
struct SDL_Window;

namespace ZYL {

enum class LogLevel : int {
    Unknown = 0,
    Verbose = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Critical = 6
};

// "Unknown" for any level outside 0-6.
const char* LogLevelName(LogLevel level);

// FormatPrintf's work, kept out of the template so that fmt's printf code is compiled once, not
// in every file that logs.
std::string FormatPrintfArgs(const char* format, fmt::printf_args args);

// Formats printf-style. A format that fmt refuses yields the raw format text instead of
// throwing, so outside text can never take the program down through the log.
template <typename... Args> std::string FormatPrintf(const char* format, const Args&... args) {
    if (!format) return {};
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        return FormatPrintfArgs(format, fmt::make_printf_args(args...));
    }
}

// The implementations behind the front-end families.
void LogWrite(LogLevel level, std::string_view text);
// Lines written together: no other thread's line comes between them.
void LogWriteBlock(const std::vector<std::pair<LogLevel, std::string>>& lines);
void LogScriptWarningText(lua_State* state, const std::string& text);
// Does not return unless a debugger continues it or a test installed a fatal-error hook.
void LogScriptErrorText(lua_State* state, const std::string& text);
void ShowInfoText(const std::string& text);
bool AskQuestionText(int icon, int buttons, const std::string& text);

// The Lua state of the script function that is running on this thread, null otherwise. Scripts
// run on the main thread only, so a warning from the loader or audio thread never dumps (or
// races on) the main thread's Lua stack.
// Constant-initialised, so a use in another file is a plain thread-local access.
extern thread_local constinit lua_State* CurrentScriptState;

// "Warning! Argument %i has type %s (value `%s`) (wanted type `%s`)" for a script value.
void WarnArgumentType(lua_State* state, int index, const char* wantedType);

template <typename... Args> void LogMessage(const char* format, const Args&... args) {
    LogWrite(LogLevel::Info, FormatPrintf(format, args...));
}
template <typename... Args> void LogScriptWarning(lua_State* state, const char* format, const Args&... args) {
    LogScriptWarningText(state, FormatPrintf(format, args...));
}
template <typename... Args> void LogWarning(const char* format, const Args&... args) {
    LogScriptWarningText(CurrentScriptState, FormatPrintf(format, args...));
}
// A warning that must be seen even when the log cannot grow (a full disk): it also goes to
// standard error.
void LogWarningAlsoOnStderrText(const std::string& text);
template <typename... Args> void LogWarningAlsoOnStderr(const char* format, const Args&... args) {
    LogWarningAlsoOnStderrText(FormatPrintf(format, args...));
}
template <typename... Args> void LogScriptError(lua_State* state, const char* format, const Args&... args) {
    LogScriptErrorText(state, FormatPrintf(format, args...));
}
template <typename... Args> void LogError(const char* format, const Args&... args) {
    LogScriptErrorText(CurrentScriptState, FormatPrintf(format, args...));
}
// An Info line and an information box with an OK button.
template <typename... Args> void ShowInfo(const char* format, const Args&... args) {
    ShowInfoText(FormatPrintf(format, args...));
}
// A box titled "Question"; true when the answer is Yes.
template <typename... Args> bool AskQuestion(int icon, int buttons, const char* format, const Args&... args) {
    return AskQuestionText(icon, buttons, FormatPrintf(format, args...));
}

// Verbose and debug messages of the engine end here.
template <typename... Args> inline void NoOp(const Args&...) {}

// The message box; leaves fullscreen first when the renderer is fullscreen (main thread).
MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption, int icon, int buttons);

// Start and end of the log file "zyl.log" in the save folder, and of the debug-console channel.
void OpenLogFile();
// The same in a given folder (tests, and OpenLogFile once it knows the folder).
void OpenLogFileIn(const std::string& folder);
void CloseLog();
// The path of the open log file; empty when none.
std::string GetLogPath();

// The channel's text once per new counter value; empty otherwise.
std::string PollDebugConsole();
// Name of the channel's shared memory; ZYL_DEBUG_CONSOLE_NAME replaces it (tests).
std::string DebugConsoleChannelName();
inline constexpr size_t DebugConsoleSize = 512;
inline constexpr size_t DebugConsoleTextSize = 508;

// The crash-dump callback: in preview mode writes "callstack.txt" into the working folder.
// Runs in signal context: async-signal-safe. Returns `succeeded`.
bool OnMinidumpWritten(const char* folder, const char* id, bool succeeded);

// Hooks that later subsystems and tests install. Each may be reset with an empty function.
// The script's call and value stacks as lines, written into the log before a warning or error.
// It runs script code, so the log runs it before taking its lock.
void SetScriptStackDumper(std::function<std::vector<std::string>(lua_State*)> dumper);
// The analytics module's error report: kind "Warning" or "Error", and the text.
void SetErrorReportHook(std::function<void(const char* kind, const std::string& text)> report);
// Called on the main thread before a box is shown: leaves fullscreen and gives the owner window.
void SetMessageBoxWindowHook(std::function<SDL_Window*()> prepareOwner);
// Tests: a fatal report hands its text here and returns instead of asking, dumping and exiting.
void SetFatalErrorHook(std::function<void(const std::string& text)> hook);

// The thread that runs the game. A fatal report raised on another thread is handed to it
// (RaisePendingFatalReport), so that boxes and the dump come from the main thread.
void SetMainThread();
bool IsMainThread();
// Raises a fatal report handed over by another thread, if there is one.
void RaisePendingFatalReport();

} // namespace ZYL

// A destination of log lines.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(ZYL::LogLevel level, const char* text) = 0;
};

// Writes "hh:mm:ss Level: text" lines into a C file and flushes each at once, so that the file
// is complete at a crash.
class FileSink : public LogSink {
public:
    explicit FileSink(std::FILE* file) : file(file) {}
    ~FileSink() override;
    void Write(ZYL::LogLevel level, const char* text) override;

private:
    std::FILE* file;
};

namespace ZYL {
// Adds a sink (owned by the log from then on) and removes every sink.
void AddLogSink(std::unique_ptr<LogSink> sink);
void RemoveLogSinks();
// The line a FileSink writes for a text at a local time.
std::string FormatLogLine(int hours, int minutes, int seconds, LogLevel level, const char* text);
} // namespace ZYL

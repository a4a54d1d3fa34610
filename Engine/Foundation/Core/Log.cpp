// The log: sinks written in order under one recursive lock, the report front-ends, the log
// file and the debug-console channel.
#include "Engine/Foundation/Core/Log.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/SaveFolder.h"
#include "Platform/System/CrashDump.h"
#include "Platform/System/Process.h"
#include "Platform/System/SharedMemory.h"

extern "C" {
#include <lua.h>
}

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

FileSink::~FileSink() {
    if (file) std::fclose(file);
}

void FileSink::Write(ZYL::LogLevel level, const char* text) {
    if (!file) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string line = ZYL::FormatLogLine(local.tm_hour, local.tm_min, local.tm_sec, level, text);
    std::fprintf(file, "%s", line.c_str());
    std::fflush(file);
}

namespace ZYL {

std::string FormatPrintfArgs(const char* format, fmt::printf_args args) {
    try {
        return fmt::vsprintf(fmt::string_view(format), args);
    } catch (...) {
        return format;
    }
}

thread_local constinit lua_State* CurrentScriptState = nullptr;

namespace {

// Lines kept from before the first log file opened, so the file still shows what the
// configuration step reported; bounded so a run that never opens a log cannot grow it.
constexpr size_t EarlyLineLimit = 1000;

struct LogState {
    // Exists for the whole process (never destroyed), so no thread can log through a freed lock.
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<LogSink>> sinks;
    std::string path;
    bool everOpened = false;
    std::vector<std::pair<LogLevel, std::string>> earlyLines;
    SharedMemory channel;
    std::string channelName;
    uint32_t lastCounter = 0;
    std::function<std::vector<std::string>(lua_State*)> stackDumper = ScriptStackLines;
    std::function<void(const char*, const std::string&)> errorReport;
    std::function<SDL_Window*()> prepareOwner;
    std::function<void(const std::string&)> fatalHook;
    std::optional<std::thread::id> mainThread;
};

LogState& State() {
    static auto* state = new LogState();
    return *state;
}

// A fatal report raised off the main thread, waiting for the main thread to raise it.
struct PendingFatal {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<std::string> text;
    uint64_t taken = 0;    // reports the main thread has taken
    uint64_t finished = 0; // reports the main thread has finished (a test hook or a debugger returns)
};

PendingFatal& Pending() {
    static auto* pending = new PendingFatal();
    return *pending;
}

// How long a worker waits for the main thread before reporting on its own.
constexpr auto HandOverTimeout = std::chrono::seconds(10);

[[noreturn]] void EndAfterFatalReport() {
    LogWrite(LogLevel::Info, "[Exit]");
    if (CrashHandler* handler = CrashHandler::Get()) handler->WriteDumpNow();
    std::fflush(nullptr);
    // Never abort(): that would raise a second dump through the crash handler.
    ExitProcessAtOnce(3);
}

void ReportFatal(const std::string& text, unsigned lastError) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard guard(State().lock);
        hook = State().fatalHook;
    }
    if (hook) {
        hook(text);
        return;
    }
    const MessageBoxResult answer = ShowMessageBox(
        "Error: " + text + "\n\nCheck output window for more details. Would you like to debug?", "ZYL Error",
        MessageBoxIconError, MessageBoxButtonsYesNo);
    if (answer == MessageBoxResultYes) {
        LogMessage("Last System Error: %u\n", lastError);
        DebuggerBreak();
        return;
    }
    EndAfterFatalReport();
}

void ReportToAnalytics(const char* kind, const std::string& text) {
    std::function<void(const char*, const std::string&)> report;
    {
        std::lock_guard guard(State().lock);
        report = State().errorReport;
    }
    if (report) report(kind, text);
}

// The writer is another process; the counter is the only signal it gives.
uint32_t ChannelCounter(LogState& state) {
    return le32toh(std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(state.channel.Data()))
                       .load(std::memory_order_acquire));
}

// The stack dump's lines, then the report's own, as one block. The dump runs script code
// (__tostring) that may log or wait for another thread that logs, so it is built before the
// lock is taken.
void WriteWithStackDump(lua_State* state, LogLevel level, const std::string& text) {
    std::vector<std::pair<LogLevel, std::string>> block;
    if (state) {
        std::function<std::vector<std::string>(lua_State*)> dumper;
        {
            std::lock_guard guard(State().lock);
            dumper = State().stackDumper;
        }
        if (dumper)
            for (std::string& line : dumper(state))
                block.emplace_back(LogLevel::Info, std::move(line));
    }
    block.emplace_back(level, text);
    LogWriteBlock(block);
}

} // namespace

const char* LogLevelName(LogLevel level) {
    static const char* const names[] = {"Unknown", "Verbose", "Debug", "Info", "Warn", "Error", "Critical"};
    const int index = static_cast<int>(level);
    return index >= 0 && index <= 6 ? names[index] : names[0];
}

std::string FormatLogLine(int hours, int minutes, int seconds, LogLevel level, const char* text) {
    return fmt::format("{:02}:{:02}:{:02} {}: {}\n", hours, minutes, seconds, LogLevelName(level), text);
}

void LogWrite(LogLevel level, std::string_view text) {
    LogWriteBlock({{level, std::string(text)}});
}

void LogWriteBlock(const std::vector<std::pair<LogLevel, std::string>>& lines) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    for (const auto& [level, line] : lines) {
        for (auto& sink : state.sinks)
            sink->Write(level, line.c_str());
        if (!state.everOpened && state.earlyLines.size() < EarlyLineLimit)
            state.earlyLines.emplace_back(level, line);
    }
}

void AddLogSink(std::unique_ptr<LogSink> sink) {
    std::lock_guard guard(State().lock);
    State().sinks.push_back(std::move(sink));
}

void RemoveLogSinks() {
    std::lock_guard guard(State().lock);
    State().sinks.clear();
}

void LogScriptWarningText(lua_State* state, const std::string& text) {
    WriteWithStackDump(state, LogLevel::Warn, text);
    ReportToAnalytics("Warning", text);
}

void LogWarningAlsoOnStderrText(const std::string& text) {
    LogScriptWarningText(CurrentScriptState, text);
    std::fprintf(stderr, "Warning: %s\n", text.c_str());
    std::fflush(stderr);
}

void LogScriptErrorText(lua_State* state, const std::string& text) {
    const unsigned lastError = GetLastSystemError();
    WriteWithStackDump(state, LogLevel::Error, text);
    ReportToAnalytics("Error", text);
    if (!IsMainThread()) {
        // Boxes and the dump belong to the main thread: hand the report over and wait there.
        PendingFatal& pending = Pending();
        std::unique_lock guard(pending.lock);
        pending.changed.wait(guard, [&] { return !pending.text; });
        pending.text = text;
        const uint64_t ticket = pending.taken + 1;
        pending.changed.notify_all();
        if (!pending.changed.wait_for(guard, HandOverTimeout, [&] { return pending.taken >= ticket; })) {
            // The main thread is not coming (it may be waiting for this thread): report from here.
            pending.text.reset();
            pending.changed.notify_all();
            guard.unlock();
            ReportFatal(text, lastError);
            return;
        }
        pending.changed.wait(guard, [&] { return pending.finished >= ticket; });
        return;
    }
    ReportFatal(text, lastError);
}

void RaisePendingFatalReport() {
    PendingFatal& pending = Pending();
    std::string text;
    {
        std::lock_guard guard(pending.lock);
        if (!pending.text) return;
        text = *pending.text;
        pending.text.reset();
        ++pending.taken;
        pending.changed.notify_all();
    }
    ReportFatal(text, GetLastSystemError());
    std::lock_guard guard(pending.lock);
    ++pending.finished;
    pending.changed.notify_all();
}

void SetMainThread() {
    std::lock_guard guard(State().lock);
    State().mainThread = std::this_thread::get_id();
}

bool IsMainThread() {
    std::lock_guard guard(State().lock);
    // Before a main thread is named, every thread reports for itself.
    return !State().mainThread || *State().mainThread == std::this_thread::get_id();
}

void WarnArgumentType(lua_State* state, int index, const char* wantedType) {
    const int type = lua_type(state, index);
    std::string text = "<<invalid>>";
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        // Convert a copy: lua_tostring turns a number on the stack into a string in place.
        lua_pushvalue(state, index);
        size_t length = 0;
        const char* value = lua_tolstring(state, -1, &length);
        text.assign(value, length);
        lua_pop(state, 1);
    }
    LogScriptWarning(state, "Warning! Argument %i has type %s (value `%s`) (wanted type `%s`)\n", index,
                     lua_typename(state, type), text.c_str(), wantedType);
}

MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption, int icon, int buttons) {
    SDL_Window* owner = nullptr;
    if (IsMainThread()) {
        std::function<SDL_Window*()> prepareOwner;
        {
            std::lock_guard guard(State().lock);
            prepareOwner = State().prepareOwner;
        }
        if (prepareOwner) owner = prepareOwner();
    }
    return ShowSystemMessageBox(text, caption, icon, buttons, owner);
}

void ShowInfoText(const std::string& text) {
    LogWrite(LogLevel::Info, text);
    ShowMessageBox(text, "Info", MessageBoxIconInformation, MessageBoxButtonsOK);
}

bool AskQuestionText(int icon, int buttons, const std::string& text) {
    const MessageBoxResult answer = ShowMessageBox(text, "Question", icon, buttons);
    LogMessage("Question: %s Answer: %s", text.c_str(), std::to_string(static_cast<int>(answer)).c_str());
    return answer == MessageBoxResultYes;
}

void SetScriptStackDumper(std::function<std::vector<std::string>(lua_State*)> dumper) {
    std::lock_guard guard(State().lock);
    State().stackDumper = std::move(dumper);
}

void SetErrorReportHook(std::function<void(const char*, const std::string&)> report) {
    std::lock_guard guard(State().lock);
    State().errorReport = std::move(report);
}

void SetMessageBoxWindowHook(std::function<SDL_Window*()> prepareOwner) {
    std::lock_guard guard(State().lock);
    State().prepareOwner = std::move(prepareOwner);
}

void SetFatalErrorHook(std::function<void(const std::string&)> hook) {
    std::lock_guard guard(State().lock);
    State().fatalHook = std::move(hook);
}

std::string DebugConsoleChannelName() {
    const char* name = std::getenv("ZYL_DEBUG_CONSOLE_NAME");
    return name && *name ? name : "ZYLDebugConsoleSendFile";
}

void OpenLogFile() {
    const CVarBase* game = FindCVar("cvGameName");
    const CVarBase* publisher = FindCVar("cvPublisherName");
    const std::string folder = GetSaveFolder(publisher ? publisher->ToString() : std::string(),
                                             game ? game->ToString() : std::string());
    FS::MakeDirectory(folder);
    OpenLogFileIn(folder);
}

void OpenLogFileIn(const std::string& folder) {
    LogState& state = State();
    std::unique_lock guard(state.lock);
    state.sinks.reserve(1);
    state.path = JoinPath(folder, "zyl.log");
    // "e": the file must not leak into processes the game starts.
    std::FILE* file = folder.empty() ? nullptr : std::fopen(state.path.c_str(), "we");
    if (file) state.sinks.push_back(std::make_unique<FileSink>(file));
    std::vector<std::pair<LogLevel, std::string>> early;
    if (!state.everOpened) early.swap(state.earlyLines);
    state.everOpened = true;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LogMessage("Started log (%02i-%02i-%i)", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    for (const auto& [level, text] : early)
        LogWrite(level, text);
    if (!file) LogWarning("Creating log file `%s` failed!", state.path.c_str());

    // A block that outlived an earlier run still holds that run's text: its counter counts as taken.
    state.channelName = DebugConsoleChannelName();
    state.lastCounter = 0;
    if (state.channel.OpenOrCreate(state.channelName, DebugConsoleSize)) state.lastCounter = ChannelCounter(state);
}

void CloseLog() {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    // The block goes with the run, so no later run finds a command that was meant for this one.
    if (state.channel.IsOpen()) SharedMemory::Remove(state.channelName);
    state.channel.Close();
    state.sinks.clear();
    if (!state.path.empty()) {
        const std::string old = state.path + ".old";
        std::remove(old.c_str());
        std::rename(state.path.c_str(), old.c_str());
    }
    state.path.clear();
}

std::string GetLogPath() {
    std::lock_guard guard(State().lock);
    return State().path;
}

std::string PollDebugConsole() {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.channel.IsOpen()) return {};
    const uint32_t counter = ChannelCounter(state);
    if (counter == state.lastCounter) return {};
    state.lastCounter = counter;
    const char* text = reinterpret_cast<const char*>(state.channel.Data() + 4);
    return std::string(text, strnlen(text, DebugConsoleTextSize));
}

bool OnMinidumpWritten(const char* folder, const char* id, bool succeeded) {
    if (!PreviewMode || !succeeded) return succeeded;
    // Built without allocating: this runs inside a signal handler.
    char title[4200] = "Dump: ";
    size_t used = std::strlen(title);
    for (const char* part : {folder, "/", id, ".dmp"}) {
        const size_t length = strnlen(part, sizeof title - used - 1);
        std::memcpy(title + used, part, length);
        used += length;
    }
    title[used] = '\0';
    WriteCallStackText("callstack.txt", title);
    return succeeded;
}

} // namespace ZYL

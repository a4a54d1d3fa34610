// Shared set-up of the fuzz targets: reports return instead of ending the process, the log keeps
// nothing, and inputs that the parsers read from a path go into one private folder.
#pragma once

#include "Engine/Foundation/Core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace ZYL::Fuzz {

// A folder of this process, removed at exit.
class WorkFolderHolder {
public:
    WorkFolderHolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zylfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern + "/";
    }
    ~WorkFolderHolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

inline const std::string& WorkFolder() {
    static const WorkFolderHolder folder;
    return folder.path;
}

// Fatal reports are an expected outcome of a damaged file: the engine shows them and the game
// goes on or ends. Only memory errors, undefined behaviour, time-outs and leaks are findings.
inline void QuietEngine() {
    SetMainThread();
    SetFatalErrorHook([](const std::string&) {});
    // Until a log file has been opened the log keeps every line for it; kept lines would look like
    // a leak to the fuzzer after each input and make it scan the heap. Opening and closing a log
    // in the work folder ends that; the console channel gets a name of this process.
    setenv("ZYL_DEBUG_CONSOLE_NAME", ("ZYLFuzzConsole" + std::to_string(getpid())).c_str(), 1);
    OpenLogFileIn(WorkFolder());
    CloseLog();
}

// Writes the input into the work folder under the name and gives its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = WorkFolder() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace ZYL::Fuzz

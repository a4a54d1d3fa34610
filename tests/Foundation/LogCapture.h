// Test support: a log sink that keeps every line, and temporary folders.
#pragma once

#include "Engine/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZYL::Testing {

struct CapturedLine {
    LogLevel level;
    std::string text;
};

// Keeps the lines logged while it lives; removes every sink when it goes.
class LogCapture {
public:
    LogCapture() {
        RemoveLogSinks();
        AddLogSink(std::make_unique<Sink>(*this));
    }
    ~LogCapture() { RemoveLogSinks(); }

    std::vector<CapturedLine> Lines() const {
        std::lock_guard guard(lock);
        return lines;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : Lines())
            texts.push_back(line.text);
        return texts;
    }
    bool Contains(const std::string& text) const {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    void Clear() {
        std::lock_guard guard(lock);
        lines.clear();
    }

private:
    class Sink : public LogSink {
    public:
        explicit Sink(LogCapture& owner) : owner(owner) {}
        void Write(LogLevel level, const char* text) override {
            std::lock_guard guard(owner.lock);
            owner.lines.push_back({level, text});
        }

    private:
        LogCapture& owner;
    };

    mutable std::mutex lock;
    std::vector<CapturedLine> lines;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zyltest-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Installs a fatal-error hook that records the texts instead of ending the process.
class FatalCapture {
public:
    FatalCapture() {
        SetFatalErrorHook([this](const std::string& text) {
            std::lock_guard guard(lock);
            texts.push_back(text);
        });
    }
    ~FatalCapture() { SetFatalErrorHook({}); }
    std::vector<std::string> Texts() const {
        std::lock_guard guard(lock);
        return texts;
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> texts;
};

} // namespace ZYL::Testing

// Shared pieces of the file-layer tests: a private temporary folder and a log catcher.
#pragma once

#include "Engine/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ZYL::Testing {

// Log lines of warning level, kept for the test to look at.
class WarningCatcher : public LogSink {
public:
    explicit WarningCatcher(std::vector<std::string>& lines) : lines(lines) {}
    void Write(LogLevel level, const char* text) override {
        if (level == LogLevel::Warn) lines.emplace_back(text);
    }

private:
    std::vector<std::string>& lines;
};

// Each test gets a fresh folder under the temporary folder and the warnings it caused.
class FileTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zyl-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        AddLogSink(std::make_unique<WarningCatcher>(warnings));
    }
    void TearDown() override {
        RemoveLogSinks();
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    std::string Path(const std::string& name) const { return root + "/" + name; }

    std::string MakeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool Warned(const std::string& text) const {
        for (const auto& line : warnings)
            if (line == text) return true;
        return false;
    }

    std::string root;
    std::vector<std::string> warnings;
};

} // namespace ZYL::Testing

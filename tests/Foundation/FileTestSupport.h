// Shared pieces of the file-layer tests: a private temporary folder and the warnings logged.
#pragma once

#include "Engine/Foundation/Log.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ZYL::Testing {

// Each test gets a fresh folder under the temporary folder and the warnings it caused.
class FileTestBase : public ::testing::Test {
protected:
    void SetUp() override { AddLogSink(std::make_unique<WarningCatcher>(warnings)); }
    void TearDown() override { RemoveLogSinks(); }

    std::string Path(const std::string& name) const { return root + "/" + name; }

    std::string MakeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Contents(const std::string& path) { return ReadFile(path); }

    bool Warned(const std::string& text) const {
        for (const auto& line : warnings)
            if (line == text) return true;
        return false;
    }

    TemporaryFolder folder;
    std::string root = folder.Path();
    std::vector<std::string> warnings;
};

} // namespace ZYL::Testing

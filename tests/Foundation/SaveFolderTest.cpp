// Save folder naming through SDL's preferences folder, its fall-back, and the profile folders.
#include "Engine/Foundation/SaveFolder.h"
#include "Engine/Foundation/CVar.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Profiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZYL {
namespace {

namespace fs = std::filesystem;

// Keeps only warning-level lines and appends them to a vector the fixture owns. The sink holds a
// raw pointer into that vector, so the sink has to be removed before the vector goes away.
struct CapturedLines : LogSink {
    std::vector<std::string>* lines;
    explicit CapturedLines(std::vector<std::string>* lines) : lines(lines) {}
    void Write(LogLevel level, const char* text) override {
        if (level == LogLevel::Warn) lines->push_back(text);
    }
};

// Restores an environment variable on scope exit.
class ScopedEnv {
public:
    // Records the old value before changing anything so the destructor can put it back. A null
    // value unsets the variable instead of setting it.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is stored, so the name must outlive the object. The string literals used
    // here do.
    const char* name;
    // Stays empty when the variable was unset beforehand, so the destructor unsets it rather than
    // setting it to an empty string.
    std::optional<std::string> previous;
};

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // array and not a literal.
        char pattern[] = "/tmp/zyl-savefolder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash lets expected paths be built by plain concatenation, e.g. dataHome +
        // "Kestrin/MeridelSaves/".
        dataHome = std::string(pattern) + "/";
        env = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dataHome.c_str());
        AddLogSink(std::make_unique<CapturedLines>(&warnings));
    }
    void TearDown() override {
        // Sinks are removed first because each CapturedLines points into `warnings`, which is
        // destroyed along with the fixture.
        RemoveLogSinks();
        env.reset();
        fs::remove_all(dataHome);
        // Console variables outlive a single test, so they go back to their defaults and a renamed
        // game cannot leak into the next test.
        cvPublisherName.Set(cvPublisherName.GetDefault());
        cvGameName.Set(cvGameName.GetDefault());
    }

    std::string dataHome;
    std::unique_ptr<ScopedEnv> env;
    std::vector<std::string> warnings;
};

TEST_F(SaveFolderTest, NamesComeFromPublisherAndGameWithoutWhitespace) {
    struct Case {
        const char* publisher;
        const char* game;
        const char* folder;
    };
    // Every kind of whitespace is dropped: space, tab, newline, carriage return, vertical tab and
    // form feed. A publisher made only of whitespace leaves no publisher level at all, so " " with
    // "Solo" gives just "SoloSaves/".
    const Case cases[] = {
        {"Kestrin", "Meridel", "Kestrin/MeridelSaves/"},
        {"Big Fish\tGames", " My\nGame ", "BigFishGames/MyGameSaves/"},
        {"A\r\vB\fC", "X Y Z", "ABC/XYZSaves/"},
        {" ", "Solo", "SoloSaves/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = GetSaveFolder(c.publisher, c.game);
        EXPECT_EQ(folder, dataHome + c.folder);
        EXPECT_TRUE(fs::is_directory(folder));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SaveFolderTest, FallsBackToTheWorkingFolderWithoutAHome) {
    // With both variables unset there is neither a data home nor a home folder. The result is "./"
    // and exactly one warning.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(GetSaveFolder("Kestrin", "Meridel"), "./");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("working folder"), std::string::npos);
}

TEST_F(SaveFolderTest, ProfileFoldersFollowTheConsoleVariables) {
    // Index -1 names the save folder itself and 0 to 2 name numbered subfolders. The default
    // console variables produce Kestrin and MeridelSaves.
    EXPECT_EQ(GetProfileFolder(-1), dataHome + "Kestrin/MeridelSaves/");
    EXPECT_EQ(GetProfileFolder(0), dataHome + "Kestrin/MeridelSaves/0/");
    EXPECT_EQ(GetProfileFolder(2), dataHome + "Kestrin/MeridelSaves/2/");
    cvPublisherName.Set("Other House");
    cvGameName.Set("Second Game");
    EXPECT_EQ(GetProfileFolder(1), dataHome + "OtherHouse/SecondGameSaves/1/");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SaveFolderTest, ProfileFolderRefusesIndicesOutsideTheSlots) {
    // -2, 3 and 100 lie outside -1..2. The warnings are cleared on each pass so the one-warning
    // count applies to each index separately.
    for (int index : {-2, 3, 100}) {
        SCOPED_TRACE(index);
        warnings.clear();
        EXPECT_EQ(GetProfileFolder(index), "");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "Profile `" + std::to_string(index) + "` does not exist.");
    }
}

TEST_F(SaveFolderTest, ProfileSlotsStartInTheConfiguredSaveFolder) {
    cvGameName.Set("Slot Game");
    // Built after the game name changes, so its root follows the current console variables.
    // Constructing it also writes profile_list.txt there.
    ProfileSlots slots;
    const std::string folder = dataHome + "Kestrin/SlotGameSaves/";
    EXPECT_EQ(slots.GetRootFolder(), folder);
    EXPECT_EQ(slots.SaveFolder, folder);
    EXPECT_TRUE(fs::exists(folder + "profile_list.txt"));
    slots.CreateProfile(1, "Anna");
    slots.SelectProfile(1);
    EXPECT_EQ(slots.SaveFolder, GetProfileFolder(1));
    EXPECT_TRUE(fs::is_directory(GetProfileFolder(1)));
}

} // namespace
} // namespace ZYL

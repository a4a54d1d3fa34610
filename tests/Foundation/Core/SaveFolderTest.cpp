// Save folder naming through SDL's preferences folder, its fall-back, and the profile folders.
#include "Engine/Foundation/Core/SaveFolder.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Storage/Profiles.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ZYL {
namespace {

namespace fs = std::filesystem;

using Testing::ScopedEnv;

// Each test gets a fresh temporary folder as XDG_DATA_HOME, so every expected path is dataHome
// plus the folder the engine builds. Warnings logged during the test are collected in the vector
// for checking.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override { AddLogSink(std::make_unique<Testing::WarningCatcher>(warnings)); }
    void TearDown() override {
        RemoveLogSinks();
        // The console variables are global, so a test that renames the publisher or game is reset
        // here. Without this, later tests expecting the default "Kestrin"/"Meridel" paths would
        // see the changed names.
        cvPublisherName.Set(cvPublisherName.GetDefault());
        cvGameName.Set(cvGameName.GetDefault());
    }

    // Member order matters: temporary must exist before dataHome reads its path, and env comes
    // after dataHome because it is handed dataHome's c_str.
    Testing::TemporaryFolder temporary;
    std::string dataHome = temporary.Path() + "/";
    ScopedEnv env{"XDG_DATA_HOME", dataHome.c_str()};
    std::vector<std::string> warnings;
};

TEST_F(SaveFolderTest, NamesComeFromPublisherAndGameWithoutWhitespace) {
    struct Case {
        const char* publisher;
        const char* game;
        const char* folder;
    };
    // Every kind of whitespace is removed before naming: blank, tab, line feed, carriage return,
    // vertical tab and form feed. A publisher made only of a blank leaves no publisher folder, so
    // "Solo" lands directly under dataHome.
    const Case cases[] = {
        {"Kestrin", "Meridel", "Kestrin/MeridelSaves/"},
        {"Pale Otter\tWorks", " My\nGame ", "PaleOtterWorks/MyGameSaves/"},
        {"A\r\vB\fC", "X Y Z", "ABC/XYZSaves/"},
        {" ", "Solo", "SoloSaves/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // GetSaveFolder also creates the folder it returns, which the is_directory check confirms.
        const std::string folder = GetSaveFolder(c.publisher, c.game);
        EXPECT_EQ(folder, dataHome + c.folder);
        EXPECT_TRUE(fs::is_directory(folder));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SaveFolderTest, FallsBackToTheWorkingFolderWithoutAHome) {
    // With neither XDG_DATA_HOME nor HOME set there is no home to build on. The result is the
    // relative "./", with exactly one warning mentioning the working folder.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(GetSaveFolder("Kestrin", "Meridel"), "./");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("working folder"), std::string::npos);
}

TEST_F(SaveFolderTest, ProfileFoldersFollowTheConsoleVariables) {
    // Index -1 gives the save folder itself, while 0 and 2 add a numbered subfolder with a
    // trailing slash.
    EXPECT_EQ(GetProfileFolder(-1), dataHome + "Kestrin/MeridelSaves/");
    EXPECT_EQ(GetProfileFolder(0), dataHome + "Kestrin/MeridelSaves/0/");
    EXPECT_EQ(GetProfileFolder(2), dataHome + "Kestrin/MeridelSaves/2/");
    // New console variable values take effect on the very next call, so the names are not kept
    // between calls.
    cvPublisherName.Set("Other House");
    cvGameName.Set("Second Game");
    EXPECT_EQ(GetProfileFolder(1), dataHome + "OtherHouse/SecondGameSaves/1/");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SaveFolderTest, ProfileFolderRefusesIndicesOutsideTheSlots) {
    // -1 through 2 succeed in the test above, while -2, 3 and 100 each give an empty path and one
    // warning that quotes the index.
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
    // The game name is set before construction because the constructor takes its root folder from
    // the console variables then. It also writes profile_list.txt in that folder.
    ProfileSlots slots;
    const std::string folder = dataHome + "Kestrin/SlotGameSaves/";
    EXPECT_EQ(slots.GetRootFolder(), folder);
    EXPECT_EQ(slots.SaveFolder, folder);
    EXPECT_TRUE(fs::exists(folder + "profile_list.txt"));
    // Selecting slot 1 switches SaveFolder to the same path GetProfileFolder(1) builds, and that
    // folder exists on disk.
    slots.CreateProfile(1, "Anna");
    slots.SelectProfile(1);
    EXPECT_EQ(slots.SaveFolder, GetProfileFolder(1));
    EXPECT_TRUE(fs::is_directory(GetProfileFolder(1)));
}

} // namespace
} // namespace ZYL

// Profile slots: reading and writing "profile_list.txt", slot operations and save paths.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Storage/Profiles.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZYL {
namespace {

namespace fs = std::filesystem;

using Testing::ReadFile;
using Testing::WriteFile;

// The resolver lowercases the whole name and puts "data/" in front, so for example "Game.xml"
// becomes "data/game.xml". The unsigned char cast keeps std::tolower defined for bytes above 0x7F.
struct DataRootResolver : IPathResolver {
    std::string ResolvePath(const std::string& name) override {
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return "data/" + lower;
    }
};

// The game info stub returns whatever the test sets, and both values start at zero.
struct GameInfo : ISaveGameInfo {
    uint32_t variant = 0;
    size_t variantCount = 0;
    uint32_t GetGameVariant() const override { return variant; }
    size_t GetVariantCount() const override { return variantCount; }
};

// Paths come back relative to the folder and include nested entries, so comparing two sets detects
// any file or folder added or removed anywhere below it.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

class ProfileTest : public ::testing::Test {
protected:
    // Every warning logged during a test is appended to warnings; the sinks are removed again in
    // TearDown, so nothing carries over into the next test.
    void SetUp() override { AddLogSink(std::make_unique<Testing::WarningCatcher>(warnings)); }
    void TearDown() override { RemoveLogSinks(); }

    // Slots over a list file with the given text.
    std::unique_ptr<ProfileSlots> SlotsWithList(const std::string& text) {
        // The folder is created first because the list is written before ProfileSlots reads it in
        // its constructor.
        fs::create_directories(root);
        WriteFile(listPath, text);
        return std::make_unique<ProfileSlots>(root);
    }

    Testing::TemporaryFolder base;
    // root ends in a slash, and the tests compare SaveFolder against it exactly.
    std::string root = base / "Saves/";
    std::string listPath = root + "profile_list.txt";
    std::vector<std::string> warnings;
};

TEST_F(ProfileTest, AMissingListIsCreatedWithThreeFreeSlots) {
    ProfileSlots slots(root);
    EXPECT_EQ(slots.ProfileNames, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(slots.CurrentProfile, -1);
    EXPECT_EQ(slots.SaveFolder, root);
    // With no list present, the constructor writes one with three empty lines.
    EXPECT_EQ(ReadFile(listPath), "\n\n\n");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ProfileTest, ReadingTheListFindsTheNamesAndTheCurrentSlot) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        int current;
    };
    // The first three lines are the slot names, and the fourth names the current slot. It matches
    // the first equal name, so "X" selects 0, and an empty line or an unknown name gives -1. Lines
    // past the fourth are ignored, a last line without a newline still counts, and CRLF lines keep
    // their '\r' in the names.
    const Case cases[] = {
        {"Anna\n\nBen\nBen\n", {"Anna", "", "Ben"}, 2},
        {"Anna\n\nBen\n", {"Anna", "", "Ben"}, -1},
        {"Anna\n", {"Anna", "", ""}, -1},
        {"", {"", "", ""}, -1},
        {"A\nB\nC\nB\nextra\nmore\n", {"A", "B", "C"}, 1},
        {"A\nB\nC\nZed\n", {"A", "B", "C"}, -1},
        {"A\nB\nC\n\n", {"A", "B", "C"}, -1},
        {"A\nB\nC\nC", {"A", "B", "C"}, 2},
        {"X\nX\nY\nX\n", {"X", "X", "Y"}, 0},
        {"\n\n\n\n", {"", "", ""}, -1},
        {"A\r\nB\r\nC\r\nB\r\n", {"A\r", "B\r", "C\r"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto slots = SlotsWithList(c.text);
        EXPECT_EQ(slots->ProfileNames, c.names);
        EXPECT_EQ(slots->CurrentProfile, c.current);
        // Reading never selects: the Game does that later.
        EXPECT_EQ(slots->SaveFolder, root);
        // Reading leaves the file as it was.
        EXPECT_EQ(ReadFile(listPath), c.text);
    }
}

// With three variants set, creating slot 0 made the subfolders 1, 2 and 4 inside it. Creating a
// slot never selects it.
TEST_F(ProfileTest, SlotChangesRewriteTheList) {
    GameInfo game;
    game.variantCount = 3;
    auto slots = SlotsWithList("\n\n\n");
    slots->GameInfo = &game;

    slots->CreateProfile(0, "Anna");
    EXPECT_EQ(ReadFile(listPath), "Anna\n\n\n");
    EXPECT_EQ(slots->CurrentProfile, -1);
    EXPECT_EQ(Entries(root), (std::set<std::string>{"profile_list.txt", "0", "0/1", "0/2", "0/4"}));

    // Line breaks inside a new name are stripped before it is stored, so the name cannot split the
    // list into extra lines.
    slots->CreateProfile(2, "Ben\r\nBerg\n");
    EXPECT_EQ(slots->ProfileNames[2], "BenBerg");
    EXPECT_EQ(ReadFile(listPath), "Anna\n\nBenBerg\n");

    // Selecting a slot writes its name as the fourth line and moves SaveFolder into that slot's
    // numbered folder.
    slots->SelectProfile(2);
    EXPECT_EQ(slots->CurrentProfile, 2);
    EXPECT_EQ(slots->SaveFolder, root + "2/");
    EXPECT_EQ(ReadFile(listPath), "Anna\n\nBenBerg\nBenBerg\n");

    // The list always goes to the save folder, never to the selected profile's folder.
    slots->CreateProfile(1, "Cleo");
    EXPECT_EQ(ReadFile(listPath), "Anna\nCleo\nBenBerg\nBenBerg\n");
    EXPECT_FALSE(fs::exists(root + "2/profile_list.txt"));

    // A new list reader sees the same state.
    ProfileSlots again(root);
    EXPECT_EQ(again.ProfileNames, slots->ProfileNames);
    EXPECT_EQ(again.CurrentProfile, 2);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ProfileTest, DeletingRemovesTheFolderButKeepsTheCurrentSlot) {
    auto slots = SlotsWithList("Anna\nBen\n\nAnna\n");
    fs::create_directories(root + "0/2");
    WriteFile(root + "0/2/scene-save.xml", "<x/>");
    WriteFile(root + "0/profile.xml", "<profile/>");
    fs::create_directories(root + "1");
    slots->SelectProfile(0);

    // The whole slot folder goes, nested saves included, while the other slot's folder stays. The
    // slot stays current, and SaveFolder still points at the deleted folder.
    slots->DeleteProfile(0);
    EXPECT_FALSE(fs::exists(root + "0"));
    EXPECT_TRUE(fs::exists(root + "1"));
    EXPECT_EQ(slots->ProfileNames, (std::vector<std::string>{"", "Ben", ""}));
    EXPECT_EQ(slots->CurrentProfile, 0);
    EXPECT_EQ(slots->SaveFolder, root + "0/");
    // The current slot's name is now empty: an empty fourth line.
    EXPECT_EQ(ReadFile(listPath), "\nBen\n\n\n");
    EXPECT_TRUE(warnings.empty());

    // An empty fourth line selects nothing on rereading, even though slot 0 now has an empty name.
    ProfileSlots again(root);
    EXPECT_EQ(again.CurrentProfile, -1);
}

TEST_F(ProfileTest, RefusedSlotOperationsWarnAndTouchNothing) {
    struct Case {
        const char* what;
        int index;
        std::string warning;
    };
    // Out-of-range indexes are reported by number. Creating over a named slot is reported by the
    // new name, and selecting an empty slot counts as a missing profile.
    const Case cases[] = {
        {"create", -1, "Profile `-1` does not exist."},      {"create", 3, "Profile `3` does not exist."},
        {"create", 1, "Profile `Newcomer` already exists."}, {"delete", -1, "Profile `-1` does not exist."},
        {"delete", 3, "Profile `3` does not exist."},        {"delete", -7, "Profile `-7` does not exist."},
        {"select", -1, "Profile `-1` does not exist."},      {"select", 3, "Profile `3` does not exist."},
        {"select", 0, "Profile `0` does not exist."},
    };
    const std::string list = "\nBen\n\nBen\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.index));
        auto slots = SlotsWithList(list);
        fs::create_directories(root + "1");
        // Unrelated files sit in the root so that a refused call touching the disk would show up
        // in the entry comparison.
        WriteFile(root + ".properties", "store");
        WriteFile(root + "zyl.log", "log");
        const auto before = Entries(root);
        // Warnings are cleared after the setup, so only the one from the refused call is counted.
        warnings.clear();

        if (std::string(c.what) == "create")
            slots->CreateProfile(c.index, "Newcomer");
        else if (std::string(c.what) == "delete")
            slots->DeleteProfile(c.index);
        else
            slots->SelectProfile(c.index);

        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.warning);
        EXPECT_EQ(Entries(root), before);
        EXPECT_EQ(ReadFile(listPath), list);
        EXPECT_EQ(slots->ProfileNames, (std::vector<std::string>{"", "Ben", ""}));
        EXPECT_EQ(slots->CurrentProfile, 1);
        EXPECT_EQ(slots->SaveFolder, root);
    }
}

TEST_F(ProfileTest, AFailedListWriteKeepsTheOldList) {
    auto slots = SlotsWithList("Anna\n\n\n");
    // A folder where the temporary file should go makes the write fail.
    fs::create_directories(root + ".profile_list.txt.tmp");
    slots->CreateProfile(1, "Ben");
    EXPECT_EQ(ReadFile(listPath), "Anna\n\n\n");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("profile_list.txt"), std::string::npos);
}

TEST_F(ProfileTest, SavePathsChooseBetweenSavedStateAndDefinition) {
    struct Case {
        const char* label;
        bool readSaves;
        uint32_t mode;
        SaveTarget target;
        const char* name;
        uint32_t variant;
        bool preview;
        const char* savedFile; // made inside the profile folder first, when given
        // A "@" at the start of expected is replaced with the profile folder below.
        std::string expected;  // "@" stands for the profile folder
    };
    // A target path becomes the save name by turning inner slashes into dashes and dropping the
    // outer ones, so "/Locations/Hall/" gives "scene-Locations-Hall-save.xml".
    const SaveTarget hall{"/Locations/Hall/", false, 0};
    const SaveTarget game{"/", true, 0};
    const SaveTarget variantHall{"/Locations/Hall/", false, 2 | 4};
    // From these cases: modes 1, 3 and 0x101 always give the profile folder. Mode 0 uses an
    // existing save only while ReadSaves is on and otherwise the resolved definition. Preview
    // gives ".preview" even when a save exists. A variant inside the target's mask (2 or 4 here)
    // gives its own subfolder, and a given name replaces the target's path.
    const Case cases[] = {
        {"read, no save", true, 0, hall, nullptr, 0, false, nullptr, "data/scenes/locations/hall/scene.xml"},
        {"read, saved", true, 0, hall, nullptr, 0, false, "scene-Locations-Hall-save.xml",
         "@scene-Locations-Hall-save.xml"},
        {"text read, saved", true, 0x10, hall, nullptr, 0, false, "scene-Locations-Hall-save.xml",
         "@scene-Locations-Hall-save.xml"},
        {"write, no save", true, 1, hall, nullptr, 0, false, nullptr, "@scene-Locations-Hall-save.xml"},
        {"write, new game", false, 1, hall, nullptr, 0, false, nullptr, "@scene-Locations-Hall-save.xml"},
        {"mode 3, new game", false, 3, hall, nullptr, 0, false, nullptr, "@scene-Locations-Hall-save.xml"},
        {"update write", false, 0x101, hall, nullptr, 0, false, nullptr, "@scene-Locations-Hall-save.xml"},
        {"new game, saved", false, 0, hall, nullptr, 0, false, "scene-Locations-Hall-save.xml",
         "data/scenes/locations/hall/scene.xml"},
        {"preview scene", true, 0, hall, nullptr, 0, true, nullptr,
         "data/scenes/locations/hall/scene.preview"},
        {"game read", true, 0, game, nullptr, 0, false, nullptr, "data/game.xml"},
        {"game preview", false, 0, game, nullptr, 0, true, "scene-save.xml", "data/game.preview"},
        {"game write", true, 1, game, nullptr, 0, false, nullptr, "@scene-save.xml"},
        {"game saved", true, 0, game, nullptr, 0, false, "scene-save.xml", "@scene-save.xml"},
        {"variant write", true, 1, variantHall, nullptr, 2, false, nullptr,
         "@2/scene-Locations-Hall-save.xml"},
        {"variant saved", true, 0, variantHall, nullptr, 4, false, "4/scene-Locations-Hall-save.xml",
         "@4/scene-Locations-Hall-save.xml"},
        {"variant, saved outside", true, 0, variantHall, nullptr, 4, false, "scene-Locations-Hall-save.xml",
         "data/scenes/locations/hall/scene.xml"},
        {"other variant", true, 1, variantHall, nullptr, 1, false, nullptr, "@scene-Locations-Hall-save.xml"},
        {"variant game off", true, 1, variantHall, nullptr, 0, false, nullptr,
         "@scene-Locations-Hall-save.xml"},
        {"given name write", true, 1, hall, "/Extra/Room/", 0, false, nullptr, "@scene-Extra-Room-save.xml"},
        {"given name read", true, 0, hall, "/Extra/Room/", 0, false, "scene-Locations-Hall-save.xml",
         "data/scenes/extra/room/scene.xml"},
    };
    DataRootResolver resolver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Slot 0 is selected on every case, so "@" always means root + "0/".
        auto slots = SlotsWithList("Anna\n\n\n");
        slots->SelectProfile(0);
        GameInfo info;
        info.variant = c.variant;
        // Preview mode is the program's own flag, whoever asks for the path.
        PreviewMode = c.preview;
        slots->GameInfo = &info;
        slots->Resolver = &resolver;
        slots->ReadSaves = c.readSaves;
        std::string expected = c.expected;
        if (expected[0] == '@') expected = root + "0/" + expected.substr(1);

        // The profile folder is wiped before every case, so a save made for one case cannot change
        // the next one's result.
        fs::remove_all(root + "0");
        if (c.savedFile) {
            const fs::path saved = root + "0/" + c.savedFile;
            fs::create_directories(saved.parent_path());
            WriteFile(saved.string(), "<x/>");
        }
        EXPECT_EQ(slots->GetSavePath(c.mode, c.target, c.name), expected);
        // For cases without a variant the path is checked again with no game info, and it must
        // come out the same.
        if (c.variant == 0) {
            slots->GameInfo = nullptr;
            EXPECT_EQ(slots->GetSavePath(c.mode, c.target, c.name), expected) << "without a registered game";
        }
    }
    PreviewMode = false;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ProfileTest, SaveFilesOpenAtTheirSavePath) {
    DataRootResolver resolver;
    auto slots = SlotsWithList("\n\n\n");
    slots->Resolver = &resolver;
    slots->CreateProfile(0, "Anna");
    slots->SelectProfile(0);
    const SaveTarget hall{"/Locations/Hall/", false, 0};

    FS::File* file = nullptr;
    // A zero result means success; the file arrives with one reference, which the caller must
    // Release.
    ASSERT_EQ(slots->OpenSaveFile(file, FileModeWrite, hall), 0u);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ReferenceCount(), 1);
    EXPECT_EQ(file->Write("<scene/>", 8), 8u);
    file->Release();
    // The write went to the save name inside the selected slot's folder.
    EXPECT_EQ(ReadFile(root + "0/scene-Locations-Hall-save.xml"), "<scene/>");

    // With ReadSaves still on, reading the same target finds the save just written.
    ASSERT_EQ(slots->OpenSaveFile(file, FileModeRead, hall), 0u);
    char text[9] = {};
    EXPECT_EQ(file->Read(text, 8), 8u);
    EXPECT_STREQ(text, "<scene/>");
    file->Release();

    // Neither a saved state nor a definition: the file layer's failure.
    slots->ReadSaves = false;
    EXPECT_EQ(slots->OpenSaveFile(file, FileModeRead, hall), FourCC("FILF"));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->IsOpen());
    file->Release();
    ASSERT_FALSE(warnings.empty());
    // The warning names the resolved definition path.
    EXPECT_NE(warnings[0].find("data/scenes/locations/hall/scene.xml"), std::string::npos);
}

} // namespace
} // namespace ZYL

// Save files on disk: a scene's file and its root element, the choice between saved state and
// definition, sub-scene names (ones that would lead out of the game's folders, ones in other letter
// case, ones in any letters) and scene paths that would lead out, and the profile and global
// files. The Game's whole save and load are tested with the Game.
#include "Engine/Foundation/Storage/Profiles.h"
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/SaveFiles.h"

#include "fixtures/FolderSnapshot.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ZYL::Fixtures {
namespace {

namespace fs = std::filesystem;
using Testing::Contents;
using Testing::Tree;

class DataResolver : public IPathResolver {
public:
    std::string ResolvePath(const std::string& name) override { return root + name; }
    std::string root;
};

class GameInfo : public ISaveGameInfo {
public:
    uint32_t GetGameVariant() const override { return variant; }
    size_t GetVariantCount() const override { return 1; }
    uint32_t variant = 2;
};

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class SaveFiles : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        resolver.root = folder.Path() + "/data/";
        fs::create_directories(saveRoot);
        fs::create_directories(resolver.root);
        slots = std::make_unique<ProfileSlots>(saveRoot);
        slots->Resolver = &resolver;
        slots->GameInfo = &info;
        slots->CreateProfile(0, "Anna");
        slots->SelectProfile(0);
        SetSaveFileStore(&disk);
        SetSaveSlots(slots.get());
    }
    void TearDown() override {
        SetSaveSlots(nullptr);
        SceneTreeTest::TearDown();
    }

    Testing::TemporaryFolder folder;
    std::string saveRoot = folder.Path() + "/save/";
    std::string profile = saveRoot + "0/";
    DataResolver resolver;
    GameInfo info;
    FileSaveStore disk;
    std::unique_ptr<ProfileSlots> slots;
};

// The name goes into an attribute, so quotes and markup in it must not break the file.
TEST_F(SaveFiles, ASceneNameIsEscapedInItsRootElement) {
    Scene* scene = AddSubScene(Root(), "Say \"Hi\" & <go>");
    ASSERT_TRUE(scene->SaveToFile(false));
    const std::string text = Testing::ReadFile(profile + "scene-Say \"Hi\" & <go>-save.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?><scene name=\"Say &quot;Hi&quot; &amp; &lt;go>\">", 0), 0u);
    Serializer reader;
    EXPECT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile) && reader.GetCursor());
}

TEST_F(SaveFiles, ReadingChoosesBetweenSavedStateAndDefinition) {
    const std::string definition = resolver.root + "Scenes/Hall/scene.xml";
    const std::string saved = profile + "scene-Hall-save.xml";
    auto sceneText = [](const char* music) {
        return std::string("<?xml version=\"1.0\" ?><scene name=\"Hall\"><Music><![CDATA[") + music +
               "]]></></>";
    };
    struct Case {
        const char* name;
        bool readSaves;
        const char* savedText; // null: no saved file
        bool definitionExists;
        const char* music;
        const char* warning;
    };
    const Case cases[] = {
        {"saved state", true, "saved", true, "saved", nullptr},
        {"no saved state", true, nullptr, true, "definition", nullptr},
        {"a new game reads definitions", false, "saved", true, "definition", nullptr},
        {"unreadable saved state", true, "<scene><Music>", true, "definition",
         "could not be read; the definition is read instead"},
        {"neither", true, nullptr, false, "kept", "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(saved);
        fs::remove(definition);
        if (c.savedText) WriteText(saved, std::string(c.savedText) == "saved" ? sceneText("saved") : c.savedText);
        if (c.definitionExists) WriteText(definition, sceneText("definition"));
        slots->ReadSaves = c.readSaves;
        Scene* scene = SceneAt("/Hall/");
        scene->SetMusic("kept");
        ClearWarnings();
        scene->LoadFromFile("/Hall/");
        EXPECT_STREQ(scene->GetMusic(), c.music);
        if (c.warning) {
            EXPECT_TRUE(Warned(c.warning));
        } else {
            EXPECT_TRUE(Warnings().empty());
        }
    }
}

// A player's scene file names its sub-scenes, and each name places a scene's files below the
// scene that lists it. One that leads elsewhere would read a definition, handlers and all, from
// any folder: it is refused with a warning naming the file, and the rest of the file is read. A
// sub-scene's name is one name. Files are found by the lower-cased path, so a name in other
// letter case names the files of a sibling placed before, earlier in the list or known in the
// tree: it is that sibling under its own spelling, never a second copy that runs its handlers
// twice, and a second entry for it is refused. Whatever its letters, the name a sub-scene is
// placed under is its name and path, also when it has no file of its own, so the next save lists
// it as it was read.
TEST_F(SaveFiles, SubSceneNamesLeaveNoFolderAndNameOneScene) {
    const std::string saved = profile + "scene-Hall-save.xml";
    const char* const placed = "already has a place in the tree";
    struct Case {
        std::string name;              // entry 1, between "Kept" and "Last"
        std::vector<std::string> kept; // the sub-scenes afterwards, by name
        const char* why;               // the warning about an entry, null for none
        uint32_t warnedEntry = 1;      // the entry `why` is about
        const char* known = nullptr;   // a scene registered before the file is read
        bool knownIsPlaced = false;    // and placed below the root
    };
    const std::vector<std::string> kept = {"Kept", "Last"};
    const Case cases[] = {
        // First, while "Kept" is known only from this file: entry 1 is a second entry for it.
        {"KEPT", kept, placed},
        {"../Outside", kept, "leads out of its folder"},
        {"Wing/../../Outside", kept, "leads out of its folder"},
        {"./../../../tmp/outside", kept, "leads out of its folder"},
        {"/tmp/outside", kept, "is absolute"},
        {"..\\Outside", kept, "holds a backslash"},
        {"..", kept, "leads out of its folder"},
        {".", kept, "is not a name of its own"},
        {"Wing/..", kept, "holds a slash"},
        {"Wing/../Annex", kept, "holds a slash"},
        {"./Annex", kept, "holds a slash"},
        {"Wing/Annex", kept, "holds a slash"},
        // "Last" is placed from the file read before, so "last" is it and the later entry a second one.
        {"last", kept, placed, 2},
        {"Annex", {"Kept", "Annex", "Last"}, nullptr},
        {"Harbour", {"Kept", "Harbour", "Last"}, nullptr},
        {"HARBOUR",
         {"Kept", "Harbour", "Last"},
         "names `/Hall/Harbour/` in other letter case and is kept under that spelling"},
        // Known by a reference read before, under its own spelling.
        {"TOWER",
         {"Kept", "Tower", "Last"},
         "names `/Hall/Tower/` in other letter case and is kept under that spelling",
         1,
         "/Hall/Tower/"},
        {"WING", kept, placed, 1, "/Hall/Wing/", true},
        {"Ch\xC3\xA2teau", {"Kept", "Ch\xC3\xA2teau", "Last"}, nullptr},
        // Only ASCII letters fold, as file names do: "Â" names other files than "â".
        {"CH\xC3\x82TEAU", {"Kept", "CH\xC3\x82TEAU", "Last"}, nullptr},
        {"C\xC3\x96TTAGE", {"Kept", "C\xC3\x96TTAGE", "Last"}, nullptr},
    };
    slots->ReadSaves = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.known) {
            Scene* known = SceneAt(c.known);
            if (c.knownIsPlaced) Root()->AddSubScene(known);
        }
        const std::vector<std::string> entries = {"Kept", c.name, "Last"};
        std::string list = "<subscenes><elements count=\"3\">";
        for (const std::string& entry : entries)
            list += "<e><![CDATA[" + entry + "]]></>";
        WriteText(saved, "<?xml version=\"1.0\" ?><scene name=\"Hall\"><Name><![CDATA[Hall]]></><ParentScene>"
                         "<![CDATA[/]]></><Music><![CDATA[saved]]></>" +
                             list + "</></><objects><elements count=\"0\"></></></>");
        Scene* hall = SceneAt("/Hall/");
        ClearWarnings();
        hall->LoadFromFile("/Hall/");
        EXPECT_STREQ(hall->GetMusic(), "saved");
        std::vector<std::string> names;
        std::string written = "<subscenes><elements count=\"" + std::to_string(c.kept.size()) + "\">";
        for (const std::string& name : c.kept)
            written += "<e><![CDATA[" + name + "]]></>";
        for (Scene* sub : hall->GetSubScenes()) {
            ASSERT_TRUE(sub->GetRegisteredPath());
            EXPECT_EQ(sub->GetPath(), *sub->GetRegisteredPath()) << "what the scripts see";
            names.push_back(sub->GetName());
        }
        EXPECT_EQ(names, c.kept);
        Serializer record;
        record.BeginWrite();
        hall->Save(record);
        EXPECT_NE(std::string(record.GetOutput()).find(written + "</></>"), std::string::npos)
            << "the next save lists them as they were read: " << record.GetOutput();
        if (std::find(c.kept.begin(), c.kept.end(), c.name) == c.kept.end()) {
            EXPECT_EQ(FindScriptable("/Hall/" + c.name + "/"), nullptr) << "nothing is made for it";
        }
        if (c.why) {
            EXPECT_TRUE(Warned("Sub-scene " + std::to_string(c.warnedEntry) + " `" + entries[c.warnedEntry] +
                               "` of `/Hall/` in {" + saved + "} " + c.why));
        } else {
            EXPECT_FALSE(Warned("Sub-scene "));
        }
    }

    // A scene path that leads out of the scenes' folder reads no file, wherever it came from.
    WriteText(folder.Path() + "/outside/scene.xml",
              "<?xml version=\"1.0\" ?><scene name=\"x\"><Music><![CDATA[outside]]></></>");
    fs::create_directories(resolver.root + "Scenes");
    ASSERT_TRUE(fs::exists(resolver.root + "Scenes/../../outside/scene.xml"));
    Scene* stray = SceneAt("/Stray/");
    stray->SetMusic("kept");
    ClearWarnings();
    stray->LoadFromFile("/../../outside/");
    EXPECT_STREQ(stray->GetMusic(), "kept");
    EXPECT_TRUE(Warned("Scene path `/../../outside/` leads out of its folder; no file is read for it"));
}

TEST_F(SaveFiles, ProfileAndGlobalFiles) {
    ProfileData profileData;
    ASSERT_TRUE(WriteProfileFile(profileData, nullptr));
    EXPECT_EQ(Testing::ReadFile(profile + "profile.xml"),
              "<?xml version=\"1.0\" ?><profile><Achievements><elements count=\"0\"></></><ProfileProperties>"
              "<elements count=\"0\"></></></>");

    profileData.Fullscreen = false;
    profileData.LQMovies = true;
    profileData.Difficulty = 0;
    profileData.MusicVolume = 0.25f;
    profileData.GlobalSoundVolume = 1.0f;
    profileData.UseHardwareCursors = false;
    profileData.ProfileSaveVersion = 7;
    ASSERT_TRUE(WriteProfileFile(profileData, nullptr));
    ProfileData read;
    read.Difficulty = 5;
    EXPECT_TRUE(ReadProfileFile(read, nullptr));
    EXPECT_FALSE(read.Fullscreen);
    EXPECT_TRUE(read.LQMovies);
    EXPECT_EQ(read.Difficulty, 0);
    EXPECT_EQ(read.MusicVolume, 0.25f);
    EXPECT_EQ(read.GlobalSoundVolume, 1.0f);
    EXPECT_FALSE(read.UseHardwareCursors);
    EXPECT_EQ(read.ProfileSaveVersion, 7);

    fs::remove(profile + "profile.xml");
    EXPECT_FALSE(ReadProfileFile(read, nullptr));
    EXPECT_EQ(read.Difficulty, 1) << "defaults without a file";

    PropertyList globals;
    globals.Set("kept", Property(1.0));
    EXPECT_FALSE(ReadGlobalFile(globals));
    EXPECT_EQ(globals.Get("kept").GetNumber(), 1.0) << "no file keeps the list";
    ASSERT_TRUE(WriteGlobalFile(globals));
    EXPECT_TRUE(fs::exists(saveRoot + "global.xml")) << "beside the profiles, not in one";
    EXPECT_EQ(Testing::ReadFile(saveRoot + "global.xml").rfind("<?xml version=\"1.0\" ?><globals><GlobalProperties>", 0),
              0u);

    slots->CurrentProfile = -1;
    fs::remove(profile + "profile.xml");
    EXPECT_FALSE(WriteProfileFile(profileData, nullptr));
    EXPECT_FALSE(fs::exists(profile + "profile.xml")) << "no profile, no file";
}

// Before the window opens, start-up reads only the window mode of the current profile; a save
// folder without one gives no mode and is left as it was.
TEST(ProfileWindowMode, ReadFromTheCurrentProfilesFileOnly) {
    FileSaveStore disk;
    SetSaveFileStore(&disk);
    const struct {
        const char* name;
        const char* list;    // "profile_list.txt", null for none
        const char* profile; // "profile.xml" of slot 1, null for none
        bool found;
        bool fullscreen;
    } cases[] = {
        {"no list", nullptr, nullptr, false, false},
        {"no current profile", "Ann\nBen\n\n\n", "<?xml version=\"1.0\" ?><profile></>", false, false},
        {"a current profile without its file", "Ann\nBen\n\nBen\n", nullptr, false, false},
        {"the default mode", "Ann\nBen\n\nBen\n", "<?xml version=\"1.0\" ?><profile></>", true, true},
        {"a window", "Ann\nBen\n\nBen\n", "<?xml version=\"1.0\" ?><profile><Fullscreen>false</></>", true,
         false},
        {"a file that does not parse", "Ann\nBen\n\nBen\n", "<profile><Fullscreen>false", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TemporaryFolder folder;
        const std::string saves = folder.Path() + "/";
        if (c.list) WriteText(saves + "profile_list.txt", c.list);
        if (c.profile) WriteText(saves + "1/profile.xml", c.profile);
        const auto names = Tree(folder.Path());
        const auto files = Contents(folder.Path());
        bool fullscreen = false;
        EXPECT_EQ(ReadProfileWindowMode(saves, fullscreen), c.found);
        EXPECT_EQ(fullscreen, c.fullscreen);
        EXPECT_EQ(Tree(folder.Path()), names) << "reading changed the save folder";
        EXPECT_EQ(Contents(folder.Path()), files);
    }
    SetSaveFileStore(nullptr);
}

} // namespace
} // namespace ZYL::Fixtures

// Save files on disk: which files a save writes and under which names, reading a game back, the
// choice between saved state and definition, the profile and global files, failed writes that keep
// the old files, and saves cut short by a killed process.
#include "Engine/Foundation/Storage/Profiles.h"
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/SaveFiles.h"

#include "fixtures/FailingRename.h"
#include "fixtures/FolderSnapshot.h"
#include "fixtures/SceneFixtures.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZYL::Fixtures {
namespace {

namespace fs = std::filesystem;
using Testing::Contents;
using Testing::failingRenameTarget;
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

// The Game's side of a save: its profile and global files hold a few of its fields.
class TestGame : public IGameSaveData {
public:
    explicit TestGame(Scene& root) : root(&root) {}
    Scene& GetGameScene() override { return *root; }
    bool GetSaveDisabled() const override { return saveDisabled; }
    void SaveProfileData() override { WriteProfileFile(profile, nullptr); }
    void SaveGlobalData() override { WriteGlobalFile(globals); }
    bool LoadProfileData() override { return ReadProfileFile(profile, nullptr); }
    bool LoadGlobalData() override { return ReadGlobalFile(globals); }

    Scene* root;
    bool saveDisabled = false;
    ProfileData profile;
    PropertyList globals;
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
        failingRenameTarget.clear();
        SetSaveSlots(nullptr);
        SceneTreeTest::TearDown();
    }

    // Locations/Hall/Cellar nested, Tower of this variant, Dungeon of another, Interface never
    // saved but holding Menu, and Always saved on every save.
    void BuildGame() {
        Scene* root = Root();
        Scene* locations = AddSubScene(root, "Locations");
        hall = AddSubScene(locations, "Hall");
        lamp = AddObject(hall, "lamp");
        cellar = AddSubScene(hall, "Cellar");
        AddObject(cellar, "barrel");
        tower = AddSubScene(locations, "Tower");
        tower->SetVariantFlag(2);
        dungeon = AddSubScene(locations, "Dungeon");
        dungeon->SetVariantFlag(1);
        Scene* interfaceScene = AddSubScene(root, "Interface");
        interfaceScene->SetSaveBehavior(SaveBehaviorTypes::NoSave);
        AddSubScene(interfaceScene, "Menu");
        Scene* always = AddSubScene(root, "Always");
        always->SetSaveBehavior(SaveBehaviorTypes::SaveAlways);
        hall->SetMusic("rain");
        lamp->SetAlpha(0.5f);
        tower->SetProperty("height", Property(12.0));
        dungeon->ClearChanged();
    }

    // The record of every scene below the root, by path, as it would be written.
    std::map<std::string, std::string> Records() {
        return Fixtures::SceneRecords(Root());
    }

    void ClearChangedEverywhere(Scene* scene) {
        scene->ClearChanged();
        for (Object* object : scene->GetObjects())
            object->ClearChanged();
        for (Scene* sub : scene->GetSubScenes())
            ClearChangedEverywhere(sub);
    }

    Testing::TemporaryFolder folder;
    std::string saveRoot = folder.Path() + "/save/";
    std::string profile = saveRoot + "0/";
    DataResolver resolver;
    GameInfo info;
    FileSaveStore disk;
    std::unique_ptr<ProfileSlots> slots;
    Scene* hall = nullptr;
    Scene* cellar = nullptr;
    Scene* tower = nullptr;
    Scene* dungeon = nullptr;
    Object* lamp = nullptr;
};

const std::set<std::string> FullSave = {
    "profile.xml",
    "scene-save.xml",
    "scene-Locations-save.xml",
    "scene-Locations-Hall-save.xml",
    "scene-Locations-Hall-Cellar-save.xml",
    "2/",
    "2/scene-Locations-Tower-save.xml",
    "1/",
    "scene-Interface-Menu-save.xml",
    "scene-Always-save.xml",
};

TEST_F(SaveFiles, AFullSaveWritesEveryScenesFileUnderItsName) {
    BuildGame();
    TestGame game(*Root());
    // The variant folder of the current variant does not exist yet.
    ASSERT_EQ(Tree(profile), (std::set<std::string>{"1/"}));
    SaveGameFiles(game, true);
    EXPECT_EQ(Tree(profile), FullSave);
    EXPECT_EQ(Tree(saveRoot).count("global.xml"), 1u);
    EXPECT_TRUE(Fatals().empty());
    EXPECT_EQ(Testing::ReadFile(profile + "scene-Locations-Hall-Cellar-save.xml").rfind(
                  "<?xml version=\"1.0\" ?><scene name=\"Cellar\">", 0),
              0u);
    EXPECT_FALSE(hall->IsChanged());
    EXPECT_FALSE(lamp->IsChanged());
}

// The name goes into an attribute, so quotes and markup in it must not break the file.
TEST_F(SaveFiles, ASceneNameIsEscapedInItsRootElement) {
    Scene* scene = AddSubScene(Root(), "Say \"Hi\" & <go>");
    ASSERT_TRUE(scene->SaveToFile(false));
    const std::string text = Testing::ReadFile(profile + "scene-Say \"Hi\" & <go>-save.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?><scene name=\"Say &quot;Hi&quot; &amp; &lt;go>\">", 0), 0u);
    Serializer reader;
    EXPECT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile) && reader.GetCursor());
}

TEST_F(SaveFiles, AnOrdinarySaveWritesOnlyChangedScenes) {
    BuildGame();
    TestGame game(*Root());
    SaveGameFiles(game, true);
    for (const auto& entry : fs::directory_iterator(profile))
        if (entry.is_regular_file()) fs::remove(entry.path());
    fs::remove_all(profile + "2");

    struct Case {
        const char* name;
        std::function<void()> change;
        bool saveDisabled;
        std::set<std::string> written;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false, {"profile.xml", "scene-save.xml", "scene-Always-save.xml"}},
        {"an object of a nested scene", [&] { lamp->SetAlpha(0.25f); }, false,
         {"profile.xml", "scene-save.xml", "scene-Always-save.xml", "scene-Locations-Hall-save.xml"}},
        {"a variant scene", [&] { tower->SetProperty("height", Property(3.0)); }, false,
         {"profile.xml", "scene-save.xml", "scene-Always-save.xml", "2/", "2/scene-Locations-Tower-save.xml"}},
        {"saving disabled", [&] { lamp->SetAlpha(0.75f); }, true, {"profile.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        game.saveDisabled = c.saveDisabled;
        SaveGameFiles(game, false);
        std::set<std::string> written = Tree(profile);
        written.erase("1/");
        EXPECT_EQ(written, c.written);
        for (const auto& entry : fs::recursive_directory_iterator(profile))
            if (entry.is_regular_file()) fs::remove(entry.path());
        fs::remove_all(profile + "2");
        ClearChangedEverywhere(Root());
    }
}

TEST_F(SaveFiles, AChangedSceneOfAnotherVariantIsFatal) {
    BuildGame();
    TestGame game(*Root());
    dungeon->SetProperty("open", Property(true));
    SaveGameFiles(game, true);
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_EQ(Fatals()[0], "Scene Dungeon changed! Scene variant flag: 1, game variant 2!");
    EXPECT_FALSE(fs::exists(profile + "scene-Locations-Dungeon-save.xml"));
}

// The game is read back into fresh entities: every scene's record equals the one saved, the
// variant scene's state comes from its variant folder, and scenes never saved come from their
// definitions.
TEST_F(SaveFiles, AGameReadsBackAsItWasSaved) {
    BuildGame();
    TestGame game(*Root());
    game.profile.Difficulty = 2;
    game.profile.ProfileProperties.Set("seen_intro", Property(true));
    game.globals.Set("launches", Property(4.0));
    SaveGameFiles(game, true);
    std::map<std::string, std::string> saved = Records();
    // The scene of the other variant was not saved, so its definition is what a load reads.
    WriteText(resolver.root + "Scenes/Locations/Dungeon/scene.xml",
              "<?xml version=\"1.0\" ?><scene name=\"Dungeon\"><Name><![CDATA[Dungeon]]></><Music><![CDATA["
              "drip]]></><VariantFlag>1</><subscenes><elements count=\"0\"></></><objects><elements "
              "count=\"0\"></></></>");
    saved["/Locations/Dungeon/"].clear();
    // Nor was the interface, whose definition lists the scene below it.
    WriteText(resolver.root + "Scenes/Interface/scene.xml",
              "<?xml version=\"1.0\" ?><scene name=\"Interface\">" + saved["/Interface/"] + "</>");

    ClearScriptableRegistry();
    slots->ReadSaves = true;
    TestGame loaded(*Root());
    LoadGameFiles(loaded);
    std::map<std::string, std::string> read = Records();
    ASSERT_EQ(read.size(), saved.size());
    for (const auto& [path, record] : saved) {
        SCOPED_TRACE(path);
        if (path == "/Locations/Dungeon/") {
            EXPECT_NE(read[path].find("<Music><![CDATA[drip]]></>"), std::string::npos) << read[path];
        } else {
            EXPECT_EQ(read[path], record);
        }
    }
    Scene* towerRead = static_cast<Scene*>(FindScriptable("/Locations/Tower/"));
    ASSERT_NE(towerRead, nullptr);
    EXPECT_EQ(towerRead->GetVariantFlag(), 2u) << "the next save goes back into the variant folder";
    EXPECT_EQ(loaded.profile.Difficulty, 2);
    EXPECT_TRUE(loaded.profile.ProfileProperties.Get("seen_intro").GetBool());
    EXPECT_EQ(loaded.globals.Get("launches").GetNumber(), 4.0);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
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

// Keeps every write bigger than a few bytes from reaching the disk while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(SaveFiles, FailedWritesKeepTheOldFilesAndTheChangedFlag) {
    BuildGame();
    TestGame game(*Root());
    SaveGameFiles(game, true);
    const std::map<std::string, std::string> before = Contents(saveRoot);
    const std::set<std::string> tree = Tree(saveRoot);

    struct Case {
        const char* name;
        std::function<void()> inject;
        std::function<void()> lift;
        std::set<std::string> unchanged; // files of the profile that must keep their old bytes
    };
    std::unique_ptr<FileSizeLimit> limit;
    const Case cases[] = {
        {"every write fails", [&] { limit = std::make_unique<FileSizeLimit>(16); }, [&] { limit.reset(); },
         {"profile.xml", "scene-save.xml", "scene-Locations-Hall-save.xml", "2/scene-Locations-Tower-save.xml"}},
        {"one rename fails", [&] { failingRenameTarget = "scene-Locations-Hall-save.xml"; },
         [&] { failingRenameTarget.clear(); }, {"scene-Locations-Hall-save.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lamp->SetAlpha(0.125f);
        tower->SetProperty("height", Property(99.0));
        game.profile.Difficulty = 3;
        ClearWarnings();
        c.inject();
        SaveGameFiles(game, false);
        c.lift();
        const std::map<std::string, std::string> after = Contents(saveRoot);
        for (const std::string& name : c.unchanged)
            EXPECT_EQ(after.at("0/" + name), before.at("0/" + name)) << name;
        EXPECT_EQ(Tree(saveRoot), tree) << "no temporary file is left";
        EXPECT_TRUE(Warned("Could not write file `" + profile + "scene-Locations-Hall-save.xml`"));
        EXPECT_TRUE(hall->IsChanged()) << "the scene is written again by the next save";
        SaveGameFiles(game, false);
        EXPECT_NE(Testing::ReadFile(profile + "scene-Locations-Hall-save.xml"),
                  before.at("0/scene-Locations-Hall-save.xml"));
        EXPECT_FALSE(hall->IsChanged());
        // Back to the first state for the next case.
        lamp->SetAlpha(0.5f);
        tower->SetProperty("height", Property(12.0));
        game.profile.Difficulty = 1;
        SaveGameFiles(game, true);
        ASSERT_EQ(Contents(saveRoot), before);
    }
}

// A save killed at any point leaves every file it had as a whole file: the old one or the new one.
TEST_F(SaveFiles, AKilledSaveNeverLeavesAFileThatDoesNotParse) {
    BuildGame();
    // Enough objects that one save takes a while and a kill lands inside a write.
    for (int i = 0; i < 300; ++i)
        AddObject(hall, "stone" + std::to_string(i))->SetProperty("weight", Property(double(i)));
    TestGame game(*Root());
    SaveGameFiles(game, true);

    std::mt19937 random(17);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int save = 0;; ++save) {
                lamp->SetProperty("save", Property(double(save)));
                hall->SetProperty("filler", Property(String(static_cast<size_t>(save % 5000), 'x')));
                SaveGameFiles(game, save % 2 == 0);
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(2000, 40000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const auto& [name, text] : Contents(saveRoot)) {
            const std::string file = fs::path(name).filename().string();
            if (file.empty() || file[0] == '.' || file == "profile_list.txt") continue;
            SCOPED_TRACE(name);
            Serializer reader;
            ClearWarnings();
            EXPECT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile, name.c_str()) && reader.GetCursor());
            EXPECT_TRUE(Warnings().empty());
        }
    }
}

} // namespace
} // namespace ZYL::Fixtures

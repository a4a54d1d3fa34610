// The Game's load and save: new and saved games over a small game definition, the files a save
// leaves in a profile folder, reading them back, failed writes and how they are seen, killed
// saves, saved sub-scene names that would lead out of the data or name a place in other letter
// case, "bytecode.dat", profiles, variants, the exit to the main menu and the Game's record.
#include "GameTestSupport.h"
#include "fixtures/FailingRename.h"
#include "fixtures/FolderSnapshot.h"
#include "fixtures/SceneFixtures.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Platform/System/MessageBox.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZYL::Testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string SceneFile(const std::string& name, const std::string& body, const std::vector<std::string>& subs = {}) {
    std::string list = "<subscenes><elements count=\"" + std::to_string(subs.size()) + "\">";
    for (const std::string& sub : subs)
        list += "<e><![CDATA[" + sub + "]]></>";
    return "<?xml version=\"1.0\" ?><scene name=\"" + name + "\"><Name><![CDATA[" + name + "]]></>" + body + list +
           "</></><objects><elements count=\"0\"></></></>";
}

class GameLoadSave : public GameTest {
protected:
    // A definition: the Game with the locations (the hall below them, the current location) and
    // a scene of the variant "b"; the loading scene; scripts that count their runs and the events.
    void WriteDefinition(const std::string& gameBody = "<SaveDisabled>false</>") {
        StartScripts(R"(
initialized = 0
function InitializeGame() initialized = initialized + 1 end
)");
        WriteFile("data/script/scripts.dat", CompiledLua("scriptsRun = (scriptsRun or 0) + 1"));
        WriteFile("data/game.xml",
                  "<?xml version=\"1.0\" ?><game><Active>true</><Size>1024;768</><subscenes><elements count=\"2\">"
                  "<e><![CDATA[Locations]]></><e><![CDATA[Extra]]></></></><objects><elements count=\"0\"></></>" +
                      gameBody +
                      "<CurrentLocation><![CDATA[/Locations/Hall/]]></><AllVariants><elements count=\"2\">"
                      "<e><![CDATA[a]]></><e><![CDATA[b]]></></></></>");
        WriteFile("data/scenes/loading/scene.xml", SceneFile("Loading", ""));
        WriteFile("data/scenes/locations/scene.xml", SceneFile("Locations", "<Active>true</>", {"Hall"}));
        WriteFile("data/scenes/locations/hall/scene.xml", SceneFile("Hall", "<Active>true</>"));
        WriteFile("data/scenes/extra/scene.xml", SceneFile("Extra", "<VariantFlag>2</>"));
    }

    // Starts the Game as the program does and reads the definition.
    Game* StartGame(IProfileIdentity* identity = nullptr) {
        MakeGame();
        game->SetProfileIdentity(identity);
        AddHandler(game, "Create", "return function(this) creates = (creates or 0) + 1 end");
        AddHandler(game, "DifficultyChanged", "return function(this, arg) difficulty = arg end");
        AddHandler(game, "ProfileChanged", "return function(this, arg) profileChanged = arg end");
        AddHandler(game, "ExitGame", "return function(this) Scriptable.SetProperty(this, 'exited', true) end");
        game->LoadGame(false);
        // The events the load queued are delivered.
        game->Update(0.0);
        return game;
    }

    Scene* SceneAt(const std::string& path) { return game->GetScene(path); }

    // Beside the definition's scenes: a cellar below the hall, a tower of the variant "b" and a
    // dungeon of "a" among the locations, an overlay never saved that holds a menu, and a scene
    // saved by every save. The game plays the variant "b" in the profile of Ann.
    void BuildTree() {
        game->CreateProfile(0, "Ann");
        game->SetGameVariant("b");
        Scene* locations = SceneAt("/Locations/");
        hall = SceneAt("/Locations/Hall/");
        lamp = AddObject(hall, "lamp");
        AddObject(AddScene(hall, "Cellar"), "barrel");
        tower = AddScene(locations, "Tower");
        tower->SetVariantFlag(2);
        dungeon = AddScene(locations, "Dungeon");
        dungeon->SetVariantFlag(1);
        Scene* overlay = AddScene(game, "Overlay");
        overlay->SetSaveBehavior(SaveBehaviorTypes::NoSave);
        AddScene(overlay, "Menu");
        AddScene(game, "Always")->SetSaveBehavior(SaveBehaviorTypes::SaveAlways);
        lamp->SetAlpha(0.5f);
        tower->SetProperty("height", Property(12.0));
        // The new scenes and objects are activated as a load activates them.
        game->Activate();
        dungeon->ClearChanged();
    }

    void ClearChangedEverywhere(Scene* scene) {
        scene->ClearChanged();
        for (Object* object : scene->GetObjects())
            object->ClearChanged();
        for (Scene* sub : scene->GetSubScenes())
            ClearChangedEverywhere(sub);
    }

    // The files (not the folders) below the profile folder.
    std::set<std::string> ProfileFiles() {
        std::set<std::string> files;
        for (const std::string& name : Tree(Profile()))
            if (!name.ends_with("/")) files.insert(name);
        return files;
    }

    // Every scene's record by path, the Game's included.
    std::map<std::string, std::string> Records() {
        return Fixtures::SceneRecords(game);
    }

    std::string Profile() const { return SaveRoot() + "0/"; }
    std::vector<std::string> FatalsSince(size_t count) const {
        const std::vector<std::string> all = Fatals();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
    }

    Scene* hall = nullptr;
    Scene* tower = nullptr;
    Scene* dungeon = nullptr;
    Object* lamp = nullptr;
};

// Keeps every write bigger than a few bytes from reaching the disk while it lives, as a full disk
// would.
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

// A new game from the definition, a profile, a full save into it, and a fresh program that loads
// the saved game: the exact file set, equal records, "Create" only for the new game.
TEST_F(GameLoadSave, ASavedGameReadsBackIntoAFreshGameAsItWasSaved) {
    WriteDefinition();
    StartGame();
    EXPECT_EQ(Eval("scriptsRun"), "1");
    EXPECT_EQ(Eval("initialized"), "1");
    EXPECT_EQ(Eval("creates"), "1");
    EXPECT_FALSE(game->GetNewGame());
    EXPECT_FALSE(game->GetSaveDisabled());
    EXPECT_EQ(game->GetCurrentLocation(), SceneAt("/Locations/Hall/"));
    EXPECT_EQ(game->GetCurrentProfileId(), -1);
    // A saved load where nothing was saved reads the definitions, "Create" included.
    game->LoadGame(true);
    game->Update(0.0);
    EXPECT_EQ(Eval("creates"), "2");
    Run("creates = 1 scriptsRun = 1");

    game->CreateProfile(0, "Ann");
    EXPECT_EQ(game->GetCurrentProfileId(), 0);
    game->SetGameVariant("b");
    SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
    SceneAt("/Extra/")->SetProperty("gems", Property(3.0));
    game->SetGlobalProperty("launches", Property(2.0));
    game->SetProfileProperty("seen_intro", Property(true));
    game->GetTaskList().resize(1);
    game->GetTaskList()[0].ID = "Chapter1";
    game->GetTaskList()[0].State = TaskListNodeState::Started;
    game->Update(0.0);
    game->SaveGame(true);

    const std::set<std::string> expected = {
        ".properties",  "profile_list.txt",          "global.xml",
        "0/",           "0/1/",                      "0/2/",
        "0/profile.xml", "0/scene-save.xml",         "0/scene-Locations-save.xml",
        "0/scene-Locations-Hall-save.xml",           "0/2/scene-Extra-save.xml",
    };
    EXPECT_EQ(Tree(SaveRoot()), expected);
    const std::map<std::string, std::string> saved = Records();

    DropGame();
    StartGame();
    EXPECT_EQ(Eval("creates"), "2") << "a started game receives its Create at each new game";
    EXPECT_EQ(SceneAt("/Locations/Hall/")->GetProperty("door").GetType(), PROPERTY_NULL)
        << "a new game ignores the saved states";
    game->SetGameVariant("b");
    game->LoadGame(true);
    game->Update(0.0);
    EXPECT_EQ(Eval("creates"), "2") << "a saved game had its Create";
    EXPECT_EQ(Eval("scriptsRun"), "3");
    EXPECT_EQ(Records(), saved);
    EXPECT_EQ(game->GetCurrentProfileId(), 0);
    EXPECT_EQ(game->GetGlobalProperty("launches").GetNumber(), 2.0);
    EXPECT_TRUE(game->GetProfileProperty("seen_intro").GetBool());
    ASSERT_EQ(game->GetTaskList().size(), 1u);
    EXPECT_EQ(game->GetTaskList()[0].ID, "Chapter1");
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(GameLoadSave, OrdinarySavesFollowSaveDisabledAndWriteOnlyChangedScenes) {
    WriteDefinition("");
    StartGame();
    game->CreateProfile(0, "Ann");
    EXPECT_TRUE(game->GetSaveDisabled());
    game->SaveGame(false);
    EXPECT_THAT(Tree(Profile()), ::testing::UnorderedElementsAre("1/", "2/", "profile.xml"));
    EXPECT_TRUE(fs::exists(SaveRoot() + "global.xml"));

    game->SetSaveDisabled(false);
    game->SaveGame(false);
    for (const std::string& name : Tree(Profile()))
        if (name.ends_with("save.xml")) fs::remove(Profile() + name);
    SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
    game->SaveGame(false);
    EXPECT_THAT(Tree(Profile()), ::testing::UnorderedElementsAre("1/", "2/", "profile.xml", "scene-save.xml",
                                                                  "scene-Locations-Hall-save.xml"));
    EXPECT_FALSE(fs::exists("bytecode.dat")) << "nothing fills the buffer, so nothing is written";
}

// A full save writes every scene's file under its name: nested scenes, the variant's folder
// (made when missing), the scenes below one that is never saved, and not the scene of another
// variant. Read back, every scene is as it was saved; scenes not saved come from their definitions.
TEST_F(GameLoadSave, AFullSaveWritesEverySceneUnderItsNameAndReadsBack) {
    WriteDefinition();
    StartGame();
    BuildTree();
    fs::remove_all(Profile() + "2");
    // The events the profile's load queued are delivered, as they are before any save a player makes.
    game->Update(0.0);
    game->SaveGame(true);
    EXPECT_EQ(Tree(Profile()), (std::set<std::string>{
                                   "profile.xml",
                                   "scene-save.xml",
                                   "scene-Locations-save.xml",
                                   "scene-Locations-Hall-save.xml",
                                   "scene-Locations-Hall-Cellar-save.xml",
                                   "1/",
                                   "2/",
                                   "2/scene-Extra-save.xml",
                                   "2/scene-Locations-Tower-save.xml",
                                   "scene-Overlay-Menu-save.xml",
                                   "scene-Always-save.xml",
                               }));
    EXPECT_TRUE(Fatals().empty());
    EXPECT_EQ(ReadFile(Profile() + "scene-Locations-Hall-Cellar-save.xml")
                  .rfind("<?xml version=\"1.0\" ?><scene name=\"Cellar\">", 0),
              0u);
    EXPECT_FALSE(hall->IsChanged());
    EXPECT_FALSE(lamp->IsChanged());

    std::map<std::string, std::string> saved = Records();
    // The scene of the other variant was not saved, so its definition is what a load reads.
    WriteFile("data/scenes/locations/dungeon/scene.xml",
              SceneFile("Dungeon", "<Music><![CDATA[drip]]></><VariantFlag>1</>"));
    // Nor was the overlay, whose definition lists the scene below it.
    WriteFile("data/scenes/overlay/scene.xml",
              "<?xml version=\"1.0\" ?><scene name=\"Overlay\">" + saved["/Overlay/"] + "</>");

    DropGame();
    StartGame();
    game->SetGameVariant("b");
    log.Clear();
    game->LoadGame(true);
    game->Update(0.0);
    std::map<std::string, std::string> read = Records();
    ASSERT_EQ(read.size(), saved.size());
    for (const auto& [path, record] : saved) {
        SCOPED_TRACE(path);
        if (path == "/Locations/Dungeon/")
            EXPECT_NE(read[path].find("<Music><![CDATA[drip]]></>"), std::string::npos) << read[path];
        else
            EXPECT_EQ(read[path], record);
    }
    EXPECT_EQ(SceneAt("/Locations/Tower/")->GetVariantFlag(), 2u)
        << "the next save goes back into the variant folder";
    EXPECT_FALSE(Warned("could not be read"));
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(GameLoadSave, AnOrdinarySaveWritesOnlyChangedScenes) {
    WriteDefinition();
    StartGame();
    BuildTree();
    game->SaveGame(true);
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
        {"a scene of the variant", [&] { tower->SetProperty("height", Property(3.0)); }, false,
         {"profile.xml", "scene-save.xml", "scene-Always-save.xml", "2/scene-Locations-Tower-save.xml"}},
        {"saving disabled", [&] { lamp->SetAlpha(0.75f); }, true, {"profile.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : ProfileFiles())
            fs::remove(Profile() + name);
        ClearChangedEverywhere(game);
        c.change();
        game->SetSaveDisabled(c.saveDisabled);
        game->SaveGame(false);
        EXPECT_EQ(ProfileFiles(), c.written);
    }
}

TEST_F(GameLoadSave, AChangedSceneOfAnotherVariantIsFatal) {
    WriteDefinition();
    StartGame();
    BuildTree();
    dungeon->SetProperty("open", Property(true));
    game->SaveGame(true);
    EXPECT_EQ(Fatals(),
              std::vector<std::string>{"Scene Dungeon changed! Scene variant flag: 1, game variant 2!"});
    EXPECT_FALSE(fs::exists(Profile() + "scene-Locations-Dungeon-save.xml"));
    EXPECT_TRUE(fs::exists(Profile() + "2/scene-Locations-Tower-save.xml")) << "the rest is saved";
}

// A failed write keeps the old files and the scene's changed flag, so the next save writes it.
TEST_F(GameLoadSave, FailedWritesKeepTheOldFilesAndTheChangedFlag) {
    WriteDefinition();
    StartGame();
    BuildTree();
    game->SaveGame(true);
    const std::map<std::string, std::string> before = Contents(SaveRoot());
    const std::set<std::string> tree = Tree(SaveRoot());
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
        game->SetMusicVolume(0.25f);
        log.Clear();
        c.inject();
        game->SaveGame(false);
        c.lift();
        const std::map<std::string, std::string> after = Contents(SaveRoot());
        for (const std::string& name : c.unchanged)
            EXPECT_EQ(after.at("0/" + name), before.at("0/" + name)) << name;
        EXPECT_EQ(Tree(SaveRoot()), tree) << "no temporary file is left";
        EXPECT_TRUE(Warned("Could not write file `" + Profile() + "scene-Locations-Hall-save.xml`"));
        EXPECT_TRUE(hall->IsChanged()) << "the scene is written again by the next save";
        game->SaveGame(false);
        EXPECT_NE(ReadFile(Profile() + "scene-Locations-Hall-save.xml"),
                  before.at("0/scene-Locations-Hall-save.xml"));
        EXPECT_FALSE(hall->IsChanged());
        // Back to the first state for the next case.
        lamp->SetAlpha(0.5f);
        tower->SetProperty("height", Property(12.0));
        game->SetMusicVolume(0.5f);
        game->SaveGame(true);
        ASSERT_EQ(Contents(SaveRoot()), before);
    }
}

// A failed save must be seen even when the log cannot grow: its warning goes to standard error
// too, and the player is told once per run, not at every save.
TEST_F(GameLoadSave, AFailedSaveIsSeenOnStandardErrorAndToldOnce) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](const std::string& text, const std::string&, int icon, int) {
        EXPECT_EQ(icon, MessageBoxIconWarning);
        boxes.push_back(text);
        return MessageBoxResultOK;
    });
    game->SaveGame(false);
    EXPECT_TRUE(boxes.empty()) << "a save that works tells nothing";
    failingRenameTarget = "scene-save.xml";
    ::testing::internal::CaptureStderr();
    game->SaveGame(false);
    game->SaveGame(true);
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    failingRenameTarget.clear();
    SetMessageBoxHandler({});
    const std::string warning = "Could not write file `" + Profile() + "scene-save.xml`";
    size_t seen = 0;
    for (size_t at = standardError.find(warning); at != std::string::npos;
         at = standardError.find(warning, at + 1))
        ++seen;
    EXPECT_EQ(seen, 2u) << standardError;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be saved"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(Profile()), std::string::npos) << boxes[0];
}

// A failed write or rename keeps the old files byte for byte and leaves no temporary file.
TEST_F(GameLoadSave, FailedWritesKeepTheOldFiles) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    game->SaveGame(true);
    const std::map<std::string, std::string> before = Contents(SaveRoot());
    const std::set<std::string> tree = Tree(SaveRoot());
    for (const char* target : {"scene-save.xml", "scene-Locations-Hall-save.xml", "profile.xml"}) {
        SCOPED_TRACE(target);
        SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
        game->SetDifficulty(DifficultyLevel::Hard);
        game->SetTotalGameTime(game->GetTotalGameTime() + 1.0);
        failingRenameTarget = target;
        game->SaveGame(false);
        failingRenameTarget.clear();
        const std::string name = std::string("0/") + target;
        EXPECT_EQ(Contents(SaveRoot()).at(name), before.at(name));
        EXPECT_EQ(Tree(SaveRoot()), tree) << "no temporary file is left";
        game->SetDifficulty(DifficultyLevel::Normal);
        SceneAt("/Locations/Hall/")->SetProperty("door", Property());
        game->SaveGame(true);
    }
}

// A save killed at any point leaves every file whole: the old one or the new one.
TEST_F(GameLoadSave, AKilledSaveNeverLeavesAFileThatDoesNotParse) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    Scene* hall = SceneAt("/Locations/Hall/");
    for (int i = 0; i < 200; ++i)
        AddObject(hall, "stone" + std::to_string(i))->SetProperty("weight", Property(double(i)));
    game->SaveGame(true);
    std::mt19937 random(23);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int save = 0;; ++save) {
                hall->SetProperty("filler", Property(String(static_cast<size_t>(save % 4000), 'x')));
                game->SetProfileProperty("save", Property(double(save)));
                game->SaveGame(save % 2 == 0);
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(2000, 40000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const auto& [name, text] : Contents(SaveRoot())) {
            const std::string file = fs::path(name).filename().string();
            if (file.empty() || file[0] == '.' || file == "profile_list.txt") continue;
            SCOPED_TRACE(name);
            Serializer reader;
            EXPECT_TRUE(reader.BeginReadText(text, SaveTrust::PlayerFile, name.c_str()) && reader.GetCursor());
        }
    }
}

// "bytecode.dat" is mapped once, when it exists and carries byte 0 and the running Lua's header.
TEST_F(GameLoadSave, TheBytecodeFileIsCheckedAndMappedOnce) {
    const std::string header = CompiledLua("").substr(0, 18);
    struct Case {
        const char* name;
        std::function<std::string()> bytes; // empty function: no file
        bool mapped;
        bool fatal;
    };
    const Case cases[] = {
        {"missing", nullptr, false, false},
        {"valid", [&] { return std::string(1, '\0') + header + "code"; }, true, false},
        {"first byte not 0", [&] { return std::string(1, '\1') + header + "code"; }, false, true},
        {"shorter than the header", [&] { return std::string(1, '\0') + header.substr(0, 10); }, false, true},
        {"another Lua's header", [&] { return std::string(1, '\0') + header.substr(0, 17) + "\x7f"; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefinition();
        fs::remove(folder / "data/bytecode.dat");
        if (c.bytes) WriteFile("data/bytecode.dat", c.bytes());
        const size_t fatals = Fatals().size();
        StartGame();
        EXPECT_EQ(game->IsBytecodeMapped(), c.mapped);
        EXPECT_EQ(FatalsSince(fatals), c.fatal ? std::vector<std::string>{"Bytecode error."} : std::vector<std::string>{});
        if (c.mapped) {
            EXPECT_EQ(game->GetBytecodeBlock().Size, 1 + header.size() + 4);
            // A second load keeps the mapping and checks nothing again.
            WriteFile("data/bytecode.dat", "broken");
            game->LoadGame(false);
            EXPECT_TRUE(game->IsBytecodeMapped());
            EXPECT_TRUE(FatalsSince(fatals).empty());
        }
        DropGame();
        MainScriptState.Close();
    }
}

// Profiles: slots, occupied slots, the only profile, current profile choice, profile data.
TEST_F(GameLoadSave, ProfilesKeepTheirSlotsAndData) {
    WriteDefinition();
    StartGame();
    game->GetBaseAchievements().resize(1);
    game->GetBaseAchievements()[0].Name = "First";

    for (int32_t slot : {-1, 3}) {
        log.Clear();
        game->CreateProfile(slot, "Nobody");
        game->DeleteProfile(slot);
        game->SetCurrentProfile(slot);
        EXPECT_EQ(Warnings(), std::vector<std::string>(3, "Profile `" + std::to_string(slot) + "` does not exist."));
    }
    EXPECT_THAT(game->GetProfileList(), ElementsAre("", "", ""));

    game->CreateProfile(1, "Ann");
    EXPECT_EQ(game->GetCurrentProfileId(), 1);
    EXPECT_EQ(game->GetReadableProfileName(), "Ann");
    ASSERT_EQ(game->GetAchievements().size(), 1u) << "a new profile starts with the definition's achievements";
    game->SetDifficulty(DifficultyLevel::Hard);
    game->SaveProfileData();
    const std::string annFile = ReadFile(SaveRoot() + "1/profile.xml");
    EXPECT_NE(annFile.find("<Difficulty>2</>"), std::string::npos) << annFile;

    log.Clear();
    game->CreateProfile(1, "Bob");
    EXPECT_TRUE(Warned("Profile `Bob` already exists."));
    EXPECT_EQ(ReadFile(SaveRoot() + "1/profile.xml"), annFile) << "an occupied slot keeps its file";
    EXPECT_EQ(game->GetDifficulty(), DifficultyLevel::Hard);

    log.Clear();
    game->DeleteProfile(1);
    EXPECT_TRUE(Warned("Cannot delete only profile"));
    EXPECT_TRUE(game->ProfileExists(1));

    game->CreateProfile(0, "Bob");
    EXPECT_EQ(game->GetCurrentProfileId(), 0);
    EXPECT_EQ(game->GetDifficulty(), DifficultyLevel::Normal) << "a new profile starts at the defaults";
    // Selecting Ann again reads her file: the difficulty goes through its setter and its event.
    Run("difficulty = nil profileChanged = nil");
    game->SetCurrentProfile(1);
    game->Update(0.0);
    EXPECT_EQ(game->GetDifficulty(), DifficultyLevel::Hard);
    EXPECT_EQ(Eval("difficulty"), "2");
    EXPECT_EQ(Eval("profileChanged"), "1");

    game->DeleteProfile(0);
    EXPECT_EQ(game->GetCurrentProfileId(), 1) << "deleting another slot keeps the current one";
    game->CreateProfile(2, "Cid");
    game->DeleteProfile(2);
    EXPECT_EQ(game->GetCurrentProfileId(), 1) << "the first existing slot becomes current";
    EXPECT_THAT(game->GetProfileList(), ElementsAre("", "Ann", ""));
    EXPECT_FALSE(fs::exists(SaveRoot() + "2"));
}

TEST_F(GameLoadSave, VariantsNameMasksAndTheirSavedStates) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    struct Case {
        const char* name;
        uint32_t mask;
        const char* fatal; // of SetGameVariant; ChangeGameVariant has its own
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"a", 1, nullptr},
        {"b", 2, nullptr},
        {"B", 0, "Undefined game variant `B`!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool change : {false, true}) {
            const size_t fatals = Fatals().size();
            game->SetGameVariant("a");
            if (change)
                game->ChangeGameVariant(c.name);
            else
                game->SetGameVariant(c.name);
            if (c.fatal) {
                EXPECT_EQ(FatalsSince(fatals), std::vector<std::string>{change ? std::string("Invalid variant name ") + c.name + "!"
                                                                    : std::string(c.fatal)});
            } else {
                EXPECT_TRUE(FatalsSince(fatals).empty());
                EXPECT_EQ(game->GetGameVariantMask(), c.mask);
                EXPECT_EQ(game->GetGameVariant(), c.name);
            }
        }
    }

    game->SetGameVariant("b");
    EXPECT_FALSE(game->SaveStateExists(""));
    EXPECT_FALSE(game->SaveStateExists("b"));
    SceneAt("/Extra/")->SetProperty("gems", Property(1.0));
    game->SaveGame(false);
    EXPECT_TRUE(game->SaveStateExists(""));
    EXPECT_TRUE(game->SaveStateExists("b"));
    EXPECT_FALSE(game->SaveStateExists("a"));
    game->DeleteSaveState("b");
    EXPECT_FALSE(game->SaveStateExists("b"));
    EXPECT_TRUE(game->SaveStateExists(""));
    game->DeleteSaveState("");
    EXPECT_FALSE(game->SaveStateExists(""));
    EXPECT_TRUE(fs::exists(Profile() + "profile.xml")) << "only save files are deleted";
}

// The exit to the main menu runs at the end of the next update: the profile and the game are
// saved, the variant is cleared and a new game is read from the definition.
TEST_F(GameLoadSave, TheExitToTheMainMenuSavesAndStartsANewGame) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    game->SetGameVariant("b");
    SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
    Scene* optionBox = AddScene(game, "OptionBox");
    game->ExitToMainMenu();
    game->Update(0.0);
    EXPECT_FALSE(optionBox->GetActive()) << "the option box is closed";
    EXPECT_FALSE(game->GetIsExitToMainMenu());
    EXPECT_EQ(game->GetGameVariantMask(), 0u);
    EXPECT_EQ(Eval("creates"), "2");
    EXPECT_TRUE(fs::exists(Profile() + "scene-Locations-Hall-save.xml"));
}

// The record: the task list in its element, sound instances read only when whole.
TEST_F(GameLoadSave, TheRecordKeepsTheTaskListAndSkipsIncompleteSoundInstances) {
    WriteDefinition();
    StartGame();
    Serializer writer;
    writer.BeginWrite();
    game->Save(writer);
    const std::string record(writer.GetOutput());
    EXPECT_NE(record.find("<TaskList><Tasks><elements count=\"0\"></></></>"), std::string::npos) << record;
    EXPECT_NE(record.find("<SoundInstances><elements count=\"0\"></></>"), std::string::npos) << record;

    const std::string instances =
        "<SoundInstances><elements count=\"4\">"
        "<e><Instance volume=\"0.5\" position=\"2\" parent=\"\" group=\"sounds\" state=\"5\" targetVolume=\"1\" "
        "backupVolume=\"0.5\" remainingFade=\"3\" /></>"
        "<e><Instance position=\"2\" parent=\"\" group=\"sounds\" state=\"1\" targetVolume=\"1\" backupVolume=\"1\" "
        "remainingFade=\"0\" /></>"
        "<e><Instance volume=\"0.25\" position=\"1\" parent=\"\" group=\"music\" looped=\"true\" paused=\"true\" /></>"
        "<e><Instance volume=\"0.25\" position=\"1\" parent=\"\" group=\"music\" looped=\"true\" /></>"
        "</></>";
    Serializer reader;
    ASSERT_TRUE(reader.BeginReadText("<game>" + instances + "</>", SaveTrust::PlayerFile));
    game->Load(reader);
    const std::vector<SoundInstance>& read = game->GetSoundInstances();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].State, 5);
    EXPECT_EQ(read[0].RemainingFade, 3);
    EXPECT_EQ(read[0].Group, "sounds");
    EXPECT_EQ(read[1].State, 6);
    EXPECT_EQ(read[1].TargetVolume, 0.25f);
}

TEST_F(GameLoadSave, SafeGlobalPropertiesLiveInTheStore) {
    WriteDefinition();
    StartGame();
    game->SetSafeGlobalProperty("unlocked", Property(3.0));
    EXPECT_EQ(game->GetSafeGlobalProperty("unlocked").GetNumber(), 3.0);
    DropGame();
    StartGame();
    EXPECT_EQ(game->GetSafeGlobalProperty("unlocked").GetNumber(), 3.0) << "read back from the store";
    game->SetSafeGlobalProperty("unlocked", Property());
    EXPECT_TRUE(game->GetSafeGlobalProperty("unlocked").IsNull());
    DropGame();
    StartGame();
    EXPECT_TRUE(game->GetSafeGlobalProperty("unlocked").IsNull());
}

class SingleIdentity final : public IProfileIdentity {
public:
    bool IsSingleProfile() const override { return true; }
    String GetUserName() const override { return "Player One"; }
    uint64_t GetUserID() const override { return 18000000000000000123ull; }
    String GetOwnerName() const override { return "Quayside"; }
};

// In single-profile mode slot 0 is the only profile, named by the identity module; the slot
// operations do nothing.
TEST_F(GameLoadSave, SingleProfileModeKeepsOneProfileNamedByTheIdentity) {
    WriteDefinition();
    SingleIdentity identity;
    StartGame(&identity);
    EXPECT_TRUE(game->IsSingleProfileMode());
    EXPECT_EQ(game->GetCurrentProfileId(), 0);
    EXPECT_EQ(ReadFile(SaveRoot() + "profile_list.txt"),
              "Quayside18000000000000000123\n\n\nQuayside18000000000000000123\n");
    EXPECT_THAT(game->GetProfileList(), ElementsAre("Player One"));
    EXPECT_EQ(game->GetReadableProfileName(), "Player One");
    EXPECT_TRUE(game->ProfileExists(0));
    EXPECT_FALSE(game->ProfileExists(1));
    game->CreateProfile(1, "Other");
    game->DeleteProfile(0);
    EXPECT_FALSE(fs::exists(SaveRoot() + "1"));
    EXPECT_TRUE(fs::exists(Profile()));

    // Each load gives the profile a copy of the definition's achievements.
    game->GetBaseAchievements().resize(2);
    game->GetBaseAchievements()[1].Name = "Second";
    game->LoadGame(false);
    ASSERT_EQ(game->GetAchievements().size(), 2u);
    EXPECT_EQ(game->GetAchievements()[1].Name, "Second");
    EXPECT_FALSE(fs::exists(Profile() + "profile.xml"));
    game->SetCurrentProfile(0);
    EXPECT_TRUE(fs::exists(Profile() + "profile.xml")) << "selecting a profile without a file writes one";
}

// A definition that names none of the well-known scenes: each is warned about once, and the
// steps that use them are skipped.
TEST_F(GameLoadSave, MissingWellKnownScenesWarnOnceAndAreSkipped) {
    WriteDefinition();
    WriteFile("data/game.xml", "<?xml version=\"1.0\" ?><game><Active>true</></>");
    StartGame();
    game->LoadGame(true);
    game->LoadGame(true);
    const std::vector<std::string> warnings = Warnings();
    for (const char* role : {"/Locations/Logos/", "current location", "cursors", "interface"}) {
        const std::string text = std::string("The game has no ") + role + " scene";
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text), 1) << text;
    }
    EXPECT_TRUE(Fatals().empty());
    EXPECT_EQ(Eval("initialized"), "3");
}

// A location change saves when the setting asks for it.
TEST_F(GameLoadSave, ALocationChangeSavesOnlyWhenTheSettingSaysSo) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    const bool setting = cvSaveOnChangeLocation.Get();
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        fs::remove(Profile() + "scene-save.xml");
        cvSaveOnChangeLocation.Set(save);
        game->OnChangedLocation();
        EXPECT_EQ(fs::exists(Profile() + "scene-save.xml"), save);
    }
    cvSaveOnChangeLocation.Set(setting);
}

// The exit: "ExitGame" runs at once, then the save, and the Game, its scripts and its entities go.
TEST_F(GameLoadSave, TheExitRunsExitGameThenSavesAndTearsDown) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    RunExitSteps(game);
    game = nullptr;
    EXPECT_NE(ReadFile(Profile() + "scene-save.xml").find("name=\"exited\""), std::string::npos)
        << "the handler ran before the save";
    EXPECT_TRUE(fs::exists(Profile() + "profile.xml"));
    EXPECT_TRUE(fs::exists(SaveRoot() + "global.xml"));
    EXPECT_EQ(TheGame, nullptr);
    EXPECT_EQ(FindScriptable("/"), nullptr);
    EXPECT_EQ(MainScriptState.State, nullptr);
}

// Reading the record installs "/Loading/": loaded, inactive, and updated only while a loading
// frame draws it.
TEST_F(GameLoadSave, TheLoadingSceneUpdatesOnlyInLoadingFrames) {
    WriteDefinition();
    StartGame();
    Scriptable* entity = FindScriptable("/Loading/");
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->GetTypeTag(), TAG_SCENE);
    Scene* loading = static_cast<Scene*>(entity);
    EXPECT_FALSE(loading->GetActive());
    EXPECT_EQ(loading->GetName(), "Loading");
    AddHandler(loading, "Tick", "return function(this) ticks = (ticks or 0) + 1 end");
    loading->CallEvent("Tick", Property());
    game->Update(0.0);
    EXPECT_EQ(Eval("ticks"), "nil") << "not a sub-scene of the Game";
    LoadingScreen(loading).Draw(0.5f);
    EXPECT_EQ(Eval("ticks"), "1");
    EXPECT_FALSE(loading->GetActive());
}

// Without any game file the record takes its defaults: the load warns and starts a new game.
TEST_F(GameLoadSave, AGameWithoutItsFileStartsFromTheDefaults) {
    WriteDefinition();
    fs::remove(folder / "data/game.xml");
    StartGame();
    game->SetSaveDisabled(false);
    game->ExitToMainMenu();
    game->Update(0.0);
    EXPECT_TRUE(Warned("Scene file {" + DataRoot() + "game.xml} of `/` could not be read"));
    EXPECT_TRUE(game->GetSaveDisabled());
    EXPECT_EQ(Eval("creates"), "2");
    EXPECT_TRUE(game->GetActive());
}

// The definition's task list: completing the last child finishes its parent too, and the global
// events reach the Game's receivers child first; the states survive a save and a saved load.
TEST_F(GameLoadSave, TheTaskListRaisesItsEventsInOrderAndKeepsItsStates) {
    const std::string find = "<e><node><ID><![CDATA[Find]]></></></>";
    const std::string chapter =
        "<e><node><ID><![CDATA[Chapter1]]></><Children><elements count=\"1\">" + find + "</></></></>";
    WriteDefinition("<SaveDisabled>false</><TaskList><Tasks><elements count=\"1\">" + chapter + "</></></>");
    MakeGame();
    Run("finished = {}");
    for (const char* path : {"Chapter1/Find", "Chapter1"})
        AddHandler(game, (std::string("TaskListNodeFinished;") + path).c_str(),
                   std::string("return function(this) table.insert(finished, '") + path + "') end");
    game->LoadGame(false);
    game->CreateProfile(0, "Ann");
    TaskListNode* node = TaskList::GetEntry(game->GetTaskList(), "Chapter1/Find");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(TaskList::GetEntry(game->GetTaskList(), "Chapter1")->Start(false));
    EXPECT_TRUE(node->Complete());
    game->Update(0.0);
    EXPECT_EQ(Eval("table.concat(finished, ',')"), "Chapter1/Find,Chapter1");

    game->SaveGame(false);
    game->LoadGame(false);
    EXPECT_EQ(TaskList::GetEntry(game->GetTaskList(), "Chapter1")->State, TaskListNodeState::NotStarted);
    game->LoadGame(true);
    EXPECT_EQ(TaskList::GetEntry(game->GetTaskList(), "Chapter1")->State, TaskListNodeState::Completed);
    EXPECT_EQ(TaskList::GetEntry(game->GetTaskList(), "Chapter1/Find")->State, TaskListNodeState::Completed);
}

// A saved game is the player's to edit. A sub-scene named to lead out of the game's data would
// read a definition from any folder with a lower-case path (here one beside the data) and run its
// handlers every frame; the name is refused with a warning naming the file, and the rest loads.
TEST_F(GameLoadSave, ASavedSubSceneNameNeverReachesADefinitionOutsideTheData) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
    game->SaveGame(true);

    WriteFile("outside/evil/scene.xml",
              SceneFile("Evil", "<Active>true</><EventHandlers><elements count=\"1\"><e><EventName><![CDATA["
                                "Update]]></><Code><SourceCode><![CDATA[return function(this) outsideRuns = "
                                "(outsideRuns or 0) + 1 end]]></></></></></>"));
    const std::string hostile = "../../outside/evil";
    ASSERT_TRUE(fs::exists(DataRoot() + "scenes/" + hostile + "/scene.xml")) << "the name would reach it";
    const std::string gameFile = Profile() + "scene-save.xml";
    std::string text = ReadFile(gameFile);
    const std::string extra = "<e><![CDATA[Extra]]></>";
    ASSERT_NE(text.find(extra), std::string::npos) << text;
    text.replace(text.find(extra), extra.size(), extra + "<e><![CDATA[" + hostile + "]]></>");
    std::ofstream(gameFile, std::ios::binary | std::ios::trunc) << text;

    DropGame();
    StartGame();
    log.Clear();
    game->LoadGame(true);
    for (int frame = 0; frame < 3; ++frame)
        game->Update(0.1);
    EXPECT_EQ(Eval("outsideRuns"), "nil");
    EXPECT_TRUE(Warned("Sub-scene 2 `" + hostile + "` of `/` in {" + gameFile + "} leads out of its folder"));
    EXPECT_EQ(SceneAt("/Locations/Hall/")->GetProperty("door").GetString(), "open")
        << "the rest of the save loads";
    EXPECT_NE(SceneAt("/Extra/"), nullptr);
    EXPECT_TRUE(Fatals().empty());
}

// Scene files are found by the lower-cased path, so a saved game that lists a place in other
// letter case names the place the game placed from its definition: the game's own list and the
// locations' list both keep it under its own spelling, with its saved state, the current
// location stays in the tree, and the next save lists it as the definition spells it.
TEST_F(GameLoadSave, APlaceRespelledInASavedGameIsThePlaceItNames) {
    WriteDefinition();
    StartGame();
    game->CreateProfile(0, "Ann");
    SceneAt("/Locations/Hall/")->SetProperty("door", Property(String("open")));
    game->SaveGame(true);
    const std::string gameFile = Profile() + "scene-save.xml";
    const std::string locationsFile = Profile() + "scene-Locations-save.xml";
    auto respell = [](const std::string& file, const std::string& from, const std::string& to) {
        std::string text = ReadFile(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    respell(gameFile, "<e><![CDATA[Locations]]></>", "<e><![CDATA[locations]]></>");
    respell(locationsFile, "<e><![CDATA[Hall]]></>", "<e><![CDATA[HALL]]></>");

    DropGame();
    StartGame();
    game->LoadGame(true);
    game->Update(0.0);
    Scene* locations = SceneAt("/Locations/");
    Scene* hall = SceneAt("/Locations/Hall/");
    ASSERT_TRUE(locations && hall);
    EXPECT_EQ(game->GetSubScenes(), (std::vector<Scene*>{locations, SceneAt("/Extra/")}));
    EXPECT_EQ(locations->GetSubScenes(), std::vector<Scene*>{hall});
    EXPECT_EQ(game->GetCurrentLocation(), hall);
    EXPECT_EQ(hall->GetProperty("door").GetString(), "open") << "the saved state is read";
    EXPECT_EQ(FindScriptable("/locations/"), nullptr);
    EXPECT_EQ(FindScriptable("/Locations/HALL/"), nullptr);

    game->SaveGame(true);
    EXPECT_NE(ReadFile(gameFile).find("<e><![CDATA[Locations]]></>"), std::string::npos);
    EXPECT_NE(ReadFile(locationsFile).find("<e><![CDATA[Hall]]></>"), std::string::npos);
    EXPECT_TRUE(Fatals().empty());
}

} // namespace
} // namespace ZYL::Testing

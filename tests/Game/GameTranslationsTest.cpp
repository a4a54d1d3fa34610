// The Game's language choice, key lookups and formatted translations (through the script
// function), and the guards on web addresses and picture file names.
#include "GameTestSupport.h"
#include "Game/Social/SocialTestSupport.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Game/GameTranslationScript.h"
#include "Engine/Game/Social/SocialSubsystem.h"

extern "C" {
#include <lua5.2/lua.h>
}

#include <cstdlib>
#include <filesystem>

namespace ZYL::Testing {
namespace {

// A header row, then a "[t]" group line; each record's first cell is the key, looked up as
// "[t]key", the second is metadata and the last is the text. Quoted cells keep their commas. The
// records cover each format item kind and the malformed ones that FormattedTranslations uses.
const char* const EnglishTable = "key,meta,b,c,text\n"
                                 "[t]\n"
                                 "greet,greeting,,,Hello {0}!\n"
                                 "name,,,,World\n"
                                 "num,,,,\"{0}|{0:i}|{0:f,2}|{0:g,3}\"\n"
                                 "second,,,,{0} and {1:s}\n"
                                 "word,,,,<{0}>\n"
                                 "tword,,,,<{0:t}>\n"
                                 "prop,,,,score {0:p}\n"
                                 "bad,,,,a{x}b\n"
                                 "neg,,,,a{-1}b\n"
                                 "open,,,,x{0\n"
                                 "openmod,,,,\"x{0:f,2\"\n"
                                 "letter,,,,{0:e}\n"
                                 "strange,,,,[{0:q}]\n"
                                 "umlaut,,,,Grüße {0:s}\n"
                                 "plain,,,,no items\n";

class GameTranslationsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteFile("data/translations/en.csv", EnglishTable);
        MakeGame();
        StartScripts();
        // Exposes the formatting function as the Lua global `Formatted`, in the state that Eval
        // runs in.
        lua_register(MainScriptState.State, "Formatted", LuaGetTranslationFormatted);
    }
    // Both language settings are global and outlive the fixture, so they are returned to their
    // defaults.
    void TearDown() override {
        cvDefaultLanguage.Set(cvDefaultLanguage.GetDefault());
        cvNoSystemLanguage.Set(cvNoSystemLanguage.GetDefault());
        GameTest::TearDown();
    }
};

// The user's languages come from the identity module of "data/socials.json", read as start-up
// reads it; the test API "Lingo" offers an identity module that answers the listed languages.
TEST_F(GameTranslationsTest, SelectLanguageTakesTheFirstIdentityLanguageWithAFile) {
    // The file names are lower case; the expected name at the end of each case is lowered the same
    // way.
    for (const char* language : {"fr", "de", "en-us", "nl"})
        WriteFile(std::string("data/translations/") + language + ".csv", "key,a,b,c,text\n[t]\nname,,,,x\n");
    // Beside the data: a language that names it must not find it.
    WriteFile("outside.csv", "key,a,b,c,text\n[t]\nname,,,,x\n");
    // A fake social API; it is removed again after the cases.
    Social::SocialAPIRegistry()["Lingo"] = FakeAPIEntry("Lingo");
    AppSubsystemFactories factories;
    factories.socials = Social::MakeSocialSubsystem;
    RegisterAppSubsystems(std::move(factories));
    // The expected results show the rule. A regional tag with no file falls back to its base
    // language, so ["fr-CA", "en"] gives "fr", not "en". "en-US" matches "en-us.csv" but keeps its
    // own spelling. Empty entries and entries that climb out of the folder are skipped. When
    // nothing matches, or system languages are switched off, the default "nl" is used.
    const struct {
        const char* languages; // the identity module's list as JSON; null: no identity module
        bool noSystemLanguage;
        const char* chosen;
    } cases[] = {
        {R"(["fr-CA", "en"])", false, "fr"},
        {R"(["xx", "en-GB"])", false, "en"},
        {R"(["it", "de-AT", "fr"])", false, "de"},
        {R"(["en-US", "fr"])", false, "en-US"},
        {R"(["", "fr"])", false, "fr"},
        {R"(["../../outside", "fr"])", false, "fr"},
        {R"(["pt-BR", "es"])", false, "nl"},
        {"[]", false, "nl"},
        {R"(["fr"])", true, "nl"},
        // The default module answers the system's languages: "it", then "it", then "de-AT".
        {nullptr, false, "de"},
    };
    // The fallback when no listed language has a file.
    cvDefaultLanguage.Set("nl");
    // Fixes the system languages that the default identity module reports in the last case.
    const ScopedEnv language("LANGUAGE", "it:de_AT"), all("LC_ALL", "it_IT.UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages ? c.languages : "default identity module");
        // Left empty when there is no list, so the Lingo entry has no identity module and the
        // "Dummy" module answers instead, as the next check expects.
        const std::string identity =
            c.languages ? std::string(R"("Modules": { "Identity": { "Languages": )") + c.languages + " } }" : "";
        WriteFile("data/socials.json", Scramble(R"({ "Lingo": { )" + identity + " } }"));
        // Reconnects for each case so the newly written socials file is read; the socials are shut
        // down again at the end of the case.
        ConnectSocials();
        ASSERT_NE(Social::GetIdentityModule(), nullptr);
        EXPECT_STREQ(Social::GetIdentityModule()->GetAPIName(), c.languages ? "Lingo" : "Dummy");
        cvNoSystemLanguage.Set(c.noSystemLanguage);
        game->SelectLanguage();
        EXPECT_EQ(game->GetCurrentLanguage(), c.chosen);
        ASSERT_TRUE(game->CurrentTranslation);
        // The loaded file is the chosen language in lower case; for example, "en-US" loads
        // ".../translations/en-us.csv".
        EXPECT_EQ(game->CurrentTranslation->GetName(), DataRoot() + "translations/" + [&] {
            std::string lower = c.chosen;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return lower;
        }() + ".csv");
        AppSocials()->ShutdownSocials();
    }
    EXPECT_TRUE(Fatals().empty()) << Fatals().front();
    // Undoes the subsystem registration and the fake API, so later tests do not see them.
    DestroyAppSubsystems();
    Social::SocialAPIRegistry().erase("Lingo");
}

TEST_F(GameTranslationsTest, KeyLookups) {
    game->LoadTranslation("en");
    EXPECT_EQ(game->GetCurrentLanguage(), "en");
    EXPECT_EQ(game->GetTranslation("[t]name"), std::optional<WideString>(u"World"));
    // An empty key, or "#", yields empty text; a missing record, or an unknown group, yields
    // "#NOTEXT#".
    EXPECT_EQ(game->GetTranslation(""), std::optional<WideString>(u""));
    // The key of a label whose key was emptied.
    EXPECT_EQ(game->GetTranslation("#"), std::optional<WideString>(u""));
    EXPECT_EQ(game->GetTranslation("[t]nothing"), std::optional<WideString>(u"#NOTEXT#"));
    EXPECT_EQ(game->GetTranslation("[x]name"), std::optional<WideString>(u"#NOTEXT#"));
    EXPECT_TRUE(game->HasTranslationRecord("[t]greet"));
    EXPECT_FALSE(game->HasTranslationRecord("[t]nothing"));
    EXPECT_EQ(game->GetTranslationUTF8Text("[t]umlaut"), "Grüße {0:s}");
    EXPECT_EQ(game->GetTranslationUTF8Text("[t]nothing"), "");
    EXPECT_EQ(game->GetTranslationMetadata("[t]greet"), "greeting");
    // No lookup so far has warned; only the metadata lookup of a missing record logs a warning.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(game->GetTranslationMetadata("[t]nothing"), "");
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"No translation for `[t]nothing`"}));
    EXPECT_TRUE(Fatals().empty());

    // The empty key has no text but is no key either.
    EXPECT_FALSE(game->HasTranslationRecord(""));
    // A key without a leading "[group]", or a null key, adds a fatal report, in call order, rather
    // than throwing.
    EXPECT_FALSE(game->HasTranslationRecord("t]name"));
    EXPECT_EQ(game->FindTranslationRecord(nullptr), nullptr);
    EXPECT_EQ(Fatals(), (std::vector<std::string>{"Translation key ('') must start with a [group]",
                                                   "Translation key ('t]name') must start with a [group]",
                                                   "Translation key must not be null!"}));
}

// A language names a file in "Translations/"; one that would lead out of it is refused and the
// translation in use stays.
TEST_F(GameTranslationsTest, ALanguageThatLeadsOutOfTheTranslationsIsRefused) {
    // One file sits beside the data folder and one in a sibling folder of the translations; both
    // can be reached only by leaving "translations/".
    WriteFile("outside.csv", "key,a,b,c,text\n[t]\nname,,,,Outside\n");
    WriteFile("data/fonts/x.csv", "key,a,b,c,text\n[t]\nname,,,,Fonts\n");
    game->LoadTranslation("en");
    // Relative climbs, a sibling folder, an absolute path and a backslash form are each refused,
    // and "en" stays loaded.
    for (const char* language : {"../../outside", "../fonts/x", "/tmp/x", "en\\..\\..\\..\\outside"}) {
        SCOPED_TRACE(language);
        // The log is cleared per case, so Warned sees only this attempt.
        log.Clear();
        game->LoadTranslation(language);
        EXPECT_EQ(game->GetCurrentLanguage(), "en");
        EXPECT_EQ(game->GetTranslation("[t]name"), std::optional<WideString>(u"World"));
        EXPECT_TRUE(Warned("Language `" + std::string(language) + "` "));
        EXPECT_TRUE(Warned(" and was refused"));
    }
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(GameTranslationsTest, FormattedTranslations) {
    game->LoadTranslation("en");
    // Read by the "{0:p}" item, which looks the named property up on the first argument.
    game->SetProperty("score", Property(42.0));
    const struct {
        const char* call;
        const char* result;
        std::vector<std::string> warnings;
        std::vector<std::string> fatals;
    } cases[] = {
        {"Formatted(Game, '[t]greet', 'World')", "Hello #NOTEXT#!", {}, {"Translation key ('World') must start with a [group]"}},
        {"Formatted(Game, '[t]greet', '[t]name')", "Hello World!", {}, {}},
        // "i" rounds as integer arguments do: to the nearest, ties to even, low 32 bits.
        {"Formatted(Game, '[t]num', 1234.5678)", "1234.5678|1235|1234.57|1.23e+03", {}, {}},
        {"Formatted(Game, '[t]num', -2.7)", "-2.7|-3|-2.70|-2.7", {}, {}},
        {"Formatted(Game, '[t]num', 2.5)", "2.5|2|2.50|2.5", {}, {}},
        {"Formatted(Game, '[t]num', -3.5)", "-3.5|-4|-3.50|-3.5", {}, {}},
        {"Formatted(Game, '[t]num', 4294967301)", "4.2949673e+09|5|4294967301.00|4.29e+09", {}, {}},
        {"Formatted('/', '[t]second', 'a', 'b')", "#NOTEXT# and b", {}, {"Translation key ('a') must start with a [group]"}},
        {"Formatted(nil, '[t]second', 7, 'b')", "7 and b", {}, {}},
        {"Formatted(Game, '[t]word', '[t]nothing')", "<#NOTEXT#>", {}, {}},
        {"Formatted(Game, '[t]tword', '[t]name')", "<World>", {}, {}},
        {"Formatted(Game, '[t]prop', 'score')", "score 42", {}, {}},
        {"Formatted(Game, '[t]prop', 'absent')", "score nil", {}, {}},
        {"Formatted(Game, '[t]greet')", "Hello !", {"There is no 1th argument provided"}, {}},
        {"Formatted(Game, '[t]second', 1)", "1 and ", {"There is no 2th argument provided"}, {}},
        {"Formatted(Game, '[t]greet', {})", "Hello !",
         {"1th argument to format string should be either a string or a number"}, {}},
        {"Formatted(Game, '[t]second', 1, true)", "1 and ",
         {"2th argument to format string should be either a string or a number"}, {}},
        {"Formatted(Game, '[t]bad', 1)", "", {}, {"Argument format item must be a number"}},
        {"Formatted(Game, '[t]neg', 1)", "", {}, {"Numeric format item must be non-negative"}},
        {"Formatted(Game, '[t]open', 5)", "x5", {"Argument format item must end with `}`"}, {}},
        {"Formatted(Game, '[t]openmod', 5)", "x5.00", {}, {}},
        {"Formatted(Game, '[t]letter', 1234.5)", "1.23450000e+03",
         {"Modifier for number argument is not a number modifier (is `e`) (arg 3)"}, {}},
        {"Formatted(Game, '[t]strange', 'x')", "[]", {}, {}},
        {"Formatted(Game, '[t]umlaut', 'Welt')", "Grüße Welt", {}, {}},
        {"Formatted(Game, '[t]plain', 1, 2)", "no items", {}, {}},
        {"Formatted(Game, '[t]nothing', 1)", "#NOTEXT#", {}, {}},
        {"Formatted(Game, '')", "", {}, {}},
        {"Formatted(Game)", "", {}, {"Could not create format string, first argument must be translation key"}},
        {"Formatted(Game, nil, 1)", "", {}, {"Could not create format string, first argument must be translation key"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        log.Clear();
        // Fatal reports build up over the loop and are never cleared, so only those added after
        // this count belong to the case; warnings are reset by log.Clear.
        const size_t fatalsBefore = Fatals().size();
        EXPECT_EQ(Eval(c.call), c.result);
        EXPECT_EQ(Warnings(), c.warnings);
        const std::vector<std::string> all = Fatals();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(fatalsBefore), all.end()), c.fatals);
    }
}

TEST_F(GameTranslationsTest, WebAddressesAndPictureNamesAreGuarded) {
    // Refused before any program is started.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "http://a b"}) {
        log.Clear();
        EXPECT_FALSE(game->OpenWebsite(address)) << address;
        EXPECT_TRUE(Warned("Refused to open the address")) << address;
    }

    const std::filesystem::path pictures = folder / "pictures";
    // The previous value is saved so it can be restored, or unset, at the end.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string previousConfig = oldConfig ? oldConfig : "";
    // The user-dirs file under the redirected config folder points the pictures folder into the
    // test folder, so any copy lands there.
    WriteFile("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + pictures.string() + "\"\n");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    std::filesystem::create_directories(pictures);
    WriteFile("shot.png", "picture");
    // Parent references, path separators, ".." and an empty name are each refused.
    for (const char* name : {"../escape.png", "sub/dir.png", "a\\b.png", "..", ""}) {
        log.Clear();
        EXPECT_FALSE(game->CopyToMyPictures("shot.png", name, true)) << name;
        EXPECT_TRUE(Warned("Refused to copy to the pictures folder")) << name;
    }
    // Shows that the refused "../escape.png" wrote nothing outside the pictures folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
    EXPECT_TRUE(game->CopyToMyPictures("shot.png", "shot copy.png", true));
    // An accepted copy goes into a subfolder named after the game name with its whitespace
    // removed; spaces in the file name itself are allowed.
    EXPECT_TRUE(std::filesystem::exists(pictures / RemoveWhitespace(cvGameName.Get()) / "shot copy.png"));
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace ZYL::Testing

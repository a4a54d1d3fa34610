// The launcher's dialog: "game.dat", starting and watching the game, the values it exchanges with
// its page, its link buttons and its pages, over a temporary launcher folder and a loopback server.
#include "Launcher/PorticoDlg.h"

#include "Launcher/Http.h"
#include "Platform/System/MessageBox.h"
#include "Platform/System/Process.h"
#include "fixtures/LauncherFixtures.h"
#include "fixtures/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace ZYL;
using namespace ZYL::Testing;

// Every link button's address starts with the server's base address and this prefix. The link type
// comes directly after it, then either the page's parameters or "&gameId=" and the featured game's
// id.
const std::string LinkPrefix = "/game_to_server_connect/link_redirect.php?linkType=";

// A launcher folder (the program file need not exist), its working directory, the boxes shown and
// the addresses opened.
class Dialog : public ::testing::Test {
protected:
    // Every message box is recorded by its text and answered with OK, so no box waits for a
    // player. Tests compare `boxes` to learn exactly what the player would have been told.
    void SetUp() override {
        SetMessageBoxHandler([this](const std::string& text, const std::string&, int, int) {
            boxes.push_back(text);
            return MessageBoxResultOK;
        });
    }
    // The handler captures `this`, so it is reset here and cannot outlive the fixture.
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // The launcher's program path is "launcher/portico" inside the temporary folder. Its address
    // opener records each address and reports success, so link clicks can be checked without
    // opening anything.
    DialogServices Services() {
        return {folder / "launcher/portico", [this](const std::string& address) {
                    opened.push_back(address);
                    return true;
                }};
    }

    void InstallGame() {
        fs::create_directories(folder / "launcher/gamefiles");
        fs::copy_file(StandInGameProgram(), folder / "launcher/gamefiles/resources.vx");
    }

    TemporaryFolder folder;
    // Members are built in declaration order. `folder` exists first, this line creates "work", and
    // only then does `inWork` enter it. The bool is kept only for that side effect, and moving it
    // below `inWork` would enter a folder that does not exist yet.
    bool workMade = fs::create_directories(folder / "work");
    ScopedWorkingDirectory inWork{folder / "work"};
    std::vector<std::string> boxes;
    std::vector<std::string> opened;
};

TEST_F(Dialog, ReadsTheGamesIdentityFromGameDat) {
    // An empty server address keeps the launcher offline, so no request is tried.
    ScopedLauncherSettings offline("");
    const struct {
        const char* name;
        std::optional<std::string> file;
        std::string id, title;
    } cases[] = {
        {"missing", std::nullopt, "2995", "Lantern Road"},
        {"two lines", "4711\nHarbour Lights\nignored\n", "4711", "Harbour Lights"},
        {"one line", "4711", "4711", ""},
        {"empty", "", "", ""},
        {"Windows file", "\xEF\xBB\xBF" "4711\r\nHarbour Lights\r\n", "4711", "Harbour Lights"},
    };
    for (const auto& c : cases) {
        // Any file left by the previous case is removed, so each case sees only its own file or
        // none.
        fs::remove(folder / "work/game.dat");
        if (c.file) WriteFile(folder / "work/game.dat", *c.file);
        CPorticoDlg dialog(Services());
        EXPECT_EQ(dialog.GameId(), c.id) << c.name;
        EXPECT_EQ(dialog.GameName(), c.title) << c.name;
        // The title read from "game.dat" also becomes the window title once the dialog is
        // initialised.
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Window().title, c.title) << c.name;
    }
}

TEST_F(Dialog, RunsTheGameInItsFolderAndEndsWhenItEnds) {
    InstallGame();
    ScopedLauncherSettings offline("");
    ScopedEnv wait("STANDIN_GAME_MS", "200");
    CPorticoDlg dialog(Services());
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_TRUE(boxes.empty());
    const StandInReport report = ReadStandInReport(folder / "launcher/gamefiles/standin-report.txt");
    // The game runs with its own "gamefiles" folder as working directory, not the test's "work".
    // Its only argument is its full program path.
    EXPECT_EQ(report.fields.at("folder"), fs::canonical(folder / "launcher/gamefiles").string());
    EXPECT_EQ(report.arguments, (std::vector<std::string>{folder / "launcher/gamefiles/resources.vx"}));
    EXPECT_TRUE(report.ended);
    // Shown by the modal loop, sized and centred, but never visible.
    EXPECT_FALSE(dialog.Window().visible);
    EXPECT_FALSE(dialog.Window().topmost);
    EXPECT_EQ(dialog.Window().width, 780);
    EXPECT_EQ(dialog.Window().height, 560);
    EXPECT_TRUE(dialog.Window().centred);
}

TEST_F(Dialog, WatchesTheGameEveryTick) {
    InstallGame();
    ScopedLauncherSettings offline("");
    // The game is kept running long enough that only the kill below can end it.
    ScopedEnv wait("STANDIN_GAME_MS", "60000");
    CPorticoDlg dialog(Services());
    dialog.OnInitDialog();
    // OnInitDialog has already started the game, so a real process id is there to watch.
    ASSERT_GT(dialog.Runner().ProcessId(), 0);
    dialog.OnTimer(CPorticoDlg::WatchTimerId);
    EXPECT_FALSE(dialog.HasEnded());
    kill(dialog.Runner().ProcessId(), SIGTERM);
    // The process is reaped before the next tick, so that tick sees it gone rather than still
    // ending.
    WaitForProcess(dialog.Runner().ProcessId());
    dialog.OnTimer(CPorticoDlg::WatchTimerId);
    EXPECT_TRUE(dialog.HasEnded());
}

TEST_F(Dialog, ReportsAMissingGameFileButNotAMissingFolder) {
    // Every request gets an empty 200 answer; only the error reports sent to it matter here.
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, ""}; });
    ScopedLauncherSettings settings(server.BaseAddress());
    const struct {
        const char* name;
        bool folderExists;
        bool reported;
        std::string box;
    } cases[] = {
        {"file missing", true, true, GameFileMissingMessage},
        {"folder missing", false, false,
         "There was an problem trying to run the game. Please contact Vantrel support for help at " +
             server.BaseAddress() + "/support.php"},
    };
    for (const auto& c : cases) {
        // Each case starts from no launcher folder; remove_all also succeeds when there is nothing
        // to remove.
        fs::remove_all(folder / "launcher");
        if (c.folderExists) fs::create_directories(folder / "launcher/gamefiles");
        boxes.clear();
        // The server lives across both cases, so only reports added after this count are compared.
        const size_t reportsBefore = server.RequestsTo(ReportErrorPath).size();
        CPorticoDlg dialog(Services());
        dialog.OnInitDialog();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.name;
        const auto reports = server.RequestsTo(ReportErrorPath);
        // ASSERT rather than EXPECT, so `reports.back()` is never read from an empty list.
        ASSERT_EQ(reports.size() - reportsBefore, c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            const auto fields = DecodeForm(reports.back().body);
            // The fallback id from the missing "game.dat" is sent with the report.
            EXPECT_EQ(fields.at("gameId"), "2995");
            EXPECT_EQ(fields.at("errorMessage"), "Game File Missing");
        }
        // No game: the first tick ends the dialog, and process id 0 never reaches the watch.
        EXPECT_EQ(dialog.Runner().ProcessId(), 0);
        dialog.OnTimer(CPorticoDlg::WatchTimerId);
        EXPECT_TRUE(dialog.HasEnded()) << c.name;
    }
}

// The page has every id the dialog binds. The input's value holds "&amp;" and shell-like
// characters. `featuredGameImage0` sits inside the first game's link so a click has to travel
// outwards, while the other images stand alone.
const char* const FullPage = R"(<html><body id="CPorticoDlg">
<h1 id="gameName">placeholder</h1>
<input id="linkUrlParams" value="&amp;ref=launcher;x='$(id)'|">
<a id="linkToFeaturedGame0"><img id="featuredGameImage0"><span id="featuredGameName0"></span></a>
<img id="featuredGameImage1"><span id="featuredGameName1"></span>
<img id="featuredGameImage2"><span id="featuredGameName2"></span>
<img id="featuredGameImage3"><span id="featuredGameName3"></span>
<a id="linkToHome">Home</a><a id="linkToDownloads"></a><a id="linkToFaq"></a><a id="linkToTerms"></a>
<a id="linkToPrivacy"></a><a id="linkToFeaturedGame1"></a><a id="linkToFeaturedGame2"></a>
<a id="linkToFeaturedGame3"></a>
</body></html>)";

class DialogWithServer : public Dialog {
protected:
    void SetUp() override {
        Dialog::SetUp();
        // The game's title holds markup and "&", to show it reaches the page as text.
        WriteFile(folder / "work/game.dat", "4711\nHarbour <b>Lights</b> & Co\n");
    }

    // Featured games come back as lines of "id|name|image". The first has "&" in its id and markup
    // in its name, and the second has a script address as its image. Pages under "html/" get
    // FullPage, and everything else gets an empty 200. `server` is declared before `settings` so
    // its base address exists when `settings` is built.
    LoopbackHttpServer server{[](const HttpRequest& request) {
        if (request.target.starts_with(FeaturedGamesPath))
            return HttpResponse{200, "g&1|<i>One</i>|http://127.0.0.1/1.png\n2|Two|javascript:alert(1)\n"
                                     "3|Three|http://127.0.0.1/3.png\n4|Four|http://127.0.0.1/4.png\n"};
        if (request.target.starts_with("/game_to_server_connect/html/")) return HttpResponse{200, FullPage};
        return HttpResponse{200, ""};
    }};
    ScopedLauncherSettings settings{server.BaseAddress()};
};

TEST_F(DialogWithServer, PushesItsValuesIntoThePageAsText) {
    CPorticoDlg dialog(Services());
    dialog.View().Navigate(server.BaseAddress() + "/game_to_server_connect/html/postGame.php");
    // UpdateData(false) copies the dialog's values into the page.
    ASSERT_TRUE(dialog.UpdateData(false));
    const Platform::HtmlDocument& page = dialog.View().Document();
    EXPECT_EQ(page.GetInnerText("gameName"), "Harbour <b>Lights</b> & Co");
    // Nothing has been pulled from the page yet, so the dialog's empty link parameters overwrite
    // the page's value.
    EXPECT_EQ(page.GetInputValue("linkUrlParams"), "");
    EXPECT_EQ(page.GetInnerText("featuredGameName0"), "<i>One</i>");
    EXPECT_EQ(page.GetImageSource("featuredGameImage0"), "http://127.0.0.1/1.png");
    EXPECT_EQ(page.GetImageSource("featuredGameImage1"), ""); // not a web address
    EXPECT_EQ(page.GetImageSource("featuredGameImage3"), "http://127.0.0.1/4.png");
    EXPECT_EQ(page.GetInnerText("featuredGameName3"), "Four");
    // The featured name's markup was stored as escaped text, so no "<i>" tag shows up anywhere in
    // the written-out page.
    EXPECT_EQ(page.ToText().find("<i>"), std::string::npos);
}

TEST_F(DialogWithServer, PullsThePageButLeavesTheFeaturedGames) {
    CPorticoDlg dialog(Services());
    dialog.View().Navigate(server.BaseAddress() + "/game_to_server_connect/html/postGame.php");
    dialog.View().Document().SetInnerText("featuredGameName2", "changed by the page");
    // UpdateData(true) pulls the link parameters, with "&amp;" decoded, and the game name from the
    // page. It leaves the featured games as the server sent them.
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.LinkParameters(), "&ref=launcher;x='$(id)'|");
    EXPECT_EQ(dialog.GameName(), "placeholder");
    EXPECT_EQ(dialog.FeaturedGames().GetGameName(2), "Three");
}

TEST_F(DialogWithServer, LeavesAPageWithoutBoundElementsAlone) {
    CPorticoDlg dialog(Services());
    // Without navigating, the view still shows its first document, which has none of the bound
    // ids.
    const std::string before = dialog.View().Document().ToText();
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.View().Document().ToText(), before);
}

TEST_F(DialogWithServer, LinkButtonsOpenRedirectAddressesOnTheServer) {
    CPorticoDlg dialog(Services());
    dialog.View().Navigate(server.BaseAddress() + "/game_to_server_connect/html/postGame.php");
    const std::string parameters = "&ref=launcher;x='$(id)'|";
    const std::string base = server.BaseAddress() + LinkPrefix;
    const struct {
        std::string clicked;
        std::string address;
    } cases[] = {
        {"linkToHome", base + "home" + parameters},
        {"linkToDownloads", base + "downloads" + parameters},
        {"linkToFaq", base + "faq" + parameters},
        {"linkToTerms", base + "terms" + parameters},
        {"linkToPrivacy", base + "privacy" + parameters},
        {"featuredGameImage0", base + "download&gameId=g%261"}, // inside the first game's link
        {"linkToFeaturedGame1", base + "download&gameId=2"},
        {"linkToFeaturedGame2", base + "download&gameId=3"},
        {"linkToFeaturedGame3", base + "download&gameId=4"},
    };
    for (const auto& c : cases) {
        opened.clear();
        // The parameters are read from the page's input at each click, since FullPage holds
        // exactly `parameters`.
        EXPECT_TRUE(dialog.View().Click(c.clicked));
        EXPECT_EQ(opened, std::vector<std::string>{c.address}) << c.clicked;
        EXPECT_FALSE(dialog.Window().topmost);
    }
}

TEST_F(DialogWithServer, LinkParametersNoAddressMayHoldGoEncoded) {
    CPorticoDlg dialog(Services());
    dialog.View().Navigate(server.BaseAddress() + "/game_to_server_connect/html/postGame.php");
    const std::string home = server.BaseAddress() + LinkPrefix + "home";
    const struct {
        std::string parameters;
        std::string address;
    } cases[] = {
        {"&ref=launcher page", home + "&ref=launcher%20page"},
        {" spaced\nout", home + "%20spaced%0Aout"},
        {"&a=\t\r\x7f", home + "&a=%09%0D%7F"},
        {"&already=%20&x=caf\xc3\xa9", home + "&already=%20&x=caf\xc3\xa9"},
        {"#@127.0.0.2:1/ x", home + "#@127.0.0.2:1/%20x"},
    };
    for (const auto& c : cases) {
        opened.clear();
        dialog.View().Document().SetInputValue("linkUrlParams", c.parameters);
        dialog.View().Click("linkToHome");
        EXPECT_EQ(opened, std::vector<std::string>{c.address}) << c.parameters;
    }
}

TEST_F(DialogWithServer, OpensNothingOffline) {
    CPorticoDlg dialog(Services());
    dialog.View().Navigate(server.BaseAddress() + "/game_to_server_connect/html/postGame.php");
    dialog.View().Document().SetInputValue("linkUrlParams", "");
    // Going offline after the page loaded is enough: the click finds no server to build an address
    // on.
    ScopedLauncherSettings offline("");
    dialog.View().Click("linkToFaq");
    EXPECT_TRUE(opened.empty());
}

TEST_F(DialogWithServer, TakesScriptedInputThroughItsMessageLoop) {
    // No game folder: the start fails and the first tick ends the loop.
    ScopedEnv script("PORTICO_SCRIPTED_INPUT", "postgame;rightclick:linkToFaq;click:linkToHome;click:nothing");
    CPorticoDlg dialog(Services());
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(opened, std::vector<std::string>{server.BaseAddress() + LinkPrefix + "home&ref=launcher;x='$(id)'|"});
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DialogWithServer, SwallowsRightButtonsBeforeTheView) {
    CPorticoDlg dialog(Services());
    const struct {
        DialogMessageKind kind;
        bool swallowed;
    } cases[] = {
        {DialogMessageKind::RightButtonDown, true},
        {DialogMessageKind::RightButtonDoubleClick, true},
        {DialogMessageKind::RightButtonUp, false},
        {DialogMessageKind::LeftButtonClick, false},
        {DialogMessageKind::Timer, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog.PreTranslateMessage({c.kind, "linkToHome", 0}), c.swallowed) << static_cast<int>(c.kind);
}

TEST_F(DialogWithServer, ShowsServerPagesWhenConnectedAndLocalCopiesOtherwise) {
    WriteFile(folder / "launcher/html/postGame.html", "<p id=where>local post-game</p>");
    WriteFile(folder / "launcher/html/postGameMember.html", "<p id=where>local member</p>");
    // Both pages get the game id from "game.dat" and an empty email.
    const std::string query = "?gameId=4711&email=";
    {
        CPorticoDlg dialog(Services());
        dialog.ShowPostGamePage();
        EXPECT_EQ(dialog.View().Location(), server.BaseAddress() + "/game_to_server_connect/html/postGame.php" + query);
        EXPECT_TRUE(dialog.View().Document().HasElement("linkToHome"));
        dialog.ShowPostGameMemberPage();
        EXPECT_EQ(dialog.View().Location(),
                  server.BaseAddress() + "/game_to_server_connect/html/postGameMember.php" + query);
        // Each Show call first tests the connection, so there are two tests for two pages.
        EXPECT_EQ(server.RequestsTo(ConnectionTestPath).size(), 2u);
    }
    // With the server refusing connections, both pages fall back to the local files under
    // "launcher/html".
    RefusedLoopbackPort refused;
    ScopedLauncherSettings away(refused.BaseAddress());
    CPorticoDlg dialog(Services());
    dialog.ShowPostGamePage();
    EXPECT_EQ(dialog.View().Location(), "file://" + folder / "launcher/html/postGame.html");
    EXPECT_EQ(dialog.View().Document().GetInnerText("where"), "local post-game");
    dialog.ShowPostGameMemberPage();
    EXPECT_EQ(dialog.View().Document().GetInnerText("where"), "local member");
    fs::remove(folder / "launcher/html/postGame.html");
    dialog.ShowPostGamePage();
    // Without the local copy either, the view shows its error page.
    EXPECT_TRUE(dialog.View().ShowsErrorPage());
}

} // namespace

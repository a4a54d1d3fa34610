// Featured games: from the server, from "featuredgames.dat" when the server is away, from
// placeholders without the file; the line format and its token rules.
#include "Launcher/FeaturedGames.h"

#include "Launcher/Http.h"
#include "fixtures/LauncherFixtures.h"
#include "fixtures/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace {

using namespace ZYL;
using namespace ZYL::Testing;

using Games = std::vector<std::vector<std::string>>;

// Flattens each game into id, name and image so a whole list can be checked with one EXPECT_EQ.
// Every expectation below has four rows, including the rows left empty.
Games Entries(const FeaturedGameList& list) {
    Games entries;
    for (const FeaturedGame& game : list.Games())
        entries.push_back({game.id, game.name, game.image});
    return entries;
}

// Four identical rows with id "0" are the expected result only when neither the server nor
// "featuredgames.dat" supplies any games.
const Games Placeholders(4, {"0", "No Featured Games found", ""});
// The text starts with a UTF-8 byte order mark and ends its lines with CRLF. FileGames expects
// "11" and "Second" with neither of those bytes left in them.
const std::string FileLines = "\xEF\xBB\xBF" "11|From File|http://127.0.0.1/f.png\r\n12|Second|\r\n";
// The file fills only two slots, and the other two stay empty rather than taking placeholders.
const Games FileGames = {{"11", "From File", "http://127.0.0.1/f.png"}, {"12", "Second", ""}, {"", "", ""}, {"", "", ""}};

// The folder member is declared before inFolder, so it is created before the working directory
// moves into it and removed after the directory is restored.
class FeaturedGames : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ScopedWorkingDirectory inFolder{folder.Path()};
};

TEST_F(FeaturedGames, ComeFromTheServerWhenItAnswers) {
    // The file is written as well, so the server's reply is shown to win over it.
    WriteFile(folder / "featuredgames.dat", FileLines);
    LoopbackHttpServer server([](const HttpRequest&) {
        return HttpResponse{200, "1|One|http://127.0.0.1/1.png\n\n2|Two|http://127.0.0.1/2.png\r\n"};
    });
    ScopedLauncherSettings settings(server.BaseAddress());
    const FeaturedGameList list;
    // Empty lines between entries are skipped; the list always has four entries.
    EXPECT_EQ(Entries(list), (Games{{"1", "One", "http://127.0.0.1/1.png"},
                                    {"2", "Two", "http://127.0.0.1/2.png"},
                                    {"", "", ""},
                                    {"", "", ""}}));
    // Exactly one request reaches the featured games path. Its form body carries currentGameId and
    // email, both empty.
    const auto requests = server.RequestsTo(FeaturedGamesPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "currentGameId=&email=");
}

TEST_F(FeaturedGames, ComeFromTheFileOrPlaceholdersWhenTheServerIsAway) {
    const struct {
        const char* name;
        std::optional<HttpResponse> server; // nothing: a refused port
        bool fileExists;
        Games expected;
    } cases[] = {
        {"refused, file", std::nullopt, true, FileGames},
        {"refused, no file", std::nullopt, false, Placeholders},
        {"server error, file", HttpResponse{500, "1|Error page|x"}, true, FileGames},
        {"server says NotConnected", HttpResponse{200, "NotConnected"}, false, Placeholders},
    };
    for (const auto& c : cases) {
        // The folder is shared by every case, so the file is removed first. This stops a file from
        // an earlier case leaking into a "no file" case.
        std::filesystem::remove(folder / "featuredgames.dat");
        if (c.fileExists) WriteFile(folder / "featuredgames.dat", FileLines);
        std::optional<LoopbackHttpServer> server;
        // A refused port is reserved on each pass but is used only when the case gives no server
        // reply.
        RefusedLoopbackPort refused;
        if (c.server) server.emplace([&](const HttpRequest&) { return *c.server; });
        ScopedLauncherSettings settings(server ? server->BaseAddress() : refused.BaseAddress());
        EXPECT_EQ(Entries(FeaturedGameList()), c.expected) << c.name;
    }
}

TEST_F(FeaturedGames, OfflineReadTheFileWithoutAnyRequest) {
    WriteFile(folder / "featuredgames.dat", FileLines);
    // An empty server address means offline. Only the file is there to read.
    ScopedLauncherSettings offline("");
    EXPECT_EQ(Entries(FeaturedGameList()), FileGames);
}

TEST_F(FeaturedGames, AFolderInPlaceOfTheFileGivesPlaceholders) {
    // A directory in place of the file makes reading fail. The expected result is placeholders
    // rather than an error.
    std::filesystem::create_directories(folder / "featuredgames.dat");
    ScopedLauncherSettings offline("");
    EXPECT_EQ(Entries(FeaturedGameList()), Placeholders);
}

TEST_F(FeaturedGames, GivesCopiesAndNothingOutsideTheList) {
    WriteFile(folder / "featuredgames.dat", FileLines);
    ScopedLauncherSettings offline("");
    const FeaturedGameList list;
    EXPECT_EQ(list.GetGameId(0), "11");
    EXPECT_EQ(list.GetGameName(1), "Second");
    EXPECT_EQ(list.GetGameImage(0), "http://127.0.0.1/f.png");
    // The index 4 is one past the last of the four slots. Like -1 and 100, it gives empty strings
    // for id, name and image.
    for (int index : {-1, 4, 100}) {
        EXPECT_EQ(list.GetGameId(index), "");
        EXPECT_EQ(list.GetGameName(index), "");
        EXPECT_EQ(list.GetGameImage(index), "");
    }
}

TEST(FeaturedGameLine, SplitsWithTokenRules) {
    const struct {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"7|Seven|http://127.0.0.1/7.png", {"7", "Seven", "http://127.0.0.1/7.png"}},
        // An empty name field is not produced: the image moves up.
        {"7||http://127.0.0.1/7.png", {"7", "http://127.0.0.1/7.png", ""}},
        {"|||7|Seven", {"7", "Seven", ""}},
        {"7|Seven|img|extra", {"7", "Seven", "img"}},
        {"7", {"7", "", ""}},
        {"", {"", "", ""}},
        {"7|Seven|img\r", {"7", "Seven", "img"}},
    };
    for (const auto& c : cases) {
        const FeaturedGame game = SplitFeaturedGameLine(c.line);
        EXPECT_EQ((std::vector<std::string>{game.id, game.name, game.image}), c.fields) << c.line;
    }
}

} // namespace

// Requests to the distributor's server against a loopback server: replies, what counts as not
// connected, time-outs, size limits, encoded form values and error reports.
#include "Launcher/Http.h"

#include "fixtures/LauncherFixtures.h"
#include "fixtures/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace ZYL;
using namespace ZYL::Testing;

// A 2xx or 3xx status returns the body as it is, even when empty. A 4xx or 5xx status, or a body
// of 2 << 20 = 2,097,152 bytes, returns the fallback text given as the first argument. Each case
// builds its own server, so exactly one POST is counted per case.
TEST(HttpPost, TellsAnswersFromAnUnreachableServer) {
    const struct {
        const char* name;
        HttpResponse response;
        std::string expected;
    } cases[] = {
        {"ok", {200, "1|Game|http://127.0.0.1/x.png\n"}, "1|Game|http://127.0.0.1/x.png\n"},
        {"empty reply is still an answer", {200, ""}, ""},
        {"redirect page is an answer", {302, "moved"}, "moved"},
        {"client error", {404, "not here"}, NotConnectedText},
        {"server error", {500, "broken"}, NotConnectedText},
        {"too large", {200, std::string(2 << 20, 'x')}, NotConnectedText},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server([&](const HttpRequest&) { return c.response; });
        ScopedLauncherSettings settings(server.BaseAddress());
        EXPECT_EQ(HttpPost(NotConnectedText, server.BaseAddress() + "/p.php", "a=b"), c.expected) << c.name;
        ASSERT_EQ(server.Requests().size(), 1u) << c.name;
        EXPECT_EQ(server.Requests()[0].method, "POST");
        EXPECT_EQ(server.Requests()[0].body, "a=b");
    }
}

TEST(HttpPost, CountsARefusedConnectionAsNotConnected) {
    // When the connection is refused, HttpPost returns its caller's fallback, here "offline", and
    // HttpGet returns something that tests false.
    RefusedLoopbackPort refused;
    ScopedLauncherSettings settings(refused.BaseAddress());
    EXPECT_EQ(HttpPost("offline", refused.BaseAddress() + "/p.php", ""), "offline");
    EXPECT_FALSE(HttpGet(refused.BaseAddress() + "/page.php"));
}

TEST(HttpPost, CountsAStalledServerAsNotConnectedOnceTheTimeOutPasses) {
    // The third response field set to true makes the server hold the connection without answering.
    // The second settings argument sets a time-out of 400 ms, so the call must give up long before
    // the 10-second bound.
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, "", true}; });
    ScopedLauncherSettings settings(server.BaseAddress(), 400);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpPost(NotConnectedText, server.BaseAddress() + "/p.php", "x=1"), NotConnectedText);
    // Bounded by the time-out, not by the server: it holds the connection for a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpPost, SendsNothingToAddressesThatAreNotHttp) {
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, "answer"}; });
    ScopedLauncherSettings settings(server.BaseAddress());
    const std::string hostPort = server.BaseAddress().substr(7);
    for (const std::string& address : std::vector<std::string>{"", "ftp://" + hostPort + "/p", "telnet://" + hostPort, "gopher://" + hostPort,
                                      "file:///etc/passwd", hostPort + "/p.php"})
        EXPECT_EQ(HttpPost(NotConnectedText, address, "a=b"), NotConnectedText) << address;
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpGet, FetchesPages) {
    // Any other target gets a 404, which HttpGet reports as false. The failed request is still
    // counted, giving two in all.
    LoopbackHttpServer server([](const HttpRequest& request) {
        return request.target == "/page.php?x=1" ? HttpResponse{200, "<p>page</p>"} : HttpResponse{404, ""};
    });
    ScopedLauncherSettings settings(server.BaseAddress());
    EXPECT_EQ(HttpGet(server.BaseAddress() + "/page.php?x=1"), "<p>page</p>");
    EXPECT_FALSE(HttpGet(server.BaseAddress() + "/other.php"));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
}

TEST(ServerAddress, IsEmptyOffline) {
    // Offline, no path is joined to an address. Online, the featured games path is appended to the
    // base.
    ScopedLauncherSettings offline("");
    EXPECT_EQ(ServerAddress(FeaturedGamesPath), "");
    ScopedLauncherSettings online("http://127.0.0.1:8");
    EXPECT_EQ(ServerAddress(FeaturedGamesPath), "http://127.0.0.1:8/game_to_server_connect/get_featured_games.php");
}

TEST(ServerAddress, SettingAcceptsOnlyHttpBases) {
    const struct {
        std::string configured;
        std::string base;
    } cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://127.0.0.1", "https://127.0.0.1"},
        {"", ""},
        {"127.0.0.1:8080", ""},
        {"ftp://127.0.0.1", ""},
        {"http://127.0.0.1 /", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseServerAddress(c.configured), c.base) << c.configured;

    // Both trailing slashes are trimmed from the environment value. The connect time-out is kept
    // no larger than the 250 ms request time-out.
    ScopedEnv server("PORTICO_SERVER", "http://127.0.0.1:99//");
    ScopedEnv timeout("PORTICO_HTTP_TIMEOUT_MS", "250");
    const LauncherSettings settings = ReadLauncherSettings();
    EXPECT_EQ(settings.serverAddress, "http://127.0.0.1:99");
    EXPECT_EQ(settings.requestTimeoutMs, 250);
    EXPECT_LE(settings.connectTimeoutMs, 250);
}

TEST(IsAddressOnServer, AcceptsOnlyTheServersSchemeHostAndPort) {
    ScopedLauncherSettings settings("http://127.0.0.1:8080");
    const struct {
        std::string address;
        bool onServer;
    } cases[] = {
        {"http://127.0.0.1:8080/game_to_server_connect/link_redirect.php?linkType=home&a=$(x);'|'", true},
        {"HTTP://127.0.0.1:8080/x#@other", true},
        {"http://127.0.0.1:8081/x", false},
        {"https://127.0.0.1:8080/x", false},
        {"http://127.0.0.2:8080/x", false},
        {"http://127.0.0.1:8080/x y", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAddressOnServer(c.address), c.onServer) << c.address;
    // With no server configured, no address counts as on the server.
    ScopedLauncherSettings offline("");
    EXPECT_FALSE(IsAddressOnServer("http://127.0.0.1:8080/x"));
}

TEST(EncodeAddressCharacters, EncodesWhatTheAddressParserRefusesAndNothingElse) {
    ScopedLauncherSettings settings("http://127.0.0.1:8080");
    const std::string base = "http://127.0.0.1:8080/game_to_server_connect/link_redirect.php?linkType=home";
    const struct {
        std::string address;
        std::string encoded;
    } cases[] = {
        {base + "&ref=a b", base + "&ref=a%20b"},
        {base + "&ref= \n\r\t", base + "&ref=%20%0A%0D%09"},
        {base + "&x=\x01\x1f\x7f", base + "&x=%01%1F%7F"},
        {base + std::string("&nul=\0!", 7), base + "&nul=%00!"},
        {base + "&kept=%41|'\"<>{}^`\\&caf\xc3\xa9#frag", base + "&kept=%41|'\"<>{}^`\\&caf\xc3\xa9#frag"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeAddressCharacters(c.address), c.encoded) << c.address;
        // Every encoded result must still pass IsAddressOnServer.
        EXPECT_TRUE(IsAddressOnServer(EncodeAddressCharacters(c.address))) << c.address;
    }
}

TEST(ErrorReporter, SendsFieldsThatDecodeToWhatWasReported) {
    LoopbackHttpServer server([](const HttpRequest&) { return HttpResponse{200, "ok"}; });
    ScopedLauncherSettings settings(server.BaseAddress());
    // The message holds &, =, + and %, UTF-8 bytes and a newline, all of which must survive form
    // encoding.
    const std::string message = "Game File Missing & more=less+50% \xC3\xA9t\xC3\xA9\nline two";
    // The game id itself contains & and =. Decoding must still give exactly two fields with the
    // original values.
    ErrorReporter().Report("29&95=", message);

    const auto reports = server.RequestsTo(ReportErrorPath);
    ASSERT_EQ(reports.size(), 1u);
    const auto fields = DecodeForm(reports[0].body);
    EXPECT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields.at("gameId"), "29&95=");
    EXPECT_EQ(fields.at("errorMessage"), message);
}

TEST(EncodeFormValue, KeepsOnlyUnreservedCharacters) {
    // Only letters, digits and -._~ pass through. A space becomes %20 rather than +, and each
    // UTF-8 byte gets its own uppercase escape.
    EXPECT_EQ(EncodeFormValue("Az09-._~"), "Az09-._~");
    EXPECT_EQ(EncodeFormValue("a b&c=d+e%/?#"), "a%20b%26c%3Dd%2Be%25%2F%3F%23");
    EXPECT_EQ(EncodeFormValue("\xC3\xA9\n"), "%C3%A9%0A");
    EXPECT_EQ(EncodeFormValue(""), "");
}

} // namespace

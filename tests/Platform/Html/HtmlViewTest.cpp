// Page documents and the page view: elements by id, text that stays text, input values, image
// sources, clicks that travel outwards, and navigation to server and local pages.
#include "Platform/Html/HtmlView.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using ZYL::Platform::FileAddressFromPath;
using ZYL::Platform::HtmlDocument;
using ZYL::Platform::HtmlView;
using ZYL::Platform::PathFromFileAddress;
using ZYL::Testing::TemporaryFolder;
using ZYL::Testing::WriteFile;

// The title holds markup, the input's value holds "&amp;" and "&quot;", and the image sits inside
// a span inside the link. These cover text reading, entity decoding and clicks that travel
// outwards.
const char* const Page = R"(<html><body id="page">
<h1 id="gameName">Old <b>name</b></h1>
<input id="linkUrlParams" value="&amp;ref=a&quot;b">
<a id="linkToHome" href="#"><span><img id="featuredGameImage0" src="http://127.0.0.1/a.png"></span></a>
<p id="loose">text</p>
</body></html>)";

TEST(HtmlDocument, ReadsElementsById) {
    const HtmlDocument page(Page);
    // The inner text drops tags: "Old <b>name</b>" reads as "Old name".
    EXPECT_EQ(page.GetInnerText("gameName"), "Old name");
    EXPECT_EQ(page.GetInputValue("linkUrlParams"), "&ref=a\"b");
    EXPECT_EQ(page.GetImageSource("featuredGameImage0"), "http://127.0.0.1/a.png");
    // A missing or empty id gives an empty optional, and ids match case-sensitively, so "Gamename"
    // is not "gameName".
    EXPECT_FALSE(page.GetInnerText("missing"));
    EXPECT_FALSE(page.GetInnerText(""));
    EXPECT_FALSE(page.HasElement("Gamename"));
}

TEST(HtmlDocument, TextPutIntoThePageNeverBecomesMarkup) {
    HtmlDocument page(Page);
    // The text tries to close the heading, inject an image with a handler and repeat an existing
    // id; all of it has to stay literal text.
    const std::string hostile = "<img id=\"injected\" src=x onerror=alert(1)>&amp;</h1><p id=\"loose\">";
    ASSERT_TRUE(page.SetInnerText("gameName", hostile));
    ASSERT_TRUE(page.SetInputValue("linkUrlParams", "\"><script>x</script>"));
    EXPECT_EQ(page.GetInnerText("gameName"), hostile);
    EXPECT_EQ(page.GetInputValue("linkUrlParams"), "\"><script>x</script>");
    EXPECT_FALSE(page.HasElement("injected"));

    // Written out and read again, the page still has exactly its own elements and texts.
    const HtmlDocument reread(page.ToText());
    EXPECT_EQ(reread.GetInnerText("gameName"), hostile);
    EXPECT_EQ(reread.GetInputValue("linkUrlParams"), "\"><script>x</script>");
    EXPECT_FALSE(reread.HasElement("injected"));
    EXPECT_EQ(reread.GetInnerText("loose"), "text");
}

TEST(HtmlDocument, SetsOnlyWebAddressesAsImageSources) {
    const struct {
        std::string source;
        bool accepted;
        std::string stored;
    } cases[] = {
        {"https://127.0.0.1/b.png", true, "https://127.0.0.1/b.png"},
        {"HTTP://127.0.0.1/c.png", true, "HTTP://127.0.0.1/c.png"},
        {"", true, ""},
        {"javascript:alert(1)", false, ""},
        {"file:///etc/passwd", false, ""},
        {"http:", false, ""},
    };
    for (const auto& c : cases) {
        HtmlDocument page(Page);
        EXPECT_EQ(page.SetImageSource("featuredGameImage0", c.source), c.accepted) << c.source;
        EXPECT_EQ(page.GetImageSource("featuredGameImage0"), c.stored) << c.source;
    }
}

TEST(HtmlDocument, MissingElementsAreLeftAlone) {
    HtmlDocument page(Page);
    const std::string before = page.ToText();
    // Setters on an id the page lacks return false, and the written-out page stays byte for byte
    // the same.
    EXPECT_FALSE(page.SetInnerText("featuredGameName3", "x"));
    EXPECT_FALSE(page.SetInputValue("nothing", "x"));
    EXPECT_FALSE(page.SetImageSource("nothing", "http://127.0.0.1/x.png"));
    EXPECT_EQ(page.ToText(), before);
}

TEST(HtmlDocument, BrokenAndEmptyPagesStillParse) {
    // The unclosed "<p>" ends where the next one starts, and the stray "</span>" is ignored.
    const HtmlDocument broken("<div id=a><p id=b>one<p id=c>two</div></span>");
    EXPECT_EQ(broken.GetInnerText("b"), "one");
    EXPECT_EQ(broken.GetInnerText("c"), "two");
    HtmlDocument empty("");
    EXPECT_FALSE(empty.HasElement("a"));
    // Even an empty document is written out with a body.
    EXPECT_NE(empty.ToText().find("<body>"), std::string::npos);
}

TEST(HtmlView, ClicksReachTheNearestBoundElementOutwards) {
    // No loader is given; this view only takes clicks.
    HtmlView view(Page, nullptr);
    std::vector<std::string> clicked;
    view.OnClick("linkToHome", [&] { clicked.push_back("linkToHome"); });
    view.OnClick("page", [&] { clicked.push_back("page"); });

    EXPECT_TRUE(view.Click("featuredGameImage0")); // inside the link
    EXPECT_TRUE(view.Click("linkToHome"));
    // "loose" has no handler of its own, so the click travels out to the body's handler. Click is
    // true when some handler ran and false for an unknown id.
    EXPECT_TRUE(view.Click("loose"));              // only the body handles it
    EXPECT_FALSE(view.Click("missing"));
    EXPECT_EQ(clicked, (std::vector<std::string>{"linkToHome", "linkToHome", "page"}));
}

TEST(HtmlView, NavigatesToServerAndLocalPages) {
    TemporaryFolder folder;
    WriteFile(folder / "html dir/post#Game.html", "<p id=where>local</p>");
    std::vector<std::string> fetched;
    // The loader records every address it is asked for. Any address holding "gone" fails with
    // nullopt, which gives the error page.
    HtmlView view("<body id=CPorticoDlg></body>", [&](const std::string& address) -> std::optional<std::string> {
        fetched.push_back(address);
        if (address.find("gone") != std::string::npos) return std::nullopt;
        return "<p id=where>server</p>";
    });
    // Before any navigation the view shows its construction markup at "about:blank".
    EXPECT_EQ(view.Location(), "about:blank");
    EXPECT_TRUE(view.Document().HasElement("CPorticoDlg"));

    const struct {
        std::string address;
        std::optional<std::string> where; // nothing: the error page
    } cases[] = {
        {"http://127.0.0.1:1/page.php?gameId=1", "server"},
        {FileAddressFromPath(folder / "html dir/post#Game.html"), "local"},
        {"http://127.0.0.1:1/gone.php", std::nullopt},
        {FileAddressFromPath(folder / "html dir/missing.html"), std::nullopt},
        {FileAddressFromPath(folder / "html dir"), std::nullopt},
        {"ftp://127.0.0.1/page.html", std::nullopt},
        {"file:relative/page.html", std::nullopt},
    };
    for (const auto& c : cases) {
        view.Navigate(c.address);
        // The location is the address asked for, even when the error page is shown.
        EXPECT_EQ(view.Location(), c.address);
        EXPECT_EQ(view.ShowsErrorPage(), !c.where) << c.address;
        EXPECT_EQ(view.Document().GetInnerText("where"), c.where) << c.address;
    }
    // Only the web addresses went to the loader.
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://127.0.0.1:1/page.php?gameId=1", "http://127.0.0.1:1/gone.php"}));
}

TEST(FileAddress, CarriesAnAbsolutePathBothWays) {
    const struct {
        std::string path;
        std::string address;
    } cases[] = {
        {"/opt/game/html/postGame.html", "file:///opt/game/html/postGame.html"},
        {"/a b/c#d?e%f", "file:///a%20b/c%23d%3Fe%25f"},
        {"/spiel/\xC3\xBC", "file:///spiel/%C3%BC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileAddressFromPath(c.path), c.address);
        EXPECT_EQ(PathFromFileAddress(c.address), c.path);
    }
    // The host "localhost" counts as no host, and the query and fragment are dropped. Any other
    // host, an encoded NUL and non-file schemes give no path.
    EXPECT_EQ(PathFromFileAddress("file://localhost/x/y.html"), "/x/y.html");
    EXPECT_EQ(PathFromFileAddress("file:///x/y.html?query#part"), "/x/y.html");
    EXPECT_FALSE(PathFromFileAddress("file://x/y.html"));
    EXPECT_FALSE(PathFromFileAddress("file:///x%00y"));
    EXPECT_FALSE(PathFromFileAddress("http://127.0.0.1/x"));
}

} // namespace

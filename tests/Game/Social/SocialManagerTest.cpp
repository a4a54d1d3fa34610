// The social manager's dispatch to the slot modules and to every module of a kind.
#include "SocialTestSupport.h"

#include "Engine/Game/Social/SocialManager.h"

#include <gmock/gmock.h>

namespace ZYL::Testing {

namespace {

using namespace Social;
using ::testing::ElementsAre;

// Fixture that dispatches through its own SocialManager to fake modules loaded by LoadSocials;
// every test except the two that load empty.json calls LoadFakes first, since alpha and beta stay
// null until then.
class SocialManagerDispatch : public SocialTest {
protected:
    // Alpha's overlay module is in the slot; Beta's is the second of the kind.
    void LoadFakes() {
        LoadSocials(ScrambledSocials("apis.json"));
        // GetModulesOfKind lists the kind's modules in load order; at() throws if fewer than two
        // were loaded, and the static_casts assume both are FakeOverlays.
        const auto& overlays = GetModulesOfKind("SocialOverlays");
        alpha = static_cast<FakeOverlays*>(overlays.at(0));
        beta = static_cast<FakeOverlays*>(overlays.at(1));
        // Calls made while loading are dropped from the journal, so each test's expected list
        // holds only the calls the test makes.
        SocialJournal.clear();
    }

    // Default-constructed; its answers come from the modules that LoadSocials installed, as the
    // journal entries in each test show.
    SocialManager manager;
    // Not owned by the fixture; they point into the loaded modules so tests can set each fake's
    // answer and reportSuccess and read its lastCallback.
    FakeOverlays* alpha = nullptr;
    FakeOverlays* beta = nullptr;
};

TEST_F(SocialManagerDispatch, OverlayCallsGoToTheNamedAPIOrToTheSlotThenEveryModule) {
    LoadFakes();
    struct Case {
        const char* api;
        bool alphaAnswer, betaAnswer;
        bool expected;
        std::vector<std::string> asked;
    };
    // Rows traced: with api null, Alpha (the slot) answers false, then every module of the kind is
    // asked in order, Alpha again and then Beta, whose true wins; with an empty api and Alpha true
    // the slot alone answers; a named api asks only that API's module, so Beta's rows ignore
    // Alpha's answer; an unknown name asks nobody and gives false.
    const Case cases[] = {
        {"", true, false, true, {"Alpha.IsPageAvailable 7"}},
        {nullptr, false, true, true, {"Alpha.IsPageAvailable 7", "Alpha.IsPageAvailable 7", "Beta.IsPageAvailable 7"}},
        {"", false, false, false, {"Alpha.IsPageAvailable 7", "Alpha.IsPageAvailable 7", "Beta.IsPageAvailable 7"}},
        {"Beta", true, false, false, {"Beta.IsPageAvailable 7"}},
        {"Beta", false, true, true, {"Beta.IsPageAvailable 7"}},
        {"Nobody", true, true, false, {}},
    };
    for (const Case& c : cases) {
        // A null api is swapped for text so that no null char pointer reaches the trace message.
        SCOPED_TRACE(c.api ? c.api : "(null)");
        // Cleared per row so the comparison covers only that row's calls.
        SocialJournal.clear();
        alpha->answer = c.alphaAnswer;
        beta->answer = c.betaAnswer;
        EXPECT_EQ(manager.IsSocialOverlayPageAvailable(SocialOverlayPage::Achievements, c.api), c.expected);
        EXPECT_EQ(SocialJournal, c.asked);
    }
    // With the slot answering true, the empty api stops at Alpha and the named API is called
    // directly; neither call reaches Beta.
    alpha->answer = true;
    SocialJournal.clear();
    EXPECT_TRUE(manager.IsWebsiteOverlayAvailable(""));
    EXPECT_TRUE(manager.ShowWebsiteOverlay("https://example.invalid/", "Alpha"));
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.IsWebsiteOverlayAvailable", "Alpha.ShowWebsite https://example.invalid/"));
    // Counts both fake overlay modules of the kind.
    EXPECT_EQ(manager.GetSocialOverlaysCount(), 2);
}

// Each system picks modules by position among the overlay modules: All asks them all in order and
// succeeds if any does, Default and System1 ask the first, System2 the second, and System3 and
// System4, past the two loaded, ask nobody and fail.
TEST_F(SocialManagerDispatch, InterstitialsGoByTheirSystem) {
    LoadFakes();
    // Opposite answers make each result show which module was asked.
    alpha->answer = false;
    beta->answer = true;
    struct Case {
        int32_t system;
        bool expected;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {InterstitialSystems::All, true, {"Alpha.HasCachedInterstitial ad", "Beta.HasCachedInterstitial ad"}},
        {InterstitialSystems::Default, false, {"Alpha.HasCachedInterstitial ad"}},
        {InterstitialSystems::System1, false, {"Alpha.HasCachedInterstitial ad"}},
        {InterstitialSystems::System2, true, {"Beta.HasCachedInterstitial ad"}},
        {InterstitialSystems::System3, false, {}},
        {InterstitialSystems::System4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SocialJournal.clear();
        EXPECT_EQ(manager.HasCachedInterstitial(c.system, "ad"), c.expected);
        EXPECT_EQ(SocialJournal, c.asked);
    }
    // Two values the enum does not hold, one below and one above the tested ones.
    for (int32_t wrong : {-2, 5}) {
        // A fresh capture per value, so Texts holds that value's report alone.
        FatalCapture capture;
        SocialJournal.clear();
        EXPECT_FALSE(manager.CacheInterstitial(wrong, "ad", nullptr));
        // The message ends with the rejected number, for 5 "...enum value 5".
        const std::string text = "Invalid InterstitialSystems enum value " + std::to_string(wrong);
        EXPECT_THAT(capture.Texts(), ElementsAre(text));
        // No module was asked; the report itself reached the analytics slot.
        EXPECT_THAT(SocialJournal, ElementsAre("Alpha.TrackError Error " + text));
    }
}

// An accepted request with a target holds a script proxy until the module reports;
// SocialProxiesInUse counts those and is compared with the proxiesInUse baseline.
TEST_F(SocialManagerDispatch, ScriptRequestsKeepTheirSlotOnlyWhileTheyRun) {
    LoadFakes();
    Target target;
    // Refused without a report: nothing queued, no slot kept.
    EXPECT_FALSE(manager.ShowSocialOverlay(SocialOverlayPage::Friends, "", &target));
    // System3 has no module among the two loaded, so nothing is asked.
    EXPECT_FALSE(manager.ShowInterstitial(InterstitialSystems::System3, "ad", &target));
    EXPECT_FALSE(manager.CacheInterstitial(InterstitialSystems::Default, "ad", &target));
    EXPECT_EQ(SocialProxiesInUse(), proxiesInUse);
    // Accepted and reported: the event and the slot back.
    alpha->answer = true;
    // The fake reports within the call, so the proxy is given back before ShowInterstitial
    // returns.
    alpha->reportSuccess = true;
    EXPECT_TRUE(manager.ShowInterstitial(InterstitialSystems::Default, "ad", &target));
    EXPECT_EQ(SocialProxiesInUse(), proxiesInUse);
    // Accepted without a report yet: the request keeps its slot until it reports.
    alpha->reportSuccess = false;
    // Without a report the fake keeps the callback in lastCallback, which holds one proxy.
    EXPECT_TRUE(manager.ShowInterstitial(InterstitialSystems::Default, "later", &target));
    EXPECT_EQ(SocialProxiesInUse(), proxiesInUse + 1);
    // Only the first request's event so far; "later" has not reported yet.
    EXPECT_THAT(target.Queue(), ElementsAre("InterstitialShownSuccess:ad"));
    // Its report, later, gives the slot back.
    ASSERT_NE(alpha->lastCallback, nullptr);
    // The response string becomes the event argument, giving "InterstitialShownFailure:later".
    alpha->lastCallback->OnFailure("InterstitialShown", SocialResponse::FromString("later"));
    EXPECT_EQ(SocialProxiesInUse(), proxiesInUse);
    EXPECT_THAT(target.Queue(), ElementsAre("InterstitialShownSuccess:ad", "InterstitialShownFailure:later"));
}

// Only default modules exist here: a refusal with a target still queues a failure event, but a
// request with no module to ask queues nothing.
TEST_F(SocialManagerDispatch, WithOnlyTheDefaults) {
    LoadSocials(ScrambledSocials("empty.json"));
    Target target;
    EXPECT_FALSE(manager.ShowInterstitial(InterstitialSystems::System3, "ad", &target));
    EXPECT_TRUE(target.Queue().empty()) << "no module to ask";
    EXPECT_FALSE(manager.ShowInterstitial(InterstitialSystems::Default, "ad", &target));
    // All returns true here even though a failure for "all" is queued.
    EXPECT_TRUE(manager.ShowInterstitial(InterstitialSystems::All, "all", &target));
    EXPECT_FALSE(manager.CacheInterstitial(InterstitialSystems::Default, "ad", &target));
    // The overlay refusals queue nothing, so the queue below holds only the three interstitial
    // events.
    EXPECT_FALSE(manager.ShowSocialOverlay(SocialOverlayPage::Friends, "", &target));
    EXPECT_FALSE(manager.ShowSocialOverlay(SocialOverlayPage::Friends, "Dummy", nullptr));
    EXPECT_THAT(target.Queue(), ElementsAre("InterstitialShownFailure:ad", "InterstitialShownFailure:all",
                                            "IterstatialCachedFailure"));
    // Default identity answers: an empty name, ID zero, and false for every profile and login
    // call.
    EXPECT_EQ(manager.GetUserName(), "");
    EXPECT_EQ(manager.GetUserID(), 0u);
    EXPECT_FALSE(manager.IsSingleProfile());
    EXPECT_FALSE(manager.IsUserLoggedOn());
    EXPECT_FALSE(manager.ShowLoginScreen());
    EXPECT_FALSE(manager.LogoutUser());
    // The default overlay module still counts as one, though IsModuleAvailable below reports no
    // kind available.
    EXPECT_EQ(manager.GetSocialOverlaysCount(), 1);
    for (const char* kind : {"Identity", "SocialOverlays", "Achievements", "Analytics", "Cloud", "Leaderboards"})
        EXPECT_FALSE(manager.IsModuleAvailable(kind)) << kind;
    // The default analytics record nothing in the journal.
    manager.TrackEvent("Started", {{"a", "1"}});
    EXPECT_TRUE(SocialJournal.empty());
}

// Blocking is a manager flag that ShowInterstitial checks before any module: the call fails,
// queues a failure naming the request when there is a target, and never reaches Alpha even though
// it would answer true.
TEST_F(SocialManagerDispatch, BlockedInterstitialsFailAtOnceWithTheirName) {
    LoadFakes();
    alpha->answer = true;
    EXPECT_FALSE(manager.AreInterstitialsBlocked());
    manager.CanShowInterstitials(false);
    EXPECT_TRUE(manager.AreInterstitialsBlocked());
    Target target;
    EXPECT_FALSE(manager.ShowInterstitial(InterstitialSystems::Default, "ad", &target));
    // No target, so nothing is queued for this request.
    EXPECT_FALSE(manager.ShowInterstitial(InterstitialSystems::Default, "quiet", nullptr));
    EXPECT_THAT(target.Queue(), ElementsAre("InterstitialShownFailure:ad"));
    // Caching and asking do not look at the flag.
    EXPECT_TRUE(manager.CacheInterstitial(InterstitialSystems::Default, "ad", nullptr));
    EXPECT_TRUE(manager.HasCachedInterstitial(InterstitialSystems::Default, "ad"));
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.CacheInterstitial ad", "Alpha.HasCachedInterstitial ad"));
    // The refused and synchronous calls leave no proxy held.
    EXPECT_EQ(SocialProxiesInUse(), proxiesInUse);
}

// Analytics calls go to each analytics module in load order, Alpha then Beta, with parameters
// rendered as key=value in the order given.
TEST_F(SocialManagerDispatch, AnalyticsGoToEveryAnalyticsModuleAndLogReportsToTheSlot) {
    LoadFakes();
    manager.TrackEvent("Level", {{"a", "1"}, {"b", "x"}});
    manager.StartTimedEvent("Puzzle", {});
    manager.EndTimedEvent("Puzzle", {{"won", "true"}});
    manager.TrackError("Script", "oops");
    EXPECT_THAT(SocialJournal,
                ElementsAre("Alpha.TrackEvent Level a=1 b=x", "Beta.TrackEvent Level a=1 b=x", "Alpha.StartTimedEvent Puzzle",
                            "Beta.StartTimedEvent Puzzle", "Alpha.EndTimedEvent Puzzle won=true",
                            "Beta.EndTimedEvent Puzzle won=true", "Alpha.TrackError Script oops",
                            "Beta.TrackError Script oops"));
    SocialJournal.clear();
    // Log reports, unlike script analytics, reach only the slot module, as TrackError with the
    // level as category and the formatted text: "Something odd %i" with 3 becomes "Warning
    // Something odd 3".
    LogWarning("Something odd %i", 3);
    LogError("Broken %s", "badly");
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.TrackError Warning Something odd 3", "Alpha.TrackError Error Broken badly"));
    // An error is also recorded by the fixture's fatal capture, with its text unchanged.
    EXPECT_THAT(fatal.Texts(), ElementsAre("Broken badly"));
    // Analytics is available through the fakes; no module of kind Cloud was loaded.
    EXPECT_EQ(manager.IsModuleAvailable("Analytics"), true);
    EXPECT_EQ(manager.IsModuleAvailable("Cloud"), false);
}

// With the default analytics in the slot, a warning writes one plain log line and nothing more.
TEST_F(SocialManagerDispatch, AWarningWithTheDefaultAnalyticsIsOnlyALogLine) {
    LoadSocials(ScrambledSocials("empty.json"));
    // Cleared after loading so only the warning's lines are counted.
    log.Clear();
    LogWarning("Just this");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Just this");
}

} // namespace

} // namespace ZYL::Testing

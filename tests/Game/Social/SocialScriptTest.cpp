// The social layer in a running game: start-up reads the scrambled "data/socials.json", the Game's
// social set-up, and the script table SocialManager.
#include "SocialTestSupport.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Game/Social/SocialManager.h"
#include "Engine/Game/Social/SocialSubsystem.h"
#include "Game/GameTestSupport.h"
#include "Game/Script/ScriptTableTestSupport.h"

extern "C" {
#include <lauxlib.h>
}

#include <gmock/gmock.h>

namespace ZYL::Testing {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the social layer inside a full game: SetUp registers fake APIs and the socials subsystem
// factory, each test calls Start, and TearDown undoes both and checks that no script proxy is left
// held.
class SocialScript : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SocialJournal.clear();
        // Baseline taken before anything loads; TearDown requires the count to be back at it.
        proxiesInUse = Social::SocialProxiesInUse();
        // Each Create call builds a new FakeAPI; the cast makes the lambda return the SocialAPI
        // base pointer.
        Social::SocialAPIRegistry()["Alpha"].Create = [] { return static_cast<Social::SocialAPI*>(new FakeAPI("Alpha")); };
        Social::SocialAPIRegistry()["Beta"].Create = [] { return static_cast<Social::SocialAPI*>(new FakeAPI("Beta")); };
        // Lingo replaces its whole registry entry with FakeAPIEntry rather than setting only
        // Create.
        Social::SocialAPIRegistry()["Lingo"] = FakeAPIEntry("Lingo");
        AppSubsystemFactories factories;
        // Installed before Start so that ConnectSocials has a subsystem to build.
        factories.socials = Social::MakeSocialSubsystem;
        RegisterAppSubsystems(std::move(factories));
    }
    void TearDown() override {
        GameTest::TearDown();
        // AppSocials can be null when a test never connected the socials, hence the check before
        // shutting down.
        if (IAppSocials* socials = AppSocials()) socials->ShutdownSocials();
        DestroyAppSubsystems();
        // Empty factories, so a later test's app gets no socials subsystem unless it registers one
        // itself.
        RegisterAppSubsystems({});
        Social::SocialAPIRegistry().clear();
        // Every proxy a test took must have been returned by this point.
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse);
    }

    // Start-up's order: scripts, the social configuration from the data folder, the Game.
    void Start(const std::string& fixture) {
        // MakeGame comes after ConnectSocials so the Game's set-up finds the loaded modules and
        // hands them its callbacks.
        StartScripts();
        WriteFile("data/socials.json", ScrambledSocials(fixture));
        ConnectSocials();
        MakeGame();
        // The door is the scriptable that tests name as target and whose queue they read.
        hall = AddScene(game, "Hall");
        door = AddObject(hall, "Door");
    }

    // Renders an entity's queued events as text: the event name, plus ":argument" only when the
    // argument is a string, e.g. "ConnectedSuccess:Alpha"; arguments of other types are dropped.
    std::vector<std::string> Queue(Scriptable* entity) const {
        std::vector<std::string> events;
        for (size_t i = 0; i < entity->GetQueuedEventCount(); ++i) {
            const EventCall& call = entity->GetQueuedEvent(i);
            std::string text = call.EventName;
            if (call.Argument.GetType() == PROPERTY_STRING) text += ":" + call.Argument.GetString();
            events.push_back(text);
        }
        return events;
    }

    Scene* hall = nullptr;
    Object* door = nullptr;
    // Proxy count before the test, checked again in TearDown.
    uint32_t proxiesInUse = 0;
};

TEST_F(SocialScript, AScriptsRequestsFailIntoTheTargetsQueue) {
    // With only defaults, each request fails into the door's queue in call order.
    Start("empty.json");
    ASSERT_NE(Social::GetIdentityModule(), nullptr);
    // The achievements update reports to the Game; a proxy chained after it hands the outcome on to the door.
    Social::ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
    proxy->SetTarget(door);
    game->AchievementsCallback.SetNext(proxy);

    // The script names its target by the door's path string.
    Run("shown = SocialManager:ShowInterstitial(0, 'ad', '" + door->GetPath() + "')\n"
        "Game:UpdateAchievements()");
    EXPECT_EQ(Eval("shown"), "false");
    EXPECT_THAT(Queue(door), ElementsAre("InterstitialShownFailure:ad", "AchievementsUpdateFailure"));
    EXPECT_TRUE(Fatals().empty());
    // Unchained so the Game's callback stops pointing at the test's proxy.
    game->AchievementsCallback.SetNext(nullptr);
}

TEST_F(SocialScript, TheGamesSetUpHandsEveryModuleItsCallbacksAndTakesThemBack) {
    // Game set-up gives every loaded module, defaults included, the Game's GlobalCallback, and
    // gives the second overlay module an interstitials query that reads the manager's flag;
    // dropping the Game takes both back.
    Start("apis.json");
    ASSERT_NE(game->Social, nullptr);
    // The table carries an element at index 1, which a later test passes as an explicit self.
    EXPECT_EQ(Eval("SocialManager[1] ~= nil"), "true");
    // The profile rules ask the identity module in its slot.
    IProfileIdentity* identity = game->GetProfileIdentity();
    ASSERT_NE(identity, nullptr);
    EXPECT_FALSE(identity->IsSingleProfile());
    EXPECT_EQ(identity->GetOwnerName(), "Dummy");
    EXPECT_EQ(identity->GetUserID(), 0u);
    EXPECT_FALSE(game->IsSingleProfileMode());
    const std::vector<Social::ISocialModule*> modules = Social::GetAllSocialModules();
    ASSERT_EQ(modules.size(), 8u); // Alpha's three, Beta's two, three defaults
    for (Social::ISocialModule* module : modules)
        EXPECT_EQ(module->GetGlobalCallback(), &game->GlobalCallback) << module->GetKind();
    // The second overlay module; at() throws if it is missing.
    auto* overlays = dynamic_cast<Social::ISocialOverlaysModule*>(Social::GetModulesOfKind("SocialOverlays").at(1));
    ASSERT_TRUE(overlays && overlays->InterstitialsAllowedQuery);
    EXPECT_TRUE(overlays->InterstitialsAllowedQuery());
    // The script-side flag flips the query's answer.
    Run("SocialManager:CanShowInterstitials(false)");
    EXPECT_FALSE(overlays->InterstitialsAllowedQuery());
    EXPECT_EQ(Eval("SocialManager:AreInterstitialsBlocked()"), "true");
    DropGame();
    for (Social::ISocialModule* module : modules)
        EXPECT_EQ(module->GetGlobalCallback(), nullptr);
    // The query is left empty, not merely answering false.
    EXPECT_FALSE(overlays->InterstitialsAllowedQuery);
}

TEST_F(SocialScript, TheGameConnectsAPIsByExactName) {
    // API names match exactly, so "alpha" is not "Alpha", and an unknown name fails both to
    // connect and to disconnect. Alpha connects within the call, so it is connected and its event
    // is queued at once.
    Start("apis.json");
    EXPECT_TRUE(game->IsAPILoaded("Alpha"));
    EXPECT_FALSE(game->IsAPILoaded("alpha"));
    EXPECT_FALSE(game->StartConnectingAPI("Nobody", door));
    EXPECT_FALSE(game->IsAPIConnected("Alpha"));
    EXPECT_TRUE(game->StartConnectingAPI("Alpha", door));
    EXPECT_TRUE(game->IsAPIConnected("Alpha"));
    EXPECT_THAT(Queue(door), ElementsAre("ConnectedSuccess:Alpha"));
    EXPECT_FALSE(game->DisconnectAPI("Nobody"));
    EXPECT_TRUE(game->DisconnectAPI("Alpha"));
    EXPECT_FALSE(game->IsAPIConnected("Alpha"));
}

TEST_F(SocialScript, TheTableAnswersWithTheDefaults) {
    // Each table function is wrapped so it marks Called[name] before forwarding, which lets the
    // test list any function that no case reached.
    Start("empty.json");
    // Every function of the table notes that a case reached it.
    Run("Called = {}\n"
        "for name, f in pairs(SocialManager) do\n"
        "  if type(f) == 'function' then\n"
        "    SocialManager[name] = function(...) Called[name] = true; return f(...) end\n"
        "  end\n"
        "end");
    struct Case {
        const char* call;
        const char* expected;
    };
    // Answers with empty.json, where only defaults exist; the last row passes SocialManager[1] as
    // an explicit self and gets the same answer as the method form.
    const Case cases[] = {
        {"SocialManager:GetUserName()", ""},
        {"SocialManager:GetUserID()", "0000000000000000000000000000000000000000000000000000000000000000"},
        {"SocialManager:IsSingleProfile()", "false"},
        {"SocialManager:IsUserLoggedOn()", "false"},
        {"SocialManager:ShowLoginScreen()", "false"},
        {"SocialManager:LogoutUser()", "false"},
        {"type(SocialManager:GetUserLanguages())", "table"},
        {"SocialManager:IsModuleAvailable('Identity')", "false"},
        {"SocialManager:GetSocialOverlaysCount()", "1"},
        {"SocialManager:CanShowInterstitials(true)", "nil"},
        {"SocialManager:AreInterstitialsBlocked()", "false"},
        {"SocialManager:IsSocialOverlayPageAvailable(9, '')", "false"},
        {"SocialManager:ShowSocialOverlay(1, '')", "false"},
        {"SocialManager:ShowSocialOverlay(1, '', nil)", "false"},
        {"SocialManager:IsWebsiteOverlayAvailable('')", "false"},
        {"SocialManager:ShowWebsiteOverlay('https://example.invalid/', '')", "false"},
        {"SocialManager:ShowInterstitial(3, 'ad', nil)", "false"},
        {"SocialManager:ShowInterstitial(-1, 'ad', nil)", "true"},
        {"SocialManager:CacheInterstitial(0, 'ad', nil)", "false"},
        {"SocialManager:HasCachedInterstitial(0, 'ad')", "false"},
        {"SocialManager:StartConnectingAPI('Nobody', nil)", "false"},
        {"SocialManager:IsAPIConnected('Nobody')", "false"},
        {"SocialManager:DisconnectAPI('Nobody')", "nil"},
        {"SocialManager:TrackEvent('Started', {})", "nil"},
        {"SocialManager:StartTimedEvent('Level', {})", "nil"},
        {"SocialManager:EndTimedEvent('Level', {})", "nil"},
        {"SocialManager:TrackError('Script', 'oops')", "nil"},
        {"SocialManager.GetUserName(SocialManager[1])", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.call), c.expected) << c.call;
    std::vector<std::string> unreached;
    // ListedFunctions gives the table's functions; each one must have been marked.
    for (const std::string& name : ListedFunctions("SocialManager"))
        if (Eval("Called['" + name + "'] == true") != "true") unreached.push_back(name);
    EXPECT_THAT(unreached, IsEmpty());
    // The languages list has as many entries as GetPreferredUILanguages.
    EXPECT_EQ(Eval("#SocialManager:GetUserLanguages()"), std::to_string(GetPreferredUILanguages().size()));
    // The streamed message is built only when the expectation fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    EXPECT_TRUE(Fatals().empty());
}

// "identity.json" loads the API Lingo, which connects in the pump and offers an identity module,
// the default overlay module and an analytics module.
TEST_F(SocialScript, GameConnectsALoadedAPIWhoseAnswerArrivesInThePump) {
    // Lingo's connect only starts during the call: it returns true, but the connection and its
    // event wait for UpdateSocialAPIs, which reports 1 here.
    Start("identity.json");
    const std::string target = "'" + door->GetPath() + "'";
    EXPECT_EQ(Eval("Game:IsAPILoaded('Lingo')"), "true");
    EXPECT_EQ(Eval("Game:IsAPILoaded('lingo')"), "false");
    EXPECT_EQ(Eval("Game:IsAPIConnected('Lingo')"), "false");
    EXPECT_EQ(Eval("Game:StartConnectingAPI('Lingo', " + target + ")"), "true");
    EXPECT_EQ(Eval("Game:IsAPIConnected('Lingo')"), "false");
    EXPECT_TRUE(Queue(door).empty());
    EXPECT_EQ(AppSocials()->UpdateSocialAPIs(), 1);
    EXPECT_THAT(Queue(door), ElementsAre("ConnectedSuccess:Lingo"));
    EXPECT_EQ(Eval("Game:IsAPIConnected('Lingo')"), "true");
    // Connected already: true and no second connect.
    EXPECT_EQ(Eval("Game:StartConnectingAPI('Lingo', " + target + ")"), "true");
    EXPECT_EQ(Eval("Game:DisconnectAPI('Lingo')"), "true");
    EXPECT_EQ(Eval("Game:IsAPIConnected('Lingo')"), "false");
    // A second disconnect still answers true, yet the journal shows Lingo was told to disconnect
    // only once.
    EXPECT_EQ(Eval("Game:DisconnectAPI('Lingo')"), "true");
    EXPECT_THAT(SocialJournal, ElementsAre("Lingo.Connect with callback", "Lingo.Disconnect"));
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(SocialScript, TheTableAnswersFromTheLoadedModules) {
    Start("identity.json");
    // The slot overlay module, set below to answer true.
    auto* overlays = dynamic_cast<FakeOverlays*>(Social::GetSocialOverlaysModule());
    ASSERT_NE(overlays, nullptr);
    overlays->answer = true;
    // Cleared after the answer is set so only the cases' calls are compared.
    SocialJournal.clear();
    struct Case {
        const char* call;
        const char* expected;
    };
    // In order: logging out and in changes what the identity module answers next.
    const Case cases[] = {
        {"SocialManager:GetUserName()", "Ann"},
        {"SocialManager:GetUserID()", "1010000000000000000000000000000000000000000000000000000000000000"},
        {"SocialManager:IsSingleProfile()", "true"},
        {"table.concat(SocialManager:GetUserLanguages(), ',')", "fr-CA,en"},
        {"SocialManager:IsUserLoggedOn()", "true"},
        {"SocialManager:LogoutUser()", "true"},
        {"SocialManager:IsUserLoggedOn()", "false"},
        {"SocialManager:ShowLoginScreen()", "true"},
        {"SocialManager:IsUserLoggedOn()", "true"},
        {"SocialManager:IsModuleAvailable('Identity')", "true"},
        {"SocialManager:IsModuleAvailable('Analytics')", "true"},
        {"SocialManager:IsModuleAvailable('Cloud')", "false"},
        {"SocialManager:GetSocialOverlaysCount()", "1"},
        {"SocialManager:IsSocialOverlayPageAvailable(7, 'Lingo')", "true"},
        {"SocialManager:IsSocialOverlayPageAvailable(7, 'Nobody')", "false"},
        {"SocialManager:ShowSocialOverlay(1, '')", "true"},
        {"SocialManager:IsWebsiteOverlayAvailable('Lingo')", "true"},
        {"SocialManager:ShowWebsiteOverlay('https://example.invalid/', 'Lingo')", "true"},
        {"SocialManager:ShowInterstitial(1, 'ad', nil)", "true"},
        {"SocialManager:ShowInterstitial(2, 'ad', nil)", "false"},
        {"SocialManager:CacheInterstitial(0, 'ad', nil)", "true"},
        {"SocialManager:HasCachedInterstitial(1, 'ad')", "true"},
        {"SocialManager:StartTimedEvent('Level', { n = 2 })", "nil"},
        {"SocialManager:EndTimedEvent('Level', {})", "nil"},
        {"SocialManager:TrackError('Script', 'oops')", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.call), c.expected) << c.call;
    // Only calls that reach a fake appear: the identity getters and LogoutUser leave no entry, the
    // 'Nobody' page query and the system 2 interstitial ask no module, and GetSocialOverlaysCount
    // and IsModuleAvailable are answered without a call.
    EXPECT_THAT(SocialJournal,
                ElementsAre("Lingo.ShowLoginScreen", "Lingo.IsPageAvailable 7", "Lingo.ShowOverlay 1",
                            "Lingo.IsWebsiteOverlayAvailable", "Lingo.ShowWebsite https://example.invalid/",
                            "Lingo.ShowInterstitial ad", "Lingo.CacheInterstitial ad", "Lingo.HasCachedInterstitial ad",
                            "Lingo.StartTimedEvent Level n=2", "Lingo.EndTimedEvent Level", "Lingo.TrackError Script oops"));
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(SocialScript, ArgumentFormsOfTheTable) {
    Start("apis.json");
    SocialJournal.clear();
    // Only string keys reach analytics, with their values' text.
    Run("SocialManager:TrackEvent('Level', { a = 1, [2] = 'x', b = true })");
    // The integer key [2] is dropped, while the number and the boolean arrive as 1 and true at
    // both analytics modules.
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.TrackEvent Level a=1 b=true", "Beta.TrackEvent Level a=1 b=true"));
    // Connecting with a callback scriptable: its answer events reach it.
    EXPECT_EQ(Eval("SocialManager:StartConnectingAPI('Alpha', '" + door->GetPath() + "')"), "true");
    EXPECT_EQ(Eval("SocialManager:IsAPIConnected('Alpha')"), "true");
    EXPECT_THAT(Queue(door), ElementsAre("ConnectedSuccess:Alpha"));
    EXPECT_EQ(Eval("SocialManager:IsModuleAvailable('SocialOverlays')"), "true");
    // A wrong count warns and does nothing.
    EXPECT_EQ(Eval("SocialManager:ShowSocialOverlay(1)"), "nil");
    EXPECT_TRUE(Warned("Not enough arguments (wanted 3-4, got 2)!"));
    EXPECT_TRUE(Warned("    in call to function ShowSocialOverlay"));
    EXPECT_TRUE(Fatals().empty());
    // No text names the manager, not even the root path.
    EXPECT_EQ(Eval("SocialManager.GetUserName('/')"), "nil");
    EXPECT_THAT(Fatals(), ElementsAre("Could not find object `/`"));
    // Another entity as `this` is refused.
    EXPECT_EQ(Eval("SocialManager.GetUserName(Game)"), "nil");
    EXPECT_TRUE(Warned("Argument 1 is not of class SocialManager"));
}

} // namespace

} // namespace ZYL::Testing

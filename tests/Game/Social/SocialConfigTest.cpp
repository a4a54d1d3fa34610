// Reading "data/socials.json" into the registry and its slots, the default modules, the pump,
// engine events and shut-down.
#include "SocialTestSupport.h"

#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Game/Social/SocialManager.h"

#include <gmock/gmock.h>

#include <cstring>

namespace ZYL::Testing {

namespace {

using namespace Social;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SocialConfig : public SocialTest {};

// The slots that hold a module; SlotUnused is checked separately and stays empty.
constexpr int UsedSlots[] = {SlotIdentity, SlotSocialOverlays, SlotAchievements, SlotAnalytics, SlotCloud};

// An empty configuration leaves each used slot with a Dummy module of that slot's kind. Each such
// module has no owner, no default flag and no global callback, and is the only module of its kind.
TEST_F(SocialConfig, AScrambledEmptyFileFillsEverySlotWithItsDefault) {
    EXPECT_EQ(GetSocialModule(SlotIdentity), nullptr) << "slots are empty before the file is read";
    LoadSocials(ScrambledSocials("empty.json"));
    EXPECT_TRUE(fatal.Texts().empty());
    // Indexed by slot value; the nullptr entry is never read, because only UsedSlots index this
    // array.
    const char* const kinds[] = {"Identity", "SocialOverlays", "Achievements", nullptr, "Analytics", "Cloud"};
    for (int slot : UsedSlots) {
        ISocialModule* module = GetSocialModule(slot);
        ASSERT_NE(module, nullptr) << slot;
        EXPECT_STREQ(module->GetKind(), kinds[slot]);
        EXPECT_STREQ(module->GetAPIName(), "Dummy");
        EXPECT_EQ(module->GetOwner(), nullptr);
        EXPECT_FALSE(module->IsDefault());
        EXPECT_EQ(module->GetGlobalCallback(), nullptr);
        EXPECT_THAT(GetModulesOfKind(kinds[slot]), ElementsAre(module));
    }
    EXPECT_EQ(GetSocialModule(SlotUnused), nullptr);
    EXPECT_NE(GetIdentityModule(), nullptr);
    EXPECT_NE(GetSocialOverlaysModule(), nullptr);
    EXPECT_NE(GetAchievementsModule(), nullptr);
    EXPECT_NE(GetAnalyticsModule(), nullptr);
    EXPECT_NE(GetCloudModule(), nullptr);
    // Five modules, one Dummy per used slot.
    EXPECT_EQ(GetAllSocialModules().size(), 5u);
    // With no API loaded, the update pump returns 0.
    EXPECT_EQ(UpdateSocialAPIs(), 0);
    SocialManager manager;
    // A manager made now reports an empty user name.
    EXPECT_EQ(manager.GetUserName(), "");
}

// Each API named in the file but not registered raises a warning in file order and adds no module.
TEST_F(SocialConfig, UnregisteredAPIsWarnAndChangeNothing) {
    LoadSocials(ScrambledSocials("unknown.json"));
    EXPECT_THAT(Warnings(), ElementsAre("Could not find social API `Storefront`", "Could not find social API `Chatter`"));
    EXPECT_FALSE(IsAPILoaded("Storefront"));
    EXPECT_EQ(GetAllSocialModules().size(), 5u);
    EXPECT_STREQ(GetIdentityModule()->GetAPIName(), "Dummy");
}

// The three warnings come in this order: an API that could not be created, a module that could not
// be created, and a module of a kind the game does not handle. That last module is still listed by
// kind below.
TEST_F(SocialConfig, RegisteredAPIsMakeTheirModulesAndFillTheSlotsTheyOffer) {
    LoadSocials(ScrambledSocials("apis.json"));
    EXPECT_THAT(Warnings(),
                ElementsAre("Could not create social API `Broken`", "Could not create social module `Identity`",
                            "This social module (Leaderboards) is not currently handled by the game (Reports API Alpha)"));
    // The APIs are configured in load order, and of them only Beta connects at start.
    ConnectSocialAPIsAtStart();
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.Configure object", "Beta.Configure object", "Gamma.Configure object",
                                           "Beta.Connect"));
    SocialAPI* alpha = FindSocialAPI("Alpha");
    ASSERT_NE(alpha, nullptr);
    // Lookup by name is exact, and an API that failed to be created is not registered.
    EXPECT_EQ(FindSocialAPI("alpha"), nullptr) << "names are exact";
    EXPECT_EQ(FindSocialAPI("Broken"), nullptr);

    const auto& overlays = GetModulesOfKind("SocialOverlays");
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_STREQ(overlays[0]->GetAPIName(), "Alpha");
    EXPECT_STREQ(overlays[1]->GetAPIName(), "Beta");
    EXPECT_EQ(overlays[0]->GetOwner(), alpha);
    // The default-flagged module takes its slot; the analytics slot takes the first of its kind.
    EXPECT_EQ(GetSocialModule(SlotSocialOverlays), overlays[0]);
    const auto& analytics = GetModulesOfKind("Analytics");
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(GetSocialModule(SlotAnalytics), analytics[0]);
    EXPECT_EQ(GetModulesOfKind("Leaderboards").size(), 1u);
    // Slots that no loaded API filled keep their Dummy module.
    for (int slot : {SlotIdentity, SlotAchievements, SlotCloud})
        EXPECT_STREQ(GetSocialModule(slot)->GetAPIName(), "Dummy") << slot;

    struct Lookup {
        const char* kind;
        const char* api;
        ISocialModule* expected;
    };
    // An empty API name gives the module in that kind's slot. A named API gives its own module of
    // that kind, or nullptr if it has none. Dummy is matched by name like any other API.
    const Lookup lookups[] = {
        {"SocialOverlays", "", overlays[0]},   {"SocialOverlays", "Beta", overlays[1]},
        {"Analytics", "", analytics[0]},       {"Analytics", "Beta", analytics[1]},
        {"Cloud", "Alpha", nullptr},           {"Cloud", "", GetSocialModule(SlotCloud)},
        {"Cloud", "Dummy", GetSocialModule(SlotCloud)}, {"Missing", "", nullptr},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(FindSocialModule(lookup.kind, lookup.api), lookup.expected) << lookup.kind << "/" << lookup.api;
    // FindModuleOfAPI takes the API first and the kind second, the reverse order of
    // FindSocialModule.
    EXPECT_EQ(FindModuleOfAPI("Beta", "SocialOverlays"), overlays[1]);

    // updateAnswer is what the fake Alpha answers to an update; with it set to 5, the pump returns
    // 7.
    static_cast<FakeAPI*>(alpha)->updateAnswer = 5;
    EXPECT_EQ(UpdateSocialAPIs(), 7);
    SocialJournal.clear();
    // The engine event reaches every API. Shut-down then disconnects every API and afterwards
    // deletes every one, and each pass runs in load order.
    HandleSocialEngineEvent(AppEventResized);
    ShutdownSocials();
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.Event 6", "Beta.Event 6", "Gamma.Event 6", "Alpha.Disconnect",
                                           "Beta.Disconnect", "Gamma.Disconnect", "Alpha.Deleted", "Beta.Deleted",
                                           "Gamma.Deleted"));
    // After shut-down the slots stay empty rather than being refilled with Dummy modules, and the
    // pump returns 0.
    EXPECT_EQ(GetSocialModule(SlotSocialOverlays), nullptr);
    EXPECT_TRUE(GetAllSocialModules().empty());
    EXPECT_EQ(UpdateSocialAPIs(), 0);
}

TEST_F(SocialConfig, ScriptsConnectAndDisconnectAPIsByName) {
    LoadSocials(ScrambledSocials("apis.json"));
    SocialJournal.clear();
    Target target;
    // StartConnectingAPI returns false only for an unknown name. A second call on a connected API
    // returns true without connecting again, and a null target connects without a callback.
    EXPECT_FALSE(StartConnectingAPI("Nope", &target));
    EXPECT_TRUE(StartConnectingAPI("Alpha", &target));
    EXPECT_TRUE(StartConnectingAPI("Alpha", &target)) << "already connected";
    EXPECT_TRUE(StartConnectingAPI("Gamma", nullptr));
    EXPECT_TRUE(IsAPIConnected("Alpha"));
    EXPECT_FALSE(IsAPIConnected("Nope"));
    EXPECT_TRUE(IsAPILoaded("Gamma"));
    // DisconnectAPI returns false only for an unknown name; an API that is not connected returns
    // true with nothing journaled.
    EXPECT_FALSE(DisconnectAPI("Nope"));
    EXPECT_TRUE(DisconnectAPI("Alpha"));
    EXPECT_TRUE(DisconnectAPI("Alpha")) << "not connected: nothing to do";
    EXPECT_FALSE(IsAPIConnected("Alpha"));
    EXPECT_THAT(SocialJournal, ElementsAre("Alpha.Connect with callback", "Gamma.Connect", "Alpha.Disconnect"));
    // The connect callback queued its success with the API name as the value.
    EXPECT_THAT(target.Queue(), ElementsAre("ConnectedSuccess:Alpha"));
}

// Each malformed document must raise exactly one fatal that names the parse error and its byte
// offset. The fatal also quotes at most 32 stored bytes starting at that offset, and afterwards
// the defaults remain in place.
TEST_F(SocialConfig, MalformedFilesAreFatalWithTheErrorItsOffsetAndABoundedStoredExcerpt) {
    struct Case {
        std::string stored;
        const char* error;
        size_t offset;
    };
    const Case cases[] = {
        {Scramble(""), "kParseErrorDocumentEmpty", 0},
        {Scramble("  \n"), "kParseErrorDocumentEmpty", 3},
        {Scramble("{} {}"), "kParseErrorDocumentRootNotSingular", 3},
        {Scramble("{\"a\":nul}"), "kParseErrorValueInvalid", 8},
        {Scramble("{1:2}"), "kParseErrorObjectMissName", 1},
        {Scramble("{\"a\" 1}"), "kParseErrorObjectMissColon", 5},
        {Scramble("{\"a\":1 \"b\":2}"), "kParseErrorObjectMissCommaOrCurlyBracket", 7},
        {Scramble("{\"a\":[1 2]}"), "kParseErrorArrayMissCommaOrSquareBracket", 8},
        {Scramble("{\"a\":\"\\u12x4\"}"), "kParseErrorStringUnicodeEscapeInvalidHex", 6},
        {Scramble("{\"a\":\"\\ud800x\"}"), "kParseErrorStringUnicodeSurrogateInvalid", 6},
        {Scramble("{\"a\":\"\\q\"}"), "kParseErrorStringEscapeInvalid", 6},
        {Scramble("{\"Alpha\":{\"Modules\":\"unfinished"), "kParseErrorStringMissQuotationMark", 31},
        {Scramble("{\"a\":1.}"), "kParseErrorNumberMissFraction", 7},
        {Scramble("{\"a\":1e}"), "kParseErrorNumberMissExponent", 7},
        {Scramble("{\"a\":1e999}"), "kParseErrorNumberTooBig", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        FatalCapture capture;
        LoadSocials(c.stored);
        const std::vector<std::string> texts = capture.Texts();
        ASSERT_EQ(texts.size(), 1u);
        const std::string prefix =
            FormatPrintf("Error parsing json file. Error %s at %llu starting `", c.error, (unsigned long long)c.offset);
        EXPECT_EQ(texts[0].rfind(prefix, 0), 0u) << texts[0];
        // The excerpt is the stored bytes from the offset, never the descrambled text, each stored
        // byte outside printable ASCII written as \xHH.
        std::string excerpt;
        // Writing every byte as \xHH relies on each scrambled byte lying outside printable ASCII.
        // An offset at the end of the stored bytes gives an empty excerpt.
        for (size_t i = c.offset; i < c.stored.size() && i < c.offset + 32; ++i)
            excerpt += FormatPrintf("\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(c.stored[i])));
        EXPECT_EQ(texts[0], prefix + excerpt + "`");
        // The game goes on with the defaults when the report returns.
        EXPECT_STREQ(GetIdentityModule()->GetAPIName(), "Dummy");
    }
    // ParseErrorName gives "<<unknown>>" for a code that has no name.
    EXPECT_STREQ(ParseErrorName(12), "<<unknown>>");
    EXPECT_STREQ(ParseErrorName(18), "<<unknown>>");
    EXPECT_STREQ(ParseErrorName(16), "kParseErrorTermination");
}

// Unscrambled JSON of any shape, with or without a byte-order mark, must fail at offset 0, so a
// plain file is never read as configuration.
TEST_F(SocialConfig, PlainTextNeverPassesForAScrambledFile) {
    const std::string long_text = "{\"Alpha\": {\"Modules\": {\"SocialOverlays\": {\"default\": true}}}}";
    const std::string plain[] = {"{}", "{}\n", "  {\"Alpha\": {}}", "\xEF\xBB\xBF{}", "[]", "\"text\"", "0", long_text};
    for (const std::string& text : plain) {
        SCOPED_TRACE(text);
        FatalCapture capture;
        LoadSocials(text);
        ASSERT_EQ(capture.Texts().size(), 1u);
        EXPECT_THAT(capture.Texts()[0], ::testing::MatchesRegex("Error parsing json file\\. Error kParseError[A-Za-z]+ at 0 starting `.*`"));
    }
    // A plain excerpt is quoted as stored and bounded.
    FatalCapture capture;
    LoadSocials(long_text);
    // long_text is longer than 32 characters, so the excerpt is cut to its first 32 and shown
    // without escapes.
    EXPECT_EQ(capture.Texts().at(0), "Error parsing json file. Error kParseErrorValueInvalid at 0 starting `" +
                                         long_text.substr(0, 32) + "`");
}

// A root that is not an object warns and leaves the defaults. An API whose entry or Modules member
// is not an object still loads but adds no module. None of these cases is fatal.
TEST_F(SocialConfig, ANonObjectDocumentOrModulesMemberConfiguresNothing) {
    LoadSocials(Scramble("[1, 2]"));
    EXPECT_THAT(Warnings(), ElementsAre("The social configuration is not a JSON object; no social API is configured"));
    EXPECT_EQ(GetAllSocialModules().size(), 5u);
    LoadSocials(Scramble("{\"Alpha\": 3, \"Beta\": {\"Modules\": [1]}}"));
    EXPECT_TRUE(IsAPILoaded("Alpha"));
    EXPECT_TRUE(IsAPILoaded("Beta"));
    EXPECT_EQ(GetAllSocialModules().size(), 5u);
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(SocialConfig, TheKeySettingReadsTheFileAndRefusesKeysThatCouldPassPlainText) {
    const std::string key = "8899aabbccddeeff8899aabbccddeeff";
    std::string stored = "{\"Gamma\": {}}";
    // The plain text is scrambled in place with the parsed key, which must be usable for the
    // dereference to be valid.
    ScrambleSocials(stored, *ParseSocialsKey(key));
    // A game sets its key in "data/config.lua".
    TemporaryFolder folder;
    WriteFile(folder / "config.lua", "Config = { cvSocialsKey = '" + key + "' }\n");
    // Running the script sets cvSocialsKey, which LoadSocials then uses to read stored.
    RunConfigScript(folder / "config.lua");
    EXPECT_EQ(cvSocialsKey.Get(), key);
    LoadSocials(stored);
    // Restores the built-in key so later tests read files scrambled with it.
    cvSocialsKey.Set(cvSocialsKey.GetDefault());
    EXPECT_TRUE(fatal.Texts().empty());
    EXPECT_TRUE(IsAPILoaded("Gamma"));

    struct KeyCase {
        const char* text;
        bool usable;
    };
    // A usable key is exactly 32 hex digits, in either case. The refused cases are a low key byte,
    // 31 digits, 34 digits, a non-hex digit, and an empty string.
    const KeyCase keys[] = {
        {"8899aabbccddeeff8899aabbccddeeff", true}, {"8899AABBCCDDEEFF8899AABBCCDDEEFF", true},
        {"8899aabbccddeeff8899aabbccddee7f", false}, // one byte below 80 lets plain text through
        {"8899aabbccddeeff8899aabbccddeef", false},  {"8899aabbccddeeff8899aabbccddeeffaa", false},
        {"8899aabbccddeeff8899aabbccddeefg", false}, {"", false},
    };
    for (const KeyCase& k : keys)
        EXPECT_EQ(ParseSocialsKey(k.text).has_value(), k.usable) << k.text;
    // An unusable setting warns and falls back to the built-in key.
    cvSocialsKey.Set("00");
    // The file was scrambled with the built-in key, so it still loads without a fatal despite the
    // bad setting.
    LoadSocials(ScrambledSocials("empty.json"));
    cvSocialsKey.Set(cvSocialsKey.GetDefault());
    EXPECT_TRUE(fatal.Texts().empty());
    EXPECT_THAT(Warnings(), Contains(HasSubstr("cvSocialsKey must be 32 hex digits")));
}

// With no API loaded, every request through a Dummy module returns false. Given a script callback,
// each request queues its failure on the target, except ShowOverlay, which queues nothing.
TEST_F(SocialConfig, DefaultModulesAnswerEmptyAndReportEveryRequestAsFailed) {
    LoadSocials(ScrambledSocials("empty.json"));
    IIdentityModule& identity = *GetIdentityModule();
    EXPECT_EQ(identity.GetUserName(), "");
    EXPECT_FALSE(identity.IsSingleProfile());
    EXPECT_EQ(identity.GetUserID(), 0u);
    EXPECT_FALSE(identity.IsUserLoggedOn());
    EXPECT_FALSE(identity.ShowLoginScreen());
    EXPECT_FALSE(identity.LogoutUser());
    EXPECT_EQ(identity.GetUserLanguages(), GetPreferredUILanguages());

    ISocialOverlaysModule& overlays = *GetSocialOverlaysModule();
    IAchievementsModule& achievements = *GetAchievementsModule();
    ICloudModule& cloud = *GetCloudModule();
    struct Request {
        const char* name;
        std::function<bool(ISocialCallback*)> run;
        std::vector<std::string> queued; // on the target, with a callback
    };
    const Request requests[] = {
        {"ShowOverlay", [&](ISocialCallback* c) { return overlays.ShowOverlay(SocialOverlayPage::Friends, c); }, {}},
        {"ShowInterstitial", [&](ISocialCallback* c) { return overlays.ShowInterstitial("ad", c); },
         {"InterstitialShownFailure:ad"}},
        {"CacheInterstitial", [&](ISocialCallback* c) { return overlays.CacheInterstitial("ad", c); },
         {"IterstatialCachedFailure"}},
        {"Update", [&](ISocialCallback* c) { return achievements.Update(c); }, {"AchievementsUpdateFailure"}},
        {"Store", [&](ISocialCallback* c) { return achievements.Store(c); }, {"AchievementsStoreFailure"}},
        {"Retrieve", [&](ISocialCallback* c) { return achievements.Retrieve(c); }, {"AchievementsRetrieveFailure"}},
        {"Unlock", [&](ISocialCallback* c) { return achievements.Unlock(7, c); }, {"AchievementAchievedFailure"}},
        {"Reset", [&](ISocialCallback* c) { return achievements.Reset(7, c); }, {"AchievementResetFailure"}},
        {"ResetAll", [&](ISocialCallback* c) { return achievements.ResetAll(c); }, {"AchievementsResetFailure"}},
        {"Share", [&](ISocialCallback* c) { return achievements.Share(7, "a", "b", "c", "d", "e", c); },
         {"AchievementShareFailure"}},
        {"Upload", [&](ISocialCallback* c) { return cloud.Upload(0, "save", c); }, {"CloudUploadFailure"}},
        {"Download", [&](ISocialCallback* c) { return cloud.Download(0, "save", c); }, {"CloudDownloadFailure"}},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.name);
        // Without a callback the request still fails.
        EXPECT_FALSE(request.run(nullptr));
        Target target;
        ScriptCallback callback(&target);
        // Settle(false) frees the slot of the refused request, so the count stays at the baseline.
        EXPECT_FALSE(callback.Settle(request.run(callback.Get())));
        EXPECT_EQ(target.Queue(), request.queued);
        EXPECT_EQ(SocialProxiesInUse(), proxiesInUse) << "a failed request keeps no slot";
    }
    // GetInfo returns false and leaves its output parameters unchanged.
    std::string name = "kept", description = "kept";
    bool hidden = true;
    EXPECT_FALSE(achievements.GetInfo(7, name, description, hidden));
    EXPECT_EQ(name + description, "keptkept");
    EXPECT_TRUE(hidden);
    EXPECT_EQ(achievements.GetHandle("First"), 0u);
    EXPECT_FALSE(achievements.SetProgress(7, 1, 2, true));
    EXPECT_FALSE(overlays.IsPageAvailable(SocialOverlayPage::All));
    EXPECT_FALSE(overlays.HasCachedInterstitial("ad"));
    EXPECT_FALSE(cloud.IsAvailable());
}

} // namespace

} // namespace ZYL::Testing

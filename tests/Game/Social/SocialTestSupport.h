// Test support for the social layer: the scrambled fixture files, a fake social API (the seam
// real services plug into) with an identity module that answers from its configuration and
// overlay and analytics modules that record what they are asked, and a test base that registers
// the fakes and leaves the registry and the pool as it found them.
#pragma once

#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Game/Social/SocialScrambling.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ZYL::Testing {

// What the fakes were asked, in order: "Alpha.ShowInterstitial ad", "Beta.TrackEvent e a=1", ...
inline std::vector<std::string> SocialJournal;

// A fixture file of tests/fixtures/socials as the build scrambled it.
inline std::string ScrambledSocials(const std::string& name) {
    const char* binary = std::getenv("ZYL_BINARY_DIR");
    return ReadFile(std::string(binary ? binary : ".") + "/fixtures/socials/" + name);
}

// Plain text scrambled with the built-in key, for malformed inputs the tool refuses to scramble.
inline std::string Scramble(std::string text) {
    // The text is taken by value, so scrambling it in place changes only the copy that is
    // returned. The parsed built-in key is dereferenced without a check.
    Social::ScrambleSocials(text, *Social::ParseSocialsKey(cvSocialsKey.GetDefault()));
    return text;
}

inline void LoadSocials(const std::string& stored) {
    // The size is passed explicitly, so the stored bytes may contain zero bytes and still reach
    // the loader whole.
    Social::LoadSocialConfig(stored.data(), stored.size());
}

// Serves both the "SocialOverlays" and the "Leaderboards" kinds that FakeAPI::CreateModule asks
// for. Every call adds "api.call argument" to SocialJournal and returns `answer`, so a test
// controls all replies with one flag.
class FakeOverlays final : public Social::ISocialOverlaysModule {
public:
    explicit FakeOverlays(std::string api) : api(std::move(api)) {}
    const char* GetAPIName() const override { return api.c_str(); }
    bool IsPageAvailable(int32_t page) override { return Note("IsPageAvailable " + std::to_string(page)); }
    // The callback is neither stored nor called; only ShowInterstitial keeps or calls its
    // callback.
    bool ShowOverlay(int32_t page, Social::ISocialCallback*) override {
        return Note("ShowOverlay " + std::to_string(page));
    }
    bool IsWebsiteOverlayAvailable() override { return Note("IsWebsiteOverlayAvailable"); }
    bool ShowWebsite(const char* address) override { return Note(std::string("ShowWebsite ") + address); }
    bool ShowInterstitial(const char* name, Social::ISocialCallback* callback) override {
        // This is overwritten on every call, with null when no callback is given, so it holds the
        // callback of the latest ShowInterstitial only.
        lastCallback = callback;
        // The callback runs before Note, so anything it writes to SocialJournal comes before the
        // "ShowInterstitial name" line.
        if (callback && reportSuccess) callback->OnSuccess("InterstitialShown", Social::SocialResponse::FromString(name));
        return Note(std::string("ShowInterstitial ") + name);
    }
    bool CacheInterstitial(const char* name, Social::ISocialCallback*) override {
        return Note(std::string("CacheInterstitial ") + name);
    }
    bool HasCachedInterstitial(const char* name) override { return Note(std::string("HasCachedInterstitial ") + name); }

    // Every question is answered with this.
    bool answer = false;
    // ShowInterstitial reports success to its callback before answering.
    bool reportSuccess = false;
    // Never called or deleted here; tests read it to fire the callback themselves later.
    Social::ISocialCallback* lastCallback = nullptr;

private:
    // Journals the call, then returns the shared `answer`, which is why every query method returns
    // the same value.
    bool Note(const std::string& call) {
        SocialJournal.push_back(api + "." + call);
        return answer;
    }
    std::string api;
};

// Records the calls only; its methods return nothing, so the journal is the only trace they leave.
class RecordingAnalytics final : public Social::IAnalyticsModule {
public:
    explicit RecordingAnalytics(std::string api) : api(std::move(api)) {}
    void TrackEvent(const char* name, const Social::SocialParameters& parameters) override {
        Note("TrackEvent", name, parameters);
    }
    void StartTimedEvent(const char* name, const Social::SocialParameters& parameters) override {
        Note("StartTimedEvent", name, parameters);
    }
    void EndTimedEvent(const char* name, const Social::SocialParameters& parameters) override {
        Note("EndTimedEvent", name, parameters);
    }
    void TrackError(const char* kind, const char* text) override {
        // Unlike the other three methods, error reports carry no parameters: TrackError("net",
        // "down") on Beta journals "Beta.TrackError net down".
        SocialJournal.push_back(api + ".TrackError " + kind + " " + text);
    }

private:
    // Builds one line per call, with the parameters appended in the container's iteration order:
    // TrackEvent("e", {a: "1"}) on Beta gives "Beta.TrackEvent e a=1".
    void Note(const char* call, const char* name, const Social::SocialParameters& parameters) {
        std::string line = api + "." + call + " " + name;
        for (const auto& [key, value] : parameters)
            line += " " + key + "=" + value;
        SocialJournal.push_back(line);
    }
    std::string api;
};

// Answers from its configuration value: { "Languages": [...], "UserName": "...", "UserID": n,
// "LoggedOn": bool, "SingleProfile": bool }; missing members answer empty or false.
class FakeIdentity final : public Social::IIdentityModule {
public:
    // Reads the configuration once, here; later calls answer from the copied fields and never look
    // at the JSON again.
    explicit FakeIdentity(const rapidjson::Value& configuration) {
        auto text = [&](const char* name) {
            const auto found = configuration.FindMember(name);
            // A member that is present but not a string, such as "UserName": 5, answers with an
            // empty string.
            return found != configuration.MemberEnd() && found->value.IsString() ? std::string(found->value.GetString())
                                                                                 : std::string();
        };
        auto flag = [&](const char* name) {
            const auto found = configuration.FindMember(name);
            // IsTrue accepts only the JSON literal true, so the string "true" or the number 1
            // reads as false.
            return found != configuration.MemberEnd() && found->value.IsTrue();
        };
        userName = text("UserName");
        loggedOn = flag("LoggedOn");
        singleProfile = flag("SingleProfile");
        const auto id = configuration.FindMember("UserID");
        // IsUint64 rejects negative and non-integer numbers, so these leave the ID at 0.
        if (id != configuration.MemberEnd() && id->value.IsUint64()) userID = id->value.GetUint64();
        const auto languages = configuration.FindMember("Languages");
        if (languages != configuration.MemberEnd() && languages->value.IsArray())
            for (const auto& language : languages->value.GetArray())
                if (language.IsString()) userLanguages.emplace_back(language.GetString());
    }
    std::string GetUserName() override { return userName; }
    bool IsSingleProfile() override { return singleProfile; }
    uint64_t GetUserID() override { return userID; }
    bool IsUserLoggedOn() override { return loggedOn; }
    // Always succeeds and logs the user on; the journal line uses the base class's API name, since
    // this fake does not override GetAPIName.
    bool ShowLoginScreen() override {
        SocialJournal.push_back(std::string(GetAPIName()) + ".ShowLoginScreen");
        loggedOn = true;
        return true;
    }
    bool LogoutUser() override {
        // Returns whether someone was logged on, so a second logout answers false. Unlike
        // ShowLoginScreen, it writes nothing to the journal.
        const bool was = loggedOn;
        loggedOn = false;
        return was;
    }
    std::vector<std::string> GetUserLanguages() override { return userLanguages; }

private:
    std::string userName;
    uint64_t userID = 0;
    bool loggedOn = false;
    bool singleProfile = false;
    std::vector<std::string> userLanguages;
};

class FakeAPI final : public Social::SocialAPI {
public:
    explicit FakeAPI(std::string name) : name(std::move(name)) {}
    // Lets tests see in SocialJournal when the registry or shutdown deletes an API, and in what
    // order.
    ~FakeAPI() override { SocialJournal.push_back(name + ".Deleted"); }
    const char* GetName() const override { return name.c_str(); }
    bool Connect(Social::ISocialCallback* callback) override {
        SocialJournal.push_back(name + ".Connect" + (callback ? " with callback" : ""));
        // With connectOnPump set, Connect reports success but stays disconnected. It parks the
        // callback until the next Update, and a second Connect before then replaces the parked
        // callback.
        if (connectOnPump) {
            connecting = true;
            pending = callback;
            return true;
        }
        connected = true;
        // Without connectOnPump, the success callback runs synchronously, inside Connect.
        if (callback) callback->OnSuccess("Connected", Social::SocialResponse::FromString(name));
        return true;
    }
    void Disconnect() override {
        SocialJournal.push_back(name + ".Disconnect");
        connected = false;
    }
    bool IsConnected() const override { return connected; }
    // Finishes a deferred connect exactly once. Returns updateAnswer on every call, whether or not
    // a connect was pending.
    int Update() override {
        if (connecting) {
            connecting = false;
            connected = true;
            // Clearing `pending` before the callback runs means a callback that re-enters Update
            // cannot be fired a second time.
            Social::ISocialCallback* callback = std::exchange(pending, nullptr);
            if (callback) callback->OnSuccess("Connected", Social::SocialResponse::FromString(name));
        }
        return updateAnswer;
    }
    // An unknown kind, or "Identity" with a configuration that is not an object, yields null.
    // Other modules are allocated with new and returned to the caller.
    Social::ISocialModule* CreateModule(const rapidjson::Value& configuration, const char* kind) override {
        Social::ISocialModule* module = nullptr;
        const std::string wanted = kind;
        if (wanted == "SocialOverlays" || wanted == "Leaderboards")
            module = new FakeOverlays(name);
        else if (wanted == "Analytics")
            module = new RecordingAnalytics(name);
        else if (wanted == "Identity" && configuration.IsObject())
            module = new FakeIdentity(configuration);
        // The IsObject check comes first because rapidjson's HasMember and operator[] require an
        // object. A "default" member that is not true calls SetDefault(false).
        if (module && configuration.IsObject() && configuration.HasMember("default"))
            module->SetDefault(configuration["default"].IsTrue());
        return module;
    }
    void HandleEngineEvent(AppEvent event) override {
        SocialJournal.push_back(name + ".Event " + std::to_string(event));
    }

    // The value every Update returns; it defaults to 1.
    int updateAnswer = 1;
    bool connected = false;
    // Connects in the next pump, as a real service answers later, instead of at once.
    bool connectOnPump = false;

private:
    std::string name;
    bool connecting = false;
    Social::ISocialCallback* pending = nullptr;
};

// The registry entry of a fake API of that name; "ConnectOnPump": true in its configuration
// makes it connect in the pump.
inline Social::SocialAPIFactory FakeAPIEntry(const std::string& name) {
    // Configure casts to FakeAPI, so it must only be given APIs made by this entry's Create.
    Social::SocialAPIFactory entry;
    entry.Create = [name]() -> Social::SocialAPI* { return new FakeAPI(name); };
    entry.Configure = [](Social::SocialAPI* api, const rapidjson::Value& configuration) {
        // A configuration that is not an object, or that lacks "ConnectOnPump", leaves
        // connectOnPump unchanged. A member that is present but not true sets it to false.
        if (!configuration.IsObject()) return;
        const auto found = configuration.FindMember("ConnectOnPump");
        if (found != configuration.MemberEnd()) static_cast<FakeAPI*>(api)->connectOnPump = found->value.IsTrue();
    };
    return entry;
}

// Registers Alpha, Beta and Gamma (fake APIs; Beta connects at start) and Broken (never made).
class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is global, so it is cleared first; otherwise lines from earlier tests would
        // leak into this one.
        SocialJournal.clear();
        // Taken before any social call, so that TearDown can require the pool to be back at this
        // count.
        proxiesInUse = Social::SocialProxiesInUse();
        auto& registry = Social::SocialAPIRegistry();
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            registry[name].Create = [name]() -> Social::SocialAPI* {
                auto* api = new FakeAPI(name);
                // Only Beta gets ConnectAtStart; Alpha and Gamma wait to be connected by the test.
                api->ConnectAtStart = std::string(name) == "Beta";
                return api;
            };
            // Applies no settings; it only journals "Name.Configure object" or "Name.Configure
            // other", according to the value's type.
            registry[name].Configure = [](Social::SocialAPI* api, const rapidjson::Value& value) {
                SocialJournal.push_back(std::string(api->GetName()) + ".Configure " +
                                        (value.IsObject() ? "object" : "other"));
            };
        }
        // Broken's factory returns null, and no Configure is set for it here.
        registry["Broken"].Create = [] { return static_cast<Social::SocialAPI*>(nullptr); };
    }
    void TearDown() override {
        // Shutdown runs while the factories are still registered, so the APIs' ".Deleted" lines
        // are journaled before the registry is emptied for the next test.
        Social::ShutdownSocials();
        Social::SocialAPIRegistry().clear();
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse) << "a test kept pool slots";
    }

    // The captured Warn-level lines, in the order they were logged; other levels are dropped.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> warnings;
        for (const CapturedLine& line : log.Lines())
            if (line.level == LogLevel::Warn) warnings.push_back(line.text);
        return warnings;
    }

    LogCapture log;
    FatalCapture fatal;
    uint32_t proxiesInUse = 0;
};

// A scriptable whose queue the tests read.
class Target final : public Scriptable {
public:
    // A fixed path and the plain scriptable tag, so events addressed to "/Target" can be queued
    // here.
    String GetPath() const override { return "/Target"; }
    uint32_t GetTypeTag() const override { return TAG_SCRIPTABLE; }

    // The queued events as "Name" or "Name:text of the argument".
    std::vector<std::string> Queue() const {
        std::vector<std::string> events;
        // Reads the queue in place and does not consume it, so calling Queue twice gives the same
        // list.
        for (size_t i = 0; i < GetQueuedEventCount(); ++i) {
            const EventCall& call = GetQueuedEvent(i);
            const Property& argument = call.Argument;
            std::string text = call.EventName;
            if (argument.GetType() == PROPERTY_STRING)
                text += ":" + argument.GetString();
            else if (argument.GetType() == PROPERTY_NUMBER)
                text += ":" + FormatPrintf("%.17g", argument.GetNumber());
            else if (argument.GetType() == PROPERTY_BOOL)
                text += argument.GetBool() ? ":true" : ":false";
            // Arguments of any other type add no suffix, so they appear as the bare event name.
            events.push_back(text);
        }
        return events;
    }
};

} // namespace ZYL::Testing

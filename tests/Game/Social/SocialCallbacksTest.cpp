// Responses, the three proxies and the proxy pool.
#include "SocialTestSupport.h"

#include "Engine/Scene/Model/GameServices.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace ZYL::Testing {

namespace {

using Social::CallbackSocialProxy;
using Social::GlobalSocialProxy;
using Social::ScriptableSocialProxy;
using Social::SocialResponse;
using ::testing::ElementsAre;

// The last link of a chain: writes what reaches it into the journal.
class RecordingCallback final : public Social::ISocialCallback {
public:
    // Success and failure are journaled with the response kind as an integer and then its text, so
    // a number response with no text ends in a space.
    void OnSuccess(const char* event, const SocialResponse& r) override { Note("Success", event, r); }
    void OnFailure(const char* event, const SocialResponse& r) override { Note("Failure", event, r); }
    void OnProgress(const char* event, double value) override {
        // Progress is printed with %g, so 0.25 shows as "0.25" and 2 shows as "2".
        SocialJournal.push_back(std::string("next.Progress ") + event + " " + FormatPrintf("%g", value));
    }
    // Returns itself rather than a copy, so any clone journals into this same object.
    ISocialCallback* Clone() override { return this; }

private:
    // Every entry starts with "next.", which tells these lines apart from the "global" and
    // "function" lines other tests write.
    static void Note(const char* what, const char* event, const SocialResponse& r) {
        SocialJournal.push_back(std::string("next.") + what + " " + event + " " + std::to_string(r.kind) + " " + r.text);
    }
};

// The game's global events as the proxy raises them.
class GlobalEvents final : public IGameServices {
public:
    // Registration and bytecode are stubs; only CallGlobalEvent is used here.
    void RegisterGlobalEvent(Symbol, Scriptable*) override {}
    BytecodeBlock GetBytecodeBlock() const override { return {}; }
    // A non-string argument is journaled as "?", so an expected "3" shows the proxy passed the
    // string response on as it was.
    void CallGlobalEvent(const char* name, const Property& arg) override {
        SocialJournal.push_back(std::string("global ") + name + " " +
                                (arg.GetType() == PROPERTY_STRING ? arg.GetString() : "?"));
    }
};

// The SocialTest fixture supplies the journal, the fatal capture, and proxiesInUse, which the
// tests below use as the baseline pool count.
class SocialCallbacks : public SocialTest {};

// Numbers come out as doubles, so large integers round. 2^63 is exact, while 2^64−1 rounds up to
// 18446744073709551616.
TEST_F(SocialCallbacks, ResponsesBecomeProperties) {
    struct Case {
        SocialResponse response;
        uint32_t type;
        std::string expected; // number as %.1f, text, or bool
    };
    // A kind that no factory makes converts to a null property, the same as a default response.
    SocialResponse unknown;
    unknown.kind = 7;
    unknown.text = "ignored";
    const Case cases[] = {
        {SocialResponse::FromInteger(uint64_t{1} << 63), PROPERTY_NUMBER, "9223372036854775808.0"},
        {SocialResponse::FromInteger(~uint64_t{0}), PROPERTY_NUMBER, "18446744073709551616.0"},
        {SocialResponse::FromDouble(-2.5), PROPERTY_NUMBER, "-2.5"},
        {SocialResponse::FromString("hello"), PROPERTY_STRING, "hello"},
        {SocialResponse::FromBool(true), PROPERTY_BOOL, "true"},
        {SocialResponse::FromBool(false), PROPERTY_BOOL, "false"},
        {SocialResponse(), PROPERTY_NULL, ""},
        {unknown, PROPERTY_NULL, ""},
    };
    for (const Case& c : cases) {
        const Property property = c.response.ToProperty();
        ASSERT_EQ(property.GetType(), c.type) << c.expected;
        std::string text;
        if (c.type == PROPERTY_NUMBER) text = FormatPrintf("%.1f", property.GetNumber());
        if (c.type == PROPERTY_STRING) text = property.GetString();
        if (c.type == PROPERTY_BOOL) text = property.GetBool() ? "true" : "false";
        EXPECT_EQ(text, c.expected);
    }
    // The bool lives in the value's first byte.
    unsigned char first = 0;
    const SocialResponse yes = SocialResponse::FromBool(true);
    // Copying a single byte avoids assuming which type value is declared as.
    std::memcpy(&first, &yes.value, 1);
    EXPECT_EQ(first, 1);
}

// Each case sends one report through a fresh proxy and then checks three things. First, the line
// queued on the target: event name, outcome and an optional ":value". Second, the line passed to
// next. Third, whether the proxy still holds its slot.
TEST_F(SocialCallbacks, ScriptProxiesQueueOnTheirTargetPassOnAndGiveTheirSlotBack) {
    struct Case {
        const char* name;
        void (*report)(Social::ISocialCallback&);
        std::vector<std::string> queued;
        std::vector<std::string> passed;
        // Only progress is expected to keep the slot; a success or failure report frees it.
        bool keepsSlot;
    };
    const Case cases[] = {
        {"success", [](Social::ISocialCallback& c) { c.OnSuccess("AchievementsUpdate", SocialResponse::FromDouble(3)); },
         {"AchievementsUpdateSuccess:3"}, {"next.Success AchievementsUpdate 1 "}, false},
        {"failure with text",
         [](Social::ISocialCallback& c) { c.OnFailure("InterstitialShown", SocialResponse::FromString("ad")); },
         {"InterstitialShownFailure:ad"}, {"next.Failure InterstitialShown 2 ad"}, false},
        {"failure with none", [](Social::ISocialCallback& c) { c.OnFailure("CloudUpload", SocialResponse()); },
         {"CloudUploadFailure"}, {"next.Failure CloudUpload 4 "}, false},
        {"progress", [](Social::ISocialCallback& c) { c.OnProgress("CloudDownload", 0.25); },
         {"CloudDownloadProgress:0.25"}, {"next.Progress CloudDownload 0.25"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocialJournal.clear();
        Target target;
        RecordingCallback next;
        // A freshly allocated slot has neither a target nor a next callback.
        ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->GetTarget(), nullptr);
        EXPECT_EQ(proxy->GetNext(), nullptr);
        proxy->SetTarget(&target);
        proxy->SetNext(&next);
        c.report(*proxy);
        EXPECT_EQ(target.Queue(), c.queued);
        EXPECT_EQ(SocialJournal, c.passed);
        EXPECT_EQ(proxy->IsInUse(), c.keepsSlot);
        // The pool count is one above the baseline only while the slot is kept.
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse + (c.keepsSlot ? 1 : 0));
        // A report after the slot went back belongs to nobody.
        if (!c.keepsSlot) {
            // A report sent after the slot was freed must not queue on the old target.
            proxy->OnFailure("Late", SocialResponse());
            EXPECT_EQ(target.Queue(), c.queued);
        }
        // Frees the slot kept by progress. In the other cases the slot is already free, so this
        // call also shows that a second release leaves the count alone.
        Social::ReleaseSocialProxy(proxy);
    }
}

// A next callback that runs a probe when an outcome reaches it.
class ProbingCallback final : public Social::ISocialCallback {
public:
    // Runs the probe on success or failure; progress does nothing.
    explicit ProbingCallback(std::function<void()> probe) : probe(std::move(probe)) {}
    void OnSuccess(const char*, const SocialResponse&) override { probe(); }
    void OnFailure(const char*, const SocialResponse&) override { probe(); }
    void OnProgress(const char*, double) override {}
    ISocialCallback* Clone() override { return this; }

private:
    std::function<void()> probe;
};

// While next runs, the proxy must still hold its slot and target. Because of that, a request
// started from inside next cannot get the same slot.
TEST_F(SocialCallbacks, AScriptProxyKeepsItsSlotUntilTheNextCallbackHasRun) {
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "failure");
        Target target;
        ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
        ASSERT_NE(proxy, nullptr);
        bool heldDuringNext = false;
        ScriptableSocialProxy* startedMeanwhile = nullptr;
        ProbingCallback next([&] {
            // Captured by reference, so this reads the proxy's state at the moment next runs.
            heldDuringNext = proxy->IsInUse() && proxy->GetTarget() == &target;
            // A request the next callback starts takes a slot of its own.
            startedMeanwhile = Social::AllocateSocialProxy();
            // An outcome coming back round the chain is not delivered twice.
            proxy->OnSuccess("Again", SocialResponse());
        });
        proxy->SetTarget(&target);
        proxy->SetNext(&next);
        if (success)
            proxy->OnSuccess("Shared", SocialResponse());
        else
            proxy->OnFailure("Shared", SocialResponse());
        EXPECT_TRUE(heldDuringNext);
        EXPECT_NE(startedMeanwhile, proxy);
        // Only the first outcome is queued; the "Again" success sent from inside next is dropped.
        EXPECT_EQ(target.Queue(), std::vector<std::string>{success ? "SharedSuccess" : "SharedFailure"});
        EXPECT_FALSE(proxy->IsInUse());
        // The proxy's own slot is free now. The one extra slot in use is the request started
        // inside next, which is released below.
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse + 1);
        Social::ReleaseSocialProxy(startedMeanwhile);
    }
}

// Here next frees the slot and a new request takes it. The first report must not free that slot
// again afterwards, or the new request would lose it.
TEST_F(SocialCallbacks, ASlotTheNextCallbackPassedOnStaysWithItsNewRequest) {
    Target target, other;
    ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
    ScriptableSocialProxy* reused = nullptr;
    ProbingCallback next([&] {
        // The request gave its slot up meanwhile, and a new request took the same slot.
        Social::ReleaseSocialProxy(proxy);
        reused = Social::AllocateSocialProxy();
        reused->SetTarget(&other);
    });
    proxy->SetTarget(&target);
    proxy->SetNext(&next);
    proxy->OnSuccess("Shared", SocialResponse());
    // The pool hands back the slot it just freed, so reused is the same object as proxy.
    ASSERT_EQ(reused, proxy);
    EXPECT_TRUE(reused->IsInUse());
    EXPECT_EQ(reused->GetTarget(), &other);
    reused->OnFailure("Later", SocialResponse());
    EXPECT_EQ(other.Queue(), std::vector<std::string>{"LaterFailure"});
    // The count is back at the baseline: the reused slot was freed by its own failure report, and
    // the first report freed nothing more.
    EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse);
}

// The target is destroyed before the report arrives; the report queues nothing and still frees the
// slot.
TEST_F(SocialCallbacks, AProxyWhoseTargetIsGoneQueuesNothing) {
    ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
    {
        Target target;
        proxy->SetTarget(&target);
    }
    proxy->OnSuccess("Connected", SocialResponse());
    EXPECT_FALSE(proxy->IsInUse());
}

TEST_F(SocialCallbacks, PoolGrowsByBlocksOfSixtyFourAndReusesFreedSlots) {
    // Fill whatever the first blocks have free, then check the block of the next allocations.
    std::vector<ScriptableSocialProxy*> taken;
    const uint32_t base = Social::SocialProxiesInUse();
    // The number of slots left in the current block. For example, with base 70 and 64 per block,
    // 64 − 70 % 64 = 58. A base that is a multiple of 64 gives a whole block of 64.
    const uint32_t toFill = Social::SocialProxiesPerBlock - base % Social::SocialProxiesPerBlock;
    for (uint32_t i = 0; i < toFill; ++i)
        taken.push_back(Social::AllocateSocialProxy());
    // The block of the last slot filled; the next allocation must open the following block.
    const int lastFullBlock = Social::SocialProxyBlockOf(taken.back());
    ScriptableSocialProxy* spill = Social::AllocateSocialProxy();
    ASSERT_NE(spill, nullptr);
    EXPECT_EQ(Social::SocialProxyBlockOf(spill), lastFullBlock + 1);
    if (base == 0) {
        // 65 outstanding requests: the 65th is the first slot of the second block.
        EXPECT_EQ(Social::SocialProxyBlockOf(taken.front()), 0);
        EXPECT_EQ(lastFullBlock, 0);
        EXPECT_EQ(toFill, 64u);
    }
    // A completed request's slot is the next one handed out.
    ScriptableSocialProxy* freed = taken[10];
    Target target;
    freed->SetTarget(&target);
    freed->OnSuccess("Done", SocialResponse());
    // The freed slot is handed out again at once. It stays in taken and is released with the
    // others at the end.
    EXPECT_EQ(Social::AllocateSocialProxy(), freed);

    // Double releases and foreign pointers leave the count alone.
    const uint32_t inUse = Social::SocialProxiesInUse();
    Social::ReleaseSocialProxy(spill);
    Social::ReleaseSocialProxy(spill);
    ScriptableSocialProxy outside;
    Social::ReleaseSocialProxy(&outside);
    Social::ReleaseSocialProxy(nullptr);
    // Only the first release of spill lowers the count. The second release, a pointer from outside
    // the pool, and nullptr change nothing.
    EXPECT_EQ(Social::SocialProxiesInUse(), inUse - 1);
    // A pointer that lies in no block gives -1.
    EXPECT_EQ(Social::SocialProxyBlockOf(&outside), -1);
    for (ScriptableSocialProxy* proxy : taken)
        Social::ReleaseSocialProxy(proxy);
    // Once every taken slot is released, the count is back to its value before the test.
    EXPECT_EQ(Social::SocialProxiesInUse(), base);
}

// Cloning a script proxy takes a fresh slot that shares the same target and next, and both slots
// must be released. Global and callback proxies return themselves when cloned.
TEST_F(SocialCallbacks, ClonesTakeANewSlotWithTheSameTargetAndNext) {
    Target target;
    RecordingCallback next;
    ScriptableSocialProxy* proxy = Social::AllocateSocialProxy();
    proxy->SetTarget(&target);
    proxy->SetNext(&next);
    auto* copy = static_cast<ScriptableSocialProxy*>(proxy->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, proxy);
    EXPECT_EQ(copy->GetTarget(), &target);
    EXPECT_EQ(copy->GetNext(), &next);
    Social::ReleaseSocialProxy(proxy);
    Social::ReleaseSocialProxy(copy);
    GlobalSocialProxy global;
    CallbackSocialProxy callback;
    EXPECT_EQ(global.Clone(), &global);
    EXPECT_EQ(callback.Clone(), &callback);
}

// ScriptCallback holds one proxy slot for a request. In these cases Settle returns the value it is
// given. On a refusal, Settle frees the slot only while this request still holds it.
TEST_F(SocialCallbacks, ScriptCallbackGivesBackASlotOnlyWhenARefusedRequestKeptIt) {
    Target target;
    {
        // Refused without a report: the slot goes back.
        Social::ScriptCallback callback(&target);
        ASSERT_NE(callback.Get(), nullptr);
        EXPECT_FALSE(callback.Settle(false));
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse);
    }
    {
        // Refused after reporting, and the slot handed to a later request meanwhile: that one keeps it.
        Social::ScriptCallback callback(&target);
        // The report frees the slot, so the next allocation returns the same pointer.
        callback.Get()->OnFailure("X", SocialResponse());
        ScriptableSocialProxy* later = Social::AllocateSocialProxy();
        EXPECT_EQ(later, callback.Get());
        // Settle must not free the slot that later now holds.
        EXPECT_FALSE(callback.Settle(false));
        EXPECT_TRUE(later->IsInUse());
        Social::ReleaseSocialProxy(later);
    }
    {
        // Accepted: the request keeps its slot until it reports.
        Social::ScriptCallback callback(&target);
        Social::ISocialCallback* proxy = callback.Get();
        EXPECT_TRUE(callback.Settle(true));
        // An accepted request keeps its slot past Settle; the success report below frees it.
        EXPECT_EQ(Social::SocialProxiesInUse(), proxiesInUse + 1);
        proxy->OnSuccess("Y", SocialResponse());
    }
    // With no target, no proxy is made and Get returns nullptr.
    Social::ScriptCallback none(nullptr);
    EXPECT_EQ(none.Get(), nullptr);
    // Only the two reports were queued; the request refused without a report queued nothing.
    EXPECT_EQ(target.Queue(), (std::vector<std::string>{"XFailure", "YSuccess"}));
}

TEST_F(SocialCallbacks, GlobalProxyRaisesSuccessesAsGlobalEventsOnly) {
    GlobalEvents game;
    // Installs the fake so that global events land in the journal; it is reset at the end, before
    // the local game is destroyed.
    SetGameServices(&game);
    RecordingCallback next;
    GlobalSocialProxy global;
    global.SetNext(&next);
    global.OnSuccess("FriendsLoaded", SocialResponse::FromString("3"));
    // The global event is raised first, and the success is then passed to next.
    EXPECT_THAT(SocialJournal, ElementsAre("global FriendsLoaded 3", "next.Success FriendsLoaded 2 3"));
    global.OnFailure("FriendsLoaded", SocialResponse());
    global.OnProgress("FriendsLoaded", 0.5);
    // Failure and progress each raise the same fatal once.
    EXPECT_THAT(fatal.Texts(), ElementsAre("Calling global callback support only success!",
                                           "Calling global callback support only success!"));
    SetGameServices(nullptr);
}

// The function gets true for success and false for failure, and is called before the report is
// passed on. Progress goes only to next.
TEST_F(SocialCallbacks, CallbackProxyCallsItsFunctionThenPassesOn) {
    CallbackSocialProxy proxy;
    RecordingCallback next;
    proxy.SetNext(&next);
    proxy.OnSuccess("A", SocialResponse()); // no function yet: only passed on
    proxy.SetFunction([](bool success, const SocialResponse& r) {
        SocialJournal.push_back(std::string("function ") + (success ? "true " : "false ") + r.text);
    });
    proxy.OnSuccess("B", SocialResponse::FromString("b"));
    proxy.OnFailure("C", SocialResponse::FromString("c"));
    proxy.OnProgress("D", 2);
    EXPECT_THAT(SocialJournal, ElementsAre("next.Success A 4 ", "function true b", "next.Success B 2 b",
                                           "function false c", "next.Failure C 2 c", "next.Progress D 2"));
}

} // namespace

} // namespace ZYL::Testing

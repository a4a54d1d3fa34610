// The spine's frame loop, engine events, focus and pause states, and start-up formulas,
// driven through the subsystem interfaces with recording doubles.
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/CVar.h"
#include "Platform/System/SharedMemory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unistd.h>

namespace ZYL {
namespace {

using Testing::FatalCapture;
using Testing::LogCapture;
using Journal = std::vector<std::string>;

// Records each call in the shared journal. Events arrive in two stages: a test fills `incoming`,
// and only PumpSDLEvents moves them into `events`, where the app reads them through
// PendingAppEvents and empties them through ClearAppEvents.
class RecordingRenderer : public IAppRenderer {
public:
    explicit RecordingRenderer(Journal& journal) : journal(journal) {}
    void Init(const RendererSettings&) override { journal.push_back("renderer.Init"); }
    void HideSystemCursor() override {}
    void Pump(bool) override {}
    void Begin() override { journal.push_back("renderer.Begin"); }
    void End() override { journal.push_back("renderer.End"); }
    void CountFrame(double dt) override { journal.push_back("renderer.CountFrame " + std::to_string(dt)); }
    void ProcessTextureCommands() override { journal.push_back("renderer.ProcessTextureCommands"); }
    void PumpSDLEvents() override {
        journal.push_back("renderer.PumpSDLEvents");
        // Appends rather than replaces, so events a test pushes straight into `events` during
        // handling stay queued alongside newly pumped ones.
        events.insert(events.end(), incoming.begin(), incoming.end());
        incoming.clear();
    }
    // Returns a copy, so events added while the app works through the list don't change the list
    // it is walking.
    std::vector<AppEvent> PendingAppEvents() const override { return events; }
    void ClearAppEvents() override { events.clear(); }
    void InstallEventWatch() override {}
    void ReleaseAll() override {}
    bool IsFullscreen() const override { return false; }
    void RecreateWindowed(int, int) override {}
    SDL_Window* GetWindow() const override { return nullptr; }

    std::vector<AppEvent> incoming; // delivered by the next pump
    std::vector<AppEvent> events;
    Journal& journal;
};

class RecordingSound : public IAppSoundEngine {
public:
    explicit RecordingSound(Journal& journal) : journal(journal) {}
    void Start() override {}
    void Stop() override {}
    // Writes Pause or Resume to the journal, which lets tests check that the device is resumed
    // before a game exit.
    void PauseDevice(bool paused) override { journal.push_back(paused ? "sound.Pause" : "sound.Resume"); }
    void DeliverReports() override { journal.push_back("sound.DeliverReports"); }
    Journal& journal;
};

class RecordingScripts : public IAppScripts {
public:
    explicit RecordingScripts(Journal& journal) : journal(journal) {}
    void RegisterScriptTypes() override {}
    void RunText(const std::string& text) override { journal.push_back("scripts.RunText " + text); }
    Journal& journal;
};

class RecordingSocials : public IAppSocials {
public:
    explicit RecordingSocials(Journal& journal) : journal(journal) {}
    void LoadSocialConfig(const char*, size_t) override {}
    void ConnectEnabled() override {}
    int UpdateSocialAPIs() override {
        journal.push_back("socials.Update");
        return 0;
    }
    void HandleEngineEvent(AppEvent event) override {
        journal.push_back("socials.Event " + std::to_string(event));
    }
    void ShutdownSocials() override {}
    Journal& journal;
};

// A game whose queries answer from plain flags, so a test can change pause, quit and pause-screen
// behaviour between updates.
class RecordingGame : public IAppGame {
public:
    explicit RecordingGame(Journal& journal) : journal(journal) {}
    IAppResources* GetResources() override { return nullptr; }
    void SetResolution(int, int, bool) override {}
    void InitSocial() override {}
    void LoadTranslation(const std::string&) override {}
    void SelectLanguage() override {}
    void LoadGame(bool) override {}
    void SetPreviewFlags() override {}
    void Update(double dt) override { journal.push_back("game.Update " + std::to_string(dt)); }
    void Draw() override { journal.push_back("game.Draw"); }
    void ProcessMouse() override { journal.push_back("game.ProcessMouse"); }
    void UpdatePauseScene(double dt) override {
        journal.push_back("game.UpdatePauseScene " + std::to_string(dt));
    }
    void StoreLastMouseState() override { journal.push_back("game.StoreLastMouseState"); }
    bool IsPauseSceneActive() override { return pauseSceneActive; }
    bool HasPauseScreen() override { return hasPauseScreen; }
    void DrawPauseScene() override { journal.push_back("game.DrawPauseScene"); }
    // Sets the pause scene active, so later updates see it running until a test clears
    // `pauseSceneActive`.
    void ShowPauseScreen() override {
        journal.push_back("game.ShowPauseScreen");
        pauseSceneActive = true;
    }
    void RestorePausedState() override { journal.push_back("game.RestorePausedState"); }
    bool IsQuitRequested() override { return quitRequested; }
    void ExitGame() override { journal.push_back("game.ExitGame"); }
    bool GetUseHardwareCursors() override { return useHardwareCursors; }
    // Keeps the value, so GetUseHardwareCursors reports the last setting. The focus-lost journal
    // shows on, then a cursor change, then off.
    void SetUseHardwareCursors(bool use) override {
        useHardwareCursors = use;
        journal.push_back(std::string("game.UseHardwareCursors ") + (use ? "on" : "off"));
    }
    void SetCursor(const char* name) override { journal.push_back(std::string("game.SetCursor ") + name); }
    void GarbageCollectSounds(bool all) override {
        journal.push_back(std::string("game.GarbageCollectSounds ") + (all ? "all" : "unused"));
    }
    // Calls `whileLoading`, letting a test act from inside this nested call, as happens when scene
    // loading pumps the renderer.
    void LoadAccessibleScenes() override {
        journal.push_back("game.LoadAccessibleScenes");
        if (whileLoading) whileLoading();
    }
    void AddTypedCharacter(uint32_t character) override {
        journal.push_back("game.AddTypedCharacter " + std::to_string(character));
    }
    void DetermineScreenResolution(int& width, int& height) override {
        width = 1280;
        height = 720;
    }

    // Runs inside LoadAccessibleScenes, as a wait for scene loading pumps the renderer there.
    std::function<void()> whileLoading;
    bool pauseSceneActive = false;
    bool hasPauseScreen = true;
    bool quitRequested = false;
    bool useHardwareCursors = false;
    Journal& journal;
};

// The spine with every subsystem replaced by a recording double.
class AppLoop : public testing::Test {
protected:
    // Registers factories for the recording doubles and then creates each subsystem. The renderer
    // factory keeps a raw pointer so tests can feed events. The game factory hands out the
    // fixture's own game. FrameTimerReset is cleared so tests can see it set, and the pause
    // setting is saved for TearDown.
    void SetUp() override {
        AppSubsystemFactories factories;
        factories.renderer = [this] {
            auto made = std::make_unique<RecordingRenderer>(journal);
            renderer = made.get();
            return made;
        };
        factories.soundEngine = [this] { return std::make_unique<RecordingSound>(journal); };
        factories.scripts = [this] { return std::make_unique<RecordingScripts>(journal); };
        factories.socials = [this] { return std::make_unique<RecordingSocials>(journal); };
        factories.game = [this] { return &game; };
        RegisterAppSubsystems(factories);
        CreateAppRenderer();
        CreateAppSoundEngine();
        CreateAppScripts();
        CreateAppSocials();
        app.Game = CreateAppGame();
        FrameTimerReset = false;
        savedPauseSetting = cvDisablePauseScreen.Get();
    }
    // Destroys the subsystems and restores the global pause setting and the frame-timer flag, so
    // state changed by one test does not leak into the next.
    void TearDown() override {
        DestroyAppSubsystems();
        cvDisablePauseScreen.Set(savedPauseSetting);
        FrameTimerReset = false;
    }
    // Delivers the events with the next pump, runs one update and returns what it did.
    Journal Update(std::vector<AppEvent> events = {}, double dt = 0.5) {
        // The journal is cleared first, so what is returned holds only this update's entries.
        journal.clear();
        renderer->incoming = std::move(events);
        UpdateApp(app, dt);
        return journal;
    }
    static bool Has(const Journal& journal, const std::string& entry) {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    Journal journal;
    RecordingRenderer* renderer = nullptr;
    // `journal` is declared above, and members are built in declaration order, so the reference
    // the game binds to already exists.
    RecordingGame game{journal};
    App app;
    bool savedPauseSetting = false;
};

// This is the baseline active update: seven entries, with the social layer updated twice. Other
// tests skip this prefix (`begin() + 7`) to reach the entries for handling the pumped events.
TEST_F(AppLoop, AnActiveUpdateRunsItsStepsInOrder) {
    const Journal steps = Update({});
    EXPECT_EQ(steps,
              (Journal{"socials.Update", "game.Update 0.500000", "sound.DeliverReports", "renderer.CountFrame 0.500000",
                       "socials.Update", "renderer.ProcessTextureCommands", "renderer.PumpSDLEvents"}));
}

TEST_F(AppLoop, FocusLostShowsThePauseScreenUntilThePauseSceneEnds) {
    // Events pumped at the end of an update are handled within that same update, so the entries
    // after the first seven handle the focus loss.
    const Journal lost = Update({AppEventFocusLost});
    EXPECT_EQ(
        std::vector<std::string>(lost.begin() + 7, lost.end()),
        (Journal{"game.UseHardwareCursors on", "game.SetCursor default_cursor", "game.UseHardwareCursors off",
                 "sound.Pause", "game.ShowPauseScreen", "socials.Event 4"}));
    EXPECT_FALSE(app.Active);
    EXPECT_TRUE(app.Paused);

    // Paused: the pause scene updates instead of the Game; regaining the focus changes nothing.
    const Journal paused = Update({AppEventFocusGained}, 0.25);
    EXPECT_EQ(std::vector<std::string>(paused.begin(), paused.begin() + 4),
              (Journal{"socials.Update", "game.ProcessMouse", "game.UpdatePauseScene 0.250000",
                       "game.StoreLastMouseState"}));
    EXPECT_FALSE(Has(paused, "game.Update 0.250000"));
    EXPECT_FALSE(Has(paused, "sound.Resume"));
    EXPECT_TRUE(app.Paused);

    // The pause scene deactivates itself: the game resumes and gets its saved state back.
    game.pauseSceneActive = false;
    const Journal resumed = Update({});
    EXPECT_TRUE(Has(resumed, "sound.Resume"));
    EXPECT_TRUE(Has(resumed, "game.RestorePausedState"));
    EXPECT_TRUE(app.Active);
    EXPECT_FALSE(app.Paused);
    // The reset flag makes the first frame delta after the resume 0.0 (see AppFrameDelta), rather
    // than the whole time spent paused.
    EXPECT_TRUE(FrameTimerReset);
    EXPECT_TRUE(Has(Update({}), "game.Update 0.500000"));
}

TEST_F(AppLoop, FocusLostWithoutPauseScreenStopsUpdatesUntilTheFocusReturns) {
    // With the pause screen disabled, a focus loss only deactivates the app and never pauses it.
    cvDisablePauseScreen.Set(true);
    Update({AppEventFocusLost});
    EXPECT_FALSE(app.Paused);
    Update({AppEventFocusGained});
    // A game without a pause scene acts as if the pause screen were disabled.
    cvDisablePauseScreen.Set(false);
    // A game that reports no pause screen must take the same path as the disabled setting.
    game.hasPauseScreen = false;
    const Journal lost = Update({AppEventFocusLost});
    EXPECT_FALSE(Has(lost, "game.ShowPauseScreen"));
    EXPECT_FALSE(app.Active);
    EXPECT_FALSE(app.Paused);
    const Journal inactive = Update({});
    EXPECT_FALSE(Has(inactive, "game.Update 0.500000"));
    EXPECT_FALSE(Has(inactive, "game.ProcessMouse"));
    // The frame is still counted while inactive, even though the game neither updates nor reads
    // the mouse.
    EXPECT_TRUE(Has(inactive, "renderer.CountFrame 0.500000")) << "the frame still counts";

    const Journal regained = Update({AppEventFocusGained});
    EXPECT_TRUE(Has(regained, "sound.Resume"));
    // No paused state is restored, because no pause scene ran.
    EXPECT_FALSE(Has(regained, "game.RestorePausedState"));
    EXPECT_TRUE(app.Active);
    EXPECT_TRUE(FrameTimerReset);
}

// The keys are not followed while the window is inactive. A key pressed then and still held at the
// resume is not newly pressed at the first update after it; a key pressed after the resume is.
TEST_F(AppLoop, AKeyHeldThroughTheResumeIsNotNewlyPressedAfterIt) {
    // SDL's own array, as its event pump keeps it.
    Uint8* keys = const_cast<Uint8*>(SDL_GetKeyboardState(nullptr));
    constexpr int Held = SDL_SCANCODE_A;
    constexpr int Later = SDL_SCANCODE_B;
    const struct {
        const char* name;
        bool pauseScreen;
    } cases[] = {{"the pause screen ends", true}, {"the focus returns without a pause screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with one active update, then loses the focus and presses the key while
        // inactive.
        cvDisablePauseScreen.Set(!c.pauseScreen);
        Update({});
        Update({AppEventFocusLost});
        keys[Held] = 1;
        if (c.pauseScreen) {
            Update({});
            game.pauseSceneActive = false;
            Update({});
        } else {
            Update({AppEventFocusGained});
        }
        ASSERT_TRUE(app.Active);
        // On the first active update after the resume, a previous state of 1 means the held key
        // does not count as newly pressed.
        Update({});
        EXPECT_EQ(KeyboardState[Held], 1);
        EXPECT_EQ(PreviousKeyboardState[Held], 1) << "held since before the resume";
        keys[Later] = 1;
        Update({});
        EXPECT_EQ(KeyboardState[Later], 1);
        EXPECT_EQ(PreviousKeyboardState[Later], 0) << "pressed after the resume";
        // Releasing both keys and running two updates brings both arrays back to 0 before the next
        // case.
        keys[Held] = keys[Later] = 0;
        Update({});
        Update({});
    }
}

// A quit arriving while inactive must resume sound before ExitGame, and ExitGame must be the last
// step of the update.
TEST_F(AppLoop, QuitWhileInactiveResumesBeforeTheExit) {
    Update({AppEventFocusLost});
    const Journal quit = Update({AppEventQuit});
    const auto resume = std::find(quit.begin(), quit.end(), "sound.Resume");
    const auto exit = std::find(quit.begin(), quit.end(), "game.ExitGame");
    ASSERT_NE(resume, quit.end());
    ASSERT_NE(exit, quit.end());
    EXPECT_LT(resume, exit);
    EXPECT_EQ(quit.back(), "game.ExitGame");
    EXPECT_TRUE(app.Active);
    EXPECT_FALSE(app.Paused);
    EXPECT_TRUE(app.QuitRequested);
}

TEST_F(AppLoop, TheGamesQuitRequestEndsTheUpdateWithTheExit) {
    EXPECT_FALSE(Has(Update({}), "game.ExitGame"));
    game.quitRequested = true;
    EXPECT_EQ(Update({}).back(), "game.ExitGame");
}

TEST_F(AppLoop, EveryEventReachesTheSocialLayerAndCharactersTheGame) {
    // Character events carry the character above the low 8 bits. For example, (65 << 8) plus the
    // character code gives 16647, as the journal expects. The -61 is sign-extended to 32 bits
    // before the shift, so its upper bits are set, and the game must receive exactly the event
    // shifted right by 8.
    const AppEvent accented = (static_cast<uint32_t>(static_cast<int8_t>(-61)) << 8) + AppEventCharacter;
    const Journal steps = Update(
        {AppEventResized, (65u << 8) + AppEventCharacter, AppEventMinimised, accented, AppEventRestored});
    const Journal tail(steps.begin() + 7, steps.end());
    EXPECT_EQ(tail, (Journal{"socials.Event 6", "socials.Event 16647", "game.AddTypedCharacter 65",
                             "socials.Event 1", "socials.Event " + std::to_string(accented),
                             "game.AddTypedCharacter " + std::to_string(accented >> 8), "socials.Event 3"}));
    // After handling, the queue must be empty, or the same events would be handled again next
    // frame.
    EXPECT_TRUE(renderer->events.empty()) << "the queue is emptied after handling";
    EXPECT_TRUE(app.Active);
}

// A huge limit must be lowered, and a limit of 1 must not be lowered any further, yet in both
// cases the limit stays above zero. Sounds are collected and the scenes reloaded each time.
TEST_F(AppLoop, LowMemoryLowersTheLimitAndFreesWhatItCan) {
    struct Case {
        uint64_t limit;
        bool lowered;
    } cases[] = {{1ull << 50, true}, {1, false}};
    for (const Case& c : cases) {
        cvSceneMemoryLimit.Set(c.limit);
        const Journal steps = Update({AppEventLowMemory});
        EXPECT_EQ(cvSceneMemoryLimit.Get() < c.limit, c.lowered) << c.limit;
        EXPECT_GT(cvSceneMemoryLimit.Get(), 0u);
        EXPECT_TRUE(Has(steps, "game.GarbageCollectSounds unused"));
        EXPECT_TRUE(Has(steps, "game.LoadAccessibleScenes"));
    }
    // The limit goes back to 0 because it is a global setting shared with other tests.
    cvSceneMemoryLimit.Set(0);
}

TEST_F(AppLoop, EventsQueuedWhileHandlingWaitForTheNextFrame) {
    // The scene loading started by a low-memory event pumps, and the player closes the window.
    game.whileLoading = [this] { renderer->events.push_back(AppEventQuit); };
    const Journal first = Update({AppEventLowMemory});
    game.whileLoading = nullptr;
    EXPECT_FALSE(app.QuitRequested);
    EXPECT_EQ(renderer->events, std::vector<AppEvent>{AppEventQuit}) << "kept for the next frame";
    const Journal second = Update({});
    EXPECT_TRUE(app.QuitRequested);
    EXPECT_EQ(second.back(), "game.ExitGame");
    EXPECT_TRUE(renderer->events.empty());
    cvSceneMemoryLimit.Set(0);
}

TEST_F(AppLoop, DebugConsoleTextRunsUnlessItStartsWithAnAt) {
    // The pid makes the shared-memory name unique per process, and the environment variable tells
    // the app which name to open.
    const std::string name = "ZYLTestAppConsole" + std::to_string(getpid());
    setenv("ZYL_DEBUG_CONSOLE_NAME", name.c_str(), 1);
    Testing::TemporaryFolder folder;
    OpenLogFileIn(folder.Path());
    SharedMemory tool;
    ASSERT_TRUE(tool.OpenOrCreate(name, DebugConsoleSize));
    // The text goes at offset 4 and the counter at offset 0. The counter is written last, so it
    // changes only once the text is in place. The app runs the text once per new counter value.
    auto send = [&](uint32_t counter, const char* text) {
        std::strcpy(reinterpret_cast<char*>(tool.Data() + 4), text);
        std::memcpy(tool.Data(), &counter, 4);
    };
    // Text starting with "@" must not be run.
    send(1, "@Game.Secret()");
    EXPECT_FALSE(Has(Update({}), "scripts.RunText @Game.Secret()"));
    send(2, "Game.Hello()");
    EXPECT_TRUE(Has(Update({}), "scripts.RunText Game.Hello()"));
    EXPECT_FALSE(Has(Update({}), "scripts.RunText Game.Hello()")) << "taken once";
    // The log, the shared segment and the variable are removed, so later tests see no console.
    CloseLog();
    SharedMemory::Remove(name);
    unsetenv("ZYL_DEBUG_CONSOLE_NAME");
}

TEST_F(AppLoop, AFrameDrawsThePauseSceneOverTheGameWhilePaused) {
    // Calls RunFrame directly, without Update, and checks only the last three entries.
    RunFrame(app);
    EXPECT_EQ(std::vector<std::string>(journal.end() - 3, journal.end()),
              (Journal{"renderer.Begin", "game.Draw", "renderer.End"}));
    // Once paused, the pause scene is drawn after the game and before End.
    Update({AppEventFocusLost});
    journal.clear();
    RunFrame(app);
    EXPECT_EQ(std::vector<std::string>(journal.end() - 4, journal.end()),
              (Journal{"renderer.Begin", "game.Draw", "game.DrawPauseScene", "renderer.End"}));
}

// Ticks are milliseconds: 16 ms gives 0.016 s. Deltas are capped at 1.0, so 1000, 1001 and 5000 ms
// all give 1.0. A pending reset gives 0.0 and clears the flag. LastTicks always takes `now`, and
// the 64-bit case across 2^32 still gives 16 ms.
TEST(AppFrameDelta, ResetAndCap) {
    struct Case {
        uint64_t last, now;
        bool reset;
        double expected;
    } cases[] = {
        {1000, 1016, false, 0.016},
        {1000, 6000, false, 1.0},
        {1000, 2000, false, 1.0},
        {1000, 2001, false, 1.0},
        {1000, 1500, true, 0.0},
        {0, 0, false, 0.0},
        {(1ull << 32) - 10, (1ull << 32) + 6, false, 0.016}, // 64-bit ticks do not wrap at 49 days
    };
    for (const Case& c : cases) {
        App app;
        app.LastTicks = c.last;
        FrameTimerReset = c.reset;
        EXPECT_DOUBLE_EQ(TakeFrameDelta(app, c.now), c.expected) << c.last << " " << c.now;
        EXPECT_EQ(app.LastTicks, c.now);
        EXPECT_FALSE(FrameTimerReset);
    }
}

// The limit is (total - 512 MiB) * 3 / 8, kept between 256 and 1024 MiB. For example, 2048 gives
// 576, 3000 gives 933, 1024 gives 192 and is raised to 256, and 8192 gives 2880 and is cut to
// 1024.
TEST(AppStartUp, SceneMemoryLimitFormula) {
    constexpr uint64_t MiB = 1ull << 20;
    struct Case {
        uint64_t total, limit;
    } cases[] = {
        {2048 * MiB, 576 * MiB}, {1024 * MiB, 256 * MiB}, {8192 * MiB, 1024 * MiB}, {0, 256 * MiB},
        {512 * MiB, 256 * MiB},  {300 * MiB, 256 * MiB},  {3000 * MiB, 933 * MiB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSceneMemoryLimit(c.total), c.limit) << c.total / MiB;
    EXPECT_EQ(ComputeSceneMemoryLimit(3000 * MiB), (3000 * MiB - 512 * MiB) * 3 / 8);

    // Applying the limit also logs the reported memory and the chosen limit, as these two lines.
    LogCapture capture;
    ApplySceneMemoryLimit(2048 * MiB);
    EXPECT_EQ(cvSceneMemoryLimit.Get(), 576 * MiB);
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{"Reported amount of memory: 2048 MB",
                                        "Setting scene memory limit at 75% of (mem-512)/2: 576 MB"}));
    cvSceneMemoryLimit.Set(0);
}

// "TRUE" and "True" turn an option on, while "yes" and "1" do not. previewres sets the size even
// without preview. A single number sets only the width, and a non-number keeps the 1200 x 797
// defaults. Verbose and preview also set cvShowHandledEvents and PreviewMode.
TEST(AppStartUp, EnvironmentOptions) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> variables;
        std::string root;
        bool verbose, preview;
        float width, height;
    } cases[] = {
        {{}, "", false, false, 1200.0f, 797.0f},
        {{{"zylroot", "/games/x/"}, {"verbose", "TRUE"}}, "/games/x/", true, false, 1200.0f, 797.0f},
        {{{"preview", "True"}, {"previewres", "800;600"}}, "", false, true, 800.0f, 600.0f},
        {{{"previewres", "800;600"}}, "", false, false, 800.0f, 600.0f},
        {{{"previewres", "1024.5"}}, "", false, false, 1024.5f, 797.0f},
        {{{"previewres", "wide;600"}}, "", false, false, 1200.0f, 797.0f},
        {{{"verbose", "yes"}, {"preview", "1"}}, "", false, false, 1200.0f, 797.0f},
    };
    const char* names[] = {"zylroot", "verbose", "preview", "previewres"};
    for (const Case& c : cases) {
        // Every variable is unset before each case, so values from an earlier case can't leak into
        // the next.
        for (const char* name : names)
            unsetenv(name);
        for (const auto& [name, value] : c.variables)
            setenv(name, value, 1);
        App app;
        ReadEnvironmentOptions(app);
        EXPECT_EQ(app.RootPath, c.root);
        EXPECT_EQ(app.Verbose, c.verbose);
        EXPECT_EQ(cvShowHandledEvents.Get(), c.verbose);
        EXPECT_EQ(app.Preview, c.preview);
        EXPECT_EQ(PreviewMode, c.preview);
        EXPECT_EQ(app.PreviewWidth, c.width);
        EXPECT_EQ(app.PreviewHeight, c.height);
    }
    for (const char* name : names)
        unsetenv(name);
    // PreviewMode and cvShowHandledEvents are globals, so they are reset for the tests that
    // follow.
    PreviewMode = false;
    cvShowHandledEvents.Set(false);
}

TEST(AppStartUp, RendererSettingsAndDataRoot) {
    App app;
    app.PreviewWidth = 800.9f;
    app.PreviewHeight = 600.2f;
    const RendererSettings settings = MakeRendererSettings(app);
    EXPECT_EQ(settings.VirtualWidth, 1366);
    EXPECT_EQ(settings.VirtualHeight, 768);
    // The window size is the preview size truncated, so 800.9 gives 800 and 600.2 gives 600. The
    // virtual size stays 1366 x 768 whatever the preview is.
    EXPECT_EQ(settings.WindowWidth, 800);
    EXPECT_EQ(settings.WindowHeight, 600);
    EXPECT_FALSE(settings.Fullscreen);
    EXPECT_EQ(std::vector<float>(settings.SafeRect, settings.SafeRect + 4),
              (std::vector<float>{176, 0, 1200, 768}));
    EXPECT_EQ(settings.Title, "Meridel");

    // An empty RootPath falls back to the default folder. A set one is used exactly as given.
    EXPECT_EQ(DataRootFor(app), "./meridel/");
    app.RootPath = "/Data/Root/";
    EXPECT_EQ(DataRootFor(app), "/Data/Root/");
}

// Verbose, debug and out-of-range priorities are dropped. Info and warnings keep their level.
// Errors and criticals are logged as Error and raise one fatal, except for the listed audio
// back-end texts and the system error, which are logged as Info with no fatal. An unknown category
// is reported as "Other".
TEST(AppSDLLog, MessagesByPriorityAndCategory) {
    struct Case {
        int category, priority;
        const char* message;
        LogLevel level; // Unknown: nothing logged
        const char* text;
        bool fatal;
    } cases[] = {
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_VERBOSE, "v", LogLevel::Unknown, "", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_DEBUG, "d", LogLevel::Unknown, "", false},
        {SDL_LOG_CATEGORY_VIDEO, SDL_LOG_PRIORITY_INFO, "hello %s", LogLevel::Info,
         "SDL Video Info: hello %s", false},
        {SDL_LOG_CATEGORY_INPUT, SDL_LOG_PRIORITY_WARN, "w", LogLevel::Warn, "SDL Input Warning: w", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "ALSA: no device", LogLevel::Info,
         "SDL Audio Error: ALSA: no device", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_CRITICAL, "PulseAudio gone", LogLevel::Info,
         "SDL Audio Error: PulseAudio gone", false},
        {SDL_LOG_CATEGORY_SYSTEM, SDL_LOG_PRIORITY_ERROR, "XAudio2 failed", LogLevel::Info,
         "SDL System Error: XAudio2 failed", false},
        // The texts of the installed SDL's audio back-ends: each only means no sound.
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_CRITICAL, "You are using the SDL disk i/o audio driver!\n",
         LogLevel::Info, "SDL Audio Error: You are using the SDL disk i/o audio driver!\n", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_CRITICAL, " Writing to file [/tmp/sound.raw].\n", LogLevel::Info,
         "SDL Audio Error:  Writing to file [/tmp/sound.raw].\n", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_CRITICAL, " Reading from file [/tmp/in.raw].\n", LogLevel::Info,
         "SDL Audio Error:  Reading from file [/tmp/in.raw].\n", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "Pipewire: Failed to connect stream", LogLevel::Info,
         "SDL Audio Error: Pipewire: Failed to connect stream", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "PipeWire could not find a default sink", LogLevel::Info,
         "SDL Audio Error: PipeWire could not find a default sink", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "ALSA write failed (unrecoverable): EPIPE", LogLevel::Info,
         "SDL Audio Error: ALSA write failed (unrecoverable): EPIPE", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "Could not connect to PulseAudio server", LogLevel::Info,
         "SDL Audio Error: Could not connect to PulseAudio server", false},
        {SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR, "Failed loading %s: %s", LogLevel::Error,
         "SDL Audio Error: Failed loading %s: %s", true},
        {SDL_LOG_CATEGORY_RENDER, SDL_LOG_PRIORITY_ERROR, "GL lost", LogLevel::Error,
         "SDL Render Error: GL lost", true},
        {42, SDL_LOG_PRIORITY_CRITICAL, "odd", LogLevel::Error, "SDL Other Error: odd", true},
        {SDL_LOG_CATEGORY_TEST, 9, "beyond", LogLevel::Unknown, "", false},
    };
    for (const Case& c : cases) {
        // A fresh pair of captures per case keeps each case's lines and fatal count apart from the
        // others.
        LogCapture capture;
        FatalCapture fatal;
        OnSDLLogMessage(nullptr, c.category, c.priority, c.message);
        const auto lines = capture.Lines();
        if (c.level == LogLevel::Unknown) {
            EXPECT_TRUE(lines.empty()) << c.message;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.message;
            EXPECT_EQ(lines[0].level, c.level) << c.message;
            EXPECT_EQ(lines[0].text, c.text);
        }
        EXPECT_EQ(fatal.Texts().size(), c.fatal ? 1u : 0u) << c.message;
    }
}

} // namespace
} // namespace ZYL

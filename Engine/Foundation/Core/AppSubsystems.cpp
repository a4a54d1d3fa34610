// The registered subsystem factories, the live subsystems and their do-nothing defaults.
#include "Engine/Foundation/Core/AppSubsystems.h"

#include "Engine/Foundation/Core/App.h"

#include <SDL.h>

namespace ZYL {

namespace {

// Stands in for the renderer: no window, but SDL's quit (SIGTERM, SIGINT) and focus events
// still become engine events, and a frame lasts about one display refresh, as a presented
// frame would.
class HeadlessRenderer final : public IAppRenderer {
public:
    void Init(const RendererSettings&) override {}
    void HideSystemCursor() override {}
    // The flag is ignored: pumping only turns ready SDL events into engine events, so start-up's
    // loading frame draws nothing.
    void Pump(bool) override { PumpSDLEvents(); }
    void Begin() override {}
    // The 16 ms wait stands in for a presented frame at about 60 Hz; without it the frame loop
    // would spin the main thread at full speed with nothing to draw.
    void End() override { SDL_Delay(16); }
    void CountFrame(double) override {}
    void ProcessTextureCommands() override {}
    // Drains every ready SDL event and appends, in arrival order, only quit, low memory and the
    // two focus changes; all other events are dropped.
    void PumpSDLEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                events.push_back(AppEventQuit);
                break;
            case SDL_APP_LOWMEMORY:
                events.push_back(AppEventLowMemory);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) events.push_back(AppEventFocusLost);
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) events.push_back(AppEventFocusGained);
                break;
            default:
                break;
            }
        }
    }
    // A copy, so HandleAppEvents can clear the queue and still walk the events taken, while any
    // pumping inside a handler queues new ones for the next frame.
    std::vector<AppEvent> PendingAppEvents() const override { return events; }
    void ClearAppEvents() override { events.clear(); }
    void InstallEventWatch() override {}
    void ReleaseAll() override {}
    // Never fullscreen and no window: PrepareMessageBoxOwner then recreates nothing and hands the
    // message box a null owner.
    bool IsFullscreen() const override { return false; }
    void RecreateWindowed(int, int) override {}
    SDL_Window* GetWindow() const override { return nullptr; }

private:
    std::vector<AppEvent> events;
};

// Keeps the base DeliverReports, which does nothing.
class SilentSoundEngine final : public IAppSoundEngine {
public:
    void Start() override {}
    void Stop() override {}
    void PauseDevice(bool) override {}
};

class NoScripts final : public IAppScripts {
public:
    void RegisterScriptTypes() override {}
    void RunText(const std::string&) override {}
};

class NoSocials final : public IAppSocials {
public:
    void LoadSocialConfig(const char*, size_t) override {}
    void ConnectEnabled() override {}
    // UpdateApp ignores the returned value.
    int UpdateSocialAPIs() override { return 0; }
    void HandleEngineEvent(AppEvent) override {}
    void ShutdownSocials() override {}
};

// The resource manager EmptyGame hands out; start-up resumes its loader, sets the root and loads
// the list on it, all without effect.
class NoResources final : public IAppResources {
public:
    void ResumeLoaderThread() override {}
    void SetDataRoot(const std::string&) override {}
    void LoadResourceList() override {}
};

// A Game with no scenes: nothing to update or draw, and an exit that only stops the subsystems.
class EmptyGame final : public IAppGame {
public:
    // Points into the EmptyGame itself, which is never deleted, so the pointer held in App stays
    // valid.
    IAppResources* GetResources() override { return &resources; }
    void SetResolution(int, int, bool) override {}
    void InitSocial() override {}
    void LoadTranslation(const std::string&) override {}
    void SelectLanguage() override {}
    void LoadGame(bool) override {}
    void SetPreviewFlags() override {}
    void Update(double) override {}
    void Draw() override {}
    void ProcessMouse() override {}
    void UpdatePauseScene(double) override {}
    void StoreLastMouseState() override {}
    // With false, a pause raised by focus loss ends on the next update, since UpdateApp resumes
    // the game as soon as the pause scene is inactive.
    bool IsPauseSceneActive() override { return false; }
    void DrawPauseScene() override {}
    void ShowPauseScreen() override {}
    void RestorePausedState() override {}
    bool IsQuitRequested() override { return false; }
    // StopSubsystems ends the process, so the quit path in UpdateApp never returns from here.
    void ExitGame() override { StopSubsystems(); }
    // Stored, so the focus-loss handler's save, force-on and restore of the hardware-cursor flag
    // round-trips.
    bool GetUseHardwareCursors() override { return useHardwareCursors; }
    void SetUseHardwareCursors(bool use) override { useHardwareCursors = use; }
    void SetCursor(const char*) override {}
    void GarbageCollectSounds(bool) override {}
    void LoadAccessibleScenes() override {}
    void AddTypedCharacter(uint32_t) override {}
    // The size PrepareMessageBoxOwner recreates a fullscreen window at when no forced window size
    // is set.
    void DetermineScreenResolution(int& width, int& height) override {
        width = 1024;
        height = 768;
    }

private:
    NoResources resources;
    bool useHardwareCursors = false;
};

// The factories and the live objects; the Game is a raw pointer because it owns itself.
struct Subsystems {
    AppSubsystemFactories factories;
    std::unique_ptr<IAppSoundEngine> soundEngine;
    std::unique_ptr<IAppRenderer> renderer;
    std::unique_ptr<IAppScripts> scripts;
    std::unique_ptr<IAppSocials> socials;
    IAppGame* game = nullptr;
};

// Never deleted, so no static destructor resets the live objects while std::exit runs at the end
// of StopSubsystems.
Subsystems& Live() {
    static auto* live = new Subsystems();
    return *live;
}

// The factory's object, or a Default when no factory is registered or the factory returns null;
// for example, an unregistered renderer yields a HeadlessRenderer.
template <typename T, typename Default>
std::unique_ptr<T> Make(const std::function<std::unique_ptr<T>()>& factory) {
    if (factory) {
        if (auto made = factory()) return made;
    }
    return std::make_unique<Default>();
}

} // namespace

// Only non-empty members replace: registering just a renderer later keeps an earlier sound-engine
// factory.
void RegisterAppSubsystems(AppSubsystemFactories factories) {
    AppSubsystemFactories& current = Live().factories;
    if (factories.soundEngine) current.soundEngine = std::move(factories.soundEngine);
    if (factories.renderer) current.renderer = std::move(factories.renderer);
    if (factories.scripts) current.scripts = std::move(factories.scripts);
    if (factories.socials) current.socials = std::move(factories.socials);
    if (factories.game) current.game = std::move(factories.game);
    if (factories.profileWindowMode) current.profileWindowMode = std::move(factories.profileWindowMode);
}

// Without a registered reader the result is false and `fullscreen` keeps the value the caller set.
bool ProfileWindowMode(bool& fullscreen) {
    const auto& read = Live().factories.profileWindowMode;
    return read && read(fullscreen);
}

// Each creation replaces the live object, deleting any earlier one.
void CreateAppSoundEngine() {
    Live().soundEngine = Make<IAppSoundEngine, SilentSoundEngine>(Live().factories.soundEngine);
}
void CreateAppRenderer() {
    Live().renderer = Make<IAppRenderer, HeadlessRenderer>(Live().factories.renderer);
}
void CreateAppScripts() {
    Live().scripts = Make<IAppScripts, NoScripts>(Live().factories.scripts);
}
void CreateAppSocials() {
    Live().socials = Make<IAppSocials, NoSocials>(Live().factories.socials);
}

// Each call makes a new Game and overwrites the previous pointer without deleting it.
IAppGame* CreateAppGame() {
    IAppGame* game = Live().factories.game ? Live().factories.game() : nullptr;
    // The default Game lives until the process ends, as the real one does until its exit.
    Live().game = game ? game : new EmptyGame();
    return Live().game;
}

IAppSoundEngine* AppSoundEngine() {
    return Live().soundEngine.get();
}
IAppRenderer* AppRenderer() {
    return Live().renderer.get();
}
IAppScripts* AppScripts() {
    return Live().scripts.get();
}
IAppSocials* AppSocials() {
    return Live().socials.get();
}
IAppGame* AppGame() {
    return Live().game;
}

void DestroyAppSoundEngine() {
    Live().soundEngine.reset();
}
void DestroyAppRenderer() {
    Live().renderer.reset();
}
void DestroyAppSocials() {
    Live().socials.reset();
}

// Scripts are released only here; the Game pointer is dropped, not deleted, since the Game deletes
// itself in its exit.
void DestroyAppSubsystems() {
    Subsystems& live = Live();
    live.soundEngine.reset();
    live.renderer.reset();
    live.socials.reset();
    live.scripts.reset();
    live.game = nullptr;
}

} // namespace ZYL

// The seams between the program's spine (start-up, frame loop, exit) and the subsystems it
// starts, drives and stops. Each interface holds exactly the calls the spine makes; the
// defaults do nothing, and the program registers the real ones (Engine/MeridelMain.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace ZYL {

// Engine events, queued by the renderer's event pump. The low byte is the kind; a Character
// event carries its character code in bits 8-31.
using AppEvent = uint32_t;
enum AppEventKind : uint32_t {
    AppEventQuit = 0,
    AppEventMinimised = 1,
    AppEventRestored = 3,
    AppEventFocusLost = 4,
    AppEventFocusGained = 5,
    AppEventResized = 6,
    AppEventCharacter = 7,
    AppEventLowMemory = 8,
};

// What start-up hands to the renderer's initialisation.
struct RendererSettings {
    int VirtualWidth = 1366;
    int VirtualHeight = 768;
    int WindowWidth = 0;
    int WindowHeight = 0;
    bool Fullscreen = false;
    float SafeRect[4] = {176.0f, 0.0f, 1200.0f, 768.0f}; // left, top, right, bottom
    std::string Title;
};

// The renderer object: window, device, frame recording and the SDL event pump.
class IAppRenderer {
public:
    virtual ~IAppRenderer() = default;
    // Creates the window and the device.
    virtual void Init(const RendererSettings& settings) = 0;
    virtual void HideSystemCursor() = 0;
    // Pumps social callbacks, texture commands and SDL events; with the flag draws a loading frame.
    virtual void Pump(bool drawLoadingFrame) = 0;
    // Starts a frame: empties the command lists, records Clear and BeginScene.
    virtual void Begin() = 0;
    // Ends a frame: records EndScene and Present, executes them (not while minimised), pumps.
    virtual void End() = 0;
    // Frame count + 1, frame time + dt.
    virtual void CountFrame(double dt) = 0;
    // Runs queued texture commands for at most the configured time.
    virtual void ProcessTextureCommands() = 0;
    // Turns ready SDL events into engine events.
    virtual void PumpSDLEvents() = 0;
    // The engine events queued since they were last cleared, in arrival order.
    virtual std::vector<AppEvent> PendingAppEvents() const = 0;
    virtual void ClearAppEvents() = 0;
    // Registers the SDL event watch for the application going to the background.
    virtual void InstallEventWatch() = 0;
    // Releases every device resource before the renderer is deleted.
    virtual void ReleaseAll() = 0;
    // For message boxes: fullscreen state, a windowed device of a size, the window (or null).
    virtual bool IsFullscreen() const = 0;
    virtual void RecreateWindowed(int width, int height) = 0;
    virtual SDL_Window* GetWindow() const = 0;
};

// The sound engine and its SDL audio device.
class IAppSoundEngine {
public:
    virtual ~IAppSoundEngine() = default;
    virtual void Start() = 0;
    // Closes the audio device; the engine is deleted afterwards.
    virtual void Stop() = 0;
    // Pauses or resumes the audio device (focus changes).
    virtual void PauseDevice(bool paused) = 0;
    // Raises, on the main thread, the failures the audio thread met since the last frame.
    virtual void DeliverReports() {}
};

// The main script state.
class IAppScripts {
public:
    virtual ~IAppScripts() = default;
    // Creates the state, runs "data/global.lua", registers the tables, applies `Config`.
    virtual void RegisterScriptTypes() = 0;
    // Runs text from the debug-console channel.
    virtual void RunText(const std::string& text) = 0;
};

// The social layer's registry of APIs.
class IAppSocials {
public:
    virtual ~IAppSocials() = default;
    // Builds the registry from the bytes of "data/socials.json".
    virtual void LoadSocialConfig(const char* bytes, size_t size) = 0;
    // Connects every registered API that is enabled, in registry order.
    virtual void ConnectEnabled() = 0;
    virtual int UpdateSocialAPIs() = 0;
    // Hands an engine event to every API in registry order.
    virtual void HandleEngineEvent(AppEvent event) = 0;
    virtual void ShutdownSocials() = 0;
};

// The resource manager of the Game.
class IAppResources {
public:
    virtual ~IAppResources() = default;
    virtual void ResumeLoaderThread() = 0;
    virtual void SetDataRoot(const std::string& root) = 0;
    // Reads "resources.txt".
    virtual void LoadResourceList() = 0;
};

// The Game root scene, as the spine drives it.
class IAppGame {
public:
    virtual ~IAppGame() = default;
    virtual IAppResources* GetResources() = 0;
    virtual void SetResolution(int width, int height, bool fullscreen) = 0;
    virtual void InitSocial() = 0;
    virtual void LoadTranslation(const std::string& language) = 0;
    virtual void SelectLanguage() = 0;
    virtual void LoadGame(bool readSaves) = 0;
    // Preview mode: the Game's Changed flag and WaitForScenes.
    virtual void SetPreviewFlags() = 0;
    virtual void Update(double dt) = 0;
    virtual void Draw() = 0;
    // While paused: mouse routing, the pause scene's update and drawing, the last mouse state.
    virtual void ProcessMouse() = 0;
    virtual void UpdatePauseScene(double dt) = 0;
    virtual void StoreLastMouseState() = 0;
    virtual bool IsPauseSceneActive() = 0;
    virtual void DrawPauseScene() = 0;
    virtual void ShowPauseScreen() = 0;
    // False when the game has no pause screen: focus loss then acts as with the pause disabled.
    virtual bool HasPauseScreen() { return true; }
    // Restores BlockInputCounter and UseHardwareCursors from the copies ShowPauseScreen kept.
    virtual void RestorePausedState() = 0;
    virtual bool IsQuitRequested() = 0;
    // The orderly exit; ends in StopSubsystems and never returns (a test double may).
    virtual void ExitGame() = 0;
    virtual bool GetUseHardwareCursors() = 0;
    virtual void SetUseHardwareCursors(bool use) = 0;
    virtual void SetCursor(const char* name) = 0;
    virtual void GarbageCollectSounds(bool all) = 0;
    virtual void LoadAccessibleScenes() = 0;
    virtual void AddTypedCharacter(uint32_t character) = 0;
    // The automatic windowed size.
    virtual void DetermineScreenResolution(int& width, int& height) = 0;
};

// How each subsystem is made. An empty member keeps the do-nothing default.
struct AppSubsystemFactories {
    std::function<std::unique_ptr<IAppSoundEngine>()> soundEngine;
    std::function<std::unique_ptr<IAppRenderer>()> renderer;
    std::function<std::unique_ptr<IAppScripts>()> scripts;
    std::function<std::unique_ptr<IAppSocials>()> socials;
    // The path factory's "/": the Game, which owns itself and is deleted by its exit.
    std::function<IAppGame*()> game;
    // The window mode the player's current profile asks for, read before the window opens: true
    // with the mode, false when no profile holds one yet.
    std::function<bool(bool& fullscreen)> profileWindowMode;
};

// Replaces the factories given; call before GameMain.
void RegisterAppSubsystems(AppSubsystemFactories factories);

// Creation from the factories, as start-up does it, and the live objects (null before they are
// made and after StopSubsystems).
void CreateAppSoundEngine();
void CreateAppRenderer();
void CreateAppScripts();
void CreateAppSocials();
IAppGame* CreateAppGame();
// The registered profile window mode; false without one.
bool ProfileWindowMode(bool& fullscreen);
IAppSoundEngine* AppSoundEngine();
IAppRenderer* AppRenderer();
IAppScripts* AppScripts();
IAppSocials* AppSocials();
IAppGame* AppGame();
// Deleting, one by one as the exit does, or all at once (tests start over with it).
void DestroyAppSoundEngine();
void DestroyAppRenderer();
void DestroyAppSocials();
void DestroyAppSubsystems();

} // namespace ZYL

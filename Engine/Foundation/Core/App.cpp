// The program's spine: GameMain, the start-up sequence, the frame loop, engine events and the
// orderly end of the process.
#include "Engine/Foundation/Core/App.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Platform/System/CrashDump.h"
#include "Platform/System/Process.h"
#include "Platform/System/SingleInstance.h"
#include "Platform/System/TerminationSignals.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ZYL {

bool PreviewMode = false;
bool FrameTimerReset = false;
uint8_t KeyboardState[KeyboardStateSize] = {};
uint8_t PreviousKeyboardState[KeyboardStateSize] = {};

namespace {

constexpr uint64_t MiB = 1024ull * 1024ull;

// Held until the process ends: a second copy of the game finds the name taken.
SingleInstanceLock& InstanceLock() {
    static auto* lock = new SingleInstanceLock();
    return *lock;
}

// Audio back-ends whose errors are not worth ending the game for: they only mean no sound. The
// texts are those SDL 2.26 writes; its PipeWire messages spell the name both ways, and its disk
// driver reports itself and its file at error priority.
constexpr const char* InfoLevelAudioBackends[] = {
    "XAudio",      "DirectSound",           "ALSA",               "PulseAudio",          "PipeWire",
    "Pipewire",    "dummy audio",           "disk i/o audio",     " Writing to file [", " Reading from file [",
};

// SDL's keyboard state into KeyboardState.
void ReadKeyboardState() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::memset(KeyboardState, 0, KeyboardStateSize);
    if (keys) std::memcpy(KeyboardState, keys, static_cast<size_t>(std::min(count, KeyboardStateSize)));
}

bool IsTrueOption(const char* value) {
    if (!value) return false;
    return ToLowerCopy(value) == "true";
}

void OnSDLLogOutput(void* userData, int category, SDL_LogPriority priority, const char* message) {
    OnSDLLogMessage(userData, category, static_cast<int>(priority), message);
}

// Leaves fullscreen before a message box and names the window that owns it.
SDL_Window* PrepareMessageBoxOwner() {
    IAppRenderer* renderer = AppRenderer();
    if (!renderer) return nullptr;
    if (renderer->IsFullscreen()) {
        int width = cvForcedWindowWidth;
        int height = cvForcedWindowHeight;
        if (width == 0 || height == 0) {
            width = 0;
            height = 0;
            if (IAppGame* game = AppGame()) game->DetermineScreenResolution(width, height);
        }
        renderer->RecreateWindowed(width, height);
    }
    return renderer->GetWindow();
}

} // namespace

void GameMain(int, char**) {
    SetMainThread();
    // A closed output (a pipe whose reader went away) must not end the game before its save.
    IgnoreBrokenPipe();
    // Until the game's folder is known: a folder of the user's own, since the handler refuses
    // the shared temporary folder, which belongs to another user.
    CrashHandler::Install(GetPrivateTemporaryFolder(), OnMinidumpWritten);
    App app;
    InitApp(app);
    for (;;)
        RunFrame(app);
}

double TakeFrameDelta(App& app, uint64_t now) {
    uint64_t delta = now - app.LastTicks;
    app.LastTicks = now;
    if (FrameTimerReset) {
        FrameTimerReset = false;
        delta = 0;
    }
    if (delta > 1000) delta = 1000;
    return static_cast<double>(delta) / 1000.0;
}

void RunFrame(App& app) {
    const double dt = TakeFrameDelta(app, SDL_GetTicks64());
    UpdateApp(app, dt);
    IAppRenderer* renderer = AppRenderer();
    renderer->Begin();
    app.Game->Draw();
    if (app.Paused) app.Game->DrawPauseScene();
    renderer->End();
}

void InitApp(App& app) {
    // 1. Single instance.
    if (!InstanceLock().Acquire("ZYLSingleAppInstanceMutex")) {
        ShowMessageBox("An instance of this game is already running!", "Error", MessageBoxIconError,
                       MessageBoxButtonsOK);
        std::exit(0);
    }
    // 2. Configuration.
    RunConfigScript("data/config.lua");
    // 3. The dump folder is named now and made only when a dump is written.
    SetCrashDumpFolder();
    // 4-6.
    InitSDL();
    StartSubsystems();
    ReadEnvironmentOptions(app);
    // 7. Script interface.
    CreateAppScripts();
    AppScripts()->RegisterScriptTypes();
    // 8. Social layer, before the window exists.
    ConnectSocials();
    // 9. Window and device, in the mode the player's profile will ask for when it holds one
    // already: the load then switches no window to full screen or back.
    bool fullscreen = false;
    if (!app.Preview) ProfileWindowMode(fullscreen);
    IAppRenderer* renderer = AppRenderer();
    RendererSettings settings = MakeRendererSettings(app);
    settings.Fullscreen = fullscreen;
    // A full-screen window is made at the desktop's size: made at the preview size, it would be
    // shown at that size until the display is covered.
    SDL_DisplayMode desktop{};
    if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        settings.WindowWidth = desktop.w;
        settings.WindowHeight = desktop.h;
    }
    renderer->Init(settings);
    renderer->HideSystemCursor();
    // 10. Scene memory limit.
    if (cvSceneMemoryLimit.Get() == 0) ApplySceneMemoryLimit(QueryMemoryStatusI(1));
    // 11. The Game, which makes the resource manager with its loader thread suspended.
    app.Game = CreateAppGame();
    // 12.
    if (app.Preview)
        app.Game->SetResolution(static_cast<int>(app.PreviewWidth), static_cast<int>(app.PreviewHeight),
                                false);
    else
        app.Game->SetResolution(0, 0, fullscreen);
    // 13. One loading frame.
    renderer->Pump(true);
    // 14-15.
    app.Game->InitSocial();
    app.Resources = app.Game->GetResources();
    app.Resources->ResumeLoaderThread();
    // 16. Data root.
    app.Resources->SetDataRoot(DataRootFor(app));
    // 17. Language.
    const char* forcedLanguage = std::getenv("forcedlang");
    if (forcedLanguage && *forcedLanguage)
        app.Game->LoadTranslation(forcedLanguage);
    else
        app.Game->SelectLanguage();
    // 18-20.
    app.Resources->LoadResourceList();
    app.Game->LoadGame(false);
    if (app.Preview) app.Game->SetPreviewFlags();
    // 21-22.
    app.LastTicks = SDL_GetTicks64();
    renderer->InstallEventWatch();
}

void SetCrashDumpFolder() {
    CrashHandler* handler = CrashHandler::Get();
    if (!handler) return;
    // The game's folder sits in the temporary folder itself, not in the private early one.
    const std::string folder = JoinPath(GetTemporaryFolder(), cvShortGameName.Get());
    if (!folder.empty()) handler->SetDumpFolder(folder);
}

void InitSDL() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        std::fflush(stderr);
        if (CrashHandler* handler = CrashHandler::Get()) handler->WriteDumpNow();
        ExitProcessAtOnce(3);
    }
    // SDL turns SIGTERM and SIGINT into a quit event that only the frame loop sees; a hang-up gets
    // the same, and a program stuck outside the loop still ends on a second signal.
    InstallSecondSignalExit();
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_ERROR);
    SDL_LogSetOutputFunction(OnSDLLogOutput, nullptr);
    SDL_DisableScreenSaver();
    std::srand(static_cast<unsigned>(SDL_GetTicks64()));
}

void StartSubsystems() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    OpenLogFile();
    LogSystemInfo();
    LogHardwareInfo();
    CreateAppSoundEngine();
    AppSoundEngine()->Start();
    CreateAppRenderer();
    SetMessageBoxWindowHook(PrepareMessageBoxOwner);
}

void ReadEnvironmentOptions(App& app) {
    if (const char* root = std::getenv("zylroot")) app.RootPath = root;
    app.Verbose = IsTrueOption(std::getenv("verbose"));
    bool showHandled = app.Verbose;
    if (cvShowHandledEvents.ChangeCallback)
        cvShowHandledEvents.ChangeCallback(&cvShowHandledEvents, &showHandled);
    cvShowHandledEvents.Set(showHandled);
    app.Preview = IsTrueOption(std::getenv("preview"));
    PreviewMode = app.Preview;
    if (const char* size = std::getenv("previewres")) {
        float width = app.PreviewWidth;
        float height = app.PreviewHeight;
        const int parsed = std::sscanf(size, "%g;%g", &width, &height);
        if (parsed >= 1) app.PreviewWidth = width;
        if (parsed >= 2) app.PreviewHeight = height;
    }
}

void ConnectSocials() {
    CreateAppSocials();
    FS::File file;
    FileView view;
    // A missing file fails to open (the file layer warns) and then fails to map as well.
    file.Open("data/socials.json", FileModeRead);
    if (file.Map(view, 0, 0) != 0) {
        LogError("Can't map socials file!");
        return;
    }
    AppSocials()->LoadSocialConfig(reinterpret_cast<const char*>(view.data), view.size);
    file.Unmap(view);
    file.Close();
    AppSocials()->ConnectEnabled();
}

uint64_t ComputeSceneMemoryLimit(uint64_t total) {
    const uint64_t base = total > 512 * MiB ? total - 512 * MiB : 0;
    return std::clamp(base * 3 / 8, 256 * MiB, 1024 * MiB);
}

void ApplySceneMemoryLimit(uint64_t total) {
    const uint64_t limit = ComputeSceneMemoryLimit(total);
    LogMessage("Reported amount of memory: %llu MB", static_cast<unsigned long long>(total / MiB));
    LogMessage("Setting scene memory limit at 75%% of (mem-512)/2: %llu MB",
               static_cast<unsigned long long>(limit / MiB));
    cvSceneMemoryLimit.Set(limit);
}

RendererSettings MakeRendererSettings(const App& app) {
    RendererSettings settings;
    settings.WindowWidth = static_cast<int>(app.PreviewWidth);
    settings.WindowHeight = static_cast<int>(app.PreviewHeight);
    settings.Title = cvGameName.Get();
    return settings;
}

std::string DataRootFor(const App& app) {
    if (!app.RootPath.empty()) return app.RootPath;
    return ToLowerCopy("./" + cvShortGameName.Get() + "/");
}

void UpdateApp(App& app, double dt) {
    RaisePendingFatalReport();
    IAppSocials* socials = AppSocials();
    IAppRenderer* renderer = AppRenderer();
    socials->UpdateSocialAPIs();
    if (app.Active) {
        std::memcpy(PreviousKeyboardState, KeyboardState, KeyboardStateSize);
        ReadKeyboardState();
    }
    if (app.Paused) {
        app.Game->ProcessMouse();
        app.Game->UpdatePauseScene(dt);
        app.Game->StoreLastMouseState();
        if (!app.Game->IsPauseSceneActive()) ResumeGame(app);
    } else if (app.Active) {
        app.Game->Update(dt);
    }
    if (IAppSoundEngine* sound = AppSoundEngine()) sound->DeliverReports();
    const std::string console = PollDebugConsole();
    if (!console.empty() && console[0] != '@') AppScripts()->RunText(console);
    if (app.Game->IsQuitRequested()) app.QuitRequested = true;
    renderer->CountFrame(dt);
    socials->UpdateSocialAPIs();
    renderer->ProcessTextureCommands();
    renderer->PumpSDLEvents();
    HandleAppEvents(app);
    if (!app.Active) std::this_thread::yield();
    if (app.QuitRequested) app.Game->ExitGame();
}

void HandleAppEvents(App& app) {
    IAppRenderer* renderer = AppRenderer();
    // Emptied before handling: a handler that pumps (a wait for scene loading) queues new events,
    // and those belong to the next frame.
    const std::vector<AppEvent> events = renderer->PendingAppEvents();
    renderer->ClearAppEvents();
    for (const AppEvent event : events) {
        switch (event) {
        case AppEventQuit:
            AcknowledgeTerminationSignal();
            if (!app.Active) ResumeGame(app);
            app.QuitRequested = true;
            break;
        case AppEventFocusLost: {
            const bool useHardware = app.Game->GetUseHardwareCursors();
            app.Game->SetUseHardwareCursors(true);
            app.Game->SetCursor("default_cursor");
            app.Game->SetUseHardwareCursors(useHardware);
            AppSoundEngine()->PauseDevice(true);
            app.Active = false;
            if (!cvDisablePauseScreen.Get() && app.Game->HasPauseScreen()) {
                app.Paused = true;
                app.Game->ShowPauseScreen();
            }
            break;
        }
        case AppEventFocusGained:
            if (!app.Paused) ResumeGame(app);
            break;
        case AppEventLowMemory: {
            const uint64_t usage = QueryMemoryStatusI(5);
            if (usage < cvSceneMemoryLimit.Get()) cvSceneMemoryLimit.Set(usage);
            app.Game->GarbageCollectSounds(false);
            app.Game->LoadAccessibleScenes();
            break;
        }
        default:
            break;
        }
        AppSocials()->HandleEngineEvent(event);
        if ((event & 0xFF) == AppEventCharacter) app.Game->AddTypedCharacter(event >> 8);
    }
}

void ResumeGame(App& app) {
    AppSoundEngine()->PauseDevice(false);
    app.Active = true;
    FrameTimerReset = true;
    // The keys were not followed while inactive: the first update after this compares with the
    // keys down now, so a key held through the pause or the focus change is not newly pressed.
    ReadKeyboardState();
    if (app.Paused) app.Game->RestorePausedState();
    app.Paused = false;
}

void OnSDLLogMessage(void*, int category, int priority, const char* message) {
    static const char* const categories[] = {"Application", "Error",  "Assert", "System", "Audio",
                                             "Video",       "Render", "Input",  "Test"};
    const char* name = category >= 0 && category <= 8 ? categories[category] : "Other";
    const char* text = message ? message : "";
    switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
        NoOp("SDL %s Verose Message: %s", name, text);
        break;
    case SDL_LOG_PRIORITY_DEBUG:
        NoOp("SDL %s Debug Message: %s", name, text);
        break;
    case SDL_LOG_PRIORITY_INFO:
        LogMessage("SDL %s Info: %s", name, text);
        break;
    case SDL_LOG_PRIORITY_WARN:
        LogWarning("SDL %s Warning: %s", name, text);
        break;
    case SDL_LOG_PRIORITY_ERROR:
    case SDL_LOG_PRIORITY_CRITICAL: {
        const bool audioBackend =
            std::any_of(std::begin(InfoLevelAudioBackends), std::end(InfoLevelAudioBackends),
                        [&](const char* backend) { return std::strstr(text, backend); });
        if (audioBackend)
            LogMessage("SDL %s Error: %s", name, text);
        else
            LogError("SDL %s Error: %s", name, text);
        break;
    }
    default:
        break;
    }
}

void StopSubsystems() {
    if (IAppSoundEngine* sound = AppSoundEngine()) sound->Stop();
    DestroyAppSoundEngine();
    SetMessageBoxWindowHook({});
    if (IAppRenderer* renderer = AppRenderer()) renderer->ReleaseAll();
    DestroyAppRenderer();
    if (IAppSocials* socials = AppSocials()) socials->ShutdownSocials();
    DestroyAppSocials();
    // The Game's exit has closed the main script state; what is left goes now.
    DestroyAppSubsystems();
    CloseLog();
    std::fputs("[[EXIT]]\n", stdout);
    std::fflush(stdout);
    FreeInternPool();
    FreeCVarRegistry();
    SDL_Quit();
    std::exit(0);
}

} // namespace ZYL

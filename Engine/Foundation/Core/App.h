// Folder Foundation/Core: start-up, frame loop, log, console variables, strings, matrices, files,
// SDL additions and the save folder. Includes only Platform.
// The program's spine: start-up, the frame loop, engine events and the orderly end.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"

#include <cstdint>
#include <string>

namespace ZYL {

// The record GameMain owns for the whole run.
struct App {
    std::string RootPath; // data root from "zylroot"
    bool Verbose = false; // "verbose" is "true"
    bool Preview = false; // "preview" is "true"
    float PreviewWidth = 1200.0f;
    float PreviewHeight = 797.0f;
    IAppGame* Game = nullptr;
    IAppResources* Resources = nullptr;
    uint64_t LastTicks = 0;     // SDL ticks (ms) of the previous frame
    bool QuitRequested = false; // the exit runs at the end of the current update
    bool Active = true;         // the window has the input focus
    bool Paused = false;        // the pause screen is up
};

// Preview mode, from the environment option "preview".
extern bool PreviewMode;
// When set, the next frame's tick delta is 0 (after a resume, a save, a scene-loading wait).
extern bool FrameTimerReset;
// One byte per SDL scancode, nonzero while the key is down: this frame and the frame before.
inline constexpr int KeyboardStateSize = 512;
extern uint8_t KeyboardState[KeyboardStateSize];
extern uint8_t PreviousKeyboardState[KeyboardStateSize];

// The main function: never returns.
[[noreturn]] void GameMain(int argumentCount, char** arguments);
void InitApp(App& app);
void UpdateApp(App& app, double dt);
void HandleAppEvents(App& app);
void ResumeGame(App& app);
void ReadEnvironmentOptions(App& app);
void InitSDL();
void StartSubsystems();
void ConnectSocials();
void SetCrashDumpFolder();
// The end of the process: stops sound, renderer, social layer and log, prints "[[EXIT]]",
// frees the pools and ends with exit code 0.
[[noreturn]] void StopSubsystems();
// SDL's log output.
void OnSDLLogMessage(void* userData, int category, int priority, const char* message);

// One pass of the frame loop: tick delta, update, draw.
void RunFrame(App& app);
// The tick delta in seconds for a frame at `now` ms: 0 after a reset, at most one second.
double TakeFrameDelta(App& app, uint64_t now);
// The scene memory limit for an amount of physical memory: 3/8 of what exceeds 512 MiB,
// clamped to 256 MiB .. 1 GiB.
uint64_t ComputeSceneMemoryLimit(uint64_t totalPhysicalMemory);
// Start-up step: when cvSceneMemoryLimit is 0, logs the figures and stores the formula's limit.
void ApplySceneMemoryLimit(uint64_t totalPhysicalMemory);
// The settings start-up hands to the renderer.
RendererSettings MakeRendererSettings(const App& app);
// The data root: RootPath, else "./<short game name>/" lower-cased.
std::string DataRootFor(const App& app);

} // namespace ZYL

// The renderer as the program's spine drives it: start-up, frames, pumping, events and release.
#include "Engine/Foundation/Render/RendererSubsystem.h"

#include "Engine/Foundation/Render/Renderer.h"

#include <SDL.h>

namespace ZYL {

namespace {

// Installed as the renderer's social pump; it does nothing while AppSocials() returns null.
void PumpSocials() {
    if (IAppSocials* socials = AppSocials()) socials->UpdateSocialAPIs();
}

} // namespace

// The new renderer becomes the global one at once, so TheRenderer is already set when Init runs.
RendererSubsystem::RendererSubsystem() : renderer(std::make_unique<Renderer>()) {
    TheRenderer = renderer.get();
    renderer->socialPump = &PumpSocials;
}

RendererSubsystem::~RendererSubsystem() {
    // Releasing first removes the event watch while the renderer it points at still exists.
    ReleaseAll();
    // The global is cleared only while it still names this subsystem's renderer, so a renderer
    // installed later keeps its place.
    if (TheRenderer == renderer.get()) TheRenderer = nullptr;
}

void RendererSubsystem::Init(const RendererSettings& settings) {
    renderer->Init(settings);
}
void RendererSubsystem::HideSystemCursor() {
    ZYL::HideSystemCursor(nullptr);
}
void RendererSubsystem::Pump(bool drawLoadingFrame) {
    renderer->Pump(drawLoadingFrame);
}
void RendererSubsystem::Begin() {
    renderer->Begin();
}
void RendererSubsystem::End() {
    renderer->End();
}

void RendererSubsystem::CountFrame(double dt) {
    ++renderer->frameCounter;
    renderer->elapsedTime += dt;
}

void RendererSubsystem::ProcessTextureCommands() {
    renderer->ProcessTextureCommands();
}
void RendererSubsystem::PumpSDLEvents() {
    renderer->PumpSDLEvents();
}
std::vector<AppEvent> RendererSubsystem::PendingAppEvents() const {
    // Returns a copy; the queue empties only through ClearAppEvents.
    return renderer->engineEvents;
}
void RendererSubsystem::ClearAppEvents() {
    renderer->engineEvents.clear();
}

void RendererSubsystem::InstallEventWatch() {
    // The watching flag keeps the watch from being added twice, and ReleaseAll removes it with the
    // same function and user data it was added with.
    if (watching) return;
    SDL_AddEventWatch(&Renderer::OnAppEvent, renderer.get());
    watching = true;
}

void RendererSubsystem::ReleaseAll() {
    if (watching) {
        SDL_DelEventWatch(&Renderer::OnAppEvent, renderer.get());
        watching = false;
    }
    renderer->Release();
}

bool RendererSubsystem::IsFullscreen() const {
    return renderer->fullscreen != 0;
}
void RendererSubsystem::RecreateWindowed(int width, int height) {
    renderer->CreateDevice(width, height, false);
}
SDL_Window* RendererSubsystem::GetWindow() const {
    return renderer->window;
}

} // namespace ZYL

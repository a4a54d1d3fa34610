// The renderer as the program's spine drives it: start-up, frames, pumping, events and release.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"

#include <memory>

namespace ZYL {

class Renderer;

// Owns the one Renderer and makes it the global one.
class RendererSubsystem final : public IAppRenderer {
public:
    RendererSubsystem();
    ~RendererSubsystem() override;

    void Init(const RendererSettings& settings) override;
    void HideSystemCursor() override;
    void Pump(bool drawLoadingFrame) override;
    void Begin() override;
    void End() override;
    void CountFrame(double dt) override;
    void ProcessTextureCommands() override;
    void PumpSDLEvents() override;
    std::vector<AppEvent> PendingAppEvents() const override;
    void ClearAppEvents() override;
    void InstallEventWatch() override;
    void ReleaseAll() override;
    bool IsFullscreen() const override;
    void RecreateWindowed(int width, int height) override;
    SDL_Window* GetWindow() const override;

    Renderer& Get() { return *renderer; }

private:
    std::unique_ptr<Renderer> renderer;
    bool watching = false;
};

} // namespace ZYL

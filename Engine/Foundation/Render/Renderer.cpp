// The renderer object: capability report, window and device creation and reset, shaders, frame and release.
#include "Engine/Foundation/Render/Renderer.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Log.h"
#include "Platform/Graphics/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <fmt/format.h>
#include <limits>

namespace ZYL {

// Set by the first Renderer constructed and cleared only by that same object's destructor, so
// later Renderers never replace it.
Renderer* TheRenderer = nullptr;

namespace {

// Called by InitDirect3D to create the graphics system; SetSystemFactory with a null factory
// restores this default.
Renderer::SystemFactory systemFactory = &Gfx::CreateGLSystem;
// Copied into presentParameters.lockableBackBuffer only when the window and device are first
// created; ResetDevice keeps whatever value was copied then.
bool readableBackBuffer = false;

// Stream 0 matches Vertex field for field: x,y at byte 0, u,v at byte 8 and w at byte 16, which
// gives the 20-byte stride the header asserts.
const Gfx::VertexElement MainDeclaration[] = {
    {0, 0, Gfx::DeclType::Float2, Gfx::DeclUsage::Position, 0},
    {0, 8, Gfx::DeclType::Float2, Gfx::DeclUsage::TexCoord, 0},
    {0, 16, Gfx::DeclType::Float1, Gfx::DeclUsage::Color, 0},
};

// Stream 0 is the same as MainDeclaration. Stream 1 holds one instance record: three float2 (the
// 2x3 transform) at bytes 0, 8 and 16, then a float4 colour at byte 24. That is 10 floats, or 40
// bytes, matching HardwareInstanceFloats.
const Gfx::VertexElement InstancingDeclaration[] = {
    {0, 0, Gfx::DeclType::Float2, Gfx::DeclUsage::Position, 0},
    {0, 8, Gfx::DeclType::Float2, Gfx::DeclUsage::TexCoord, 0},
    {0, 16, Gfx::DeclType::Float1, Gfx::DeclUsage::Color, 0},
    {1, 0, Gfx::DeclType::Float2, Gfx::DeclUsage::TexCoord, 1},
    {1, 8, Gfx::DeclType::Float2, Gfx::DeclUsage::TexCoord, 2},
    {1, 16, Gfx::DeclType::Float2, Gfx::DeclUsage::TexCoord, 3},
    {1, 24, Gfx::DeclType::Float4, Gfx::DeclUsage::Color, 1},
};

// Returns nullptr for any result not listed, so ResetDevice then logs the numeric code instead.
const char* ResetErrorName(Gfx::Result result) {
    switch (result) {
    case Gfx::DeviceLost:
        return "DeviceLost";
    case Gfx::DeviceRemoved:
        return "DeviceMoved";
    case Gfx::DriverInternalError:
        return "DriverInternalError";
    case Gfx::OutOfVideoMemory:
        return "OutOfVideoMemory";
    case Gfx::InvalidCall:
        return "Invalid call";
    case Gfx::NotAvailable:
        return "NoAvaible";
    default:
        return nullptr;
    }
}

// Maps a whole shader file; false when it cannot be opened or mapped.
bool MapShaderFile(FS::File& file, FileView& view, const char* path) {
    // Open and Map both signal success by returning 0.
    if (file.Open(path, 0) != 0) return false;
    return file.Map(view, 0, 0) == 0;
}

} // namespace

// A null factory falls back to the GL system, so systemFactory is never null.
void Renderer::SetSystemFactory(SystemFactory factory) {
    systemFactory = factory ? factory : &Gfx::CreateGLSystem;
}

void Renderer::SetReadableBackBuffer(bool readable) {
    readableBackBuffer = readable;
}

// ResetStateCache runs before any device exists, so the first commands after device creation send
// every state.
Renderer::Renderer() : loadingAnimation(std::make_unique<Render::DefaultLoadingAnimation>()) {
    ResetStateCache();
    if (!TheRenderer) TheRenderer = this;
}

Renderer::~Renderer() {
    Release();
    if (TheRenderer == this) TheRenderer = nullptr;
}

// renderThread is recorded only when no window exists yet, so calling Init again keeps the
// original thread. InitDirect3D must come before CreateDevice: CreateDevice returns early without
// direct3D, and device creation reads vertexProcessing and capabilities. windowTitle is set first
// because a new SDL window takes its title from it.
void Renderer::Init(const RendererSettings& settings) {
    if (!window) renderThread = std::this_thread::get_id();
    LogMessage("Direct3D9 information:");
    InitDirect3D();
    virtualWidth = settings.VirtualWidth;
    virtualHeight = settings.VirtualHeight;
    std::copy(std::begin(settings.SafeRect), std::end(settings.SafeRect), safeRect);
    windowTitle = settings.Title;
    CreateDevice(settings.WindowWidth, settings.WindowHeight, settings.Fullscreen);
    // Also retitles a window that already existed before this Init.
    if (window) SDL_SetWindowTitle(window, settings.Title.c_str());
    windowTitle = settings.Title;
    frameCounter = 0;
    elapsedTime = 0.0;
}

// Both capability sets are cleared first. Each early return below leaves only the bits decided up
// to that point.
void Renderer::InitDirect3D() {
    capabilities = 0;
    dynamicTexturesSupported = 0;
    Gfx::SafeRelease(direct3D);
    direct3D = systemFactory();
    if (!direct3D) {
        LogError("Can't initialize DirectX!");
        return;
    }

    LogMessage("\tGraphic adapters:");
    const uint32_t adapters = direct3D->GetAdapterCount();
    for (uint32_t i = 0; i < adapters; ++i) {
        Gfx::AdapterIdentifier identifier;
        if (Gfx::Failed(direct3D->GetAdapterIdentifier(i, identifier))) {
            LogMessage("\t\t%i. Unknown adapter", int(i + 1));
            continue;
        }
        Gfx::DisplayMode mode;
        std::string modeText = "<<unknown>>";
        if (!Gfx::Failed(direct3D->GetAdapterDisplayMode(i, mode)))
            modeText = fmt::format("{}x{}@{}Hz", mode.width, mode.height, mode.refreshRate);
        LogMessage("\t\t%i. %s (%s) %s", int(i + 1), identifier.description.c_str(), modeText.c_str(),
                   i == 0 ? "[default]" : "");
    }

    Gfx::DeviceCaps caps;
    // If caps cannot be read, vertexProcessing keeps its previous value and no NPOT or instancing
    // bit is set.
    if (Gfx::Failed(direct3D->GetDeviceCaps(0, caps))) return;

    const bool hardwareVertices = caps.devCaps & Gfx::DevCapsHwTransformAndLight;
    vertexProcessing =
        hardwareVertices ? Gfx::CreateHardwareVertexProcessing : Gfx::CreateSoftwareVertexProcessing;
    LogMessage("\tVertex processing: %s", hardwareVertices ? "HARDWARE" : "SOFTWARE");

    // Values 0 and 2 request non-power-of-two textures and 1 leaves them off. With 2 and a
    // TextureCapsPow2 device, the bit is set, then cleared, and a warning is logged; with 0 it is
    // cleared silently.
    const int npot = cvNPOTSupport;
    if (npot < 0 || npot > 2) {
        LogError("Unsupported option!");
        return;
    }
    if (npot == 0 || npot == 2) {
        capabilities |= CapNonPowerOfTwo;
        if (caps.textureCaps & Gfx::TextureCapsPow2) {
            capabilities &= ~CapNonPowerOfTwo;
            if (npot == 2) LogWarning("NPOTs are not supported bu hardware!");
        }
    }
    LogMessage("\tNPOT Support: %s", (capabilities & CapNonPowerOfTwo) ? "YES" : "NO");

    // Only bit 0 of dynamicTexturesSupported is used here.
    if (caps.caps2 & Gfx::Caps2DynamicTextures) dynamicTexturesSupported |= 1;
    LogMessage("\tDynamic textures: %s", (dynamicTexturesSupported & 1) ? "YES" : "NO");

    // Value 2 forces shader instancing. Values 0 and 3 pick hardware instancing when vertex
    // shaders are at least 3.0 and vertex processing is hardware; otherwise they fall back to
    // shader instancing, and only 3 warns. Value 1 sets neither bit, so the log shows NONE.
    const int instancing = cvInstancingType;
    if (instancing < 0 || instancing > 3) {
        LogError("Unsupported option!");
        return;
    }
    if (instancing == 2) {
        capabilities |= CapShaderInstancing;
    } else if (instancing == 0 || instancing == 3) {
        if (caps.vertexShaderVersion >= Gfx::ShaderVersion(3, 0) && hardwareVertices) {
            capabilities |= CapHardwareInstancing;
        } else {
            capabilities |= CapShaderInstancing;
            if (instancing == 3) LogWarning("Hardware instancing not supported!");
        }
    }
    LogMessage("\tInstancing type: %s", (capabilities & CapHardwareInstancing) ? "HARDWARE"
                                        : (capabilities & CapShaderInstancing) ? "SOFTWARE"
                                                                               : "NONE");
    // Cleared here and filled in by CreateWindowAndDevice.
    presentParameters = {};
}

// Works only on the render thread and only after InitDirect3D succeeded, under deviceLock. The
// scene cache texture is dropped and cacheStamp bumped on every call, even when the size and mode
// turn out unchanged and nothing else happens.
void Renderer::CreateDevice(int width, int height, bool fullscreenMode) {
    if (!IsRenderThread() || !direct3D) return;
    std::lock_guard lock(deviceLock);
    if (sceneCacheTexture) {
        DeleteTexture(sceneCacheTexture);
        sceneCacheTexture = nullptr;
        ++cacheStamp;
    }
    if (!device) {
        CreateWindowAndDevice(width, height, fullscreenMode);
        return;
    }
    // fullscreen is stored as a byte, so the bool is compared in that form.
    if (width == windowWidth && height == windowHeight && uint8_t(fullscreenMode) == fullscreen) return;
    ResetDevice(width, height, fullscreenMode);
}

// An existing window is reused. Only a new window gets the flags, which are the system's own plus
// desktop fullscreen with input grab when requested.
void Renderer::CreateWindowAndDevice(int width, int height, bool fullscreenMode) {
    uint32_t flags = direct3D->WindowFlags();
    if (fullscreenMode) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_INPUT_GRABBED;
    if (!window) {
        window = SDL_CreateWindow(windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
        if (!window) {
            LogError("Unable to create window of size %ix%i: %s", width, height, SDL_GetError());
            return;
        }
    }
    Gfx::CoverDisplayWhenFullscreen(window);
    // The drawable size can differ from the requested width and height; it alone sizes the back
    // buffer.
    Gfx::GetDrawableSize(window, windowWidth, windowHeight);
    fullscreen = fullscreenMode;

    Gfx::DisplayMode mode;
    // The display mode only confirms the adapter answers; its values are not used.
    if (Gfx::Failed(direct3D->GetAdapterDisplayMode(0, mode))) {
        LogError("Can't get display mode for current display");
        return;
    }

    presentParameters = {};
    presentParameters.backBufferWidth = uint32_t(windowWidth);
    presentParameters.backBufferHeight = uint32_t(windowHeight);
    presentParameters.backBufferFormat = fullscreenMode ? Gfx::Format::X8R8G8B8 : Gfx::Format::Unknown;
    presentParameters.swapEffect = Gfx::SwapEffect::Discard;
    presentParameters.deviceWindow = window;
    presentParameters.windowed = !fullscreenMode;
    presentParameters.enableAutoDepthStencil = false;
    presentParameters.multiSampleType = 0;
    presentParameters.presentationInterval = Gfx::PresentInterval::Default;
    presentParameters.lockableBackBuffer = readableBackBuffer;

    // On failure the device stays null, so a later CreateDevice goes through this creation path
    // again.
    if (Gfx::Failed(direct3D->CreateDevice(0, window, vertexProcessing | Gfx::CreateFpuPreserve,
                                           presentParameters, &device))) {
        device = nullptr;
        LogError("Creating Direct3D device failed!");
        return;
    }

    // These are starting reservations only; the lists can still grow.
    const bool hardwareInstancing = capabilities & CapHardwareInstancing;
    vertices.reserve(hardwareInstancing ? 416 : 800);
    instanceData.reserve(hardwareInstancing ? 1000 : 1200);
    commands.reserve(256);
    commandData.reserve(32);

    // Zero capacity matches the state ReleaseDeviceResources leaves after releasing the buffers.
    vertexBufferCapacity = 0;
    instanceBufferCapacity = 0;
    // 3 is the element count of MainDeclaration. On failure the default state, shaders and index
    // buffer are never set up.
    if (Gfx::Failed(device->CreateVertexDeclaration(MainDeclaration, 3, &vertexDeclaration))) {
        vertexDeclaration = nullptr;
        LogError("Can't create Vertex Declaration");
        return;
    }
    // Default state, which also creates the index buffer and dynamic textures, comes before the
    // shaders. The state cache is then reset so the next commands resend every binding.
    ApplyDefaultDeviceState();
    LoadShaders();
    ResetStateCache();
}

// Main and masked shaders always load. Only one instance pair loads, chosen by capability. The
// shader-instancing pair draws 80 instances per pass, and 80 × 3 registers fill c4 through c243.
// Only the hardware path needs the two-stream declaration with its 7 elements.
void Renderer::LoadShaders() {
    LoadVertexShader(mainVertexShader, "data/Direct3D9/main.vsh");
    LoadPixelShader(mainPixelShader, "data/Direct3D9/main.psh");
    LoadPixelShader(maskedPixelShader, "data/Direct3D9/masked.psh");
    if (capabilities & CapHardwareInstancing) {
        LoadVertexShader(instanceVertexShader, "data/Direct3D9/hardware_instance.vsh");
        LoadPixelShader(instancePixelShader, "data/Direct3D9/hardware_instance.psh");
        Gfx::SafeRelease(instancingDeclaration);
        if (Gfx::Failed(device->CreateVertexDeclaration(InstancingDeclaration, 7, &instancingDeclaration))) {
            instancingDeclaration = nullptr;
            LogError("Can't create vertex declaration for hardware instancing!");
        }
    } else {
        LoadVertexShader(instanceVertexShader, "data/Direct3D9/shader_instance.vsh");
        LoadPixelShader(instancePixelShader, "data/Direct3D9/shader_instance.psh");
    }
}

// The old shader is released first, so every failure leaves field null. A file shorter than 3
// bytes, or whose first byte is not zero, is rejected before reaching the device. The file is
// unmapped and closed whichever branch was taken.
template <typename Shader, typename Create>
static void LoadShaderFile(Shader*& field, const char* path, const char* failure, Create create) {
    Gfx::SafeRelease(field);
    FS::File file;
    FileView view;
    if (!MapShaderFile(file, view, path)) {
        LogError("Can't map shader file %s!", path);
    } else if (view.size < 3 || static_cast<const uint8_t*>(view.data)[0] != 0) {
        LogError("Invalid shader file %s!", path);
    } else if (Gfx::Failed(create(view.data, view.size, &field))) {
        field = nullptr;
        LogError(failure, path);
    }
    file.Unmap(view);
    file.Close();
}

void Renderer::LoadVertexShader(Gfx::VertexShader*& field, const char* path) {
    LoadShaderFile(field, path, "Loading vertex shader %s failed!",
                   [this](const void* code, uint32_t size, Gfx::VertexShader** out) {
                       return device->CreateVertexShader(code, size, out);
                   });
}

void Renderer::LoadPixelShader(Gfx::PixelShader*& field, const char* path) {
    LoadShaderFile(field, path, "Loading pixel shader %s failed!",
                   [this](const void* code, uint32_t size, Gfx::PixelShader** out) {
                       return device->CreatePixelShader(code, size, out);
                   });
}

// Device resources are released before Reset and rebuilt by ApplyDefaultDeviceState only after it
// succeeds. On failure the window is already resized and the resources stay released.
void Renderer::ResetDevice(int width, int height, bool fullscreenMode) {
    ReleaseDeviceResources();
    // The window's fullscreen state is toggled only when the mode actually changes.
    if (uint8_t(fullscreenMode) != fullscreen) Gfx::SetWindowFullscreen(window, fullscreenMode);
    Gfx::SetWindowClientSize(window, width, height);
    // SDL's size can differ from what the window system has yet; the back buffer, the letterbox
    // and the mouse mapping need the real one.
    Gfx::GetDrawableSize(window, windowWidth, windowHeight);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

    presentParameters.windowed = !fullscreenMode;
    presentParameters.deviceWindow = window;
    presentParameters.backBufferWidth = uint32_t(windowWidth);
    presentParameters.backBufferHeight = uint32_t(windowHeight);
    presentParameters.backBufferFormat = fullscreenMode ? Gfx::Format::X8R8G8B8 : Gfx::Format::Unknown;
    presentParameters.presentationInterval = Gfx::PresentInterval::Default;

    // Every other field keeps the value set at creation, including lockableBackBuffer.
    const Gfx::Result result = device->Reset(presentParameters);
    if (Gfx::Failed(result)) {
        if (const char* name = ResetErrorName(result))
            LogError("%s", name);
        else
            LogError("Reseting device failed! Code %i", int(result));
        return;
    }
    // fullscreen is updated only after a successful reset.
    fullscreen = fullscreenMode;
    ApplyDefaultDeviceState();
}

// Dynamic textures lose their device texture and are marked not ready, but stay in dynamicTextures
// so ApplyDefaultDeviceState can recreate them.
void Renderer::ReleaseDeviceResources() {
    if (sceneCacheTexture) {
        DeleteTexture(sceneCacheTexture);
        sceneCacheTexture = nullptr;
        ++cacheStamp;
    }
    for (Texture* texture : dynamicTextures) {
        Gfx::SafeRelease(texture->deviceTexture);
        texture->ready = 0;
    }
    Gfx::SafeRelease(vertexBuffer);
    Gfx::SafeRelease(instanceBuffer);
    Gfx::SafeRelease(indexBuffer);
    Gfx::SafeRelease(backBufferSurface);
    ResetStateCache();
    vertexBufferCapacity = 0;
    instanceBufferCapacity = 0;
}

// Two sampler stages are set to linear filtering with clamp addressing. Depth, clipping, alpha
// test and culling are off, and blending is on with a separate alpha blend. The back buffer
// surface is fetched again because each device reset invalidates it.
void Renderer::ApplyDefaultDeviceState() {
    for (uint32_t stage = 0; stage < 2; ++stage) {
        device->SetSamplerState(stage, Gfx::SamplerState::MinFilter, Gfx::FilterLinear);
        device->SetSamplerState(stage, Gfx::SamplerState::MagFilter, Gfx::FilterLinear);
        device->SetSamplerState(stage, Gfx::SamplerState::AddressU, Gfx::AddressClamp);
        device->SetSamplerState(stage, Gfx::SamplerState::AddressV, Gfx::AddressClamp);
    }
    device->SetRenderState(Gfx::RenderState::ZWriteEnable, 0);
    device->SetRenderState(Gfx::RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(Gfx::RenderState::SeparateAlphaBlendEnable, 1);
    device->SetRenderState(Gfx::RenderState::ZEnable, 0);
    device->SetRenderState(Gfx::RenderState::Clipping, 0);
    device->SetRenderState(Gfx::RenderState::AlphaTestEnable, 0);
    device->SetRenderState(Gfx::RenderState::CullMode, Gfx::CullNone);
    device->SetVertexDeclaration(vertexDeclaration);
    Gfx::SafeRelease(backBufferSurface);
    if (Gfx::Failed(device->GetRenderTarget(0, &backBufferSurface))) backBufferSurface = nullptr;
    // Iterates over a copy, so changes to dynamicTextures during recreation cannot disturb the
    // loop.
    const std::vector<Texture*> recreate = dynamicTextures;
    for (Texture* texture : recreate)
        CreateDeviceTexture(nullptr, texture);
    CreateIndexBuffer();
    ComputeLetterbox();
}

// indexCount 16-bit entries take indexCount * 2 bytes. If the lock fails, the buffer is kept but
// never filled or bound.
void Renderer::CreateIndexBuffer() {
    Gfx::SafeRelease(indexBuffer);
    if (Gfx::Failed(device->CreateIndexBuffer(indexCount * 2, Gfx::UsageWriteOnly, Gfx::Format::Index16,
                                              Gfx::Pool::Default, &indexBuffer))) {
        indexBuffer = nullptr;
        LogError("Can't create index buffer!");
        return;
    }
    void* data = nullptr;
    if (Gfx::Failed(indexBuffer->Lock(0, 0, &data, 0))) {
        LogError("Locking index buffer failed!");
        return;
    }
    auto* indices = static_cast<uint16_t*>(data);
    // Six indices per quad, using MakeQuadVertices' corner order, form triangles (0,1,2) and
    // (3,0,2). For the second quad, i=6 gives first=4, so the indices are 4,5,6,7,4,6. Entries
    // past the last multiple of six are left unwritten. With 16384 quads the highest index is
    // 65535, which still fits uint16_t.
    for (uint32_t i = 0; i + 6 <= indexCount; i += 6) {
        const uint32_t first = (i / 6) * 4;
        indices[i] = uint16_t(first);
        indices[i + 1] = uint16_t(first + 1);
        indices[i + 2] = uint16_t(first + 2);
        indices[i + 3] = uint16_t(first + 3);
        indices[i + 4] = uint16_t(first);
        indices[i + 5] = uint16_t(first + 2);
    }
    indexBuffer->Unlock();
    device->SetIndices(indexBuffer);
}

// Blocks until the device is usable again. While it is lost, the level is polled every 33 ms. Any
// other non-OK result triggers a release, Reset and rebuild, and the Reset result is checked only
// by the next loop pass.
void Renderer::RunLostDeviceLoop() {
    for (;;) {
        const Gfx::Result level = device->TestCooperativeLevel();
        if (level == Gfx::OK) return;
        if (level == Gfx::DeviceLost) {
            SDL_Delay(33);
            continue;
        }
        ReleaseDeviceResources();
        device->Reset(presentParameters);
        ApplyDefaultDeviceState();
    }
}

void* Renderer::GetWindowHandle() const {
    return Gfx::GetNativeWindowHandle(window);
}

// Clears the lists and queues a clear and a begin-scene. End queues end-scene and present, then
// flushes.
void Renderer::Begin() {
    ResetFrameLists();
    AddCommand(CmdClear, Gfx::ClearTarget, 0);
    AddCommand(CmdBeginScene, 0, 0);
}

void Renderer::End() {
    AddCommand(CmdEndScene, 0, 0);
    AddCommand(CmdPresent, 0, 0);
    Flush();
}

// Calls from any other thread are refused without touching the lists.
void Renderer::Flush() {
    if (!IsRenderThread()) {
        LogWarning("Render started from another thread");
        return;
    }
    if (!minimised.load(std::memory_order_acquire)) FlushRenderCommands();
    // Executed (or dropped while minimised) lists never run a second time.
    ResetFrameLists();
    Pump(false);
}

// The social callback runs first, then queued texture work, then SDL events, and the loading frame
// last.
void Renderer::Pump(bool drawLoadingFrame) {
    if (socialPump) socialPump();
    ProcessTextureCommands();
    PumpSDLEvents();
    if (drawLoadingFrame) DrawLoadingFrame();
}

void Renderer::SetLoadingAnimation(std::unique_ptr<Render::ILoadingAnimation> animation) {
    loadingAnimation = std::move(animation);
}

// Device and surface are checked before deviceLock is taken. The size_t product avoids 32-bit
// overflow: a 1920x1080 back buffer gives 2073600 pixels.
bool Renderer::ReadBackBuffer(std::vector<uint32_t>& out, uint32_t& width, uint32_t& height) {
    if (!device || !backBufferSurface) return false;
    std::lock_guard lock(deviceLock);
    const Gfx::SurfaceDesc desc = backBufferSurface->GetDesc();
    width = desc.width;
    height = desc.height;
    out.assign(size_t(width) * height, 0);
    return !Gfx::Failed(device->GetRenderTargetData(backBufferSurface, out.data(), width, height));
}

void Renderer::Release() {
    // Takes deviceLock before textureQueueLock. The lock named device hides the member, hence
    // this->device below.
    std::lock_guard device(deviceLock);
    std::lock_guard queue(textureQueueLock);
    ResetFrameLists();
    if (sceneCacheTexture) {
        DestroyTexture(sceneCacheTexture);
        sceneCacheTexture = nullptr;
    }
    loadingAnimation.reset();
    Gfx::SafeRelease(mainVertexShader);
    Gfx::SafeRelease(mainPixelShader);
    Gfx::SafeRelease(maskedPixelShader);
    Gfx::SafeRelease(instanceVertexShader);
    Gfx::SafeRelease(instancePixelShader);
    ResetStateCache();
    Gfx::SafeRelease(vertexBuffer);
    Gfx::SafeRelease(indexBuffer);
    Gfx::SafeRelease(instanceBuffer);
    Gfx::SafeRelease(cacheSurface);
    cacheSurfaceOwner = nullptr;
    Gfx::SafeRelease(backBufferSurface);
    Gfx::SafeRelease(vertexDeclaration);
    Gfx::SafeRelease(instancingDeclaration);
    // Pending work is not run, but what it owns is freed: pixels, and records already given up.
    for (TextureCommand& command : textureCommands) {
        SDL_free(command.pixels);
        if (command.kind == TextureCommandDelete) DestroyTexture(command.texture);
    }
    textureCommands.clear();
    // The device goes after every resource created from it, then the system, then the window.
    Gfx::SafeRelease(this->device);
    Gfx::SafeRelease(direct3D);
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

} // namespace ZYL

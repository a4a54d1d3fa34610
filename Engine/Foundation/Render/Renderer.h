// Folder Foundation/Render: renderer, command lists, textures and their queue, image decoding, event
// pump, cursors, letterbox, loading frame. Includes Core and Platform.
// The renderer: window, graphics device, per-frame command recording, textures and the event pump.
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"
#include "Engine/Foundation/Render/RenderCommands.h"
#include "Engine/Foundation/Render/Texture.h"
#include "Platform/Graphics/GraphicsDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace ZYL {

namespace Render {

// What a loading frame shows over the cached scene.
class ILoadingAnimation {
public:
    virtual ~ILoadingAnimation() = default;
    // Seconds since the previous loading frame, at most 1.
    virtual void Draw(float seconds) = 0;
};

class DefaultLoadingAnimation : public ILoadingAnimation {
public:
    void Draw(float) override {}
};

} // namespace Render

// Capability bits.
constexpr uint32_t CapNonPowerOfTwo = 1;
constexpr uint32_t CapHardwareInstancing = 2;
constexpr uint32_t CapShaderInstancing = 4;

// Filtered state of the recording: first requests after a reset are always recorded.
struct RenderStateCache {
    uint32_t requiredIndexCount = 6;
    uint32_t instanceSlot = 0; // instance slot, or the template index without instancing
    uint32_t batchStart = 0;   // first float of the current shader-instancing batch
    uint32_t batchCount = 0;   // instances announced for the current batch
    uint32_t batchAdded = 0;   // instances added so far
    Gfx::VertexShader** vertexShader = nullptr;
    Gfx::PixelShader** pixelShader = nullptr;
    Gfx::Texture* stageTextures[2] = {nullptr, nullptr};
    uint32_t blendMode = 0xFFFFFFFFu;
    std::vector<float> pixelConstants; // float4 entries
    std::vector<float> vertexConstants;
    Texture* batchTexture = nullptr;
    uint32_t batchBlend = 0;
};

using BackgroundCallback = void (*)(void* argument, int value);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Start-up and device.
    void Init(const RendererSettings& settings);
    void CreateDevice(int width, int height, bool fullscreen);
    void* GetWindowHandle() const;
    void Release();

    // The frame.
    void Begin();
    void End();
    void Flush();
    void Pump(bool drawLoadingFrame);
    void SetLoadingAnimation(std::unique_ptr<Render::ILoadingAnimation> animation);
    Render::ILoadingAnimation* GetLoadingAnimation() const { return loadingAnimation.get(); }

    // Letterbox and window mapping.
    void ComputeLetterbox();
    void SetViewport();
    void WindowToGame(float px, float py, float& gameX, float& gameY) const;
    bool IsInsidePicture(float px, float py) const;

    // Recording.
    Vertex* AllocVertices(uint32_t count, uint32_t& first);
    void AddCommand(uint32_t type, uintptr_t a, uint32_t b);
    void AddCommandEx(uint32_t type, uintptr_t a, uint32_t b, uint32_t c);
    void DrawQuads(Texture* texture, uint32_t firstVertex, const RenderColor& tint, uint32_t blend);
    void DrawMaskedQuads(Texture* colour, Texture* mask, uint32_t firstVertex, const RenderColor& tint,
                         uint32_t blend);
    void SetVertexShader(Gfx::VertexShader** shader);
    void SetPixelShader(Gfx::PixelShader** shader);
    void SetBlendMode(uint32_t blend);
    void SetTexture(Texture* texture, uint32_t stage);
    void SetTint(const RenderColor& colour);
    Vertex* AllocInstanceTemplate(uint32_t& index);
    void BeginInstances(Texture* texture, uint32_t templateIndex, uint32_t count, uint32_t blend);
    void AddInstance(const Matrix3& matrix, const RenderColor& colour);
    void SetClipRect(uint8_t enable, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void DisableClip();
    void BeginRenderToTexture();
    // Ends a pass begun by BeginRenderToTexture and resumes an interrupted screen frame.
    void EndRenderToTexture();
    void ResetFrameLists();
    void FlushRenderCommands();

    // Textures.
    Texture* CreateEmptyTexture(int width, int height, uint32_t flags, int nominalWidth, int nominalHeight);
    // Rewrites the top-left width x height texels (render thread only). Picking then answers from
    // the new pixels: a decoded picture's mask is rewritten there, any other record's mask dropped.
    void UpdateTexture(Texture* texture, int width, int height, const uint8_t* pixels);
    void DeleteTexture(Texture* texture);
    void ProcessTextureCommands();
    void SetTextureSize(Texture* texture, int width, int height);
    // Takes the pixels (SDL_malloc'ed, or null) and frees them as soon as they are copied into the
    // locked texture, so a device that makes its storage on unlocking can reuse their memory.
    void CreateDeviceTexture(uint8_t* pixels, Texture* texture);
    void ReleaseDeviceTexture(Texture* texture);
    void PurgeTextureCommands(Texture* texture);
    void QueueTextureCommand(const TextureCommand& command);
    size_t PendingTextureCommands();

    // Events.
    void PumpSDLEvents();
    // Hands the pending engine events to the caller and empties the queue.
    std::vector<uint32_t> TakeAppEvents();
    void HandleSDLEvent(const SDL_Event& event);
    static int OnAppEvent(void* userData, SDL_Event* event);

    bool IsRenderThread() const { return std::this_thread::get_id() == renderThread; }
    bool HasDevice() const { return device != nullptr; }
    Gfx::Device* GetDevice() const { return device; }
    // Reads the back buffer (A8R8G8B8, rows top first); false without a device. After a present it
    // still holds the frame only when the back buffer was made readable (SetReadableBackBuffer).
    bool ReadBackBuffer(std::vector<uint32_t>& out, uint32_t& width, uint32_t& height);

    // Installs the factory of the graphics system (the GL one by default); for tests.
    using SystemFactory = Gfx::System* (*)();
    static void SetSystemFactory(SystemFactory factory);
    // Devices made afterwards keep the back buffer readable after a present (an off-screen target
    // copied to the window) instead of drawing straight into the window; for pixel tests.
    static void SetReadableBackBuffer(bool readable);

    // Fields.
    BackgroundCallback backgroundCallback = nullptr;
    void* backgroundArgument = nullptr;
    uint32_t capabilities = 0;
    uint32_t frameCounter = 0;
    double elapsedTime = 0.0;
    std::string windowTitle;
    SDL_Cursor* currentHardwareCursor = nullptr;
    std::atomic<uint8_t> minimised{0};
    uint8_t fullscreen = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t virtualWidth = 0, virtualHeight = 0;
    float visibleOriginX = 0, visibleOriginY = 0;
    float safeRect[4] = {0, 0, 0, 0};
    float barX = 0, barY = 0;
    float viewportRight = 0, viewportBottom = 0;
    float unitsPerPixel = 1;
    Texture* sceneCacheTexture = nullptr;
    uint32_t cacheStamp = 1;
    SDL_Window* window = nullptr;
    std::recursive_mutex textureQueueLock, deviceLock;
    std::thread::id renderThread;
    uint32_t previousLoadingFrameTime = 0;
    int64_t trackedFingerId = -1;
    std::unique_ptr<Render::ILoadingAnimation> loadingAnimation;
    std::vector<uint32_t> engineEvents;
    std::vector<TextureCommand> textureCommands;
    std::vector<RenderCommand> commands;
    std::vector<int32_t> commandData;
    std::vector<Vertex> vertices;
    uint32_t dynamicTexturesSupported = 0;
    uint32_t vertexProcessing = Gfx::CreateSoftwareVertexProcessing;
    uint32_t vertexBufferCapacity = 0;
    uint32_t indexCount = 480;
    uint32_t instanceBufferCapacity = 0;
    Gfx::System* direct3D = nullptr;
    Gfx::Device* device = nullptr;
    Gfx::VertexDeclaration* vertexDeclaration = nullptr;
    Gfx::VertexDeclaration* instancingDeclaration = nullptr;
    Gfx::Surface* cacheSurface = nullptr;
    Gfx::Surface* backBufferSurface = nullptr;
    Gfx::IndexBuffer* indexBuffer = nullptr;
    Gfx::VertexBuffer* vertexBuffer = nullptr;
    Gfx::VertexBuffer* instanceBuffer = nullptr;
    Gfx::PresentParameters presentParameters;
    RenderStateCache stateCache;
    Gfx::VertexShader* mainVertexShader = nullptr;
    Gfx::PixelShader* mainPixelShader = nullptr;
    Gfx::PixelShader* maskedPixelShader = nullptr;
    Gfx::VertexShader* instanceVertexShader = nullptr;
    Gfx::PixelShader* instancePixelShader = nullptr;
    std::vector<float> instanceData;
    std::vector<float> constantData; // float4 entries
    std::vector<Texture*> dynamicTextures;
    std::vector<Vertex> templateVertices;
    uint8_t screenFrameInterrupted = 0;
    // Set when a failed present went through the lost-device loop during execution.
    bool deviceWasReset = false;
    // Records deleted while recorded commands may still name them; freed once the lists are emptied.
    std::vector<Texture*> deferredDeletes;
    // The record whose level 0 the cache surface is.
    Texture* cacheSurfaceOwner = nullptr;
    // Pumps the social layer; installed by the Game layer.
    using PumpHook = void (*)();
    PumpHook socialPump = nullptr;

    // The cached stage binding after a reset: equal to no real device texture, null included.
    static Gfx::Texture* UnknownTexture() { return reinterpret_cast<Gfx::Texture*>(uintptr_t(1)); }

private:
    void InitDirect3D();
    void CreateWindowAndDevice(int width, int height, bool fullscreen);
    void ResetDevice(int width, int height, bool fullscreen);
    void ReleaseDeviceResources();
    void ApplyDefaultDeviceState();
    void CreateIndexBuffer();
    void CreateVertexDeclarations();
    void LoadShaders();
    void LoadVertexShader(Gfx::VertexShader*& field, const char* path);
    void LoadPixelShader(Gfx::PixelShader*& field, const char* path);
    void RunLostDeviceLoop();
    void ResetStateCache();
    void DrawLoadingFrame();
    void MergeOrRecordQuad(uint32_t firstVertex);
    void ExecuteCommand(const RenderCommand& command);
    void ExecuteClip(const RenderCommand& command);
    void ExecuteBlendMode(uint32_t blend);
    void FreeDeferredDeletes();
    bool CommandsMayReference() const { return !commands.empty(); }
    void RunTextureCommand(TextureCommand& command);
    void QueueEvent(uint32_t code);
    void OnWindowResized();
    // Resets the device when the window's drawable size is no longer the back buffer's.
    void FollowDrawableSize();
};

// The one renderer; null before start-up creates it and after shut-down.
extern Renderer* TheRenderer;

// One reading of the pointer: bit n of buttons is SDL button n; window pixels.
struct MouseSample {
    uint32_t buttons = 0;
    float x = 0, y = 0;
};

// Pointer state the event pump keeps for the mouse routing: bit n of buttons is SDL button n.
// The routing reads the buttons once a frame, so a press and its release that arrive between two
// readings (a tap, a quick click) would cancel out; the button states the routing has not seen yet
// wait in `unread` and are handed out one a reading.
struct MouseState {
    uint32_t buttons = 0;
    float x = 0, y = 0;
    // Oldest first; consecutive entries differ, and no button changes twice between two of them.
    std::vector<MouseSample> unread;
    // The buttons of the last reading.
    uint32_t lastRead = 0;

    // The pump's new button state at a position.
    void SetButtons(uint32_t mask, float atX, float atY);
    // The next reading: the oldest unread button state, or the current state when none waits.
    MouseSample Read();
};
extern MouseState CurrentMouseState;

// An engine event of the character kind.
constexpr AppEvent CharacterEvent(uint32_t code) {
    return (code << 8) + AppEventCharacter;
}

// Cursor operations of the Game's switch between hardware and drawn cursors.
void HideSystemCursor(void* ignored = nullptr);
void ResetHardwareCursor();

} // namespace ZYL

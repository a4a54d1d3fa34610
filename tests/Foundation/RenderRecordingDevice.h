// A graphics device that records every call, keeps resources in memory and fails on request.
#pragma once

#include "Platform/Graphics/GraphicsDevice.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <string>
#include <thread>
#include <vector>

namespace ZYL::Gfx::Recording {

// What the device has done and how it should behave; shared by the system and its device.
struct RecordingScript {
    // Every logged call of the system, device, textures and buffers is appended here in call
    // order; tests read it back through Lines and Count.
    std::vector<std::string> log;
    DeviceCaps caps;
    bool capsFail = false;
    // Returned as-is by GetAdapterCount.
    uint32_t adapters = 1;
    // Results of TestCooperativeLevel, front first; OK once empty.
    std::deque<Result> cooperativeLevels;
    // Number of upcoming Present calls that return DeviceLost; each failing call decrements it,
    // and Present returns OK once it reaches zero.
    int presentFailures = 0;
    // Any value other than OK is returned by Reset after logging and before the back buffer is
    // resized, so a failed reset leaves the old size.
    Result resetResult = OK;
    // Checked only after the id is taken and the call is logged, so a failed creation still bumps
    // texturesCreated and still appears in the log.
    Result createTextureResult = OK;
    // Results of the next vertex-buffer creations and vertex-buffer locks, front first; OK once empty.
    std::deque<Result> vertexBufferCreations;
    std::deque<Result> vertexBufferLocks;
    // SetScissorRect still logs the rectangle when this makes it fail.
    bool failScissor = false;
    // When set, SetRenderTarget fails before logging and keeps the current target.
    bool failSetRenderTarget = false;
    // Slept on the calling thread before each texture creation; zero skips the sleep.
    std::chrono::milliseconds createTextureDelay{0};
    // Raised by each RecordingTexture constructor and lowered by its destructor, so it counts
    // textures not yet released.
    int liveTextures = 0;
    // Counts creation attempts, failed ones included; the new count is the texture's #id in log
    // lines.
    int texturesCreated = 0;

    // Log lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        // Starts-with match via rfind at position 0, so "Lock" picks up both "LockRect #1 ..." and
        // "LockVertexBuffer ..." lines.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    size_t Count(const std::string& prefix) const { return Lines(prefix).size(); }
};

// Looks the name up by the state's integer value in a fixed table; any value past the end of the
// table yields "?", so the log never reads outside the array.
inline const char* RenderStateName(RenderState state) {
    static const char* const names[] = {
        "ZEnable",  "ZWriteEnable", "AlphaTestEnable",  "AlphaBlendEnable", "SeparateAlphaBlendEnable",
        "SrcBlend", "DestBlend",    "SrcBlendAlpha",    "DestBlendAlpha",   "BlendOp",
        "CullMode", "Clipping",     "ScissorTestEnable"};
    return size_t(state) < std::size(names) ? names[size_t(state)] : "?";
}

// Reset edits desc directly on the device's back buffer, so GetDesc reports the new size after a
// successful reset.
class RecordingSurface : public Surface {
public:
    // The name is what SetRenderTarget writes into the log.
    RecordingSurface(SurfaceDesc desc, std::string name) : desc(desc), name(std::move(name)) {}
    SurfaceDesc GetDesc() const override { return desc; }
    SurfaceDesc desc;
    std::string name;
    std::vector<uint32_t> pixels;
};

class RecordingTexture : public Texture {
public:
    // Backs the texture with width*height*4 zeroed bytes, four bytes per pixel; a 4x4 texture gets
    // 64 bytes.
    RecordingTexture(RecordingScript& script, SurfaceDesc desc, int id)
        : script(script), desc(desc), id(id), memory(size_t(desc.width) * desc.height * 4, 0) {
        ++script.liveTextures;
    }
    ~RecordingTexture() override {
        --script.liveTextures;
        // The log line carries the id, so tests can tell which texture was released.
        script.log.push_back(fmt::format("ReleaseTexture #{}", id));
    }
    // Every mip level reports the same description.
    SurfaceDesc GetLevelDesc(uint32_t) const override { return desc; }
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override {
        // Only level 0 can be locked, only one lock may be open at a time, and render-target
        // textures cannot be locked; each case returns InvalidCall without logging.
        if (level != 0 || locked || (desc.usage & UsageRenderTarget)) return InvalidCall;
        Rect area{0, 0, int32_t(desc.width), int32_t(desc.height)};
        // A null rect locks the whole texture.
        if (rect) area = *rect;
        // Rectangles reaching outside the texture are rejected before the lock state changes.
        if (area.left < 0 || area.top < 0 || area.right > int32_t(desc.width) ||
            area.bottom > int32_t(desc.height))
            return InvalidCall;
        locked = true;
        script.log.push_back(fmt::format("LockRect #{} {},{},{},{} flags={}", id, area.left, area.top,
                                         area.right, area.bottom, flags));
        // Pitch is always a full row of the texture, whatever the rect; bits points at the rect's
        // first pixel. Example: 4x4 texture, rect left=1 top=2 gives pitch 16 and offset 2*16+1*4
        // = 36.
        out.pitch = int32_t(desc.width * 4);
        out.bits = memory.data() + size_t(area.top) * out.pitch + size_t(area.left) * 4;
        return OK;
    }
    // Unlocking without an open lock is InvalidCall; a successful unlock is logged.
    Result UnlockRect(uint32_t) override {
        if (!locked) return InvalidCall;
        locked = false;
        script.log.push_back(fmt::format("UnlockRect #{}", id));
        return OK;
    }
    Result GetSurfaceLevel(uint32_t, Surface** out) override {
        *out = new RecordingSurface(desc, fmt::format("texture#{}", id));
        return OK;
    }
    RecordingScript& script;
    SurfaceDesc desc;
    int id;
    std::vector<uint8_t> memory;
    bool locked = false;
};

// kind names the buffer in log lines and also selects the scripted lock results: only
// "VertexBuffer" buffers consume vertexBufferLocks.
template <typename Base> class RecordingBuffer : public Base {
public:
    RecordingBuffer(RecordingScript& script, uint32_t size, std::string kind)
        : script(script), memory(size, 0), kind(std::move(kind)) {}
    ~RecordingBuffer() override { script.log.push_back("Release" + kind); }
    Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override {
        // Size 0 means from offset to the end: a 64-byte buffer locked at offset 16 with size 0
        // locks 48 bytes.
        if (size == 0) size = uint32_t(memory.size()) - offset;
        // The sum is taken in size_t so it cannot wrap before the comparison.
        if (size_t(offset) + size > memory.size()) return InvalidCall;
        // One queued result is consumed per vertex-buffer lock; a queued OK lets the lock go
        // ahead, a failure returns early and nothing is logged.
        if (kind == "VertexBuffer" && !script.vertexBufferLocks.empty()) {
            const Result result = script.vertexBufferLocks.front();
            script.vertexBufferLocks.pop_front();
            if (Failed(result)) return result;
        }
        script.log.push_back(fmt::format("Lock{} {} {} flags={}", kind, offset, size, flags));
        *out = memory.data() + offset;
        return OK;
    }
    // Unlocking is never logged and always succeeds.
    Result Unlock() override { return OK; }
    RecordingScript& script;
    std::vector<uint8_t> memory;
    std::string kind;
};

// These objects carry no state; the device only hands them out.
class RecordingObject : public VertexDeclaration {};
class RecordingVertexShader : public VertexShader {};
class RecordingPixelShader : public PixelShader {};

class RecordingDevice : public Device {
public:
    explicit RecordingDevice(RecordingScript& script, const PresentParameters& params) : script(script) {
        // The back buffer is a render target of the requested size.
        SurfaceDesc desc{Format::X8R8G8B8, UsageRenderTarget, Pool::Default, params.backBufferWidth,
                         params.backBufferHeight};
        backBuffer = new RecordingSurface(desc, "backbuffer");
        target = backBuffer;
        // The back buffer is held twice, as backBuffer and as target, so the two releases in the
        // destructor stay balanced.
        target->AddRef();
    }
    ~RecordingDevice() override {
        // The target is released before the back buffer; when the target is still the back buffer,
        // the second release drops the last reference.
        SafeRelease(target);
        SafeRelease(backBuffer);
        script.log.push_back("ReleaseDevice");
    }
    void Log(std::string line) { script.log.push_back(std::move(line)); }

    // Pops one scripted result per call and logs its numeric value; with the queue empty every
    // call reports OK.
    Result TestCooperativeLevel() override {
        Result result = OK;
        if (!script.cooperativeLevels.empty()) {
            result = script.cooperativeLevels.front();
            script.cooperativeLevels.pop_front();
        }
        Log(fmt::format("TestCooperativeLevel {}", int(result)));
        return result;
    }
    Result Reset(PresentParameters& params) override {
        // Logged before the scripted result is checked, so failed resets also appear.
        Log(fmt::format("Reset {}x{} windowed={}", params.backBufferWidth, params.backBufferHeight,
                        params.windowed));
        if (script.resetResult != OK) return script.resetResult;
        backBuffer->desc.width = params.backBufferWidth;
        backBuffer->desc.height = params.backBufferHeight;
        return OK;
    }
    Result Present() override {
        Log("Present");
        if (script.presentFailures > 0) {
            --script.presentFailures;
            return DeviceLost;
        }
        return OK;
    }
    Result BeginScene() override {
        Log("BeginScene");
        return OK;
    }
    Result EndScene() override {
        Log("EndScene");
        return OK;
    }
    Result Clear(uint32_t flags, uint32_t argb, float, uint32_t) override {
        Log(fmt::format("Clear {} {:08X}", flags, argb));
        return OK;
    }
    // Mip-level count is ignored; the texture's description keeps only format, usage, pool and
    // size.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t, uint32_t usage, Format format, Pool pool,
                         Texture** out) override {
        if (script.createTextureDelay.count()) std::this_thread::sleep_for(script.createTextureDelay);
        const int id = ++script.texturesCreated;
        Log(fmt::format("CreateTexture #{} {}x{} usage={} format={} pool={}", id, width, height, usage,
                        int(format), int(pool)));
        if (script.createTextureResult != OK) return script.createTextureResult;
        *out = new RecordingTexture(script, SurfaceDesc{format, usage, pool, width, height}, id);
        return OK;
    }
    // Logged before the scripted result, so a creation that fails still shows up.
    Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool, VertexBuffer** out) override {
        Log(fmt::format("CreateVertexBuffer {} usage={}", bytes, usage));
        if (!script.vertexBufferCreations.empty()) {
            const Result result = script.vertexBufferCreations.front();
            script.vertexBufferCreations.pop_front();
            if (Failed(result)) return result;
        }
        auto* buffer = new RecordingBuffer<VertexBuffer>(script, bytes, "VertexBuffer");
        // Each created vertex buffer is kept here so tests can read what was written into it; the
        // device's destructor does not release them.
        vertexBuffers.push_back(buffer);
        *out = buffer;
        return OK;
    }
    Result CreateIndexBuffer(uint32_t bytes, uint32_t, Format, Pool, IndexBuffer** out) override {
        Log(fmt::format("CreateIndexBuffer {}", bytes));
        auto* buffer = new RecordingBuffer<IndexBuffer>(script, bytes, "IndexBuffer");
        // Only the most recently created index buffer is remembered.
        lastIndexBuffer = buffer;
        *out = buffer;
        return OK;
    }
    Result CreateVertexDeclaration(const VertexElement*, uint32_t count, VertexDeclaration** out) override {
        Log(fmt::format("CreateVertexDeclaration {}", count));
        *out = new RecordingObject;
        return OK;
    }
    Result CreateVertexShader(const void* code, uint32_t size, VertexShader** out) override {
        // Code that HasShaderToken rejects gives InvalidCall with no log line and no object.
        if (!HasShaderToken(code, size, VertexShaderKind)) return InvalidCall;
        Log("CreateVertexShader");
        *out = new RecordingVertexShader;
        return OK;
    }
    Result CreatePixelShader(const void* code, uint32_t size, PixelShader** out) override {
        if (!HasShaderToken(code, size, PixelShaderKind)) return InvalidCall;
        Log("CreatePixelShader");
        *out = new RecordingPixelShader;
        return OK;
    }
    // A null surface or failSetRenderTarget gives InvalidCall with no log line and leaves the old
    // target in place.
    Result SetRenderTarget(uint32_t, Surface* surface) override {
        if (!surface || script.failSetRenderTarget) return InvalidCall;
        // Assumes every surface passed in is a RecordingSurface, as the back buffer and texture
        // levels are.
        Log("SetRenderTarget " + static_cast<RecordingSurface*>(surface)->name);
        // The new surface gains a reference before the old target loses one, so setting the
        // current target again never drops it to zero.
        surface->AddRef();
        SafeRelease(target);
        target = surface;
        return OK;
    }
    Result GetRenderTarget(uint32_t, Surface** out) override {
        // The caller receives its own reference and must release it.
        target->AddRef();
        *out = target;
        return OK;
    }
    Result SetViewport(const Viewport& value) override {
        viewport = value;
        Log(fmt::format("SetViewport {} {} {} {}", value.x, value.y, value.width, value.height));
        return OK;
    }
    Result GetViewport(Viewport& out) override {
        out = viewport;
        return OK;
    }
    // A single matrix serves every transform state: the last SetTransform wins, and GetTransform
    // returns it whatever state is asked for.
    Result SetTransform(TransformState, const Matrix4& matrix) override {
        projection = matrix;
        return OK;
    }
    Result GetTransform(TransformState, Matrix4& out) override {
        out = projection;
        return OK;
    }
    Result SetScissorRect(const Rect& rect) override {
        Log(fmt::format("SetScissorRect {} {} {} {}", rect.left, rect.top, rect.right, rect.bottom));
        // The rectangle is logged even when the scripted failure is returned.
        return script.failScissor ? InvalidCall : OK;
    }
    Result SetRenderState(RenderState state, uint32_t value) override {
        Log(fmt::format("SetRenderState {} {}", RenderStateName(state), value));
        return OK;
    }
    Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override {
        Log(fmt::format("SetSamplerState {} {} {}", stage, int(state), value));
        return OK;
    }
    Result SetTexture(uint32_t stage, Texture* texture) override {
        Log(fmt::format("SetTexture {} {}", stage,
                        texture ? "#" + std::to_string(static_cast<RecordingTexture*>(texture)->id)
                                : "null"));
        return OK;
    }
    Result SetVertexDeclaration(VertexDeclaration* declaration) override {
        Log(declaration ? "SetVertexDeclaration" : "SetVertexDeclaration null");
        return OK;
    }
    Result SetVertexShader(VertexShader* shader) override {
        Log(shader ? "SetVertexShader" : "SetVertexShader null");
        return OK;
    }
    Result SetPixelShader(PixelShader* shader) override {
        Log(shader ? "SetPixelShader" : "SetPixelShader null");
        return OK;
    }
    Result SetVertexShaderConstantF(uint32_t first, const float* data, uint32_t count) override {
        Log(fmt::format("SetVertexShaderConstantF {} {}", first, count));
        // Copies count*4 floats, four per constant register: first=4, count=2 stores 8 floats
        // under key 4.
        vertexConstantUploads.emplace_back(first, std::vector<float>(data, data + size_t(count) * 4));
        return OK;
    }
    // Pixel constants are only logged; their values are not kept.
    Result SetPixelShaderConstantF(uint32_t first, const float*, uint32_t count) override {
        Log(fmt::format("SetPixelShaderConstantF {} {}", first, count));
        return OK;
    }
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        Log(fmt::format("SetStreamSource {} {} {} {}", stream, buffer ? "buffer" : "null", offset, stride));
        return OK;
    }
    Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) override {
        Log(fmt::format("SetStreamSourceFreq {} {:08X}", stream, setting));
        return OK;
    }
    Result SetIndices(IndexBuffer*) override {
        Log("SetIndices");
        return OK;
    }
    Result DrawIndexedPrimitive(PrimitiveType, int32_t base, uint32_t, uint32_t vertices, uint32_t start,
                                uint32_t primitives) override {
        Log(fmt::format("DrawIndexedPrimitive {} {} {} {}", base, vertices, start, primitives));
        return OK;
    }
    // Reports success without writing anything into the destination.
    Result GetRenderTargetData(Surface*, uint32_t*, uint32_t, uint32_t) override { return OK; }

    RecordingScript& script;
    RecordingSurface* backBuffer = nullptr;
    Surface* target = nullptr;
    Viewport viewport;
    Matrix4 projection;
    std::vector<RecordingBuffer<VertexBuffer>*> vertexBuffers;
    RecordingBuffer<IndexBuffer>* lastIndexBuffer = nullptr;
    std::vector<std::pair<uint32_t, std::vector<float>>> vertexConstantUploads;
};

class RecordingSystem : public System {
public:
    explicit RecordingSystem(RecordingScript& script) : script(script) {}
    uint32_t WindowFlags() const override { return 0; }
    // Adapter count comes from the script.
    uint32_t GetAdapterCount() override { return script.adapters; }
    Result GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) override {
        // Adapter index 1 always fails; every other index gets the same description.
        if (adapter == 1) return Fail;
        out.description = "Recording adapter";
        return OK;
    }
    Result GetAdapterDisplayMode(uint32_t, DisplayMode& out) override {
        // A fixed 1920x1080 mode at 60 Hz.
        out = {1920, 1080, 60, Format::X8R8G8B8};
        return OK;
    }
    Result GetDeviceCaps(uint32_t, DeviceCaps& out) override {
        // The scripted caps are copied out even when the call then reports Fail.
        out = script.caps;
        return script.capsFail ? Fail : OK;
    }
    Result CreateDevice(uint32_t, SDL_Window*, uint32_t flags, PresentParameters& params,
                        Device** out) override {
        script.log.push_back(fmt::format("CreateDevice {}x{} flags={:X}", params.backBufferWidth,
                                         params.backBufferHeight, flags));
        // The created device is kept for tests; the system never releases it.
        device = new RecordingDevice(script, params);
        *out = device;
        return OK;
    }
    RecordingScript& script;
    RecordingDevice* device = nullptr;
};

} // namespace ZYL::Gfx::Recording

#include "Engine/Foundation/CVar.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Foundation/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace ZYL::Testing {

using Gfx::Recording::RecordingDevice;
using Gfx::Recording::RecordingScript;
using Gfx::Recording::RecordingSystem;

// Log lines captured for the assertions of one test.
struct CapturedLog {
    // Guards lines, shared by sink writes and test queries.
    std::mutex lock;
    std::vector<std::string> lines;
    // Substring match anywhere in a line, unlike RecordingScript::Lines, which matches prefixes.
    bool Contains(const std::string& text) {
        std::lock_guard guard(lock);
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    size_t CountOf(const std::string& text) {
        std::lock_guard guard(lock);
        size_t count = 0;
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
};

// Shares ownership of the CapturedLog with the test, so lines stay readable after the sink is
// removed.
class CaptureSink : public LogSink {
public:
    explicit CaptureSink(std::shared_ptr<CapturedLog> log) : log(std::move(log)) {}
    void Write(LogLevel level, const char* text) override {
        std::lock_guard guard(log->lock);
        // Each line is stored as "<level name>: <text>".
        log->lines.push_back(std::string(LogLevelName(level)) + ": " + text);
    }

private:
    std::shared_ptr<CapturedLog> log;
};

// Runs from the build tree, where the shader files are, with SDL's video up (the dummy driver when
// nothing else started it).
inline void PrepareRendererEnvironment(bool realVideo) {
    // With ZYL_BINARY_DIR set, the test moves there; a failed chdir marks the test failed but
    // setup continues.
    if (const char* binary = std::getenv("ZYL_BINARY_DIR")) {
        if (chdir(binary) != 0) ADD_FAILURE() << "cannot enter " << binary;
    }
    // Video is started only once; the dummy driver is chosen only when no real video is wanted,
    // and a failed start aborts just this function through ASSERT_EQ.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!realVideo) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
}

// The renderer's factory takes no arguments, so Start stores the test's script here before
// installing MakeRecordingSystem, which reads it.
inline RecordingScript* activeScript = nullptr;
inline Gfx::System* MakeRecordingSystem() {
    return new RecordingSystem(*activeScript);
}

// A renderer over the recording device.
class RecordingRendererTest : public ::testing::Test {
protected:
    // The default caps report hardware T&L, dynamic textures and shader model 3.0; tests may
    // change script.caps before calling Start.
    void SetUp() override {
        PrepareRendererEnvironment(false);
        script.caps.devCaps = Gfx::DevCapsHwTransformAndLight;
        script.caps.caps2 = Gfx::Caps2DynamicTextures;
        script.caps.vertexShaderVersion = Gfx::ShaderVersion(3, 0);
        script.caps.pixelShaderVersion = Gfx::ShaderVersion(3, 0);
        log = std::make_shared<CapturedLog>();
        AddLogSink(std::make_unique<CaptureSink>(log));
    }

    void TearDown() override {
        // The renderer is destroyed first, while the factory, cvars and log sinks it may use are
        // still in place.
        renderer.reset();
        Renderer::SetSystemFactory(nullptr);
        cvInstancingType.Set(cvInstancingType.GetDefault());
        cvNPOTSupport.Set(cvNPOTSupport.GetDefault());
        RemoveLogSinks();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Sets the cvars before Init so the renderer reads the requested instancing and NPOT modes
    // during setup.
    void Start(int width = 1366, int height = 768, int instancing = 0, int npot = 0) {
        cvInstancingType.Set(instancing);
        cvNPOTSupport.Set(npot);
        activeScript = &script;
        Renderer::SetSystemFactory(&MakeRecordingSystem);
        renderer = std::make_unique<Renderer>();
        RendererSettings settings;
        settings.WindowWidth = width;
        settings.WindowHeight = height;
        settings.Title = "test";
        renderer->Init(settings);
        // Events and the recorded calls from initialization are dropped, so tests see only what
        // they do after Start.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        script.log.clear();
    }

    // Valid only after Start, and only because the renderer's device came from RecordingSystem.
    RecordingDevice& Device() { return *static_cast<RecordingDevice*>(renderer->device); }

    // A ready texture record of the given size.
    Texture* MakeTexture(int width = 4, int height = 4) {
        // Creates a width x height texture flagged as a decoded image.
        return renderer->CreateEmptyTexture(width, height, TextureFlagDecodedImage, 0, 0);
    }

    // Allocates and fills one quad and draws it.
    uint32_t Quad(Texture* texture, RenderColor tint = {}, uint32_t blend = BlendAlpha, float x = 0,
                  float y = 0) {
        uint32_t first = 0;
        // AllocVertices reports in first the index of the four reserved vertices, and Quad returns
        // it.
        Vertex* v = renderer->AllocVertices(4, first);
        // Fills a 10x10 quad at (x, y) with texture coordinates 0..1.
        MakeQuadVertices(x, y, x + 10, y + 10, 0, 0, 1, 1, v, 1.0f);
        renderer->DrawQuads(texture, first, tint, blend);
        return first;
    }

    // The type of each queued renderer command, in queue order.
    std::vector<uint32_t> CommandTypes() const {
        std::vector<uint32_t> types;
        for (const auto& command : renderer->commands)
            types.push_back(command.type);
        return types;
    }

    RecordingScript script;
    std::shared_ptr<CapturedLog> log;
    std::unique_ptr<Renderer> renderer;
};

} // namespace ZYL::Testing

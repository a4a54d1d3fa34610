// The graphics device layer: the small Direct3D-9-like device interface the renderer draws through.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct SDL_Window;

namespace ZYL::Gfx {

// Results of device calls; 0 is success.
enum Result : int32_t {
    OK = 0,
    Fail = -1,
    DeviceLost = -2,
    DeviceNotReset = -3,
    DeviceRemoved = -4,
    DriverInternalError = -5,
    OutOfVideoMemory = -6,
    OutOfMemory = -7,
    InvalidCall = -8,
    NotAvailable = -9,
};
inline bool Failed(Result r) {
    return r != OK;
}

enum class Format : uint32_t { Unknown = 0, A8R8G8B8, X8R8G8B8, Index16 };
enum class Pool : uint32_t { Default = 0, Managed, SystemMem };

// Usage bits of resources.
constexpr uint32_t UsageDynamic = 1;
constexpr uint32_t UsageWriteOnly = 2;
constexpr uint32_t UsageRenderTarget = 4;

// Lock flags.
constexpr uint32_t LockDiscard = 1;
constexpr uint32_t LockReadOnly = 2;
constexpr uint32_t LockNoOverwrite = 4;

// Clear flags.
constexpr uint32_t ClearTarget = 1;

// Stream frequency flags, or-ed with a count.
constexpr uint32_t StreamIndexedData = 0x40000000u;
constexpr uint32_t StreamInstanceData = 0x80000000u;

// Vertex-processing creation flags.
constexpr uint32_t CreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t CreateHardwareVertexProcessing = 0x40;
constexpr uint32_t CreateFpuPreserve = 0x02;

// Capability bits.
constexpr uint32_t DevCapsHwTransformAndLight = 0x10000;
constexpr uint32_t TextureCapsPow2 = 0x2;
constexpr uint32_t Caps2DynamicTextures = 0x20000000;
constexpr uint32_t ShaderVersion(uint32_t major, uint32_t minor) {
    return (major << 8) | minor;
}

struct Rect {
    int32_t left, top, right, bottom;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// Rows of a 4x4 float matrix.
struct Matrix4 {
    float m[4][4] = {};
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
};

struct AdapterIdentifier {
    std::string description;
};

struct DeviceCaps {
    uint32_t devCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t caps2 = 0;
    uint32_t vertexShaderVersion = 0;
    uint32_t pixelShaderVersion = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
};

enum class SwapEffect : uint32_t { Discard = 1 };
enum class PresentInterval : uint32_t { Default = 0, One = 1, Immediate = 0x80000000u };

struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    SwapEffect swapEffect = SwapEffect::Discard;
    SDL_Window* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    uint32_t multiSampleType = 0;
    PresentInterval presentationInterval = PresentInterval::Default;
    // The back buffer can be read after a present. Without it a device may draw straight into the
    // window, whose picture is gone once presented.
    bool lockableBackBuffer = false;
};

enum class DeclType : uint8_t { Float1 = 0, Float2, Float3, Float4 };
enum class DeclUsage : uint8_t { Position = 0, TexCoord, Color };

struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    DeclType type;
    DeclUsage usage;
    uint8_t usageIndex;
};

enum class RenderState : uint32_t {
    ZEnable,
    ZWriteEnable,
    AlphaTestEnable,
    AlphaBlendEnable,
    SeparateAlphaBlendEnable,
    SrcBlend,
    DestBlend,
    SrcBlendAlpha,
    DestBlendAlpha,
    BlendOp,
    CullMode,
    Clipping,
    ScissorTestEnable,
    Count
};

enum Blend : uint32_t { BlendZero = 1, BlendOne, BlendSrcAlpha, BlendInvSrcAlpha };
enum Cull : uint32_t { CullNone = 1 };
enum BlendOperation : uint32_t { BlendOpAdd = 1 };

enum class SamplerState : uint32_t { AddressU, AddressV, MinFilter, MagFilter, Count };
enum TextureAddress : uint32_t { AddressWrap = 1, AddressClamp = 3 };
enum TextureFilter : uint32_t { FilterPoint = 1, FilterLinear = 2 };

enum class TransformState : uint32_t { Projection = 0 };
enum class PrimitiveType : uint32_t { TriangleList = 4 };

// Reference-counted device object: made with one reference, freed by the last Release.
class Object {
public:
    virtual ~Object() = default;
    uint32_t AddRef() { return refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() {
        const uint32_t left = refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<uint32_t> refs{1};
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t width = 0, height = 0;
};

class Surface : public Object {
public:
    virtual SurfaceDesc GetDesc() const = 0;
};

class Texture : public Object {
public:
    virtual SurfaceDesc GetLevelDesc(uint32_t level) const = 0;
    // A null rectangle locks the whole level. Rows follow the returned pitch, top row first;
    // A8R8G8B8 texels are the bytes B, G, R, A. Locks belong to the device's thread: the locked
    // texels may be read back from the device, and written to it on unlocking.
    virtual Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
    // Adds a reference to the surface it returns.
    virtual Result GetSurfaceLevel(uint32_t level, Surface** out) = 0;
};

// Vertex and index buffers lock alike; they stay two types so that neither is bound as the other.
class Buffer : public Object {
public:
    // A size of 0 locks from the offset to the end. The locked memory is for writing only.
    virtual Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class VertexBuffer : public Buffer {};
class IndexBuffer : public Buffer {};

// Shader code starts with a version token: minor, major, then 0xFFFE for vertex or 0xFFFF for
// pixel shaders. The kind is the token's third byte.
constexpr uint8_t VertexShaderKind = 0xFE;
constexpr uint8_t PixelShaderKind = 0xFF;
inline bool HasShaderToken(const void* code, uint32_t size, uint8_t kind) {
    const auto* bytes = static_cast<const uint8_t*>(code);
    return bytes && size >= 4 && bytes[2] == kind && bytes[3] == 0xFF;
}

class VertexDeclaration : public Object {};
class VertexShader : public Object {};
class PixelShader : public Object {};

// Drawing happens into top-down targets: row 0 is the top of the picture, as in Direct3D.
class Device : public Object {
public:
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset(PresentParameters& params) = 0;
    virtual Result Present() = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;

    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 Format format, Pool pool, Texture** out) = 0;
    virtual Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool pool, VertexBuffer** out) = 0;
    virtual Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** out) = 0;
    virtual Result CreateVertexDeclaration(const VertexElement* elements, uint32_t count,
                                           VertexDeclaration** out) = 0;
    // Code is the shader file's bytes: a 4-byte version token, then the program text.
    virtual Result CreateVertexShader(const void* code, uint32_t size, VertexShader** out) = 0;
    virtual Result CreatePixelShader(const void* code, uint32_t size, PixelShader** out) = 0;

    virtual Result SetRenderTarget(uint32_t index, Surface* surface) = 0;
    virtual Result GetRenderTarget(uint32_t index, Surface** out) = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;
    virtual Result GetViewport(Viewport& out) = 0;
    virtual Result SetTransform(TransformState state, const Matrix4& matrix) = 0;
    virtual Result GetTransform(TransformState state, Matrix4& out) = 0;
    virtual Result SetScissorRect(const Rect& rect) = 0;
    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
    virtual Result SetTexture(uint32_t stage, Texture* texture) = 0;
    virtual Result SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result SetVertexShader(VertexShader* shader) = 0;
    virtual Result SetPixelShader(PixelShader* shader) = 0;
    virtual Result SetVertexShaderConstantF(uint32_t first, const float* data, uint32_t count) = 0;
    virtual Result SetPixelShaderConstantF(uint32_t first, const float* data, uint32_t count) = 0;
    virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                   uint32_t stride) = 0;
    virtual Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual Result SetIndices(IndexBuffer* buffer) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t numVertices, uint32_t startIndex,
                                        uint32_t primitiveCount) = 0;

    // Reads a render target into 32-bit A8R8G8B8 values, rows top first (width x height values).
    virtual Result GetRenderTargetData(Surface* source, uint32_t* out, uint32_t width, uint32_t height) = 0;
};

// The device's maker: adapters, their modes and capabilities.
class System : public Object {
public:
    // SDL window flags the device needs on the window it draws into.
    virtual uint32_t WindowFlags() const = 0;
    virtual uint32_t GetAdapterCount() = 0;
    virtual Result GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) = 0;
    virtual Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) = 0;
    virtual Result GetDeviceCaps(uint32_t adapter, DeviceCaps& out) = 0;
    virtual Result CreateDevice(uint32_t adapter, SDL_Window* window, uint32_t behaviorFlags,
                                PresentParameters& params, Device** out) = 0;
};

// Releases and nulls a device-object pointer.
template <typename T> inline void SafeRelease(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The shipped backend: OpenGL 3.3 core through an SDL GL context. Null when unavailable.
System* CreateGLSystem();

} // namespace ZYL::Gfx

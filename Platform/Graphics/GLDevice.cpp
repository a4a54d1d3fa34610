// The graphics device on OpenGL 3.3 core: resources, state, drawing, the back buffer and present.
#include "Platform/Graphics/GLDevice.h"

#include "Platform/Graphics/NativeWindow.h"

// With this defined, glcorearb.h declares the OpenGL functions as prototypes, so the code below
// calls core 3.3 entry points directly by name.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace ZYL::Gfx {

namespace {

// Each constant register holds four floats: the constant arrays below are sized at four times
// these counts, and each register set copies 16 bytes.
constexpr uint32_t VertexConstantRegisters = 256;
constexpr uint32_t PixelConstantRegisters = 224;
// Texture stages: each stage has its own texture unit (GL_TEXTURE0 + stage) and its own sampler
// object.
constexpr uint32_t Stages = 2;
// Vertex streams: a declaration element naming a stream at or past this count is refused.
constexpr uint32_t Streams = 2;
// The texture unit used for uploads, so stage bindings stay as the renderer set them.
constexpr GLenum UploadUnit = GL_TEXTURE0 + 7;

// A linked program for one pair of vertex and pixel shaders, with its uniform locations looked up
// once at link time. The two generations record which constant sets the program last received.
// yDirectionSet starts at 0, a value no flip ever takes, so the first draw always sets the flip.
struct Program {
    GLuint id = 0;
    GLint vertexConstants = -1, vertexConstantCount = 0;
    GLint pixelConstants = -1, pixelConstantCount = 0;
    uint64_t vertexGeneration = 0, pixelGeneration = 0;
    GLint yDirection = -1;
    float yDirectionSet = 0;
};

// What outlives the device: resources check it before touching GL, and shaders drop their programs.
struct Context {
    SDL_GLContext gl = nullptr;
    bool alive = false;
    // Keyed by the pair (vertex shaderId, pixel shaderId), so each shader pair is linked at most
    // once while both shaders live.
    std::map<std::pair<uint64_t, uint64_t>, Program> programs;
    // Shader ids only grow and are never reused, so a key left by a destroyed shader can never
    // match a later one.
    uint64_t nextShaderId = 1;
    // Attaches a texture for reading its texels back; made on first use.
    GLuint readFramebuffer = 0;

    // GL calls work only where the context is current.
    bool Usable() const { return alive && SDL_GL_GetCurrentContext() == gl; }

    // Removes every program that uses the shader on either side. The GL program is deleted only
    // while the context lives; afterwards the entries are only dropped from the map.
    void DropPrograms(uint64_t shaderId) {
        for (auto it = programs.begin(); it != programs.end();) {
            if (it->first.first == shaderId || it->first.second == shaderId) {
                if (alive) glDeleteProgram(it->second.id);
                it = programs.erase(it);
            } else {
                ++it;
            }
        }
    }
};
using ContextPtr = std::shared_ptr<Context>;

// Reads a single error flag. Callers call glGetError() first to clear any earlier flag, so what
// comes back reflects their own calls: out of memory becomes OutOfVideoMemory and any other error
// becomes InvalidCall.
Result FromGLError() {
    switch (glGetError()) {
    case GL_NO_ERROR:
        return OK;
    case GL_OUT_OF_MEMORY:
        return OutOfVideoMemory;
    default:
        return InvalidCall;
    }
}

// Memory for the texels of an open lock. Large areas are mapped from the system and returned to
// it when freed: a heap would keep them resident, in holes between the driver's own storage.
class LockMemory {
public:
    // The object owns its memory, so it cannot be copied; the destructor hands the memory back.
    LockMemory() = default;
    LockMemory(const LockMemory&) = delete;
    LockMemory& operator=(const LockMemory&) = delete;
    ~LockMemory() { Free(); }

    // Zeroed when asked (fresh mappings always are); memory still held is reused when it is large
    // enough. False when no memory is left.
    bool Allocate(size_t bytes, bool zeroed) {
        // The reuse path keeps the old block and zeroes only the first `bytes`. For example, a 4
        // KiB block asked for 1 KiB clears that 1 KiB and leaves the rest as it was.
        if (data && capacity >= bytes) {
            if (zeroed) std::memset(data, 0, bytes);
            return true;
        }
        // Old contents are given up before a larger block is taken, so a failure below leaves no
        // memory held.
        Free();
        // Areas of 1 MiB or more are mapped. A 512×512 lock (512·512·4 = 1 MiB exactly) is mapped;
        // a 256×256 lock (256 KiB) comes from the heap. Anonymous mappings read as zeros, so
        // `zeroed` needs no memset there, and MAP_POPULATE makes the pages resident up front.
        if (bytes >= MappedFrom) {
            void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                                -1, 0);
            if (mapped == MAP_FAILED) return false;
            data = static_cast<uint8_t*>(mapped);
            mappedBytes = bytes;
        } else {
            data = static_cast<uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
        }
        // Capacity stays 0 on failure, so the next Allocate cannot take the reuse path over a null
        // pointer.
        capacity = data ? bytes : 0;
        return data != nullptr;
    }
    // A non-zero mappedBytes marks memory from mmap; heap memory, or no memory at all, goes
    // through std::free, which does nothing for null.
    void Free() {
        if (mappedBytes)
            munmap(data, mappedBytes);
        else
            std::free(data);
        data = nullptr;
        capacity = mappedBytes = 0;
    }
    uint8_t* Data() const { return data; }

private:
    static constexpr size_t MappedFrom = size_t(1) << 20;
    uint8_t* data = nullptr;
    size_t capacity = 0, mappedBytes = 0;
};

class GLTexture;

// The render-target view of a texture or of the back buffer. Drawing and reading both go through
// its framebuffer, and 0 stands for the window's own framebuffer.
class GLSurface : public Surface {
public:
    // A texture's level 0 (holding a reference to the texture) or the device's back buffer.
    GLSurface(ContextPtr context, GLTexture* texture, GLuint textureId, SurfaceDesc desc);
    // Used for the back buffer. `owned` false means the destructor leaves the framebuffer alone,
    // because the device deletes its off-screen framebuffer itself.
    GLSurface(ContextPtr context, GLuint framebuffer, SurfaceDesc desc, bool owned)
        : context(std::move(context)), fbo(framebuffer), ownsFramebuffer(owned), desc(desc) {}
    ~GLSurface() override;
    SurfaceDesc GetDesc() const override { return desc; }
    GLuint Framebuffer() const { return fbo; }
    // The back buffer's framebuffer: the device's off-screen one, or 0 for the window itself.
    void UseFramebuffer(GLuint framebuffer) { fbo = framebuffer; }
    // Changes only the recorded size; the storage behind the framebuffer is sized by the device's
    // Reset.
    void Resize(uint32_t width, uint32_t height) {
        desc.width = width;
        desc.height = height;
    }

private:
    ContextPtr context;
    GLTexture* texture = nullptr;
    GLuint fbo = 0;
    bool ownsFramebuffer = true;
    SurfaceDesc desc;
};

// A lockable texture keeps no copy of its texels: the driver's storage is the only one. A lock
// hands out memory for just the locked area, filled from the texture unless the lock discards it;
// unlocking writes it back (unless read-only) and frees it. Dynamic textures, rewritten every
// frame, keep that memory for their next lock.
class GLTexture : public Texture {
public:
    GLTexture(ContextPtr context, SurfaceDesc desc) : context(std::move(context)), desc(desc) {}
    // With the context gone the texture name died along with it, so nothing is deleted.
    ~GLTexture() override {
        if (context->alive && id) glDeleteTextures(1, &id);
    }

    // Each side must be between 1 and 16384. The driver is then asked about the exact size through
    // the proxy target, since that limit can be lower.
    Result Create() {
        if (desc.width == 0 || desc.height == 0 || desc.width > 16384 || desc.height > 16384)
            return InvalidCall;
        // Clears any earlier error so that FromGLError below reports only this creation.
        glGetError();
        glGenTextures(1, &id);
        glActiveTexture(UploadUnit);
        glBindTexture(GL_TEXTURE_2D, id);
        // A single level: CreateTexture refuses more than one, and base and max level 0 keep the
        // texture complete for sampling without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The alpha channel reads as one whatever was written, so textures without alpha sample as
        // opaque.
        if (desc.format == Format::X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The storage comes with the first write of the whole level (every picture upload is one),
        // so the driver takes it after the caller's own copy of the pixels is gone; anything else
        // first sees the zeros a new texture reads as (Define). Whether the driver can hold a
        // texture of this size is asked now.
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, GLsizei(desc.width), GLsizei(desc.height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        GLint proxyWidth = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
        if (const Result result = FromGLError(); Failed(result)) return result;
        // A proxy width of 0 is how the driver says it cannot hold a texture of this size and
        // format.
        if (proxyWidth == 0) return InvalidCall;
        undefined = true;
        // Render targets are drawn into and read through their surface at once.
        if (desc.usage & UsageRenderTarget) Define();
        return FromGLError();
    }

    SurfaceDesc GetLevelDesc(uint32_t) const override { return desc; }

    // Only level 0 can be locked, one lock at a time. Render targets are never locked; they are
    // read through GetRenderTargetData.
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override {
        if (level != 0 || locked || (desc.usage & UsageRenderTarget)) return InvalidCall;
        Rect area{0, 0, int32_t(desc.width), int32_t(desc.height)};
        if (rect) {
            // The rectangle must lie inside the texture and cannot be inverted. An empty one (left
            // == right) is accepted and gets a one-byte buffer.
            if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(desc.width) ||
                rect->bottom > int32_t(desc.height) || rect->left > rect->right || rect->top > rect->bottom)
                return InvalidCall;
            area = *rect;
        }
        const bool readOnly = flags & LockReadOnly;
        // A read-only lock never discards: the caller reads what is there.
        const bool discard = (flags & LockDiscard) && !readOnly;
        // Without a context the texels are gone; what is written goes nowhere.
        const bool dead = !context->alive;
        // Reading back, or writing, takes the context on this thread.
        const bool known = undefined || discard || dead;
        // A current context is needed when texels must be read back, or when the unlock will
        // write. For example, a read-only lock of a texture not yet written, or of one whose
        // context is gone, needs no context.
        if (!dead && (!known || !readOnly) && !context->Usable()) return InvalidCall;
        // Four bytes per texel and rows packed tightly. A lock from x = 10 to x = 30 has a pitch
        // of 80 bytes, and 8 such rows take 640 bytes.
        const size_t pitch = size_t(area.right - area.left) * 4;
        const size_t bytes = std::max<size_t>(pitch * size_t(area.bottom - area.top), 1);
        // A texture not yet written holds zeros, and a discarding lock owes no contents at all.
        // Kept memory already holds what was last written through it.
        const bool kept = staging.Data() && keptValid && SameArea(area, keptArea);
        // The memory is zeroed when its contents stand for a texture that reads as zeros, or for
        // one whose context is gone.
        if (!kept && !staging.Allocate(bytes, undefined || dead)) return OutOfMemory;
        // The kept memory stops counting as a copy while the lock is open, since the caller may
        // change it; UnlockRect decides again whether it does.
        keptValid = false;
        // A read-back failure frees the memory, so no half-read buffer could later pass for kept
        // contents.
        if (!known && !kept && !ReadBack(area, staging.Data())) {
            staging.Free();
            return InvalidCall;
        }
        locked = true;
        lockedArea = area;
        lockFlags = flags;
        out.pitch = int32_t(pitch);
        out.bits = staging.Data();
        return OK;
    }

    // The lock ends before anything else is checked, so a failed write-back still leaves the
    // texture lockable.
    Result UnlockRect(uint32_t level) override {
        if (level != 0 || !locked) return InvalidCall;
        locked = false;
        const Rect area = lockedArea;
        const GLsizei width = area.right - area.left, height = area.bottom - area.top;
        Result result = OK;
        // Nothing is written back for read-only locks, a dead context or an empty area.
        if (!(lockFlags & LockReadOnly) && context->alive && width > 0 && height > 0) {
            // Without the context current the written texels are lost, and the caller learns this
            // through InvalidCall.
            if (!context->Usable()) {
                result = InvalidCall;
            } else {
                glGetError();
                // A write of the whole level to a texture not yet written gives the storage and
                // its contents in one call. A partial write first fills the texture with zeros, so
                // the texels outside the area read as zeros.
                const bool whole = width == GLsizei(desc.width) && height == GLsizei(desc.height);
                if (whole && undefined) {
                    Specify(staging.Data());
                } else {
                    Define();
                    Upload(area.left, area.top, width, height, staging.Data());
                }
                result = FromGLError();
            }
        }
        // Dynamic textures keep their memory and remember the area. It counts as a copy only if
        // the write-back worked and the context still lives.
        if (desc.usage & UsageDynamic) {
            keptArea = area;
            keptValid = result == OK && context->alive;
        } else {
            staging.Free();
        }
        return result;
    }

    // Storage is made first because the surface attaches level 0 to a framebuffer, and that needs
    // the storage to exist.
    Result GetSurfaceLevel(uint32_t level, Surface** out) override {
        if (!out || level != 0) return InvalidCall;
        Define();
        *out = new GLSurface(context, this, id, desc);
        return OK;
    }

    GLuint Id() const { return id; }

    // Gives a texture not yet written its storage and the zeros it reads as.
    void Define() {
        // Does nothing once the texture is written, or when GL cannot be called on this thread; in
        // the second case the texture stays unwritten and a later call tries again.
        if (!undefined || !context->Usable()) return;
        Specify(nullptr);
        const size_t rowBytes = size_t(desc.width) * 4;
        // Zeros go up in bands of about 256 KiB rather than as one buffer the size of the whole
        // texture. A texture 1024 wide has 4096-byte rows, so a band is 64 rows, and a height of
        // 1000 takes 16 uploads, the last one 40 rows. At the widest, 16384 texels, a band is 4
        // rows.
        const uint32_t bandRows = uint32_t(std::max<size_t>(1, (size_t(1) << 18) / rowBytes));
        std::vector<uint8_t> zeros(rowBytes * std::min(bandRows, desc.height), 0);
        for (uint32_t top = 0; top < desc.height; top += bandRows)
            Upload(0, GLint(top), GLsizei(desc.width), GLsizei(std::min(bandRows, desc.height - top)),
                   zeros.data());
    }

private:
    // Makes the storage, filled from packed pixels when given.
    void Specify(const uint8_t* pixels) {
        // A null pointer gives storage whose contents are undefined, which is why Define uploads
        // zeros after it. An alignment of 4 with row length 0 matches the packed rows of width·4
        // bytes used everywhere here.
        glActiveTexture(UploadUnit);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(desc.width), GLsizei(desc.height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The texels are written, or Define is zero-filling them right after this call.
        undefined = false;
    }

    static bool SameArea(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // Packed rows of width texels.
    void Upload(GLint left, GLint top, GLsizei width, GLsizei height, const uint8_t* pixels) {
        glActiveTexture(UploadUnit);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Reads the area's texels into packed rows, top row first (texture rows run as uploaded).
    bool ReadBack(const Rect& area, uint8_t* out) {
        // One framebuffer serves read-back for every texture. It lives in the shared context, and
        // the device deletes it.
        if (!context->readFramebuffer) glGenFramebuffers(1, &context->readFramebuffer);
        GLint previous = 0;
        // The previous read binding is kept and restored afterwards, so a read-back between draws
        // leaves the device's target bindings as they were.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glGetError();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context->readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(area.left, area.top, area.right - area.left, area.bottom - area.top, GL_BGRA,
                     GL_UNSIGNED_BYTE, out);
        const bool read = glGetError() == GL_NO_ERROR;
        // The texture is detached so the shared framebuffer keeps no reference to a texture that
        // may be deleted later.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        return read;
    }

    ContextPtr context;
    SurfaceDesc desc;
    GLuint id = 0;
    // True until the texels are first written: no storage yet, and they read as zeros.
    bool undefined = true;
    LockMemory staging;
    // A dynamic texture's memory matches its texels in this area after a lock of it.
    Rect keptArea{};
    bool keptValid = false;
    bool locked = false;
    Rect lockedArea{};
    uint32_t lockFlags = 0;
};

// Holds a reference to the texture so its storage outlives the framebuffer. The previous draw
// binding is restored, so making a surface does not change the device's current target.
GLSurface::GLSurface(ContextPtr context, GLTexture* texture, GLuint textureId, SurfaceDesc desc)
    : context(std::move(context)), texture(texture), desc(desc) {
    texture->AddRef();
    glGenFramebuffers(1, &fbo);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
}

// The framebuffer is deleted only if this surface owns it and the context lives; the texture
// reference is released in every case.
GLSurface::~GLSurface() {
    if (context->alive && fbo && ownsFramebuffer) glDeleteFramebuffers(1, &fbo);
    if (texture) texture->Release();
}

// Vertex and index buffers: a lock maps the driver's storage for writing, so what the caller writes
// is the upload; a memory copy stands in only when the driver refuses the mapping.
template <typename Base> class GLBuffer : public Base {
public:
    // A buffer of `size` bytes; every offset and length passed to Lock is checked against it.
    GLBuffer(ContextPtr context, uint32_t size) : context(std::move(context)), size(size) {}
    ~GLBuffer() override {
        if (context->alive && id) glDeleteBuffers(1, &id);
    }
    // A size of zero is refused. The copy-write binding point is used so that neither the array
    // binding nor the element binding, which is part of the vertex array object's state, is
    // disturbed.
    Result Create() {
        if (size == 0) return InvalidCall;
        glGetError();
        glGenBuffers(1, &id);
        glBindBuffer(GL_COPY_WRITE_BUFFER, id);
        glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return FromGLError();
    }
    // A nested lock is refused. A length of 0 means up to the end: size 100 with offset 40 locks
    // 60 bytes. Offset 120 with length 0 locks 0 bytes at 120, and 120 + 0 > 100 refuses it.
    Result Lock(uint32_t offset, uint32_t bytes, void** out, uint32_t flags) override {
        if (!out || locked) return InvalidCall;
        if (bytes == 0) bytes = size - std::min(offset, size);
        // Added in 64 bits, so a large offset plus a large length cannot wrap past the check.
        if (uint64_t(offset) + bytes > size) return InvalidCall;
        locked = true;
        mapped = false;
        lockOffset = offset;
        lockSize = bytes;
        lockFlags = flags;
        // The driver's storage is mapped only while the context lives and there is something to
        // write. The mapping is write-only, so the caller must not read through it.
        if (context->alive && bytes > 0) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, id);
            // A discarding lock orphans the old storage, so a draw still reading it never stalls the upload.
            const GLbitfield access = GL_MAP_WRITE_BIT | ((flags & LockDiscard) ? GL_MAP_INVALIDATE_BUFFER_BIT : 0);
            void* memory = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, bytes, access);
            // Unbinding does not end the mapping; it stays valid until Unlock unmaps it.
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            if (memory) {
                mapped = true;
                *out = memory;
                return OK;
            }
        }
        staging.resize(size);
        *out = staging.data() + offset;
        return OK;
    }
    Result Unlock() override {
        if (!locked) return InvalidCall;
        locked = false;
        // Writes made after the context died, and empty locks, have nowhere to go and count as
        // done.
        if (!context->alive || lockSize == 0) return OK;
        glBindBuffer(GL_COPY_WRITE_BUFFER, id);
        bool kept = true;
        if (mapped) {
            // glUnmapBuffer returns false when the storage was lost while mapped, and that is
            // reported as DeviceLost.
            kept = glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
        } else {
            if (lockFlags & LockDiscard) glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset, lockSize, staging.data() + lockOffset);
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return kept ? OK : DeviceLost;
    }
    GLuint Id() const { return id; }

private:
    ContextPtr context;
    uint32_t size;
    GLuint id = 0;
    std::vector<uint8_t> staging;
    bool locked = false, mapped = false;
    uint32_t lockOffset = 0, lockSize = 0, lockFlags = 0;
};
using GLVertexBuffer = GLBuffer<VertexBuffer>;
using GLIndexBuffer = GLBuffer<IndexBuffer>;

class GLVertexDeclaration : public VertexDeclaration {
public:
    std::vector<VertexElement> elements;
};

// A shader object compiled from GLSL text. Its id names it in the context's program cache.
template <typename Base, GLenum Kind> class GLShader : public Base {
public:
    explicit GLShader(ContextPtr context)
        : context(std::move(context)), shaderId(this->context->nextShaderId++) {}
    // Programs using this shader are dropped first, because they were linked from it.
    ~GLShader() override {
        context->DropPrograms(shaderId);
        if (context->alive && id) glDeleteShader(id);
    }
    Result Compile(const std::string& source) {
        id = glCreateShader(Kind);
        const char* text = source.c_str();
        glShaderSource(id, 1, &text, nullptr);
        glCompileShader(id);
        GLint ok = 0;
        glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // The log is cut at 2047 characters; the zeroed array keeps it terminated.
            char log[2048] = {};
            glGetShaderInfoLog(id, sizeof(log) - 1, nullptr, log);
            std::fprintf(stderr, "shader compilation failed:\n%s\n", log);
            return InvalidCall;
        }
        return OK;
    }
    GLuint id = 0;
    ContextPtr context;
    uint64_t shaderId;
};
using GLVertexShader = GLShader<VertexShader, GL_VERTEX_SHADER>;
using GLPixelShader = GLShader<PixelShader, GL_FRAGMENT_SHADER>;

// A factor without an entry blends as GL_ONE.
GLenum BlendFactor(uint32_t value) {
    switch (value) {
    case BlendZero:
        return GL_ZERO;
    case BlendOne:
        return GL_ONE;
    case BlendSrcAlpha:
        return GL_SRC_ALPHA;
    case BlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// What SetStreamSource and SetStreamSourceFreq set for one stream. A frequency of 1 is the plain
// per-vertex case; the draw reads the StreamIndexedData and StreamInstanceData flags from it.
struct StreamSource {
    GLVertexBuffer* buffer = nullptr;
    uint32_t offset = 0, stride = 0;
    uint32_t frequency = 1;
};

// What the attribute pointers were last set from, so unchanged draws skip re-specifying them.
struct AttributeBinding {
    const GLVertexDeclaration* declaration = nullptr;
    std::array<GLuint, Streams> buffers{};
    std::array<uint32_t, Streams> offsets{}, strides{}, divisors{};
    bool operator==(const AttributeBinding&) const = default;
};

class GLDevice : public Device {
public:
    GLDevice(SDL_Window* window, ContextPtr context) : window(window), context(std::move(context)) {}

    // Held objects are released first. Then, while the context lives, every GL object the device
    // made is deleted and the context marked dead before it goes, so textures, buffers and shaders
    // that outlive the device skip GL from then on.
    ~GLDevice() override {
        for (auto& stream : streams)
            SafeRelease(stream.buffer);
        for (auto*& texture : stageTextures)
            SafeRelease(texture);
        SafeRelease(currentTarget);
        SafeRelease(indices);
        SafeRelease(declaration);
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        SafeRelease(backBuffer);
        if (context->alive) {
            for (auto& [key, program] : context->programs)
                glDeleteProgram(program.id);
            context->programs.clear();
            glDeleteRenderbuffers(1, &backBufferStorage);
            glDeleteFramebuffers(1, &offscreenFramebuffer);
            if (context->readFramebuffer) glDeleteFramebuffers(1, &context->readFramebuffer);
            glDeleteSamplers(GLsizei(Stages), samplers);
            glDeleteVertexArrays(1, &vertexArray);
            context->alive = false;
            SDL_GL_DeleteContext(context->gl);
        }
    }

    // One vertex array object stays bound for the device's whole life, and all attribute and
    // element bindings live in it. Sampler objects bound to units 0 and 1 override each texture's
    // own sampling parameters, and start with wrapping and point filtering. Reset then sizes the
    // back buffer.
    Result Initialise(PresentParameters& params) {
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenSamplers(GLsizei(Stages), samplers);
        for (uint32_t stage = 0; stage < Stages; ++stage) {
            glBindSampler(stage, samplers[stage]);
            samplerStates[stage] = {AddressWrap, AddressWrap, FilterPoint, FilterPoint};
            ApplySampler(stage);
        }
        glGenRenderbuffers(1, &backBufferStorage);
        glGenFramebuffers(1, &offscreenFramebuffer);
        SurfaceDesc desc;
        desc.format = Format::X8R8G8B8;
        desc.usage = UsageRenderTarget;
        backBuffer = new GLSurface(context, offscreenFramebuffer, desc, false);
        return Reset(params);
    }

    // The device is never reported lost here.
    Result TestCooperativeLevel() override { return OK; }

    // A width or height of 0 takes the window's drawable size, and the sizes chosen are written
    // back into params.
    Result Reset(PresentParameters& params) override {
        int width = int(params.backBufferWidth), height = int(params.backBufferHeight);
        if (width <= 0 || height <= 0) GetDrawableSize(window, width, height);
        if (width <= 0 || height <= 0) return InvalidCall;
        params.backBufferWidth = uint32_t(width);
        params.backBufferHeight = uint32_t(height);
        glGetError();
        // The window itself is the back buffer when it has the back buffer's size and nobody needs
        // the picture after a present; otherwise an off-screen target is drawn and copied over.
        int drawableWidth = 0, drawableHeight = 0;
        GetDrawableSize(window, drawableWidth, drawableHeight);
        direct = !params.lockableBackBuffer && drawableWidth == width && drawableHeight == height;
        // Kept for the presents until the next reset: asking the window system costs a round trip,
        // and a size change resets the device anyway.
        windowWidth = drawableWidth;
        windowHeight = drawableHeight;
        glBindRenderbuffer(GL_RENDERBUFFER, backBufferStorage);
        // When drawing goes straight to the window, the off-screen storage shrinks to 1×1: the
        // framebuffer stays complete but holds almost nothing.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, direct ? 1 : width, direct ? 1 : height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreenFramebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  backBufferStorage);
        // A framebuffer that is not complete cannot be drawn into, so Reset stops with
        // NotAvailable.
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return NotAvailable;
        backBuffer->UseFramebuffer(direct ? 0 : offscreenFramebuffer);
        backBuffer->Resize(uint32_t(width), uint32_t(height));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backBuffer->Framebuffer());
        // Drawing into the window's own framebuffer targets its back buffer, the one
        // SDL_GL_SwapWindow shows.
        if (direct) glDrawBuffer(GL_BACK);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Immediate presents do not wait for the display's refresh; any other interval waits for
        // one refresh.
        SDL_GL_SetSwapInterval(params.presentationInterval == PresentInterval::Immediate ? 0 : 1);

        // A reset returns every state to its default, as a new device has it.
        renderStates.fill(0);
        renderStates[size_t(RenderState::ZEnable)] = 1;
        renderStates[size_t(RenderState::ZWriteEnable)] = 1;
        renderStates[size_t(RenderState::SrcBlend)] = BlendOne;
        renderStates[size_t(RenderState::DestBlend)] = BlendZero;
        renderStates[size_t(RenderState::SrcBlendAlpha)] = BlendOne;
        renderStates[size_t(RenderState::DestBlendAlpha)] = BlendZero;
        renderStates[size_t(RenderState::BlendOp)] = BlendOpAdd;
        renderStates[size_t(RenderState::CullMode)] = CullNone;
        blendDirty = scissorDirty = true;
        // Every binding is released, so a reset device holds no reference to objects made before
        // it.
        for (auto& stream : streams)
            SafeRelease(stream.buffer), stream = {};
        for (uint32_t stage = 0; stage < Stages; ++stage)
            SetTexture(stage, nullptr);
        SafeRelease(vertexShader);
        SafeRelease(pixelShader);
        SafeRelease(declaration);
        SafeRelease(indices);
        // A cleared record can match no real binding, so the next draw specifies the attributes
        // again.
        boundAttributes = {};
        // The back buffer's usage is exactly UsageRenderTarget, as SetRenderTarget requires.
        SetRenderTarget(0, backBuffer);
        return FromGLError() == OK ? OK : DriverInternalError;
    }

    // The blit left the window bound for drawing, so the current target is bound again after the
    // swap.
    Result Present() override {
        if (!direct) BlitToWindow(windowWidth, windowHeight);
        SDL_GL_SwapWindow(window);
        BindTarget();
        return OK;
    }

    // Begin and end only check that scenes do not nest; drawing works outside a scene as well.
    Result BeginScene() override {
        if (inScene) return InvalidCall;
        inScene = true;
        return OK;
    }
    Result EndScene() override {
        if (!inScene) return InvalidCall;
        inScene = false;
        return OK;
    }

    // Only the colour target is cleared; the depth and stencil arguments are ignored. The channels
    // come from ARGB bytes: 0x80FF0000 clears to red 1.0, green 0, blue 0 and alpha 128/255, about
    // 0.50.
    Result Clear(uint32_t flags, uint32_t argb, float, uint32_t) override {
        if (!(flags & ClearTarget)) return OK;
        // Clearing covers the viewport, whatever the scissor says.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(viewport.x), TargetRow(viewport.y, viewport.height), GLsizei(viewport.width),
                  GLsizei(viewport.height));
        glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The user's scissor is applied again at the next draw, since the clear replaced it.
        scissorDirty = true;
        return OK;
    }

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                         Pool pool, Texture** out) override {
        // Only single-level textures in the two 32-bit formats are made; render targets must come
        // from the default pool.
        if (!out || levels > 1 || (format != Format::A8R8G8B8 && format != Format::X8R8G8B8))
            return InvalidCall;
        if ((usage & UsageRenderTarget) && pool != Pool::Default) return InvalidCall;
        SurfaceDesc desc{format, usage, pool, width, height};
        auto* texture = new GLTexture(context, desc);
        const Result result = texture->Create();
        if (Failed(result)) {
            texture->Release();
            return result;
        }
        *out = texture;
        return OK;
    }

    Result CreateVertexBuffer(uint32_t bytes, uint32_t, Pool, VertexBuffer** out) override {
        return CreateBuffer<GLVertexBuffer>(bytes, out);
    }

    Result CreateIndexBuffer(uint32_t bytes, uint32_t, Format format, Pool, IndexBuffer** out) override {
        // Only 16-bit indices, as every draw reads them with GL_UNSIGNED_SHORT.
        if (format != Format::Index16) return InvalidCall;
        return CreateBuffer<GLIndexBuffer>(bytes, out);
    }

    Result CreateVertexDeclaration(const VertexElement* elements, uint32_t count,
                                   VertexDeclaration** out) override {
        if (!out || !elements || count == 0) return InvalidCall;
        auto* result = new GLVertexDeclaration;
        for (uint32_t i = 0; i < count; ++i) {
            // A declaration naming a stream past the last one is freed and refused.
            if (elements[i].stream >= Streams) {
                result->Release();
                return InvalidCall;
            }
            result->elements.push_back(elements[i]);
        }
        *out = result;
        return OK;
    }

    Result CreateVertexShader(const void* code, uint32_t size, VertexShader** out) override {
        return CreateShader<GLVertexShader>(code, size, VertexShaderKind, out);
    }
    Result CreatePixelShader(const void* code, uint32_t size, PixelShader** out) override {
        return CreateShader<GLPixelShader>(code, size, PixelShaderKind, out);
    }

    // Only target 0. The usage must be exactly UsageRenderTarget, with no other flag. The new
    // target gets its reference before the old one is released, so setting the current target
    // again cannot free it.
    Result SetRenderTarget(uint32_t index, Surface* surface) override {
        if (index != 0 || !surface) return InvalidCall;
        auto* target = static_cast<GLSurface*>(surface);
        if (target->GetDesc().usage != UsageRenderTarget) return InvalidCall;
        target->AddRef();
        SafeRelease(currentTarget);
        currentTarget = target;
        BindTarget();
        // A new target starts with the whole of it as viewport and scissor.
        const SurfaceDesc desc = target->GetDesc();
        Viewport whole;
        whole.width = desc.width;
        whole.height = desc.height;
        SetViewport(whole);
        scissor = {0, 0, int32_t(desc.width), int32_t(desc.height)};
        scissorDirty = true;
        return OK;
    }

    Result GetRenderTarget(uint32_t index, Surface** out) override {
        if (index != 0 || !out || !currentTarget) return InvalidCall;
        currentTarget->AddRef();
        *out = currentTarget;
        return OK;
    }

    // The y value is turned into a GL row for the current target: on a 600-row window, a viewport
    // at y = 100 that is 200 rows high starts at GL row 300.
    Result SetViewport(const Viewport& value) override {
        viewport = value;
        glViewport(GLint(value.x), TargetRow(value.y, value.height), GLsizei(value.width), GLsizei(value.height));
        glDepthRange(value.minZ, value.maxZ);
        return OK;
    }
    Result GetViewport(Viewport& out) override {
        out = viewport;
        return OK;
    }

    // Every transform state shares the one stored matrix.
    Result SetTransform(TransformState, const Matrix4& matrix) override {
        projection = matrix;
        return OK;
    }
    Result GetTransform(TransformState, Matrix4& out) override {
        out = projection;
        return OK;
    }

    // The rectangle is stored and marked, then applied at the next draw, and only while
    // ScissorTestEnable is set.
    Result SetScissorRect(const Rect& rect) override {
        if (rect.right < rect.left || rect.bottom < rect.top) return InvalidCall;
        scissor = rect;
        scissorDirty = true;
        return OK;
    }

    // Any state other than the scissor test marks the blend state for the next draw.
    Result SetRenderState(RenderState state, uint32_t value) override {
        if (state >= RenderState::Count) return InvalidCall;
        renderStates[size_t(state)] = value;
        if (state == RenderState::ScissorTestEnable)
            scissorDirty = true;
        else
            blendDirty = true;
        return OK;
    }

    Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override {
        if (stage >= Stages || state >= SamplerState::Count) return InvalidCall;
        samplerStates[stage][size_t(state)] = value;
        ApplySampler(stage);
        return OK;
    }

    // Setting the texture already bound does nothing. A texture not yet written gets its zero
    // storage before it is sampled, and it is bound on the unit numbered after its stage.
    Result SetTexture(uint32_t stage, Texture* texture) override {
        if (stage >= Stages) return InvalidCall;
        if (stageTextures[stage] == texture) return OK;
        if (texture) texture->AddRef();
        SafeRelease(stageTextures[stage]);
        stageTextures[stage] = static_cast<GLTexture*>(texture);
        if (texture) stageTextures[stage]->Define();
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, texture ? stageTextures[stage]->Id() : 0);
        return OK;
    }

    Result SetVertexDeclaration(VertexDeclaration* value) override { return Hold(declaration, value); }
    Result SetVertexShader(VertexShader* value) override { return Hold(vertexShader, value); }
    Result SetPixelShader(PixelShader* value) override { return Hold(pixelShader, value); }

    // Registers first to first + count − 1 must fit: first 250 with count 8 reaches 258 > 256 and
    // is refused. A new generation makes each program upload the registers the next time it is
    // used.
    Result SetVertexShaderConstantF(uint32_t first, const float* data, uint32_t count) override {
        if (!data || uint64_t(first) + count > VertexConstantRegisters) return InvalidCall;
        std::memcpy(&vertexConstants[size_t(first) * 4], data, size_t(count) * 16);
        ++vertexGeneration;
        return OK;
    }
    Result SetPixelShaderConstantF(uint32_t first, const float* data, uint32_t count) override {
        if (!data || uint64_t(first) + count > PixelConstantRegisters) return InvalidCall;
        std::memcpy(&pixelConstants[size_t(first) * 4], data, size_t(count) * 16);
        ++pixelGeneration;
        return OK;
    }

    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        if (stream >= Streams) return InvalidCall;
        if (streams[stream].buffer != buffer) {
            if (buffer) buffer->AddRef();
            SafeRelease(streams[stream].buffer);
            streams[stream].buffer = static_cast<GLVertexBuffer*>(buffer);
        }
        streams[stream].offset = offset;
        streams[stream].stride = stride;
        return OK;
    }

    Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) override {
        if (stream >= Streams) return InvalidCall;
        streams[stream].frequency = setting;
        return OK;
    }

    // Binds at once; the element binding is stored in the vertex array object.
    Result SetIndices(IndexBuffer* buffer) override {
        if (indices != buffer) {
            if (buffer) buffer->AddRef();
            SafeRelease(indices);
            indices = static_cast<GLIndexBuffer*>(buffer);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices ? indices->Id() : 0);
        return OK;
    }

    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t,
                                uint32_t startIndex, uint32_t primitiveCount) override {
        // Only indexed triangle lists, with a declaration, indices and both shaders set.
        if (type != PrimitiveType::TriangleList || !declaration || !indices || !vertexShader || !pixelShader)
            return InvalidCall;
        if (primitiveCount == 0) return OK;
        const Program* program = UseProgram();
        if (!program) return InvalidCall;
        ApplyRenderStates();
        uint32_t instances = 0;
        // Stream 0 carrying StreamIndexedData asks for instancing, and its low 30 bits give the
        // instance count; a count of 0 draws nothing.
        if (streams[0].frequency & StreamIndexedData) instances = streams[0].frequency & 0x3FFFFFFFu;
        if ((streams[0].frequency & StreamIndexedData) && instances == 0) return OK;
        const int32_t folded = ApplyAttributes(instances != 0);
        // The offset into the index buffer in bytes, two per 16-bit index: start index 30 begins
        // at byte 60.
        const void* first = reinterpret_cast<const void*>(uintptr_t(startIndex) * 2);
        if (instances)
            glDrawElementsInstancedBaseVertex(GL_TRIANGLES, GLsizei(primitiveCount * 3), GL_UNSIGNED_SHORT,
                                              first, GLsizei(instances), baseVertex + folded);
        else
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(primitiveCount * 3), GL_UNSIGNED_SHORT, first,
                                     baseVertex + folded);
        return OK;
    }

    // The buffer must match the surface's size. The window's framebuffer (0) is read from the back
    // buffer and turned over. Afterwards the current target is bound again, since reading bound
    // framebuffer 0 for reading.
    Result GetRenderTargetData(Surface* source, uint32_t* out, uint32_t width, uint32_t height) override {
        auto* surface = static_cast<GLSurface*>(source);
        if (!surface || !out) return InvalidCall;
        const SurfaceDesc desc = surface->GetDesc();
        if (desc.width != width || desc.height != height) return InvalidCall;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->Framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (surface->Framebuffer() == 0) {
            // The window (drawn directly, so read before the present) keeps its rows bottom-up.
            glReadBuffer(GL_BACK);
            ReadBottomUp(out, width, height);
            for (size_t i = 0; i < size_t(width) * height; ++i)
                out[i] |= 0xFF000000u;
            BindTarget();
            return FromGLError();
        }
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, out);
        // Targets without alpha read as opaque.
        if (desc.format == Format::X8R8G8B8)
            for (size_t i = 0; i < size_t(width) * height; ++i)
                out[i] |= 0xFF000000u;
        return FromGLError();
    }

    // An off-screen back buffer is blitted first, so the window's back buffer holds the latest
    // picture before it is read. The pixels come back top row first and opaque.
    bool ReadWindow(std::vector<uint32_t>& out, uint32_t& width, uint32_t& height) {
        int w = 0, h = 0;
        GetDrawableSize(window, w, h);
        if (w <= 0 || h <= 0) return false;
        if (!direct) BlitToWindow(w, h);
        width = uint32_t(w);
        height = uint32_t(h);
        out.resize(size_t(w) * h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        ReadBottomUp(out.data(), width, height);
        for (uint32_t& pixel : out)
            pixel |= 0xFF000000u;
        BindTarget();
        return FromGLError() == OK;
    }

    template <typename T, typename Out> Result CreateBuffer(uint32_t bytes, Out** out) {
        if (!out) return InvalidCall;
        auto* buffer = new T(context, bytes);
        const Result result = buffer->Create();
        if (Failed(result)) {
            buffer->Release();
            return result;
        }
        *out = buffer;
        return OK;
    }

    template <typename T, typename Out>
    Result CreateShader(const void* code, uint32_t size, uint8_t kind, Out** out) {
        if (!out || !HasShaderToken(code, size, kind)) return InvalidCall;
        const auto* bytes = static_cast<const uint8_t*>(code);
        auto* shader = new T(context);
        if (Failed(shader->Compile(std::string(reinterpret_cast<const char*>(bytes + 4), size - 4)))) {
            shader->Release();
            return InvalidCall;
        }
        *out = shader;
        return OK;
    }

    // Holding the same object again does nothing. Otherwise the new object gets its reference
    // before the old one is released.
    template <typename T, typename U> Result Hold(T*& field, U* value) {
        auto* typed = static_cast<T*>(value);
        if (field == typed) return OK;
        if (typed) typed->AddRef();
        SafeRelease(field);
        field = typed;
        return OK;
    }

    bool PresentsDirectly() const { return direct; }

private:
    // The window's own framebuffer is bottom-up while every other target is top-down: rows of the
    // window are counted from its bottom.
    bool TargetIsWindow() const { return currentTarget && currentTarget->Framebuffer() == 0; }
    // For the window, a row counted from the top becomes one counted from the bottom: a 600-row
    // window with top 100 and 50 rows gives 600 − 100 − 50 = 450. It is computed in 64 bits, so
    // the subtraction cannot wrap.
    GLint TargetRow(uint32_t top, uint32_t rows) const {
        if (!TargetIsWindow()) return GLint(top);
        return GLint(int64_t(currentTarget->GetDesc().height) - int64_t(top) - int64_t(rows));
    }

    // Reads the bound read framebuffer (bottom-up) into rows top first.
    void ReadBottomUp(uint32_t* out, uint32_t width, uint32_t height) {
        // Rows are swapped in pairs after the read: for a height of 5, rows 0 and 4 swap, 1 and 3
        // swap, and row 2 stays.
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, out);
        std::vector<uint32_t> row(width);
        for (uint32_t y = 0; y < height / 2; ++y) {
            uint32_t* top = out + size_t(y) * width;
            uint32_t* bottom = out + size_t(height - 1 - y) * width;
            std::memcpy(row.data(), top, size_t(width) * 4);
            std::memcpy(top, bottom, size_t(width) * 4);
            std::memcpy(bottom, row.data(), size_t(width) * 4);
        }
    }

    // Both bindings follow the current target, so reads and draws always address the same
    // framebuffer.
    void BindTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, currentTarget ? currentTarget->Framebuffer() : 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, currentTarget ? currentTarget->Framebuffer() : 0);
    }

    // The scissor is switched off so the whole window takes the picture, and it is marked to be
    // applied again at the next draw. A scaled blit filters linearly; a blit of the same size
    // copies texels as they are.
    void BlitToWindow(int w, int h) {
        const SurfaceDesc desc = backBuffer->GetDesc();
        glDisable(GL_SCISSOR_TEST);
        scissorDirty = true;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer->Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        const bool sameSize = w == int(desc.width) && h == int(desc.height);
        if (!sameSize) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The back buffer is top-down, the window's framebuffer bottom-up: the blit turns it over.
        glBlitFramebuffer(0, 0, GLint(desc.width), GLint(desc.height), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
    }

    // An address mode other than clamp repeats, and a filter other than linear takes the nearest
    // texel.
    void ApplySampler(uint32_t stage) {
        const auto& s = samplerStates[stage];
        const auto wrap = [](uint32_t mode) {
            return GLint(mode == AddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        };
        const auto filter = [](uint32_t mode) {
            return GLint(mode == FilterLinear ? GL_LINEAR : GL_NEAREST);
        };
        glSamplerParameteri(samplers[stage], GL_TEXTURE_WRAP_S, wrap(s[size_t(SamplerState::AddressU)]));
        glSamplerParameteri(samplers[stage], GL_TEXTURE_WRAP_T, wrap(s[size_t(SamplerState::AddressV)]));
        glSamplerParameteri(samplers[stage], GL_TEXTURE_MIN_FILTER,
                            filter(s[size_t(SamplerState::MinFilter)]));
        glSamplerParameteri(samplers[stage], GL_TEXTURE_MAG_FILTER,
                            filter(s[size_t(SamplerState::MagFilter)]));
    }

    // Blend and scissor state go to GL only when something changed since the last draw. With
    // separate alpha blending off, the colour factors apply to alpha as well.
    void ApplyRenderStates() {
        if (blendDirty) {
            const auto rs = [this](RenderState state) { return renderStates[size_t(state)]; };
            if (rs(RenderState::AlphaBlendEnable))
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            const GLenum src = BlendFactor(rs(RenderState::SrcBlend)),
                         dst = BlendFactor(rs(RenderState::DestBlend));
            if (rs(RenderState::SeparateAlphaBlendEnable))
                glBlendFuncSeparate(src, dst, BlendFactor(rs(RenderState::SrcBlendAlpha)),
                                    BlendFactor(rs(RenderState::DestBlendAlpha)));
            else
                glBlendFunc(src, dst);
            glBlendEquation(GL_FUNC_ADD);
            blendDirty = false;
        }
        if (scissorDirty) {
            if (renderStates[size_t(RenderState::ScissorTestEnable)]) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(scissor.left, TargetRow(uint32_t(scissor.top), uint32_t(scissor.bottom - scissor.top)),
                          scissor.right - scissor.left, scissor.bottom - scissor.top);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            scissorDirty = false;
        }
    }

    // A shader pair is linked on first use, and its locations and sampler units are set up then.
    // glUseProgram must come before glUniform1i, which acts on the program in use. A new program's
    // generations are 0 while the device's start at 1, so the first draw through it always uploads
    // the constants.
    const Program* UseProgram() {
        auto* vs = static_cast<GLVertexShader*>(vertexShader);
        auto* ps = static_cast<GLPixelShader*>(pixelShader);
        const auto key = std::make_pair(vs->shaderId, ps->shaderId);
        auto found = context->programs.find(key);
        if (found == context->programs.end()) {
            Program program;
            program.id = glCreateProgram();
            glAttachShader(program.id, vs->id);
            glAttachShader(program.id, ps->id);
            glLinkProgram(program.id);
            GLint ok = 0;
            glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char log[2048] = {};
                glGetProgramInfoLog(program.id, sizeof(log) - 1, nullptr, log);
                std::fprintf(stderr, "shader linking failed:\n%s\n", log);
                glDeleteProgram(program.id);
                return nullptr;
            }
            FindConstants(program.id, "vc", program.vertexConstants, program.vertexConstantCount);
            FindConstants(program.id, "pc", program.pixelConstants, program.pixelConstantCount);
            glUseProgram(program.id);
            if (const GLint s0 = glGetUniformLocation(program.id, "s0"); s0 >= 0) glUniform1i(s0, 0);
            if (const GLint s1 = glGetUniformLocation(program.id, "s1"); s1 >= 0) glUniform1i(s1, 1);
            program.yDirection = glGetUniformLocation(program.id, "yDirection");
            currentProgram = program.id;
            found = context->programs.emplace(key, program).first;
        }
        Program& program = found->second;
        if (currentProgram != program.id) {
            glUseProgram(program.id);
            currentProgram = program.id;
        }
        // Flipping in the vertex stage keeps the window's picture the right way up without a copy.
        const float yDirection = TargetIsWindow() ? 1.0f : -1.0f;
        if (program.yDirection >= 0 && program.yDirectionSet != yDirection) {
            glUniform1f(program.yDirection, yDirection);
            program.yDirectionSet = yDirection;
        }
        if (program.vertexGeneration != vertexGeneration && program.vertexConstants >= 0) {
            // The whole array the shader declares is uploaded from register 0, whichever registers
            // changed.
            glUniform4fv(program.vertexConstants, program.vertexConstantCount, vertexConstants.data());
            program.vertexGeneration = vertexGeneration;
        }
        if (program.pixelGeneration != pixelGeneration && program.pixelConstants >= 0) {
            glUniform4fv(program.pixelConstants, program.pixelConstantCount, pixelConstants.data());
            program.pixelGeneration = pixelGeneration;
        }
        return &program;
    }

    // The location of the array's first element; the count is the size of the active uniform whose
    // name is the array name followed by '['. Uniform names longer than 63 characters are cut off
    // before they are compared.
    static void FindConstants(GLuint program, const char* name, GLint& location, GLint& count) {
        location = glGetUniformLocation(program, (std::string(name) + "[0]").c_str());
        count = 0;
        if (location < 0) return;
        GLint uniforms = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint i = 0; i < uniforms; ++i) {
            char uniformName[64] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(i), sizeof(uniformName) - 1, nullptr, &size, &type,
                               uniformName);
            if (std::strncmp(uniformName, name, std::strlen(name)) == 0 &&
                uniformName[std::strlen(name)] == '[')
                count = size;
        }
    }

    // Points the attributes at the streams; returns the vertices folded from stream 0's offset into the
    // base vertex, which lets consecutive batches share one attribute set-up.
    int32_t ApplyAttributes(bool instanced) {
        AttributeBinding wanted;
        wanted.declaration = static_cast<const GLVertexDeclaration*>(declaration);
        int32_t folded = 0;
        for (uint32_t s = 0; s < Streams; ++s) {
            const StreamSource& stream = streams[s];
            wanted.buffers[s] = stream.buffer ? stream.buffer->Id() : 0;
            wanted.strides[s] = stream.stride;
            wanted.divisors[s] = instanced && (stream.frequency & StreamInstanceData) ? 1 : 0;
            uint32_t offset = stream.offset;
            if (s == 0 && !instanced && stream.stride) {
                folded = int32_t(offset / stream.stride);
                offset %= stream.stride;
            }
            wanted.offsets[s] = offset;
        }
        // Pointers are specified again only when some stream, offset, stride, divisor or the
        // declaration differs from the last draw.
        if (wanted == boundAttributes) return folded;
        // Every location the last set-up enabled is disabled first, so attributes the new
        // declaration lacks read nothing from stale pointers.
        for (GLuint location = 0; location < 16; ++location)
            if (enabledAttributes & (1u << location)) glDisableVertexAttribArray(location);
        enabledAttributes = 0;
        for (const VertexElement& element : wanted.declaration->elements) {
            const uint32_t s = element.stream;
            // Elements of a stream with no buffer are left disabled.
            if (!wanted.buffers[s]) continue;
            const GLuint location = AttributeLocation(element.usage, element.usageIndex);
            glBindBuffer(GL_ARRAY_BUFFER, wanted.buffers[s]);
            glEnableVertexAttribArray(location);
            // Each element is read as type + 1 floats, unnormalised, from its stream's stride and
            // offset.
            glVertexAttribPointer(
                location, GLint(element.type) + 1, GL_FLOAT, GL_FALSE, GLsizei(wanted.strides[s]),
                reinterpret_cast<const void*>(uintptr_t(wanted.offsets[s] + element.offset)));
            glVertexAttribDivisor(location, wanted.divisors[s]);
            enabledAttributes |= 1u << location;
        }
        // Unbinding the array buffer leaves the attribute pointers as they were specified.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        boundAttributes = wanted;
        return folded;
    }

    SDL_Window* window;
    ContextPtr context;
    GLuint vertexArray = 0;
    GLuint samplers[Stages] = {};
    GLuint backBufferStorage = 0;
    GLuint offscreenFramebuffer = 0;
    GLSurface* backBuffer = nullptr;
    // True while the window's own framebuffer is the back buffer and presents need no blit.
    bool direct = false;
    int windowWidth = 0, windowHeight = 0;
    GLSurface* currentTarget = nullptr;
    Viewport viewport;
    Matrix4 projection;
    Rect scissor{0, 0, 0, 0};
    std::array<uint32_t, size_t(RenderState::Count)> renderStates{};
    std::array<std::array<uint32_t, size_t(SamplerState::Count)>, Stages> samplerStates{};
    bool blendDirty = true, scissorDirty = true;
    bool inScene = false;
    GLTexture* stageTextures[Stages] = {};
    StreamSource streams[Streams];
    GLIndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    std::array<float, VertexConstantRegisters * 4> vertexConstants{};
    std::array<float, PixelConstantRegisters * 4> pixelConstants{};
    // They start at 1 so that a newly linked program, whose generations are 0, always receives the
    // constants.
    uint64_t vertexGeneration = 1, pixelGeneration = 1;
    GLuint currentProgram = 0;
    AttributeBinding boundAttributes;
    uint32_t enabledAttributes = 0;
};

class GLSystem : public System {
public:
    uint32_t WindowFlags() const override { return SDL_WINDOW_OPENGL; }

    // There is always at least one adapter, even when SDL reports no display.
    uint32_t GetAdapterCount() override {
        const int displays = SDL_GetNumVideoDisplays();
        return displays > 0 ? uint32_t(displays) : 1u;
    }

    Result GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier& out) override {
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* display = SDL_GetDisplayName(int(adapter));
        out.description = std::string("OpenGL 3.3 core on ") + (driver ? driver : "no video driver") +
                          " display " + (display ? display : std::to_string(adapter));
        return OK;
    }

    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) override {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(int(adapter), &mode) != 0) return InvalidCall;
        out.width = uint32_t(mode.w);
        out.height = uint32_t(mode.h);
        out.refreshRate = uint32_t(mode.refresh_rate);
        // Desktop modes are always reported as 32-bit without alpha, whatever SDL says.
        out.format = Format::X8R8G8B8;
        return OK;
    }

    Result GetDeviceCaps(uint32_t adapter, DeviceCaps& out) override {
        if (adapter >= GetAdapterCount()) return InvalidCall;
        // What every OpenGL 3.3 core implementation offers.
        out = {};
        out.devCaps = DevCapsHwTransformAndLight;
        out.caps2 = Caps2DynamicTextures;
        out.vertexShaderVersion = ShaderVersion(3, 0);
        out.pixelShaderVersion = ShaderVersion(3, 0);
        // OpenGL itself promises textures of only 1024 a side, and there is no context yet to ask
        // the driver: this is what hardware that runs OpenGL 3.3 takes. GLTexture::Create asks the
        // driver about each texture.
        out.maxTextureWidth = out.maxTextureHeight = 8192;
        return OK;
    }

    // The context attributes must be set before SDL_GL_CreateContext reads them. If Initialise
    // fails, Release destroys the device, and with it the context, which is already marked alive.
    Result CreateDevice(uint32_t, SDL_Window* window, uint32_t, PresentParameters& params,
                        Device** out) override {
        if (!window || !out) return InvalidCall;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        auto context = std::make_shared<Context>();
        context->gl = SDL_GL_CreateContext(window);
        if (!context->gl) return NotAvailable;
        if (SDL_GL_MakeCurrent(window, context->gl) != 0) {
            SDL_GL_DeleteContext(context->gl);
            return NotAvailable;
        }
        context->alive = true;
        auto* device = new GLDevice(window, context);
        const Result result = device->Initialise(params);
        if (Failed(result)) {
            device->Release();
            return result;
        }
        *out = device;
        return OK;
    }
};

} // namespace

System* CreateGLSystem() {
    return new GLSystem;
}

// A device that is not an OpenGL device gives false.
bool ReadPresentedWindow(Device* device, std::vector<uint32_t>& out, uint32_t& width, uint32_t& height) {
    auto* gl = dynamic_cast<GLDevice*>(device);
    return gl && gl->ReadWindow(out, width, height);
}

bool PresentsDirectly(Device* device) {
    auto* gl = dynamic_cast<GLDevice*>(device);
    return gl && gl->PresentsDirectly();
}

} // namespace ZYL::Gfx

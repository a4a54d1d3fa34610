// Recording the frame's drawing into command lists, filtering redundant state, and executing the lists.
#include "Engine/Foundation/Render/RenderCommands.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ZYL {

namespace {

// Records a frame's drawing as RenderCommand entries whose a, b and c fields hold pointers, counts
// or offsets into the side lists vertices, constantData, instanceData and commandData, then
// replays them on the device. Setters compare each state with stateCache and record only changes,
// and consecutive quads sharing state merge into one draw. FlushRenderCommands, under deviceLock,
// grows the index buffer, uploads the vertex and instance lists and executes the commands in
// order. ResetFrameLists must follow, since the offsets hold only for the lists they were recorded
// against. Instances take a hardware-stream, shader-constant or per-quad path depending on
// capabilities.
constexpr float QuietNaN = std::numeric_limits<float>::quiet_NaN();
// Entries of each constant cache after a reset.
constexpr size_t CachedConstantRegisters = 10;
// The tint of ordinary quads lives in vertex constant c4.
constexpr uint32_t TintRegister = 4;
// Shader-instancing colours are uploaded from this register, one register per instance, while each
// instance's two transform columns are uploaded from TintRegister up.
constexpr uint32_t InstanceColourRegister = 164;

// Makes the dynamic buffer again, as large as the items' capacity, when it holds fewer than
// `needed` items, then copies the items in. False after the fatal report.
template <typename Item>
bool FillDynamicBuffer(Gfx::Device* device, Gfx::VertexBuffer*& buffer, uint32_t& bufferCapacity,
                       size_t needed, const std::vector<Item>& items, const char* kind) {
    // For vertices, needed is the vector's capacity, so the buffer is rebuilt only when the vector
    // itself has grown; it is made at the items' capacity, and frames of the same size keep
    // reusing it.
    if (bufferCapacity < needed) {
        Gfx::SafeRelease(buffer);
        const uint32_t capacity = uint32_t(items.capacity());
        if (Gfx::Failed(device->CreateVertexBuffer(capacity * uint32_t(sizeof(Item)),
                                                   Gfx::UsageDynamic | Gfx::UsageWriteOnly,
                                                   Gfx::Pool::Default, &buffer))) {
            // bufferCapacity keeps its old value, below needed, so the next flush tries to create
            // the buffer again.
            buffer = nullptr;
            LogError("Can't create %s buffer!", kind);
            return false;
        }
        bufferCapacity = capacity;
    }
    if (!items.empty()) {
        void* data = nullptr;
        const uint32_t bytes = uint32_t(items.size() * sizeof(Item));
        // Only the bytes in use are locked and copied.
        if (Gfx::Failed(buffer->Lock(0, bytes, &data, Gfx::LockDiscard))) {
            LogError("Locking %s buffer failed!", kind);
            return false;
        }
        std::memcpy(data, items.data(), bytes);
        buffer->Unlock();
    }
    return true;
}

} // namespace

// Corners go top-left, top-right, bottom-right, bottom-left with y growing downward; all four
// share w, which shader instancing overwrites with each copy's number.
void MakeQuadVertices(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      Vertex* out, float w) {
    out[0] = {x0, y0, u0, v0, w};
    out[1] = {x1, y0, u1, v0, w};
    out[2] = {x1, y1, u1, v1, w};
    out[3] = {x0, y1, u0, v1, w};
}

// The matrix moves only the positions, after the rectangle is built, so a rotation or shear keeps
// the texture coordinates of the axis-aligned rectangle.
void MakeQuadVerticesTransformed(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                                 float v1, Vertex* out, float w, const Matrix3& matrix) {
    MakeQuadVertices(x0, y0, x1, y1, u0, v0, u1, v1, out, w);
    for (int i = 0; i < 4; ++i) {
        const MatrixPoint p = matrix.TransformPoint(out[i].x, out[i].y);
        out[i].x = p[0];
        out[i].y = p[1];
    }
}

// Null shaders and NaN constants never equal the shader fields or colours passed in, so the first
// shader and tint call after a reset always records its command; requiredIndexCount restarts at 6,
// the indices of one quad.
void Renderer::ResetStateCache() {
    stateCache.requiredIndexCount = 6;
    stateCache.instanceSlot = 0;
    stateCache.batchStart = 0;
    stateCache.batchCount = 0;
    stateCache.batchAdded = 0;
    stateCache.vertexShader = nullptr;
    stateCache.pixelShader = nullptr;
    stateCache.stageTextures[0] = stateCache.stageTextures[1] = UnknownTexture();
    stateCache.blendMode = 0xFFFFFFFFu;
    stateCache.pixelConstants.assign(CachedConstantRegisters * 4, QuietNaN);
    stateCache.vertexConstants.assign(CachedConstantRegisters * 4, QuietNaN);
    stateCache.batchTexture = nullptr;
    stateCache.batchBlend = 0;
}

// Call after each flush: recorded commands hold offsets into these lists, and the state cache
// describes the device only as those commands leave it, so neither may outlive the lists.
void Renderer::ResetFrameLists() {
    commands.clear();
    commandData.clear();
    vertices.clear();
    constantData.clear();
    instanceData.clear();
    templateVertices.clear();
    ResetStateCache();
    FreeDeferredDeletes();
}

// Since resize may move the vector, the returned pointer is valid only until the next allocation;
// first is the index a draw command records.
Vertex* Renderer::AllocVertices(uint32_t count, uint32_t& first) {
    first = uint32_t(vertices.size());
    // Growing by whole multiples keeps a frame of many small allocations linear; the capacity
    // survives from frame to frame. New vertices are not cleared: the caller writes them.
    vertices.resize(vertices.size() + count);
    return vertices.data() + first;
}

void Renderer::AddCommand(uint32_t type, uintptr_t a, uint32_t b) {
    AddCommandEx(type, a, b, 0);
}

void Renderer::AddCommandEx(uint32_t type, uintptr_t a, uint32_t b, uint32_t c) {
    commands.push_back(RenderCommand{type, a, b, c});
}

// Compared by field address. Switching shaders marks every cached vertex constant unknown so the
// next SetTint records c4 again; the shader-instancing draw overwrites c4 onward directly at
// execution without touching this cache.
void Renderer::SetVertexShader(Gfx::VertexShader** shader) {
    if (stateCache.vertexShader == shader) return;
    stateCache.vertexShader = shader;
    std::fill(stateCache.vertexConstants.begin(), stateCache.vertexConstants.end(), QuietNaN);
    AddCommand(CmdSetVertexShader, reinterpret_cast<uintptr_t>(shader), 0);
}

void Renderer::SetPixelShader(Gfx::PixelShader** shader) {
    if (stateCache.pixelShader == shader) return;
    stateCache.pixelShader = shader;
    std::fill(stateCache.pixelConstants.begin(), stateCache.pixelConstants.end(), QuietNaN);
    AddCommand(CmdSetPixelShader, reinterpret_cast<uintptr_t>(shader), 0);
}

// Any value is cached and recorded; ExecuteBlendMode only warns on one it does not know and leaves
// the device's blend state as it was.
void Renderer::SetBlendMode(uint32_t blend) {
    if (stateCache.blendMode == blend) return;
    stateCache.blendMode = blend;
    AddCommand(CmdSetBlendMode, blend, 0);
}

// Stages above 1 are ignored. The cache compares device textures, so Texture objects sharing one
// skip the command; the command carries the Texture pointer, whose deviceTexture is read again at
// execution.
void Renderer::SetTexture(Texture* texture, uint32_t stage) {
    if (stage > 1) return;
    Gfx::Texture* bound = texture ? texture->deviceTexture : nullptr;
    if (stateCache.stageTextures[stage] == bound) return;
    stateCache.stageTextures[stage] = bound;
    AddCommand(CmdSetTexture, reinterpret_cast<uintptr_t>(texture), stage);
}

void Renderer::SetTint(const RenderColor& colour) {
    const float values[4] = {colour.r, colour.g, colour.b, colour.a};
    std::vector<float>& cache = stateCache.vertexConstants;
    const size_t at = TintRegister * 4;
    // NaN never compares equal, so an unknown register is always written.
    if (cache.size() >= at + 4 && cache[at] == values[0] && cache[at + 1] == values[1] &&
        cache[at + 2] == values[2] && cache[at + 3] == values[3])
        return;
    if (cache.size() < at + 4) cache.resize(at + 4, QuietNaN);
    std::copy(values, values + 4, cache.begin() + ptrdiff_t(at));
    // The index counts 4-float registers: with 8 floats already in constantData it is 2, and
    // execution reads floats 8 to 11.
    const uint32_t index = uint32_t(constantData.size() / 4);
    constantData.insert(constantData.end(), values, values + 4);
    AddCommandEx(CmdSetVertexShaderConstants, TintRegister, 1, index);
}

// A draw command's a is its first vertex and b its quad count, 4 vertices and 6 indices each. A
// quad merges only if it starts right after the last command's vertices and no state command came
// between: a command at vertex 100 with 3 quads covers 100 to 111, so a quad at 112 makes b 4 and
// requires 24 indices.
void Renderer::MergeOrRecordQuad(uint32_t firstVertex) {
    if (!commands.empty()) {
        RenderCommand& last = commands.back();
        // Merge only quads that follow the batch's vertices, and keep batches within 16-bit indices.
        if (last.type == CmdDrawQuads && last.b < MaxQuadsPerBatch &&
            last.a + uintptr_t(last.b) * 4 == firstVertex) {
            ++last.b;
            stateCache.requiredIndexCount = std::max(stateCache.requiredIndexCount, last.b * 6);
            return;
        }
    }
    AddCommand(CmdDrawQuads, firstVertex, 1);
}

// Each setter records only a change, so successive quads with equal shaders, blend, texture and
// tint end up in one merged draw.
void Renderer::DrawQuads(Texture* texture, uint32_t firstVertex, const RenderColor& tint, uint32_t blend) {
    SetVertexShader(&mainVertexShader);
    SetPixelShader(&mainPixelShader);
    SetBlendMode(blend);
    SetTexture(texture, 0);
    SetTint(tint);
    MergeOrRecordQuad(firstVertex);
}

// DrawQuads sets stage 0 only, so the mask stays bound on stage 1 until another masked draw
// replaces it.
void Renderer::DrawMaskedQuads(Texture* colour, Texture* mask, uint32_t firstVertex, const RenderColor& tint,
                               uint32_t blend) {
    SetVertexShader(&mainVertexShader);
    SetPixelShader(&maskedPixelShader);
    SetBlendMode(blend);
    SetTexture(colour, 0);
    SetTexture(mask, 1);
    SetTint(tint);
    MergeOrRecordQuad(firstVertex);
}

// With hardware instancing the template goes into the vertex list, where the instanced draw reads
// it; otherwise it goes to templateVertices, which the other paths copy from. index refers to
// whichever list was used.
Vertex* Renderer::AllocInstanceTemplate(uint32_t& index) {
    if (capabilities & CapHardwareInstancing) return AllocVertices(4, index);
    index = uint32_t(templateVertices.size());
    templateVertices.resize(templateVertices.size() + 4);
    return templateVertices.data() + index;
}

void Renderer::BeginInstances(Texture* texture, uint32_t templateIndex, uint32_t count, uint32_t blend) {
    SetBlendMode(blend);
    stateCache.batchCount = count;
    stateCache.batchAdded = 0;
    stateCache.instanceSlot = 0;
    // Hardware path: one template quad drawn count times, instance i reading the
    // HardwareInstanceFloats values AddInstance writes at start plus i records in instanceData.
    if (capabilities & CapHardwareInstancing) {
        SetTexture(texture, 0);
        SetVertexShader(&instanceVertexShader);
        SetPixelShader(&instancePixelShader);
        const uint32_t start = uint32_t(instanceData.size());
        stateCache.batchStart = start;
        // Zero-filled, so a batch given fewer instances than announced draws nothing for the rest.
        instanceData.resize(size_t(start) + size_t(count) * HardwareInstanceFloats, 0.0f);
        AddCommandEx(CmdDrawHardwareInstances, templateIndex, count, start);
    } else if (capabilities & CapShaderInstancing) {
        SetTexture(texture, 0);
        SetVertexShader(&instanceVertexShader);
        SetPixelShader(&instancePixelShader);
        const uint32_t start = uint32_t(instanceData.size());
        stateCache.batchStart = start;
        // 12 floats per instance: the first 8*count hold two transform-column registers per
        // instance, the next 4*count one colour register per instance, matching the two uploads in
        // ExecuteCommand. With count 3 from start 0, columns fill floats 0 to 23 and colours 24 to
        // 35.
        instanceData.resize(size_t(start) + size_t(count) * 12, 0.0f);
        // Only one chunk of template copies is built; each chunk of up to ShaderInstanceChunk
        // instances redraws the same copies, so the index count covers one chunk.
        const uint32_t copies = std::min(count, ShaderInstanceChunk);
        uint32_t first = 0;
        Vertex* out = AllocVertices(copies * 4, first);
        const bool haveTemplate = size_t(templateIndex) + 4 <= templateVertices.size();
        for (uint32_t i = 0; i < copies; ++i)
            for (uint32_t k = 0; k < 4; ++k) {
                Vertex vertex = haveTemplate ? templateVertices[templateIndex + k] : Vertex{0, 0, 0, 0, 0};
                vertex.w = float(i);
                out[i * 4 + k] = vertex;
            }
        stateCache.requiredIndexCount = std::max(stateCache.requiredIndexCount, copies * 6);
        AddCommandEx(CmdDrawShaderInstances, first, count, start);
    } else {
        // Fallback: nothing is recorded here; instanceSlot keeps the template index, and each
        // AddInstance draws a transformed copy as an ordinary quad with the saved texture and
        // blend.
        SetTexture(texture, 0);
        stateCache.instanceSlot = templateIndex;
        stateCache.batchTexture = texture;
        stateCache.batchBlend = blend;
    }
}

void Renderer::AddInstance(const Matrix3& m, const RenderColor& colour) {
    // More instances than the batch announced have no room: they are dropped.
    if (stateCache.batchAdded >= stateCache.batchCount) return;
    ++stateCache.batchAdded;
    if (capabilities & CapHardwareInstancing) {
        const size_t at =
            size_t(stateCache.batchStart) + size_t(stateCache.instanceSlot++) * HardwareInstanceFloats;
        const float record[HardwareInstanceFloats] = {m.m00, m.m01,    m.m10,    m.m11,    m.m20,
                                                      m.m21, colour.r, colour.g, colour.b, colour.a};
        std::copy(record, record + HardwareInstanceFloats, instanceData.begin() + ptrdiff_t(at));
    } else if (capabilities & CapShaderInstancing) {
        const uint32_t i = stateCache.instanceSlot++;
        const uint32_t n = stateCache.batchCount;
        const size_t start = stateCache.batchStart;
        // Two 4-float registers per instance: (m00, m10, m20, 0) then (m01, m11, m21, 0).
        const float columns[8] = {m.m00, m.m10, m.m20, 0.0f, m.m01, m.m11, m.m21, 0.0f};
        std::copy(columns, columns + 8, instanceData.begin() + ptrdiff_t(start + 8 * size_t(i)));
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        // Colours follow all 2n column registers, instance i at register 2n+i: with n 3, instance
        // 1's colour starts at float start + 28.
        std::copy(rgba, rgba + 4, instanceData.begin() + ptrdiff_t(start + 4 * (2 * size_t(n) + i)));
    } else {
        const uint32_t templateIndex = stateCache.instanceSlot;
        // A template index past the end of templateVertices draws nothing, yet the instance has
        // already been counted.
        if (size_t(templateIndex) + 4 > templateVertices.size()) return;
        uint32_t first = 0;
        Vertex* out = AllocVertices(4, first);
        for (uint32_t k = 0; k < 4; ++k) {
            out[k] = templateVertices[templateIndex + k];
            const MatrixPoint p = m.TransformPoint(out[k].x, out[k].y);
            out[k].x = p[0];
            out[k].y = p[1];
        }
        DrawQuads(stateCache.batchTexture, first, colour, stateCache.batchBlend);
    }
}

// b is the offset of a five-word record in commandData: a leading 4, then x0, y0, x1, y1 in canvas
// units; only the low byte of enable is tested at execution.
void Renderer::SetClipRect(uint8_t enable, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    AddCommand(CmdSetClip, enable, uint32_t(commandData.size()));
    const int32_t words[5] = {4, x0, y0, x1, y1};
    commandData.insert(commandData.end(), words, words + 5);
}

void Renderer::DisableClip() {
    AddCommand(CmdSetClip, 0, 0);
}

// Redirects the following commands into sceneCacheTexture, a window-sized render target: an open
// screen frame is ended and flushed first, then the cache is cleared and a scene begun. When a
// frame was interrupted, EndRenderToTexture begins a scene again so the rest of that frame draws
// to the screen.
void Renderer::BeginRenderToTexture() {
    if (!commands.empty() && commands.back().type != CmdPresent) {
        LogWarning("Trying to render to texture in middle of rendering to screen!");
        AddCommand(CmdEndScene, 0, 0);
        screenFrameInterrupted = 1;
    } else {
        screenFrameInterrupted = 0;
    }
    if (!sceneCacheTexture)
        sceneCacheTexture = CreateEmptyTexture(windowWidth, windowHeight, TextureFlagRenderTarget, 0, 0);
    // Executes the screen commands so far, with the EndScene just added, before the lists are
    // cleared for the cache's commands.
    Flush();
    ResetFrameLists();
    // A resize seen by the flush's pump resets the device, which drops the cache texture.
    if (!sceneCacheTexture)
        sceneCacheTexture = CreateEmptyTexture(windowWidth, windowHeight, TextureFlagRenderTarget, 0, 0);
    AddCommand(CmdSetTargetCache, reinterpret_cast<uintptr_t>(sceneCacheTexture), 0);
    AddCommand(CmdClear, Gfx::ClearTarget, 0);
    AddCommand(CmdBeginScene, 0, 0);
}

void Renderer::EndRenderToTexture() {
    AddCommand(CmdEndScene, 0, 0);
    AddCommand(CmdSetTargetScreen, reinterpret_cast<uintptr_t>(sceneCacheTexture), 0);
    Flush();
    ResetFrameLists();
    if (screenFrameInterrupted) AddCommand(CmdBeginScene, 0, 0);
}

void Renderer::FlushRenderCommands() {
    if (!device) return;
    std::lock_guard lock(deviceLock);

    // The index buffer is only grown here, to the largest batch recorded since the last reset.
    if (stateCache.requiredIndexCount > indexCount) {
        indexCount = stateCache.requiredIndexCount;
        CreateIndexBuffer();
    }

    if (!FillDynamicBuffer(device, vertexBuffer, vertexBufferCapacity, vertices.capacity(), vertices,
                           "vertex"))
        return;
    // Only hardware instancing reads an instance buffer; shader instancing uploads its data as
    // constants during execution.
    if ((capabilities & CapHardwareInstancing) &&
        !FillDynamicBuffer(device, instanceBuffer, instanceBufferCapacity, instanceData.size(), instanceData,
                           "instance"))
        return;

    deviceWasReset = false;
    for (const RenderCommand& command : commands) {
        ExecuteCommand(command);
        // After a lost device the buffers the remaining commands name are gone.
        if (deviceWasReset) break;
    }
}

// Replace writes the source colour and keeps the target's alpha; alpha blending mixes colour by
// source alpha and makes alpha srcA + dstA*(1-srcA); additive adds colour scaled by source alpha
// and keeps the target's alpha.
void Renderer::ExecuteBlendMode(uint32_t blend) {
    uint32_t src, dst, srcAlpha, dstAlpha;
    switch (blend) {
    case BlendReplace:
        src = Gfx::BlendOne, dst = Gfx::BlendZero, srcAlpha = Gfx::BlendZero, dstAlpha = Gfx::BlendOne;
        break;
    case BlendAlpha:
        src = Gfx::BlendSrcAlpha, dst = Gfx::BlendInvSrcAlpha, srcAlpha = Gfx::BlendOne,
        dstAlpha = Gfx::BlendInvSrcAlpha;
        break;
    case BlendAdditive:
        src = Gfx::BlendSrcAlpha, dst = Gfx::BlendOne, srcAlpha = Gfx::BlendZero, dstAlpha = Gfx::BlendOne;
        break;
    default:
        LogWarning("Blend mode %i is not supported yet", int(blend));
        return;
    }
    device->SetRenderState(Gfx::RenderState::SrcBlend, src);
    device->SetRenderState(Gfx::RenderState::DestBlend, dst);
    device->SetRenderState(Gfx::RenderState::SrcBlendAlpha, srcAlpha);
    device->SetRenderState(Gfx::RenderState::DestBlendAlpha, dstAlpha);
}

void Renderer::ExecuteClip(const RenderCommand& command) {
    if (!(command.a & 0xFF)) {
        device->SetRenderState(Gfx::RenderState::ScissorTestEnable, 0);
        return;
    }
    // A record past the end of commandData is ignored, leaving the scissor as it was.
    if (size_t(command.b) + 5 > commandData.size()) return;
    const int32_t* words = commandData.data() + command.b + 1;
    // Canvas units go back to window pixels, the inverse of WindowToGame: with origin 250, 1.5
    // units per pixel and no bar, canvas x 400 lands on pixel 100. The result is then clamped to
    // the viewport.
    const float s = 1.0f / unitsPerPixel;
    float px0 = (float(words[0]) - visibleOriginX) * s + barX;
    float py0 = (float(words[1]) - visibleOriginY) * s + barY;
    float px1 = (float(words[2]) - visibleOriginX) * s + barX;
    float py1 = (float(words[3]) - visibleOriginY) * s + barY;
    px0 = std::max(px0, barX);
    py0 = std::max(py0, barY);
    px1 = std::min(px1, viewportRight);
    py1 = std::min(py1, viewportBottom);
    if (px0 == barX && py0 == barY && px1 == viewportRight && py1 == viewportBottom) {
        // Clipping to the whole picture clips nothing; an earlier, smaller scissor must not stay.
        device->SetRenderState(Gfx::RenderState::ScissorTestEnable, 0);
        return;
    }
    Gfx::Rect rect;
    if (px1 <= px0 || py1 <= py0) {
        // Nothing of the rectangle is visible: an empty scissor draws nothing.
        rect.left = rect.right = int32_t(std::trunc(std::clamp(px0, barX, viewportRight)));
        rect.top = rect.bottom = int32_t(std::trunc(std::clamp(py0, barY, viewportBottom)));
    } else {
        // Right and bottom add the truncated size to the truncated start: 10.7 to 20.2 gives left
        // 10, width 9 and right 19.
        rect.left = int32_t(std::trunc(px0));
        rect.top = int32_t(std::trunc(py0));
        rect.right = rect.left + int32_t(std::trunc(px1 - px0));
        rect.bottom = rect.top + int32_t(std::trunc(py1 - py0));
    }
    if (Gfx::Failed(device->SetScissorRect(rect))) {
        LogWarning("Setting scissor rect failed!");
        return;
    }
    device->SetRenderState(Gfx::RenderState::ScissorTestEnable, 1);
}

void Renderer::ExecuteCommand(const RenderCommand& command) {
    switch (command.type) {
    case CmdClear:
        device->Clear(uint32_t(command.a), 0xFF000000u, 1.0f, 0);
        break;
    case CmdPresent:
        // A failed Present runs the lost-device loop; deviceWasReset then stops
        // FlushRenderCommands from executing the rest of the list.
        if (Gfx::Failed(device->Present())) {
            RunLostDeviceLoop();
            deviceWasReset = true;
        }
        break;
    case CmdBeginScene:
        if (Gfx::Failed(device->BeginScene())) LogWarning("Begin scene failed!");
        break;
    case CmdEndScene:
        if (Gfx::Failed(device->EndScene())) LogWarning("End scene failed!");
        break;
    case CmdDrawQuads:
        if (command.b == 0) break;
        device->SetVertexDeclaration(vertexDeclaration);
        device->SetStreamSource(0, vertexBuffer, uint32_t(command.a) * uint32_t(sizeof(Vertex)),
                                sizeof(Vertex));
        // b quads take 4b vertices and 2b triangles, counted from the stream offset of the batch's
        // first vertex.
        device->DrawIndexedPrimitive(Gfx::PrimitiveType::TriangleList, 0, 0, command.b * 4, 0, command.b * 2);
        break;
    case CmdDrawHardwareInstances:
        if (command.b == 0) break;
        device->SetVertexDeclaration(instancingDeclaration);
        device->SetStreamSource(0, vertexBuffer, uint32_t(command.a) * uint32_t(sizeof(Vertex)),
                                sizeof(Vertex));
        // Stream 0 repeats the template quad b times while stream 1 steps one instance record per
        // instance; both frequencies go back to 1 so later ordinary draws are not instanced.
        device->SetStreamSourceFreq(0, Gfx::StreamIndexedData | command.b);
        device->SetStreamSource(1, instanceBuffer, command.c * uint32_t(sizeof(float)),
                                HardwareInstanceFloats * sizeof(float));
        device->SetStreamSourceFreq(1, Gfx::StreamInstanceData | 1u);
        device->SetIndices(indexBuffer);
        device->DrawIndexedPrimitive(Gfx::PrimitiveType::TriangleList, 0, 0, 4, 0, 2);
        device->SetStreamSourceFreq(0, 1);
        device->SetStreamSourceFreq(1, 1);
        break;
    case CmdDrawShaderInstances: {
        device->SetVertexDeclaration(vertexDeclaration);
        device->SetStreamSource(0, vertexBuffer, uint32_t(command.a) * uint32_t(sizeof(Vertex)),
                                sizeof(Vertex));
        const uint32_t total = command.b;
        if (size_t(command.c) + size_t(total) * 12 > instanceData.size()) break;
        // Each chunk of at most ShaderInstanceChunk instances uploads 2n column registers from c4
        // and n colours, then draws n copies of the template; the last chunk may be shorter.
        for (uint32_t done = 0; done < total; done += ShaderInstanceChunk) {
            const uint32_t n = std::min(ShaderInstanceChunk, total - done);
            device->SetVertexShaderConstantF(TintRegister, &instanceData[command.c + 8 * size_t(done)],
                                             2 * n);
            device->SetVertexShaderConstantF(
                InstanceColourRegister, &instanceData[command.c + 8 * size_t(total) + 4 * size_t(done)], n);
            device->DrawIndexedPrimitive(Gfx::PrimitiveType::TriangleList, 0, 0, n * 4, 0, n * 2);
        }
        break;
    }
    case CmdSetVertexShader: {
        auto* field = reinterpret_cast<Gfx::VertexShader**>(command.a);
        device->SetVertexShader(field ? *field : nullptr);
        // Each shader switch copies the device's projection transform into c0 to c3.
        Gfx::Matrix4 projection;
        device->GetTransform(Gfx::TransformState::Projection, projection);
        device->SetVertexShaderConstantF(0, &projection.m[0][0], 4);
        break;
    }
    case CmdSetPixelShader: {
        auto* field = reinterpret_cast<Gfx::PixelShader**>(command.a);
        device->SetPixelShader(field ? *field : nullptr);
        break;
    }
    case CmdSetTexture: {
        auto* texture = reinterpret_cast<Texture*>(command.a);
        device->SetTexture(command.b, texture ? texture->deviceTexture : nullptr);
        break;
    }
    case CmdSetBlendMode:
        ExecuteBlendMode(uint32_t(command.a));
        break;
    case CmdSetPixelShaderConstants:
    case CmdSetVertexShaderConstants: {
        // c counts 4-float registers and b registers; a range past the end of constantData is
        // skipped.
        if ((size_t(command.c) + command.b) * 4 > constantData.size()) break;
        const float* data = constantData.data() + size_t(command.c) * 4;
        if (command.type == CmdSetPixelShaderConstants)
            device->SetPixelShaderConstantF(uint32_t(command.a), data, command.b);
        else
            device->SetVertexShaderConstantF(uint32_t(command.a), data, command.b);
        break;
    }
    case CmdSetTargetCache:
        // The cache texture is window-sized, so the same letterbox viewport applies to it as to
        // the screen.
        device->SetRenderTarget(0, cacheSurface);
        SetViewport();
        break;
    case CmdSetTargetScreen:
        if (!backBufferSurface) {
            LogError("Invalid%s render target.", "(is NULL)");
            break;
        }
        if (Gfx::Failed(device->SetRenderTarget(0, backBufferSurface))) {
            LogError("Invalid%s render target.", "");
            break;
        }
        SetViewport();
        break;
    case CmdSetClip:
        ExecuteClip(command);
        break;
    default:
        LogError("Unsupported command type %d!", int(command.type));
        break;
    }
}

} // namespace ZYL

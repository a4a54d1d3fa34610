// Recorded drawing: the vertex layout, the command records and quad-building helpers.
#pragma once

#include "Engine/Foundation/Core/Matrix3.h"

#include <cstddef>
#include <cstdint>

namespace ZYL {

// One vertex of the device stream 0. w is the opacity factor of ordinary quads, or the instance
// number (0-79) in the numbered template copies of shader instancing.
struct Vertex {
    // Left unset when made: a vertex is written once, by whoever allocates it.
    Vertex() {}
    constexpr Vertex(float x, float y, float u, float v, float w) : x(x), y(y), u(u), v(v), w(w) {}
    float x, y;
    float u, v;
    float w;
};
static_assert(sizeof(Vertex) == 20, "the vertex stream stride is 20 bytes");

enum RenderCommandType : uint32_t {
    CmdClear = 0,
    CmdPresent = 1,
    CmdBeginScene = 2,
    CmdEndScene = 3,
    CmdDrawQuads = 4,
    CmdDrawHardwareInstances = 5,
    CmdDrawShaderInstances = 6,
    CmdSetVertexShader = 7,
    CmdSetPixelShader = 8,
    CmdSetTexture = 9,
    CmdSetBlendMode = 10,
    CmdSetPixelShaderConstants = 11,
    CmdSetVertexShaderConstants = 12,
    CmdSetTargetCache = 13,
    CmdSetTargetScreen = 14,
    CmdSetClip = 15,
};

// Operand a is wide enough for the record and shader-field references some commands carry.
struct RenderCommand {
    uint32_t type = 0;
    uintptr_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

// Blend modes of every drawing call.
enum BlendMode : uint32_t {
    BlendReplace = 0,
    BlendAlpha = 1,
    BlendAdditive = 7,
};

struct RenderColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// Quads batched into one draw: 16-bit indices reach 65536 vertices.
constexpr uint32_t MaxQuadsPerBatch = 16384;
// Instances drawn per pass of shader instancing (constant registers c4-c243).
constexpr uint32_t ShaderInstanceChunk = 80;
// Floats of one hardware instance record: 2x3 transform and a colour.
constexpr uint32_t HardwareInstanceFloats = 10;

// Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1), each with w.
void MakeQuadVertices(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      Vertex* out, float w);
void MakeQuadVerticesTransformed(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                                 float v1, Vertex* out, float w, const Matrix3& matrix);

} // namespace ZYL

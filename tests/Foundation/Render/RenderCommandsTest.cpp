// Command recording and execution on the recording device: batching, state filtering, instancing,
// clipping, render-to-texture and the lists' life.
#include "fixtures/RenderRecordingDevice.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>

namespace ZYL {
namespace {

using ::testing::ElementsAre;
using Testing::RecordingRendererTest;

// Adds nothing to the recording fixture, so each test starts the renderer itself with Start before
// recording commands and later reads what End sent to the device from script.
class RenderCommandsTest : public RecordingRendererTest {};

// Begin alone records exactly two commands: a clear with a of 1, then a scene begin. End then
// executes them into one Clear line with colour FF000000, one scene begin and end, and one
// present.
TEST_F(RenderCommandsTest, BeginRecordsClearAndBeginScene) {
    Start();
    renderer->Begin();
    ASSERT_EQ(renderer->commands.size(), 2u);
    EXPECT_EQ(renderer->commands[0].type, CmdClear);
    EXPECT_EQ(renderer->commands[0].a, 1u);
    EXPECT_EQ(renderer->commands[1].type, CmdBeginScene);
    renderer->End();
    EXPECT_THAT(script.Lines("Clear"), ElementsAre("Clear 1 FF000000"));
    EXPECT_EQ(script.Count("BeginScene"), 1u);
    EXPECT_EQ(script.Count("EndScene"), 1u);
    EXPECT_EQ(script.Count("Present"), 1u);
}

// The first quad records the full state sequence and a draw. The second quad has the same texture,
// tint and blend, so it adds no command and only raises the draw's count.
TEST_F(RenderCommandsTest, EqualQuadsMergeIntoOneDraw) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture);
    Quad(texture);
    EXPECT_THAT(CommandTypes(),
                ElementsAre(CmdClear, CmdBeginScene, CmdSetVertexShader, CmdSetPixelShader, CmdSetBlendMode,
                            CmdSetTexture, CmdSetVertexShaderConstants, CmdDrawQuads));
    // The merged draw starts at vertex 0 (a) and covers two quads (b).
    EXPECT_EQ(renderer->commands.back().a, 0u);
    EXPECT_EQ(renderer->commands.back().b, 2u);
    // The tint went to c4 through the constant data.
    EXPECT_EQ(renderer->commands[6].a, 4u);
    EXPECT_EQ(renderer->commands[6].b, 1u);
    // One constant register is four floats, so the single tint fills constantData exactly.
    ASSERT_EQ(renderer->constantData.size(), 4u);

    renderer->End();
    // Two merged quads give 8 vertices and 4 triangles in a single indexed draw starting at vertex
    // 0.
    EXPECT_THAT(script.Lines("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive 0 8 0 4"));
    // The whole frame's vertices went up in one discarding lock.
    EXPECT_THAT(script.Lines("LockVertexBuffer"), ElementsAre("LockVertexBuffer 0 160 flags=1"));
    renderer->DeleteTexture(texture);
}

// Each case records one plain quad with texture a, then a second quad that differs in one piece of
// state. Between the two draws only the changed state commands may appear, followed by a new draw.
TEST_F(RenderCommandsTest, StateChangesSplitBatches) {
    Start();
    Texture* a = MakeTexture();
    Texture* b = MakeTexture();
    struct Case {
        const char* name;
        std::function<void()> second;
        std::vector<uint32_t> between;
    };
    const std::vector<Case> cases = {
        {"tint",
         [&] {
             Quad(a, {1, 0, 0, 1});
         },
         {CmdSetVertexShaderConstants}},
        {"texture", [&] { Quad(b); }, {CmdSetTexture}},
        {"blend", [&] { Quad(a, {}, BlendAdditive); }, {CmdSetBlendMode}},
        {"masked",
         [&] {
             // Masked draws take hand-allocated vertices, so the case fills four of them itself
             // before drawing a with mask b.
             uint32_t first = 0;
             MakeQuadVertices(0, 0, 1, 1, 0, 0, 1, 1, renderer->AllocVertices(4, first), 1);
             renderer->DrawMaskedQuads(a, b, first, {}, BlendAlpha);
         },
         {CmdSetPixelShader, CmdSetTexture}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->Begin();
        Quad(a);
        // Marks where the first quad's commands end, so got holds only what the second quad added.
        const size_t before = renderer->commands.size();
        c.second();
        std::vector<uint32_t> expected = c.between;
        expected.push_back(CmdDrawQuads);
        std::vector<uint32_t> got;
        for (size_t i = before; i < renderer->commands.size(); ++i)
            got.push_back(renderer->commands[i].type);
        EXPECT_EQ(got, expected);
        // No End runs between cases, so the new draw starting at vertex 4 with one quad also shows
        // that each Begin starts the vertex list over.
        EXPECT_EQ(renderer->commands.back().b, 1u);
        EXPECT_EQ(renderer->commands.back().a, 4u);
    }
    renderer->DeleteTexture(a);
    renderer->DeleteTexture(b);
}

// The second frame repeats the first frame's last state exactly, yet its first quad must still
// record every state command. Otherwise the frame would rely on state the device cache no longer
// holds.
TEST_F(RenderCommandsTest, FirstStateOfAFrameIsAlwaysRecorded) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture, {}, BlendReplace);
    renderer->End();
    renderer->Begin();
    Quad(texture, {}, BlendReplace);
    // Replace is 0; a reset cache holds no real mode, texture, shader or constant.
    EXPECT_THAT(CommandTypes(),
                ElementsAre(CmdClear, CmdBeginScene, CmdSetVertexShader, CmdSetPixelShader, CmdSetBlendMode,
                            CmdSetTexture, CmdSetVertexShaderConstants, CmdDrawQuads));
    // commands[4] is the blend command, and it carries the replace mode even though that mode's
    // value is 0.
    EXPECT_EQ(renderer->commands[4].a, uint32_t(BlendReplace));
    renderer->DeleteTexture(texture);
}

// The quads are drawn in reverse order of allocation. The draw for second covers vertices 4 to 7,
// so the next mergeable quad would have to start at 8. first starts at 0, so it opens a draw of
// its own.
TEST_F(RenderCommandsTest, QuadsThatDoNotFollowTheBatchAreNotMerged) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    uint32_t first = 0, second = 0;
    Vertex* v = renderer->AllocVertices(4, first);
    MakeQuadVertices(0, 0, 1, 1, 0, 0, 1, 1, v, 1);
    v = renderer->AllocVertices(4, second);
    MakeQuadVertices(0, 0, 1, 1, 0, 0, 1, 1, v, 1);
    renderer->DrawQuads(texture, second, {}, BlendAlpha);
    renderer->DrawQuads(texture, first, {}, BlendAlpha);
    ASSERT_EQ(renderer->commands.back().type, CmdDrawQuads);
    EXPECT_EQ(renderer->commands.back().a, first);
    EXPECT_EQ(renderer->commands[renderer->commands.size() - 2].a, second);
    renderer->DeleteTexture(texture);
}

// 81 quads need 81 × 6 = 486 indices. The buffer made at creation holds 960 bytes, which is 480
// 16-bit indices or 80 quads, so End must create a larger one of 486 × 2 = 972 bytes.
TEST_F(RenderCommandsTest, IndexBufferGrowsForLongBatchesAndBatchesStopAt16BitIndices) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    for (int i = 0; i < 81; ++i)
        Quad(texture);
    EXPECT_EQ(renderer->stateCache.requiredIndexCount, 486u);
    renderer->End();
    EXPECT_EQ(renderer->indexCount, 486u);
    EXPECT_THAT(script.Lines("CreateIndexBuffer"), ElementsAre("CreateIndexBuffer 972"));
    // The quad pattern of the new buffer: 4k, 4k+1, 4k+2, 4k+3, 4k, 4k+2.
    const auto* indices = reinterpret_cast<const uint16_t*>(Device().lastIndexBuffer->memory.data());
    // Indices 480 to 485 belong to quad 80, whose first vertex is 4 × 80 = 320.
    EXPECT_THAT(std::vector<uint16_t>(indices + 480, indices + 486),
                ElementsAre(320, 321, 322, 323, 320, 322));

    renderer->Begin();
    // One quad more than MaxQuadsPerBatch cannot join the full draw. It opens a second draw at
    // vertex MaxQuadsPerBatch × 4 with count 1. The required index count stays at a full batch's
    // MaxQuadsPerBatch × 6, because no single draw exceeds it.
    for (uint32_t i = 0; i < MaxQuadsPerBatch + 1; ++i)
        Quad(texture);
    const RenderCommand last = renderer->commands.back();
    const RenderCommand previous = renderer->commands[renderer->commands.size() - 2];
    EXPECT_EQ(previous.type, CmdDrawQuads);
    EXPECT_EQ(previous.b, MaxQuadsPerBatch);
    EXPECT_EQ(last.type, CmdDrawQuads);
    EXPECT_EQ(last.a, MaxQuadsPerBatch * 4);
    EXPECT_EQ(last.b, 1u);
    EXPECT_EQ(renderer->stateCache.requiredIndexCount, MaxQuadsPerBatch * 6);
    renderer->End();
    renderer->DeleteTexture(texture);
}

// Mode 2 differs from additive, so it records a blend command and splits the batch into two draws.
// At execution that command only logs a warning, and the device keeps the additive factors.
TEST_F(RenderCommandsTest, UnsupportedBlendModeWarnsAndKeepsTheBlendState) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture, {}, BlendAdditive);
    Quad(texture, {}, 2);
    // Clearing the log first keeps only the lines End produces.
    script.log.clear();
    renderer->End();
    EXPECT_TRUE(log->Contains("Blend mode 2 is not supported yet"));
    // Only the additive mode reached the device.
    EXPECT_THAT(script.Lines("SetRenderState SrcBlend "), ElementsAre("SetRenderState SrcBlend 3"));
    EXPECT_THAT(script.Lines("SetRenderState DestBlend "), ElementsAre("SetRenderState DestBlend 2"));
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 2u);
    renderer->DeleteTexture(texture);
}

// Each case runs its own frame. The first state of a frame is always recorded, so every mode's
// four factors reach the device in source, destination, source alpha, destination alpha order.
TEST_F(RenderCommandsTest, BlendModesSetTheirFactors) {
    Start();
    Texture* texture = MakeTexture();
    struct Case {
        uint32_t blend;
        uint32_t src, dst, srcAlpha, dstAlpha;
    };
    const Case cases[] = {
        {BlendReplace, Gfx::BlendOne, Gfx::BlendZero, Gfx::BlendZero, Gfx::BlendOne},
        {BlendAlpha, Gfx::BlendSrcAlpha, Gfx::BlendInvSrcAlpha, Gfx::BlendOne, Gfx::BlendInvSrcAlpha},
        {BlendAdditive, Gfx::BlendSrcAlpha, Gfx::BlendOne, Gfx::BlendZero, Gfx::BlendOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        renderer->Begin();
        Quad(texture, {}, c.blend);
        script.log.clear();
        renderer->End();
        EXPECT_THAT(script.Lines("SetRenderState "),
                    ElementsAre(fmt::format("SetRenderState SrcBlend {}", c.src),
                                fmt::format("SetRenderState DestBlend {}", c.dst),
                                fmt::format("SetRenderState SrcBlendAlpha {}", c.srcAlpha),
                                fmt::format("SetRenderState DestBlendAlpha {}", c.dstAlpha)));
    }
    renderer->DeleteTexture(texture);
}

// With the default 1366 × 768 start, setting the vertex shader uploads the projection to register
// 0, and the tint follows at register 4.
TEST_F(RenderCommandsTest, SetVertexShaderCopiesTheProjectionIntoTheFirstFourConstants) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    const auto& uploads = Device().vertexConstantUploads;
    ASSERT_GE(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].first, 0u);
    // 1366 x 768: x maps through 2 / 1366 and -1, y through -2 / 768 and 1.
    EXPECT_FLOAT_EQ(uploads[0].second[0], 2.0f / 1366.0f);
    EXPECT_FLOAT_EQ(uploads[0].second[3], -1.0f);
    EXPECT_FLOAT_EQ(uploads[0].second[5], -2.0f / 768.0f);
    EXPECT_FLOAT_EQ(uploads[0].second[7], 1.0f);
    EXPECT_EQ(uploads[1].first, 4u);
    renderer->DeleteTexture(texture);
}

// Instanced batches in the three modes.
class RenderInstancingTest : public RecordingRendererTest {
protected:
    // Builds a template quad from -1 to 1 and starts a batch of count additive instances. Instance
    // i carries i in its matrix's seventh element and in its colour's alpha, so each instance can
    // be found in the packed data.
    void Batch(Texture* texture, uint32_t count) {
        uint32_t index = 0;
        Vertex* quad = renderer->AllocInstanceTemplate(index);
        MakeQuadVertices(-1, -1, 1, 1, 0, 0, 1, 1, quad, 1);
        renderer->BeginInstances(texture, index, count, BlendAdditive);
        for (uint32_t i = 0; i < count; ++i)
            renderer->AddInstance(Matrix3(1, 2, 0, 3, 4, 0, float(i), 6, 1),
                                  RenderColor{0.1f, 0.2f, 0.3f, float(i)});
    }
};

// Mode 3 selects hardware instancing. One draw command holds the template's vertex index (a), the
// instance count (b) and the first instance (c).
TEST_F(RenderInstancingTest, HardwareInstancingRecordsOneDrawAndTenFloatsAnInstance) {
    Start(1366, 768, 3);
    ASSERT_TRUE(renderer->capabilities & CapHardwareInstancing);
    Texture* texture = MakeTexture();
    renderer->Begin();
    Batch(texture, 3);
    const RenderCommand draw = renderer->commands.back();
    EXPECT_EQ(draw.type, CmdDrawHardwareInstances);
    EXPECT_EQ(draw.a, 0u);
    EXPECT_EQ(draw.b, 3u);
    EXPECT_EQ(draw.c, 0u);
    // Each instance packs ten floats, so three instances give 30.
    ASSERT_EQ(renderer->instanceData.size(), 30u);
    // For instance 1, Matrix3(1,2,0,3,4,0,1,6,1) keeps elements 0, 1, 3, 4, 6 and 7, giving
    // (1,2,3,4,1,6). The constant third column is dropped, and the four colour floats follow.
    EXPECT_THAT(std::vector<float>(renderer->instanceData.begin() + 10, renderer->instanceData.begin() + 20),
                ElementsAre(1, 2, 3, 4, 1, 6, 0.1f, 0.2f, 0.3f, 1));
    renderer->End();
    // During the draw, stream 0's frequency carries the instance count 3 and stream 1's carries 1.
    // Both return to 1 afterwards so later plain draws are not instanced.
    EXPECT_THAT(script.Lines("SetStreamSourceFreq"),
                ElementsAre("SetStreamSourceFreq 0 40000003", "SetStreamSourceFreq 1 80000001",
                            "SetStreamSourceFreq 0 00000001", "SetStreamSourceFreq 1 00000001"));
    // The instance stream's stride is 40 bytes, which is 10 floats of 4 bytes.
    EXPECT_THAT(script.Lines("SetStreamSource 1"), ElementsAre("SetStreamSource 1 buffer 0 40"));
    EXPECT_THAT(script.Lines("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive 0 4 0 2"));
    // The template's 4 vertices take 80 bytes, and the 30 instance floats take 120 bytes. Each
    // buffer gets one discarding lock.
    EXPECT_THAT(script.Lines("LockVertexBuffer"),
                ElementsAre("LockVertexBuffer 0 80 flags=1", "LockVertexBuffer 0 120 flags=1"));
    renderer->DeleteTexture(texture);
}

// Each case scripts one failure, either creating or locking the vertex or the instance buffer.
// Every one must end the process with code 3 and its own message. EXPECT_EXIT runs the block in a
// child process, so one case's script queues never reach the next case.
TEST_F(RenderInstancingTest, FailingVertexAndInstanceBuffersAreFatal) {
    struct Case {
        std::deque<Gfx::Result> creations, locks;
        const char* text;
    };
    const Case cases[] = {
        {{Gfx::OutOfVideoMemory}, {}, "Can't create vertex buffer!"},
        {{Gfx::OK, Gfx::OutOfVideoMemory}, {}, "Can't create instance buffer!"},
        {{}, {Gfx::Fail}, "Locking vertex buffer failed!"},
        {{}, {Gfx::OK, Gfx::Fail}, "Locking instance buffer failed!"},
    };
    Start(1366, 768, 3);
    ASSERT_TRUE(renderer->capabilities & CapHardwareInstancing);
    Texture* texture = MakeTexture();
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                script.vertexBufferCreations = c.creations;
                script.vertexBufferLocks = c.locks;
                renderer->Begin();
                Batch(texture, 3);
                renderer->End();
            },
            ::testing::ExitedWithCode(3), c.text);
    }
    renderer->DeleteTexture(texture);
}

// Mode 2 draws instances from constants. Each instance packs 8 transform floats and 4 colour
// floats, with all transforms stored before all colours.
TEST_F(RenderInstancingTest, ShaderInstancingDrawsChunksOfEightyFromNumberedCopies) {
    Start(1366, 768, 2);
    ASSERT_TRUE(renderer->capabilities & CapShaderInstancing);
    Texture* texture = MakeTexture();
    renderer->Begin();
    Batch(texture, 200);
    const RenderCommand draw = renderer->commands.back();
    EXPECT_EQ(draw.type, CmdDrawShaderInstances);
    EXPECT_EQ(draw.b, 200u);
    EXPECT_EQ(draw.c, 0u);
    // 200 instances × 12 floats = 2400, of which 200 × 8 = 1600 are transforms.
    ASSERT_EQ(renderer->instanceData.size(), 2400u);
    // Transform columns of instance 5 at 8 x 5, its colour after the 1600 transform floats.
    EXPECT_THAT(std::vector<float>(renderer->instanceData.begin() + 40, renderer->instanceData.begin() + 48),
                ElementsAre(1, 3, 5, 0, 2, 4, 6, 0));
    EXPECT_THAT(
        std::vector<float>(renderer->instanceData.begin() + 1620, renderer->instanceData.begin() + 1624),
        ElementsAre(0.1f, 0.2f, 0.3f, 5));
    // The template is copied 80 times, giving 320 vertices. Each copy's w holds its number, and
    // copy 79's third corner keeps the template's x of 1.
    ASSERT_EQ(renderer->vertices.size(), 320u);
    EXPECT_EQ(renderer->vertices[draw.a].w, 0.0f);
    EXPECT_EQ(renderer->vertices[draw.a + 4 * 79 + 3].w, 79.0f);
    EXPECT_EQ(renderer->vertices[draw.a + 4 * 79 + 2].x, 1.0f);
    // 80 copies × 6 indices = 480.
    EXPECT_EQ(renderer->stateCache.requiredIndexCount, 480u);

    Device().vertexConstantUploads.clear();
    renderer->End();
    // The 200 instances run in chunks of 80, 80 and 40. A full chunk draws 320 vertices as 160
    // triangles, and the last chunk draws 160 vertices as 80 triangles.
    EXPECT_THAT(script.Lines("DrawIndexedPrimitive"),
                ElementsAre("DrawIndexedPrimitive 0 320 0 160", "DrawIndexedPrimitive 0 320 0 160",
                            "DrawIndexedPrimitive 0 160 0 80"));
    // Register 0 holds the projection, so it is left out. Each chunk then uploads its transforms
    // from register 4 (80 × 8 floats = 160 registers) and its colours from 4 + 160 = 164.
    std::vector<std::pair<uint32_t, size_t>> uploads;
    for (const auto& [first, values] : Device().vertexConstantUploads)
        if (first != 0) uploads.emplace_back(first, values.size() / 4);
    EXPECT_THAT(uploads,
                ElementsAre(std::pair<uint32_t, size_t>{4, 160}, std::pair<uint32_t, size_t>{164, 80},
                            std::pair<uint32_t, size_t>{4, 160}, std::pair<uint32_t, size_t>{164, 80},
                            std::pair<uint32_t, size_t>{4, 80}, std::pair<uint32_t, size_t>{164, 40}));
    // The last chunk starts at instance 160: its first colour has alpha 160.
    EXPECT_EQ(Device().vertexConstantUploads.back().second[3], 160.0f);
    renderer->DeleteTexture(texture);
}

// Mode 1 has neither instancing capability, so each instance becomes a copy of the template moved
// into the frame's vertices.
TEST_F(RenderInstancingTest, WithoutInstancingEachInstanceIsATransformedQuad) {
    Start(1366, 768, 1);
    ASSERT_EQ(renderer->capabilities & (CapHardwareInstancing | CapShaderInstancing), 0u);
    Texture* texture = MakeTexture();
    renderer->Begin();
    uint32_t index = 0;
    Vertex* quad = renderer->AllocInstanceTemplate(index);
    MakeQuadVertices(-1, -1, 1, 1, 0, 0, 1, 1, quad, 1);
    renderer->BeginInstances(texture, index, 3, BlendAdditive);
    const RenderColor same{1, 1, 1, 1};
    renderer->AddInstance(Matrix3::Translation(10, 0), same);
    renderer->AddInstance(Matrix3::Translation(20, 0), same);
    renderer->AddInstance(Matrix3::Translation(30, 0), RenderColor{1, 0, 0, 1});
    // Equal colours merge; a new colour sets the tint between two draws.
    std::vector<uint32_t> types = CommandTypes();
    EXPECT_THAT(std::vector<uint32_t>(types.end() - 3, types.end()),
                ElementsAre(CmdDrawQuads, CmdSetVertexShaderConstants, CmdDrawQuads));
    // The first two instances share a colour, so they share one draw of two quads.
    EXPECT_EQ(renderer->commands[renderer->commands.size() - 3].b, 2u);
    ASSERT_EQ(renderer->vertices.size(), 12u);
    // Vertex 4 is the second instance's first corner, where -1 + 20 = 19. Vertex 9 is the third
    // instance's second corner, where 1 + 30 = 31.
    EXPECT_FLOAT_EQ(renderer->vertices[4].x, 19.0f);
    EXPECT_FLOAT_EQ(renderer->vertices[9].x, 31.0f);
    // The template list, not the frame's vertices, held the template.
    EXPECT_EQ(renderer->templateVertices.size(), 4u);
    renderer->End();
    renderer->DeleteTexture(texture);
}

// In every mode, once the announced count of two instances is reached, a third AddInstance adds
// neither instance data nor vertices.
TEST_F(RenderInstancingTest, InstancesBeyondTheAnnouncedCountAreDropped) {
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Start(1366, 768, mode);
        Texture* texture = MakeTexture();
        renderer->Begin();
        uint32_t index = 0;
        MakeQuadVertices(-1, -1, 1, 1, 0, 0, 1, 1, renderer->AllocInstanceTemplate(index), 1);
        renderer->BeginInstances(texture, index, 2, BlendAlpha);
        const size_t data = renderer->instanceData.size(), vertices = renderer->vertices.size();
        for (int i = 0; i < 2; ++i)
            renderer->AddInstance(Matrix3::Identity(), {});
        const size_t dataAfterTwo = renderer->instanceData.size(),
                     verticesAfterTwo = renderer->vertices.size();
        renderer->AddInstance(Matrix3::Identity(), {});
        EXPECT_EQ(renderer->instanceData.size(), dataAfterTwo);
        EXPECT_EQ(renderer->vertices.size(), verticesAfterTwo);
        EXPECT_GE(dataAfterTwo, data);
        EXPECT_GE(verticesAfterTwo, vertices);
        renderer->End();
        renderer->DeleteTexture(texture);
        // Dropping the renderer lets the next loop turn Start a new one in another instancing
        // mode.
        renderer.reset();
    }
}

// Scissor rectangles in window pixels from game-unit rectangles.
class RenderClipTest : public RecordingRendererTest {};

// At this scale "inside" maps (256 - 176) / 0.8 = 100 and 80 / 0.8 + 32 = 132. "clamped" maps x
// -220 up to 0 and y -93 up to 32. "whole picture" reaches past 1280 × 992 on every side, so the
// scissor is switched off. "outside" clamps both x to 1280, which leaves the rectangle empty.
TEST_F(RenderClipTest, ClipRectanglesBecomeScissorRectangles) {
    // 1280 x 1024: 32-pixel bars above and below, origin x 176, 0.8 units per pixel.
    Start(1280, 1024);
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"inside",
         256,
         80,
         336,
         160,
         {"SetScissorRect 100 132 200 232", "SetRenderState ScissorTestEnable 1"}},
        {"clamped into the picture",
         0,
         -100,
         336,
         160,
         {"SetScissorRect 0 32 200 232", "SetRenderState ScissorTestEnable 1"}},
        // The whole picture clips nothing: the scissor goes off, whatever was set before.
        {"whole picture", 0, -50, 2000, 900, {"SetRenderState ScissorTestEnable 0"}},
        // Nothing visible: an empty scissor, so nothing is drawn.
        {"outside",
         1300,
         0,
         1400,
         100,
         {"SetScissorRect 1280 32 1280 32", "SetRenderState ScissorTestEnable 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->Begin();
        renderer->SetClipRect(1, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(renderer->commands.back().type, CmdSetClip);
        // The command keeps the rectangle in game units behind a count of 4. The conversion to
        // window pixels happens only when End executes it.
        EXPECT_THAT(std::vector<int32_t>(renderer->commandData.end() - 5, renderer->commandData.end()),
                    ElementsAre(4, c.x0, c.y0, c.x1, c.y1));
        script.log.clear();
        renderer->End();
        std::vector<std::string> got = script.Lines("SetScissorRect");
        for (const auto& line : script.Lines("SetRenderState ScissorTestEnable"))
            got.push_back(line);
        EXPECT_EQ(got, c.expected);
    }
}

// DisableClip records a clip command with a 0, which executes as scissor off. When the device
// refuses a rectangle, the failure is logged and scissor testing is not enabled.
TEST_F(RenderClipTest, DisableClipAndRefusedRectangles) {
    Start();
    renderer->Begin();
    renderer->DisableClip();
    EXPECT_EQ(renderer->commands.back().type, CmdSetClip);
    EXPECT_EQ(renderer->commands.back().a, 0u);
    renderer->End();
    EXPECT_THAT(script.Lines("SetRenderState ScissorTestEnable"),
                ElementsAre("SetRenderState ScissorTestEnable 0"));

    script.failScissor = true;
    script.log.clear();
    renderer->Begin();
    renderer->SetClipRect(1, 10, 10, 20, 20);
    renderer->End();
    EXPECT_TRUE(log->Contains("Setting scissor rect failed!"));
    EXPECT_EQ(script.Count("SetRenderState ScissorTestEnable"), 0u);
}

// Passes into the scene cache texture.
class RenderToTextureTest : public RecordingRendererTest {};

// Starting a pass during a screen frame executes and ends that frame without presenting. The pass
// then records its target, clear and scene begin.
TEST_F(RenderToTextureTest, PassInTheMiddleOfAFrameInterruptsAndResumesIt) {
    Start();
    Texture* texture = MakeTexture();
    const uint32_t stamp = renderer->cacheStamp;
    renderer->Begin();
    Quad(texture);
    renderer->BeginRenderToTexture();
    EXPECT_TRUE(log->Contains("Trying to render to texture in middle of rendering to screen!"));
    EXPECT_EQ(renderer->screenFrameInterrupted, 1);
    ASSERT_NE(renderer->sceneCacheTexture, nullptr);
    // The cache is a render target the size of the window.
    EXPECT_EQ(renderer->sceneCacheTexture->flags, TextureFlagRenderTarget);
    EXPECT_EQ(renderer->sceneCacheTexture->width, 1366.0f);
    EXPECT_THAT(script.Lines("CreateTexture"),
                ::testing::Contains(::testing::HasSubstr("1366x768 usage=4 format=2 pool=0")));
    // The screen frame so far ran and ended; the pass has begun.
    EXPECT_THAT(script.Lines("DrawIndexedPrimitive"), ::testing::SizeIs(1));
    EXPECT_EQ(script.Count("EndScene"), 1u);
    EXPECT_EQ(script.Count("Present"), 0u);
    EXPECT_THAT(CommandTypes(), ElementsAre(CmdSetTargetCache, CmdClear, CmdBeginScene));

    Quad(texture);
    script.log.clear();
    renderer->EndRenderToTexture();
    // Ending the pass finishes the cache's scene and restores the back buffer. Only a BeginScene
    // is left queued, which resumes the interrupted screen frame.
    EXPECT_THAT(script.log, ::testing::IsSupersetOf(
                                {"SetRenderTarget texture#2", "EndScene", "SetRenderTarget backbuffer"}));
    EXPECT_THAT(CommandTypes(), ElementsAre(CmdBeginScene));
    script.log.clear();
    renderer->End();
    EXPECT_THAT(script.log, ::testing::IsSupersetOf({"BeginScene", "EndScene", "Present"}));
    // Creating the cache during the pass leaves cacheStamp unchanged.
    EXPECT_EQ(renderer->cacheStamp, stamp);
    renderer->DeleteTexture(texture);
}

// After a present there is no screen frame to interrupt, so no warning is logged. Ending the pass
// then leaves no command queued.
TEST_F(RenderToTextureTest, PassAfterAPresentWarnsNothing) {
    Start();
    renderer->Begin();
    renderer->End();
    renderer->BeginRenderToTexture();
    EXPECT_FALSE(log->Contains("Trying to render to texture"));
    EXPECT_EQ(renderer->screenFrameInterrupted, 0);
    renderer->EndRenderToTexture();
    EXPECT_TRUE(renderer->commands.empty());
}

// A resize event is queued before the pass begins.
TEST_F(RenderToTextureTest, ResizeSeenDuringThePassStillTargetsACache) {
    Start(800, 600);
    SDL_SetWindowSize(renderer->window, 1024, 768);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.windowID = SDL_GetWindowID(renderer->window);
    SDL_PushEvent(&resized);
    renderer->BeginRenderToTexture();
    // The flush's pump reset the device to the new size; the pass has a cache of that size.
    EXPECT_EQ(renderer->windowWidth, 1024);
    ASSERT_NE(renderer->sceneCacheTexture, nullptr);
    EXPECT_EQ(renderer->sceneCacheTexture->width, 1024.0f);
    // The pass's first command carries the resized cache texture's pointer in a.
    EXPECT_EQ(renderer->commands.front().a, reinterpret_cast<uintptr_t>(renderer->sceneCacheTexture));
    script.log.clear();
    renderer->EndRenderToTexture();
    EXPECT_THAT(script.log, ::testing::Contains(::testing::StartsWith("SetRenderTarget texture#")));
}

// Both cases must exit with code 3. One ends a pass with a released back buffer, and the other has
// the device refuse the target. The messages are regular expressions, so their brackets and dots
// are escaped.
TEST_F(RenderToTextureTest, ScreenTargetWithoutBackBufferIsFatal) {
    Start();
    EXPECT_EXIT(
        {
            renderer->BeginRenderToTexture();
            Gfx::SafeRelease(renderer->backBufferSurface);
            renderer->EndRenderToTexture();
        },
        ::testing::ExitedWithCode(3), "Invalid\\(is NULL\\) render target\\.");
    EXPECT_EXIT(
        {
            renderer->BeginRenderToTexture();
            script.failSetRenderTarget = true;
            renderer->EndRenderToTexture();
        },
        ::testing::ExitedWithCode(3), "Invalid render target\\.");
}

// Type 16 is not a command End can execute, so End stops the process with code 3.
TEST_F(RenderCommandsTest, UnknownCommandTypeIsFatal) {
    Start();
    renderer->Begin();
    renderer->AddCommand(16, 0, 0);
    EXPECT_EXIT(renderer->End(), ::testing::ExitedWithCode(3), "Unsupported command type 16!");
}

// End empties both the command and vertex lists.
TEST_F(RenderCommandsTest, ExecutedListsNeverRunAgain) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    EXPECT_TRUE(renderer->commands.empty());
    EXPECT_TRUE(renderer->vertices.empty());
    // A loading frame between two frames draws only itself.
    script.log.clear();
    renderer->Pump(true);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 0u);
    EXPECT_EQ(script.Count("Present"), 1u);
    renderer->DeleteTexture(texture);
}

// A minimised window discards the recorded frame at End, so nothing is drawn or presented.
// script.log is never cleared here, so the single Present comes only from the frame after
// restoring.
TEST_F(RenderCommandsTest, MinimisedWindowDropsTheFrameUnexecuted) {
    Start();
    Texture* texture = MakeTexture();
    renderer->minimised = 1;
    renderer->Begin();
    Quad(texture);
    renderer->End();
    EXPECT_EQ(script.Count("Present"), 0u);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 0u);
    EXPECT_TRUE(renderer->commands.empty());
    renderer->minimised = 0;
    renderer->Begin();
    renderer->End();
    EXPECT_EQ(script.Count("Present"), 1u);
    renderer->DeleteTexture(texture);
}

// A Flush from a thread other than the renderer's only logs a warning. It executes nothing, so no
// Clear appears, and the two recorded commands stay queued.
TEST_F(RenderCommandsTest, FlushFromAnotherThreadOnlyWarns) {
    Start();
    renderer->Begin();
    std::thread([&] { renderer->Flush(); }).join();
    EXPECT_TRUE(log->Contains("Render started from another thread"));
    EXPECT_EQ(script.Count("Clear"), 0u);
    EXPECT_EQ(renderer->commands.size(), 2u);
}

// Corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1) with matching texture coordinates. The transform
// then moves each one, for example (2,1) plus (10,20) gives (12,21), and every vertex gets the
// given w.
TEST_F(RenderCommandsTest, QuadHelpersOrderCornersAndTransformThem) {
    Vertex v[4];
    MakeQuadVerticesTransformed(0, 0, 2, 1, 0.0f, 0.25f, 1.0f, 0.75f, v, 0.5f, Matrix3::Translation(10, 20));
    const float expected[4][4] = {
        {10, 20, 0, 0.25f}, {12, 20, 1, 0.25f}, {12, 21, 1, 0.75f}, {10, 21, 0, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
        EXPECT_FLOAT_EQ(v[i].w, 0.5f);
    }
}

} // namespace
} // namespace ZYL

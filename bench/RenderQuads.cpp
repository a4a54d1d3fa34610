// A frame of 1,000 or 10,000 textured quads: the renderer's recording and execution against a bare
// OpenGL loop that draws the same quads in its own window. Both draw straight into the window's
// back buffer, present with the same swap interval and finish every frame; times are real time,
// and the engine reports its ratio to the bare loop of the same size.
#include "bench/BuildDataFolder.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/RendererSubsystem.h"

// Makes glcorearb.h declare the GL functions as prototypes, so the bare loop calls them directly
// instead of through loaded pointers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ZYL;

// Both loops open a window of this size, and the bare loop's pixel-to-clip scale is derived from
// it.
constexpr int kWidth = 1366, kHeight = 768;

// Seconds per frame of the bare loop, by quad count.
std::map<int, double> bareSecondsPerFrame;

// Where quad i lies: a grid of 8 x 8 quads over the canvas.
void QuadRect(int i, float& x0, float& y0, float& x1, float& y1) {
    // The modulo keeps each 8-pixel quad inside the canvas; for example, i = 1000 gives x0 = 13000
    // % 1358 = 778 and y0 = 7000 % 760 = 160.
    x0 = float((i * 13) % (kWidth - 8));
    y0 = float((i * 7) % (kHeight - 8));
    x1 = x0 + 8.0f;
    y1 = y0 + 8.0f;
}

// Each size gets a fresh subsystem, window and texture. Per iteration, the frame is recorded with
// Begin, one DrawQuads per quad and End, then glFinish waits for the device, so the time includes
// execution.
void BM_EngineQuads(benchmark::State& state) {
    const int quads = int(state.range(0));
    RendererSubsystem subsystem;
    Renderer& renderer = subsystem.Get();
    RendererSettings settings;
    settings.WindowWidth = kWidth;
    settings.WindowHeight = kHeight;
    settings.Title = "engine quads";
    subsystem.Init(settings);
    if (!renderer.HasDevice()) {
        state.SkipWithError("no device");
        return;
    }
    // A 16 x 16 RGBA image with every byte set to 200, the same texels the bare loop uploads,
    // copied into an SDL_malloc buffer held by the decoded image.
    std::vector<uint8_t> texels(16 * 16 * 4, 200);
    DecodedTexture image;
    image.width = image.height = image.canvasWidth = image.canvasHeight = image.nominalWidth =
        image.nominalHeight = 16;
    image.channels = 4;
    image.pixels = static_cast<uint8_t*>(SDL_malloc(texels.size()));
    std::copy(texels.begin(), texels.end(), image.pixels);
    Texture* texture = CreateTextureFromDecoded("bench", image);
    const RenderColor tint{1.0f, 0.8f, 0.6f, 0.9f};

    // Timed with its own clock, as the bare loop is, so the two per-frame times in the ratio are
    // measured the same way.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer.Begin();
        for (int i = 0; i < quads; ++i) {
            float x0, y0, x1, y1;
            QuadRect(i, x0, y0, x1, y1);
            uint32_t first = 0;
            Vertex* v = renderer.AllocVertices(4, first);
            MakeQuadVertices(x0, y0, x1, y1, 0, 0, 1, 1, v, 1.0f);
            renderer.DrawQuads(texture, first, tint, BlendAlpha);
        }
        renderer.End();
        // Without this wait, the loop would time only how fast commands are queued, not how fast
        // the quads are drawn.
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    renderer.DeleteTexture(texture);
    state.counters["quads_per_second"] =
        benchmark::Counter(double(state.iterations()) * quads, benchmark::Counter::kIsRate);
    // The ratio appears only when the bare loop already ran at this quad count in this process
    // with at least one iteration; otherwise the map has no entry.
    if (bareSecondsPerFrame.count(quads) && state.iterations() > 0)
        state.counters["ratio_to_bare"] = seconds / double(state.iterations()) / bareSecondsPerFrame[quads];
}

// Returns the shader handle; the program links whatever this produces.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Baseline: one window and context of its own, one buffer of the frame's vertices, one draw.
void BM_BareGLQuads(benchmark::State& state) {
    const int quads = int(state.range(0));
    // A 3.3 core context matches the "#version 330 core" shaders below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare quads", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GL context");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    // With interval 1, each swap is synchronised to the display's refresh.
    SDL_GL_SetSwapInterval(1);

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, R"(#version 330 core
        uniform vec2 scale;
        layout(location = 0) in vec2 position;
        layout(location = 1) in vec2 texCoord;
        layout(location = 2) in float opacity;
        out vec2 uv;
        out float alpha;
        void main() {
            gl_Position = vec4(position.x * scale.x - 1.0, 1.0 - position.y * scale.y, 0.0, 1.0);
            uv = texCoord;
            alpha = opacity;
        })"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, R"(#version 330 core
        uniform sampler2D s0;
        uniform vec4 tint;
        in vec2 uv;
        in float alpha;
        out vec4 colour;
        void main() { colour = texture(s0, uv) * vec4(tint.rgb, tint.a * alpha); })"));
    glLinkProgram(program);
    glUseProgram(program);
    // Maps pixels to clip space with y flipped: x = 0 gives -1, x = 683 gives 0 and x = 1366 gives
    // +1, while y = 0 lands at the top (+1).
    glUniform2f(glGetUniformLocation(program, "scale"), 2.0f / kWidth, 2.0f / kHeight);
    glUniform4f(glGetUniformLocation(program, "tint"), 1.0f, 0.8f, 0.6f, 0.9f);
    glUniform1i(glGetUniformLocation(program, "s0"), 0);

    GLuint texture = 0;
    std::vector<uint8_t> texels(16 * 16 * 4, 200);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // All texels are equal, so uploading them as BGRA or RGBA gives the same image.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());

    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    std::vector<uint16_t> indices;
    // Each quad's four vertices become triangles (0,1,2) and (3,0,2); at 10,000 quads the largest
    // index is 39,999.
    indices.reserve(size_t(quads) * 6);
    // 16-bit indices reach 16384 quads, enough for the frame.
    for (int q = 0; q < quads; ++q)
        for (int k : {0, 1, 2, 3, 0, 2})
            indices.push_back(uint16_t(q * 4 + k));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // This only reserves storage; each frame re-specifies it before uploading.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads) * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // The offsets 0, 8 and 16 bytes assume Vertex begins with two position floats and two texture
    // floats, and the float at byte 16 is read as the opacity input.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glEnable(GL_BLEND);
    // Colour blends by source alpha, and destination alpha accumulates as srcA + dstA * (1 -
    // srcA).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kWidth, kHeight);

    // The quads' vertices are rebuilt on the CPU every frame, as the engine's loop does through
    // AllocVertices.
    std::vector<Vertex> vertices(size_t(quads) * 4);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < quads; ++i) {
            float x0, y0, x1, y1;
            QuadRect(i, x0, y0, x1, y1);
            MakeQuadVertices(x0, y0, x1, y1, 0, 0, 1, 1, &vertices[size_t(i) * 4], 1.0f);
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Passing null orphans the previous frame's storage, so the upload need not wait for the
        // earlier draw to finish reading it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data());
        // One draw covers every quad; the texture bound above stays on unit 0, which the sampler
        // uniform s0 names.
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        SDL_GL_SwapWindow(window);
        // Waits after presenting, as the engine's run waits after End, so both per-frame times
        // include the device's work.
        glFinish();
    }
    // Stored per quad count, so the engine run of the same size can divide by it.
    if (state.iterations() > 0)
        bareSecondsPerFrame[quads] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
            double(state.iterations());
    state.counters["quads_per_second"] =
        benchmark::Counter(double(state.iterations()) * quads, benchmark::Counter::kIsRate);

    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
// The baseline runs first, so each engine run can report its ratio.
BENCHMARK(BM_BareGLQuads)->Arg(1000)->Arg(10000)->ArgName("quads")->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs after the baseline in registration order; a filter that skips the bare run leaves the
// engine run without ratio_to_bare.
BENCHMARK(BM_EngineQuads)->Arg(1000)->Arg(10000)->ArgName("quads")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ZYL::Bench::EnterBuildDataFolder();
    // Both benchmarks create windows, so video must be initialised before any run; unlike
    // RunInBuildDataFolder, main also shuts SDL down afterwards.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}

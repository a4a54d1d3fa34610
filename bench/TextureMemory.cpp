// Resident memory of pictures held as textures on the OpenGL device: 8 RGBA PNG and 8 RGB JPEG
// pictures of 1024 x 1024 loaded through the resource manager against a bare loop that reads the
// same files with read(), decodes them with libpng and libjpeg-turbo and uploads each with one
// glTexImage2D (the driver widens JPEG's three bytes a pixel to four, as the engine does), freeing
// the pixels after the upload. The engine loads urgently (each picture decoded and uploaded on the
// render thread) and, apart, queued (decoded on the loader thread, uploaded by the texture queue).
// Each measurement runs in a process of its own, forked before SDL or GL start, so none inherits
// another's heap; each first loads one small PNG and one small JPEG the same way, so one-time
// set-up is not counted. The counter resident_per_decoded_byte is the resident memory
// (/proc/self/statm) that the 16 pictures added, divided by their decoded bytes (4 per PNG pixel,
// 3 per JPEG pixel); the engine also reports its ratio to the bare loop.
#include "bench/BuildDataFolder.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Render/RendererSubsystem.h"
#include "Engine/Foundation/Render/Texture.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "fixtures/ImageFixtures.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <jpeglib.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ZYL;
using namespace ZYL::Fixtures;

constexpr uint32_t Side = 1024;
constexpr uint32_t WarmSide = 64;
constexpr int PicturesPerKind = 8;

struct PictureFolder {
    TempFolder data;
    TempFolder saves;
    std::vector<std::string> names; // relative to the data folder
    std::vector<std::string> warmNames;
    PictureFolder() {
        const auto pictures = [this](uint32_t side, const std::string& stem, int count,
                                     std::vector<std::string>& into) {
            const Bytes png =
                EncodePng(side, side, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(side, side, 4, PatternPixel));
            const Bytes jpeg = EncodeJpeg(side, side, 3, MakeSamples(side, side, 3, PatternPixel), 90);
            for (int i = 0; i < count; ++i) {
                into.push_back("images/" + stem + "picture" + std::to_string(i) + ".png");
                data.Write(into.back(), png);
                into.push_back("images/" + stem + "photo" + std::to_string(i) + ".jpg");
                data.Write(into.back(), jpeg);
            }
        };
        pictures(WarmSide, "warm", 1, warmNames);
        pictures(Side, "", PicturesPerKind, names);
    }
    std::string Root() const { return data.Path().string() + "/"; }
};

PictureFolder& Folder() {
    static PictureFolder folder;
    return folder;
}

uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// What a measuring process sends back.
struct Measurement {
    double residentPerDecodedByte = 0;
    double seconds = 0;
    char error[120] = {};
};

// Runs the measurement in a child process and returns what it reported.
Measurement InChild(const std::function<Measurement()>& measure) {
    Measurement result;
    int channel[2];
    if (pipe(channel) != 0) {
        std::snprintf(result.error, sizeof result.error, "no pipe");
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Measurement measured = measure();
        if (write(channel[1], &measured, sizeof measured) != ssize_t(sizeof measured)) _exit(2);
        // Skips the parent's destructors: its temporary folders are still in use.
        _exit(0);
    }
    close(channel[1]);
    if (child < 0 || read(channel[0], &result, sizeof result) != ssize_t(sizeof result))
        std::snprintf(result.error, sizeof result.error, "the measuring process failed");
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return result;
}

void Report(benchmark::State& state, const Measurement& measured) {
    for (auto _ : state)
        state.SetIterationTime(measured.seconds);
    if (measured.error[0]) {
        state.SkipWithError(measured.error);
        return;
    }
    state.counters["resident_per_decoded_byte"] = measured.residentPerDecodedByte;
}

Measurement Fail(const char* what) {
    Measurement failed;
    std::snprintf(failed.error, sizeof failed.error, "%s: %s", what, SDL_GetError());
    return failed;
}

// ---- the engine ----

Measurement MeasureEngine(bool queued) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
    SetMainThread();
    PictureFolder& folder = Folder();
    RendererSubsystem subsystem;
    Renderer& renderer = subsystem.Get();
    RendererSettings settings;
    settings.WindowWidth = 640;
    settings.WindowHeight = 480;
    settings.Title = "texture memory";
    subsystem.Init(settings);
    if (!renderer.HasDevice()) return Fail("no device");
    ResourceManager manager(folder.saves.Path().string() + "/");
    manager.SetDataRoot(folder.Root());
    manager.ResumeLoaderThread();

    const auto load = [&](const std::vector<std::string>& names, uint64_t& decodedBytes) {
        std::vector<ResourcePtr<Resource::Image>> images;
        for (const std::string& name : names) {
            images.push_back(manager.GetImage(name));
            images.back()->Request(queued ? Resource::LevelNormal : Resource::LevelSynchronous);
        }
        // The main loop's texture work, until every queued upload has run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (auto& image : images) {
            while (!image->IsReady() && queued && std::chrono::steady_clock::now() < giveUp) {
                renderer.ProcessTextureCommands();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!image->IsReady()) return std::vector<ResourcePtr<Resource::Image>>{};
            const Texture* texture = image->GetTexture();
            decodedBytes += uint64_t(texture->width) * uint64_t(texture->height) * texture->channels;
        }
        glFinish();
        return images;
    };
    uint64_t warmBytes = 0, decodedBytes = 0;
    if (load(folder.warmNames, warmBytes).empty()) return Fail("warm-up pictures not loaded");
    // A frame frees the released textures.
    renderer.Begin();
    renderer.End();
    const uint64_t before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const auto images = load(folder.names, decodedBytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (images.empty()) return Fail("pictures not loaded");
    Measurement measured;
    measured.residentPerDecodedByte = double(ResidentBytes() - before) / double(decodedBytes);
    measured.seconds = seconds;
    return measured;
}

// ---- the bare loop ----

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.resize(size_t(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    close(fd);
    return bytes;
}

// Decodes and uploads one picture into the bound texture; its decoded bytes, 0 on failure.
uint64_t UploadBare(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWhole(path);
    if (bytes.empty()) return 0;
    if (path.ends_with(".png")) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
        image.format = PNG_FORMAT_BGRA;
        auto pixels = std::make_unique_for_overwrite<uint8_t[]>(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) return 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(image.width), GLsizei(image.height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, pixels.get());
        return uint64_t(image.width) * image.height * 4;
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * info.output_components;
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const uint32_t width = info.output_width, height = info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGR, GL_UNSIGNED_BYTE,
                 pixels.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return uint64_t(width) * height * 3;
}

Measurement MeasureBare() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
    PictureFolder& folder = Folder();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare textures", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                          480, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return Fail("no GL context");
    SDL_GL_MakeCurrent(window, context);

    const auto load = [&](const std::vector<std::string>& names, std::vector<GLuint>& textures) {
        uint64_t decodedBytes = 0;
        for (const std::string& name : names) {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            const uint64_t bytes = UploadBare(folder.Root() + name);
            if (bytes == 0) return uint64_t(0);
            decodedBytes += bytes;
            textures.push_back(texture);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        return decodedBytes;
    };
    std::vector<GLuint> warm, textures;
    if (load(folder.warmNames, warm) == 0) return Fail("warm-up pictures not loaded");
    glDeleteTextures(GLsizei(warm.size()), warm.data());
    glFinish();
    const uint64_t before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t decodedBytes = load(folder.names, textures);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (decodedBytes == 0) return Fail("pictures not loaded");
    Measurement measured;
    measured.residentPerDecodedByte = double(ResidentBytes() - before) / double(decodedBytes);
    measured.seconds = seconds;
    return measured;
}

double bareResidentPerDecodedByte = 0;

void BareUpload(benchmark::State& state) {
    const Measurement measured = InChild(MeasureBare);
    Report(state, measured);
    if (!measured.error[0]) bareResidentPerDecodedByte = measured.residentPerDecodedByte;
}

void EngineThroughManager(benchmark::State& state, bool queued) {
    const Measurement measured = InChild([queued] { return MeasureEngine(queued); });
    Report(state, measured);
    if (!measured.error[0] && bareResidentPerDecodedByte > 0)
        state.counters["ratio_to_bare"] = measured.residentPerDecodedByte / bareResidentPerDecodedByte;
}
void ManagerUrgent(benchmark::State& state) {
    EngineThroughManager(state, false);
}
void ManagerQueued(benchmark::State& state) {
    EngineThroughManager(state, true);
}

// The baseline runs first, so the engine can report its ratio. One load each: the figure is memory.
BENCHMARK(BareUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerUrgent)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ManagerQueued)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ZYL::Bench::EnterBuildDataFolder();
    // The pictures are written before any measuring process starts.
    Folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

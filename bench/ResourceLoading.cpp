// Loading a folder of generated images through the resource manager (urgent loads on this
// thread, and queued loads on the loader thread) against decoding the same files directly with
// libpng and libjpeg-turbo. Each engine benchmark reports its time as a ratio to the direct one.
// The baseline reads each file with read() into one buffer that is reused from file to file and
// not cleared first, as the engine's decoder does; queued loads report their latency (request to
// decoded, which waits for the loader's next pass) apart from their cost (the processor time the
// loads take).
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "fixtures/ImageFixtures.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <jpeglib.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ZYL;
using namespace ZYL::Fixtures;

constexpr uint32_t Side = 256;
constexpr int ImagesPerKind = 8;

struct ImageFolder {
    TempFolder data;
    TempFolder saves;
    std::vector<std::string> names; // relative to the data folder
    ImageFolder() {
        const Bytes rgba =
            EncodePng(Side, Side, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(Side, Side, 4, PatternPixel));
        const Bytes jpeg = EncodeJpeg(Side, Side, 3, MakeSamples(Side, Side, 3, PatternPixel), 90);
        for (int i = 0; i < ImagesPerKind; ++i) {
            names.push_back("images/picture" + std::to_string(i) + ".png");
            data.Write(names.back(), rgba);
            names.push_back("images/photo" + std::to_string(i) + ".jpg");
            data.Write(names.back(), jpeg);
        }
    }
    std::string Root() const { return data.Path().string() + "/"; }
};

ImageFolder& Folder() {
    static ImageFolder folder;
    return folder;
}

struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t capacity = 0;
    size_t size = 0;
};

// Reads the file into `bytes`, growing its buffer only when the file does not fit.
void ReadWhole(const std::string& path, FileBytes& bytes) {
    bytes.size = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        if (bytes.capacity < size_t(info.st_size)) {
            bytes.data = std::make_unique_for_overwrite<uint8_t[]>(size_t(info.st_size));
            bytes.capacity = size_t(info.st_size);
        }
        while (bytes.size < size_t(info.st_size)) {
            const ssize_t got = read(fd, bytes.data.get() + bytes.size, size_t(info.st_size) - bytes.size);
            if (got <= 0) break;
            bytes.size += size_t(got);
        }
    }
    close(fd);
}

void DecodePngDirectly(const FileBytes& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data.get(), bytes.size)) return;
    image.format = PNG_FORMAT_BGRA;
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.get());
}

void DecodeJpegDirectly(const FileBytes& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data.get(), bytes.size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    auto pixels =
        std::make_unique_for_overwrite<uint8_t[]>(size_t(info.output_width) * info.output_height * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            pixels.get() + size_t(info.output_scanline) * info.output_width * info.output_components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The direct baseline's real time and processor time per folder.
double directSecondsPerFolder = 0, directProcessSecondsPerFolder = 0;

void SetRatio(benchmark::State& state, double seconds) {
    if (directSecondsPerFolder > 0)
        state.counters["ratio_to_direct"] = seconds / double(state.iterations()) / directSecondsPerFolder;
}

void DirectDecode(benchmark::State& state) {
    ImageFolder& folder = Folder();
    double seconds = 0, processSeconds = 0;
    FileBytes bytes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double processStart = ProcessSeconds();
        for (const std::string& name : folder.names) {
            ReadWhole(folder.Root() + name, bytes);
            if (name.ends_with(".png")) {
                DecodePngDirectly(bytes);
            } else {
                DecodeJpegDirectly(bytes);
            }
        }
        processSeconds += ProcessSeconds() - processStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    directSecondsPerFolder = seconds / double(state.iterations());
    directProcessSecondsPerFolder = processSeconds / double(state.iterations());
    state.counters["images"] = double(folder.names.size());
}

// The engine's decoder alone on the same files, to tell decoding from the manager's own cost.
void EngineDecoder(benchmark::State& state) {
    ImageFolder& folder = Folder();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& name : folder.names) {
            ImageDescriptor image;
            DecodeImageFile(image, (folder.Root() + name).c_str(), 0);
            benchmark::DoNotOptimize(image.pixels);
            FreeImageDescriptor(image);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetRatio(state, seconds);
}

// Every image requested at a level, waited for until decoded, then released (which unloads it).
// The wait sleeps a millisecond at a time, so the processor time is the loads' own.
void LoadThroughManager(benchmark::State& state, int32_t level) {
    ImageFolder& folder = Folder();
    ResourceManager manager(folder.saves.Path().string() + "/");
    manager.SetDataRoot(folder.Root());
    manager.ResumeLoaderThread();
    std::vector<ResourcePtr<Resource::Image>> images;
    double seconds = 0, processSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double processStart = ProcessSeconds();
        for (const std::string& name : folder.names) {
            images.push_back(manager.GetImage(name));
            images.back()->Request(level);
        }
        for (auto& image : images)
            while (image->GetState() != Resource::StateDecoded && image->GetState() != Resource::StateReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        images.clear();
        processSeconds += ProcessSeconds() - processStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetRatio(state, seconds);
    state.counters["latency_ms"] = seconds / double(state.iterations()) * 1e3;
    if (directProcessSecondsPerFolder > 0)
        state.counters["cost_ratio_to_direct"] =
            processSeconds / double(state.iterations()) / directProcessSecondsPerFolder;
}

void ManagerUrgent(benchmark::State& state) {
    LoadThroughManager(state, Resource::LevelSynchronous);
}
// Its latency includes the loader thread's pass interval: requests wait for its next pass.
void ManagerQueued(benchmark::State& state) {
    LoadThroughManager(state, Resource::LevelNormal);
}

// A 16 x 16 picture whose zlib stream goes on for 1 GiB of zeros behind its rows, in a chunk of
// their own or in the rows' chunk, against the same picture without them: what follows the rows is
// not inflated, so each costs about what the plain picture costs.
struct SurplusPictures {
    Bytes plain, behind, within;
    SurplusPictures() {
        const Bytes samples = MakeSamples(16, 16, 4, PatternPixel);
        plain = EncodePng(16, 16, PNG_COLOR_TYPE_RGBA, 8, samples);
        behind = PngWithSurplus(16, 16, PNG_COLOR_TYPE_RGBA, samples, false, size_t(1) << 30, false);
        within = WithIdatChunks(behind, 1);
    }
};

double plainPictureSeconds = 0;

void PngWithSurplusBehindItsRows(benchmark::State& state) {
    static const SurplusPictures pictures;
    const Bytes& picture = state.range(0) == 0   ? pictures.plain
                           : state.range(0) == 1 ? pictures.behind
                                                 : pictures.within;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ImageDescriptor image;
        if (DecodeImageMemory(image, picture.data(), picture.size(), 0) != 0)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(image.pixels);
        FreeImageDescriptor(image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.range(0) == 0) plainPictureSeconds = seconds / double(state.iterations());
    if (plainPictureSeconds > 0)
        state.counters["ratio_to_plain"] = seconds / double(state.iterations()) / plainPictureSeconds;
}

BENCHMARK(PngWithSurplusBehindItsRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DirectDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManagerUrgent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ManagerQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

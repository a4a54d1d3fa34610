// The renderer's device life on the recording device: capability report, creation, reset, lost device,
// shader files and release.
#include "fixtures/TestEnvironment.h"
#include "fixtures/RenderRecordingDevice.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

namespace ZYL {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Testing::RecordingRendererTest;

// Adds nothing to the recording fixture. Tests call Start, or build the renderer themselves, after
// scripting the device.
class RenderDeviceTest : public RecordingRendererTest {};

// Each case scripts the device caps and passes its instancing and non-power-of-two settings to
// Start. In these cases, setting 0 chooses automatically, setting 1 turns a feature off, and
// setting 2 or 3 forces it. Forced hardware instancing falls back to shader instancing under
// software vertex processing, as does automatic instancing with 2.0 vertex shaders.
TEST_F(RenderDeviceTest, CapabilityReportFollowsCapsAndSettings) {
    struct Case {
        const char* name;
        bool hardwareVertices, pow2Only, dynamic;
        uint32_t vertexShader;
        int npot, instancing;
        uint32_t capabilities;
        std::vector<std::string> logged;
    };
    const uint32_t vs3 = Gfx::ShaderVersion(3, 0), vs2 = Gfx::ShaderVersion(2, 0);
    const std::vector<Case> cases = {
        {"everything",
         true,
         false,
         true,
         vs3,
         0,
         0,
         CapNonPowerOfTwo | CapHardwareInstancing,
         {"\tVertex processing: HARDWARE", "\tNPOT Support: YES", "\tDynamic textures: YES",
          "\tInstancing type: HARDWARE"}},
        {"npot disabled, no instancing",
         true,
         false,
         false,
         vs3,
         1,
         1,
         0,
         {"\tNPOT Support: NO", "\tDynamic textures: NO", "\tInstancing type: NONE"}},
        {"forced npot on pow2 hardware",
         true,
         true,
         true,
         vs3,
         2,
         2,
         CapShaderInstancing,
         {"NPOTs are not supported bu hardware!", "\tNPOT Support: NO", "\tInstancing type: SOFTWARE"}},
        {"auto instancing on old shaders",
         true,
         false,
         true,
         vs2,
         0,
         0,
         CapNonPowerOfTwo | CapShaderInstancing,
         {"\tInstancing type: SOFTWARE"}},
        {"forced hardware instancing in software vertex processing",
         false,
         false,
         true,
         vs3,
         0,
         3,
         CapNonPowerOfTwo | CapShaderInstancing,
         {"\tVertex processing: SOFTWARE", "Hardware instancing not supported!",
          "\tInstancing type: SOFTWARE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.caps.devCaps = c.hardwareVertices ? Gfx::DevCapsHwTransformAndLight : 0;
        script.caps.textureCaps = c.pow2Only ? Gfx::TextureCapsPow2 : 0;
        script.caps.caps2 = c.dynamic ? Gfx::Caps2DynamicTextures : 0;
        script.caps.vertexShaderVersion = c.vertexShader;
        log->lines.clear();
        Start(1366, 768, c.instancing, c.npot);
        EXPECT_EQ(renderer->capabilities, c.capabilities);
        EXPECT_EQ(renderer->dynamicTexturesSupported, c.dynamic ? 1u : 0u);
        EXPECT_EQ(renderer->vertexProcessing, c.hardwareVertices ? Gfx::CreateHardwareVertexProcessing
                                                                 : Gfx::CreateSoftwareVertexProcessing);
        for (const std::string& line : c.logged)
            EXPECT_TRUE(log->Contains(line)) << line;
        EXPECT_TRUE(log->Contains("Direct3D9 information:"));
        // Dropping the renderer lets the next case's Start create a fresh one from the new caps.
        renderer.reset();
    }
}

// With two scripted adapters, the first is logged with its mode and as the default, and the second
// only as unknown.
TEST_F(RenderDeviceTest, AdaptersAreListedWithModes) {
    script.adapters = 2;
    Start();
    EXPECT_TRUE(log->Contains("\tGraphic adapters:"));
    EXPECT_TRUE(log->Contains("\t\t1. Recording adapter (1920x1080@60Hz) [default]"));
    EXPECT_TRUE(log->Contains("\t\t2. Unknown adapter"));
}

// A failed caps query leaves every capability bit off and logs no report. The renderer still
// creates the device and loads the shader-instancing shaders.
TEST_F(RenderDeviceTest, FailedCapsQueryLeavesEveryCapabilityOff) {
    script.capsFail = true;
    Start();
    EXPECT_EQ(renderer->capabilities, 0u);
    EXPECT_EQ(renderer->dynamicTexturesSupported, 0u);
    EXPECT_FALSE(log->Contains("Vertex processing"));
    // The device still comes up, with the shader-instancing shaders.
    EXPECT_TRUE(renderer->HasDevice());
    EXPECT_NE(renderer->instanceVertexShader, nullptr);
}

// Instancing 4 and non-power-of-two 3 are outside the accepted settings, so Start exits with code
// 3.
TEST_F(RenderDeviceTest, UnsupportedOptionsAreFatal) {
    EXPECT_EXIT(Start(1366, 768, 4, 0), ::testing::ExitedWithCode(3), "Unsupported option!");
    EXPECT_EXIT(Start(1366, 768, 0, 3), ::testing::ExitedWithCode(3), "Unsupported option!");
}

// The renderer is built by hand so the window size and title can be set. The virtual width stays
// 1366 whatever the window size, and the 960-byte index buffer holds 480 16-bit indices, enough
// for 80 quads.
TEST_F(RenderDeviceTest, CreationSetsUpWindowDeviceAndDefaultState) {
    script.log.clear();
    cvInstancingType.Set(0);
    Testing::activeScript = &script;
    Renderer::SetSystemFactory(&Testing::MakeRecordingSystem);
    renderer = std::make_unique<Renderer>();
    RendererSettings settings;
    settings.WindowWidth = 800;
    settings.WindowHeight = 600;
    settings.Title = "Title";
    renderer->Init(settings);

    ASSERT_NE(renderer->window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(renderer->window), "Title");
    EXPECT_EQ(renderer->windowWidth, 800);
    EXPECT_EQ(renderer->fullscreen, 0);
    EXPECT_EQ(renderer->virtualWidth, 1366);
    EXPECT_TRUE(renderer->presentParameters.windowed);
    EXPECT_EQ(renderer->presentParameters.backBufferFormat, Gfx::Format::Unknown);
    EXPECT_THAT(script.log, Contains("CreateDevice 800x600 flags=42"));
    EXPECT_THAT(script.log, Contains("SetRenderState AlphaBlendEnable 1"));
    EXPECT_THAT(script.log, Contains("SetRenderState SeparateAlphaBlendEnable 1"));
    EXPECT_THAT(script.log, Contains("SetRenderState CullMode 1"));
    EXPECT_THAT(script.log, Contains("SetSamplerState 1 2 2"));
    EXPECT_THAT(script.log, Contains("CreateIndexBuffer 960"));
    // Main and masked shaders, then the hardware pair and its declaration.
    EXPECT_EQ(script.Count("CreateVertexShader"), 2u);
    EXPECT_EQ(script.Count("CreatePixelShader"), 3u);
    EXPECT_EQ(script.Count("CreateVertexDeclaration"), 2u);
    EXPECT_EQ(renderer->vertices.capacity(), 416u);
    EXPECT_EQ(renderer->instanceData.capacity(), 1000u);
    EXPECT_GE(renderer->commands.capacity(), 256u);
    EXPECT_NE(renderer->backBufferSurface, nullptr);
}

// Asking for the current size and mode skips the device reset. It still releases the scene cache
// and raises cacheStamp by one.
TEST_F(RenderDeviceTest, SameSizeAndModeResetsNothingButDropsTheSceneCache) {
    Start(800, 600);
    renderer->BeginRenderToTexture();
    renderer->EndRenderToTexture();
    ASSERT_NE(renderer->sceneCacheTexture, nullptr);
    const uint32_t stamp = renderer->cacheStamp;
    script.log.clear();
    renderer->CreateDevice(800, 600, false);
    EXPECT_EQ(renderer->sceneCacheTexture, nullptr);
    EXPECT_EQ(renderer->cacheStamp, stamp + 1);
    EXPECT_EQ(script.Count("Reset"), 0u);
    EXPECT_THAT(script.log, Contains("ReleaseTexture #1"));
    // From another thread nothing happens at all.
    std::thread([&] { renderer->CreateDevice(640, 480, false); }).join();
    EXPECT_EQ(script.Count("Reset"), 0u);
    EXPECT_EQ(renderer->windowWidth, 800);
}

// A new size resets the device. Dynamic textures are released before the reset and created again
// after it, and the index buffer is rebuilt.
TEST_F(RenderDeviceTest, NewSizeOrModeResetsTheDevice) {
    Start(800, 600);
    Texture* video = renderer->CreateEmptyTexture(64, 32, TextureFlagDynamic, 64, 32);
    ASSERT_EQ(renderer->dynamicTextures.size(), 1u);
    script.log.clear();
    renderer->CreateDevice(1024, 768, false);
    EXPECT_THAT(script.Lines("Reset"), ElementsAre("Reset 1024x768 windowed=true"));
    EXPECT_EQ(renderer->windowWidth, 1024);
    EXPECT_FLOAT_EQ(renderer->visibleOriginX, 176.0f);
    // The dynamic texture was released before the reset and made again after it.
    const auto& lines = script.log;
    const auto reset = std::find(lines.begin(), lines.end(), "Reset 1024x768 windowed=true");
    EXPECT_NE(std::find(lines.begin(), reset, "ReleaseTexture #1"), reset);
    EXPECT_NE(
        std::find_if(reset, lines.end(),
                     [](const std::string& l) { return l.find("CreateTexture #2 64x32 usage=1") == 0; }),
        lines.end());
    EXPECT_TRUE(video->ready);
    EXPECT_NE(std::find(reset, lines.end(), "CreateIndexBuffer 960"), lines.end());

    // The same size in the other mode also resets.
    script.log.clear();
    renderer->CreateDevice(1024, 768, true);
    EXPECT_EQ(script.Count("Reset"), 1u);
    EXPECT_EQ(renderer->fullscreen, 1);
    EXPECT_EQ(renderer->presentParameters.backBufferFormat, Gfx::Format::X8R8G8B8);
    EXPECT_FALSE(renderer->presentParameters.windowed);
    renderer->DeleteTexture(video);
}

// Each reset failure ends the process with code 3 and a message naming the result. The generic
// failure reports its numeric code.
TEST_F(RenderDeviceTest, ResetFailuresNameTheDeviceError) {
    struct Case {
        Gfx::Result result;
        const char* text;
    };
    const Case cases[] = {{Gfx::DeviceLost, "DeviceLost"},
                          {Gfx::DeviceRemoved, "DeviceMoved"},
                          {Gfx::DriverInternalError, "DriverInternalError"},
                          {Gfx::OutOfVideoMemory, "OutOfVideoMemory"},
                          {Gfx::InvalidCall, "Invalid call"},
                          {Gfx::NotAvailable, "NoAvaible"},
                          {Gfx::Fail, "Reseting device failed! Code -1"}};
    Start(800, 600);
    for (const Case& c : cases) {
        script.resetResult = c.result;
        EXPECT_EXIT(renderer->CreateDevice(640, 480, false), ::testing::ExitedWithCode(3), c.text);
    }
}

// The scripted present fails once. The renderer then polls the cooperative level until it reports
// not-reset, releases the vertex buffer, resets, rebuilds the index buffer and polls once more.
TEST_F(RenderDeviceTest, LostDeviceWaitsThenResetsAndRecreates) {
    Start();
    Texture* texture = MakeTexture();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    EXPECT_EQ(script.Count("CreateVertexBuffer"), 1u);

    script.presentFailures = 1;
    script.cooperativeLevels = {Gfx::DeviceLost, Gfx::DeviceLost, Gfx::DeviceNotReset, Gfx::OK};
    script.log.clear();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    std::vector<std::string> loop;
    for (const auto& line : script.log)
        if (line == "Present" || line.rfind("TestCooperativeLevel", 0) == 0 || line.rfind("Reset", 0) == 0 ||
            line == "ReleaseVertexBuffer" || line.rfind("CreateIndexBuffer", 0) == 0)
            loop.push_back(line);
    EXPECT_THAT(loop,
                ElementsAre("Present", "TestCooperativeLevel -2", "TestCooperativeLevel -2",
                            "TestCooperativeLevel -3", "ReleaseVertexBuffer", "Reset 1366x768 windowed=true",
                            "CreateIndexBuffer 960", "TestCooperativeLevel 0"));
    // With its vertex buffer capacity at 0, the next frame has to create a new vertex buffer.
    EXPECT_EQ(renderer->vertexBufferCapacity, 0u);

    // The next frame makes its buffers again.
    script.log.clear();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    EXPECT_EQ(script.Count("CreateVertexBuffer"), 1u);
    EXPECT_EQ(script.Count("DrawIndexedPrimitive"), 1u);
    renderer->DeleteTexture(texture);
}

// Release frees the device, window and scene cache, leaving no texture alive on the device.
TEST_F(RenderDeviceTest, ReleaseFreesEverythingAndDestroysTheWindow) {
    Start();
    Texture* texture = MakeTexture();
    renderer->BeginRenderToTexture();
    renderer->EndRenderToTexture();
    renderer->Begin();
    Quad(texture);
    renderer->End();
    renderer->DeleteTexture(texture);
    renderer->Release();
    EXPECT_EQ(renderer->window, nullptr);
    EXPECT_EQ(renderer->device, nullptr);
    EXPECT_EQ(renderer->sceneCacheTexture, nullptr);
    EXPECT_EQ(script.liveTextures, 0);
    EXPECT_THAT(script.log, Contains("ReleaseDevice"));
    EXPECT_EQ(renderer->GetLoadingAnimation(), nullptr);
}

// Shader files in a scratch folder, laid out as the build tree's data folder.
class RenderShaderFileTest : public RecordingRendererTest {
protected:
    // Copies the build tree's shader folder into the scratch folder, so cases can damage the
    // copies without touching the real files.
    void SetUp() override {
        RecordingRendererTest::SetUp();
        source = std::filesystem::current_path() / "data" / "Direct3D9";
        std::filesystem::create_directories(scratch / "data" / "Direct3D9");
        for (const auto& entry : std::filesystem::directory_iterator(source))
            std::filesystem::copy_file(entry.path(), scratch / "data" / "Direct3D9" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const char* name, const std::string& bytes) {
        Testing::WriteFile(scratch / "data" / "Direct3D9" / name, bytes);
    }
    void Restore(const char* name) {
        std::filesystem::copy_file(source / name, scratch / "data" / "Direct3D9" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Start loads shaders through paths relative to the working folder, so it has to run inside
    // the scratch folder.
    void StartInScratch() {
        ASSERT_EQ(chdir(scratch.c_str()), 0);
        Start();
    }
    Testing::TemporaryFolder temporary;
    // temporary is declared first, so it is built before scratch is initialised from its path.
    std::filesystem::path source, scratch = temporary.Path();
};

// Each case overwrites one shader file and expects exit code 3 with that file's message. The
// parent restores the file afterwards, so the next case fails only on its own file. A missing file
// fails when it is mapped.
TEST_F(RenderShaderFileTest, ShaderFilesAreChecked) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"main.vsh", std::string("\0\3", 2), "Invalid shader file data/Direct3D9/main.vsh!"},
        {"masked.psh", std::string("\1\3\377\377void main(){}", 17),
         "Invalid shader file data/Direct3D9/masked.psh!"},
        {"main.psh", std::string("\0\3\376\377", 4) + "pixel shader with a vertex token",
         "Loading pixel shader data/Direct3D9/main.psh failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.bytes);
        EXPECT_EXIT(StartInScratch(), ::testing::ExitedWithCode(3), c.message);
        Restore(c.file);
    }
    std::filesystem::remove(scratch / "data" / "Direct3D9" / "hardware_instance.vsh");
    EXPECT_EXIT(StartInScratch(), ::testing::ExitedWithCode(3),
                "Can't map shader file data/Direct3D9/hardware_instance.vsh!");
}

} // namespace
} // namespace ZYL

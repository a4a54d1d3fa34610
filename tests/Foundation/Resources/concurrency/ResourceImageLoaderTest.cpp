// Images and fonts decoded on the loader thread while the main thread uploads, draws and unloads.
#include "Engine/Foundation/Resources/ResourceFont.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "fixtures/ResourceProbe.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/RenderRecordingDevice.h"

#include <gtest/gtest.h>
#include <png.h>

namespace ZYL {
namespace {

using namespace Fixtures;

// Each test gets a started recording renderer and a manager whose data root holds 12 images and a
// two-glyph font. Its load-wait pump lets main-thread waits on the loader keep processing texture
// commands.
class ImageLoader : public Testing::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        SetMainThread();
        Start(1366, 768, 0, 1);
        manager = std::make_unique<ResourceManager>(Testing::SaveFolderOf(saves));
        manager->SetDataRoot(Testing::SaveFolderOf(data));
        manager->SetLoadWaitPump([this] { renderer->ProcessTextureCommands(); });
        const Bytes png = EncodePng(20, 10, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(20, 10, 4, PatternPixel));
        const Bytes jpeg = FlatJpeg(24, 16, {9, 99, 199, 255});
        // Odd indices are the 20×10 RGBA PNG and even indices the 24×16 JPEG; Name builds the same
        // paths.
        for (int i = 0; i < 12; ++i)
            data.Write("images/" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"), i % 2 ? png : jpeg);
        FontSpec spec;
        spec.lineHeight = 10;
        // Glyph codes 65 and 66 are 'A' and 'B', the two characters drawn and measured below.
        spec.glyphs = {{65, 0, 0, 5, 9, 1, 1}, {66, 5, 0, 5, 9, 1, 1}};
        data.Write("fonts/f.png", png);
        data.Write("fonts/f.font", MakeFontText(spec));
    }
    void TearDown() override {
        // The manager goes first, so its unloads release their textures while the renderer still
        // exists.
        manager.reset();
        RecordingRendererTest::TearDown();
    }
    std::string Name(int i) const { return "images/" + std::to_string(i) + (i % 2 ? ".png" : ".jpg"); }

    TempFolder data, saves;
    std::unique_ptr<ResourceManager> manager;
};

TEST_F(ImageLoader, DecodedImagesBecomeReadyAsTheMainThreadUploadsThem) {
    std::vector<ResourcePtr<Resource::Image>> images;
    for (int i = 0; i < 12; ++i) {
        images.push_back(manager->GetImage(Name(i)));
        // Indices 0, 3, 6 and 9 start prioritized. Indices 4 and 8 are raised afterwards, which
        // queues them again at the front. Index 0 is already prioritized, so raising it changes
        // nothing.
        images.back()->Request(i % 3 ? Resource::LevelNormal : Resource::LevelPrioritized);
        if (i % 4 == 0) images.back()->Request(Resource::LevelPrioritized);
    }
    auto font = manager->GetFont("fonts/f");
    font->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    const std::u16string text = u"AB";
    // Each poll uploads the pending textures and then draws everything, whether ready or not. It
    // then clears the frame lists so draws do not pile up across polls.
    ASSERT_TRUE(Testing::WaitUntil([&] {
        renderer->ProcessTextureCommands();
        bool all = font->IsLoaded();
        for (auto& image : images) {
            image->DrawFrame({}, {}, RenderColor{}, BlendAlpha, 1);
            all = image->IsReady() && all;
        }
        font->DrawText(text.data(), text.data() + 2, 1, RenderColor{}, BlendAlpha);
        renderer->ResetFrameLists();
        return all;
    }));
    EXPECT_EQ(images[1]->GetSize().x, 20);
    EXPECT_EQ(images[0]->GetSize().x, 24);
    EXPECT_FLOAT_EQ(font->GetTextWidth(text.data(), text.data() + 2), 1 + 5 + 1 + 1 + 5);
    // One texture for each of the 12 images plus the font's canvas.
    EXPECT_EQ(script.liveTextures, 13);
    // Six PNG canvases with their pictures' picking masks, six JPEG canvases, the font's PNG canvas
    // (never picked, so no mask) and glyphs.
    const uint64_t expected =
        6 * (32 * 16 * 4 + 20 * 10 / 8) + 6 * (32 * 16 * 3) + 32 * 16 * 4 + 32 * 4 + sizeof(Resource::Font);
    EXPECT_EQ(manager->GetLoadedBytes(), expected);
    images.clear();
    font.Reset();
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    EXPECT_EQ(script.liveTextures, 0);
}

TEST_F(ImageLoader, UnloadingWhileTheLoaderWorksLeavesNothingBehind) {
    manager->ResumeLoaderThread();
    // Each round requests all 12 images, runs a single texture pump and drops every reference, so
    // most unloads meet a queued or decoding image.
    for (int round = 0; round < 20; ++round) {
        std::vector<ResourcePtr<Resource::Image>> images;
        for (int i = 0; i < 12; ++i) {
            images.push_back(manager->GetImage(Name(i)));
            images.back()->Request(Resource::LevelNormal);
        }
        // Drop them at once, mostly while queued or in the middle of a decode.
        renderer->ProcessTextureCommands();
        images.clear();
    }
    manager->StopLoaderThread();
    renderer->ProcessTextureCommands();
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    EXPECT_EQ(script.liveTextures, 0);
    // An empty command list shows that no upload was left pending for an image that was already
    // freed.
    EXPECT_TRUE(renderer->textureCommands.empty());
}

} // namespace
} // namespace ZYL

// The texture queue under load: a loader thread creates and deletes records while the render thread
// draws frames and works through the queue.
#include "fixtures/RenderRecordingDevice.h"

#include <atomic>
#include <thread>

namespace ZYL {
namespace {

using Testing::RecordingRendererTest;

class RenderTextureQueueTest : public RecordingRendererTest {};

TEST_F(RenderTextureQueueTest, LoaderAndRenderThreadsShareTheQueue) {
    Start();
    constexpr int kTextures = 300;
    std::vector<Texture*> kept;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kTextures; ++i) {
            DecodedTexture image;
            image.width = image.height = image.canvasWidth = image.canvasHeight = 4;
            image.nominalWidth = image.nominalHeight = 4;
            image.channels = 4;
            image.pixels = static_cast<uint8_t*>(SDL_malloc(64));
            std::fill(image.pixels, image.pixels + 64, uint8_t(i));
            Texture* texture = CreateTextureFromDecoded("loader", image);
            // Every third record is given up again, often before its upload ran.
            if (i % 3 == 0)
                renderer->DeleteTexture(texture);
            else
                kept.push_back(texture);
            if (i % 50 == 0) std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    Texture* own = MakeTexture();
    while (!done.load(std::memory_order_acquire) || renderer->PendingTextureCommands() > 0) {
        renderer->Begin();
        Quad(own);
        renderer->End(); // executes, then pumps the queue
        renderer->ProcessTextureCommands();
    }
    loader.join();
    renderer->ProcessTextureCommands();
    EXPECT_EQ(renderer->PendingTextureCommands(), 0u);
    for (Texture* texture : kept) {
        EXPECT_TRUE(texture->ready);
        renderer->DeleteTexture(texture);
    }
    renderer->DeleteTexture(own);
    EXPECT_EQ(script.liveTextures, 0);
}

} // namespace
} // namespace ZYL

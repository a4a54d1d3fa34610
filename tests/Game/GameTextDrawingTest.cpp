// The Game's text drawing and font queries on the recording renderer with a real font.
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/ResourceRendererTest.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using namespace Fixtures;

// A Game made directly (no path registry, no scripts) over a data folder with one font whose
// glyphs are 10 units wide and 20 high, for the characters " " to "~" only.
class GameTextDrawing : public Testing::RendererFoldersTest {
protected:
    void SetUp() override {
        RendererFoldersTest::SetUp();
        WriteBlockFont(data, "fonts/plain", 126);
        data.Write("translations/en.csv", std::string("key,a,b,c,text\n[t]\nfour,,,,abcd\n"));
        game = std::make_unique<Game>(Testing::SaveFolderOf(saves));
        resources = game->GetResourceManager();
        resources->SetDataRoot(Testing::SaveFolderOf(data));
        resources->SetLoadWaitPump([this] { renderer->ProcessTextureCommands(); });
        game->LoadTranslation("en");
    }
    void TearDown() override {
        game.reset();
        delete resources;
        RendererFoldersTest::TearDown();
    }
    // The left edge of each glyph quad drawn, in drawing order.
    std::vector<float> GlyphLefts() const {
        std::vector<float> lefts;
        for (size_t i = 0; i + 3 < renderer->vertices.size(); i += 4)
            lefts.push_back(renderer->vertices[i].x);
        return lefts;
    }

    std::unique_ptr<Game> game;
    ResourceManager* resources = nullptr;
};

TEST_F(GameTextDrawing, DrawTextDirectAlignsOnX) {
    const struct {
        int32_t alignment;
        float firstLeft;
    } cases[] = {{0, 100.0f}, {1, 85.0f}, {2, 70.0f}, {5, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        renderer->ResetFrameLists();
        game->DrawTextDirect("fonts/plain", "abc", {100.0f, 50.0f}, {1, 1, 1, 1}, 1.0f, BlendAlpha, c.alignment);
        EXPECT_EQ(GlyphLefts(), (std::vector<float>{c.firstLeft, c.firstLeft + 10.0f, c.firstLeft + 20.0f}));
        EXPECT_FLOAT_EQ(renderer->vertices.at(0).y, 50.0f);
    }
    // The scale applies around the position.
    renderer->ResetFrameLists();
    game->DrawTextDirect("fonts/plain", "ab", {100.0f, 50.0f}, {1, 1, 1, 1}, 2.0f, BlendAlpha, 0);
    EXPECT_EQ(GlyphLefts(), (std::vector<float>{100.0f, 120.0f}));
    EXPECT_TRUE(fatalReports.empty()) << (fatalReports.empty() ? "" : fatalReports[0]);
}

TEST_F(GameTextDrawing, DrawTextDrawsTheTranslation) {
    game->DrawText("fonts/plain", "[t]four", {10.0f, 20.0f}, {1, 1, 1, 1}, 1.0f, BlendAlpha);
    EXPECT_EQ(GlyphLefts(), (std::vector<float>{10.0f, 20.0f, 30.0f, 40.0f}));
    // A key without a record draws "#NOTEXT#".
    renderer->ResetFrameLists();
    game->DrawText("fonts/plain", "[t]nothing", {0.0f, 0.0f}, {1, 1, 1, 1}, 1.0f, BlendAlpha);
    EXPECT_EQ(GlyphLefts().size(), 8u);
}

TEST_F(GameTextDrawing, FontQueries) {
    EXPECT_FLOAT_EQ(game->GetFontHeight("fonts/plain"), 20.0f);
    EXPECT_FLOAT_EQ(game->GetTranslationWidth("[t]four", "fonts/plain"), 40.0f);
    EXPECT_FLOAT_EQ(game->GetTranslationWidth("[t]nothing", "fonts/plain"), 0.0f);
    EXPECT_TRUE(game->IsValidTextForFont("fonts/plain", "Hello, world!"));
    EXPECT_TRUE(game->IsValidTextForFont("fonts/plain", ""));
    // The fallback glyph does not count as the character's own.
    EXPECT_FALSE(game->IsValidTextForFont("fonts/plain", "Grüße"));
    EXPECT_FALSE(game->IsValidTextForFont("fonts/plain", "tab\there"));
    EXPECT_TRUE(fatalReports.empty()) << (fatalReports.empty() ? "" : fatalReports[0]);
}

} // namespace
} // namespace ZYL

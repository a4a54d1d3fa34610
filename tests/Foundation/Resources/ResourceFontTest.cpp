// Font resources on the recording renderer: loading the glyph image and metrics, drawing one line
// in both directions, failures, and freeing.
#include "Engine/Foundation/Resources/ResourceFont.h"

#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/RenderRecordingDevice.h"

#include <gtest/gtest.h>
#include <png.h>

namespace ZYL {
namespace {

using namespace Fixtures;

// A: 10 x 20 at (0, 0), 1 before and 2 after; V: 8 x 18 at (10, 0), 3 before, 4 after, 2 down.
FontSpec TwoLetters(float letterSpacing) {
    FontSpec spec;
    spec.lineHeight = 20;
    // A negative letter spacing makes the line lay out right to left, as the right-to-left test
    // relies on; its size still counts toward widths either way.
    spec.letterSpacing = letterSpacing;
    // Line spacing is taken off the tallest glyph extent, which gives the 18 the load test
    // expects: max(20, 18 + 2) - 2.
    spec.lineSpacing = 2;
    spec.glyphs = {{65, 0, 0, 10, 20, 1, 2}, {86, 10, 0, 8, 18, 3, 4, true, 2}};
    spec.kerning = {{65, 86, -2}};
    return spec;
}

// The hook collects fatal reports instead of ending the run, so failure tests can count them and
// check their text. The manager reads fonts from the data folder and keeps its profile list in the
// saves folder.
class FontResource : public Testing::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        SetMainThread();
        SetFatalErrorHook([this](const std::string& text) { fatalReports.push_back(text); });
        Start();
        manager = std::make_unique<ResourceManager>(Testing::SaveFolderOf(saves));
        manager->SetDataRoot(Testing::SaveFolderOf(data));
        // An identity matrix leaves drawn vertex positions equal to layout coordinates until a
        // test sets another matrix.
        SetCurrentMatrix(Matrix3::Identity());
    }
    void TearDown() override {
        // The manager goes first, so its fonts free their textures while the recording renderer
        // still exists.
        manager.reset();
        SetFatalErrorHook({});
        RecordingRendererTest::TearDown();
    }
    // The font image is 32 x 32 on a 32 x 32 canvas.
    ResourcePtr<Resource::Font> Loaded(const std::string& name, const FontSpec& spec) {
        data.Write(name + ".png",
                   EncodePng(32, 32, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(32, 32, 4, PatternPixel)));
        // The picture and the metrics share one name; GetFont looks both up from that name alone.
        data.Write(name + ".font", MakeFontText(spec));
        auto font = manager->GetFont(name);
        // A synchronous request on the main thread finishes the load before returning, so callers
        // can assert StateReady at once.
        font->Request(Resource::LevelSynchronous);
        return font;
    }
    const Vertex& VertexAt(size_t index) const { return renderer->vertices.at(index); }

    TempFolder data, saves;
    std::unique_ptr<ResourceManager> manager;
    std::vector<std::string> fatalReports;
};

TEST_F(FontResource, LoadsTheImageAndTheMetrics) {
    auto font = Loaded("fonts/title", TwoLetters(1));
    ASSERT_EQ(font->GetState(), Resource::StateReady);
    EXPECT_EQ(font->GetTypeBit(), 4u);
    EXPECT_FLOAT_EQ(font->GetHalfTexelU(), 0.5f / 32);
    EXPECT_FLOAT_EQ(font->GetLineHeight(), 18); // max(20, 20, 18 + 2) - 2
    EXPECT_EQ(font->GetGlyph(86).verticalOffset, 2);
    EXPECT_EQ(font->GetGlyph(0x263A).code, 127);
    // Text is never picked by its pixels: the picture has no picking mask and is charged for none.
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture()->alphaMask, nullptr);
    EXPECT_EQ(font->GetTexture()->flags & TextureFlagPickingMask, 0u);
    // The picture; 65, 86, the hidden 31 and the fallback 127.
    EXPECT_EQ(manager->GetLoadedBytes(), 32u * 32u * 4u + 32u * 4u + sizeof(Resource::Font));
    const std::u16string av = u"AV";
    // A's left offset and width, the A-V kerning of -2, A's right offset less the letter spacing,
    // then V's left offset and width: 21.
    EXPECT_FLOAT_EQ(font->GetTextWidth(av.data(), av.data() + 2), 1 + 10 - 2 + 2 - 1 + 3 + 8);
}

TEST_F(FontResource, DrawsOneQuadPerGlyphLeftToRight) {
    auto font = Loaded("fonts/title", TwoLetters(1));
    SetCurrentMatrix(Matrix3::Translation(100, 200));
    // The '?' falls back to code 127, which has no width and draws nothing, so only A and V add
    // quads: 8 vertices.
    const std::u16string text = u"A\x1FV?";
    font->DrawText(text.data(), text.data() + text.size(), 0.5f, RenderColor{}, BlendAlpha);
    ASSERT_EQ(renderer->vertices.size(), 8u);
    // A at pen 0: (1, 0)-(11, 20); texture (0, 0)-(10, 20) in a 32-pixel image, less half a texel.
    EXPECT_FLOAT_EQ(VertexAt(0).x, 101);
    EXPECT_FLOAT_EQ(VertexAt(0).y, 200);
    EXPECT_FLOAT_EQ(VertexAt(2).x, 111);
    EXPECT_FLOAT_EQ(VertexAt(2).y, 220);
    EXPECT_FLOAT_EQ(VertexAt(0).u, 0.5f / 32);
    EXPECT_FLOAT_EQ(VertexAt(2).u, 10.0f / 32 - 0.5f / 32);
    EXPECT_FLOAT_EQ(VertexAt(2).v, 20.0f / 32 - 0.5f / 32);
    // The third DrawText argument reaches the vertices as w, checked here on the first.
    EXPECT_FLOAT_EQ(VertexAt(0).w, 0.5f);
    // The hidden code 31 neither draws nor moves the pen: A's advance is 1 + 10 + 2 - 1.
    EXPECT_FLOAT_EQ(VertexAt(4).x, 100 + 12 + 3);
    // V's top is its vertical offset of 2 below the line, moved by the translation's 200.
    EXPECT_FLOAT_EQ(VertexAt(4).y, 202);
    // V's texture starts at its source x of 10, pulled half a texel inward.
    EXPECT_FLOAT_EQ(VertexAt(4).u, 10.0f / 32 + 0.5f / 32);
}

TEST_F(FontResource, DrawsRightToLeftFromTheLinesWidth) {
    auto font = Loaded("fonts/arabic", TwoLetters(-1));
    const std::u16string text = u"AV";
    font->DrawText(text.data(), text.data() + 2, 1, RenderColor{}, BlendAlpha);
    ASSERT_EQ(renderer->vertices.size(), 8u);
    // The same layout as the metrics test: width 21, V placed first at 21 - 8 = 13, then A walked
    // back to 1.
    EXPECT_FLOAT_EQ(VertexAt(0).x, 13); // V first
    EXPECT_FLOAT_EQ(VertexAt(2).x, 21);
    EXPECT_FLOAT_EQ(VertexAt(4).x, 1); // then A
    EXPECT_FLOAT_EQ(VertexAt(6).x, 11);
}

TEST_F(FontResource, NothingIsDrawnForAnEmptyLineOrBeforeTheFontIsReady) {
    auto font = Loaded("fonts/title", TwoLetters(1));
    // The leading 0 unit ends the range before A, so this line, the null range and the empty range
    // all draw nothing.
    const char16_t empty[] = {0, u'A'};
    font->DrawText(empty, empty + 2, 1, RenderColor{}, BlendAlpha);
    font->DrawText(nullptr, nullptr, 1, RenderColor{}, BlendAlpha);
    font->DrawText(empty + 1, empty + 1, 1, RenderColor{}, BlendAlpha);
    EXPECT_TRUE(renderer->vertices.empty());

    // An 8 x 8 RGB picture needs 8 * 8 * 3 = 192 sample bytes.
    data.Write("fonts/late.png", EncodePng(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(192, 7)));
    data.Write("fonts/late.font", MakeFontText(TwoLetters(1)));
    auto late = manager->GetFont("fonts/late");
    // A normal request goes to the loader thread, which only runs once resumed.
    late->Request(Resource::LevelNormal);
    manager->ResumeLoaderThread();
    // Decoded is not enough to draw: the texture is uploaded only when the renderer processes its
    // texture commands on this thread.
    ASSERT_TRUE(Testing::WaitUntil([&] { return late->GetState() == Resource::StateDecoded; }));
    const std::u16string a = u"A";
    late->DrawText(a.data(), a.data() + 1, 1, RenderColor{}, BlendAlpha);
    EXPECT_TRUE(renderer->vertices.empty());
    renderer->ProcessTextureCommands();
    EXPECT_TRUE(late->IsLoaded());
    late->DrawText(a.data(), a.data() + 1, 1, RenderColor{}, BlendAlpha);
    // One quad for A once the upload has made the font loaded.
    EXPECT_EQ(renderer->vertices.size(), 4u);
}

TEST_F(FontResource, AMissingImageIsAFatalReport) {
    auto font = manager->GetFont("fonts/none");
    font->Request(Resource::LevelSynchronous);
    ASSERT_EQ(fatalReports.size(), 1u);
    // The report names the data root plus the font name, without either file extension.
    EXPECT_EQ(fatalReports[0], "Could not load font image {" + Testing::SaveFolderOf(data) + "fonts/none}");
    EXPECT_EQ(font->GetState(), Resource::StateFailed);
}

TEST_F(FontResource, MissingMetricsLoadAFontWithoutGlyphs) {
    data.Write("fonts/bare.png", EncodePng(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(192, 7)));
    auto font = manager->GetFont("fonts/bare");
    font->Request(Resource::LevelSynchronous);
    EXPECT_EQ(font->GetState(), Resource::StateReady);
    // Missing metrics are only logged: the font is still ready, and every code falls back to 127.
    EXPECT_TRUE(log->Contains("Could not read font metrics"));
    EXPECT_EQ(font->GetGlyph(65).code, 127);
    EXPECT_TRUE(fatalReports.empty());
}

TEST_F(FontResource, FreeingDropsTheGlyphsButKeepsTheKerning) {
    auto font = Loaded("fonts/title", TwoLetters(1));
    Resource::Font* raw = font.Get();
    ASSERT_EQ(script.liveTextures, 1);
    // Dropping the last reference frees the texture and the charged bytes and clears the glyphs
    // and line height; the kerning table survives, yet widths read 0 with no glyphs left.
    font.Reset();
    EXPECT_EQ(script.liveTextures, 0);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    EXPECT_EQ(raw->GetState(), Resource::StateUnloaded);
    EXPECT_TRUE(raw->GetMetrics().glyphs.empty());
    EXPECT_EQ(raw->GetMetrics().lineHeight, -1);
    EXPECT_EQ(raw->GetMetrics().GetKerning(65, 86), -2);
    const std::u16string av = u"AV";
    EXPECT_EQ(raw->GetTextWidth(av.data(), av.data() + 2), 0);
}

} // namespace
} // namespace ZYL

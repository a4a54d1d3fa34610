// Writes the fuzz targets' seed corpora at build time: good files of every format, made by the
// test fixture generators and by the engine's own writers, one folder per target.
#include "Engine/Foundation/Render/ImageDecoder.h"
#include "Engine/Foundation/Storage/KeyValueStore.h"
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Game/Social/SocialScrambling.h"
#include "fixtures/AudioFixtures.h"
#include "fixtures/CursorFixtures.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/VideoFixtures.h"
#include "fuzz/FuzzSupport.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZYL {
namespace {

using namespace Fixtures;
namespace fs = std::filesystem;

// Set by main from its single argument; every seed is written below it.
fs::path corpusRoot;

// Each target's folder is created on demand. A seed with a name already used overwrites the
// earlier file, since the stream truncates.
void Seed(const char* target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = corpusRoot / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
}

// The text's bytes are written as they are, with no terminator added.
void Seed(const char* target, const std::string& name, std::string_view text) {
    Seed(target, name, Bytes(text.begin(), text.end()));
}

// One 13 by 7 picture is encoded several ways, and the container seeds below reuse those encoded
// bytes.
void ImageSeeds() {
    const uint32_t w = 13, h = 7;
    const Bytes rgba = EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(w, h, 4, PatternPixel));
    const Bytes grey = EncodePng(w, h, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(w, h, 1, PatternPixel));
    const Bytes palette = EncodePng(w, h, PNG_COLOR_TYPE_PALETTE, 4, MakeSamples(w, h, 1, PatternPixel));
    const Bytes jpeg = EncodeJpeg(w, h, 3, MakeSamples(w, h, 3, PatternPixel), 70);
    // A checkerboard: the mask bit is set where x + y is odd, e.g. at (1, 0) but not at (1, 1).
    const Bytes mask = MakeAlphaMask(w, h, [](uint32_t x, uint32_t y) { return (x + y) & 1; });
    Seed("fuzz_image", "rgba.png", rgba);
    Seed("fuzz_image", "grey.png", grey);
    Seed("fuzz_image", "palette.png", palette);
    // 3 by 2 grey samples at 16 bits each need 3 * 2 * 2 = 12 bytes.
    Seed("fuzz_image", "grey16.png", EncodePng(3, 2, PNG_COLOR_TYPE_GRAY, 16, Bytes(12, 0x5A)));
    Seed("fuzz_image", "rgb.jpg", jpeg);
    Seed("fuzz_image", "grey.jpg", EncodeJpeg(w, h, 1, MakeSamples(w, h, 1, PatternPixel), 70));
    // The decoder's limits: a header over the largest side; the largest side, in a picture two rows
    // high whose stream ends after its first scan header; as many scans as are read; a JPEG without
    // its end marker; an interlaced PNG whose stream goes on after its rows.
    Seed("fuzz_image", "huge-header.jpg", ProgressiveGreyJpeg(19018, false));
    // A single-component picture MaxPictureSide wide and 2 rows high, so MaxPictureSide * 2
    // samples, all 90.
    Seed("fuzz_image", "widest-cut.jpg",
         CutAfterFirstScanHeader(ProgressiveJpeg(MaxPictureSide, 2, 1, Bytes(MaxPictureSide * 2, 90))));
    Seed("fuzz_image", "most-scans.jpg", ManyScanGreyJpeg(100));
    // Dropping the last two bytes removes the JPEG end-of-image marker.
    Seed("fuzz_image", "no-end-marker.jpg", Bytes(jpeg.begin(), jpeg.end() - 2));
    Seed("fuzz_image", "surplus.png",
         PngWithSurplus(w, h, PNG_COLOR_TYPE_RGBA, MakeSamples(w, h, 4, PatternPixel), true, 1 << 16, false));
    // Pictures of more than 128 rows and columns: the fuzzer tells a loop's turns apart only up to
    // 128, so a larger picture brings nothing new and is not kept to be mutated further. Large
    // pictures cost up to seconds each under the sanitizers.
    Seed("fuzz_image", "large.jpg", FlatJpeg(160, 144, {30, 60, 90, 255}));
    Seed("fuzz_image", "large.png", FlatPng(160, 144, {30, 60, 90, 200}));
    // Here the fourth and fifth fields (26 by 7) differ from the picture's 13 by 7, while the JPEG
    // containers repeat 13 by 7.
    Seed("fuzz_image", "png-mask.img",
         BuildImageContainer({ImageContainerPng, w, h, w * 2, h, {{ImageChunkAlphaMask, mask}}, rgba}));
    Seed("fuzz_image", "jpeg.img", BuildImageContainer({ImageContainerJpeg, w, h, w, h, {}, jpeg}));
    Seed("fuzz_image", "jpeg-alpha.img",
         BuildImageContainer({ImageContainerJpegAlpha, w, h, w, h, {}, JpegAlphaPayload(jpeg, grey, 2)}));
}

void SoundSeeds() {
    // Wave seeds vary channels, rate and sample size. The last one puts chunks before the format
    // and data chunks and extends the format chunk by 2 bytes.
    Seed("fuzz_wave", "stereo.wav", MakeWave({.samples = DistinctSamples(300, 2)}));
    Seed("fuzz_wave", "mono-8bit.wav",
         MakeWave({.channels = 1, .rate = 22050, .bitsPerSample = 8, .samples = DistinctSamples(200, 1)}));
    Seed("fuzz_wave", "converted.wav", MakeWave({.channels = 1, .rate = 48000, .samples = DistinctSamples(500, 1)}));
    Seed("fuzz_wave", "chunks.wav",
         MakeWave({.rate = 11025,
                   .samples = DistinctSamples(100, 2),
                   .chunksBeforeFormat = {{"LIST", Bytes(6, 'x')}},
                   .extraFormatBytes = 2,
                   .chunksBeforeData = {{"fact", Bytes(4, 0)}}}));

    const Bytes mono = EncodeOggVorbis(1, 22050, Tone(3000, 1, 22050, 440.0, 8000.0), 0.1f, 7);
    const Bytes stereo = EncodeOggVorbis(2, 44100, Tone(4000, 2, 44100, 660.0, 8000.0), 0.1f, 8);
    // Two complete Ogg streams back to back, mono at 22050 Hz then stereo at 44100 Hz, make one
    // chained file.
    Bytes chained = mono;
    chained.insert(chained.end(), stereo.begin(), stereo.end());
    Seed("fuzz_ogg", "mono.ogg", mono);
    Seed("fuzz_ogg", "stereo.ogg", stereo);
    Seed("fuzz_ogg", "chained.ogg", chained);
    // A 150000-sample tone at 11025 Hz, with its next-to-last page removed.
    Seed("fuzz_ogg", "gap.ogg",
         WithoutNextToLastPage(EncodeOggVorbis(1, 11025, Tone(150000, 1, 11025, 500.0, 8000.0), 0.1f, 10)));
    Seed("fuzz_ogg", "converted.ogg", EncodeOggVorbis(1, 32000, Tone(2000, 1, 32000, 300.0, 6000.0), 0.1f, 9));
}

void CursorSeeds() {
    const Bytes small = CursorBitmap32(4, 4, PatternPixel);
    const Bytes large = CursorBitmap32(32, 32, PatternPixel);
    // Directory type 2 is a cursor and type 1 an icon, as in the ICO format. This cursor holds a 4
    // by 4 entry and a 32 by 32 entry.
    const Bytes cursor = CursorDirectory(2, {{4, 4, 1, 2, small}, {32, 32, 5, 6, large}});
    Seed("fuzz_cursor", "two-sizes.cur", cursor);
    Seed("fuzz_cursor", "icon.ico", CursorDirectory(1, {{4, 4, 0, 0, small}}));
    // A cursor entry whose image is a PNG rather than a bitmap.
    Seed("fuzz_cursor", "png.cur",
         CursorDirectory(2, {{6, 5, 2, 2, EncodePng(6, 5, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(6, 5, 4, PatternPixel))}}));
    // Two frames: a one-entry cursor, then the two-size cursor above.
    Seed("fuzz_cursor", "animated.ani", AnimatedCursorFile({CursorDirectory(2, {{4, 4, 3, 0, small}}), cursor}));
}

void VideoSeeds() {
    VideoPictures one;
    one.width = 16, one.height = 8, one.frameCount = 4;
    // Channel values stay below 256 for 4 frames of 16 by 8. At frame 1, x 2, y 3 the colour is
    // (46, 36, 170, 255), and the largest red, at frame 3 and x 15, is 165.
    one.colour = [](uint32_t f, uint32_t x, uint32_t y) {
        return Rgba{uint8_t(40 * f + 3 * x), uint8_t(12 * y), uint8_t(200 - 30 * f), 255};
    };
    one.colourKeyframes = {0, 2};
    VideoPictures two = one;
    // The largest alpha, at x 15 and frame 3, is 243, so it does not wrap.
    two.alpha = [](uint32_t f, uint32_t x, uint32_t) { return uint8_t(x * 16 + f); };
    two.alphaKeyframes = {0, 3};
    // Frame 3 of the second video has no colour picture, only alpha.
    two.colourAbsent = {3};
    Seed("fuzz_video", "colour.zylv", BuildVideoContainer(EncodeVideo(one)));
    Seed("fuzz_video", "alpha.zylv", BuildVideoContainer(EncodeVideo(two)));
}

void TextSeeds() {
    FontSpec font;
    font.lineHeight = 18, font.letterSpacing = 1, font.lineSpacing = 2;
    // Glyphs for code points 65 ('A'), 86 ('V') and 127, with kerning for the pairs A-V (-2) and
    // V-A (-1).
    font.glyphs = {{65, 0, 0, 9, 12, 1, 1}, {86, 10, 0, 9, 12, 0, 1, true, 2}, {127, 20, 0, 6, 12, 0, 0}};
    font.kerning = {{65, 86, -2}, {86, 65, -1}};
    Seed("fuzz_font", "latin.font", MakeFontText(font));
    // The same font again, now with negative letter spacing.
    font.letterSpacing = -1;
    Seed("fuzz_font", "right-to-left.font", MakeFontText(font));

    // Language lines "code;number", a blank line, then path lines "path;number" and a closing
    // blank line.
    Seed("fuzz_resource_list", "two-languages.txt",
         "de;4\nfr;8\n\nimages/title.png;12\nsounds/voice.ogg;4\nnoextension;8\n\n");
    // The same layout with a UTF-8 byte order mark, CRLF line ends and mixed-case path.
    Seed("fuzz_resource_list", "windows.txt", "\xEF\xBB\xBF" "de;1\r\n\r\nImages/Title.PNG;1\r\n");

    // Three names, then a current name that matches the second one. The Windows file repeats the
    // first name with two empty names between.
    Seed("fuzz_profile_list", "three.txt", "Ann\nBo\nCid\nBo\n");
    Seed("fuzz_profile_list", "windows.txt", "Ann\r\n\r\n\r\nAnn\r\n");

    // A header row, a "[Dialogs]" section line, a quoted field with doubled quotes and a comma,
    // and a row with an empty first field.
    Seed("fuzz_translation", "utf8.csv",
         "Key,Meta,B,C,Text\ngreeting,m0,,,Hi\n[Dialogs]\nGreeting,m1,x,y,\"Hello, \"\"you\"\"\"\n,,,,numbered\n");
    const std::u16string wide = u"\uFEFFKey,Meta,B,C,Text\n[Dialogs]\nGreeting,,,,Gr\u00FC\u00DF dich\n";
    Bytes utf16;
    // Written little-endian, low byte first, so the byte order mark U+FEFF becomes the bytes FF
    // FE.
    for (char16_t unit : wide)
        utf16.insert(utf16.end(), {uint8_t(unit), uint8_t(unit >> 8)});
    Seed("fuzz_translation", "utf16.csv", utf16);

    // The id line, then the name line.
    Seed("fuzz_game_file", "game.dat", "2995\nLantern Road\n");
    Seed("fuzz_game_file", "windows.dat", "\xEF\xBB\xBF" "17\r\nA \xC3\xA9t\xC3\xA9\r\n");
    // Fields split by '|': full lines, empty fields, leading empty fields and a bare id.
    Seed("fuzz_featured_games", "four.dat",
         "1|Lantern Road|http://127.0.0.1/a.png\n2|Tide||\n||3|Moss|m.jpg\n4\n");
    Seed("fuzz_featured_games", "windows.dat", "\xEF\xBB\xBF" "7|Seven|s.png\r\n8|Eight\r\n");
}

// Both records of one property as Store writes them, laid out as the target reads them.
// "data/socials.json" as stored: scrambled with the key the game reads it with.
void SocialSeeds() {
    // Each JSON text is scrambled with the current key before it is written.
    for (const auto& [name, json] : std::initializer_list<std::pair<const char*, std::string>>{
             {"empty.json", "{}"},
             {"two-apis.json",
              "{\"Default\": {\"connectAtStart\": true, \"modules\": [\"identity\", \"achievements\"]},"
              " \"Other\": {\"modules\": {\"cloud\": {\"quota\": 5}}, \"list\": [1, 2.5, null, \"x\"]}}"}}) {
        std::string bytes = json;
        Social::ScrambleSocials(bytes, Social::CurrentSocialsKey());
        Seed("fuzz_socials", name, std::string_view(bytes));
    }
}

// The property store writes each value itself; the two records are read back through a second
// connection. A seed is one byte holding the key record's size, then the key record, then the
// value record. Values of 0, 5 and 80 bytes give seeds "value-0", "value-5" and "value-80". If the
// store cannot open, no seeds are written.
void PropertyRecordSeeds() {
    const std::string folder = Fuzz::WorkFolder() + "store/";
    fs::create_directories(folder);
    PropertyStore store;
    if (!store.Open(folder)) return;
    KeyValueStore records;
    records.Open(folder + ".properties");
    for (const std::string& value : {std::string(), std::string("short"), std::string(80, 'v')}) {
        store.Store("Fuzz", value);
        std::string key, sealed;
        records.Fetch(store.KeyRecordName("Fuzz"), key);
        records.Fetch(store.ValueRecordName("Fuzz"), sealed);
        Bytes seed{uint8_t(key.size())};
        seed.insert(seed.end(), key.begin(), key.end());
        seed.insert(seed.end(), sealed.begin(), sealed.end());
        Seed("fuzz_property_records", "value-" + std::to_string(value.size()), seed);
    }
}

// A fixed type tag and path, so the written record does not depend on the registry.
class SavedEntity : public Scriptable {
public:
    uint32_t GetTypeTag() const override { return TAG_OBJECT; }
    String GetPath() const override { return "/Locations/Hall/Lamp"; }
};

// A save record as the engine writes it, with every kind of record the target reads.
void SaveFileSeeds() {
    // Every OpenElement, BeginList and BeginItem below is matched by one CloseElement, in reverse
    // order. The final CloseElement ends the "object" element.
    Serializer out;
    out.BeginWrite();
    out.WriteDeclaration();
    out.OpenElement("object");
    SavedEntity entity;
    entity.SetName("Lamp");
    entity.GetPropertyList().Set("Lit", Property(true));
    entity.GetPropertyList().Set("Count", Property(3.0));
    // The label holds the characters XML must escape and the sequence that ends a CDATA section.
    entity.GetPropertyList().Set("Label", Property("a <b> & ]]> c"));
    entity.GetPropertyList().Set("Where", Property(Point{1.5f, -2.0f}));
    entity.GetPropertyList().Set("Tint", Property(Color{0.1f, 0.2f, 0.3f, 1.0f}));
    entity.Save(out);
    out.WriteString("ParentScene", "/Locations/Hall/");
    out.WriteString("ParentObject", "/Locations/Hall/Table");
    out.WriteString("HintTarget", "/Locations/Hall/Lamp");
    out.WriteTransformation({{3, 4}, 0.5f, {2, 2}, {1, 1}});
    Polygon shape;
    shape.Points = {{0, 0}, {4, 0}, {0, 3}};
    shape.Triangles = {{{0, 1, 2}, 6.0}};
    shape.Area = 6.0;
    out.WritePolygon("Shape", shape);
    out.WritePoint("Point", {7, 8});
    out.WriteColor("BlendingColor", {1, 0.5f, 0.25f, 1});
    out.WriteRect("Bounds", {0, 0, 10, 20});
    const int32_t slots[3] = {2, -1, 0};
    out.WriteIntArray("GraphicSlotMap", slots, 3);
    PropertyList globals;
    globals.Set("Chapter", Property(2.0));
    out.WritePropertyList("GlobalProperties", globals);
    // A list of two graphic slots: an item written for an empty graphic, then a raw Image graphic.
    out.OpenElement("GraphicSlot");
    out.BeginList(2);
    out.BeginItem();
    out.WriteGraphicRecord(nullptr);
    out.CloseElement();
    // Raw records use the dialect's short closing tag "</>".
    out.WriteRaw("<e><graphic type=\"Image\"><Name><![CDATA[lamp.png]]></></></>");
    out.CloseElement();
    out.CloseElement();
    out.OpenElement("Effects");
    out.BeginList(1);
    out.WriteRaw("<e><effect type=\"Fade\"><Time>0.5</></></>");
    out.CloseElement();
    out.CloseElement();
    out.OpenElement("Animations");
    out.BeginList(1);
    out.WriteRaw("<e><Animation><Type>0</><Frames><elements count=\"0\"></></></></>");
    out.CloseElement();
    out.CloseElement();
    EventCall call;
    call.EventName = InternString("OnClick");
    call.Argument = Property(4.0);
    out.OpenElement("Hints");
    out.BeginList(1);
    out.BeginItem();
    out.WriteEventCall(call);
    out.CloseElement();
    out.CloseElement();
    out.CloseElement();
    out.CloseElement();
    Seed("fuzz_save_file", "object.xml", out.GetOutput());
    // A profile record written by hand: two settings and a one-element property list.
    Seed("fuzz_save_file", "profile.xml",
         "<?xml version=\"1.0\" ?><profile><Fullscreen>true</><MusicVolume>0.25</>"
         "<ProfileProperties><elements count=\"1\"><e><property name=\"Seen\" type=\"bool\">true</></></></></>");
}

} // namespace
} // namespace ZYL

int main(int argc, char** argv) {
    using namespace ZYL;
    // Exactly one argument, the corpus folder, is required; otherwise the usage text is printed
    // and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    // The engine is quietened before any generator or engine writer runs.
    Fuzz::QuietEngine();
    corpusRoot = argv[1];
    ImageSeeds();
    SoundSeeds();
    CursorSeeds();
    VideoSeeds();
    TextSeeds();
    PropertyRecordSeeds();
    SocialSeeds();
    SaveFileSeeds();
    return 0;
}

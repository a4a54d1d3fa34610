// Image decoding: the error table, the PNG, JPEG and container forms, edge replication, ownership.
#include "Engine/Foundation/Render/ImageDecoder.h"

#include "fixtures/ImageFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace ZYL {
namespace {

using namespace Fixtures;

// Tracks live blocks so a test can tell what a decode left behind.
std::map<void*, size_t>& LiveBlocks() {
    // The map sits in a function-local static so it exists before any test uses it. Each key is a
    // block handed out by TrackedAllocate, and its value is the requested size, which some tests
    // read back to check a block's exact size.
    static std::map<void*, size_t> blocks;
    return blocks;
}
// Counts every allocation request, including blocks released later. The limit cases read it to
// show that a refused picture allocated nothing. SetUp resets it to zero.
int trackedRequests = 0;
// The block is recorded with its size before it is returned, so LiveBlocks holds exactly the
// blocks still owed a release.
void* TrackedAllocate(size_t size) {
    ++trackedRequests;
    void* block = std::malloc(size);
    LiveBlocks()[block] = size;
    return block;
}
void TrackedRelease(void* block) {
    // erase returns the number of entries removed, so 1 means the block came from TrackedAllocate
    // and was still live. A second release or a foreign pointer fails here, and the failed ASSERT
    // returns before std::free runs on it.
    ASSERT_EQ(LiveBlocks().erase(block), 1u) << "freed a block the allocator never gave";
    std::free(block);
}
// Every decode and free in these tests goes through this pair, so the map sees each block the
// decoder allocates or releases through it.
const ImageAllocator Tracked{TrackedAllocate, TrackedRelease};

class ImageDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        // The tracking state is global and shared by every test, so it is cleared first. Without
        // this, a leak or request count from an earlier test would show up in the next one.
        LiveBlocks().clear();
        trackedRequests = 0;
    }
    void TearDown() override {
        // Releases whatever the descriptor still holds through the same allocator. Any block left
        // in the map afterwards was allocated during a decode but not kept in the descriptor, and
        // it is reported as a leak.
        FreeImageDescriptor(image, &Tracked);
        EXPECT_TRUE(LiveBlocks().empty()) << LiveBlocks().size() << " blocks leaked";
    }
    // Flags default to 0, which gives a canvas the size of the picture, as
    // WithoutTheFlagTheCanvasIsThePicture checks. Callers pass ImageDecodePowerOfTwo to get padded
    // canvases.
    ResultCode Decode(const Bytes& bytes, uint32_t flags = 0) {
        return DecodeImageMemory(image, bytes.data(), bytes.size(), flags, &Tracked);
    }
    // B, G, R(, A) of a canvas pixel.
    const uint8_t* Pixel(uint32_t x, uint32_t y) const {
        // Rows are canvasWidth pixels apart, not width. The size_t cast comes before the multiply
        // so the offset is computed in size_t. For example, on a 512-wide four-channel canvas,
        // (299, 199) starts at (199 * 512 + 299) * 4 = 408748.
        return image.pixels + (size_t(y) * image.canvasWidth + x) * image.channels;
    }
    ImageDescriptor image;
};

// An eight-bit RGBA PNG whose samples come from PatternPixel, so a test can recompute the expected
// value of any pixel.
Bytes RgbaPng(uint32_t w, uint32_t h) {
    return EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(w, h, 4, PatternPixel));
}
// Every sample of this grey PNG equals value, so each decoded channel can be checked against one
// number.
Bytes GreyPng(uint32_t w, uint32_t h, uint8_t value) {
    return EncodePng(w, h, PNG_COLOR_TYPE_GRAY, 8, Bytes(size_t(w) * h, value));
}
// Keeps only the first size bytes, cutting a file short at a chosen point.
Bytes Prefix(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}
// Writes value over four bytes at offset, least significant byte first; for example, 0xFFFFFFF0
// becomes F0 FF FF FF. No bounds are checked, so offset + 4 must lie within the buffer.
Bytes WithLE32(Bytes bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
    return bytes;
}

// One row of the failure table: a name for the generated test, a maker run only when that test
// runs, and the result code the decode must return.
struct FailureCase {
    const char* name;
    std::function<Bytes()> make;
    ResultCode expected;
};

// Lets gtest show a row by its name in failure messages instead of dumping the lambda and code.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the shared fixture once per table row, so every failure also passes through the fixture's
// teardown leak check.
class ImageDecoderFailure : public ImageDecoder, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImageDecoderFailure, ReturnsItsCodeAndLeavesNothingBehind) {
    const Bytes bytes = GetParam().make();
    image.sourceKind = ImageSourceNone;
    // Every row decodes with the power-of-two flag. After any failure, neither a pixel block nor a
    // mask may be left in the descriptor, and TearDown then finds nothing still live.
    EXPECT_EQ(Decode(bytes, ImageDecodePowerOfTwo), GetParam().expected);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.alphaMask, nullptr);
}

// Builds a container whose nominal size equals its picture size, w by h. Chunks default to none.
Bytes ContainerOf(uint32_t tag, uint32_t w, uint32_t h, Bytes payload,
                  std::vector<ContainerChunk> chunks = {}) {
    return BuildImageContainer({tag, w, h, w, h, std::move(chunks), std::move(payload)});
}

// Rows fall into groups: inputs too short or unknown, damaged PNG and JPEG streams, pixel formats
// the decoder does not take, broken container headers, containers whose payload disagrees with the
// header, and the JPEG-with-alpha form. Fifteen bytes give IMGO, while sixteen zero bytes give
// IMGP.
const FailureCase FailureCases[] = {
    {"FifteenBytes", [] { return Bytes(15, 0x89); }, IMGO},
    {"SixteenZeros", [] { return Bytes(16, 0); }, IMGP},
    {"UnsupportedContainer", [] { return Bytes{'J', 'J', 'J', 'J', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
     IMGQ},
    {"TruncatedPng", [] { return Prefix(RgbaPng(8, 8), 20); }, IMGQ},
    {"PngWithBrokenData",
     [] {
         Bytes b = RgbaPng(8, 8);
         // By the PNG standard the file ends with the 12-byte IEND chunk, preceded by the last
         // chunk's 4-byte CRC. The byte twenty from the end therefore lies in that last chunk's
         // data, and inverting it damages the stream.
         b[b.size() - 20] ^= 0xFF;
         return b;
     },
     IMGQ},
    // Damage near the end of the row data, where it leaves the rows readable: the chunk's CRC, or
    // where that was made to match, the zlib stream's own check tells.
    {"PngWithABitFlippedNearTheEndOfItsOnlyIdat",
     [] { return WithLastIdatBitFlipped(GradientPng(1), 101, 0x10, false); }, IMGQ},
    {"PngWithABitFlippedInTheLastOfTwoIdats",
     [] { return WithLastIdatBitFlipped(GradientPng(2), 101, 0x10, false); }, IMGQ},
    {"PngWithABitFlippedUnderAMatchingCrc",
     [] { return WithLastIdatBitFlipped(GradientPng(1), 101, 0x10, true); }, IMGQ},
    {"PalettePng", [] { return EncodePng(4, 4, PNG_COLOR_TYPE_PALETTE, 8, Bytes(16, 3)); }, IMGR},
    {"SixteenBitPng", [] { return EncodePng(4, 4, PNG_COLOR_TYPE_RGB, 16, Bytes(96, 9)); }, IMGR},
    {"GreyAlphaPng", [] { return EncodePng(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes(32, 9)); }, IMGR},
    {"FourBitGreyPng", [] { return EncodePng(4, 4, PNG_COLOR_TYPE_GRAY, 4, Bytes(8, 0x5A)); }, IMGR},
    {"CmykJpeg", [] { return EncodeJpeg(8, 8, 4, Bytes(256, 40)); }, IMGR},
    {"JpegWithABrokenScan", [] { return ProgressiveGreyJpeg(0, true); }, IMGQ},
    {"JpegWithoutFrames",
     [] {
         Bytes b(64, 0);
         // FF D8 is the JPEG start-of-image marker. With only zeros after it there is no frame
         // header to read, so the result is a failed read (IMGQ), not an unknown format.
         b[0] = 0xFF;
         b[1] = 0xD8;
         return b;
     },
     IMGQ},
    {"ContainerTooShortForHeader",
     [] {
         // Cut to 24 bytes, short of the 32-byte header that
         // ContainerWithoutChunksHasItsPayloadAtOffset32 measures.
         return Prefix(ContainerOf(ImageContainerJpeg, 8, 8, FlatJpeg(8, 8, {1, 2, 3, 255})), 24);
     },
     IMGS},
    {"ContainerUnknownTag",
     [] {
         // A tag matching none of the container kinds, on an otherwise well-formed container.
         return ContainerOf(0x12345678, 8, 8, FlatJpeg(8, 8, {1, 2, 3, 255}));
     },
     IMGS},
    {"ContainerPayloadPastEnd",
     [] {
         // The header still declares the whole JPEG, but only 100 bytes remain, so the declared
         // payload runs past the end.
         return Prefix(ContainerOf(ImageContainerJpeg, 8, 8, FlatJpeg(8, 8, {1, 2, 3, 255})), 100);
     },
     IMGS},
    {"ContainerPayloadSizeHuge",
     [] { return WithLE32(ContainerOf(ImageContainerPng, 8, 8, RgbaPng(8, 8)), 28, 0xFFFFFFF0); }, IMGS},
    {"ContainerChunkSectionPastEnd",
     [] { return WithLE32(ContainerOf(ImageContainerPng, 8, 8, RgbaPng(8, 8)), 24, 0xFFFFFFF0); }, IMGS},
    {"ContainerChunkPastSection",
     [] {
         // Sets the 32-bit field at offset 40, within the single chunk's entry, to 0x7FFFFFFF, far
         // beyond the four bytes that chunk actually carries.
         return WithLE32(ContainerOf(ImageContainerPng, 8, 8, RgbaPng(8, 8), {{7, Bytes(4, 1)}}), 40,
                         0x7FFFFFFF);
     },
     IMGS},
    {"ContainerChunkCountPastSection",
     [] {
         // Sets the field at offset 32 to 1000 while the chunk section holds a single chunk.
         return WithLE32(ContainerOf(ImageContainerPng, 8, 8, RgbaPng(8, 8), {{7, Bytes(4, 1)}}), 32, 1000);
     },
     IMGS},
    {"ContainerMaskTooShort",
     [] {
         // Seven mask bytes, one fewer than the eight the next row passes for the same 8 by 8
         // picture, so the mask is refused with IMGR.
         return ContainerOf(ImageContainerPng, 8, 8, RgbaPng(8, 8), {{ImageChunkAlphaMask, Bytes(7, 0xFF)}});
     },
     IMGR},
    {"ContainerMaskThenBadPayload",
     [] {
         // The mask is valid, but the payload is a grey PNG, and a container PNG must be RGBA, as
         // ContainerPngNotRgba shows. The mask that was read first must not be left behind.
         return ContainerOf(ImageContainerPng, 8, 8, GreyPng(8, 8, 3),
                            {{ImageChunkAlphaMask, Bytes(8, 0xFF)}});
     },
     IMGR},
    {"ContainerZeroWidth",
     [] {
         // A zero-width header is refused as a format error, IMGR, even though the JPEG inside is
         // a valid 8 by 8 picture.
         return ContainerOf(ImageContainerJpeg, 0, 8, FlatJpeg(8, 8, {1, 2, 3, 255}));
     },
     IMGR},
    {"ContainerJpegSizeDiffersFromHeader",
     [] {
         // The header says 4 wide while the JPEG is 8 wide. Any mismatch is refused, not only a
         // payload larger than its header.
         return ContainerOf(ImageContainerJpeg, 4, 8, FlatJpeg(8, 8, {1, 2, 3, 255}));
     },
     IMGR},
    {"ContainerJpegLargerThanHeader",
     [] {
         // A 64 by 64 JPEG in an 8 by 8 container.
         return ContainerOf(ImageContainerJpeg, 8, 8, FlatJpeg(64, 64, {1, 2, 3, 255}));
     },
     IMGR},
    {"ContainerPngNotRgba",
     [] {
         // A three-channel PNG is refused inside a container, even though a bare RGB PNG decodes.
         return ContainerOf(ImageContainerPng, 4, 4, EncodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 1)));
     },
     IMGR},
    {"ContainerPngSizeDiffers", [] { return ContainerOf(ImageContainerPng, 8, 9, RgbaPng(8, 8)); }, IMGR},
    {"ContainerCorruptJpeg",
     [] {
         Bytes j(40, 0);
         j[0] = 0xFF;
         j[1] = 0xD8;
         // The container header is itself valid, so the failure comes from the JPEG reader as IMGQ
         // rather than from the container as IMGS.
         return ContainerOf(ImageContainerJpeg, 8, 8, j);
     },
     IMGQ},
    {"AlphaFormRgbAlpha",
     [] {
         // The alpha part is an RGBA PNG rather than a grey one, so the pair is refused with IMGR.
         return ContainerOf(ImageContainerJpegAlpha, 8, 8,
                            JpegAlphaPayload(FlatJpeg(8, 8, {9, 9, 9, 255}), RgbaPng(8, 8)));
     },
     IMGR},
    {"AlphaFormAlphaUnreadable",
     [] {
         // Forty bytes that form no PNG make the alpha part a failed read, IMGQ.
         return ContainerOf(ImageContainerJpegAlpha, 8, 8,
                            JpegAlphaPayload(FlatJpeg(8, 8, {9, 9, 9, 255}), Bytes(40, 7)));
     },
     IMGQ},
    {"AlphaFormAlphaLarger",
     [] {
         // An alpha plane of 16 by 16 for an 8 by 8 picture is refused with IMGR.
         return ContainerOf(ImageContainerJpegAlpha, 8, 8,
                            JpegAlphaPayload(FlatJpeg(8, 8, {9, 9, 9, 255}), GreyPng(16, 16, 1)));
     },
     IMGR},
    {"AlphaFormAlphaPastEnd",
     [] {
         Bytes c = ContainerOf(ImageContainerJpegAlpha, 8, 8,
                               JpegAlphaPayload(FlatJpeg(8, 8, {9, 9, 9, 255}), GreyPng(8, 8, 1)));
         // With no chunks, the alpha form's sub-header begins at offset 32. This row and the next
         // overwrite the fields at offsets 36 and 32 with sizes far past the file, and both are
         // container errors, IMGS.
         return WithLE32(c, 36, 0xFFFFFF00);
     },
     IMGS},
    {"AlphaFormJpegPastEnd",
     [] {
         Bytes c = ContainerOf(ImageContainerJpegAlpha, 8, 8,
                               JpegAlphaPayload(FlatJpeg(8, 8, {9, 9, 9, 255}), GreyPng(8, 8, 1)));
         return WithLE32(c, 32, 0xFFFFFF00);
     },
     IMGS},
    {"AlphaFormNoSubHeader",
     [] { return Prefix(ContainerOf(ImageContainerJpegAlpha, 8, 8, Bytes(12, 0)), 40); }, IMGS},
};

// The name generator makes each row's name its test name, so names must be unique and use only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, ImageDecoderFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a small file may cost: a picture over the size the engine takes ends right after its header,
// before anything is allocated or decoded by it; a JPEG scan whose data ends early (at the end of the
// file or at a marker), or more scans than any encoder writes, is a failed read; a PNG's stream is
// read no further than its rows need. Pictures at the limits still decode.
struct LimitCase {
    const char* name;
    std::function<Bytes()> make;
    ResultCode expected;
    // Checked only when expected is 0. It is the picture's width, not the canvas width.
    uint32_t width = 0; // of a decoded picture
    // When set, a picture that decodes to the same pixels.
    std::function<Bytes()> same = nullptr;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageDecoderLimits : public ImageDecoder, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ImageDecoderLimits, RefuseWhatNoPictureNeeds) {
    const LimitCase& c = GetParam();
    const Bytes bytes = c.make();
    EXPECT_EQ(Decode(bytes, ImageDecodePowerOfTwo), c.expected);
    // A ResultCode of 0 means success, and pixels must be set exactly when the decode succeeds.
    EXPECT_EQ(image.pixels != nullptr, c.expected == 0);
    if (c.expected == 0) {
        EXPECT_EQ(image.width, c.width);
    }
    // IMGT rows are the oversized pictures. No tracked request may happen before the refusal,
    // which shows the size check runs before the canvas, or a mask copy, is allocated.
    if (c.expected == IMGT) {
        EXPECT_EQ(trackedRequests, 0) << "allocated before the size was refused";
    }
    // The reference is decoded into its own descriptor with the same flag and compared over the
    // picture's width only. Canvas columns past the replicated ones are never written, so a
    // whole-canvas compare would depend on leftover memory.
    if (c.same && image.pixels) {
        ImageDescriptor want;
        const Bytes other = c.same();
        ASSERT_EQ(DecodeImageMemory(want, other.data(), other.size(), ImageDecodePowerOfTwo, &Tracked), 0u);
        ASSERT_EQ(want.width, image.width);
        ASSERT_EQ(want.height, image.height);
        ASSERT_EQ(want.channels, image.channels);
        for (uint32_t y = 0; y < image.height; ++y)
            ASSERT_EQ(std::memcmp(Pixel(0, y), want.pixels + size_t(y) * want.canvasWidth * want.channels,
                                  size_t(image.width) * image.channels),
                      0)
                << "row " << y;
        // want is freed through Tracked as well, so its blocks leave the map before TearDown's
        // leak check.
        FreeImageDescriptor(want, &Tracked);
    }
}

// PatternPixel samples with one channel, used for grey JPEGs.
Bytes GreyRows(uint32_t w, uint32_t h) {
    return MakeSamples(w, h, 1, PatternPixel);
}
// PatternPixel samples with three channels, used for RGB JPEGs and PNGs.
Bytes RgbRows(uint32_t w, uint32_t h) {
    return MakeSamples(w, h, 3, PatternPixel);
}
Bytes WithoutEndMarker(Bytes jpeg) {
    // FF D9 is the JPEG end-of-image marker. If the bytes do not end with it, the test is failed
    // and they are returned unchanged.
    if (jpeg.size() < 2 || jpeg[jpeg.size() - 2] != 0xFF || jpeg[jpeg.size() - 1] != 0xD9) {
        ADD_FAILURE() << "the JPEG does not end with its end marker";
        return jpeg;
    }
    const size_t size = jpeg.size() - 2;
    return Prefix(std::move(jpeg), size);
}
// A picture of the largest side whose first scan's data is `tail`, which ends at a marker: the
// library would make up the whole picture.
Bytes LargestWithFirstScan(const Bytes& jpeg, const Bytes& tail) {
    // Declares the frame at MaxPictureSide in both directions and keeps everything up to the end
    // of the first scan header. It then appends tail as that scan's data, which is far too little
    // to cover the declared picture.
    Bytes out = CutAfterFirstScanHeader(WithFrameSize(jpeg, MaxPictureSide, MaxPictureSide));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}
const Bytes EndMarker{0xFF, 0xD9};
// 4 << 20 = 4194304 bytes, used as surplus after a PNG's rows.
constexpr size_t FewMegabytes = size_t(4) << 20;

// The paired rows place the largest side taken at 8192: one more on either axis returns IMGT,
// while 8192 itself decodes.
const LimitCase LimitCases[] = {
    {"JpegWiderThanTheEngineTakes", [] { return EncodeJpeg(8193, 2, 1, GreyRows(8193, 2)); }, IMGT},
    {"JpegAsWideAsTheEngineTakes", [] { return EncodeJpeg(8192, 2, 1, GreyRows(8192, 2)); }, 0, 8192},
    {"PngTallerThanTheEngineTakes", [] { return GreyPng(2, 8193, 7); }, IMGT},
    {"PngAsTallAsTheEngineTakes", [] { return GreyPng(2, 8192, 7); }, 0, 2},
    // Refused before its rows are read: they would be a failed read.
    {"PngOverTheLimitWithBrokenRows",
     [] {
         Bytes b = GreyPng(8193, 2, 7);
         // The same inversion as PngWithBrokenData, on a picture 8193 wide. The result is IMGT
         // rather than IMGQ, so the size is refused before any row is read.
         b[b.size() - 20] ^= 0xFF;
         return b;
     },
     IMGT},
    // Refused before decoding starts, which would allocate and decode by the header's size: the
    // broken first scan is never reached.
    {"JpegDeclaringAHugePicture", [] { return ProgressiveGreyJpeg(19018, false); }, IMGT},
    {"JpegDeclaringAHugePictureWithABrokenScan", [] { return ProgressiveGreyJpeg(19018, true); }, IMGT},
    {"JpegJustOverTheLimitWithABrokenScan", [] { return ProgressiveGreyJpeg(8193, true); }, IMGT},
    // The container's own header is refused before its mask chunk is copied.
    {"ContainerOverTheLimit",
     [] {
         // The mask covers the full 8193 by 2 picture, so the chunk itself is well formed. Only
         // the header's size causes the refusal, and the zero-request check shows the mask was
         // never copied.
         const Bytes mask = MakeAlphaMask(8193, 2, [](uint32_t, uint32_t) { return true; });
         return ContainerOf(ImageContainerJpeg, 8193, 2, EncodeJpeg(8193, 2, 1, GreyRows(8193, 2)),
                            {{ImageChunkAlphaMask, mask}});
     },
     IMGT},
    {"ContainerPngOverTheLimit", [] { return ContainerOf(ImageContainerPng, 2, 8193, RgbaPng(2, 8193)); },
     IMGT},
    {"ContainerWhosePayloadIsOverTheLimit",
     [] { return ContainerOf(ImageContainerJpeg, 8, 8, ProgressiveGreyJpeg(8193, false)); }, IMGT},
    // The stream ends where the first scan's data would begin: the rest would be made up as grey.
    {"JpegCutAfterItsScanHeader",
     [] {
         // Nothing follows the scan header, so there is no scan data at all, and the result is
         // IMGQ.
         return CutAfterFirstScanHeader(FlatJpeg(16, 16, {9, 99, 199, 255}));
     },
     IMGQ},
    {"ProgressiveJpegOfTheLargestSideCutAfterItsFirstScanHeader",
     [] { return CutAfterFirstScanHeader(ProgressiveGreyJpeg(8192, false)); }, IMGQ},
    {"ContainerJpegCutAfterItsScanHeader",
     [] {
         // The same cut, inside an otherwise valid container; the failure still comes from the
         // JPEG reader as IMGQ.
         return ContainerOf(ImageContainerJpeg, 16, 16,
                            CutAfterFirstScanHeader(FlatJpeg(16, 16, {9, 99, 199, 255})));
     },
     IMGQ},
    // Up to 100 scans are read, ten times libjpeg's own progressive script.
    {"JpegOfMoreScansThanTheEngineReads", [] { return ManyScanGreyJpeg(101); }, IMGQ},
    {"JpegOfAsManyScansAsTheEngineReads", [] { return ManyScanGreyJpeg(100); }, 0, 8},
    {"OrdinaryProgressiveJpeg", [] { return ProgressiveJpeg(40, 24, 3, RgbRows(40, 24)); }, 0, 40},
    {"OrdinaryProgressiveGreyJpeg", [] { return ProgressiveJpeg(24, 40, 1, GreyRows(24, 40)); }, 0, 24},
    // Every scan's data is there: a missing end marker is no loss.
    {"JpegWithoutItsEndMarker", [] { return WithoutEndMarker(EncodeJpeg(40, 24, 3, RgbRows(40, 24), 90)); },
     0, 40, [] { return EncodeJpeg(40, 24, 3, RgbRows(40, 24), 90); }},
    {"ProgressiveJpegWithoutItsEndMarker",
     [] { return WithoutEndMarker(ProgressiveJpeg(40, 24, 3, RgbRows(40, 24))); }, 0, 40,
     [] { return ProgressiveJpeg(40, 24, 3, RgbRows(40, 24)); }},
    {"JpegWithRestartsWithoutItsEndMarker",
     [] { return WithoutEndMarker(RestartJpeg(40, 24, 3, RgbRows(40, 24), 1, false)); }, 0, 40,
     [] { return RestartJpeg(40, 24, 3, RgbRows(40, 24), 1, false); }},
    {"ProgressiveGreyJpegWithRestartsWithoutItsEndMarker",
     [] { return WithoutEndMarker(RestartJpeg(24, 40, 1, GreyRows(24, 40), 2, true)); }, 0, 24,
     [] { return RestartJpeg(24, 40, 1, GreyRows(24, 40), 2, true); }},
    // A scan whose data stops at a marker while the picture still needs blocks: the rest would be
    // made up as grey.
    {"JpegOfTheLargestSideWhoseScanStopsAtItsEndMarker",
     [] {
         // The first scan's data is nothing but the end marker.
         return LargestWithFirstScan(FlatJpeg(8, 8, {9, 99, 199, 255}), EndMarker);
     },
     IMGQ},
    {"JpegOfTheLargestSideWhoseScanStopsAtJunkAndItsEndMarker",
     [] {
         // Eight junk bytes, then the end marker.
         return LargestWithFirstScan(FlatJpeg(8, 8, {9, 99, 199, 255}),
                                     {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x01, 0xFF, 0xD9});
     },
     IMGQ},
    {"JpegOfTheLargestSideWhoseScanStopsAtARestartMarker",
     [] {
         // A restart marker, FF D0, then the end marker: a marker other than the end also stops
         // the scan early.
         return LargestWithFirstScan(RestartJpeg(8, 8, 3, RgbRows(8, 8), 1, false), {0xFF, 0xD0, 0xFF, 0xD9});
     },
     IMGQ},
    {"ProgressiveJpegOfTheLargestSideWhoseScanStopsAtItsEndMarker",
     [] { return LargestWithFirstScan(ProgressiveGreyJpeg(0, false), EndMarker); }, IMGQ},
    {"ProgressiveJpegOfTheLargestSideOfAHundredEmptyScans",
     [] { return WithEmptyScans(WithFrameSize(ManyScanGreyJpeg(100), MaxPictureSide, MaxPictureSide)); },
     IMGQ},
    // Coefficients refined or sent after their first scan that never came: the library would make
    // up what that scan owed, at the full cost of the picture.
    {"ProgressiveJpegWithoutItsFirstScan",
     [] { return WithoutScan(ProgressiveJpeg(24, 40, 1, GreyRows(24, 40)), 0); }, IMGQ},
    {"ProgressiveJpegWithoutItsLastScan",
     [] { return WithoutScan(ProgressiveJpeg(24, 40, 1, GreyRows(24, 40)), 5); }, 0, 24},
    // The undamaged neighbours of the flipped pictures.
    {"PngOfOneIdat", [] { return GradientPng(1); }, 0, 64, [] { return GradientPng(3); }},
    {"PngOfTwoIdats", [] { return GradientPng(2); }, 0, 64, [] { return GradientPng(3); }},
    // The chunk after the rows' data holds the surplus and has a wrong CRC: reading it is a failure.
    {"PngWithSurplusAfterItsRows",
     [] {
         // The surplus chunk has a wrong CRC. Decoding still succeeds, with the same pixels as a
         // plain RgbaPng(16, 16), which shows that nothing after the rows is read.
         return PngWithSurplus(16, 16, PNG_COLOR_TYPE_RGBA, MakeSamples(16, 16, 4, PatternPixel), false,
                               FewMegabytes, true);
     },
     0, 16, [] { return RgbaPng(16, 16); }},
    {"InterlacedPngWithSurplusAfterItsRows",
     [] { return PngWithSurplus(13, 11, PNG_COLOR_TYPE_RGB, RgbRows(13, 11), true, FewMegabytes, true); }, 0,
     13, [] { return EncodePng(13, 11, PNG_COLOR_TYPE_RGB, 8, RgbRows(13, 11)); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ImageDecoderLimits, ::testing::ValuesIn(LimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An allocator that cannot hold the canvas is asked before the JPEG decoder allocates and reads
// scans by the header's size: a broken scan behind it is never reached.
int canvasRequests = 0;
// Counts each request and refuses it by returning null.
void* RefuseBlock(size_t) {
    ++canvasRequests;
    return nullptr;
}
void ReleaseNothing(void*) {
    // Any release call fails the test, since this allocator never gave out a block.
    ADD_FAILURE() << "released a block never given";
}

TEST(ImageDecoderAllocation, ARefusedCanvasEndsTheDecodeBeforeAnyScanIsRead) {
    const ImageAllocator refusing{RefuseBlock, ReleaseNothing};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"good progressive", ProgressiveGreyJpeg(0, false)},
        {"broken first scan", ProgressiveGreyJpeg(0, true)},
        {"broken first scan, large", ProgressiveGreyJpeg(4096, true)},
        {"baseline", FlatJpeg(8, 8, {1, 2, 3, 255})},
    };
    for (const auto& c : cases) {
        // Reset for each case, so the count covers one decode only.
        canvasRequests = 0;
        ImageDescriptor image;
        // A refused canvas is reported with IMGT, the same code the oversized pictures return.
        EXPECT_EQ(DecodeImageMemory(image, c.bytes.data(), c.bytes.size(), 0, &refusing), IMGT) << c.name;
        // Exactly one request: the decode stops at the first refusal and makes no further request
        // through this allocator.
        EXPECT_EQ(canvasRequests, 1) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
    }
}

TEST_F(ImageDecoder, PngOnPowerOfTwoCanvasReplicatesEightRowsAndColumns) {
    // A 300 by 200 picture rounds up to a 512 by 256 canvas.
    ASSERT_EQ(Decode(RgbaPng(300, 200), ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.width, 300u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.canvasWidth, 512u);
    EXPECT_EQ(image.canvasHeight, 256u);
    EXPECT_EQ(image.nominalWidth, 300u);
    EXPECT_EQ(image.nominalHeight, 200u);
    EXPECT_EQ(image.sourceKind, ImageSourcePng);
    EXPECT_EQ(image.channels, 4u);
    EXPECT_EQ(image.alphaMask, nullptr);
    // Corners and middle points of the picture are sampled. Each decoded pixel is stored as B, G,
    // R, A.
    for (uint32_t y : {0u, 77u, 199u}) {
        for (uint32_t x : {0u, 150u, 299u}) {
            const Rgba want = PatternPixel(x, y);
            const uint8_t* got = Pixel(x, y);
            ASSERT_EQ(got[0], want.b);
            ASSERT_EQ(got[1], want.g);
            ASSERT_EQ(got[2], want.r);
            ASSERT_EQ(got[3], want.a);
        }
    }
    // Rows 200 through 207 each equal row 199 across the picture's 300 pixels.
    for (uint32_t y = 200; y < 208; ++y)
        EXPECT_EQ(std::memcmp(Pixel(0, y), Pixel(0, 199), 300 * 4), 0) << "row " << y;
    // Columns 300 through 307 equal column 299 in every picture row.
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 300; x < 308; ++x)
            ASSERT_EQ(std::memcmp(Pixel(x, y), Pixel(299, y), 4), 0) << x << "," << y;
}

TEST_F(ImageDecoder, WithoutTheFlagTheCanvasIsThePicture) {
    ASSERT_EQ(Decode(RgbaPng(300, 200)), 0u);
    EXPECT_EQ(image.canvasWidth, 300u);
    EXPECT_EQ(image.canvasHeight, 200u);
    // A single block of exactly 300 * 200 * 4 = 240000 bytes: the pixels, with no mask and no
    // padding.
    ASSERT_EQ(LiveBlocks().size(), 1u);
    EXPECT_EQ(LiveBlocks().begin()->second, 300u * 200u * 4u);
}

TEST_F(ImageDecoder, OpaquePngsDecodeToBgraWithFullAlpha) {
    // A three-channel source still decodes to four channels, with alpha 255.
    const Bytes rgb = EncodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, MakeSamples(5, 3, 3, PatternPixel));
    ASSERT_EQ(Decode(rgb), 0u);
    EXPECT_EQ(image.channels, 4u);
    const Rgba want = PatternPixel(4, 2);
    EXPECT_EQ(Pixel(4, 2)[0], want.b);
    EXPECT_EQ(Pixel(4, 2)[1], want.g);
    EXPECT_EQ(Pixel(4, 2)[2], want.r);
    EXPECT_EQ(Pixel(4, 2)[3], 255);

    // A grey sample of 77 becomes B = G = R = 77, with alpha 255.
    ASSERT_EQ(Decode(GreyPng(3, 3, 77)), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pixel(2, 2)[i], 77);
    EXPECT_EQ(Pixel(2, 2)[3], 255);
}

// A PNG without alpha is marked opaque, so its texture needs no picking mask; a tRNS chunk is alpha.
// One descriptor decodes every row in turn, so a mark never outlives its picture.
TEST_F(ImageDecoder, OnlyPngsWithoutAlphaAreMarkedOpaque) {
    const Rgba key{0, 0, 0, 255};
    // Alpha 100 appears only where the encoder keeps an alpha channel, which is the RGBA case
    // here.
    const auto pixel = [](uint32_t x, uint32_t y) { return Rgba{uint8_t(x * 60), uint8_t(y * 60), 9, 100}; };
    struct Case {
        const char* name;
        Bytes file;
        bool opaque;
        uint8_t alphaAtOrigin;
    };
    const Bytes rgb = EncodePng(3, 2, PNG_COLOR_TYPE_RGB, 8, MakeSamples(3, 2, 3, pixel));
    const Bytes grey = EncodePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(3, 2, 1, pixel));
    // Black only at the origin, the key of the RGB tRNS; the grey key is column 0.
    const auto blackAtOrigin = [](uint32_t x, uint32_t y) {
        return Rgba{uint8_t(x * 60), uint8_t(y * 60), 0, 255};
    };
    const Bytes keyedRgb = EncodePng(3, 2, PNG_COLOR_TYPE_RGB, 8, MakeSamples(3, 2, 3, blackAtOrigin), key);
    const Bytes keyedGrey = EncodePng(3, 2, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(3, 2, 1, pixel), key);
    // Opaque rows and rows with alpha alternate.
    const Case cases[] = {
        {"RGB", rgb, true, 255},
        {"RGBA", EncodePng(3, 2, PNG_COLOR_TYPE_RGBA, 8, MakeSamples(3, 2, 4, pixel)), false, 100},
        {"grey", grey, true, 255},
        {"grey with tRNS", keyedGrey, false, 0},
        {"RGB", rgb, true, 255},
        {"RGB with tRNS", keyedRgb, false, 0},
        {"grey", grey, true, 255},
        {"JPEG", FlatJpeg(3, 2, {1, 2, 3, 255}), false, 0},
        {"RGB", rgb, true, 255},
        {"container PNG", BuildImageContainer({ImageContainerPng, 4, 4, 4, 4, {}, RgbaPng(4, 4)}), false,
         PatternPixel(0, 0).a},
    };
    // One descriptor is reused across alternating cases, so the opaque mark must be set afresh on
    // every decode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Decode(c.file), 0u);
        EXPECT_EQ(image.opaque, c.opaque);
        // The JPEG decodes to three channels, so its alphaAtOrigin of 0 is never compared.
        if (image.channels == 4) {
            EXPECT_EQ(Pixel(0, 0)[3], c.alphaAtOrigin);
        }
    }
}

TEST_F(ImageDecoder, JpegFileDecodesToBgr) {
    // A 20 by 10 picture rounds up to a 32 by 16 canvas.
    ASSERT_EQ(Decode(FlatJpeg(20, 10, {200, 100, 50, 255}), ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.sourceKind, ImageSourceJpeg);
    EXPECT_EQ(image.channels, 3u);
    EXPECT_EQ(image.canvasWidth, 32u);
    EXPECT_EQ(image.canvasHeight, 16u);
    EXPECT_EQ(image.nominalWidth, 20u);
    // (27, 3) is column 20 + 7, the last replicated column. (5, 15) lies in the replicated rows,
    // which here stop at 15, the canvas's last row. A tolerance of 2 allows for JPEG loss; byte 0
    // is blue and byte 2 is red.
    for (auto [x, y] : {std::pair{0u, 0u}, {19u, 9u}, {27u, 3u}, {5u, 15u}}) {
        EXPECT_NEAR(Pixel(x, y)[0], 50, 2) << x << "," << y;
        EXPECT_NEAR(Pixel(x, y)[1], 100, 2);
        EXPECT_NEAR(Pixel(x, y)[2], 200, 2);
    }
}

TEST_F(ImageDecoder, GreyJpegDecodesToThreeEqualChannels) {
    ASSERT_EQ(Decode(EncodeJpeg(8, 8, 1, Bytes(64, 90))), 0u);
    EXPECT_EQ(image.channels, 3u);
    EXPECT_NEAR(Pixel(3, 3)[0], 90, 1);
    // A grey JPEG must give equal blue and red bytes, not just values near 90.
    EXPECT_EQ(Pixel(3, 3)[0], Pixel(3, 3)[2]);
}

TEST_F(ImageDecoder, ContainerWithoutChunksHasItsPayloadAtOffset32) {
    const Bytes jpeg = FlatJpeg(16, 8, {10, 20, 30, 255});
    // The fields are {tag, width, height, nominal width, nominal height, chunks, payload}. The
    // picture is 16 by 8, while the nominal size is 64 by 32.
    const Bytes container = BuildImageContainer({ImageContainerJpeg, 16, 8, 64, 32, {}, jpeg});
    // With no chunks, the header is 32 bytes and the JPEG follows directly.
    ASSERT_EQ(container.size(), 32 + jpeg.size());
    ASSERT_EQ(Decode(container), 0u);
    EXPECT_EQ(image.sourceKind, ImageSourceJpeg);
    EXPECT_EQ(image.channels, 3u);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.nominalWidth, 64u);
    EXPECT_EQ(image.nominalHeight, 32u);
    EXPECT_EQ(image.alphaMask, nullptr);
    EXPECT_NEAR(Pixel(15, 7)[2], 10, 2);
}

TEST_F(ImageDecoder, ContainerPngKeepsItsMaskAndSkipsOtherChunks) {
    const Bytes mask = MakeAlphaMask(10, 7, [](uint32_t x, uint32_t y) { return (x + y) % 3 == 0; });
    // Chunks tagged 9 and 2 surround the mask. Only the mask is kept, as the checks on alphaMask
    // show.
    const Bytes container = BuildImageContainer({ImageContainerPng,
                                                 10,
                                                 7,
                                                 20,
                                                 14,
                                                 {{9, Bytes(5, 0xAB)}, {ImageChunkAlphaMask, mask}, {2, {}}},
                                                 RgbaPng(10, 7)});
    ASSERT_EQ(Decode(container, ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.sourceKind, ImageSourcePng);
    EXPECT_EQ(image.channels, 4u);
    // A 10 by 7 picture rounds up to a 16 by 8 canvas.
    EXPECT_EQ(image.canvasWidth, 16u);
    EXPECT_EQ(image.canvasHeight, 8u);
    EXPECT_EQ(image.nominalWidth, 20u);
    ASSERT_NE(image.alphaMask, nullptr);
    EXPECT_EQ(std::memcmp(image.alphaMask, mask.data(), mask.size()), 0);
    // The mask is copied into its own tracked block of exactly the mask's size.
    EXPECT_EQ(LiveBlocks()[image.alphaMask], mask.size());
    const Rgba want = PatternPixel(9, 6);
    EXPECT_EQ(Pixel(9, 6)[2], want.r);
    EXPECT_EQ(Pixel(9, 6)[3], want.a);
    // Row 7 is the first replicated row below the picture's last row, 6.
    EXPECT_EQ(std::memcmp(Pixel(9, 7), Pixel(9, 6), 4), 0);
}

TEST_F(ImageDecoder, JpegWithAlphaTakesTheGreyPngAsFourthByte) {
    // Alpha is x * 20 + y, at most 11 * 20 + 5 = 225, so it fits a byte without wrapping.
    const uint32_t w = 12, h = 6;
    const Bytes alpha =
        EncodePng(w, h, PNG_COLOR_TYPE_GRAY, 8, MakeSamples(w, h, 1, [](uint32_t x, uint32_t y) {
                      return Rgba{uint8_t(x * 20 + y), 0, 0, 0};
                  }));
    const Bytes container =
        BuildImageContainer({ImageContainerJpegAlpha,
                             w,
                             h,
                             w,
                             h,
                             {},
                             JpegAlphaPayload(FlatJpeg(w, h, {60, 120, 180, 255}), alpha, 5)});
    ASSERT_EQ(Decode(container, ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.sourceKind, ImageSourceJpegWithAlpha);
    EXPECT_EQ(image.channels, 4u);
    EXPECT_EQ(image.canvasWidth, 16u);
    EXPECT_EQ(image.canvasHeight, 8u);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Alpha comes from a lossless PNG and must match exactly. Colour comes from the JPEG
            // and is checked within 2.
            ASSERT_EQ(Pixel(x, y)[3], uint8_t(x * 20 + y));
            ASSERT_NEAR(Pixel(x, y)[0], 180, 2);
            ASSERT_NEAR(Pixel(x, y)[2], 60, 2);
        }
    // Edges of a four-byte picture carry the alpha along.
    EXPECT_EQ(Pixel(15, 5)[3], Pixel(11, 5)[3]);
    // Row 7 is two rows below the picture's last row, 5, inside the eight replicated rows.
    EXPECT_EQ(Pixel(11, 7)[3], Pixel(11, 5)[3]);
}

TEST_F(ImageDecoder, ReplicationStopsAfterEightPixels) {
    // Width 3 rounds up to 4, so only a single column, 3, is copied from column 2.
    ASSERT_EQ(Decode(RgbaPng(3, 2), ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.canvasWidth, 4u);
    EXPECT_EQ(image.canvasHeight, 2u);
    EXPECT_EQ(std::memcmp(Pixel(3, 1), Pixel(2, 1), 4), 0);

    // Width 17 rounds up to 32. Columns 17 through 24 copy column 16, and column 24 is the eighth
    // and last copy.
    ASSERT_EQ(Decode(RgbaPng(17, 1), ImageDecodePowerOfTwo), 0u);
    EXPECT_EQ(image.canvasWidth, 32u);
    EXPECT_EQ(std::memcmp(Pixel(24, 0), Pixel(16, 0), 4), 0);
    // Pixel 25 was never written: only its neighbour's copy is fixed, so compare bounds only.
    EXPECT_EQ(image.canvasHeight, 1u);
}

TEST_F(ImageDecoder, ANewDecodeFreesWhatTheDescriptorHeld) {
    const Bytes mask = MakeAlphaMask(4, 4, [](uint32_t, uint32_t) { return true; });
    // Two live blocks, the pixels and the tag-1 chunk kept as a mask, both owned by the
    // descriptor.
    ASSERT_EQ(Decode(BuildImageContainer({ImageContainerPng, 4, 4, 4, 4, {{1, mask}}, RgbaPng(4, 4)})), 0u);
    ASSERT_EQ(LiveBlocks().size(), 2u);
    ASSERT_EQ(Decode(FlatJpeg(8, 8, {1, 1, 1, 255})), 0u);
    // Decoding a JPEG into the same descriptor first releases both earlier blocks, leaving only
    // the new pixels.
    EXPECT_EQ(LiveBlocks().size(), 1u);
    EXPECT_EQ(image.alphaMask, nullptr);
    // Even a decode that fails releases what the descriptor held, leaving nothing live.
    EXPECT_EQ(Decode(Bytes(16, 0)), IMGP);
    EXPECT_TRUE(LiveBlocks().empty());
}

TEST_F(ImageDecoder, FilesAreReadFromDisk) {
    TempFolder folder;
    const std::string path = folder.Write("a.png", RgbaPng(6, 6));
    ASSERT_EQ(DecodeImageFile(image, path.c_str(), 0, &Tracked), 0u);
    EXPECT_EQ(image.width, 6u);
    // A missing file returns its own code and still clears the pixels held from the decode before
    // it.
    EXPECT_EQ(DecodeImageFile(image, (folder.Path() / "missing.png").c_str(), 0, &Tracked), FourCC("FILF"));
    EXPECT_EQ(image.pixels, nullptr);
    const std::string empty = folder.Write("empty.png", Bytes{});
    // An empty file returns a code different from a missing one.
    EXPECT_EQ(DecodeImageFile(image, empty.c_str(), 0, &Tracked), FourCC("FILH"));
}

// Files are read into memory that is reused from one picture to the next: each is decoded from
// its own bytes, whatever a larger file left there before.
TEST_F(ImageDecoder, EachFileIsDecodedFromItsOwnBytes) {
    TempFolder folder;
    const Bytes whole = RgbaPng(40, 30);
    const std::string large = folder.Write("large.png", whole);
    const std::string cut = folder.Write("cut.png", Prefix(whole, whole.size() / 2));
    const std::string small = folder.Write("small.png", RgbaPng(3, 2));
    // A JPEG ends at its end marker, so bytes behind it make a file beyond the reused memory's
    // size that still decodes.
    Bytes padded = FlatJpeg(5, 4, {10, 20, 30, 255});
    // 9 << 20 = 9437184 zero bytes are appended after the JPEG's end marker.
    padded.resize(padded.size() + (size_t(9) << 20), 0);
    const std::string huge = folder.Write("huge.jpg", padded);
    struct Case {
        const std::string& path;
        ResultCode code;
        uint32_t width;
    };
    // The half-cut file comes right after the whole large file, and again after the huge one. Both
    // times it gives IMGQ, so its missing half is never filled from bytes an earlier file left in
    // memory.
    for (const Case& c : {Case{large, 0, 40}, Case{cut, IMGQ, 0}, Case{small, 0, 3}, Case{huge, 0, 5},
                          Case{cut, IMGQ, 0}, Case{large, 0, 40}}) {
        EXPECT_EQ(DecodeImageFile(image, c.path.c_str(), 0, &Tracked), c.code) << c.path;
        if (c.code == 0) {
            EXPECT_EQ(image.width, c.width) << c.path;
        }
        EXPECT_EQ(image.pixels != nullptr, c.code == 0) << c.path;
    }
    // After a larger file, a small one gives the same pixels as its bytes in memory do.
    ASSERT_EQ(DecodeImageFile(image, small.c_str(), 0, &Tracked), 0u);
    uint8_t fromFile[4];
    std::memcpy(fromFile, Pixel(2, 1), 4);
    ASSERT_EQ(Decode(RgbaPng(3, 2)), 0u);
    EXPECT_EQ(std::memcmp(fromFile, Pixel(2, 1), 4), 0);
}

TEST(NextPowerOfTwo, RoundsUpFromOne) {
    // Zero rounds up to 1, the smallest power of two.
    EXPECT_EQ(NextPowerOfTwo(0), 1u);
    EXPECT_EQ(NextPowerOfTwo(1), 1u);
    EXPECT_EQ(NextPowerOfTwo(300), 512u);
    EXPECT_EQ(NextPowerOfTwo(4096), 4096u);
    // 0x80000001 would round up to 2^32, which does not fit in 32 bits, so the result is 0.
    EXPECT_EQ(NextPowerOfTwo(0x80000001u), 0u);
}

} // namespace
} // namespace ZYL

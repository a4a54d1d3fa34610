// The ZYLV player behind its decoder seam: header and index checks, the order in which packets
// reach the decoders when seeking, the playback clock, speed, looping and the end of playback.
#include "Engine/Foundation/Video/VideoStream.h"

#include "fixtures/LogCapture.h"
#include "fixtures/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace ZYL {
namespace {

using namespace Fixtures;

// What the label decoders saw: every packet decoded and every picture handed out.
struct DecoderRecord {
    // decoded holds every packet given to either decoder, in order across both. taken holds the
    // packets whose pictures were handed out.
    std::vector<std::string> decoded, taken;
    // The size of the next picture handed out. The default 4 × 2 matches the size LabelledVideo
    // writes.
    uint32_t pictureWidth = 4, pictureHeight = 2;
};
// A global, because the decoders come from a plain factory function that cannot carry a pointer to
// the test. SetUp clears it.
DecoderRecord record;

// Decodes label packets ("c3", "a3"); "bad" is refused. Its picture is a flat grey of the
// size the test chose.
class LabelDecoder : public IVideoDecoder {
public:
    // Keeps the packet's text as its label. A refused packet leaves no picture to take.
    bool Decode(const uint8_t* data, size_t size) override {
        last.assign(reinterpret_cast<const char*>(data), size);
        record.decoded.push_back(last);
        fresh = last != "bad";
        return fresh;
    }
    // Hands out at most one picture per accepted packet, since fresh is cleared here.
    bool TakePicture(VideoPicture& out) override {
        if (!fresh) return false;
        fresh = false;
        record.taken.push_back(last);
        // Chroma is half size, rounded up: 4 × 2 luma gives 2 × 1 chroma, and 5 × 3 would give 3 ×
        // 2.
        const uint32_t w = record.pictureWidth, h = record.pictureHeight, cw = (w + 1) / 2, ch = (h + 1) / 2;
        luma.assign(size_t(w) * h, 120);
        chroma.assign(size_t(cw) * ch, 128);
        // Both chroma planes point at the same neutral buffer.
        out.planes[0] = luma.data(), out.planes[1] = out.planes[2] = chroma.data();
        out.strides[0] = int(w), out.strides[1] = out.strides[2] = int(cw);
        out.width = w, out.height = h;
        return true;
    }

private:
    std::string last;
    bool fresh = false;
    std::vector<uint8_t> luma, chroma;
};

std::unique_ptr<IVideoDecoder> MakeLabelDecoder(uint32_t, uint32_t) {
    return std::make_unique<LabelDecoder>();
}

class VideoPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainThread();
        record = {};
        SetVideoDecoderFactory(&MakeLabelDecoder);
    }
    // Removes the label factory set in SetUp, so later tests do not get label decoders.
    void TearDown() override { SetVideoDecoderFactory(nullptr); }

    // Opens the container and forgets what opening decoded.
    bool Open(const VideoContainer& container) { return OpenBytes(BuildVideoContainer(container)); }
    // Opening decodes frame 0. Clearing afterwards leaves record.decoded holding only what the
    // test's later calls fed in; taken is not cleared.
    bool OpenBytes(const Bytes& bytes) {
        path = folder.Write("clip.zylv", bytes);
        const bool opened = OpenVideo(*stream, path);
        record.decoded.clear();
        return opened;
    }
    // Shows every frame that is due, as the video frame resource does each update.
    void Update(double seconds) {
        stream->Advance(seconds);
        if (stream->IsFrameDue()) stream->ShowFrame(nullptr, nullptr);
    }

    TempFolder folder;
    std::string path;
    // Held by pointer so a test can replace the stream with a fresh one for each case.
    std::unique_ptr<VideoStream> stream = std::make_unique<VideoStream>();
    Testing::FatalCapture fatal;
    Testing::LogCapture log;
};

TEST_F(VideoPlayer, OpeningDecodesFrameZeroAndShowsNothing) {
    record = {};
    // Writes and opens directly instead of through the helper, so the packets decoded while
    // opening stay in the record.
    path = folder.Write("clip.zylv", BuildVideoContainer(LabelledVideo(2, 5, {0, 3}, {0})));
    ASSERT_TRUE(OpenVideo(*stream, path));
    // Frame 0 goes to both decoders while opening, colour first. Yet nothing is shown before the
    // first update.
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c0", "a0"}));
    EXPECT_EQ(stream->GetDecodedFrame(), 0);
    EXPECT_EQ(stream->GetShownFrame(), -1);
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_TRUE(stream->HasAlpha());
    EXPECT_EQ(stream->GetFrameCount(), 5u);
    EXPECT_EQ(stream->GetWidth(), 4u);
    EXPECT_EQ(stream->GetHeight(), 2u);
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(VideoPlayer, MalformedFilesAreFatalReportsNamingThePath) {
    const Bytes good = BuildVideoContainer(LabelledVideo(2, 4, {0, 2}, {0}));
    auto with = [&](size_t at, uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    // Keyframes listed as 2 then 1 are out of order, and the index must be ascending.
    VideoContainer unordered = LabelledVideo(1, 4, {2, 1});
    VideoContainer empty = LabelledVideo(1, 0, {});
    VideoContainer keyframeBeyondEnd = LabelledVideo(1, 3, {0});
    // Three frames are written but two claimed, so keyframe 2 lies past the last claimed frame.
    keyframeBeyondEnd.claimedFrameCount = 2;
    keyframeBeyondEnd.colourKeyframes = {0, 2};
    // Going by the case labels, byte 4 holds the version, byte 5 the stream count, byte 9 the
    // codec and bytes 18 to 21 the frame duration. Byte 11 is the width's high byte, so 0x20 there
    // adds 8192 to the width of 4, giving 8196. 0xFF in bytes 12 and 13 makes the height 65535.
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text; // %s is the path
    } cases[] = {
        {"31 bytes", cut(31), "Video file %s is too small!"},
        {"signature", with(0, 'X'), "Unsupported format for video in file %s"},
        {"version 1", with(4, 1), "Unsupported ZYLV file version (%s)"},
        {"three streams", with(5, 3), "Only file with 1 or 2 streams are supported! (%s)"},
        {"codec", with(9, '9'), "Unsupported codec in file %s"},
        {"index cut short", cut(40), "Reading skip tables failed! (%s)"},
        {"no frames", BuildVideoContainer(empty), "Video file %s has no frames, no frame duration or no picture size!"},
        {"zero duration", [&] { Bytes b = good; b[18] = b[19] = b[20] = b[21] = 0; return b; }(),
         "Video file %s has no frames, no frame duration or no picture size!"},
        {"keyframes out of order", BuildVideoContainer(unordered), "Bad keyframe index in video file %s!"},
        {"keyframe past the last frame", BuildVideoContainer(keyframeBeyondEnd),
         "Bad keyframe index in video file %s!"},
        // No decoder, buffer or texture is made for a picture over the engine's size.
        {"wider than the engine takes", with(11, 0x20) /* 8196 */,
         "Video file %s has a picture of 8196x2, larger than the engine takes (8192x8192)!"},
        {"taller than the engine takes", [&] { Bytes b = good; b[12] = b[13] = 0xFF; return b; }(),
         "Video file %s has a picture of 4x65535, larger than the engine takes (8192x8192)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoStream fresh;
        const std::string file = folder.Write(std::string(c.what) + ".zylv", c.bytes);
        // Each bad file adds exactly one report. Opening stops before any packet reaches a
        // decoder.
        const size_t before = fatal.Texts().size();
        EXPECT_FALSE(OpenVideo(fresh, file));
        ASSERT_EQ(fatal.Texts().size(), before + 1);
        EXPECT_EQ(fatal.Texts().back(), FormatPrintf(c.text.c_str(), file.c_str()));
        EXPECT_TRUE(record.decoded.empty());
    }
    VideoStream missing;
    EXPECT_FALSE(OpenVideo(missing, folder.Path().string() + "/none.zylv"));
    EXPECT_EQ(fatal.Texts().back(), "Can't open video file " + folder.Path().string() + "/none.zylv");
}

TEST_F(VideoPlayer, SeekingFeedsEachDecoderFromItsOwnKeyframe) {
    // In "colour keyframe first", colour restarts at 10 and alpha at 12. Frames 10 and 11 go only
    // to colour, then each frame goes to both, colour first, up to 14. With no keyframe before the
    // target, both decoders start from frame 0. Past the end, 26 wraps to 6 and starts from
    // keyframe 5.
    struct Case {
        const char* what;
        uint8_t streams;
        std::vector<uint32_t> colourKeys, alphaKeys;
        uint32_t target;
        std::vector<std::string> decoded;
    } cases[] = {
        {"one stream", 1, {0, 5, 9}, {}, 7, {"c5", "c6", "c7"}},
        {"one stream on its keyframe", 1, {0, 5, 9}, {}, 9, {"c9"}},
        {"colour keyframe first", 2, {0, 10}, {0, 12}, 14,
         {"c10", "c11", "c12", "a12", "c13", "a13", "c14", "a14"}},
        {"alpha keyframe first", 2, {0, 12}, {0, 10}, 13, {"a10", "a11", "c12", "a12", "c13", "a13"}},
        {"shared keyframe", 2, {0, 6}, {0, 6}, 7, {"c6", "a6", "c7", "a7"}},
        {"no keyframe listed before the target", 2, {8}, {8}, 1, {"c0", "a0", "c1", "a1"}},
        {"wrapped past the end", 1, {0, 5}, {}, 20 + 6, {"c5", "c6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stream = std::make_unique<VideoStream>();
        ASSERT_TRUE(Open(LabelledVideo(c.streams, 20, c.colourKeys, c.alphaKeys)));
        stream->SeekDecoders(c.target);
        EXPECT_EQ(record.decoded, c.decoded);
        // The decoded frame is the target modulo the 20 frames.
        EXPECT_EQ(stream->GetDecodedFrame(), int32_t(c.target % 20));
        record.decoded.clear();
        stream->SeekDecoders(c.target); // already there
        EXPECT_TRUE(record.decoded.empty());
    }
}

TEST_F(VideoPlayer, SeekToFrameShowsTheTargetAtTheNextChance) {
    ASSERT_TRUE(Open(LabelledVideo(1, 6, {0, 2})));
    // Frame 0 was already decoded while opening, so nothing is decoded again. The shown frame
    // stays -1, so frame 0 is due.
    stream->SeekToFrame(0);
    EXPECT_EQ(stream->GetElapsed(), 0u);
    EXPECT_EQ(stream->GetDecodedFrame(), 0);
    EXPECT_EQ(stream->GetShownFrame(), -1);
    EXPECT_TRUE(stream->IsFrameDue());

    stream->SeekToFrame(3.5f);
    // 3.5 frames × 40000 µs per frame = 140000. The decoders reach frame 3 from keyframe 2, and
    // the shown frame is set one behind so that frame 3 counts as due.
    EXPECT_EQ(stream->GetElapsed(), 140000u);
    EXPECT_EQ(stream->GetDecodedFrame(), 3);
    EXPECT_EQ(stream->GetShownFrame(), 2);
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c2", "c3"}));
    ASSERT_TRUE(stream->IsFrameDue());
    stream->ShowFrame(nullptr, nullptr);
    EXPECT_EQ(record.taken.back(), "c3");

    // Past the end: the decoders wrap, the clock keeps the unwrapped value.
    stream->SeekToFrame(6 + 2);
    // 8 wraps to 2 in a six-frame clip. Elapsed is 8 × 40000, and shown frame 7 sits just behind
    // the unwrapped target.
    EXPECT_EQ(stream->GetDecodedFrame(), 2);
    EXPECT_EQ(stream->GetElapsed(), 8u * 40000u);
    EXPECT_EQ(stream->GetShownFrame(), 7);

    // Positions no clock can hold stay inside it.
    stream->SeekToFrame(-4);
    EXPECT_EQ(stream->GetElapsed(), 0u);
    stream->SeekToFrame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(stream->GetElapsed(), 0u);
    stream->SeekToFrame(1e30f);
    EXPECT_EQ(stream->GetElapsed(), UINT32_MAX);
    EXPECT_GE(stream->GetShownFrame(), 0);
}

TEST_F(VideoPlayer, TheClockDecodesOneFrameAheadOfThePicture) {
    ASSERT_TRUE(Open(LabelledVideo(1, 20, {0, 10})));
    stream->SetFlag(VideoFlagPlaying, true);
    Update(0.02);
    // Elapsed is in microseconds: 0.02 s gives 20000. Frame 0 was decoded while opening, so
    // showing it decodes nothing.
    EXPECT_EQ(stream->GetElapsed(), 20000u);
    EXPECT_EQ(stream->GetShownFrame(), 0);
    EXPECT_TRUE(record.decoded.empty());
    Update(0.01);
    // Frame 1 is decoded as soon as frame 0 is shown, and shown once its time has come.
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c1"}));
    EXPECT_EQ(stream->GetShownFrame(), 0);
    // The extra 0.4 µs keeps binary rounding of the seconds from leaving the sum one short of
    // 40000, where frame 1 falls due.
    Update(0.0100004);
    EXPECT_EQ(stream->GetElapsed(), 40000u);
    EXPECT_EQ(stream->GetShownFrame(), 1);

    // Late by several frames: one frame per call until the clock sits on a keyframe.
    record.decoded.clear();
    // The clock reaches 290000, worth 7.25 frames, yet only frame 2 is decoded and shown.
    Update(0.25);
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c2"}));
    EXPECT_EQ(stream->GetShownFrame(), 2);
    // Steps of no time, as a paused scene gives its objects: late as the picture is, it stays.
    for (int step = 0; step < 3; ++step)
        Update(0);
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c2"}));
    EXPECT_EQ(stream->GetShownFrame(), 2);
    // 290000 + 110000 = 400000 = 10 × 40000. Frame 10 is a keyframe, so the decoder jumps there
    // with one packet.
    Update(0.11);
    EXPECT_EQ(stream->GetElapsed(), 400000u);
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c2", "c10"}));
    EXPECT_EQ(stream->GetShownFrame(), 10);

    // A stopped clock stands still.
    stream->SetFlag(VideoFlagPlaying, false);
    Update(1.0);
    EXPECT_EQ(stream->GetElapsed(), 400000u);
}

TEST_F(VideoPlayer, TheEndStopsPlaybackUnlessItLoops) {
    for (const bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        stream = std::make_unique<VideoStream>();
        ASSERT_TRUE(Open(LabelledVideo(1, 3, {0})));
        stream->SetFlag(VideoFlagPlaying, true);
        stream->SetFlag(VideoFlagLooping, looping);
        // Three frames of 40000 µs. Update(0) shows frame 0, and the two steps reach 80000 and
        // frame 2, the last. Without looping, playback stops there.
        Update(0);
        for (int i = 0; i < 2; ++i)
            Update(0.04);
        EXPECT_EQ(stream->GetShownFrame(), 2);
        EXPECT_EQ(stream->IsPlaying(), looping);
        // 80000 + 45000 = 125000. Looping shows frame 0 and takes 3 × 40000 off, leaving 5000.
        // Without looping, the stopped clock stays at 80000.
        Update(0.045);
        if (!looping) {
            EXPECT_EQ(stream->GetShownFrame(), 2);
            EXPECT_EQ(stream->GetElapsed(), 80000u);
            continue;
        }
        // The reader went on at frame 0; showing it takes the video's length off the clock.
        EXPECT_EQ(record.decoded.back(), "c0");
        EXPECT_EQ(stream->GetShownFrame(), 0);
        EXPECT_EQ(stream->GetElapsed(), 5000u);
        EXPECT_TRUE(stream->IsPlaying());
    }
}

TEST_F(VideoPlayer, RewindReturnsToTheStartAndDecodesFrameZeroAgain) {
    ASSERT_TRUE(Open(LabelledVideo(1, 4, {0})));
    stream->SetFlag(VideoFlagPlaying, true);
    Update(0);
    Update(0.05);
    // Rewind stops playback and forgets the decoded frame as well as the shown one.
    stream->Rewind();
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_EQ(stream->GetElapsed(), 0u);
    EXPECT_EQ(stream->GetShownFrame(), -1);
    EXPECT_EQ(stream->GetDecodedFrame(), -1);
    record.decoded.clear();
    // Advancing a stopped stream decodes frame 0 again but leaves the clock at 0.
    stream->Advance(0.5);
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c0"}));
    EXPECT_EQ(stream->GetElapsed(), 0u);
}

TEST_F(VideoPlayer, SpeedKeepsThePlaceWithinTheShownFrame) {
    ASSERT_TRUE(Open(LabelledVideo(1, 10, {0, 3})));
    stream->SeekToFrame(3);
    stream->ShowFrame(nullptr, nullptr);
    stream->SetFlag(VideoFlagPlaying, true);
    // 3 × 40000 = 120000, and 20000 more is halfway through frame 3.
    stream->Advance(0.02); // halfway through frame 3
    ASSERT_EQ(stream->GetElapsed(), 140000u);

    // Each factor divides the base duration of 40000, not the current one, and the place within
    // frame 3 is kept as a fraction. At factor 3, 40000 / 3 gives 13333, 3 × 13333 = 39999, and
    // half of 13333 rounds to 6667. Back at factor 1, 6667 / 13333 of 40000 rounds to 20002.
    // Refused factors log a message and change nothing.
    struct Case {
        float factor;
        uint32_t duration, elapsed;
        bool refused;
    } cases[] = {
        {2, 20000, 70000, false},     // half the duration, still halfway through frame 3
        {0, 20000, 70000, true},      // refused, nothing changes
        {-1, 20000, 70000, true},
        {std::numeric_limits<float>::quiet_NaN(), 20000, 70000, true},
        {3, 13333, 39999 + 6667, false}, // two thirds of 10000 of 20000 become 6667 of 13333
        {1, 40000, 120000 + 20002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        log.Clear();
        stream->SetSpeed(c.factor);
        EXPECT_EQ(stream->GetFrameDuration(), c.duration);
        EXPECT_EQ(stream->GetElapsed(), c.elapsed);
        EXPECT_EQ(stream->GetShownFrame(), 3);
        EXPECT_EQ(log.Contains(FormatPrintf("Refused video speed %g: it must be above 0", double(c.factor))),
                  c.refused);
    }
}

TEST_F(VideoPlayer, ASpeedChangeAfterARewindNeverWrapsTheClock) {
    ASSERT_TRUE(Open(LabelledVideo(1, 10, {0})));
    // SetSpeed(3) then Rewind leaves the clock at 0, and rescaling 0 must give 0, not a wrapped
    // value.
    stream->SetSpeed(3);
    stream->Rewind();
    stream->SetSpeed(1);
    EXPECT_EQ(stream->GetFrameDuration(), 40000u);
    EXPECT_EQ(stream->GetElapsed(), 0u);
    stream->SetSpeed(0.25f);
    EXPECT_EQ(stream->GetElapsed(), 0u);
    // 40000 / 0.25 = 160000.
    EXPECT_EQ(stream->GetFrameDuration(), 160000u);
}

TEST_F(VideoPlayer, AFrameWithoutAPacketLeavesThatPictureAlone) {
    VideoContainer container = LabelledVideo(2, 4, {0}, {0});
    // Frame 1 has no colour packet and frame 2 no alpha packet; the alpha flags also carry another
    // bit.
    container.records[1].colourFlags = VideoPacketAbsent;
    container.records[2].alphaFlags = VideoPacketAbsent | 1;
    ASSERT_TRUE(Open(container));
    stream->SetFlag(VideoFlagPlaying, true);
    Update(0);
    record.taken.clear();
    Update(0.04);
    Update(0.04);
    // A picture without a packet keeps what it had. Only a1 for frame 1 and c2 for frame 2 are
    // decoded and taken.
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"a1", "c2"}));
    EXPECT_EQ(record.taken, (std::vector<std::string>{"a1", "c2"}));
    EXPECT_EQ(stream->GetShownFrame(), 2);
}

TEST_F(VideoPlayer, BrokenFramesAreFatalReportsAndNothingOutsideIsTouched) {
    // Every case breaks frame 1 only, because frame 0 is decoded while opening and that must
    // succeed.
    struct Case {
        const char* what;
        std::function<void(VideoContainer&)> change;
        std::function<void(Bytes&)> damage;
        std::string text;
    } cases[] = {
        {"refused packet", [](VideoContainer& c) { c.records[1].colour = {'b', 'a', 'd'}; }, nullptr,
         "Can't decode color frame!"},
        {"refused alpha packet", [](VideoContainer& c) { c.records[1].alpha = {'b', 'a', 'd'}; }, nullptr,
         "Can't decode alpha frame!"},
        {"data past the end", nullptr, [](Bytes& b) { b.pop_back(); }, "Error reading frame data from file!"},
        {"frame header cut short", nullptr, [](Bytes& b) { b.resize(b.size() - 8); },
         "Error reading frame header from file!"},
        {"size beyond 32 bits of file", nullptr,
         [](Bytes& b) {
             // The last record is 12 header bytes followed by the 4 bytes of "c1" and "a1". Its
             // first 8 bytes, the two packet sizes, become 0xFFFFFFFF each.
             const uint32_t last = uint32_t(b.size()) - 12 - 4;
             for (int i = 0; i < 8; ++i)
                 b[last + i] = 0xFF;
         },
         "Error reading frame data from file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stream = std::make_unique<VideoStream>();
        VideoContainer container = LabelledVideo(2, 2, {0}, {0});
        if (c.change) c.change(container);
        Bytes bytes = BuildVideoContainer(container);
        if (c.damage) c.damage(bytes);
        ASSERT_TRUE(OpenBytes(bytes));
        const size_t before = fatal.Texts().size();
        // Seeking to frame 1 reads the broken record, which gives one report per case.
        stream->SeekDecoders(1);
        ASSERT_EQ(fatal.Texts().size(), before + 1);
        EXPECT_EQ(fatal.Texts().back(), c.text);
    }
}

TEST_F(VideoPlayer, AFileCutShortPlaysItsFramesUpToTheCut) {
    const std::string header = "Error reading frame header from file!", data = "Error reading frame data from file!";
    // The cut points show a one-stream record header of 6 bytes and a two-stream header of 12.
    // Cuts of 4 or 11 bytes fall inside the header; 6 + 1 or 12 + 3 fall inside the packets.
    struct Case {
        const char* what;
        uint8_t streams;
        int cutInto; // bytes of frame 3's record that are left; -1: the file ends after frame 2
        uint32_t claimedFrames;
        std::string text;
    } cases[] = {
        {"one stream, header cut", 1, 4, 0, header},
        {"one stream, data cut", 1, 6 + 1, 0, data},
        {"two streams, header cut", 2, 11, 0, header},
        {"two streams, data cut", 2, 12 + 3, 0, data},
        {"more frames claimed than written", 2, -1, 1000, header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stream = std::make_unique<VideoStream>();
        // A keyframe past the cut as well: its record is missing too.
        VideoContainer container = LabelledVideo(c.streams, 6, {0, 4}, {0, 4});
        // Keeping three records while claiming 1000 frames ends the file right after frame 2, with
        // the index still valid.
        if (c.claimedFrames) {
            container.records.resize(3);
            container.claimedFrameCount = c.claimedFrames;
        }
        Bytes bytes = BuildVideoContainer(container);
        // VideoRecordOffset gives where frame 3's record starts.
        if (c.cutInto >= 0) bytes.resize(VideoRecordOffset(container, 3) + uint32_t(c.cutInto));
        record = {};
        const size_t earlier = fatal.Texts().size();
        ASSERT_TRUE(OpenBytes(bytes));
        // Opening succeeds; the cut is only found when frame 3 is read.
        EXPECT_EQ(fatal.Texts().size(), earlier);
        stream->SetFlag(VideoFlagPlaying, true);
        Update(0);
        // Update(0) and three steps of 0.04: frames 0 to 2 are taken, and reading frame 3 gives
        // the one report.
        for (int i = 0; i < 3; ++i)
            Update(0.04);
        const std::vector<std::string> colour = {"c0", "c1", "c2"}, both = {"c0", "a0", "c1", "a1", "c2", "a2"};
        EXPECT_EQ(record.taken, c.streams == 2 ? both : colour);
        const std::vector<std::string> texts = fatal.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + long(earlier), texts.end()), std::vector<std::string>{c.text});

        // Seeking to the keyframe past the cut reads nothing outside the file either.
        const size_t before = fatal.Texts().size();
        // Frame 5 starts from keyframe 4, whose record lies past the cut.
        stream->SeekDecoders(5);
        ASSERT_EQ(fatal.Texts().size(), before + 1);
        EXPECT_EQ(fatal.Texts().back(), header);
    }
}

TEST_F(VideoPlayer, PacketSizesWhoseSumPasses32BitsAreRefused) {
    // Each size fits the file, a sparse one past 4 GiB, but their sum does not fit 32 bits.
    VideoContainer container = LabelledVideo(2, 2, {0}, {0});
    Bytes bytes = BuildVideoContainer(container);
    // The offset of frame 1's record. Its first 8 bytes hold the colour and alpha packet sizes.
    const uint32_t second = VideoRecordOffset(container, 1);
    // Little-endian 0xFFFFFFF0 and 0x20. Their sum, 0x100000010, is one bit past 32.
    const uint8_t sizes[8] = {0xF0, 0xFF, 0xFF, 0xFF, 0x20, 0, 0, 0};
    std::copy(std::begin(sizes), std::end(sizes), bytes.begin() + second);
    path = folder.Write("sparse.zylv", bytes);
    // Sparsely extends the file past the header and both packets by 16 bytes, so each size alone
    // fits inside the file.
    std::filesystem::resize_file(path, uint64_t(second) + 12 + 0x100000010ull + 16);
    ASSERT_TRUE(OpenVideo(*stream, path));
    record.decoded.clear();
    stream->SeekDecoders(1);
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_EQ(fatal.Texts()[0], "Error reading frame data from file!");
    // Seeking to frame 1 feeds frame 0 again from keyframe 0. Frame 1's packets never reach a
    // decoder.
    EXPECT_EQ(record.decoded, (std::vector<std::string>{"c0", "a0"}));
}

TEST_F(VideoPlayer, ADecoderThatCannotStartIsAFatalReport) {
    // A factory that gives no decoder makes opening fail with one report.
    SetVideoDecoderFactory([](uint32_t, uint32_t) -> std::unique_ptr<IVideoDecoder> { return nullptr; });
    EXPECT_FALSE(Open(LabelledVideo(1, 2, {0})));
    EXPECT_EQ(fatal.Texts(), std::vector<std::string>{"Can't initialize codec!"});
    EXPECT_FALSE(stream->HasAlpha());
}

TEST_F(VideoPlayer, APictureLargerThanTheVideoIsRefused) {
    ASSERT_TRUE(Open(LabelledVideo(1, 2, {0})));
    record.pictureWidth = 6;
    // A 6-pixel-wide picture in a 4-pixel video is refused, with the path named in the report.
    stream->ShowFrame(nullptr, nullptr);
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_EQ(fatal.Texts()[0], "Video picture of 6x2 is larger than the video (4x2)! (" + path + ")");
    record.pictureWidth = 4;
    record.pictureHeight = 1;
    // A picture smaller than the video (4 × 1) is accepted, so no further report appears.
    stream->SeekDecoders(1);
    stream->ShowFrame(nullptr, nullptr);
    EXPECT_EQ(fatal.Texts().size(), 1u);
}

} // namespace
} // namespace ZYL

// Video animations over a playback double: what loading hands to the stream, stepping and the
// ends it reports, and the do-nothing answers without a loaded video.
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/VideoAnimation.h"
#include "Engine/Scene/Model/Serializer.h"
#include "fixtures/LogCapture.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ZYL {
namespace {

// A stream of `frames` pictures of 0.1 s each.
class FakePlayback : public IVideoPlayback {
public:
    // Records each requested level; the first test expects LoadGraphics to ask for
    // LevelSynchronous even though the animation itself was loaded at LevelNormal.
    void Request(int level) override { requests.push_back(level); loaded = true; }
    void Unload() override { loaded = false; ++unloads; }
    bool IsLoaded() override { return loaded; }
    uint32_t GetFrameCount() override { return frames; }
    ResourcePtr<Resource::Image> GetFrameImage() override { return {}; }
    void SetFrameSize(Point size) override { frameSize = size; }
    bool TakeDecodedFrame() override { return true; }
    void SetLooping(bool value) override { looping = value; }
    void SetSpeed(float value) override { speed = value; ++speedChanges; }
    void SetPickingMask(bool value) override { mask = value; }
    // Maps a frame position to seconds at 0.1 s per picture: for example, 2.5 gives an elapsed
    // time of 0.25 and shows picture 2.
    void SeekToFrame(float frame) override { elapsed = frame * 0.1; shown = int32_t(frame); }
    void SetPlaying(bool value) override { playing = value; }
    bool IsPlaying() override { return playing; }
    // Setting shown to -1 makes the next Advance report a change, so a rewound stream shows
    // picture 0 even while it is stopped.
    void Rewind() override {
        elapsed = 0;
        shown = -1;
    }
    // Reports whether the shown picture changed. While playing, the clock moves by seconds times
    // speed, and the picture is floor(elapsed / 0.1). The 1e-9 keeps an exact boundary on the
    // right side: 0.3 / 0.1 evaluates to 2.9999999999999996, and without the term it would floor
    // to 2 instead of 3.
    bool Advance(double seconds) override {
        // A rewound stream shows its first picture even while it does not play.
        if (!playing) {
            if (shown != -1) return false;
            shown = 0;
            return true;
        }
        elapsed += seconds * speed;
        int32_t next = int32_t(std::floor(elapsed / 0.1 + 1e-9));
        // Past the last picture, a looping stream wraps its clock modulo the stream length; with 4
        // pictures, an elapsed time of 0.4 wraps to about 0 and shows picture 0. A non-looping
        // stream instead holds the last picture and stops playing.
        if (next >= int32_t(frames)) {
            if (looping) {
                elapsed = std::fmod(elapsed, 0.1 * frames);
                next = int32_t(std::floor(elapsed / 0.1 + 1e-9));
            } else {
                next = int32_t(frames) - 1;
                playing = false;
            }
        }
        const bool changed = next != shown;
        shown = next;
        return changed;
    }
    int32_t GetShownFrame() override { return shown; }
    double GetElapsedTime() override { return elapsed; }
    double GetFrameDuration() override { return 0.1; }

    uint32_t frames = 4;
    bool loaded = false, looping = false, mask = false, playing = false;
    float speed = 1.0f;
    int speedChanges = 0, unloads = 0;
    Point frameSize{};
    double elapsed = 0;
    int32_t shown = -1;
    std::vector<int> requests;
};

// Set by the open hook so tests can reach the double that LoadGraphics creates internally; each
// new open replaces both values.
FakePlayback* lastPlayback = nullptr;
std::string lastFilename;

class VideoAnimations : public Fixtures::SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
        // The services must return a non-null manager before LoadGraphics runs, since the hook
        // receives the manager by reference.
        SetGameServices(&withManager);
        VideoPlaybackHooks hooks;
        hooks.open = [](ResourceManager&, const String& name) -> std::unique_ptr<IVideoPlayback> {
            lastFilename = name;
            auto playback = std::make_unique<FakePlayback>();
            lastPlayback = playback.get();
            return playback;
        };
        SetVideoPlaybackHooks(hooks);
    }
    // Clearing the hooks keeps later tests from opening this double.
    void TearDown() override {
        SetVideoPlaybackHooks({});
        SceneTreeTest::TearDown();
    }
    // Builds a one-frame animation with a size and a source image, then loads it. The stream is
    // expected to take over the frame: the size is passed to it and the image file is cleared.
    std::unique_ptr<VideoAnimation> Loaded(int onEnd, float speed = 1.0f) {
        auto video = std::make_unique<VideoAnimation>();
        video->VideoFilename = "videos/intro.zylv";
        video->OnEnd = onEnd;
        video->AnimationSpeed = speed;
        video->Frames.resize(1);
        video->Frames[0].Size = {320, 200};
        video->Frames[0].SourceImageFile = "placeholder.png";
        video->LoadGraphics(Resource::LevelNormal, 2);
        return video;
    }

    // Any non-null manager: the double never touches it.
    class : public Fixtures::SceneGameServices {
    public:
        ResourceManager* GetResourceManager() const override { return reinterpret_cast<ResourceManager*>(0x10); }
    } withManager;
};

TEST_F(VideoAnimations, LoadingHandsTheSettingsToTheStream) {
    // FrameCount comes from the stream (4), not from the single Frames entry, and every index up
    // to 3 resolves to Frames[0].
    auto video = Loaded(OnEndAnim::Loop, 2.0f);
    FakePlayback& stream = *lastPlayback;
    EXPECT_EQ(lastFilename, "videos/intro.zylv");
    EXPECT_EQ(stream.requests, std::vector<int>{Resource::LevelSynchronous});
    EXPECT_TRUE(stream.looping);
    EXPECT_EQ(stream.speed, 2.0f);
    EXPECT_TRUE(stream.mask);
    EXPECT_TRUE(stream.playing);
    EXPECT_EQ(stream.frameSize, (Point{320, 200}));
    EXPECT_TRUE(video->Frames[0].SourceImageFile.empty());
    EXPECT_EQ(video->FrameCount(), 4u);
    EXPECT_EQ(video->GetFrame(3), &video->Frames[0]);
    EXPECT_EQ(video->GetTypeTag(), 1u);

    // Speed 1 is not passed on; a stopped animation does not start the stream.
    auto still = std::make_unique<VideoAnimation>();
    still->AnimationSpeed = 1.0f;
    still->Started = false;
    still->Frames.resize(1);
    still->LoadGraphics(Resource::LevelNormal, 1);
    EXPECT_EQ(lastPlayback->speedChanges, 0);
    EXPECT_FALSE(lastPlayback->playing);
    EXPECT_FALSE(lastPlayback->mask);
}

TEST_F(VideoAnimations, StepsAndEnds) {
    struct Case {
        int onEnd;
        std::vector<bool> ended;
        bool startedAfter;
    };
    // Five steps of 0.1 s over four pictures.
    const Case cases[] = {
        {OnEndAnim::Loop, {0, 0, 0, 1, 0}, true},
        {OnEndAnim::Stop, {0, 0, 0, 1, 1}, false},
        // Back to the start shows frame 0 once more, then ends.
        {OnEndAnim::BackToStart, {0, 0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        auto video = Loaded(c.onEnd);
        video->Restart();
        std::vector<bool> ended;
        for (int step = 0; step < 5; ++step) {
            video->Update(0.1000001);
            ended.push_back(video->AnimationEnded);
        }
        EXPECT_EQ(ended, c.ended) << c.onEnd;
        EXPECT_EQ(video->Started, c.startedAfter) << c.onEnd;
    }
    auto video = Loaded(OnEndAnim::Loop);
    video->Restart();
    // 0.25 s at 0.1 s per picture gives a progress of 2.5 pictures, so progress is the stream
    // clock divided by the frame duration.
    video->Update(0.25);
    EXPECT_NEAR(video->AnimationProgress, 2.5f, 1e-4f);
    video->Stop();
    EXPECT_FALSE(lastPlayback->playing);
    // After Stop, Update reports no change.
    EXPECT_FALSE(video->Update(0.1));
    video->Play(); // a stopped video starts over
    EXPECT_EQ(lastPlayback->elapsed, 0.0);
    EXPECT_TRUE(lastPlayback->playing);
    // A started one with a position (as a record leaves it) seeks there and plays on.
    lastPlayback->playing = false;
    video->AnimationProgress = 2.5f;
    video->Play();
    EXPECT_NEAR(lastPlayback->elapsed, 0.25, 1e-6);
    EXPECT_TRUE(lastPlayback->playing);
}

TEST_F(VideoAnimations, ASpeedOfZeroOrLessIsRefusedAndTheSpeedStays) {
    auto video = Loaded(OnEndAnim::Loop, 2.0f);
    FakePlayback& stream = *lastPlayback;
    Testing::LogCapture log;
    // Zero, a negative value and NaN are all refused, and both the animation and the stream keep
    // the last accepted speed, 3. The later value 0.5 is accepted again, which shows that a
    // refusal does not block later changes.
    const struct {
        float speed, kept;
        bool refused;
    } cases[] = {
        {3.0f, 3.0f, false},
        {0.0f, 3.0f, true},
        {-1.0f, 3.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), 3.0f, true},
        {0.5f, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        log.Clear();
        video->SetSpeed(c.speed);
        EXPECT_EQ(video->AnimationSpeed, c.kept);
        EXPECT_EQ(stream.speed, c.kept);
        // The expected log line is formatted with %g, the same way the speed appears in the
        // message.
        EXPECT_EQ(log.Contains(FormatPrintf("Refused video speed %g: it must be above 0", double(c.speed))),
                  c.refused);
    }
}

// With no stream, Restart leaves Started false, FrameCount is 0 despite the one Frames entry, and
// both UnloadGraphics and Update do nothing.
TEST_F(VideoAnimations, WithoutALoadedVideoNothingHappens) {
    VideoAnimation video;
    video.Frames.resize(1);
    video.Started = false;
    video.Restart();
    EXPECT_FALSE(video.Started);
    EXPECT_EQ(video.FrameCount(), 0u);
    video.UnloadGraphics();
    EXPECT_FALSE(video.Update(1.0));

    auto loaded = Loaded(OnEndAnim::Loop);
    FakePlayback* stream = lastPlayback;
    loaded->UnloadGraphics();
    EXPECT_EQ(stream->unloads, 1);
    // A second unload does not reach the stream again, so the unload count stays at 1.
    loaded->UnloadGraphics();
    EXPECT_EQ(stream->unloads, 1);
}

TEST_F(VideoAnimations, RecordReadsTheFileNameAndWritesTheBaseOnly) {
    auto video = Loaded(OnEndAnim::Stop);
    Serializer writer;
    writer.BeginWrite();
    // The written record keeps only the base animation fields; neither the file name nor the
    // reverse flag is written, and it starts with type 1.
    writer.WriteAnimationRecord(*video);
    const std::string text(writer.GetOutput());
    writer.Close();
    EXPECT_EQ(text.find("VideoFilename"), std::string::npos);
    EXPECT_EQ(text.find("Reverse"), std::string::npos);
    EXPECT_EQ(text.rfind("<Animation><Type>1</>", 0), 0u) << text;

    Serializer reader;
    reader.BeginReadText("<e><Animation><Type>1</><Started>false</><VideoFilename><![CDATA[v.zylv]]></></></e>",
                         SaveTrust::Definition);
    // The reader takes the base pointer; the cast after reading relies on the entry still being a
    // VideoAnimation, whose type tag is the 1 given in the record.
    std::unique_ptr<Animation> entry = std::move(video);
    reader.ReadAnimationRecord(entry);
    auto* read = static_cast<VideoAnimation*>(entry.get());
    EXPECT_EQ(read->VideoFilename, "v.zylv");
    // Read over a loaded video, a stopped record stops the stream.
    EXPECT_FALSE(read->Started);
    EXPECT_FALSE(lastPlayback->playing);
}

} // namespace
} // namespace ZYL

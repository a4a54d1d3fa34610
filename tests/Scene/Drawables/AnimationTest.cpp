// Frame animations through their end behaviours, the animation list's switching and end bits,
// loading state, the save records of both, and resource names in records that would lead out of
// the game's data.
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "Engine/Scene/Drawables/Label.h"
#include "Engine/Scene/Drawables/VideoAnimation.h"
#include "Engine/Scene/Model/Serializer.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZYL {
namespace {

std::unique_ptr<FrameAnimation> MakeFrames(const char* name, int frames, float speed, int onEnd) {
    auto animation = std::make_unique<FrameAnimation>();
    animation->Name = InternString(name);
    animation->AnimationSpeed = speed;
    animation->OnEnd = onEnd;
    animation->Frames.resize(frames);
    for (Frame& frame : animation->Frames)
        frame.Size = {10.0f, 20.0f};
    return animation;
}

uint32_t ShownIndex(FrameAnimation& animation) {
    return static_cast<uint32_t>(animation.CurrentFrame() - animation.Frames.data());
}

class Drawables : public Fixtures::SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
    }
};

TEST_F(Drawables, FrameAnimationEndBehaviours) {
    // Four frames at 10 frames a second stepped by 0.1 s: the frame shown after each step and
    // whether the step reached the end.
    struct Case {
        int onEnd;
        std::vector<uint32_t> shown;
        std::vector<bool> ended;
        bool startedAfter;
    };
    const Case cases[] = {
        {OnEndAnim::Loop, {1, 2, 3, 0, 1, 2, 3, 0}, {0, 0, 0, 1, 0, 0, 0, 1}, true},
        // A stopped animation is not updated, so its end stays reported.
        {OnEndAnim::Stop, {1, 2, 3, 3, 3, 3, 3, 3}, {0, 0, 0, 1, 1, 1, 1, 1}, false},
        {OnEndAnim::BackToStart, {1, 2, 3, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 1, 1}, false},
        {OnEndAnim::Reverse, {1, 2, 3, 3, 2, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        auto animation = MakeFrames("a", 4, 10.0f, c.onEnd);
        for (size_t step = 0; step < c.shown.size(); ++step) {
            // Steps of exactly 0.1 s in binary would drift; 0.1 + a little keeps every index clear.
            const bool changed = animation->Update(0.1000001);
            EXPECT_EQ(changed, step < 4 || c.startedAfter) << c.onEnd << " step " << step;
            EXPECT_EQ(ShownIndex(*animation), c.shown[step]) << c.onEnd << " step " << step;
            EXPECT_EQ(animation->AnimationEnded, c.ended[step]) << c.onEnd << " step " << step;
        }
        EXPECT_EQ(animation->Started, c.startedAfter) << c.onEnd;
    }
}

TEST_F(Drawables, FrameAnimationProgressEdges) {
    auto animation = MakeFrames("a", 4, 10.0f, OnEndAnim::Loop);
    animation->Update(0.25);
    EXPECT_EQ(ShownIndex(*animation), 2u);
    EXPECT_FLOAT_EQ(animation->AnimationProgress, 2.5f);

    auto stopping = MakeFrames("s", 4, 10.0f, OnEndAnim::Stop);
    stopping->Update(1.0);
    EXPECT_FLOAT_EQ(stopping->AnimationProgress, 3.0f);

    // One frame never ends and keeps progress 0.
    auto single = MakeFrames("one", 1, 10.0f, OnEndAnim::Loop);
    single->AnimationProgress = 0.5f;
    EXPECT_FALSE(single->Update(5.0));
    EXPECT_EQ(single->AnimationProgress, 0.0f);
    EXPECT_FALSE(single->AnimationEnded);

    // A progress that is no number shows the first frame rather than an arbitrary one.
    for (float bad : {NAN, INFINITY, -INFINITY, 1e30f}) {
        animation->AnimationProgress = bad;
        EXPECT_EQ(ShownIndex(*animation), 0u) << bad;
    }

    // Play restarts only a stopped animation; Restart clears the reversed direction.
    animation->AnimationProgress = 1.5f;
    animation->Reverse = true;
    animation->Play();
    EXPECT_EQ(animation->AnimationProgress, 1.5f);
    animation->Stop();
    animation->Play();
    EXPECT_EQ(animation->AnimationProgress, 0.0f);
    EXPECT_TRUE(animation->Started);
    EXPECT_FALSE(animation->Reverse);
}

TEST_F(Drawables, ListSwitchesAtTheEndAndReportsEveryCycle) {
    AnimationList list;
    list.AddAnimation(MakeFrames("a", 2, 10.0f, OnEndAnim::GoToNextAnimation));
    list.AddAnimation(MakeFrames("b", 2, 10.0f, OnEndAnim::GoToNextAnimation));
    list.AddAnimation(MakeFrames("c", 2, 10.0f, OnEndAnim::GoToPrevAnimation));
    list.SetCurrentAnimation("a");
    std::vector<std::string> current;
    std::vector<uint32_t> bits;
    for (int step = 0; step < 12; ++step) {
        bits.push_back(list.Update(nullptr, 0.1000001));
        current.push_back(list.GetCurrentAnimationName());
    }
    // a -> b -> c -> (prev) b -> c -> b ...; each end is reported once, in the step it happens.
    EXPECT_EQ(current, (std::vector<std::string>{"a", "b", "b", "c", "c", "b", "b", "c", "c", "b", "b", "c"}));
    EXPECT_EQ(bits, (std::vector<uint32_t>{1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3}));

    // Wrapping forward from the last animation to the first.
    AnimationList wrap;
    wrap.AddAnimation(MakeFrames("x", 2, 10.0f, OnEndAnim::Loop));
    wrap.AddAnimation(MakeFrames("y", 2, 10.0f, OnEndAnim::GoToNextAnimation));
    wrap.SetCurrentAnimation("y");
    wrap.Update(nullptr, 0.25);
    EXPECT_STREQ(wrap.GetCurrentAnimationName(), "x");

    // A single frame never reports an end.
    AnimationList single;
    single.AddAnimation(MakeFrames("one", 1, 10.0f, OnEndAnim::Loop));
    single.SetCurrentAnimation("one");
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(single.Update(nullptr, 1.0), 0u);
    EXPECT_EQ(AnimationList().Update(nullptr, 1.0), 0u);
}

TEST_F(Drawables, SelectionByNameWarnsForUnknownNames) {
    AnimationList list;
    list.AddAnimation(MakeFrames("idle", 2, 1.0f, OnEndAnim::Loop));
    list.AddAnimation(MakeFrames("walk", 2, 1.0f, OnEndAnim::Loop));
    list.SetCurrentAnimation("walk");
    EXPECT_EQ(list.GetCurrentAnimationIndex(), 1);
    list.SetCurrentAnimation("run");
    EXPECT_EQ(list.GetCurrentAnimationIndex(), 1);
    EXPECT_TRUE(Warned("No animation named `run`"));
    list.SetCurrentAnimation(nullptr);
    EXPECT_EQ(list.GetCurrentAnimation(), nullptr);
    EXPECT_TRUE(list.IsCurrentAnimationEnded());

    // Frame numbers from scripts are checked.
    Rect bounds;
    EXPECT_TRUE(list.GetFrameBounds("idle", 1, bounds));
    EXPECT_EQ(bounds, (Rect{0.0f, 0.0f, 10.0f, 20.0f}));
    for (int32_t bad : {-1, 2, 1 << 30})
        EXPECT_FALSE(list.SetFrameTranslation("idle", bad, {1.0f, 1.0f})) << bad;
}

TEST_F(Drawables, LoadingStateWithoutImages) {
    AnimationList empty;
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_TRUE(empty.AllLoaded);

    AnimationList list;
    Animation* named = list.AddAnimation(MakeFrames("a", 2, 1.0f, OnEndAnim::Loop));
    named->Frames[0].SourceImageFile = "images/a.png";
    named->Frames[0].Size = {3.0f, 5.0f};
    // No manager: the named image cannot even be fetched, so the frame is not loaded; the frame
    // without a file has nothing to wait for and costs nothing.
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_EQ(list.BytesToLoad(), 3u * 5u * 4u);
    named->Frames[0].SourceImageFile.clear();
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.BytesToLoad(), 0u);
}

TEST_F(Drawables, RecordsRoundTrip) {
    auto list = GraphicFactory("AnimationList");
    ASSERT_NE(list, nullptr);
    auto* animations = static_cast<AnimationList*>(list.get());
    auto walk = MakeFrames("walk", 2, 12.5f, OnEndAnim::Reverse);
    walk->Reverse = true;
    walk->AnimationProgress = 1.5f;
    walk->Frames[1].Transformation.Translation = {4.0f, -2.0f};
    walk->Frames[1].Transformation.Scale = {2.0f, 0.5f};
    animations->AddAnimation(std::move(walk));
    animations->AddAnimation(MakeFrames("idle", 1, 0.0f, OnEndAnim::Stop));
    animations->SetCurrentAnimation("idle");
    animations->Picking = 1;

    Serializer writer;
    writer.BeginWrite();
    writer.WriteGraphicRecord(list.get());
    const std::string text(writer.GetOutput());
    EXPECT_NE(text.find("<Animation><Type>0</><Name><![CDATA[walk]]></><Started>true</>"
                        "<AnimationProgress>1.5</><AnimationSpeed>12.5</><OnEnd>3</>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<CurrentAnimation>1</>"), std::string::npos) << text;
    writer.Close();

    Serializer reader;
    reader.BeginReadText("<e>" + text + "</e>", SaveTrust::Definition);
    std::unique_ptr<Graphic> back;
    reader.ReadGraphicRecord(back);
    auto* read = dynamic_cast<AnimationList*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Picking, 1);
    ASSERT_EQ(read->GetAnimationCount(), 2);
    auto* readWalk = static_cast<FrameAnimation*>(read->FindAnimation("walk"));
    EXPECT_TRUE(readWalk->Reverse);
    EXPECT_EQ(readWalk->OnEnd, OnEndAnim::Reverse);
    EXPECT_EQ(readWalk->AnimationSpeed, 12.5f);
    EXPECT_EQ(readWalk->Frames[1].Transformation, (Transformation{{4.0f, -2.0f}, 0.0f, {2.0f, 0.5f}, {0.0f, 0.0f}}));
    EXPECT_STREQ(read->GetCurrentAnimationName(), "idle");

    // A saved index past the end reads as none.
    Serializer past;
    past.BeginReadText("<e><graphic type=\"AnimationList\"><CurrentAnimation>7</></></e>", SaveTrust::Definition);
    std::unique_ptr<Graphic> pastList;
    past.ReadGraphicRecord(pastList);
    EXPECT_EQ(static_cast<AnimationList*>(pastList.get())->GetCurrentAnimationIndex(), -1);
}

// A player's file names the files of frames, videos and fonts. A name that would lead out of the
// game's data is refused with a warning naming the file being read, and the field keeps its value;
// a leading "/" names the data root.
TEST_F(Drawables, ResourceNamesThatLeaveTheDataAreRefused) {
    const std::string file = "/saves/0/scene-Hall-save.xml";
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"../../outside.png", true},
        {"images/../../outside.png", true},
        {"/../outside.png", true},
        {"/images/sign.png", false},
        {"images\\..\\..\\outside.png", true},
        {"images/../sign.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string cdata = "<![CDATA[" + name + "]]>";
        auto warned = [&](const char* field) {
            return Warned("Field `" + std::string(field) + "` of {" + file + "} names `" + name +
                          "`, which ");
        };
        ClearWarnings();

        Serializer frames;
        const std::string frameRecord = "<e><Animation><Type>0</><Frames><elements count=\"1\"><e><Frame>"
                                        "<SourceImageFile>" +
                                        cdata + "</></></></></></></e>";
        ASSERT_TRUE(frames.BeginReadText(frameRecord, SaveTrust::PlayerFile, file.c_str()));
        std::unique_ptr<Animation> frameAnimation;
        frames.ReadAnimationRecord(frameAnimation);
        ASSERT_NE(frameAnimation, nullptr);
        ASSERT_EQ(frameAnimation->Frames.size(), 1u);
        EXPECT_EQ(frameAnimation->Frames[0].SourceImageFile, c.refused ? "" : name);
        EXPECT_EQ(warned("SourceImageFile"), c.refused);

        Serializer videos;
        ASSERT_TRUE(videos.BeginReadText("<e><Animation><Type>1</><VideoFilename>" + cdata + "</></></e>",
                                         SaveTrust::PlayerFile, file.c_str()));
        std::unique_ptr<Animation> videoAnimation;
        videos.ReadAnimationRecord(videoAnimation);
        auto* video = dynamic_cast<VideoAnimation*>(videoAnimation.get());
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->VideoFilename, c.refused ? "" : name);
        EXPECT_EQ(warned("VideoFilename"), c.refused);

        Serializer labels;
        ASSERT_TRUE(labels.BeginReadText("<e><graphic type=\"Label\"><Text><![CDATA[1Hi]]></><Font>" + cdata +
                                             "</></></e>",
                                         SaveTrust::PlayerFile, file.c_str()));
        std::unique_ptr<Graphic> label;
        labels.ReadGraphicRecord(label);
        ASSERT_NE(dynamic_cast<Label*>(label.get()), nullptr);
        EXPECT_STREQ(static_cast<Label*>(label.get())->Font, c.refused ? "" : c.name);
        EXPECT_EQ(warned("Font"), c.refused);
    }
}

TEST_F(Drawables, EveryKindIsMadeByName) {
    for (const char* name : {"AnimationList", "Label", "ParticleSystem"}) {
        auto graphic = GraphicFactory(name);
        ASSERT_NE(graphic, nullptr) << name;
        EXPECT_STREQ(graphic->GetTypeName(), name);
        EXPECT_EQ(graphic->Picking, 2);
    }
    EXPECT_EQ(GraphicFactory("label"), nullptr);
    EXPECT_EQ(MakeAnimationOfKind(ANIMATION_FRAME)->GetTypeTag(), 0u);
    EXPECT_EQ(MakeAnimationOfKind(ANIMATION_VIDEO)->GetTypeTag(), 1u);
    EXPECT_EQ(MakeAnimationOfKind(7)->GetAnimationType(), ANIMATION_FRAME);
    EXPECT_NE(MakeParticleList(), nullptr);
}

} // namespace
} // namespace ZYL

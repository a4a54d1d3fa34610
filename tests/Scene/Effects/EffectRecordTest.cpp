// The save record of every kind through the Serializer: the elements, their order and the
// factory's values in a fresh record, every field surviving a write and a read, and absent
// elements keeping the factory's values.
#include "EffectTestSupport.h"

#include "Engine/Scene/Model/Serializer.h"

#include <functional>
#include <memory>

namespace ZYL::Fixtures {
namespace {

// Writes effect save records with the Serializer and reads them back. The tests check the exact
// default text of every kind, a full round trip with every field changed, that elements missing
// from a record keep the factory's values, and that a SlideTo saved mid-run goes on with a new
// owner. Written and ReadBack each open and close their own Serializer for a single record, and
// ReadBack wraps the record in an outer element before reading it. Elements splits a record at its
// short closing tags so the fields can be compared one by one. Defaults and Changes use the same
// type names.
std::string Written(const Effect* effect) {
    Serializer serializer;
    serializer.BeginWrite();
    serializer.WriteEffectRecord(effect);
    // The output is copied into an owned string because the serializer is destroyed on return.
    std::string text(serializer.GetOutput());
    serializer.Close();
    return text;
}

std::unique_ptr<Effect> ReadBack(const std::string& record) {
    Serializer serializer;
    // The record is read as an element inside an outer element, under Definition trust.
    serializer.BeginReadText("<e>" + record + "</e>", SaveTrust::Definition);
    std::unique_ptr<Effect> effect;
    // The pointer stays null if no effect is read, which is why the callers check it.
    serializer.ReadEffectRecord(effect);
    serializer.Close();
    return effect;
}

// The record's elements, split at their closing tags.
std::vector<std::string> Elements(const std::string& record) {
    std::vector<std::string> parts;
    // For example "<effect type=\"Fog\"><Speed>1</>...</>" loses its final "</>". The first '>'
    // then ends the effect's own tag, since the type name holds no '>'.
    const std::string body = record.substr(0, record.size() - 3); // without the effect's own end
    size_t from = body.find('>') + 1;                             // past the opening `effect` tag
    // Each part runs from just after the previous "</>" to the next one, so it has the form
    // "<Speed>1" with no closing tag.
    for (size_t end; (end = body.find("</>", from)) != std::string::npos; from = end + 3)
        parts.push_back(body.substr(from, end - from));
    return parts;
}

// Every kind writes these four elements first, ahead of its own fields.
const std::string Base = "<Name><![CDATA[]]></><Started>false</><Paused>false</><Time>-1</>";

struct DefaultRecord {
    const char* type;
    std::string body;
};

const DefaultRecord Defaults[] = {
    {"Waver", "<StartValue>0</><EndValue>0</><InTime>0</><SlowdownSpeed>0</><WavableProperty>2</>"
              "<WaveFunction>0</><Speed>1</>"},
    {"Waver2",
     "<StartValue>0;0;0;0</><EndValue>0;0;0;0</><InTime>0</><SlowdownSpeed>0</><WavableProperty>0</>"
     "<WaveFunction>0</><Speed>1</>"},
    {"Interpolator", "<StartValue>0</><EndValue>0</><InTime>0</><AtEnd>0</><WavableProperty>2</>"
                     "<InterpolationFunction>0</>"},
    {"Interpolator2", "<StartValue>0;0;0;0</><EndValue>0;0;0;0</><InTime>0</><AtEnd>0</><WavableProperty>0</>"
                      "<InterpolationFunction>0</>"},
    {"SoundFade", "<StartValue>1</><EndValue>0</><InTime>1</><SoundName><![CDATA[]]></><AtEnd>0</>"
                  "<InterpolationFunction>0</>"},
    {"Fog", "<Speed>1</><Vertical>false</><StartOffset>0</><Offset>0</>"},
    {"Shake", "<HorizontalOffset>0</><HorizontalTime>0</><VerticalOffset>0</><VerticalTime>0</>"
              "<SlowdownSpeed>0</><RestoreOld>true</><Speed>1</><OriginalPosition>0;0</>"},
    {"SlideTo", "<Destination>0;0</><InTime>0</><InterpolationFunction>0</><StartPos>0;0</>"},
    {"ZoomTo", "<Center>0;0</><InTime>0</><ZoomFactor>0</><InterpolationFunction>0</><StartPos>0;0</>"
               "<StartScale>0;0</>"},
    {"RotatedAround", "<RotationDirection>0</><Pivot>0;0</><StopAngle>0</><InTime>0</><Acceleration>0</>"
                      "<StopOnChangeDirection>true</><GoToSpeed>0</><StartPos>0;0</><StartDistance>0</>"
                      "<AngularSpeed>0</><CurrentAngle>0</><Flags>0</>"},
    {"Flicker", "<StartValue>0</><EndValue>0</><Speed>1</><SlowdownSpeed>0</><FlickeredProperty>7</>"},
};

TEST_F(EffectTest, AFreshRecordHoldsEveryElementInOrderWithTheFactorysValues) {
    for (const DefaultRecord& row : Defaults) {
        std::unique_ptr<Effect> effect = EffectFactory(row.type);
        EXPECT_EQ(Written(effect.get()),
                  std::string("<effect type=\"") + row.type + "\">" + Base + row.body + "</>");
    }
}

// Sets every field of the kind to a value other than the factory's.
std::function<void(Effect&)> Changes(const std::string& type) {
    // Any name not tested below falls through to the Flicker changes at the end.
    if (type == "Waver")
        return [](Effect& e) {
            auto& w = static_cast<Waver&>(e);
            w.StartValue = 0.5, w.EndValue = 1.5, w.InTime = 2, w.SlowdownSpeed = 0.25, w.WavableProperty = 7,
            w.WaveFunction = 1, w.Speed = 0.75;
        };
    if (type == "Waver2")
        return [](Effect& e) {
            auto& w = static_cast<Waver2&>(e);
            w.StartValue = {0.5f, 1, 2, 3}, w.EndValue = {4, 5, 6, 7.25f}, w.InTime = 2,
            w.SlowdownSpeed = 0.25, w.WavableProperty = 2, w.WaveFunction = 1, w.Speed = 0.75;
        };
    if (type == "Interpolator")
        return [](Effect& e) {
            auto& i = static_cast<Interpolator&>(e);
            // The small end value checks that a number written as text reads back exactly.
            i.StartValue = -3, i.EndValue = 1e-7, i.InTime = 2, i.AtEnd = 3, i.WavableProperty = 13,
            i.InterpolationFunction = 7;
        };
    if (type == "Interpolator2")
        return [](Effect& e) {
            auto& i = static_cast<Interpolator2&>(e);
            i.StartValue = {0.5f, 1, 2, 3}, i.EndValue = {4, 5, 6, 7}, i.InTime = 2, i.AtEnd = 1,
            i.WavableProperty = 1, i.InterpolationFunction = 4;
        };
    if (type == "SoundFade")
        return [](Effect& e) {
            auto& s = static_cast<SoundFade&>(e);
            // The sound name contains the CDATA closing sequence, and the round trip must still
            // reproduce it unchanged.
            s.StartValue = -1, s.EndValue = 0.5, s.InTime = 3, s.SoundName = "rain]]>drops", s.AtEnd = 2,
            s.InterpolationFunction = 5;
        };
    if (type == "Fog")
        return [](Effect& e) {
            auto& f = static_cast<Fog&>(e);
            f.Speed = -2, f.Vertical = true, f.StartOffset = 3, f.Offset = 4.5;
        };
    if (type == "Shake")
        return [](Effect& e) {
            auto& s = static_cast<Shake&>(e);
            s.HorizontalOffset = 1, s.HorizontalTime = 2, s.VerticalOffset = 3, s.VerticalTime = 4,
            s.SlowdownSpeed = 5, s.RestoreOld = false, s.Speed = 0.5, s.OriginalPosition = {6, 7};
        };
    if (type == "SlideTo")
        return [](Effect& e) {
            auto& s = static_cast<SlideTo&>(e);
            s.Destination = {1, 2}, s.InTime = 3, s.InterpolationFunction = 6, s.StartPos = {4, 5};
        };
    if (type == "ZoomTo")
        return [](Effect& e) {
            auto& z = static_cast<ZoomTo&>(e);
            z.Center = {1, 2}, z.InTime = 3, z.ZoomFactor = 2.5, z.InterpolationFunction = 2,
            z.StartPos = {4, 5}, z.StartScale = {0.5f, 0.25f};
        };
    if (type == "RotatedAround")
        return [](Effect& e) {
            auto& r = static_cast<RotatedAround&>(e);
            r.RotationDirection = 3, r.Pivot = {1, 2}, r.StopAngle = 1.5, r.InTime = 3, r.Acceleration = -0.5,
            r.StopOnChangeDirection = false, r.GoToSpeed = 4, r.StartPos = {5, 6}, r.StartDistance = 7.5f,
            r.AngularSpeed = 0.125f, r.CurrentAngle = 0.75f, r.Flags = 3;
        };
    // Only Flicker is left by this point in the Defaults list, so the cast matches.
    return [](Effect& e) {
        auto& f = static_cast<Flicker&>(e);
        f.StartValue = 0.5, f.EndValue = 1.5, f.Speed = 3, f.SlowdownSpeed = 0.25, f.FlickeredProperty = 9;
    };
}

TEST_F(EffectTest, EveryFieldOfEveryKindSurvivesAWriteAndARead) {
    for (const DefaultRecord& row : Defaults) {
        std::unique_ptr<Effect> effect = EffectFactory(row.type);
        // The fresh record, split into elements, is the baseline each changed field is compared
        // against.
        const std::vector<std::string> fresh = Elements(Written(effect.get()));
        effect->Name = InternString("saved");
        effect->Started = true;
        effect->Paused = true;
        // The shared Name, Started, Paused and Time fields are changed too, so the common header
        // is covered as well.
        effect->Time = 1.25;
        Changes(row.type)(*effect);
        const std::string record = Written(effect.get());
        const std::vector<std::string> changed = Elements(record);
        ASSERT_EQ(changed.size(), fresh.size()) << row.type;
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_NE(changed[i], fresh[i]) << row.type << ": every field is changed for the round trip";

        std::unique_ptr<Effect> read = ReadBack(record);
        ASSERT_NE(read, nullptr) << row.type;
        EXPECT_STREQ(read->GetTypeName(), row.type);
        EXPECT_EQ(read->Name, InternString("saved")) << "the name is interned";
        // Writing the read effect again must give back the same text, byte for byte.
        EXPECT_EQ(Written(read.get()), record) << row.type;
    }
    EXPECT_TRUE(Fatals().empty());
}

TEST_F(EffectTest, AbsentElementsKeepTheFactorysValues) {
    std::unique_ptr<Effect> effect =
        ReadBack("<effect type=\"Shake\"><Name><![CDATA[quake]]></><Speed>0.5</><Flags>9</></>");
    ASSERT_NE(effect, nullptr);
    auto& shake = static_cast<Shake&>(*effect);
    EXPECT_STREQ(shake.Name, "quake");
    EXPECT_EQ(shake.Speed, 0.5);
    EXPECT_TRUE(shake.RestoreOld);
    EXPECT_FALSE(shake.Started);
    EXPECT_EQ(shake.Time, -1.0);
    // Fields left out keep the factory's values, including Started and Time.
    EXPECT_EQ(shake.HorizontalTime, 0.0);
}

TEST_F(EffectTest, ASavedRunningEffectGoesOnWithItsObject) {
    auto* slide = Add<SlideTo>("SlideTo", "glide");
    slide->Destination = {100.0f, 0.0f};
    slide->InTime = 1.0;
    box.StartEffect("glide");
    Tick(0.5);
    // The effect has run for 0.75 s of its 1 s when it is saved.
    Tick(0.25);
    const std::string record = Written(slide);

    Object copy;
    copy.SetName("copy");
    // Records each EffectEnd the copy receives, for TakeRuns below.
    Handle(&copy, "EffectEnd");
    Serializer serializer;
    serializer.BeginReadText("<e>" + record + "</e>", SaveTrust::Definition);
    std::unique_ptr<Effect> read;
    serializer.ReadEffectRecord(read);
    serializer.Close();
    // The record carries no owner, so one is set here before ticking.
    read->Owner = &copy; // as the object's reader sets it
    read->Tick(0.25);
    EXPECT_EQ(copy.GetPosition(), (Point{75.0f, 0.0f})) << "from the saved start position and time";
    read->Tick(0.25);
    // The end raised by the last tick reaches the handler only when the copy updates, and it
    // carries the effect's name as a string.
    copy.Update(0.0);
    EXPECT_EQ(TakeRuns(), (std::vector<std::string>{"copy EffectEnd(string glide)"}));
}

} // namespace
} // namespace ZYL::Fixtures

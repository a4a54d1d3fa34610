// Emission, ageing, fading and the records of the particle system, on real scenes and objects
// with the engine's seeded random numbers.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Scene/Drawables/DrawableKinds.h"
#include "Engine/Scene/Drawables/ParticleSystem.h"
#include "Engine/Scene/Model/Serializer.h"
#include "fixtures/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ZYL {
namespace {

// The fixture places the object "fountain" (200 × 100 at (30, 40)) in the scene "Hall". It gives
// the object a particle system in slot 1, holding one type "spark" with a single 4 × 4 frame. The
// running emitter "jet" sends sparks into the scene, with birth positions from the object's shape.
class Particles : public Fixtures::SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        RegisterDrawableKinds();
        scene = AddSubScene(Root(), "Hall");
        source = AddObject(scene, "fountain");
        source->SetSize(200.0f, 100.0f);
        source->SetPosition(30.0f, 40.0f);
        auto graphic = std::make_unique<ParticleSystem>();
        system = graphic.get();
        source->SetGraphic(1, std::move(graphic));
        auto type = std::make_unique<ParticleType>();
        type->Name = InternString("spark");
        type->Animation->Frames.resize(1);
        type->Animation->Frames[0].Size = {4.0f, 4.0f};
        spark = type.get();
        system->Types.push_back(std::move(type));
        ParticleEmitter emitter;
        emitter.Name = InternString("jet");
        emitter.Type = GUDPointer(source, InternString("spark"), InternString("ParticleType"));
        emitter.Target = scene;
        emitter.ShapeSourceObject = source;
        emitter.Running = true;
        system->Emitters.push_back(emitter);
        // jet points into the Emitters vector. It stays valid only while no emitter is added after
        // it.
        jet = &system->Emitters.back();
    }
    void TearDown() override {
        // The scaled-rate area is reset to its default so that a change to it does not carry into
        // the next test.
        cvScaledPPSArea.Set(cvScaledPPSArea.GetDefault());
        SceneTreeTest::TearDown();
    }
    LiveParticleList& List() { return *LiveParticlesOf(scene); }
    // Only live slots, those with a Type, are counted. Dead slots left in place by ageing are
    // skipped.
    std::vector<float> Ages() {
        std::vector<float> ages;
        for (const Particle& particle : List().Particles)
            if (particle.Type) ages.push_back(particle.Age);
        return ages;
    }

    Scene* scene = nullptr;
    Object* source = nullptr;
    ParticleSystem* system = nullptr;
    ParticleType* spark = nullptr;
    ParticleEmitter* jet = nullptr;
};

TEST_F(Particles, EmissionRateLifeCapAndScaling) {
    struct Case {
        double pps;
        float life;
        bool scaled;
        double dt;
        size_t emitted;
    };
    // Period is 1 / pps. At 10/s over 0.25 s, 2.5 particles are due and 2 are emitted. At 100/s
    // with a life of 0.5 s, 100 are due but capped at 100 × 0.5 = 50. The scaled case runs at 20/s
    // over 1.01 s, which gives 20.
    const Case cases[] = {
        {10.0, 1.0f, false, 0.25, 2},
        {100.0, 0.5f, false, 1.0, 50}, // no more than one life's worth a step
        {100.0, 0.0f, false, 1.0, 1},  // without a life, one a step
        {10.0, 10.0f, true, 1.01, 20}, // a 200 x 100 shape doubles the rate
    };
    for (const Case& c : cases) {
        // The list and accumulator are cleared so that no case inherits particles or leftover
        // time.
        List().Clear();
        jet->Accumulator = 0.0;
        jet->Period = 1.0 / c.pps;
        jet->ScaledPPS = c.scaled;
        spark->InitialLife = c.life;
        system->Update(source, c.dt);
        EXPECT_EQ(Ages().size(), c.emitted) << c.pps << " " << c.life;
    }
    // The first case in detail: pre-aged 0 and 0.1 s, 0.05 s carried over.
    List().Clear();
    jet->Accumulator = 0.0;
    jet->Period = 0.1;
    jet->ScaledPPS = false;
    spark->InitialLife = 1.0f;
    system->Update(source, 0.25);
    const std::vector<float> ages = Ages();
    ASSERT_EQ(ages.size(), 2u);
    EXPECT_FLOAT_EQ(ages[0], 0.0f);
    EXPECT_FLOAT_EQ(ages[1], 0.1f);
    // Two periods of 0.1 s are used out of 0.25 s, leaving 0.05 s carried over to the next update.
    EXPECT_NEAR(jet->Accumulator, 0.05, 1e-12);
    // Activation starts the count afresh.
    system->Activate();
    EXPECT_EQ(jet->Accumulator, 0.0);
}

TEST_F(Particles, EmittersThatCannotEmitStoreNothingUp) {
    spark->InitialLife = 100.0f;
    jet->Period = 0.1;
    jet->Target = nullptr;
    system->Update(source, 5.0);
    // Without a target, the accumulator stays 0 instead of storing five seconds of backlog. A step
    // just over one period later yields a single particle.
    EXPECT_EQ(jet->Accumulator, 0.0);
    jet->Target = scene;
    system->Update(source, 0.1000001);
    EXPECT_EQ(Ages().size(), 1u) << "no burst once a target is set";

    // Periods that are no positive finite number emit nothing (a rate of 0 gives an infinite one).
    for (double period : {0.0, -1.0, double(INFINITY), double(NAN)}) {
        // The list is cleared so that only this period's emission is counted.
        List().Clear();
        jet->Period = period;
        system->Update(source, 1.0);
        EXPECT_TRUE(Ages().empty()) << period;
    }
    // A scaled rate over a shape without area is no rate either.
    source->SetSize(0.0f, 0.0f);
    jet->Period = 0.1;
    jet->ScaledPPS = true;
    system->Update(source, 1.0);
    EXPECT_TRUE(Ages().empty());
}

TEST_F(Particles, BirthPositionDirectionAndAgeing) {
    spark->InitialLife = 2.0f;
    // An angle of π/2 sends the velocity along x at SpeedX. Angle 0, tested at the end, points
    // along negative y.
    spark->MinAngle = spark->MaxAngle = std::numbers::pi_v<float> / 2.0f;
    spark->SpeedX = 50.0f;
    spark->InitialAcceleration = {0.0f, 10.0f};
    spark->GrowthFactor = 4.0f;
    system->EmitParticles("jet", 3);
    ASSERT_EQ(Ages().size(), 3u);
    for (const Particle& particle : List().Particles) {
        // Into a scene: inside the shape, moved by the source's position.
        EXPECT_GE(particle.X, 30.0f);
        EXPECT_LT(particle.X, 230.0f);
        EXPECT_GE(particle.Y, 40.0f);
        EXPECT_LT(particle.Y, 140.0f);
        EXPECT_FLOAT_EQ(particle.VelocityX, 50.0f);
        EXPECT_NEAR(particle.VelocityY, 0.0f, 1e-5f);
    }
    const Particle before = List().Particles[0];
    // Worked ageing over 0.5 s: the velocity gains 10 × 0.5 = 5 first, and y then moves by 5 × 0.5
    // = 2.5, while x moves 50 × 0.5 = 25. The size doubles, which matches a GrowthFactor of 4
    // applied over half a second, since 4^0.5 = 2.
    List().Update(0.5f);
    const Particle& after = List().Particles[0];
    EXPECT_FLOAT_EQ(after.Age, 0.5f);
    EXPECT_FLOAT_EQ(after.VelocityY, 5.0f);
    EXPECT_FLOAT_EQ(after.Y, before.Y + 2.5f);
    EXPECT_FLOAT_EQ(after.X, before.X + 25.0f);
    EXPECT_FLOAT_EQ(after.Size, before.Size * 2.0f);

    // Age plus step equal to the life stays alive; beyond it dies, and the slot is reused.
    List().Update(1.5f);
    // Age 0.5 + 1.5 = 2 equals the life, so all three survive. The extra 0.001 s kills them. New
    // particles then refill the dead slots without growing the vector: 3 slots, 1 still dead.
    EXPECT_EQ(Ages().size(), 3u);
    List().Update(0.001f);
    EXPECT_TRUE(Ages().empty());
    EXPECT_EQ(List().DeadCount, 3u);
    system->EmitParticles("jet", 2);
    EXPECT_EQ(List().Particles.size(), 3u);
    EXPECT_EQ(List().DeadCount, 1u);

    // Angle 0 points straight up.
    spark->MinAngle = spark->MaxAngle = 0.0f;
    // Clearing the list means slot 0 holds the new particle.
    List().Clear();
    system->EmitParticles("jet", 1);
    EXPECT_EQ(List().Particles[0].VelocityX, 0.0f);
    EXPECT_FLOAT_EQ(List().Particles[0].VelocityY, -1.0f);
}

TEST_F(Particles, FadeAndTint) {
    spark->FadeInTime = 0.5f;
    spark->StartColor = {1.0f, 0.0f, 0.0f, 1.0f};
    spark->EndColor = {0.0f, 1.0f, 0.0f, 0.0f};
    Particle particle;
    particle.Type = spark;
    particle.Life = 2.0f;
    particle.Age = 0.25f;
    // Worked fade and tint: a fade-in of 0.5 at age 0.25 gives 0.5. The tint at age / life = 0.125
    // of the way from start to end gives r = 0.875, g = 0.125 and a = 0.875. With a fade-out of 1,
    // age 1.75 of a life of 2 leaves 0.25 s, giving 0.25.
    EXPECT_FLOAT_EQ(spark->FadeOf(particle), 0.5f);
    EXPECT_EQ(spark->TintOf(particle), (Color{0.875f, 0.125f, 0.0f, 0.875f}));
    spark->FadeOutTime = 1.0f;
    particle.Age = 1.75f;
    EXPECT_FLOAT_EQ(spark->FadeOf(particle), 0.25f);
    // A particle without a life shows the end tint, not a division by zero.
    particle.Life = 0.0f;
    // With no life, the tint is EndColor.
    particle.Age = 0.0f;
    EXPECT_EQ(spark->TintOf(particle), spark->EndColor);
}

TEST_F(Particles, CommonTypeDecidesInstancing) {
    spark->InitialLife = 10.0f;
    // Three sparks of a one-frame type give a CommonType after the update.
    system->EmitParticles("jet", 3);
    List().Update(0.0f);
    EXPECT_EQ(List().CommonType, spark);
    // A second frame in the type's animation rules it out.
    spark->Animation->Frames.resize(2);
    // The common type is worked out again on each update, so resizing the frames takes effect at
    // the next Update.
    List().Update(0.0f);
    EXPECT_EQ(List().CommonType, nullptr);
    spark->Animation->Frames.resize(1);
    // So does a second type in the list.
    auto other = std::make_unique<ParticleType>();
    // A second type, "smoke", is emitted by the same emitter so that two types are live at once.
    // Clearing the smoke particles restores the common type.
    other->Name = InternString("smoke");
    other->Animation->Frames.resize(1);
    other->InitialLife = 10.0f;
    system->Types.push_back(std::move(other));
    system->SetEmitterParticleType("jet", source, "smoke");
    system->EmitParticles("jet", 1);
    List().Update(0.0f);
    EXPECT_EQ(List().CommonType, nullptr);
    scene->ClearParticlesType("smoke");
    List().Update(0.0f);
    EXPECT_EQ(List().CommonType, spark);
}

TEST_F(Particles, TypeParametersByName) {
    // A parameter is set by name on a named type. An unknown type returns false without a fatal
    // report. A mismatched value type or an unknown parameter raises the fatal reports listed.
    EXPECT_TRUE(system->SetParticleTypeParamNumber("spark", "GrowthFactor", 3.0));
    EXPECT_EQ(spark->GrowthFactor, 3.0f);
    EXPECT_TRUE(system->SetParticleTypeParamPoint("spark", "SpeedVariation", {1.0f, 2.0f}));
    EXPECT_EQ(spark->SpeedVariation, (Point{1.0f, 2.0f}));
    EXPECT_TRUE(system->SetParticleTypeParamColor("spark", "EndColor", {0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(spark->EndColor, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(system->SetParticleTypeParamNumber("rain", "GrowthFactor", 3.0));
    EXPECT_TRUE(Fatals().empty());

    system->SetParticleTypeParamNumber("spark", "StartColor", 1.0);
    system->SetParticleTypeParamColor("spark", "Blending", {});
    system->SetParticleTypeParamPoint("spark", "Wobble", {});
    EXPECT_EQ(Fatals(), (std::vector<std::string>{"Particle type parameter types not matched for parameter StartColor",
                                                  "Particle type parameter types not matched for parameter Blending",
                                                  "No particle type parameter with name `Wobble`"}));
}

TEST_F(Particles, UnresolvedTypeIsFatal) {
    system->SetEmitterParticleType("jet", source, "missing");
    system->EmitParticles("jet", 1);
    ASSERT_FALSE(Fatals().empty());
    // The fatal text names the owner's path, the target kind and the missing name.
    EXPECT_EQ(Fatals().back(), "GUDPointer is null (/Hall/fountain ParticleType missing)");
}

TEST_F(Particles, RecordRoundTrip) {
    spark->InitialLife = 1.5f;
    spark->StartColor = {0.25f, 0.5f, 0.75f, 1.0f};
    spark->Blending = 7;
    // A period of 0.04 s is written as a rate of 1 / 0.04 = 25 in the PPS field.
    jet->Period = 0.04;
    jet->ScaledPPS = true;
    Serializer writer;
    writer.BeginWrite();
    writer.WriteGraphicRecord(system);
    const std::string text(writer.GetOutput());
    writer.Close();
    // The emitter record stores its type as kind, owner path and name, and its target and shape
    // source as paths.
    EXPECT_NE(text.find("<ParticleEmitter><Name><![CDATA[jet]]></><Type><![CDATA[ParticleType:/Hall/fountain?spark]]></>"
                        "<Target><![CDATA[/Hall/]]></><ShapeSourceObject><![CDATA[/Hall/fountain]]></>"
                        "<Running>true</><ScaledPPS>true</><PPS>25</></>"),
              std::string::npos)
        << text;

    Serializer reader;
    reader.BeginReadText("<e>" + text + "</e>", SaveTrust::Definition);
    std::unique_ptr<Graphic> back;
    reader.ReadGraphicRecord(back);
    auto* read = dynamic_cast<ParticleSystem*>(back.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Emitters.size(), 1u);
    EXPECT_NEAR(read->Emitters[0].Period, 0.04, 1e-12);
    // The paths in the record resolve back to the very scene and object of the fixture.
    EXPECT_EQ(read->Emitters[0].Target, scene);
    EXPECT_EQ(read->Emitters[0].ShapeSourceObject, source);
    ASSERT_EQ(read->Types.size(), 1u);
    EXPECT_EQ(read->Types[0]->InitialLife, 1.5f);
    EXPECT_EQ(read->Types[0]->StartColor, spark->StartColor);
    EXPECT_EQ(read->Types[0]->Blending, 7);
    EXPECT_EQ(read->Types[0]->Animation->Frames.size(), 1u);

    // An emitter without a rate in its record emits a million a second.
    Serializer bare;
    // This record has an emitter with only a name and no PPS. Reading it gives a period of 1e-6 s,
    // a million particles a second.
    bare.BeginReadText("<e><graphic type=\"ParticleSystem\"><ParticleSystem><Emitters><elements count=\"1\">"
                       "<e><ParticleEmitter><Name><![CDATA[x]]></></></e></elements></></></></e>",
                       SaveTrust::Definition);
    std::unique_ptr<Graphic> bareSystem;
    bare.ReadGraphicRecord(bareSystem);
    EXPECT_NEAR(static_cast<ParticleSystem*>(bareSystem.get())->Emitters.at(0).Period, 1e-6, 1e-18);
}

} // namespace
} // namespace ZYL

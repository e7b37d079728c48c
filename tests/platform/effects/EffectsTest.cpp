/*
 * Runs particle emitters, line strips, trails and decals in a headless world and checks the state
 * they hold, not what is drawn. The tests set public fields on a component, advance the world by
 * frames or seconds, then read counts, points or colours back. Settings that shape an emitter's
 * cycle go in before it plays, and objects expected to vanish are watched through handles. Refused
 * values are checked twice, by the state that stayed and by the log.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/effects/Decal.h"
#include "platform/effects/EffectsTypes.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace platform;
using testing_support::WorldFixture;

// Hands the test parameter to WorldFixture as its frame time, so the same expectations must hold
// at 30 and at 60 frames a second.
class EmitterRates : public WorldFixture, public ::testing::WithParamInterface<float> {
protected:
    EmitterRates() : WorldFixture(GetParam()) {}
};

TEST_P(EmitterRates, OneCycleEmitsItsRateThenTheObjectGoes) {
    SceneObject* o = W().CreateObject("Sparks");
    // Kept inactive while the fields are set, so the first cycle starts with these values and not
    // with the defaults.
    o->SetActive(false);
    auto* e = o->AddComponent<ParticleEmitter>();
    e->duration = 1.0f;
    e->loop = false;
    e->emissionRate = 10.0f;
    e->startLifetime = 0.5f;
    e->stopAction = EmitterStopAction::Destroy;
    EXPECT_FALSE(e->IsPlaying());
    o->SetActive(true);  // plays on activation
    EXPECT_TRUE(e->IsPlaying());

    Step(0.5f);
    // 10 particles a second for 0.5 s gives 5.
    EXPECT_EQ(e->EmittedCount(), 5);
    // At 1.05 s the one-second cycle is over, so the count stops at 10, while particles born in
    // its second half have not reached their 0.5 s lifetime.
    Step(0.55f);
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_TRUE(e->IsAlive()) << "the last particles still fly";
    EXPECT_EQ(e->EmittedCount(), 10);
    // Taken while the object still exists: after the next step neither o nor e may be used, and
    // the handle tells that the object is gone.
    Handle<SceneObject> handle = o->GetHandle();
    Step(0.5f);
    EXPECT_TRUE(handle.Empty()) << "the finished effect destroys its object";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, EmitterRates, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

TEST_F(WorldFixture, LoopingBurstsAndTheParticleCap) {
    auto* e = W().CreateObject("Exhaust")->AddComponent<ParticleEmitter>();
    // The emitter may already be playing on an active object, so it is stopped and set up before
    // Play starts the cycle under test.
    e->Stop(true);
    e->duration = 0.5f;
    e->emissionRate = 0.0f;
    e->burstCount = 5;
    // Outlasts the test, so no particle expires and the count is the plain sum of the bursts: 3
    // times 5 is 15.
    e->startLifetime = 10.0f;
    e->Play();
    Step(1.2f);  // bursts at 0, 0.5 and 1.0 s
    EXPECT_EQ(e->ParticleCount(), 15);
    EXPECT_TRUE(e->IsPlaying());

    e->maxParticles = 16;
    // 15 live particles leave room for one under the cap of 16, so the other nine are not added.
    e->Emit(10);
    EXPECT_EQ(e->ParticleCount(), 16);
    e->emissionEnabled = false;
    // Ends the emission but leaves the flying particles, hence not playing and yet alive.
    e->Stop();
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_TRUE(e->IsAlive());
}

TEST(Effects, SameSeedSameParticles) {
    // Returns the particles by value, because the world that owns the emitter ends with each run.
    auto run = [] {
        WorldSettings s;
        s.seed = 99;
        World world(s);
        auto* e = world.CreateObject("Smoke")->AddComponent<ParticleEmitter>();
        e->gravity = 1.0f;
        // The cosine of 60 degrees is 0.5; the check at the end asks for 0.49 to leave room for
        // rounding.
        e->coneAngle = 60.0f;
        for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);
        return e->Particles();
    };
    std::vector<Particle> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    // Spread inside the cone about forward (+z), pulled down by gravity.
    for (const Particle& p : a) EXPECT_GE(Dot(Normalize(p.velocity + Vec3(0, 9.81f * p.age, 0)), kVec3Forward), 0.49f);
}

TEST_F(WorldFixture, LinePointsWidthsAndColours) {
    auto* line = W().CreateObject("Arc")->AddComponent<LineStrip>();
    line->SetPositionCount(50);
    line->SetPosition(49, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(line->GetPosition(49), Vec3(1.0f, 2.0f, 3.0f));
    LogCapture log;
    // With 50 points the last index is 49. This call, the NaN point and the negative count are
    // each refused with one log line naming the object.
    line->SetPosition(50, {1.0f, 1.0f, 1.0f});
    line->SetPosition(0, Vec3(NAN));
    line->SetPositionCount(-1);
    EXPECT_EQ(line->PositionCount(), 50);
    EXPECT_EQ(line->GetPosition(0), Vec3(0.0f));
    EXPECT_EQ(log.Count("on Arc"), 3) << log.Dump();

    line->widthMultiplier = 0.2f;
    // The curve is scaled by the multiplier: halfway it gives 0.75, times 0.2 is 0.15. Past the
    // last key, as at 2.0, the last value holds.
    line->widthCurve = {{0.0f, 0.5f}, {1.0f, 1.0f}};
    EXPECT_FLOAT_EQ(line->WidthAt(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.15f);
    EXPECT_FLOAT_EQ(line->WidthAt(2.0f), 0.2f);
    line->startColor = Color::Red();
    line->endColor = Color::Blue();
    EXPECT_EQ(line->ColorAt(0.5f), Color(0.5f, 0.0f, 0.5f, 1.0f));
}

TEST_F(WorldFixture, TrailKeepsRecentPointsSpacedApart) {
    SceneObject* shell = W().CreateObject("Shell");
    auto* trail = shell->AddComponent<TrailStrip>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.25f;
    // 6 m/s: 0.1 m per frame, so every third frame leaves a point.
    for (int i = 0; i < 60; ++i) {
        shell->GetTransform().Translate({0.0f, 0.0f, 0.1f});
        Frames(1);
    }
    ASSERT_GE(trail->PointCount(), 2);
    for (int i = 1; i < trail->PointCount(); ++i)
        EXPECT_GE(Distance(trail->Points()[i].position, trail->Points()[i - 1].position), 0.25f - 1e-4f);
    // Points older than the trail's time have been dropped from the front, where the oldest one
    // sits.
    EXPECT_LT(W().GetTime().time - trail->Points().front().time, 0.5);
    // The newest point may lag behind the object by up to one gap of three frames, 0.3 m.
    EXPECT_NEAR(trail->Points().back().position.z, 6.0f, 0.31f);
}

TEST_F(WorldFixture, DecalMaterialsBelongToEachCopy) {
    RegisterEffectsTypes();
    SceneObject* blood = W().CreateTemplate("Blood Projector");
    blood->AddComponent<Decal>()->SetMainTexture("blood/splat0");
    SceneObject* a = W().Instantiate(*blood);
    SceneObject* b = W().Instantiate(*blood);
    // Changes one copy after both were made; neither its sibling nor the template may see the new
    // texture.
    a->GetComponent<Decal>()->SetMainTexture("blood/splat3");
    EXPECT_EQ(b->GetComponent<Decal>()->MainTexture(), "blood/splat0");
    EXPECT_EQ(blood->GetComponent<Decal>()->MainTexture(), "blood/splat0");
    EXPECT_NE(TypeRegistry::Find("Decal"), nullptr);
    EXPECT_NE(TypeRegistry::Find("TrailStrip"), nullptr);
}

}  // namespace

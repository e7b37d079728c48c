// Chasers: patrol, the sight fan, chase and give-up, follow after a hit, strikes and death.

#include <gtest/gtest.h>

#include <cmath>

#include "level/shootbul.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/level/LevelScene.h"
#include "weapons/Explosion.h"

using namespace platform;

namespace level_test {
namespace {

class ChaserTest : public LevelScene {
protected:
    void SetUp() override {
        LevelScene::SetUp();
        BuildFloor(60.0f);
    }
    static NavAgent* Agent(myenemctr* c) { return c->GetComponent<NavAgent>(); }
    static SoundSource* Audio(myenemctr* c) { return c->GetComponent<SoundSource>(); }
};

TEST_F(ChaserTest, PatrolsItsPointsAndFirstHeadsToTheFirstOne) {
    std::vector<Vec3> points = {{10, 0, 10}, {-10, 0, 10}, {10, 0, -10}};
    myenemctr* chaser = AddChaser({0, 0, 0}, points);
    AddRules(1000.0f);
    Frames(1);
    EXPECT_NEAR(Distance(Agent(chaser)->Destination(), points[0]), 0.0f, 0.2f);
    EXPECT_FLOAT_EQ(Agent(chaser)->stoppingDistance, 0.1f);
    // Walking on, the chaser reaches points of its list, one after the other.
    int reached = 0;
    Vec3 last = Agent(chaser)->Destination();
    for (int i = 0; i < 60 * 40 && reached < 3; ++i) {
        Frames(1);
        if (Distance(Agent(chaser)->Destination(), last) > 0.5f) {
            ++reached;
            last = Agent(chaser)->Destination();
            bool onList = false;
            for (const Vec3& p : points) onList |= Distance(p, last) < 0.2f;
            EXPECT_TRUE(onList);
        }
    }
    EXPECT_EQ(reached, 3);
    EXPECT_FALSE(chaser->flwplr);
}

TEST_F(ChaserTest, SightingStartsAChaseWithOneScream) {
    AddPlayer({0, 0, 6});
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, -10}});
    AddRules(1000.0f);
    Frames(2);
    EXPECT_TRUE(chaser->flwplr);
    EXPECT_FLOAT_EQ(Agent(chaser)->speed, chaser->follospeed);
    EXPECT_FLOAT_EQ(Agent(chaser)->acceleration, 20.0f);
    EXPECT_EQ(Audio(chaser)->clip, chaser->screem);
    EXPECT_TRUE(Audio(chaser)->IsPlaying());
    auto screams = [&] {
        int n = 0;
        for (const auto& r : W().GetSystem<AudioSystem>().Record())
            if (r.clip.find("scream") != std::string::npos) ++n;
        return n;
    };
    Frames(20);
    EXPECT_EQ(screams(), 1) << "the scream is not restarted while the chase lasts";
}

TEST_F(ChaserTest, SightingBeyondTwelveMetresIsGivenUpInTheSameFrame) {
    AddPlayer({0, 0, 15});
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, -10}});
    chaser->VisionRange = 20.0f;
    AddRules(1000.0f);
    Frames(2);
    EXPECT_FALSE(chaser->flwplr);
    EXPECT_NEAR(Distance(Agent(chaser)->Destination(), Vec3(0, 0, -10)), 0.0f, 0.2f);
    EXPECT_FLOAT_EQ(Agent(chaser)->speed, 3.0f);
    EXPECT_FALSE(Audio(chaser)->IsPlaying());
    EXPECT_EQ(Audio(chaser)->clip, nullptr);
}

TEST_F(ChaserTest, AnyColliderInTheMaskCountsAsASighting) {
    // A wall in the masked layer starts a chase as the player would (the player stands behind the chaser).
    AddPlayer({0, 0, -8});
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, 10}});
    SceneObject* wall = W().CreateObject("Wall");
    wall->SetLayer(W().GetLayers().NameToLayer("Character"));
    wall->GetTransform().SetPosition({0, 1, 4});
    wall->AddComponent<BoxCollider>()->size = Vec3(4, 2, 0.3f);
    AddRules(1000.0f);
    Frames(2);
    EXPECT_TRUE(chaser->flwplr);
}

TEST_F(ChaserTest, AFlyingBulletThatWouldStepOverTheTriggerOffItsCentreStillHits) {
    // The bullet passes the chaser's sphere so far off its centre that they touch along 0.4 m only, less than
    // its 0.67 m step: its frame positions stand a third of a step before and after the sphere's middle.
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, 0}});
    chaser->VisionRange = 0.5f;
    AddRules(1000.0f);
    Frames(2);
    const SphereCollider* sphere = chaser->Owner().GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    const Vec3 centre = chaser->Owner().GetTransform().Position() + static_cast<Vec3>(sphere->center);
    const float step = shootbul::kSpeed / 60.0f;
    const float reach = static_cast<float>(sphere->radius) + 0.05f;
    const float offset = std::sqrt(reach * reach - 0.2f * 0.2f);
    SceneObject* bullet = AddBullet(centre + Vec3(-step * 3.5f, 0.0f, offset));
    bullet->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // along +x
    bullet->AddComponent<shootbul>();
    Frames(8);
    EXPECT_EQ(chaser->kilnum, 1);
    EXPECT_GT(bullet->GetTransform().Position().x, centre.x + 2.0f * step) << "and it flew on";
}

TEST_F(ChaserTest, ABulletHitMakesItFollowForEightSeconds) {
    SceneObject* player = &AddPlayer({0, 0, 14})->Owner();
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, -10}}, 180.0f);  // facing away
    chaser->VisionRange = 3.0f;
    AddRules(1000.0f);
    Frames(2);
    AddBullet({0, 0.9f, 0});
    Frames(2);
    EXPECT_TRUE(chaser->startflw);
    EXPECT_EQ(chaser->kilnum, 1);
    EXPECT_TRUE(chaser->ps.Get()->IsPlaying());
    // The character's navigation obstacle carves the mesh under it: the destination is the nearest point left.
    EXPECT_NEAR(Distance(Agent(chaser)->Destination(), player->GetTransform().Position()), 0.0f, 0.8f);
    // The player steps far away: the follow goes on until 8 s have passed, then ends at the first frame after.
    Place(*player, {0, 0, 40});
    Step(7.5f);
    EXPECT_TRUE(chaser->startflw);
    Step(1.0f);
    EXPECT_FALSE(chaser->startflw);
    EXPECT_FLOAT_EQ(Agent(chaser)->speed, 3.0f);
}

TEST_F(ChaserTest, StrikeDealsTwentyFiveFlashesTheScreenAndCoolsDown) {
    Controller* player = AddPlayer({0, 0, 0});
    myenemctr* chaser = AddChaser({0, 0, 5}, {{0, 0, 5}});
    AddRules(1000.0f);
    Frames(1);
    Place(chaser->Owner(), {0, 0, 0.3f});
    Agent(chaser)->Warp({0, 0, 0.3f});
    Frames(2);
    EXPECT_EQ(player->health, 75.0f);
    EXPECT_TRUE(chaser->hitplr);
    EXPECT_TRUE(Screen()->GetComponent<AnimationStateMachine>()->CurrentState(0).IsName("myhitanim"));
    SoundSource* voice = player->Owner().GetComponent<SoundSource>();
    EXPECT_EQ(voice->clip, W().FindFirst<ingamemanage>()->grunt);
    EXPECT_FLOAT_EQ(voice->volume, 0.7f);
    Step(0.8f);
    EXPECT_EQ(voice->clip, W().FindFirst<ingamemanage>()->pant);
    EXPECT_FLOAT_EQ(voice->volume, 0.2f);
    Step(0.3f);
    EXPECT_FALSE(chaser->hitplr);
}

TEST_F(ChaserTest, StrikeOnTwentyFiveHealthKillsAndTheDeadAreNotStruckAgain) {
    Controller* player = AddPlayer({0, 0, 0}, 25.0f);
    myenemctr* a = AddChaser({0, 0, 5}, {{0, 0, 5}});
    myenemctr* b = AddChaser({5, 0, 0}, {{5, 0, 0}});
    AddRules(1000.0f);
    Frames(1);
    Agent(a)->Warp({0, 0, 0.3f});
    Frames(2);
    EXPECT_LE(player->health, 0.0f);
    float dead = player->health;
    Agent(b)->Warp({0.3f, 0, 0});
    Frames(2);
    EXPECT_EQ(player->health, dead);
    EXPECT_TRUE(b->hitplr) << "a dead character keeps the chaser's strike spent";
}

// The strike's sounds play on the player character: without its audio source, or without its Controller,
// the strike does nothing at all, and the chaser can still strike once the piece is there.
TEST_F(ChaserTest, StrikeNeedsTheControllerAndTheAudioSourceOfThePlayer) {
    for (bool keepController : {true, false}) {
        SetUp();  // a fresh world and floor for each case
        Controller* player = AddPlayer({0, 0, 0});
        SceneObject& root = player->Owner();
        if (keepController) {
            W().RemoveComponentNow(root.GetComponent<SoundSource>());
        } else {
            W().RemoveComponentNow(player);
            player = nullptr;
        }
        myenemctr* chaser = AddChaser({0, 0, 5}, {{0, 0, 5}});
        AddRules(1000.0f);
        Frames(1);
        Agent(chaser)->Warp({0, 0, 0.3f});
        Frames(2);
        EXPECT_FALSE(chaser->hitplr) << "controller kept: " << keepController;
        EXPECT_FALSE(Screen()->GetComponent<AnimationStateMachine>()->CurrentState(0).IsName("myhitanim"));
        if (player != nullptr) {
            EXPECT_EQ(player->health, 100.0f);
            // With the audio source back, the next contact is a strike.
            root.AddComponent<SoundSource>();
            Agent(chaser)->Warp({0, 0, 5});
            Frames(2);
            Agent(chaser)->Warp({0, 0, 0.3f});
            Frames(2);
            EXPECT_EQ(player->health, 75.0f);
        }
    }
}

TEST_F(ChaserTest, ThirdBulletKillsLeavesTheDeathEffectAndCountsOnce) {
    Controller* player = AddPlayer({0, 0, -15});
    myenemctr* chaser = AddChaser({0, 0, 5}, {{0, 0, 5}});
    ingamemanage* rules = AddRules(1000.0f);
    Frames(1);
    Handle<SceneObject> death = chaser->diedef;
    Handle<myenemctr> alive(chaser);
    // Each bullet hits the chaser where it is now (after the first hit it follows the player).
    for (int i = 0; i < 2; ++i) {
        W().Destroy(AddBullet(chaser->GetTransform().Position()), 0.05f);
        Step(0.2f);
    }
    ASSERT_TRUE(alive);
    EXPECT_EQ(chaser->kilnum, 2);
    AddBullet(chaser->GetTransform().Position());
    Frames(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(rules->enemkiled, 1);
    ASSERT_TRUE(death);
    EXPECT_TRUE(death.Get()->ActiveInHierarchy()) << "the death effect stays in the scene";
    EXPECT_EQ(death.Get()->GetTransform().Parent(), nullptr);
    SoundSource* voice = player->Owner().GetComponent<SoundSource>();
    EXPECT_EQ(voice->clip, rules->pant);
    Frames(2);
    EXPECT_EQ(rules->enemkiled, 1);
}

// A blast counts as hits by the chasers' rule, one per 25 damage begun: a grenade kills, a weak blast only
// makes the chaser follow, a flash or a blast out of reach does nothing, and only a player's blast counts.
TEST_F(ChaserTest, ABlastWithinItsRadiusCountsAsHits) {
    struct Case {
        const char* what;
        float damage;
        float distance;
        bool byPlayer;
        int hitsBefore;
        int hits;
        bool dies;
    };
    const Case cases[] = {
        {"a grenade kills", 60.0f, 1.5f, true, 0, 3, true},
        {"a weak blast is one hit and a chase", 20.0f, 1.0f, true, 0, 1, false},
        {"one hit more kills after two bullets", 20.0f, 1.0f, true, 2, 3, true},
        {"a flash hurts nobody", 0.0f, 1.0f, true, 0, 0, false},
        {"out of reach", 60.0f, 4.0f, true, 0, 0, false},
        {"nobody's blast", 60.0f, 1.0f, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();  // a fresh world for each case
        Controller* player = AddPlayer({0, 0, -15});
        myenemctr* chaser = AddChaser({0, 0, 5}, {{0, 0, 5}});
        ingamemanage* rules = AddRules(1000.0f);
        Frames(1);
        chaser->kilnum = c.hitsBefore;
        const Handle<myenemctr> alive(chaser);
        SceneObject* blast = W().CreateObject("Blast");
        blast->GetTransform().SetPosition(chaser->GetTransform().Position() + Vec3(c.distance, 0.0f, 0.0f));
        auto* explosion = blast->AddComponent<Explosion>();
        explosion->radius = 2.0f;
        explosion->damage = c.damage;
        if (c.byPlayer) explosion->characterOwner = player->HandleOf<Controller>();
        Frames(2);
        EXPECT_EQ(!alive, c.dies) << c.what;
        EXPECT_EQ(rules->enemkiled, c.dies ? 1 : 0) << c.what;
        if (!c.dies) {
            EXPECT_EQ(chaser->kilnum, c.hitsBefore + c.hits) << c.what;
            EXPECT_EQ(chaser->startflw, c.hits > 0) << c.what;
        }
    }
}

TEST_F(ChaserTest, WithoutAPlayerCharacterItOnlyPatrolsAndStillDies) {
    myenemctr* chaser = AddChaser({0, 0, 5}, {{0, 0, 5}, {5, 0, 5}});
    ingamemanage* rules = AddRules(1000.0f);
    // Something in the mask, and a "swat" object touching: no player, so nothing changes.
    SceneObject* swat = W().CreateObject("swat stand-in");
    swat->SetLayer(W().GetLayers().NameToLayer("Character"));
    swat->GetTransform().SetPosition({0, 0.9f, 5});
    swat->AddComponent<SphereCollider>()->radius = 0.2f;
    swat->AddComponent<RigidBody>()->isKinematic = true;
    Frames(3);
    EXPECT_FALSE(chaser->flwplr);
    EXPECT_FALSE(chaser->hitplr);
    for (int i = 0; i < 3; ++i)
        AddBullet(chaser->GetTransform().Position() + Vec3(0.05f * static_cast<float>(i), 0, 0));
    Frames(2);
    EXPECT_EQ(rules->enemkiled, 1) << "the death goes on without the pant";
}

TEST_F(ChaserTest, ContentFaultsAreLoggedAndPlayGoesOn) {
    LogCapture log;
    AddChaser({0, 0, 5}, {});
    Frames(3);
    EXPECT_TRUE(log.Contains("Missing patrol points"));
    EXPECT_TRUE(log.Contains("ingamemanage"));
}

// A fan of one ray looks along its left edge, -VisionAngle / 2 from the facing; a fan of none looks nowhere.
TEST_F(ChaserTest, FansOfOneAndNoRays) {
    PhysicsWorld& physics = W().GetSystem<PhysicsWorld>();
    myenemctr* chaser = AddChaser({0, 0, 0}, {{0, 0, 0}});
    AddRules(1000.0f);
    Frames(1);
    chaser->SetEnabled(false);  // the fan is cast by hand; the chaser neither moves nor turns
    const float half = chaser->VisionAngle / 2.0f;
    const Vec3 eye = chaser->GetTransform().Position();
    const Vec3 leftEdge{-std::sin(half), 0.0f, std::cos(half)};
    struct Case {
        int rays;
        Vec3 player;  // relative to the chaser's feet
        bool seen;
    };
    const Case cases[] = {
        {1, leftEdge * 5.0f, true}, {1, {0, 0, 5}, false}, {0, leftEdge * 5.0f, false}, {-3, {0, 0, 5}, false}};
    for (const Case& k : cases) {
        chaser->VisionConeResolution = k.rays;
        chaser->flwplr = false;
        Controller* player = AddPlayer(Vec3(eye.x, 0.0f, eye.z) + k.player);
        chaser->mnplr = player->Owner().GetHandle();
        Frames(1);  // the player's collider is seen by the queries
        physics.SetRayRecording(true);
        physics.ClearDebugRays();
        EXPECT_EQ(chaser->CastVisionFan(), k.seen) << k.rays;
        const std::size_t cast = physics.DebugRays().size();
        EXPECT_EQ(cast, static_cast<std::size_t>(std::max(k.rays, 0))) << k.rays;
        if (cast == 1) {
            const DebugRay& r = physics.DebugRays().front();
            const Vec3 d = Normalize(r.to - r.from);
            EXPECT_NEAR(d.x, leftEdge.x, 1e-3f);
            EXPECT_NEAR(d.z, leftEdge.z, 1e-3f);
        }
        physics.SetRayRecording(false);
        EXPECT_EQ(chaser->flwplr, k.seen) << k.rays;
        W().Destroy(&player->Owner());
        Frames(1);
    }
}

}  // namespace
}  // namespace level_test

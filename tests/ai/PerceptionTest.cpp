// Perception and attention: how long sight takes to alarm, decay, hits, hiding, and the senses by type.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/ai/AIScene.h"

using namespace platform;
using AIHelper::EnemyStates;

namespace ai_test {
namespace {

// Checks how a soldier's attentionValue rises from sight and hits, and what follows when it
// reaches 1 (a search, state Warning) or 2 (an attack by the whole zone). Each test builds on the
// zone made in SetUp, adds soldiers and a player, and reads the result from the soldier's state
// and from what the zone holds. Tests that time or force a state first call UntilInZone, so that
// their clock starts with the player already in the zone. Several set states or timers by hand to
// isolate one rule.
class PerceptionTest : public AIScene {
protected:
    void SetUp() override {
        AIScene::SetUp();
        BuildZone();
    }
    /// Seconds until the soldier's attention first reaches 1 (a search starts), or -1 within the limit.
    float SecondsToAlarm(AIController* s, float limit = 12.0f) {
        // Watches the state, not attentionValue. The frame has already run when the state is read,
        // so a change in the first frame counts as 1/60 s, not 0.
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            Frames(1);
            if (s->currentState != EnemyStates::Waypoints) return static_cast<float>(i + 1) / 60.0f;
        }
        return -1.0f;
    }
    // The yaw is measured from +z toward +x about the origin, so it is a bearing from the soldier
    // only if that stands at the origin facing +z. At(10, 20) is about (3.42, 0, 9.40).
    static Vec3 At(float distance, float yaw) {
        return {std::sin(yaw * kDeg2Rad) * distance, 0.0f, std::cos(yaw * kDeg2Rad) * distance};
    }
};

TEST_F(PerceptionTest, SightAlarmsAfterTheDocumentedTimes) {
    struct Case {
        float distance, yaw, seconds;
        const char* what;
    };
    // Beyond 5 m outside the central angle hips and head each count; within 5 m one count; seen in the
    // central angle beyond 5 m one slower count.
    for (const Case& c :
         {Case{10, 20, 2.5f, "far, side"}, Case{4, 20, 5.0f, "near"}, Case{10, 0, 7.5f, "far, direct"}}) {
        // Sets the scene up again for each case, so that attention and search points from the last
        // case do not count in this one.
        SetUp();
        AIController* s = AddSoldier({0, 0, 0});
        s->opponentsDetectionType = AIHelper::OpponentsDetectionType::Vision;
        AddPlayer(At(c.distance, c.yaw));
        UntilInZone();
        const float t = SecondsToAlarm(s);
        EXPECT_NEAR(t, c.seconds, 0.15f) << c.what;
        EXPECT_EQ(s->currentState, EnemyStates::Warning) << c.what;
        EXPECT_FALSE(zone->pointsToCheck.empty()) << c.what;
    }
}

TEST_F(PerceptionTest, SearchingAttentionDecaysToOneAndNoLower) {
    AIController* s = AddSoldier({0, 0, 0});
    s->observer = true;       // holds no points, so the zone leaves it searching
    AddPlayer({25, 0, -25});  // beyond its sight whichever way it turns
    UntilInZone();
    zone->SetWarningState(*s, nullptr);
    // Set after SetWarningState, since a search begins at attention 1 and would hide the starting
    // value.
    s->attentionValue = 1.8f;
    s->increaseAttentionValueTimer = 0.0f;
    Step(2.0f);
    EXPECT_FLOAT_EQ(s->attentionValue, 1.8f) << "nothing decays within 3 s";
    // 22 s in all: the value must lose more than 0.75 of its 1.8, yet stop at 1.
    Step(20.0f);
    EXPECT_GE(s->attentionValue, 1.0f);
    EXPECT_LT(s->attentionValue, 1.05f);
    EXPECT_EQ(s->currentState, EnemyStates::Warning);
}

TEST_F(PerceptionTest, ZeroDetectionTimeWhileSearchingAddsNothing) {
    AIController* s = AddSoldier({0, 0, 0});
    s->observer = true;
    s->opponentsDetectionType = AIHelper::OpponentsDetectionType::Vision;
    // A rate found by dividing by this time would be infinite, hence the isfinite check below. The
    // player stands where sight otherwise alarms in 2.5 s.
    s->visionDetectionTime = 0.0f;
    AddPlayer(At(10, 20));
    UntilInZone();
    zone->SetWarningState(*s, nullptr);
    Frames(30);
    EXPECT_TRUE(std::isfinite(s->attentionValue));
    EXPECT_FLOAT_EQ(s->attentionValue, 1.0f);
    EXPECT_FALSE(zone->globalAttackState);
}

TEST_F(PerceptionTest, AHitFromAnUnseenCharacterStartsASearchAfterElevenFrames) {
    AIController* s = AddSoldier({0, 0, 0});
    Controller* player = AddPlayer({0, 0, -15});
    UntilInZone();
    s->CalculateAttentionValueBasedOnDamageTaken(*player);
    // Ten frames, then one more, pin the delay from both sides.
    Frames(10);
    EXPECT_TRUE(zone->pointsToCheck.empty());
    EXPECT_LT(s->attentionValue, 1.0f);
    Frames(1);
    EXPECT_FALSE(zone->pointsToCheck.empty());
    EXPECT_EQ(s->currentState, EnemyStates::Warning);
    EXPECT_FALSE(s->damageTakenFromPlayer) << "the hit is consumed";
    EXPECT_TRUE(zone->Knows(player->HandleOf<Controller>()));
}

TEST_F(PerceptionTest, HiddenCharactersAreSeenOnlyCrouchingCloseOrInAttack) {
    AIController* s = AddSoldier({0, 0, 0});
    s->opponentsDetectionType = AIHelper::OpponentsDetectionType::Vision;
    // About 1.53 m away, inside the 2 m at which crouching gives a hidden player away.
    Controller* player = AddPlayer({0.3f, 0, 1.5f});
    player->inGrass = true;  // as a grass zone marks it
    player->currentGrassID = 1;
    UntilInZone();
    Step(1.0f);
    EXPECT_TRUE(s->allPlayersSeenByEnemy.empty());
    EXPECT_FLOAT_EQ(s->attentionValue, 0.0f);
    player->isCrouch = true;
    Frames(2);
    EXPECT_EQ(s->allPlayersSeenByEnemy.size(), 1u) << "crouching within 2 m is seen";
    // Standing again, so that the attack alone can explain the player being seen.
    player->isCrouch = false;
    zone->globalAttackState = true;
    zone->SetAttackState(*s);
    Frames(2);
    EXPECT_EQ(s->allPlayersSeenByEnemy.size(), 1u) << "hiding does not help in attack";
}

TEST_F(PerceptionTest, HearingSoldiersLookOnlyAtTheHipsAndOnlyInAttack) {
    AIController* s = AddSoldier({0, 0, 0});
    s->opponentsDetectionType = AIHelper::OpponentsDetectionType::Hearing;
    AddPlayer(At(8, 10));
    Step(3.0f);
    EXPECT_TRUE(s->allPlayersSeenByEnemy.empty());
    EXPECT_EQ(s->currentState, EnemyStates::Waypoints);
    zone->globalAttackState = true;
    zone->SetAttackState(*s);
    Frames(2);
    ASSERT_EQ(s->allPlayersSeenByEnemy.size(), 1u);
    EXPECT_TRUE(s->allPlayersSeenByEnemy[0]->seePlayerHips);
    EXPECT_FALSE(s->allPlayersSeenByEnemy[0]->seePlayerHead);
}

TEST_F(PerceptionTest, SeenAtTwoSeesTheZoneAttack) {
    AIController* s = AddSoldier({0, 0, 0});
    // Starts with its back to the player, so its attack is owed to the zone and not to its own
    // sight.
    AIController* other = AddSoldier({10, 0, -10}, 180.0f);
    s->opponentsDetectionType = AIHelper::OpponentsDetectionType::Vision;
    Controller* player = AddPlayer(At(10, 20));
    UntilInZone();
    Step(12.0f);
    EXPECT_TRUE(zone->globalAttackState);
    EXPECT_EQ(s->currentState, EnemyStates::Attack);
    EXPECT_EQ(other->currentState, EnemyStates::Attack) << "comrades join through the zone";
    EXPECT_EQ(s->globalTarget.Get(), player);
}

}  // namespace
}  // namespace ai_test

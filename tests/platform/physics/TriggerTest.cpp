// Trigger enter / stay / exit sequences.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/physics/EventRecorder.h"
#include "tests/platform/physics/PhysicsTestScene.h"
#include "tests/support/WorldFixture.h"

using namespace platform;
using namespace physics_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

class TriggerTest : public testing_support::WorldFixture {
protected:
    PhysicsWorld& P() { return W().GetSystem<PhysicsWorld>(); }

    /// Runs exactly one physics step.
    void PhysicsStep() {
        const long long before = P().StepCount();
        while (P().StepCount() == before) W().Tick(W().FixedDeltaTime());
    }

    template <class C>
    C* Record(C* collider) {
        collider->Owner().template AddComponent<EventRecorder>()->events = &events;
        return collider;
    }

    /// A static trigger box "zone" at the origin and a kinematic sphere "ball" far away.
    void ZoneAndBall() {
        zone = Record(AddBox(W(), {0, 0, 0}, {2, 2, 2}, {}, 0, true, "zone"));
        ball = Record(AddSphere(W(), {0, 0, -5}, 0.5f, 0, false, "ball"));
        body = ball->Owner().AddComponent<RigidBody>();
        body->isKinematic = true;
    }

    std::vector<std::string> events;
    BoxCollider* zone = nullptr;
    SphereCollider* ball = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(TriggerTest, EnterOnceStayEveryStepExitOnceToBothSides) {
    ZoneAndBall();
    PhysicsStep();
    EXPECT_THAT(events, IsEmpty());
    ball->GetTransform().SetPosition({0, 0, -1.2f});  // overlapping the zone's face
    PhysicsStep();
    EXPECT_THAT(events, ElementsAre("zone enter ball", "ball enter zone"));
    events.clear();
    PhysicsStep();
    PhysicsStep();
    EXPECT_THAT(events, ElementsAre("zone stay ball", "ball stay zone", "zone stay ball", "ball stay zone"));
    events.clear();
    ball->GetTransform().SetPosition({0, 0, -1.6f});  // just clear
    PhysicsStep();
    EXPECT_THAT(events, ElementsAre("zone exit ball", "ball exit zone"));
    events.clear();
    PhysicsStep();
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(TriggerTest, NoEventsWithoutAMovingSideOrBetweenIgnoredLayers) {
    Record(AddBox(W(), {0, 0, 0}, {2, 2, 2}, {}, 0, true, "zone"));
    SphereCollider* rock = Record(AddSphere(W(), {0, 0, 0.5f}, 0.5f, 3, false, "rock"));
    PhysicsStep();
    EXPECT_THAT(events, IsEmpty()) << "static against static";
    P().SetLayerCollision(0, 3, false);
    auto* b = rock->Owner().AddComponent<RigidBody>();
    b->isKinematic = true;
    PhysicsStep();
    EXPECT_THAT(events, IsEmpty()) << "layers set not to interact";
    P().SetLayerCollision(0, 3, true);
    PhysicsStep();
    EXPECT_THAT(events, ElementsAre("zone enter rock", "rock enter zone"));
}

TEST_F(TriggerTest, DisablingDestroyingOrDeactivatingEndsThePairAndReenablingEntersAgain) {
    ZoneAndBall();
    ball->GetTransform().SetPosition({0, 0, 0});
    PhysicsStep();
    events.clear();
    // Switching the ball's collider off: both sides hear the exit at once (the ball's other components are
    // still enabled).
    ball->SetEnabled(false);
    EXPECT_THAT(events, UnorderedElementsAre("zone exit ball", "ball exit zone"));
    events.clear();
    PhysicsStep();
    EXPECT_THAT(events, IsEmpty());
    ball->SetEnabled(true);
    PhysicsStep();
    EXPECT_THAT(events, UnorderedElementsAre("zone enter ball", "ball enter zone"));
    events.clear();
    // Deactivating the zone's object: the ball hears it.
    zone->Owner().SetActive(false);
    EXPECT_THAT(events, ElementsAre("ball exit zone"));
    events.clear();
    zone->Owner().SetActive(true);
    PhysicsStep();
    EXPECT_THAT(events, UnorderedElementsAre("zone enter ball", "ball enter zone"));
    events.clear();
    W().Destroy(&ball->Owner());
    EXPECT_THAT(events, ElementsAre("zone exit ball"));
    events.clear();
    for (int i = 0; i < 3; ++i) PhysicsStep();
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(TriggerTest, ChildCollidersReportToTheirBodyObjectAndMoversTakePart) {
    SceneObject* root = W().CreateObject("root");
    root->AddComponent<EventRecorder>()->events = &events;
    root->AddComponent<RigidBody>()->isKinematic = true;
    SceneObject* hand = W().CreateObject("hand", &root->GetTransform());
    hand->AddComponent<EventRecorder>()->events = &events;
    auto* handBox = hand->AddComponent<BoxCollider>();
    handBox->size = {0.2f, 0.2f, 0.2f};
    Record(AddSphere(W(), {0, 0, 0}, 0.5f, 0, true, "flame"));
    PhysicsStep();
    EXPECT_THAT(events, UnorderedElementsAre("flame enter hand", "hand enter flame", "root enter flame"));
    events.clear();

    // A capsule mover walking into a trigger gets the enter without any body.
    Record(AddBox(W(), {10, 1, 0}, {1, 2, 1}, {}, 0, true, "door"));
    SceneObject* walker = W().CreateObject("walker");
    walker->GetTransform().SetPosition({7, 0, 0});
    walker->AddComponent<EventRecorder>()->events = &events;
    auto* mover = walker->AddComponent<CapsuleMover>();
    mover->radius = 0.4f;
    PhysicsStep();
    EXPECT_THAT(events, UnorderedElementsAre("flame stay hand", "hand stay flame", "root stay flame"));
    events.clear();
    mover->Move({2.5f, 0, 0});
    PhysicsStep();
    EXPECT_THAT(events, UnorderedElementsAre("flame stay hand", "hand stay flame", "root stay flame",
                                             "door enter walker", "walker enter door"));
}

}  // namespace

TEST_F(TriggerTest, AMovingTriggerMeetsEveryWallOnItsWayAlsoOnesAddedOrSwitchedOffMeanwhile) {
    // A sphere trigger slides along a row of static walls, pauses between two of them while a wall is put next
    // to it and switched off again, and slides on. It keeps a list of the walls near it between steps: walls
    // added or switched off while it stands still must count from the next step all the same.
    std::vector<BoxCollider*> walls;
    for (int i = 0; i < 5; ++i)
        walls.push_back(AddBox(W(), {2.0f * i, 0, 0}, {1, 1, 1}, {}, 0, false, ("w" + std::to_string(i)).c_str()));
    SphereCollider* ball = Record(AddSphere(W(), {-2, 0, 0}, 0.4f, 0, true, "ball"));
    ball->Owner().AddComponent<RigidBody>()->isKinematic = true;
    std::vector<int> touching;  // the walls touched at the last step
    for (int step = 0; step <= 52; ++step) {
        const float x = step <= 20 ? -2.0f + 0.25f * step : step <= 24 ? 3.0f : 3.0f + 0.25f * (step - 24);
        if (step == 21) walls.push_back(AddBox(W(), {3.6f, 0, 0}, {1, 1, 1}, {}, 0, false, "w5"));
        if (step == 23) {
            events.clear();
            walls[5]->SetEnabled(false);
            EXPECT_THAT(events, ElementsAre("ball exit w5"));
            std::erase(touching, 5);
        }
        ball->GetTransform().SetPosition({x, 0, 0});
        events.clear();
        PhysicsStep();
        std::vector<int> now;
        std::vector<std::string> expected;
        for (int i = 0; i < static_cast<int>(walls.size()); ++i) {
            const Vec3 wall = walls[i]->GetTransform().Position();
            if (!walls[i]->Enabled() || std::fabs(x - wall.x) > 0.9f) continue;
            now.push_back(i);
            const bool stays = std::find(touching.begin(), touching.end(), i) != touching.end();
            expected.push_back("ball " + std::string(stays ? "stay" : "enter") + " w" + std::to_string(i));
        }
        for (int i : touching)
            if (std::find(now.begin(), now.end(), i) == now.end())
                expected.push_back("ball exit w" + std::to_string(i));
        EXPECT_THAT(events, ::testing::UnorderedElementsAreArray(expected)) << "ball at x = " << x;
        touching = now;
    }
}

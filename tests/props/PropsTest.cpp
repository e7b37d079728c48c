// Level props: the door's opening, saving and closing, the portal's transfer and rest, the burn rates of
// damage zones and the signs' camera search.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "platform/core/Preferences.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "props/DamageZone.h"
#include "props/Door.h"
#include "props/LookAtCamera.h"
#include "props/Portal.h"
#include "tests/level/LevelScene.h"

using namespace platform;

namespace {

class PropsTest : public level_test::LevelScene {
protected:
    // The frame step goes through the constructor so that a derived suite can run the same scenes
    // at another rate.
    explicit PropsTest(float frameStep = 1.0f / 60.0f) : LevelScene(frameStep) {}
    void SetUp() override {
        LevelScene::SetUp();
        W().SetPrefs(&prefs_);
    }

    /// Something tagged Player that triggers see: a small sphere on a kinematic body.
    SceneObject* AddWalker(const Vec3& p, const char* tag = "Player") {
        // The body is kinematic and without gravity, so the walker stays where a test puts it, and
        // each move is a direct jump into or out of a trigger.
        SceneObject* o = W().CreateObject("Walker");
        o->SetTag(tag);
        o->GetTransform().SetPosition(p);
        o->AddComponent<SphereCollider>()->radius = 0.3f;
        auto* body = o->AddComponent<RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        return o;
    }
    /// A door named name at the origin with a 2 m trigger; the part slides 2 m up at 1 m/s.
    Door* AddDoor(const char* name, bool save, bool autoClose) {
        SceneObject* o = W().CreateObject(name);
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(2.0f);
        // The moving part is a child of the door object. It slides in local space while the
        // trigger box on the parent stays in place.
        SceneObject* part = W().CreateObject("Leaf", &o->GetTransform());
        auto* door = o->AddComponent<Door>();
        door->door = part->GetHandle();
        door->closedPosition = Vec3(0.0f);
        door->openedPosition = Vec3(0.0f, 2.0f, 0.0f);
        door->speed = 1.0f;
        door->saveStatus = save;
        door->automaticallyClose = autoClose;
        return door;
    }
    static float PartHeight(const Door& d) { return d.door.Get()->GetTransform().LocalPosition().y; }
    Portal* AddPortal(const Vec3& at, const Vec3& to) {
        SceneObject* target = W().CreateObject("Destination");
        target->GetTransform().SetPosition(to);
        SceneObject* o = W().CreateObject("Portal");
        o->GetTransform().SetPosition(at);
        // Portal and DamageZone log a missing component when their object has no BoxCollider, so
        // both helpers add one.
        o->AddComponent<BoxCollider>()->size = Vec3(2.0f);
        auto* portal = o->AddComponent<Portal>();
        portal->destination = target->GetHandle();
        return portal;
    }
    DamageZone* AddZone(const Vec3& at) {
        SceneObject* o = W().CreateObject("Fire");
        o->GetTransform().SetPosition(at);
        o->AddComponent<BoxCollider>()->size = Vec3(4.0f);
        return o->AddComponent<DamageZone>();
    }

    // Belongs to the fixture and not to the world, so saved values survive ResetWorld. A new world
    // must be given it again through SetPrefs.
    Preferences prefs_ = Preferences::InMemory({});
};

class DoorTimes : public PropsTest, public testing::WithParamInterface<float> {
protected:
    // GetParam is static, so it can be read here while the base class is still being built.
    DoorTimes() : PropsTest(GetParam()) {}
};

TEST_P(DoorTimes, OpensAtItsSpeedForThePlayerAndClosesThreeSecondsAfterItLeaves) {
    Door* door = AddDoor("Gate", false, true);
    SceneObject* walker = AddWalker({0, 0, -5});
    // The walker is 5 m away and the trigger reaches 1 m from the door's centre, so nothing may
    // happen yet.
    Step(0.5f);
    EXPECT_EQ(door->CurrentState(), Door::State::Closed);

    walker->GetTransform().SetPosition({0, 0, 0});
    Step(1.0f);
    EXPECT_TRUE(door->openDoor);
    EXPECT_NEAR(PartHeight(*door), 1.0f, 0.1f);  // 1 m/s
    // Now 2.5 s since entry, more than the 2 s that 2 m at 1 m/s needs. The exact comparison shows
    // that the leaf does not overshoot.
    Step(1.5f);
    EXPECT_FLOAT_EQ(PartHeight(*door), 2.0f);  // stops at the open position
    EXPECT_EQ(door->CurrentState(), Door::State::Open);

    walker->GetTransform().SetPosition({0, 0, -5});
    // 2.8 s is just inside the three-second wait. The next 1.2 s bring it to 4.0 s, about one
    // second into the closing, and 2.5 s more leave ample time for the remaining metre.
    Step(2.8f);
    EXPECT_FLOAT_EQ(PartHeight(*door), 2.0f);  // still waiting
    EXPECT_EQ(door->CurrentState(), Door::State::Waiting);
    Step(1.2f);
    EXPECT_LT(PartHeight(*door), 2.0f);
    EXPECT_EQ(door->CurrentState(), Door::State::Closing);
    Step(2.5f);
    EXPECT_LT(PartHeight(*door), Door::kClosedDelta);
    EXPECT_EQ(door->CurrentState(), Door::State::Closed);
    EXPECT_FALSE(prefs_.HasKey("Gate"));  // no saveStatus
}

// Runs the door timeline at a fine and a coarse frame step, so speed and waiting time must not
// depend on the frame rate.
INSTANTIATE_TEST_SUITE_P(FrameSteps, DoorTimes, testing::Values(1.0f / 60.0f, 1.0f / 25.0f));

TEST_F(PropsTest, DoorWithoutAutomaticCloseStaysOpenAndOthersTagsDoNotOpenIt) {
    Door* door = AddDoor("Gate", false, false);
    SceneObject* walker = AddWalker({0, 0, -5});
    SceneObject* stranger = AddWalker({0, 0, 0}, "Untagged");
    Step(0.5f);
    EXPECT_FALSE(door->openDoor);
    // The stranger leaves before the walker enters, so the opening counted below can come only
    // from the Player tag.
    stranger->GetTransform().SetPosition({0, 0, 10});
    walker->GetTransform().SetPosition({0, 0, 0});
    Step(2.5f);
    walker->GetTransform().SetPosition({0, 0, -5});
    // Far longer than the three-second wait, so a door that closed by itself would show here.
    Step(10.0f);
    EXPECT_FLOAT_EQ(PartHeight(*door), 2.0f);
    EXPECT_EQ(door->OpenCount(), 1);
}

TEST_F(PropsTest, SavedDoorStartsOpenInALaterLoadAndSharesItsNameWithOthers) {
    Door* door = AddDoor("Cellar", true, true);
    SceneObject* walker = AddWalker({0, 0, 0});
    // After 0.2 s the leaf has moved only about 0.2 m, yet the value is already stored: saving
    // happens as the door starts to open, not when it is fully open.
    Step(0.2f);
    EXPECT_EQ(prefs_.GetInt("Cellar"), 1);
    (void)walker;
    (void)door;

    // A later load of a level: the same preferences, two doors of that name and one of another.
    WorldSettings s;
    s.contentRoot = testing_support::ContentDir();
    ResetWorld(s);
    W().SetPrefs(&prefs_);
    Door* again = AddDoor("Cellar", true, true);
    // This door does not save, but it still reads the value stored under its name and so starts
    // open.
    Door* twin = AddDoor("Cellar", false, false);
    Door* other = AddDoor("Attic", true, true);
    Frames(1);
    // One frame is far too short to slide 2 m at 1 m/s, so a saved door must be placed open
    // directly.
    EXPECT_FLOAT_EQ(PartHeight(*again), 2.0f);
    EXPECT_FLOAT_EQ(PartHeight(*twin), 2.0f);
    EXPECT_FLOAT_EQ(PartHeight(*other), 0.0f);
    EXPECT_FALSE(again->openDoor);  // open, but the player is not in it: it will close by itself
    // Three seconds of waiting leave about half a second of closing, so the leaf should be near
    // 1.5 m.
    Step(3.5f);
    EXPECT_LT(PartHeight(*again), 2.0f);
}

TEST_F(PropsTest, PortalTransfersAndRestsAndItsPairDoesNotSendThePlayerBack) {
    // Two portals pointing into each other's triggers.
    Portal* a = AddPortal({0, 0, 0}, {20, 0, 0});
    Portal* b = AddPortal({20, 0, 0}, {0, 0, 0});
    SceneObject* walker = AddWalker({0, 0, -5});
    // Lets the portals run with the walker outside, so that the move below is a real entry.
    Frames(2);
    walker->GetTransform().SetPosition({0, 0, 0});
    Frames(3);
    EXPECT_EQ(a->TransferCount(), 1);
    EXPECT_EQ(b->TransferCount(), 0);
    EXPECT_NEAR(walker->GetTransform().Position().x, 20.0f, 1e-4f);
    EXPECT_FALSE(a->Armed());
    // The receiving portal rests as well, although it has transferred nobody.
    EXPECT_FALSE(b->Armed());

    // Within 3 s: stepping out and back into a portal does nothing.
    walker->GetTransform().SetPosition({20, 0, -5});
    Frames(2);
    walker->GetTransform().SetPosition({20, 0, 0});
    Step(1.0f);
    EXPECT_EQ(b->TransferCount(), 0);
    EXPECT_NEAR(walker->GetTransform().Position().x, 20.0f, 1e-4f);

    // Rested: the next entry transfers.
    walker->GetTransform().SetPosition({20, 0, -5});
    // The walker waits outside while the rest runs out: with the 1 s above, about 3.5 s have
    // passed since the transfer. Returning then counts as a new entry.
    Step(2.5f);
    walker->GetTransform().SetPosition({20, 0, 0});
    Frames(3);
    EXPECT_EQ(b->TransferCount(), 1);
    EXPECT_NEAR(walker->GetTransform().Position().x, 0.0f, 1e-4f);
    EXPECT_EQ(b->LastTraveller(), "Walker");
}

TEST_F(PropsTest, PropsWithoutTheirBoxSayWhatIsMissing) {
    std::string out;
    // The sink holds a reference to the local string, so it has to be removed before the string
    // goes out of scope.
    const int sink = Log::AddSink([&out](const LogRecord& r) { out += r.Line() + "\n"; });
    W().CreateObject("Bare portal")->AddComponent<Portal>();
    W().CreateObject("Bare zone")->AddComponent<DamageZone>();
    Frames(2);
    Log::RemoveSink(sink);
    EXPECT_NE(out.find("(Portal) <color=yellow>Missing component</color> [BoxCollider] on Bare portal"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("(DamageZone) <color=yellow>Missing component</color> [BoxCollider] on Bare zone"),
              std::string::npos)
        << out;
}

TEST_F(PropsTest, DamageZoneBurnsThePlayerAtItsRateAndASoldierOnceAStepAtAFifth) {
    BuildFloor();
    Controller* player = level_test::LevelScene::AddPlayer({0, 0, 0});
    DamageZone* zone = AddZone({0, 0, 0});
    // A soldier of three colliders inside the zone: each reports its stay.
    SceneObject* soldier = W().CreateObject("Soldier");
    soldier->GetTransform().SetPosition({1, 0.5f, 1});
    soldier->AddComponent<AIController>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* bone = W().CreateObject("Bone", &soldier->GetTransform());
        bone->AddComponent<SphereCollider>()->radius = 0.2f;
        bone->AddComponent<RigidBody>()->isKinematic = true;
    }
    // One frame runs before the starting values are read, and the checks below use differences
    // from them, so damage dealt in that frame does not count.
    Frames(1);
    const float before = player->health;
    const float dealtBefore = zone->DamageDealt();
    const int hitsBefore = zone->HitCount();
    for (int i = 0; i < 50; ++i) W().Tick(W().FixedDeltaTime());  // about one second of fixed steps
    // One burn for the player and one for the soldier each step, however many colliders are inside.
    const int steps = (zone->HitCount() - hitsBefore) / 2;
    EXPECT_EQ((zone->HitCount() - hitsBefore) % 2, 0);
    EXPECT_NEAR(steps, 50, 1);
    // The time comes from the steps counted, so one step more or less does not upset the damage
    // checks. If a step lasts 0.02 s, 50 of them make 1 s: 5 off the player and 6 dealt in total.
    const float seconds = static_cast<float>(steps) * W().FixedDeltaTime();
    EXPECT_NEAR(before - player->health, 5.0f * seconds, 1e-3f);
    // Player 5 and soldier 1 per second: a soldier burnt once per collider would add 3.
    EXPECT_NEAR(zone->DamageDealt() - dealtBefore, 6.0f * seconds, 1e-3f);
}

TEST_F(PropsTest, SignFacesItsCameraAndWithoutOneKeepsLooking) {
    SceneObject* sign = W().CreateObject("Sign");
    auto* look = sign->AddComponent<LookAtCamera>();
    Frames(3);
    EXPECT_TRUE(look->characterCamera.Empty());
    // With no camera in the scene the handle stays empty and the sign keeps its starting
    // direction, +z.
    EXPECT_NEAR(sign->GetTransform().Forward().z, 1.0f, 1e-5f);

    SceneObject* eye = W().CreateObject("Eye");
    eye->GetTransform().SetPosition({10, 0, 0});
    look->characterCamera = eye->GetHandle();
    Frames(1);
    // The eye is on the +x side of a sign at the origin, so forward becomes (1, 0, 0). One frame
    // is enough, so the sign turns at once and not gradually.
    EXPECT_NEAR(sign->GetTransform().Forward().x, 1.0f, 1e-5f);
}

}  // namespace

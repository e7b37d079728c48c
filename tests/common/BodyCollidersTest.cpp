/*
 * Checks how Helper::ManageBodyColliders turns a list of bones into body part colliders with
 * damage factors. For plain bone lists the position in the list decides the part, so the tests
 * build bones by index and compare the results by index. The generic collider list is checked
 * separately, since there each entry brings its own factor. Further cases cover repeated set-up,
 * empty entries, short lists and bones without a rigid body, for both the soldier and the player's
 * controller.
 */
#include <gtest/gtest.h>

#include "ai/AIController.h"
#include "ai/AIHelper.h"
#include "character/BodyPartCollider.h"
#include "common/Helper.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/WorldFixture.h"

using BP = BodyPartCollider::BodyPart;
using platform::SceneObject;

namespace {

// The four multipliers all differ, so a wrong factor on a bone shows which group it was taken
// from.
class SoldierBodyColliders : public testing_support::WorldFixture {
protected:
    // Entries are written by index without resizing, so BodyParts must already hold 11 of them
    // when the component is created.
    SoldierBodyColliders() {
        soldier = W().CreateObject("Soldier")->AddComponent<AIController>();
        soldier->headMultiplier = 3.0f;
        soldier->bodyMultiplier = 1.0f;
        soldier->legsMultiplier = 0.5f;
        soldier->handsMultiplier = 0.25f;
        for (int i = 0; i < 11; ++i) soldier->BodyParts[static_cast<std::size_t>(i)] = Bone("bone" + std::to_string(i));
    }
    // Passing false for withBody leaves out the rigid body, for the test that expects a missing
    // one to be logged.
    platform::Handle<SceneObject> Bone(std::string name, bool withBody = true) {
        SceneObject* bone = W().CreateObject(std::move(name), &soldier->GetTransform());
        bone->AddComponent<platform::BoxCollider>();
        if (withBody) bone->AddComponent<platform::RigidBody>();
        return bone->GetHandle();
    }
    // Returns null if the bone has no part yet, but the entry itself must hold a live bone, as its
    // handle is dereferenced unchecked.
    BodyPartCollider* PartOf(std::size_t i) { return soldier->BodyParts[i].Get()->GetComponent<BodyPartCollider>(); }

    AIController* soldier = nullptr;
};

TEST_F(SoldierBodyColliders, EveryBoneGetsItsPartAndFactor) {
    Helper::ManageBodyColliders(soldier->BodyParts, *soldier);
    struct Expect {
        BP part;
        float factor;
    };
    // Indexed like BodyParts: 0 and 1 body, 2 head, 3 to 6 legs, 7 to 10 hands. Bone 3, for
    // example, must be Legs with the soldier's legsMultiplier of 0.5.
    const Expect table[11] = {{BP::Body, 1.0f},   {BP::Body, 1.0f},   {BP::Head, 3.0f},  {BP::Legs, 0.5f},
                              {BP::Legs, 0.5f},   {BP::Legs, 0.5f},   {BP::Legs, 0.5f},  {BP::Hands, 0.25f},
                              {BP::Hands, 0.25f}, {BP::Hands, 0.25f}, {BP::Hands, 0.25f}};
    ASSERT_EQ(soldier->allBodyColliders.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        BodyPartCollider* part = PartOf(i);
        ASSERT_NE(part, nullptr) << i;
        EXPECT_EQ(part->bodyPart, table[i].part) << i;
        EXPECT_FLOAT_EQ(part->damageMultiplayer, table[i].factor) << i;
        EXPECT_EQ(part->aiController.Get(), soldier);
        // Only the first entry carries the collider check.
        EXPECT_EQ(part->checkColliders, i == 0) << i;
        EXPECT_TRUE(soldier->BodyParts[i].Get()->GetComponent<platform::RigidBody>()->isKinematic) << i;
    }
    // A second set-up neither doubles the colliders nor the list.
    Helper::ManageBodyColliders(soldier->BodyParts, *soldier);
    EXPECT_EQ(soldier->allBodyColliders.size(), 11u);
    EXPECT_EQ(soldier->BodyParts[3].Get()->GetComponents<BodyPartCollider>().size(), 1u);
}

// The check is tied to index 0 and doesn't pass to the next bone: with that entry empty, the other
// ten are set up and none of them has the flag.
TEST_F(SoldierBodyColliders, EmptyFirstEntryLeavesNoBodyCollider) {
    soldier->BodyParts[0].Reset();
    Helper::ManageBodyColliders(soldier->BodyParts, *soldier);
    EXPECT_EQ(soldier->allBodyColliders.size(), 10u);
    for (const auto& h : soldier->allBodyColliders) EXPECT_FALSE(h.Get()->checkColliders);
}

// The capture has to exist before the call to catch its messages. A bone without a rigid body is
// reported but still gets its collider, so all 4 remaining entries are counted.
TEST_F(SoldierBodyColliders, ShortListsAndMissingBodiesAreReportedNotFatal) {
    platform::LogCapture log;
    soldier->BodyParts.resize(4);
    soldier->BodyParts[1] = Bone("noBody", false);
    Helper::ManageBodyColliders(soldier->BodyParts, *soldier);
    EXPECT_EQ(soldier->allBodyColliders.size(), 4u);
    EXPECT_TRUE(log.Contains("4 of 11 bones")) << log.Dump();
    EXPECT_TRUE(log.Contains("[RigidBody] on the bone noBody of Soldier")) << log.Dump();
}

// An empty entry is skipped, so three entries give two colliders. The factor comes from the entry,
// not the soldier: the tail has part Head yet keeps 0.5 rather than headMultiplier's 3. Unlike the
// bone list, this overload leaves the rigid bodies non-kinematic.
TEST_F(SoldierBodyColliders, GenericCollidersKeepTheHeadPartAndTheirBodies) {
    std::vector<AIHelper::GenericCollider> colliders(3);
    colliders[0] = {"jaw", Bone("jaw"), 2.0f};
    colliders[2] = {"tail", Bone("tail"), 0.5f};  // entry 1 left empty
    Helper::ManageBodyColliders(colliders, *soldier);
    ASSERT_EQ(soldier->allBodyColliders.size(), 2u);
    BodyPartCollider* jaw = colliders[0].collider.Get()->GetComponent<BodyPartCollider>();
    BodyPartCollider* tail = colliders[2].collider.Get()->GetComponent<BodyPartCollider>();
    EXPECT_TRUE(jaw->checkColliders);
    EXPECT_FALSE(tail->checkColliders);
    EXPECT_EQ(jaw->bodyPart, BP::Head);
    EXPECT_EQ(tail->bodyPart, BP::Head);
    EXPECT_FLOAT_EQ(tail->damageMultiplayer, 0.5f);
    EXPECT_FALSE(colliders[0].collider.Get()->GetComponent<platform::RigidBody>()->isKinematic);
}

}  // namespace

#include "character/Controller.h"

namespace {

class CharacterBodyColliders : public testing_support::WorldFixture {};

// Three bones are enough to reach index 2, the head. Parts are still assigned by position when the
// other eight are absent, and bone 0 still gets the collider check.
TEST_F(CharacterBodyColliders, ShortListIsReportedAndTheListedBonesStillWork) {
    auto* ctl = W().CreateObject("Player")->AddComponent<Controller>();
    std::vector<platform::Handle<SceneObject>> bones;
    for (const char* name : {"hips", "spine", "head"}) {
        SceneObject* bone = W().CreateObject(name, &ctl->GetTransform());
        bone->AddComponent<platform::BoxCollider>();
        bone->AddComponent<platform::RigidBody>();
        bones.push_back(bone->GetHandle());
    }
    platform::LogCapture log;
    Helper::ManageBodyColliders(bones, *ctl);
    EXPECT_TRUE(log.Contains("3 of 11 bones")) << log.Dump();
    BodyPartCollider* head = bones[2].Get()->GetComponent<BodyPartCollider>();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->bodyPart, BP::Head);
    EXPECT_TRUE(bones[0].Get()->GetComponent<BodyPartCollider>()->checkColliders);
}

}  // namespace

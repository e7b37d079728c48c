// The character's designer fields as content files name them, and their copying into instances.

#include <gtest/gtest.h>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

namespace {

// Gives each test a world that knows the component types before any scene text is loaded, since
// the texts name their components by string.
class CharacterContent : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        RegisterCharacterTypes();
        RegisterAITypes();
        RegisterCameraTypes();
        RegisterInventoryTypes();
        RegisterWeaponsTypes();
        RegisterUITypes();
    }
};

// The references run both ways: the player names hips, head and rig, which are declared further
// down as its own children, and the rig names the player back. Loading therefore has to cope with
// ids that come later and with a circle. The null in BodyParts is an entry in its own right and
// holds the place between hips and head.
constexpr const char* kScene = R"({"objects": [
  {"name": "Player", "id": "player", "components": [
     {"type": "Controller", "health": 50, "playDamageSoundsDelay": 3, "TypeOfCamera": "TopDown",
      "CameraParameters": {"lockCamera": true, "tpXLimitMin": -30, "bobbingValues": {"bobbingRotationAxis": "X"}},
      "BodyParts": [{"ref": "hips"}, null, {"ref": "head"}], "headMultiplier": 3,
      "multiplayerTeam": "FirstTeam", "canKillOthers": "OnlyOpponents", "CameraController": {"ref": "rig"}},
     {"type": "InventoryManager", "FistDamage": 35}],
   "children": [{"name": "Hips", "id": "hips"}, {"name": "Head", "id": "head"},
                {"name": "Rig", "id": "rig", "components": [{"type": "CameraController", "Controller": {"ref": "player"}}]}]},
  {"name": "Soldier", "components": [{"type": "AIController", "Attacks": [{"AttackType": "Fire", "Damage": 7}]}]},
  {"name": "Bone", "components": [{"type": "BodyPartCollider", "bodyPart": "Legs", "damageMultiplayer": 0.5}]}
]})";

// Loads the scene once, checks the loaded objects, then instantiates the loaded player and
// compares the copy with it.
TEST_F(CharacterContent, DesignerFieldsLoadUnderTheirNamesAndInstancesGetTheirOwnBones) {
    platform::LogCapture log;
    ASSERT_TRUE(platform::ContentLoader::LoadSceneText(W(), kScene, "character.json"));
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0) << log.Dump();

    platform::SceneObject* player = W().FindByName("Player");
    ASSERT_NE(player, nullptr);
    Controller* c = player->GetComponent<Controller>();
    ASSERT_NE(c, nullptr);
    // The scene text lists no state machine for the player, so it can only have come with the
    // Controller.
    EXPECT_NE(player->GetComponent<platform::AnimationStateMachine>(), nullptr) << "a controller brings its machine";
    EXPECT_FLOAT_EQ(c->health, 50.0f);
    EXPECT_EQ(c->playDamageSoundsDelay, 3);
    EXPECT_EQ(c->TypeOfCamera, CharacterHelper::CameraType::TopDown);
    EXPECT_TRUE(c->CameraParameters.lockCamera);
    EXPECT_FLOAT_EQ(c->CameraParameters.tpXLimitMin, -30.0f);
    EXPECT_FLOAT_EQ(c->CameraParameters.tpXLimitMax, 80.0f) << "fields left out keep their defaults";
    EXPECT_EQ(c->CameraParameters.bobbingValues.bobbingRotationAxis, Helper::RotationAxes::X);
    EXPECT_EQ(c->multiplayerTeam, MultiplayerHelper::Teams::FirstTeam);
    EXPECT_EQ(c->canKillOthers, MultiplayerHelper::CanKillOthers::OnlyOpponents);
    // The list from the content replaces the default one: a fresh Controller has room for eleven
    // bones, which MakeCharacter fills without resizing, yet three entries here give a size of
    // three.
    ASSERT_EQ(c->BodyParts.size(), 3u);
    EXPECT_EQ(c->BodyParts[0].Get(), W().FindByName("Hips"));
    EXPECT_TRUE(c->BodyParts[1].Empty());
    ASSERT_NE(c->CameraController.Get(), nullptr);
    // Closes the circle: from the player to its rig and back to the same Controller.
    EXPECT_EQ(c->CameraController.Get()->Controller.Get(), c);
    EXPECT_FLOAT_EQ(player->GetComponent<InventoryManager>()->FistDamage, 35.0f);
    // The scene text names no slots, so these eight are the default.
    EXPECT_EQ(player->GetComponent<InventoryManager>()->slots.size(), 8u);

    const AIController* soldier = W().FindByName("Soldier")->GetComponent<AIController>();
    ASSERT_EQ(soldier->Attacks.size(), 1u);
    EXPECT_EQ(soldier->Attacks[0].AttackType, AIHelper::AttackTypes::Fire);
    EXPECT_EQ(soldier->Attacks[0].Damage, 7);
    const BodyPartCollider* part = W().FindByName("Bone")->GetComponent<BodyPartCollider>();
    EXPECT_EQ(part->bodyPart, BodyPartCollider::BodyPart::Legs);
    EXPECT_FLOAT_EQ(part->damageMultiplayer, 0.5f);

    // A copy refers to its own bones and rig, and keeps the designer values.
    platform::SceneObject* copy = W().Instantiate(*player);
    Controller* cc = copy->GetComponent<Controller>();
    EXPECT_FLOAT_EQ(cc->headMultiplier, 3.0f);
    ASSERT_NE(cc->BodyParts[0].Get(), nullptr);
    // A handle copied as it stands would still lead to the original's hips. The check after this
    // one adds that the new bone hangs under the copy and is not just some other object.
    EXPECT_NE(cc->BodyParts[0].Get(), c->BodyParts[0].Get());
    EXPECT_TRUE(cc->BodyParts[0].Get()->GetTransform().IsChildOf(copy->GetTransform()));
    EXPECT_EQ(cc->CameraController.Get()->Controller.Get(), cc);
}

TEST_F(CharacterContent, AMisspelledFieldIsReportedAndTheRestLoads) {
    platform::LogCapture log;
    // The wrong spelling is intended. Loading still succeeds, and the valid name after the bad one
    // is still read, so health ends at 60 and not at 5.
    ASSERT_TRUE(platform::ContentLoader::LoadSceneText(
        W(), R"({"objects": [{"name": "P", "components": [{"type": "Controller", "heatlh": 5, "health": 60}]}]})",
        "typo.json"));
    EXPECT_EQ(log.Count("heatlh"), 1) << log.Dump();
    EXPECT_FLOAT_EQ(W().FindByName("P")->GetComponent<Controller>()->health, 60.0f);
}

}  // namespace

// Grass zones: who is hidden, and when the mark goes.

#include <gtest/gtest.h>

#include "ai/AIArea.h"
#include "level/StealthZone.h"
#include "tests/level/LevelScene.h"

using namespace platform;

namespace level_test {
namespace {

// Adds a builder that makes a grass zone together with the AIArea it depends on, since a zone
// finds the characters it may hide through that area's player list.
class StealthZoneTest : public LevelScene {
protected:
    /// A 4 x 4 zone centred at (5, 0, 5) and an AI zone that knows the character.
    StealthZone* AddGrass(Controller& c, bool squatOnly) {
        SceneObject* zoneObject = W().CreateObject("AI Zone");
        auto* area = zoneObject->AddComponent<AIArea>();
        // The area is not to build itself; the one record it needs is written by hand below.
        area->buildOnEnable = false;
        auto record = std::make_shared<AIHelper::Opponent>();
        record->player = c.Owner().GetHandle();
        record->controller = Handle<Controller>(&c);
        area->allPlayersInScene.push_back(record);
        SceneObject* grass = W().CreateObject("Grass");
        grass->GetTransform().SetPosition({5.0f, 0.0f, 5.0f});
        // The scale is the zone's size: 4 wide around 5 covers x and z from 3 to 7.
        grass->GetTransform().SetLocalScale({4.0f, 1.0f, 4.0f});
        auto* zone = grass->AddComponent<StealthZone>();
        zone->hideOnlyWhenSquatting = squatOnly;
        return zone;
    }
};

TEST_F(StealthZoneTest, RectangleIsOpenAndIgnoresHeight) {
    SceneObject* grass = W().CreateObject("Grass");
    grass->GetTransform().SetPosition({5.0f, 0.0f, 5.0f});
    grass->GetTransform().SetLocalScale({4.0f, 1.0f, 4.0f});
    auto* zone = grass->AddComponent<StealthZone>();
    struct Case {
        Vec3 p;
        bool inside;
    } cases[] = {{{5, 0, 5}, true},  {{6.9f, 30, 3.1f}, true}, {{7, 0, 5}, false},
                 {{5, 0, 3}, false}, {{2.9f, 0, 5}, false},    {{5, -4, 6.99f}, true}};
    // Points exactly on an edge (x = 7, z = 3) are outside, while 6.9 and 6.99 are inside. Heights
    // of 30 and -4 change nothing.
    for (const Case& c : cases) EXPECT_EQ(zone->Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST_F(StealthZoneTest, StandingCharacterHidesAndIsSeenAgainOnLeaving) {
    BuildFloor();
    Controller* c = AddPlayer({5.0f, 0.0f, 5.0f});
    StealthZone* zone = AddGrass(*c, false);
    Frames(2);
    EXPECT_TRUE(c->inGrass);
    // The mark is the instance id of the zone's object; -1 means that no zone holds the character.
    EXPECT_EQ(c->currentGrassID, zone->Owner().InstanceId());
    EXPECT_TRUE(StealthZone::IsHidden(*c));

    // x = 12 is well past the zone's edge at 7.
    c->GetTransform().SetPosition({12.0f, 0.0f, 5.0f});
    Frames(1);
    EXPECT_FALSE(c->inGrass);
    EXPECT_EQ(c->currentGrassID, -1);
    EXPECT_FALSE(StealthZone::IsHidden(*c));
}

TEST_F(StealthZoneTest, SquatOnlyZoneHidesTheCrouchedAndNotTheStanding) {
    BuildFloor();
    Controller* c = AddPlayer({5.0f, 0.0f, 5.0f});
    StealthZone* zone = AddGrass(*c, true);
    Frames(1);
    c->isCrouch = true;
    // Calling Apply directly keeps a frame's other updates from running between setting isCrouch
    // and the check.
    zone->Apply(*c);
    EXPECT_TRUE(StealthZone::IsHidden(*c));
    // The position stays the same, so only the change of posture can clear the mark.
    c->isCrouch = false;  // stands up inside the grass
    zone->Apply(*c);
    EXPECT_FALSE(c->inGrass);
    EXPECT_EQ(c->currentGrassID, -1);
}

TEST_F(StealthZoneTest, LeavingAnotherZoneKeepsThisZonesMark) {
    BuildFloor();
    Controller* c = AddPlayer({5.0f, 0.0f, 5.0f});
    StealthZone* here = AddGrass(*c, false);
    SceneObject* far = W().CreateObject("Far grass");
    far->GetTransform().SetPosition({-20.0f, 0.0f, 0.0f});
    auto* other = far->AddComponent<StealthZone>();
    Frames(2);
    // A zone may clear only a mark that carries its own id. If it cleared any mark it found, a
    // character in one zone would be revealed by every other zone it is not in.
    other->Apply(*c);  // outside the far zone, but marked by the near one
    EXPECT_EQ(c->currentGrassID, here->Owner().InstanceId());
    EXPECT_TRUE(c->inGrass);
}

TEST_F(StealthZoneTest, NoAIZoneIdles) {
    BuildFloor();
    Controller* c = AddPlayer({5.0f, 0.0f, 5.0f});
    // Built without AddGrass, which would also create an AIArea. The player stands in the middle
    // of the grass, but with no area to list it the zone must leave it unmarked.
    SceneObject* grass = W().CreateObject("Grass");
    grass->GetTransform().SetPosition({5.0f, 0.0f, 5.0f});
    grass->AddComponent<StealthZone>();
    Frames(3);
    EXPECT_FALSE(c->inGrass);
}

}  // namespace
}  // namespace level_test

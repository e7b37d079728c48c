// The shipped level with AI soldiers: its zone takes the soldiers and covers standing on it, and the
// soldiers set off along their routes.

#include <gtest/gtest.h>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "app/GameTypes.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

TEST(SoldierLevel, ZoneTakesItsSoldiersAndCoversAndTheyPatrol) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    World world(s);
    Log::SetConsoleEnabled(false);
    ASSERT_TRUE(world.LoadSceneNow(3));
    world.Tick(1.0f / 60.0f);
    AIArea* zone = world.FindFirst<AIArea>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->allEnemiesInZone.size(), 4u);
    EXPECT_EQ(zone->allCoversInZone.size(), 2u);
    std::vector<Vec3> start;
    for (const AIController* soldier : world.FindAll<AIController>()) {
        EXPECT_EQ(soldier->aiArea.Get(), zone);
        start.push_back(soldier->GetTransform().Position());
    }
    for (int i = 0; i < 60 * 8; ++i) world.Tick(1.0f / 60.0f);
    int walked = 0;
    std::size_t i = 0;
    for (const AIController* soldier : world.FindAll<AIController>()) {
        if (Distance(soldier->GetTransform().Position(), start[i++]) > 2.0f) ++walked;
        EXPECT_FALSE(soldier->observer && Distance(soldier->GetTransform().Position(), start[i - 1]) > 0.1f);
    }
    EXPECT_EQ(walked, 3) << "the three patrols walk, the observer stays";
}

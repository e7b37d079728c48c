// The growing floor: its thresholds, the rows it adds, the walls it scatters and its navigation rebuild.

#include <gtest/gtest.h>

#include "ai/AIArea.h"
#include "app/GameTypes.h"
#include "level/GenerateFloor.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "tests/level/LevelScene.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIManager.h"

using namespace platform;

namespace level_test {
namespace {

class GenerateFloorTest : public LevelScene {
protected:
    /// A 20 x 20 tile whose top is at y = 0, a zone that knows a "player" object, the floor grower.
    GenerateFloor* Build(float tileSize = 20.0f, int walls = 0, SceneObject* player = nullptr) {
        tile_ = W().CreateObject("Tile");
        tile_->GetTransform().SetLocalScale({tileSize, 1.0f, tileSize});
        auto* box = tile_->AddComponent<BoxCollider>();
        box->center = Vec3(0.0f, -0.5f, 0.0f);
        SceneObject* zone = W().CreateObject("Floor zone");
        area_ = zone->AddComponent<AIArea>();
        area_->layers = LayerMask(1u);
        area_->agentRadius = 0.35f;
        player_ = player != nullptr ? player : W().CreateObject("Player");
        player_->GetTransform().SetPosition({0.0f, 0.5f, 0.0f});  // on the thresholds: none crossed
        auto record = std::make_shared<AIHelper::Opponent>();
        record->player = player_->GetHandle();
        area_->allPlayersInScene.push_back(record);
        auto* grow = zone->AddComponent<GenerateFloor>();
        grow->floor = tile_->GetHandle();
        for (int i = 0; i < walls; ++i) {
            SceneObject* wall = W().CreateObject("Wall");
            wall->GetTransform().SetLocalScale({1.0f, 3.0f, 1.0f});
            wall->AddComponent<BoxCollider>();
            grow->walls.push_back(wall->GetHandle());
        }
        return grow;
    }
    int WallsOn(const SceneObject& tile) const {
        int n = 0;
        const Transform& t = tile.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i) n += t.Child(i)->Owner().ActiveSelf() ? 1 : 0;
        return n;
    }
    void Put(float x, float z) { player_->GetTransform().SetPosition({x, 0.5f, z}); }
    bool OnMesh(float x, float z) {
        NavHit hit;
        return W().GetSystem<Navigation>().SamplePosition({x, 0.0f, z}, 0.3f, ~0u, hit);
    }

    SceneObject* tile_ = nullptr;
    SceneObject* player_ = nullptr;
    AIArea* area_ = nullptr;
};

TEST_F(GenerateFloorTest, CrossingAThresholdAddsARowAndTheMeshFollowsNextFrame) {
    GenerateFloor* grow = Build();
    Frames(2);
    EXPECT_EQ(grow->TileCount(), 0);
    EXPECT_FALSE(OnMesh(0.0f, 22.0f));

    // Ahead, left of the middle: the threshold is the tile's centre; the new tile sits 20 - 5 m further.
    // The left threshold is crossed too: its row has a tile beside the original and one beside the row
    // grown ahead.
    Put(-1.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(grow->TileCount(), 3);
    EXPECT_FLOAT_EQ(grow->overpassZ, 15.0f);
    EXPECT_FLOAT_EQ(grow->zFloorPartsCount, 1.0f);
    EXPECT_FLOAT_EQ(grow->overpassNegativeX, -15.0f);
    EXPECT_TRUE(grow->buildNavMesh);
    Frames(1);
    EXPECT_FALSE(grow->buildNavMesh);
    EXPECT_TRUE(OnMesh(0.0f, 22.0f));
    EXPECT_TRUE(OnMesh(-22.0f, 22.0f));

    // To the right, while behind the new threshold ahead: one tile beside the original and one beside
    // the row grown ahead.
    Put(1.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(grow->TileCount(), 5);
    EXPECT_FLOAT_EQ(grow->overpassX, 15.0f);

    // Behind: a row across the original's column and the ones grown to the right and to the left.
    Put(1.0f, -1.0f);
    Frames(2);
    EXPECT_EQ(grow->TileCount(), 8);
    EXPECT_FLOAT_EQ(grow->overpassNegativeZ, -15.0f);
    EXPECT_FLOAT_EQ(grow->negativeZFloorPartsCount, 1.0f);
    EXPECT_TRUE(OnMesh(-22.0f, -22.0f));
    EXPECT_TRUE(OnMesh(22.0f, -22.0f));

    // Standing still adds nothing more; below the floor nothing grows.
    Frames(5);
    EXPECT_EQ(grow->TileCount(), 8);
    player_->GetTransform().SetPosition({-1.0f, -2.0f, 40.0f});
    Frames(2);
    EXPECT_EQ(grow->TileCount(), 8);
}

TEST_F(GenerateFloorTest, EachDirectionGrowsARowThere) {
    using Field = float GenerateFloor::*;
    struct Case {
        const char* name;
        float x, z;              // where the character steps, just past the thresholds
        Field threshold, count;  // what moves on
        float movedTo;
        float probeX, probeZ;  // a point only the new row covers
    } cases[] = {
        {"ahead", -1.0f, 1.0f, &GenerateFloor::overpassZ, &GenerateFloor::zFloorPartsCount, 15.0f, 0.0f, 22.0f},
        {"right", 1.0f, -1.0f, &GenerateFloor::overpassX, &GenerateFloor::xFloorPartsCount, 15.0f, 22.0f, 0.0f},
        {"behind", 0.0f, -1.0f, &GenerateFloor::overpassNegativeZ, &GenerateFloor::negativeZFloorPartsCount, -15.0f,
         0.0f, -22.0f},
        {"left", -1.0f, 0.0f, &GenerateFloor::overpassNegativeX, &GenerateFloor::negativeXFloorPartsCount, -15.0f,
         -22.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        GenerateFloor* grow = Build();
        Frames(2);
        ASSERT_FALSE(OnMesh(c.probeX, c.probeZ)) << c.name;
        Put(c.x, c.z);
        Frames(2);
        EXPECT_FLOAT_EQ(grow->*c.threshold, c.movedTo) << c.name;
        EXPECT_FLOAT_EQ(grow->*c.count, 1.0f) << c.name;
        EXPECT_TRUE(OnMesh(c.probeX, c.probeZ)) << c.name;
        // Past the next threshold only: one more row, not one a frame.
        const int tiles = grow->TileCount();
        Frames(3);
        EXPECT_EQ(grow->TileCount(), tiles) << c.name;
    }
}

TEST_F(GenerateFloorTest, ACharacterFallenFarBelowTheFloorDies) {
    struct Case {
        float depth;  // below the floor's height
        bool dies;
    } cases[] = {
        {GenerateFloor::kFallLimit - 0.5f, false},
        {GenerateFloor::kFallLimit + 0.5f, true},
        {GenerateFloor::kFallLimit * 5.0f, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Controller* character = AddPlayer({0.0f, 0.5f, 0.0f});
        GenerateFloor* grow = Build(20.0f, 0, &character->Owner());
        Frames(2);
        character->GetTransform().SetPosition({-40.0f, -c.depth, 0.0f});
        Frames(1);
        EXPECT_EQ(character->IsDead(), c.dies) << c.depth;
        EXPECT_EQ(character->health <= 0.0f, c.dies) << c.depth;
        EXPECT_EQ(grow->TileCount(), 0) << "nothing grows under a falling character";
        // Dead once: no more damage while it keeps falling.
        const float health = character->health;
        character->GetTransform().SetPosition({-40.0f, -c.depth - 10.0f, 0.0f});
        Frames(2);
        if (c.dies) { EXPECT_FLOAT_EQ(character->health, health) << c.depth; }
    }
}

TEST_F(GenerateFloorTest, WallFrequencyAndSpacing) {
    struct Case {
        float frequency;
        int distance;
        int minWalls, maxWalls;
    } cases[] = {
        {100.0f, 5, 0, 0},  // never
        {0.0f, 5, 24, 25},  // nearly every point of the 5 x 5 grid
        {0.0f, 10, 8, 9},   // 3 x 3
        {0.0f, 0, 0, 0},    // no spacing: no walls (and no endless loop)
        {0.0f, -3, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        GenerateFloor* grow = Build(20.0f, 2);
        grow->wallsFrequency = c.frequency;
        grow->wallsDistance = c.distance;
        Frames(1);
        SceneObject* target = W().Instantiate(*tile_, Vec3(0.0f, 0.0f, 50.0f), kQuatIdentity);
        grow->GenerateObstacles(*target);
        const int n = WallsOn(*target);
        EXPECT_GE(n, c.minWalls) << c.frequency << " / " << c.distance;
        EXPECT_LE(n, c.maxWalls) << c.frequency << " / " << c.distance;
        if (n > 0) {
            // Walls stand on the tile at their own size.
            const Transform& wall = target->GetTransform().Child(0)->Owner().GetTransform();
            EXPECT_NEAR(wall.LossyScale().y, 3.0f, 1e-4f);
            EXPECT_NEAR(wall.Position().y, 1.5f, 1e-4f);
        }
    }
}

TEST_F(GenerateFloorTest, NoZoneNoFloorOrATinyTileIdle) {
    std::string out;
    const int sink = Log::AddSink([&out](const LogRecord& r) { out += r.Line() + "\n"; });
    GenerateFloor* tiny = Build(4.0f);
    Put(-1.0f, 3.0f);
    Frames(3);
    EXPECT_EQ(tiny->TileCount(), 0);
    EXPECT_NE(out.find("(GenerateFloor) <color=yellow>The floor tile is too small</color> [Tile]"), std::string::npos)
        << out;

    SetUp();
    SceneObject* alone = W().CreateObject("No zone");
    auto* idle = alone->AddComponent<GenerateFloor>();
    SceneObject* tile = W().CreateObject("Tile");
    tile->GetTransform().SetLocalScale({20.0f, 1.0f, 20.0f});
    idle->floor = tile->GetHandle();
    SceneObject* noFloor = W().CreateObject("No floor");
    noFloor->AddComponent<GenerateFloor>();
    Frames(3);
    EXPECT_EQ(idle->TileCount(), 0);
    Log::RemoveSink(sink);
}

// In the shipped level a character dropped far below the growing floor dies there and the game-over menu
// opens, as after any death.
TEST(GrowingFloorLevel, FallingOffTheFloorEndsTheGame) {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    World world(s);
    Log::SetConsoleEnabled(false);
    ASSERT_TRUE(world.LoadSceneNow(4));
    for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60.0f);
    Controller* player = world.FindFirst<Controller>();
    GenerateFloor* floor = world.FindFirst<GenerateFloor>();
    UIManager* ui = world.FindFirst<UIManager>();
    ASSERT_TRUE(player != nullptr && floor != nullptr && ui != nullptr);
    SceneObject* gameOver = ui->SinglePlayerGame.SinglePlayerGameGameOver.MainObject.Get();
    ASSERT_NE(gameOver, nullptr);
    EXPECT_FALSE(gameOver->ActiveSelf());

    const float floorY = floor->floor.Get()->GetTransform().Position().y;
    player->GetTransform().SetPosition({-200.0f, floorY - GenerateFloor::kFallLimit - 1.0f, 0.0f});
    for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60.0f);
    EXPECT_TRUE(player->IsDead());
    EXPECT_TRUE(gameOver->ActiveSelf());
}

}  // namespace
}  // namespace level_test

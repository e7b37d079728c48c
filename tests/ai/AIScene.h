#pragma once
// Small AI scenes built in code: a floor under an AI zone's navigation mesh, walls, player characters with
// hips and head, and soldiers with eyes, an agent and optional patrol routes.

#include <memory>
#include <vector>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "character/Controller.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

namespace ai_test {

/// The shipped level 3 after its first 1.5 s, its chasers removed: the world, the player and the observer.
struct LevelThree {
    std::unique_ptr<platform::World> world;
    Controller* player = nullptr;
    AIController* observer = nullptr;
};
/// Loads it with seed 7; fails the test (and leaves the pointers null) when it cannot.
LevelThree LoadLevelThree();

class AIScene : public testing_support::WorldFixture {
protected:
    AIScene() : WorldFixture(1.0f / 60.0f) {}
    void SetUp() override;

    /// A flat floor with an AI zone over it; the zone starts with the first frame.
    AIArea* BuildZone(float size = 60.0f);
    /// A wall box centred at p (on the Default layer, so it blocks sight but not the mesh already built).
    platform::SceneObject* AddWall(const platform::Vec3& p, const platform::Vec3& size);
    /// A player character at p facing yaw, with hips (1 m) and head (1.6 m) objects.
    Controller* AddPlayer(const platform::Vec3& p, float yaw = 0.0f);
    /// A soldier at p facing yaw with its eyes at 1.7 m and an optional route through the points.
    AIController* AddSoldier(const platform::Vec3& p, float yaw = 0.0f, std::vector<platform::Vec3> route = {},
                             Helper::NextPointAction action = Helper::NextPointAction::NextPoint);
    /// Points of the soldier's route (its waypoints' objects).
    /// Runs frames until the zone sees a character on its area (characters check the mesh once a second).
    void UntilInZone();
    MovementBehavior* RouteOf(AIController* soldier) { return soldier->MovementBehaviour.Get(); }

    AIArea* zone = nullptr;
};

}  // namespace ai_test

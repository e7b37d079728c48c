/*
 * Builds the worlds that the AI tests run in, either the shipped level 3 or a small scene
 * assembled from parts. SetUp replaces the fixture's world first, because the builders create
 * their objects in it and AddPlayer looks up a layer by name. BuildZone stores its zone in the
 * fixture, and UntilInZone later reads it, so a zone must be built before waiting on it. The
 * builders run no frames themselves, which leaves the test to step the world once its scene is
 * complete.
 */
#include "tests/ai/AIScene.h"

#include "ai/MovementBehavior.h"
#include "app/GameTypes.h"
#include "level/GameManager.h"
#include "level/myenemctr.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"

using namespace platform;

namespace ai_test {

// The two raw pointers refer to objects inside the returned world, so they are valid only while
// that world lives. Moving the struct keeps them valid, because the world itself stays on the
// heap.
LevelThree LoadLevelThree() {
    RegisterGameTypes();
    WorldSettings s;
    s.seed = 7;
    s.contentRoot = testing_support::ContentDir();
    LevelThree level;
    level.world = std::make_unique<World>(s);
    World& world = *level.world;
    Log::SetConsoleEnabled(false);
    // An EXPECT is used because ASSERT cannot return from a function with a result. Execution goes
    // on after a failed load, so the lookups below must cope with finding nothing.
    EXPECT_TRUE(world.LoadSceneNow(3));
    for (int i = 0; i < 90; ++i) world.Tick(1.0f / 60.0f);
    for (myenemctr* chaser : world.FindAll<myenemctr>()) world.Destroy(&chaser->Owner());
    if (const auto* manager = world.FindFirst<GameManager>(); manager != nullptr && !manager->controllers.empty())
        level.player = manager->controllers[0].Get();
    // If several soldiers are observers, the last one found is kept.
    for (AIController* soldier : world.FindAll<AIController>())
        if (soldier->observer) level.observer = soldier;
    EXPECT_TRUE(level.player != nullptr && level.observer != nullptr);
    return level;
}

void AIScene::SetUp() {
    WorldSettings s;
    s.seed = 77;
    s.contentRoot = testing_support::ContentDir();  // the layer table
    ResetWorld(s);
    Log::SetConsoleEnabled(false);
}

AIArea* AIScene::BuildZone(float size) {
    SceneObject* floor = W().CreateObject("Floor");
    // The box is 0.2 m thick and centred at -0.1, which puts its top at height 0, where characters
    // and waypoints are placed.
    floor->GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
    floor->AddComponent<BoxCollider>()->size = Vec3(size, 0.2f, size);
    SceneObject* o = W().CreateObject("AI Zone");
    // The object stays inactive while the zone is configured, so activation finds the layers,
    // radius and area already set.
    o->SetActive(false);
    zone = o->AddComponent<AIArea>();
    zone->layers = LayerMask(1u);  // Default
    zone->agentRadius = 0.35f;
    zone->defaultArea = 3;
    o->SetActive(true);
    return zone;
}

void AIScene::UntilInZone() {
    // The wait is at most 180 frames, 3 s at 60 frames a second, which covers several of the
    // once-a-second mesh checks. The ASSERT below leaves only this function, so a calling test
    // continues after a failure unless it checks for one.
    for (int i = 0; i < 180 && !zone->hasAnyPlayerInZone; ++i) Frames(1);
    ASSERT_TRUE(zone->hasAnyPlayerInZone);
}

SceneObject* AIScene::AddWall(const Vec3& p, const Vec3& size) {
    SceneObject* wall = W().CreateObject("Wall");
    wall->GetTransform().SetPosition(p);
    wall->AddComponent<BoxCollider>()->size = size;
    return wall;
}

Controller* AIScene::AddPlayer(const Vec3& p, float yaw) {
    const int character = W().GetLayers().NameToLayer("Character");
    SceneObject* player = W().CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(character);
    player->GetTransform().SetPosition(p);
    player->GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    auto* controller = player->AddComponent<Controller>();
    player->AddComponent<SoundSource>();
    SceneObject* body = W().CreateObject("swat body", &player->GetTransform());
    body->SetLayer(character);
    auto* capsule = body->AddComponent<CapsuleCollider>();
    // Half of the 1.8 m height as the centre puts the capsule's bottom at the feet, so p is the
    // point on the ground.
    capsule->center = Vec3(0.0f, 0.9f, 0.0f);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    // Kinematic, so gravity and contacts do not move the body away from its parent.
    body->AddComponent<RigidBody>()->isKinematic = true;
    SceneObject* hips = W().CreateObject("Hips", &player->GetTransform());
    hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    SceneObject* head = W().CreateObject("Head", &player->GetTransform());
    head->GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    controller->BodyObjects.Hips = hips->GetHandle();
    controller->BodyObjects.Head = head->GetHandle();
    return controller;
}

AIController* AIScene::AddSoldier(const Vec3& p, float yaw, std::vector<Vec3> route, Helper::NextPointAction action) {
    SceneObject* o = W().CreateObject("Soldier");
    // As with the zone, the soldier is activated only at the end, once its eyes, agent radius and
    // route are in place.
    o->SetActive(false);
    o->GetTransform().SetPosition(p);
    o->GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    SceneObject* eyes = W().CreateObject("Eyes", &o->GetTransform());
    eyes->GetTransform().SetLocalPosition({0.0f, 1.7f, 0.0f});
    auto* soldier = o->AddComponent<AIController>();
    soldier->directionObject = eyes->GetHandle();
    // Equal to the radius BuildZone gives the mesh, so the agent fits wherever the mesh allows it;
    // change the two together.
    soldier->navMeshAgentParameters.radius = 0.35f;
    // An empty route leaves the movement behaviour unset, so the soldier has no patrol. Otherwise
    // the waypoints keep the given order and share one action.
    if (!route.empty()) {
        SceneObject* r = W().CreateObject("Route");
        auto* behaviour = r->AddComponent<MovementBehavior>();
        for (const Vec3& q : route) {
            SceneObject* point = W().CreateObject("Waypoint", &r->GetTransform());
            point->GetTransform().SetPosition(q);
            AIHelper::CheckPoint cp;
            cp.point = point->GetHandle();
            cp.action = action;
            behaviour->points.push_back(cp);
        }
        soldier->MovementBehaviour = behaviour->HandleOf<MovementBehavior>();
    }
    o->SetActive(true);
    return soldier;
}

}  // namespace ai_test

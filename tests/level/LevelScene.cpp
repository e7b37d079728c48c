/*
 * Builds the pieces of a small level that tests place in a world: floor with navigation surface,
 * player, chasers, rule keeper and bullets. SetUp must run first, since the builders create their
 * objects in W() and load assets through the content root set there. They wire components by
 * writing their fields directly and return the script component or the object, so a test can
 * adjust it before stepping frames. AddRules also fills the handles behind the header's text,
 * panel and screen accessors, which refer to nothing until it has run.
 */
#include "tests/level/LevelScene.h"

#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/display/WorldSprite.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIGraphic.h"

using namespace platform;

namespace level_test {

LevelScene::LevelScene(float frameStep) : WorldFixture(frameStep) {}

void LevelScene::SetUp() {
    WorldSettings s;
    s.seed = 77;
    s.contentRoot = testing_support::ContentDir();  // sounds, pictures, graphs and the layer table
    ResetWorld(s);
    Log::SetConsoleEnabled(false);
}

void LevelScene::BuildFloor(float size) {
    SceneObject* floor = W().CreateObject("Floor");
    // The box is 0.2 thick and centred at -0.1, so its top face lies at y = 0, the height the
    // tests use as ground.
    floor->GetTransform().SetPosition({0.0f, -0.1f, 0.0f});
    floor->AddComponent<BoxCollider>()->size = Vec3(size, 0.2f, size);
    SceneObject* nav = W().CreateObject("Navigation");
    auto* surface = nav->AddComponent<NavSurface>();
    // Only geometry on this layer shapes the mesh. The floor gets no SetLayer call, so it stays on
    // the default layer.
    surface->layers = LayerMask(1u);  // Default
    // Equal to the agent radius in AddChaser; change the two together.
    surface->agentRadius = 0.35f;
    surface->BuildNow();
}

Controller* LevelScene::AddPlayer(const Vec3& p, float health) {
    SceneObject* player = W().CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(W().GetLayers().NameToLayer("Character"));
    player->GetTransform().SetPosition(p);
    auto* controller = player->AddComponent<Controller>();
    controller->health = health;
    player->AddComponent<SoundSource>();
    // The collider goes on a child because scripts look at the name of the object they touch;
    // deleteffect, for one, reacts to "swat body".
    SceneObject* body = W().CreateObject("swat body", &player->GetTransform());
    body->SetLayer(W().GetLayers().NameToLayer("Character"));
    auto* capsule = body->AddComponent<CapsuleCollider>();
    // A height of 1.8 centred at 0.9 spans 0 to 1.8 above the player's origin, so the feet stand
    // on the ground.
    capsule->center = Vec3(0.0f, 0.9f, 0.0f);
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    body->AddComponent<RigidBody>()->isKinematic = true;
    return controller;
}

myenemctr* LevelScene::AddChaser(const Vec3& p, std::vector<Vec3> patrol, float yaw) {
    SceneObject* o = W().CreateObject("Chaser");
    o->SetLayer(W().GetLayers().NameToLayer("Enemy"));
    // p is a point on the ground. With p.y = 0 the origin ends at y = 0.9, which the agent's
    // baseOffset below has to match.
    o->GetTransform().SetPosition(p + Vec3(0.0f, kChaserBodyHeight, 0.0f));
    o->GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    // The points hang under an object of their own, not under the chaser, so they stay in place
    // while it walks.
    SceneObject* points = W().CreateObject("Patrol");
    std::vector<Handle<SceneObject>> pos;
    for (const Vec3& q : patrol) {
        SceneObject* point = W().CreateObject("Point", &points->GetTransform());
        point->GetTransform().SetPosition(q);
        pos.push_back(point->GetHandle());
    }
    W().CreateObject("Body", &o->GetTransform());
    SceneObject* hit = W().CreateObject("Hit", &o->GetTransform());
    hit->AddComponent<ParticleEmitter>()->playOnEnable = false;
    SceneObject* death = W().CreateObject("Death", &o->GetTransform());
    death->SetActive(false);
    SceneObject* face = W().CreateObject("Face", &o->GetTransform());
    face->AddComponent<WorldSprite>();

    auto* agent = o->AddComponent<NavAgent>();
    agent->baseOffset = kChaserBodyHeight;  // the origin, and so the sight fan, at mid-body
    agent->radius = 0.35f;
    agent->speed = 3.5f;
    agent->acceleration = 8.0f;
    o->AddComponent<SoundSource>();
    auto* trigger = o->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.6f;
    auto* chaser = o->AddComponent<myenemctr>();
    chaser->pos = pos;
    chaser->screem = W().GetAssets().Load<SoundClip>("sounds/scream");
    chaser->ps = Handle<ParticleEmitter>(hit->GetComponent<ParticleEmitter>());
    chaser->diedef = death->GetHandle();
    chaser->VisionRange = 8.0f;
    chaser->VisionAngle = 1.2f;
    // The mask holds just the layer that AddPlayer gives the player and its body.
    chaser->VisionObstructingLayer = W().GetLayers().GetMask({"Character"});
    chaser->follospeed = 5.0f;
    return chaser;
}

ingamemanage* LevelScene::AddRules(float limit, float adstim, int faces) {
    SceneObject* canvas = W().CreateObject("Canvas");
    canvas->AddComponent<UICanvas>();
    SceneObject* time = W().CreateObject("Time", &canvas->GetTransform());
    timeText_ = Handle<UIText>(time->AddComponent<UIText>());
    SceneObject* kills = W().CreateObject("Kills", &canvas->GetTransform());
    killText_ = Handle<UIText>(kills->AddComponent<UIText>());
    SceneObject* win = W().CreateObject("Win Panel", &canvas->GetTransform());
    win->SetActive(false);
    winPanel_ = win->GetHandle();

    // Unlike the texts and the panel, this object is not handed to the rules below; only screen_
    // keeps hold of it.
    SceneObject* screen = W().CreateObject("myscreen");
    screen->AddComponent<AnimationStateMachine>()->SetGraph(W().GetAssets().Load<AnimationGraph>("animation/screen"));
    screen_ = screen->GetHandle();

    SceneObject* o = W().CreateObject("Rules");
    auto* rules = o->AddComponent<ingamemanage>();
    rules->mtime = limit;
    rules->adstim = adstim;
    rules->timetxt = timeText_;
    rules->enemtxt = killText_;
    rules->winpnl = winPanel_;
    rules->pant = W().GetAssets().Load<SoundClip>("sounds/pant");
    rules->grunt = W().GetAssets().Load<SoundClip>("sounds/grunt");
    // With faces = 2 this loads sprites/face0 and sprites/face1; with 0 the list stays empty.
    for (int i = 0; i < faces; ++i)
        rules->sp.push_back(W().GetAssets().Load<Sprite>("sprites/face" + std::to_string(i)));
    return rules;
}

SceneObject* LevelScene::AddBullet(const Vec3& p) {
    SceneObject* b = W().CreateObject("bullet");
    b->SetTag("bul");
    b->GetTransform().SetPosition(p);
    auto* s = b->AddComponent<SphereCollider>();
    s->isTrigger = true;
    s->radius = 0.05f;
    auto* body = b->AddComponent<RigidBody>();
    // Kinematic, without gravity and without a shootbul, the bullet stays where a test puts it.
    body->isKinematic = true;
    body->useGravity = false;
    return b;
}

}  // namespace level_test

/*
 * Builds the small world that movement tests run in: a fixed-seed world with scripted input
 * devices, box geometry, and a walking character assembled from bare objects. Construction
 * registers the game types and then resets the world; the devices are pushed only after that
 * reset. Each walker gets an animation machine, a controller and a short bone chain, wired
 * together before any frame runs, because the controller's set-up happens on the next frame. All
 * walkers share one animation graph, parsed on first use.
 */
#include "tests/character/MovementScene.h"

#include "app/GameTypes.h"
#include "camera/CameraController.h"
#include "inventory/InventoryManager.h"
#include "level/LevelTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Json.h"
#include "platform/core/Layers.h"
#include "platform/display/Display.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/UIEvents.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

namespace character_tests {

using platform::Vec3;

// Parses the graph on the first call and hands the same const object to every later caller, so a
// test can't change it for another. In the base layer, Move switches between Idle and Walk, while
// Jump enters Jumple_Idle from any state and leaves only to Idle. Walk blends on Vertical alone:
// at 0 it plays the Idle clip, at 1 the Walk clip, whose root moves 4 units in its 1 s length,
// hence 4 m/s. With Move true but Vertical at 0 the state is Walk, yet the character gets no root
// motion.
std::shared_ptr<const platform::AnimationGraph> WalkerGraph() {
    static const std::shared_ptr<const platform::AnimationGraph> graph = [] {
        const platform::Json j = platform::Json::parse(R"({
          "parameters": [
            {"name": "Move", "type": "bool"}, {"name": "MoveButtonHasPressed", "type": "bool"},
            {"name": "PressMoveAxis", "type": "bool"}, {"name": "Aim", "type": "bool"},
            {"name": "Attack", "type": "bool"}, {"name": "Pause", "type": "bool"},
            {"name": "OnFloor", "type": "bool"}, {"name": "OnFloorForward", "type": "bool"},
            {"name": "TPS", "type": "bool"}, {"name": "FPS", "type": "bool"}, {"name": "TDS", "type": "bool"},
            {"name": "Movement in All Directions", "type": "bool"}, {"name": "Sprint", "type": "bool"},
            {"name": "Crouch", "type": "bool"}, {"name": "Jump", "type": "bool"},
            {"name": "HasWeaponTaken", "type": "bool"}, {"name": "Forward", "type": "bool"},
            {"name": "ForwardRight", "type": "bool"}, {"name": "ForwardLeft", "type": "bool"},
            {"name": "Left", "type": "bool"}, {"name": "Right", "type": "bool"},
            {"name": "BackwardLeft", "type": "bool"}, {"name": "BackwardRight", "type": "bool"},
            {"name": "Backward", "type": "bool"},
            {"name": "Horizontal", "type": "float"}, {"name": "Vertical", "type": "float"},
            {"name": "Angle", "type": "float"}, {"name": "CameraAngle", "type": "float"},
            {"name": "Speed Devider", "type": "float", "default": 1}, {"name": "FallingHeight", "type": "float"},
            {"name": "RightFoot", "type": "float"}, {"name": "LeftFoot", "type": "float"}],
          "clips": {
            "Idle": {"length": 1, "loop": true},
            "Walk": {"length": 1, "loop": true,
                     "rootMotion": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, 4]}],
                     "events": [{"method": "PlayStepSound", "argument": 0.5, "time": 0.25}]},
            "Fall": {"length": 1, "loop": true}},
          "layers": [
            {"name": "Base", "ik": true, "defaultState": "Idle",
             "states": [{"name": "Idle", "clip": "Idle"},
                        {"name": "Walk", "blend": {"type": "1d", "parameter": "Vertical",
                           "children": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1}]}},
                        {"name": "Jumple_Idle", "clip": "Fall"}],
             "transitions": [
               {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Move", "mode": "true"}]},
               {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "false"}]},
               {"from": "any", "to": "Jumple_Idle", "conditions": [{"parameter": "Jump", "mode": "true"}]},
               {"from": "Jumple_Idle", "to": "Idle", "conditions": [{"parameter": "Jump", "mode": "false"}]}]},
            {"name": "FP Upper Body", "weight": 0, "states": [{"name": "Idle", "clip": "Idle"}]},
            {"name": "TP Upper Body", "weight": 1, "states": [{"name": "Idle", "clip": "Idle"}]}]})");
        // The file name is only a label for the reader; the JSON comes from the literal above.
        platform::ReadContext ctx("walker.json", nullptr);
        return std::shared_ptr<const platform::AnimationGraph>(
            platform::AnimationGraph::FromJson("walker", j, ctx, nullptr));
    }();
    return graph;
}

MovementWorld::MovementWorld(float frameStep) : WorldFixture(frameStep) {
    // The stored UI root the set-up makes without a game manager names these types.
    RegisterGameTypes();
    FreshWorld();
}

// The fixed seed makes random draws repeat from run to run. The devices go in after the reset
// because W() must already return the new world, whose input system receives them.
void MovementWorld::FreshWorld() {
    platform::WorldSettings s;
    s.seed = 1234;
    s.contentRoot = testing_support::ContentDir();
    ResetWorld(s);
    W().GetSystem<platform::InputSystem>().Scripted().PushStandardDevices();
}

MovementWorld::~MovementWorld() = default;

platform::SceneObject* MovementWorld::Box(const Vec3& centre, const Vec3& size) {
    platform::SceneObject* box = W().CreateObject("Box");
    box->GetTransform().SetPosition(centre);
    box->AddComponent<platform::BoxCollider>()->size = size;
    return box;
}

// The camera type, graph and bone handles are all filled in here, before the controller's first
// frame reads them. Local offsets add up along the chain: hips 1.0 above the root, spine 1.3,
// direction marker 1.4, head 1.7. The returned struct holds plain pointers to objects the world
// owns, so they are good only while those objects exist.
Walker MovementWorld::MakeWalker(const Vec3& position, CharacterHelper::CameraType view) {
    Walker w;
    w.root = W().CreateObject("Player");
    w.root->GetTransform().SetPosition(position);
    auto* machine = w.root->AddComponent<platform::AnimationStateMachine>();
    machine->graph = WalkerGraph();
    w.controller = w.root->AddComponent<Controller>();
    w.controller->TypeOfCamera = view;
    platform::Transform& t = w.root->GetTransform();
    w.hips = W().CreateObject("Hips", &t);
    w.hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    w.topBody = W().CreateObject("Spine", &w.hips->GetTransform());
    w.topBody->GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    w.direction = W().CreateObject("Direction", &w.topBody->GetTransform());
    w.direction->GetTransform().SetLocalPosition({0.0f, 0.1f, 0.0f});
    w.head = W().CreateObject("Head", &w.topBody->GetTransform());
    w.head->GetTransform().SetLocalPosition({0.0f, 0.4f, 0.0f});
    CharacterHelper::BodyObjects& bones = w.controller->BodyObjects;
    bones.Hips = w.hips->GetHandle();
    bones.Head = w.head->GetHandle();
    bones.TopBody = w.topBody->GetHandle();
    w.controller->DirectionObject = w.direction->GetHandle();
    return w;
}

// Sends one change of state, not a tap: a key pressed with true stays down until a second call
// with false. It needs the keyboard that FreshWorld pushed.
void MovementWorld::Press(platform::Key key, bool down) {
    W().GetSystem<platform::InputSystem>().Scripted().Push(
        platform::InputEvent::KeyChange(platform::InputScript::kKeyboard, key, down));
}

}  // namespace character_tests

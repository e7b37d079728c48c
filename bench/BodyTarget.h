#pragma once
// A character that shots and blasts can find in the benchmarks: a root with an animation machine on the
// character graph, a Controller that never dies, and its eleven body parts as small spheres where a
// character's bones stand, made body-part colliders.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "character/Controller.h"
#include "common/Helper.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace bench {

// Bone centres of a target, as a character's eleven body parts stand.
inline constexpr std::array<platform::Vec3, 11> kBodyPartBones = {
    platform::Vec3{0, 1.0f, 0}, {0, 1.3f, 0},      {0, 1.7f, 0},     {-0.15f, 0.7f, 0},
    {0.15f, 0.7f, 0},           {-0.15f, 0.3f, 0}, {0.15f, 0.3f, 0}, {-0.45f, 1.3f, 0},
    {0.45f, 1.3f, 0},           {-0.7f, 1.3f, 0},  {0.7f, 1.3f, 0}};

/// The target at `at`; its bone objects are added to bones when given.
inline Controller* AddBodyTarget(platform::World& w, std::string name, const platform::Vec3& at,
                                 const std::shared_ptr<const platform::AnimationGraph>& graph,
                                 std::vector<platform::SceneObject*>* bones = nullptr) {
    using namespace platform;
    SceneObject* root = w.CreateObject(std::move(name));
    root->GetTransform().SetPosition(at);
    root->AddComponent<AnimationStateMachine>()->graph = graph;
    auto* controller = root->AddComponent<Controller>();
    controller->health = 1e9f;  // never dies: every shot and blast finds live targets
    for (std::size_t b = 0; b < kBodyPartBones.size(); ++b) {
        SceneObject* bone = w.CreateObject("Bone", &root->GetTransform());
        bone->GetTransform().SetLocalPosition(kBodyPartBones[b]);
        bone->AddComponent<SphereCollider>()->radius = 0.1f;
        bone->AddComponent<RigidBody>();
        controller->BodyParts[b] = bone->GetHandle();
        if (bones != nullptr) bones->push_back(bone);
    }
    Helper::ManageBodyColliders(controller->BodyParts, *controller);
    return controller;
}

}  // namespace bench

// The feet IK of the player character: the ground rays of the physics step and the foot goals of the IK pass.

#include <algorithm>

#include "ai/AIController.h"
#include "character/Controller.h"
#include "character/FeetIK.h"
#include "common/HelperGeometry.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

struct Foot {
    HumanBone bone;
    IKGoal goal;
    Vec3* rayStart;
    Vec3* groundPoint;
    Quat* rotation;
    float* lastOffset;
    const char* weightParameter;
};

bool FootOf(Controller& c, std::string_view side, Foot& out) {
    IKHelper::FeetIKVariables& v = c.IKVariables;
    if (side == "right") {
        out = {HumanBone::RightFoot,   IKGoal::RightFoot,        &v.RightFootPosition, &v.RightFootIKPosition,
               &v.RightFootIKRotation, &v.LastRightFootPosition, "RightFoot"};
        return true;
    }
    if (side == "left") {
        out = {HumanBone::LeftFoot,   IKGoal::LeftFoot,        &v.LeftFootPosition, &v.LeftFootIKPosition,
               &v.LeftFootIKRotation, &v.LastLeftFootPosition, "LeftFoot"};
        return true;
    }
    return false;
}

}  // namespace

namespace IKHelper {

void AdjustFeetTarget(Controller& controller, std::string_view side) {
    Foot foot;
    AnimationStateMachine* machine = controller.anim.Get();
    if (!FootOf(controller, side, foot) || machine == nullptr || !machine->IsHuman()) return;
    const Transform* bone = machine->GetBone(foot.bone);
    if (bone == nullptr) return;
    Vec3 start = bone->Position();
    start.y = controller.GetTransform().Position().y + controller.IKVariables.heightFromGroundRaycast;
    *foot.rayStart = start;
}

void FeetPositionSolver(Controller& controller, std::string_view side) {
    Foot foot;
    if (!FootOf(controller, side, foot)) return;
    const FeetIKVariables& v = controller.IKVariables;
    World& world = controller.GetWorld();
    RaycastHit hit;
    if (!world.GetSystem<PhysicsWorld>().Raycast(*foot.rayStart, kVec3Down, hit,
                                                 v.raycastDownDistance + v.heightFromGroundRaycast,
                                                 Helper::LayerMask(world.GetLayers()))) {
        *foot.groundPoint = Vec3(0.0f);
        return;
    }
    // Characters, weapons and soldiers are no ground: the foot keeps its last goal.
    const SceneObject& root = hit.object->GetTransform().Root().Owner();
    if (root.GetComponent<Controller>() != nullptr || root.GetComponent<WeaponController>() != nullptr ||
        hit.object->GetComponentInParent<WeaponController>() != nullptr || root.GetComponent<AIController>() != nullptr)
        return;
    Vec3 ground = *foot.rayStart;
    ground.y = hit.point.y + v.pelvisOffset;
    *foot.groundPoint = ground;
    *foot.rotation = FromToRotation(kVec3Up, hit.normal) * controller.GetTransform().Rotation();
}

void MoveFeetToIkPoint(Controller& controller, std::string_view side) {
    Foot foot;
    AnimationStateMachine* machine = controller.anim.Get();
    if (!FootOf(controller, side, foot) || machine == nullptr) return;
    const Vec3 animated = machine->GetIKPosition(foot.goal);
    if (*foot.groundPoint == Vec3(0.0f)) {
        machine->SetIKPosition(foot.goal, animated);
        return;
    }
    const Transform& t = controller.GetTransform();
    const float groundHeight = t.InverseTransformPoint(*foot.groundPoint).y;
    *foot.lastOffset = Lerp(*foot.lastOffset, groundHeight, Clamp01(controller.IKVariables.feetToIKPositionSpeed));
    const Vec3 local = t.InverseTransformPoint(animated) + Vec3(0.0f, *foot.lastOffset, 0.0f);
    machine->SetIKPosition(foot.goal, t.TransformPoint(local));
    machine->SetIKRotation(foot.goal, *foot.rotation);
}

void MovePelvisHeight(const Vec3& RightFootIKPosition, const Vec3& LeftFootIKPosition, float LastPelvisPosition,
                      Controller& controller, const Transform& transform) {
    // Not part of the game's IK pass; kept for characters that want the body lowered onto a step.
    if (RightFootIKPosition == Vec3(0.0f) || LeftFootIKPosition == Vec3(0.0f) || LastPelvisPosition == 0.0f) return;
    AnimationStateMachine* machine = controller.anim.Get();
    if (machine == nullptr) return;
    const float right = RightFootIKPosition.y - transform.Position().y;
    const float left = LeftFootIKPosition.y - transform.Position().y;
    const float lower = std::min(right, left);
    Transform* hips = machine->GetBone(HumanBone::Hips);
    if (hips == nullptr) return;
    Vec3 body = hips->Position() + kVec3Up * lower;
    body.y = Lerp(LastPelvisPosition, body.y, 0.5f);
    hips->SetPosition(body);
}

}  // namespace IKHelper

void Controller::FeetIK() {
    AnimationStateMachine* machine = anim.Get();
    if (machine == nullptr) return;
    for (const char* side : {"right", "left"}) {
        Foot foot;
        FootOf(*this, side, foot);
        // A leg the skeleton lacks is left to its animation.
        const bool right = foot.goal == IKGoal::RightFoot;
        if (!machine->HasBone(foot.bone) ||
            !machine->HasBone(right ? HumanBone::RightUpperLeg : HumanBone::LeftUpperLeg) ||
            !machine->HasBone(right ? HumanBone::RightLowerLeg : HumanBone::LeftLowerLeg))
            continue;
        // The ground under this frame's animated foot, then the goal, read from the animated foot while its
        // weight is still 0; then the weights. The rays run here, in the animation pass, rather than in the
        // physics steps: a query made inside a physics step, between a body's switch from kinematic to dynamic
        // and the simulation, lets that body fall through the floor (a dropped weapon).
        if (!isRemoteCharacter) {
            IKHelper::AdjustFeetTarget(*this, side);
            IKHelper::FeetPositionSolver(*this, side);
        }
        IKHelper::MoveFeetToIkPoint(*this, side);
        machine->SetIKPositionWeight(foot.goal, SmoothIKSwitch);
        machine->SetIKRotationWeight(
            foot.goal, machine->HasParameter(foot.weightParameter) ? machine->GetFloat(foot.weightParameter) : 0.0f);
    }
}

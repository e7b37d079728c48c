// A soldier's motion after each animation pass: whether the agent or the animation places the body, off-mesh
// link jumps, ground snapping and the agent's speed; and its footsteps.

#include <algorithm>
#include <cmath>

#include "ai/AIController.h"
#include "character/CharacterHelper.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/Surface.h"

using namespace platform;

namespace {

/// Layers that neither the ground under a soldier nor its footsteps are found on.
LayerMask GroundMask(const World& world, bool withEnemy) {
    const Layers& layers = world.GetLayers();
    std::uint32_t ignored = layers.GetMask({"Grass", "Character", "Head", "Noise Collider", "Smoke"}).value;
    if (withEnemy) ignored |= layers.GetMask({"Enemy"}).value;
    // The named layers are collected as bits to ignore and then inverted, so the result holds the
    // layers a ray may still hit.
    return LayerMask{~ignored};
}

// Only the current state of animation layer 0 is compared; it is read once, so one snapshot serves
// all the names.
bool InAnyState(const AnimationStateMachine& machine, std::initializer_list<std::string_view> states) {
    const AnimationStateInfo state = machine.CurrentState(0);
    for (const std::string_view s : states)
        if (state.IsName(s)) return true;
    return false;
}

// Jump duration in seconds, and the divisor that turns elapsed time into the 0 to 1 fraction used
// for both path and height.
constexpr float kLinkJumpTime = 1.0f;

}  // namespace

// The order matters: a link jump is started first, then the body is placed, then its height is
// corrected, and the agent's speed is derived last. Without a state machine the agent still moves
// the body and only the animator steps are skipped.
void AIController::OnRootMotion() {
    NavAgent* navAgent = agent.Get();
    AnimationStateMachine* machine = anim.Get();
    if (navAgent == nullptr) return;
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    Transform& body = GetTransform();
    const bool onLink = navAgent->IsOnOffMeshLink();

    // playStartLinkAnimation works as a latch. It stays set until NavMeshLinkMovement has
    // completed the link, otherwise each frame spent on the link would start another jump routine.
    if (onLink && !playStartLinkAnimation) {
        if (machine != nullptr) machine->CrossFadeInFixedTime("Start Jump", 0.0f, 0);
        StartRoutine(NavMeshLinkMovement(), "NavMeshLinkMovement");
        playStartLinkAnimation = true;
    }

    // In these states the clips move the soldier and the agent follows the body; otherwise the agent moves it.
    const bool animationPlaces =
        machine != nullptr && (InAnyState(*machine, {"Damage Reaction", "Jump End", "Grenades Reaction", "Find"}) ||
                               (IsMelee() && InAnyState(*machine, {"Attack", "Idle"})));
    // On a link the jump routine sets the position, so the clips must not place the body at the
    // same time.
    if (animationPlaces && !onLink) {
        navAgent->updatePosition = false;
        navAgent->updateRotation = false;
        const Vec3 root = machine->RootPosition();
        body.SetRotation(machine->RootRotation());
        // The clip supplies x and z while the height stays the agent's. Handing the result back
        // through SetNextPosition keeps the agent under the body, so it does not pull the soldier
        // back when it takes over again.
        body.SetPosition({root.x, navAgent->NextPosition().y, root.z});
        navAgent->SetNextPosition(body.Position());
        adjustAgentPosition = false;
    } else if (!adjustAgentPosition) {
        // Reached once after the animation gives up control, because adjustAgentPosition is set
        // again here.
        navAgent->updatePosition = true;
        navAgent->updateRotation = true;
        adjustAgentPosition = true;
    }

    if (machine != nullptr) machine->SetFloat("AttentionValue", attentionValue);

    if (setNavMeshHeightMoreAccurately && !onLink) {
        RaycastHit hit;
        // Starting 2 above the body with a length of 5, the ray finds ground down to 3 below it.
        // On a miss the height is left as it was.
        if (world.GetSystem<PhysicsWorld>().Raycast(body.Position() + kVec3Up * 2.0f, kVec3Down, hit, 5.0f,
                                                    GroundMask(world, true), QueryTriggers::Ignore)) {
            Vec3 p = body.Position();
            p.y = hit.point.y;
            body.SetPosition(p);
        }
    }

    if (machine == nullptr) return;
    if (!rootMotionMovement) {
        machine->SetFloat("SpeedOffset", 1.0f);
        return;
    }
    machine->SetFloat("SpeedOffset", SpeedOffset);
    // The dt test also protects the division in rootSpeed on a paused frame.
    if (dt <= 0.0f || onLink || !machine->GetBool("Move")) return;
    const float a = machine->GetFloat("AngleToTarget");
    // A clip step of 0.05 in a frame of 0.02 seconds gives a speed of 2.5.
    const float rootSpeed = Length(machine->DeltaPosition()) / dt;
    // At 60 degrees a walking soldier has the agent's turning switched off and is rotated here by
    // hand, while a running one gets a fixed speed. At 30 degrees both follow the clip's speed.
    if (std::fabs(a) > 45.0f && !machine->GetBool("Run")) {
        navAgent->speed = rootSpeed * SpeedOffset;
        navAgent->angularSpeed = 0.0f;
        // Turning on the spot toward the path's next corner, keeping the current pitch.
        const Vec3 toCorner = navAgent->SteeringTarget() - body.Position();
        if (Length(Vec3{toCorner.x, 0.0f, toCorner.z}) > 1e-4f) {
            Quat look = LookRotation(toCorner);
            look.x = body.Rotation().x;
            body.SetRotation(Lerp(body.Rotation(), look, dt * turnSpeed));  // the blend normalises the result
        }
    } else if (std::fabs(a) > 45.0f) {
        navAgent->angularSpeed = 120.0f;
        navAgent->speed = 2.0f;
    } else {
        navAgent->angularSpeed = 120.0f;
        navAgent->speed = rootSpeed * SpeedOffset;
    }
}

// Reads the curve as keys in ascending x. Before the first key and from the last one on, the end
// values are held.
float AIController::TransitionHeight(const std::vector<Vec2>& curve, float t) {
    if (curve.empty()) return 0.0f;
    if (t <= curve.front().x) return curve.front().y;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const Vec2 a = curve[i - 1], b = curve[i];
        if (t >= b.x) continue;
        const float span = b.x - a.x;
        if (span <= 0.0f) return b.y;
        // Smoothstep between two keys: from (0, 0) to (0.5, 2), t = 0.125 gives s = 0.25, a weight
        // of 0.15625 and a height of 0.3125.
        const float s = (t - a.x) / span;
        return a.y + (b.y - a.y) * s * s * (3.0f - 2.0f * s);
    }
    return curve.back().y;
}

Routine AIController::NavMeshLinkMovement() {
    NavAgent* navAgent = agent.Get();
    if (navAgent == nullptr) co_return;
    const Vec3 start = navAgent->NextPosition();
    const Vec3 end = navAgent->CurrentOffMeshLink().end + kVec3Up * navAgent->baseOffset;
    float t = 0.0f;
    while (t < kLinkJumpTime) {
        const float k = std::clamp(t / kLinkJumpTime, 0.0f, 1.0f);
        // The curve's height is added on top of the straight line from start to end.
        GetTransform().SetPosition(Lerp(start, end, k) + kVec3Up * TransitionHeight(transitionCurve, k));
        t += GetWorld().DeltaTime();
        co_await NextFrame{};
        // The agent may have gone while the routine was suspended, so its handle is resolved again
        // after each frame.
        navAgent = agent.Get();
        if (navAgent == nullptr) co_return;
    }
    if (navAgent->IsOnNavMesh()) {
        navAgent->CompleteOffMeshLink();
        if (AnimationStateMachine* machine = anim.Get()) machine->CrossFadeInFixedTime("Jump End", 0.01f, 0);
        playStartLinkAnimation = false;
    }
}

void AIController::PlayStepSound(float volume) {
    World& world = GetWorld();
    SoundSource* feet = FeetAudioSource.Get();
    if (feet == nullptr) return;
    RaycastHit hit;
    // No ground, no Surface on the object hit, or a Surface without enemy sounds leaves the step
    // silent.
    if (!world.GetSystem<PhysicsWorld>().Raycast(GetTransform().Position() + kVec3Up * 2.0f, kVec3Down, hit, 100.0f,
                                                 GroundMask(world, true), QueryTriggers::Ignore) ||
        hit.object == nullptr)
        return;
    const Surface* surface = hit.object->GetComponent<Surface>();
    if (surface == nullptr || surface->EnemyFootstepsSounds.empty()) return;
    CharacterHelper::PlayStepSound(*surface, *feet, enemyType, volume, "enemy");
}

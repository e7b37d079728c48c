// Skeleton, root motion and IK of AnimationStateMachine.

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/animation/TwoBoneIK.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {

// One two-bone chain, from the joint nearest the body to the hand or foot that reaches for the
// goal.
struct Limb {
    HumanBone upper, mid, end;
};

// Indexed by the numeric value of IKGoal, so the rows must stay in that enum's order.
constexpr Limb kLimbs[4] = {
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
};

/// The humanoid bone a child object's name stands for: the bone name itself, or after a rig prefix
/// ("Rig:LeftHand").
int BoneOfName(std::string_view name) {
    // Cuts at the last colon, so nested prefixes work too: "A:B:LeftHand" is looked up as
    // "LeftHand". A name that matches no bone gives -1.
    auto colon = name.rfind(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    auto bone = HumanBoneFromName(name);
    return bone ? static_cast<int>(*bone) : -1;
}

}  // namespace

// ---- Skeleton ----

void AnimationStateMachine::BindSkeleton() {
    // A bone bound again to the same object keeps its rest pose: binding anew mid-animation must not take
    // the animated pose for the rest pose.
    const std::array<BoneSlot, kHumanBoneCount> previous = skeleton_;
    // Every slot starts empty, so bones assigned through SetBone survive a new bind only if the
    // map or the name search finds them again.
    for (BoneSlot& s : skeleton_) s = BoneSlot{};
    // The explicit map goes first and so takes precedence over names. Entries whose bone is out of
    // range or whose object is gone are passed over, which leaves that bone to the name search. If
    // a bone is listed twice, the later live entry wins.
    for (const BoneBinding& b : bones) {
        int i = static_cast<int>(b.bone);
        if (i < 0 || i >= kHumanBoneCount) continue;
        if (SceneObject* o = b.object.Get()) skeleton_[i].object = o->GetHandle();
    }
    // Bones left out of the map are found by name below the object.
    std::vector<const Transform*> stack;
    // The walk starts at the children, so this object's own name is not considered.
    for (const Transform* child : GetTransform().Children()) stack.push_back(child);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        int i = BoneOfName(t->Owner().Name());
        // Only an empty slot is filled, so the first object visited with a bone's name keeps it.
        // The stack takes the last child first, which means that of two equally named siblings the
        // later one is bound.
        if (i >= 0 && skeleton_[i].object.Empty()) skeleton_[i].object = t->Owner().GetHandle();
        for (const Transform* child : t->Children()) stack.push_back(child);
    }
    // The list and the mask describe the same set of bones and are rebuilt together; SetBone has
    // to keep them in step as well.
    mappedBones_.clear();
    mappedMask_ = 0;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (SceneObject* o = skeleton_[i].object.Get()) {
            if (previous[i].object.Get() == o) {
                skeleton_[i].bindPosition = previous[i].bindPosition;
                skeleton_[i].bindRotation = previous[i].bindRotation;
            } else {
                // A newly bound object is taken to stand in its rest pose now, since ApplyPose
                // adds the animation on top of these values.
                skeleton_[i].bindPosition = o->GetTransform().LocalPosition();
                skeleton_[i].bindRotation = o->GetTransform().LocalRotation();
            }
            mappedBones_.push_back(i);
            mappedMask_ |= MaskBit(i);
        }
    }
    skeletonBound_ = true;
}

// Binds the skeleton on first use, so const queries such as HasBone work before any pose was
// applied. The result is null for an unmapped bone or a destroyed object, without a log line;
// GetBone is the variant that reports.
Transform* AnimationStateMachine::BoneTransform(HumanBone bone) const {
    int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    if (!skeletonBound_) const_cast<AnimationStateMachine*>(this)->BindSkeleton();
    SceneObject* o = skeleton_[i].object.Get();
    return o ? &o->GetTransform() : nullptr;
}

bool AnimationStateMachine::IsHuman() const { return BoneTransform(HumanBone::Hips) != nullptr; }

bool AnimationStateMachine::HasBone(HumanBone bone) const { return BoneTransform(bone) != nullptr; }

Transform* AnimationStateMachine::GetBone(HumanBone bone) const {
    Transform* t = BoneTransform(bone);
    // Adding the bone's number to the key gives each bone its own tag in Fault, so one missing
    // bone does not silence the report for another.
    if (t == nullptr) Fault("Missing bone", HumanBoneName(bone), 1000 + static_cast<int>(bone));
    return t;
}

// Assigns a bone by hand and takes the transform's present local pose as its rest pose. A null
// transform unmaps the bone.
void AnimationStateMachine::SetBone(HumanBone bone, Transform* transform) {
    int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return;
    // Binding has to come first: a bind triggered later would clear the slot written here.
    if (!skeletonBound_) BindSkeleton();
    BoneSlot& s = skeleton_[i];
    s = BoneSlot{};
    if (transform != nullptr) {
        s.object = transform->Owner().GetHandle();
        s.bindPosition = transform->LocalPosition();
        s.bindRotation = transform->LocalRotation();
    }
    // Removing the index before adding it back keeps it in the list once, even when the bone was
    // already mapped.
    mappedBones_.erase(std::remove(mappedBones_.begin(), mappedBones_.end(), i), mappedBones_.end());
    mappedMask_ &= ~MaskBit(i);
    if (transform != nullptr) {
        mappedBones_.push_back(i);
        mappedMask_ |= MaskBit(i);
    }
}

void AnimationStateMachine::SetBoneLocalRotation(HumanBone bone, const Quat& localRotation) {
    if (!IsFinite(localRotation)) {
        Fault("Refused non-finite animation value", HumanBoneName(bone), 2000 + static_cast<int>(bone));
        return;
    }
    Transform* t = GetBone(bone);
    if (t == nullptr) return;
    // During the IK callbacks the rotation is only stored, because the limb and look-at solvers
    // still have to run and could turn the bone again. RunIK writes it after them. Outside the
    // callbacks it goes straight to the transform and lasts until the next ApplyPose.
    if (inIK_) {
        BoneSlot& s = skeleton_[static_cast<int>(bone)];
        s.hasOverride = true;
        s.overrideRotation = NormalizeQuat(localRotation);
    } else {
        t->SetLocalRotation(NormalizeQuat(localRotation));
    }
}

// Without a hips bone the object's own position stands in, so objects that are not humanoid get a
// usable answer.
Vec3 AnimationStateMachine::BodyPosition() const {
    Transform* hips = BoneTransform(HumanBone::Hips);
    return hips ? hips->Position() : GetTransform().Position();
}

// Writes the sampled pose to the mapped bones as rest pose plus offset. The result does not build
// on the previous frame's transform, so nothing drifts, and a bone the pose does not touch returns
// to rest.
void AnimationStateMachine::ApplyPose() {
    for (int i : mappedBones_) {
        BoneSlot& s = skeleton_[i];
        // Drops a rotation left over from an IK pass that ended before it could write its
        // overrides.
        s.hasOverride = false;
        SceneObject* o = s.object.Get();
        if (o == nullptr) continue;
        Vec3 position = s.bindPosition;
        Quat rotation = s.bindRotation;
        if ((poseBones_ & MaskBit(i)) != 0) {
            position += poseOffset_[i];
            // The animated rotation is multiplied on the right, so it acts in the bone's rest
            // frame, and an identity rotation gives exactly the rest pose.
            rotation = NormalizeQuat(s.bindRotation * poseRotation_[i]);
        }
        Transform& t = o->GetTransform();
        // An unchanged bone is not written, which spares the transform a needless update.
        if (t.LocalPosition() != position || t.LocalRotation() != rotation) t.SetLocalPose(position, rotation);
    }
}

// ---- Root motion ----

void AnimationStateMachine::ApplyRootMotion() {
    Transform& t = GetTransform();
    const Quat objectRotation = t.Rotation();
    const Vec3 objectPosition = t.Position();
    const Quat rotation = rootRotationSum_;
    // The summed motion is in the object's own space, so it is turned by the object's rotation: a
    // sum of 2 along local z moves the object 2 units the way its z axis points. All four results
    // are stored before the callbacks run, so that the callbacks can read them.
    deltaPosition_ = objectRotation * rootPositionSum_;
    deltaRotation_ = rotation;
    rootPosition_ = objectPosition + deltaPosition_;
    rootRotation_ = NormalizeQuat(objectRotation * rotation);

    // A component that takes the callback owns root motion, even while it is disabled.
    bool taken = false;
    SceneObject& owner = Owner();
    // Goes by index and asks for the size each time, because a callback may add components and
    // invalidate an iterator.
    for (std::size_t i = 0; i < owner.Components().size(); ++i) {
        Component* c = owner.Components()[i].get();
        if (c->IsDestroyed() || (c->Type().callbacks & kCallbackRootMotion) == 0) continue;
        taken = true;
        if (c->IsActiveAndEnabled()) c->OnRootMotion();
        // A callback may destroy or disable this component, after which nothing here should move
        // the object.
        if (IsDestroyed() || !IsActiveAndEnabled()) return;
    }
    if (taken || !applyRootMotion) return;
    // Without any motion the transform is left unwritten.
    if (rootPositionSum_ != Vec3(0.0f) || rotation != kQuatIdentity)
        t.SetPositionAndRotation(rootPosition_, rootRotation_);
}

// ---- IK ----

void AnimationStateMachine::SetIKPosition(IKGoal goal, const Vec3& position) {
    if (!IsFinite(position)) {
        // The position, rotation and weight setters share the key 3000 plus the goal, so a goal's
        // refused values are logged once between them. The earlier value stays in place.
        Fault("Refused non-finite animation value", "IK position", 3000 + static_cast<int>(goal));
        return;
    }
    goals_[static_cast<int>(goal)].position = position;
}

void AnimationStateMachine::SetIKRotation(IKGoal goal, const Quat& rotation) {
    if (!IsFinite(rotation)) {
        Fault("Refused non-finite animation value", "IK rotation", 3000 + static_cast<int>(goal));
        return;
    }
    goals_[static_cast<int>(goal)].rotation = NormalizeQuat(rotation);
}

void AnimationStateMachine::SetIKPositionWeight(IKGoal goal, float weight) {
    if (!std::isfinite(weight)) {
        Fault("Refused non-finite animation value", "IK weight", 3000 + static_cast<int>(goal));
        return;
    }
    goals_[static_cast<int>(goal)].positionWeight = Clamp01(weight);
}

void AnimationStateMachine::SetIKRotationWeight(IKGoal goal, float weight) {
    if (!std::isfinite(weight)) {
        Fault("Refused non-finite animation value", "IK weight", 3000 + static_cast<int>(goal));
        return;
    }
    goals_[static_cast<int>(goal)].rotationWeight = Clamp01(weight);
}

Vec3 AnimationStateMachine::GetIKPosition(IKGoal goal) const {
    const Goal& g = goals_[static_cast<int>(goal)];
    // With no weight set, the answer is the hand's or foot's current position, or the object's own
    // if that bone is unmapped. A callback can therefore read where the animation put the limb
    // before it sets a goal.
    if (g.positionWeight > 0.0f) return g.position;
    Transform* end = BoneTransform(kLimbs[static_cast<int>(goal)].end);
    return end ? end->Position() : GetTransform().Position();
}

Quat AnimationStateMachine::GetIKRotation(IKGoal goal) const {
    const Goal& g = goals_[static_cast<int>(goal)];
    if (g.rotationWeight > 0.0f) return g.rotation;
    Transform* end = BoneTransform(kLimbs[static_cast<int>(goal)].end);
    return end ? end->Rotation() : GetTransform().Rotation();
}

float AnimationStateMachine::GetIKPositionWeight(IKGoal goal) const {
    return goals_[static_cast<int>(goal)].positionWeight;
}

float AnimationStateMachine::GetIKRotationWeight(IKGoal goal) const {
    return goals_[static_cast<int>(goal)].rotationWeight;
}

void AnimationStateMachine::SetIKHintPosition(IKHint hint, const Vec3& position) {
    if (!IsFinite(position)) {
        Fault("Refused non-finite animation value", "IK hint", 3100 + static_cast<int>(hint));
        return;
    }
    hints_[static_cast<int>(hint)].position = position;
}

void AnimationStateMachine::SetIKHintPositionWeight(IKHint hint, float weight) {
    if (!std::isfinite(weight)) {
        Fault("Refused non-finite animation value", "IK hint", 3100 + static_cast<int>(hint));
        return;
    }
    hints_[static_cast<int>(hint)].weight = Clamp01(weight);
}

void AnimationStateMachine::SetLookAtPosition(const Vec3& position) {
    if (!IsFinite(position)) {
        Fault("Refused non-finite animation value", "look-at", 3200);
        return;
    }
    lookAtPosition_ = position;
}

// All five weights are checked before any is stored, so one bad value leaves the whole earlier set
// intact.
void AnimationStateMachine::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                            float clampWeight) {
    if (!std::isfinite(weight) || !std::isfinite(bodyWeight) || !std::isfinite(headWeight) ||
        !std::isfinite(eyesWeight) || !std::isfinite(clampWeight)) {
        Fault("Refused non-finite animation value", "look-at", 3200);
        return;
    }
    lookAtWeight_ = Clamp01(weight);
    lookAtBody_ = Clamp01(bodyWeight);
    lookAtHead_ = Clamp01(headWeight);
    lookAtEyes_ = Clamp01(eyesWeight);
    lookAtClamp_ = Clamp01(clampWeight);
}

void AnimationStateMachine::RunIK() {
    // Weights last for one pass, so a callback must set them each time or the goal has no effect.
    // Positions and rotations are kept.
    for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0.0f;
    for (Hint& h : hints_) h.weight = 0.0f;
    lookAtWeight_ = 0.0f;

    bool anyLayer = false;
    for (int l = 0; l < LayerCount(); ++l) {
        // Callbacks run once for each layer with an IK pass, but goals are shared by the layers,
        // so the last layer to set a value decides it. Solving happens once, after all of them.
        if (!bound_->Layers()[l].ikPass) continue;
        anyLayer = true;
        SceneObject& owner = Owner();
        inIK_ = true;
        for (std::size_t i = 0; i < owner.Components().size(); ++i) {
            Component* c = owner.Components()[i].get();
            if (c->IsDestroyed() || (c->Type().callbacks & kCallbackIK) == 0 || !c->IsActiveAndEnabled()) continue;
            c->OnIK(l);
            if (IsDestroyed() || !IsActiveAndEnabled()) break;
        }
        // Cleared before the early return below, so that a callback which disables this component
        // does not leave later rotation calls being stored instead of written.
        inIK_ = false;
        if (IsDestroyed() || !IsActiveAndEnabled()) return;
    }
    if (!anyLayer) return;

    // The order matters: limbs first, then look-at, then the stored bone rotations, which replace
    // whatever the solvers did to those bones.
    for (int g = 0; g < 4; ++g)
        if (goals_[g].positionWeight > 0.0f || goals_[g].rotationWeight > 0.0f) SolveLimb(static_cast<IKGoal>(g));
    if (lookAtWeight_ > 0.0f) SolveLookAt();
    for (int i : mappedBones_) {
        BoneSlot& s = skeleton_[i];
        if (!s.hasOverride) continue;
        s.hasOverride = false;
        if (SceneObject* o = s.object.Get()) o->GetTransform().SetLocalRotation(s.overrideRotation);
    }
}

void AnimationStateMachine::SolveLimb(IKGoal goal) {
    const Limb& limb = kLimbs[static_cast<int>(goal)];
    // All three joints are fetched before the check, so each missing one gets its own report. A
    // limb with a gap is not solved at all.
    Transform* upper = GetBone(limb.upper);
    Transform* mid = GetBone(limb.mid);
    Transform* end = GetBone(limb.end);
    if (upper == nullptr || mid == nullptr || end == nullptr) return;
    const Goal& g = goals_[static_cast<int>(goal)];
    const Hint& h = hints_[static_cast<int>(goal)];  // hints share the goals' order: elbows, then knees
    if (g.positionWeight > 0.0f) {
        // The weight moves the target, not the solved result: with the hand at x = 0, a goal at x
        // = 2 and a weight of 0.25, the limb reaches for x = 0.5.
        Vec3 target = LerpUnclamped(end->Position(), g.position, g.positionWeight);
        // At hint weight 0 the pole is simply the middle joint's present position, and the last
        // argument says that no hint is in use.
        Vec3 pole = LerpUnclamped(mid->Position(), h.position, h.weight);
        SolveTwoBone(*upper, *mid, *end, target, pole, h.weight > 0.0f);
    }
    // Comes after the position solve, because turning the upper joints carries the end bone along
    // and would spoil a rotation set earlier.
    if (g.rotationWeight > 0.0f) end->SetRotation(Slerp(end->Rotation(), g.rotation, g.rotationWeight));
}

void AnimationStateMachine::SolveLookAt() {
    // Turns a bone's forward toward the look-at point by a share of the weight, limited by the clamp.
    const float maxAngle = (1.0f - lookAtClamp_) * 180.0f;
    // The clamp limits the angle before the share is taken. With a clamp of 0.5 the limit is 90
    // degrees; if the target is 120 degrees away and the share is 0.5, f is 0.5 * 90 / 120 = 0.375
    // and the bone turns 45 degrees.
    auto turn = [&](HumanBone bone, float share) {
        if (share <= 0.0f) return;
        Transform* t = BoneTransform(bone);
        if (t == nullptr) return;
        Vec3 want = Normalize(lookAtPosition_ - t->Position());
        // A point that lies on the bone itself gives no direction to turn to.
        if (Length(want) < kNormaliseEpsilon) return;
        Quat full = FromToRotation(t->Forward(), want);
        float angle = Angle(kQuatIdentity, full);
        float allowed = std::min(angle, maxAngle);
        // The test avoids dividing by zero when the bone already faces the point.
        float f = angle > 0.0f ? share * allowed / angle : 0.0f;
        t->SetRotation(NormalizeQuat(Slerp(kQuatIdentity, full, f) * t->Rotation()));
    };
    // The body weight is split between spine and chest. Each turn measures from the bone's current
    // forward, so a bone carried along by an earlier turn only covers part of what is left.
    turn(HumanBone::Spine, lookAtWeight_ * lookAtBody_ * 0.5f);
    turn(HumanBone::Chest, lookAtWeight_ * lookAtBody_ * 0.5f);
    turn(HumanBone::Head, lookAtWeight_ * lookAtHead_);
    turn(HumanBone::LeftEye, lookAtWeight_ * lookAtEyes_);
    turn(HumanBone::RightEye, lookAtWeight_ * lookAtEyes_);
}

}  // namespace platform

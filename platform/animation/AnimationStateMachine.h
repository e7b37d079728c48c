#pragma once
// The animation state machine of one object: plays an animation graph, drives root motion, IK and
// animation events in the world's animation pass.
//
// Gameplay writes parameters by name or by id (ParameterId, computed once), tests states with
// CurrentState(layer).IsName("Idle"), and asks for plays and cross-fades; requests take effect in the next
// animation pass. Per pass, for every enabled machine on an active object:
//   1. requested plays and cross-fades start; every layer advances, follows its transitions and samples its
//      clips (bone tracks, root motion, float curves, events), and is blended over the layers below it by
//      its weight, within its avatar mask;
//   2. the skeleton's bones take the animated pose: the rest pose they had when bound, moved by the tracks;
//   3. root motion: components that override OnRootMotion() receive it (read DeltaPosition() etc.);
//      without such a component it moves the object when applyRootMotion is set;
//   4. OnIK(layer) for every IK-enabled layer; then hand and foot goals are reached by a two-bone solve,
//      the head turns to the look-at point, and bone local-rotation overrides are written;
//   5. the events of this pass call the methods of that name on the object's components.
// Events come from the layers that play with a weight above 0: the upper-body layers of a character play
// the same weapon clips (attack, reload, take) side by side, with only the current view's layer weighted,
// so a layer at weight 0 sends nothing; otherwise a reload would load its magazine once per layer. Within
// a layer, a blend tree sends the events of its heaviest clip only; a cross-fade sends those of both states.
// A disabled machine (or one on an inactive object) does not advance and sends nothing.
//
// Bad content never stops play: a missing graph, state, parameter, clip or bone is reported once per name
// with a log line and the call is ignored.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/HumanBone.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace platform {

/// The state of one layer as gameplay sees it.
struct AnimationStateInfo {
    int shortNameHash = 0;
    int fullPathHash = 0;
    /// Time in the state as a fraction of its length; the integer part counts loops. Above 1 once a state
    /// that does not loop has played through.
    float normalizedTime = 0.0f;
    float length = 0.0f;  ///< seconds (the weighted length of a blend tree)
    float speed = 1.0f;
    bool loop = false;
    bool valid = false;  ///< false for NextState outside a transition, or without a graph
    /// True when name is the state's short name ("Idle") or full path ("Base.Airborne.Jump").
    bool IsName(std::string_view name) const {
        if (!valid) return false;
        int h = HashName(name);
        return h == shortNameHash || h == fullPathHash;
    }
};

enum class IKGoal { LeftHand, RightHand, LeftFoot, RightFoot };
enum class IKHint { LeftElbow, RightElbow, LeftKnee, RightKnee };

/// One entry of a designer-set bone map.
struct BoneBinding {
    HumanBone bone = HumanBone::Hips;
    Handle<SceneObject> object;
    static void Describe(auto& f) { f.Field("bone", &BoneBinding::bone).Field("object", &BoneBinding::object); }
};

class AnimationStateMachine final : public Component {
    PLATFORM_COMPONENT(AnimationStateMachine)

    // ---- Designer fields ----
    std::shared_ptr<const AnimationGraph> graph;
    /// Moves the object by the clips' root motion when no component takes the root-motion callback.
    bool applyRootMotion = true;
    /// Playback speed multiplier of every layer. [Limit: finite]
    float speed = 1.0f;
    /// Humanoid bones by child object; bones left out are found by name among the descendants at bind.
    std::vector<BoneBinding> bones;

    static void Describe(auto& f) {
        f.Field("graph", &AnimationStateMachine::graph)
            .Field("applyRootMotion", &AnimationStateMachine::applyRootMotion)
            .Field("speed", &AnimationStateMachine::speed)
            .Field("bones", &AnimationStateMachine::bones)
            .SingleInstance();
    }

    /// Sentinel of Play: keep the state's time when it already plays, else start it from 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    AnimationStateMachine();
    ~AnimationStateMachine() override;

    /// The id of a parameter or state name, for the id forms of the calls below.
    static constexpr int ParameterId(std::string_view name) { return HashName(name); }

    // ---- Graph ----
    /// Plays a new graph from its default states and parameter values.
    void SetGraph(std::shared_ptr<const AnimationGraph> newGraph);
    const AnimationGraph* Graph() const { return bound_.get(); }
    /// Plays the override graph's base with its replacements. When the base is the graph already playing,
    /// states and parameters carry on; otherwise they start afresh. Null goes back to the plain graph.
    void SetOverrides(std::shared_ptr<AnimationOverrides> overrides);
    const std::shared_ptr<AnimationOverrides>& Overrides() const { return overrides_; }
    /// Returns to the default states and parameter values and binds the skeleton again (bones found anew;
    /// a newly found bone's current local pose becomes its rest pose, a bone found again keeps its own).
    void Rebind();

    // ---- Parameters (unknown names and wrong types are logged once and ignored; NaN/inf refused) ----
    void SetFloat(std::string_view name, float value) { SetFloat(HashName(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    /// Critically damped approach toward target (damp time in seconds, frame time given); the smoothing's
    /// velocity is kept per parameter. A frame time of 0 leaves the value unchanged.
    void SetFloat(std::string_view name, float target, float dampTime, float deltaTime) {
        SetFloatDamped(HashName(name), target, dampTime, deltaTime, name);
    }
    void SetFloat(int id, float target, float dampTime, float deltaTime) {
        SetFloatDamped(id, target, dampTime, deltaTime, {});
    }
    float GetFloat(std::string_view name) const { return GetFloat(HashName(name), name); }
    float GetFloat(int id) const { return GetFloat(id, {}); }
    void SetBool(std::string_view name, bool value) { SetBool(HashName(name), value, name); }
    void SetBool(int id, bool value) { SetBool(id, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(HashName(name), name); }
    bool GetBool(int id) const { return GetBool(id, {}); }
    void SetInteger(std::string_view name, int value) { SetInteger(HashName(name), value, name); }
    void SetInteger(int id, int value) { SetInteger(id, value, {}); }
    int GetInteger(std::string_view name) const { return GetInteger(HashName(name), name); }
    int GetInteger(int id) const { return GetInteger(id, {}); }
    /// A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string_view name) { SetTriggerValue(HashName(name), true, name); }
    void SetTrigger(int id) { SetTriggerValue(id, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(HashName(name), false, name); }
    void ResetTrigger(int id) { SetTriggerValue(id, false, {}); }
    bool HasParameter(std::string_view name) const { return HasParameter(HashName(name)); }
    bool HasParameter(int id) const;
    int ParameterCount() const;
    /// The parameter at index in graph order (name and type), for resetting every parameter.
    const ParameterDesc* ParameterAt(int index) const;

    // ---- Layers ----
    int LayerCount() const;
    /// Index of the layer of that name, or -1.
    int LayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    /// Weight in [0, 1] (clamped); the base layer always plays at full weight.
    void SetLayerWeight(int layer, float weight);

    // ---- States ----
    /// The layer's state; during a transition, the state being left.
    AnimationStateInfo CurrentState(int layer) const;
    /// The state a transition goes to (valid only during a transition).
    AnimationStateInfo NextState(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view name) const;
    /// Jumps to a state at a normalised time (kKeepTime: carry on when it already plays, else from 0).
    /// layer -1 means the first layer that has the state. Takes effect in the next animation pass.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    /// Blends to a state over a fraction of the current state's length; a state blends from its own pose
    /// when it is already playing, so it restarts. Duration 0 switches at once. The destination starts at
    /// normalizedOffset of its length; the blend starts normalizedTransitionTime of the way through
    /// (clamped to [0, 1]; 1 or more switches at once).
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f,
                   float normalizedTransitionTime = 0.0f);
    /// Like CrossFade with the duration and the start offset in seconds.
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float secondsOffset = 0.0f,
                              float normalizedTransitionTime = 0.0f);

    // ---- Curves and root motion of the last pass ----
    /// Blended value of the named float curve of the clips playing, 0 when none has it.
    float GetFloatCurve(std::string_view name) const;
    /// World-space displacement of the root in the last pass.
    Vec3 DeltaPosition() const { return deltaPosition_; }
    /// Rotation of the root in the last pass (applied after the object's rotation).
    Quat DeltaRotation() const { return deltaRotation_; }
    /// The object's position plus the last pass's displacement.
    Vec3 RootPosition() const { return rootPosition_; }
    /// The object's rotation at evaluation followed by the last pass's root rotation.
    Quat RootRotation() const { return rootRotation_; }

    // ---- Skeleton ----
    /// True when the machine has a humanoid skeleton (a hips bone).
    bool IsHuman() const;
    /// The skeleton maps the bone (nothing is logged when it does not).
    bool HasBone(HumanBone bone) const;
    /// The bone's transform, or null (logged once) when the skeleton has no such bone.
    Transform* GetBone(HumanBone bone) const;
    /// Maps a bone to a transform (null unmaps it); its current local pose becomes its animated pose.
    void SetBone(HumanBone bone, Transform* transform);
    /// Overrides the bone's local rotation for this frame: inside OnIK it is written after the IK solve;
    /// elsewhere it is written at once (the next pass returns the bone to its animated pose).
    void SetBoneLocalRotation(HumanBone bone, const Quat& localRotation);
    /// World position of the hips bone (the object's position without a skeleton).
    Vec3 BodyPosition() const;

    // ---- IK (set inside OnIK; goals and weights start every pass at weight 0) ----
    void SetIKPosition(IKGoal goal, const Vec3& position);
    void SetIKRotation(IKGoal goal, const Quat& rotation);
    /// Weights in [0, 1] (clamped).
    void SetIKPositionWeight(IKGoal goal, float weight);
    void SetIKRotationWeight(IKGoal goal, float weight);
    /// The goal's position: the set one while its weight is above 0, else the animated end bone's.
    Vec3 GetIKPosition(IKGoal goal) const;
    Quat GetIKRotation(IKGoal goal) const;
    float GetIKPositionWeight(IKGoal goal) const;
    float GetIKRotationWeight(IKGoal goal) const;
    void SetIKHintPosition(IKHint hint, const Vec3& position);
    void SetIKHintPositionWeight(IKHint hint, float weight);
    void SetLookAtPosition(const Vec3& position);
    /// Overall weight and the shares of body (spine), head and eyes; clampWeight limits the turn (0: up to
    /// 180 degrees, 1: none).
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);

    // ---- Callbacks ----
    void OnEnable() override;
    void OnDisable() override;

    /// One animation pass (called by AnimationSystem).
    void RunPass(float deltaTime);

private:
    struct Playback {
        int state = -1;
        double time = 0.0;      ///< normalised, unwrapped
        double previous = 0.0;  ///< normalised time before this pass's advance
        float length = 1.0f;    ///< effective length in seconds at the last sample
        bool entered = false;   ///< started this pass: an event at time 0 fires
    };
    enum class RequestKind { None, Play, CrossFade };
    struct Request {
        RequestKind kind = RequestKind::None;
        int state = -1;
        float time = 0.0f;      ///< Play: normalised time
        float duration = 0.0f;  ///< CrossFade: normalised or seconds
        float offset = 0.0f;
        float transitionTime = 0.0f;  ///< CrossFade: the fraction of the blend already done
        bool fixed = false;
    };
    struct LayerState {
        Playback current, next;
        bool inTransition = false;
        float transitionElapsed = 0.0f;
        float transitionDuration = 0.0f;
        float weight = 1.0f;
        Request request;
    };
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  ///< damped-set state
    };
    struct PendingEvent {
        std::shared_ptr<const AnimationClip> clip;
        int index = 0;
    };
    struct Goal {
        Vec3 position{0.0f};
        Quat rotation = kQuatIdentity;
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    struct Hint {
        Vec3 position{0.0f};
        float weight = 0.0f;
    };
    struct BoneSlot {
        Handle<SceneObject> object;
        Vec3 bindPosition{0.0f};
        Quat bindRotation = kQuatIdentity;
        bool hasOverride = false;
        Quat overrideRotation = kQuatIdentity;
    };

    // Parameters
    int ParameterIndex(int id, ParameterType type, std::string_view name) const;
    void SetFloat(int id, float value, std::string_view name);
    void SetFloatDamped(int id, float target, float dampTime, float deltaTime, std::string_view name);
    float GetFloat(int id, std::string_view name) const;
    void SetBool(int id, bool value, std::string_view name);
    bool GetBool(int id, std::string_view name) const;
    void SetInteger(int id, int value, std::string_view name);
    int GetInteger(int id, std::string_view name) const;
    void SetTriggerValue(int id, bool value, std::string_view name);
    void Fault(const char* what, std::string_view name, int key) const;
    bool NeedGraph() const;

    // Evaluation (AnimationEvaluate.cpp)
    void Bind(bool keepState);
    void RefreshClips();
    void ResetStates();
    int ResolveLayer(int hash, int layer, std::string_view name) const;
    void ApplyRequest(int layer);
    void StartState(int layer, int state, float normalizedTime, float durationSeconds, bool restartOnSelf);
    void EvaluateLayer(int layer, float dt);
    bool TransitionReady(int layer, const TransitionDesc& t) const;
    float StateLength(int layer, int state);
    float StateSpeed(int layer, int state) const;
    bool StateLoops(int layer, int state) const;
    void MotionWeights(const Motion& m);
    void SamplePlayback(int layer, Playback& p, float weight, bool events);
    void BlendLayer(int layer, float layerWeight);
    void DispatchEvent(const AnimationEvent& e);
    AnimationStateInfo Info(int layer, const Playback& p) const;
    const AnimationClip* SlotClip(int slot) const;

    // Skeleton and IK (AnimationSkeleton.cpp)
    void BindSkeleton();
    void ApplyPose();
    void ApplyRootMotion();
    void RunIK();
    void SolveLimb(IKGoal goal);
    void SolveLookAt();
    Transform* BoneTransform(HumanBone bone) const;

    std::shared_ptr<const AnimationGraph> bound_;
    std::shared_ptr<AnimationOverrides> overrides_;
    std::uint32_t overridesVersion_ = 0;
    std::vector<std::shared_ptr<const AnimationClip>> clips_;  // per slot, as played
    std::vector<std::vector<int>> slotCurves_;                 // per slot: clip curve -> curve table index
    std::vector<int> curveHashes_;
    std::vector<int> curveParameters_;  // parameter index per curve, -1 when no float parameter has the name
    std::vector<float> curveValues_;
    std::vector<float> childWeights_;  // scratch for blend trees
    std::vector<float> layerCurves_;   // scratch: one layer's curve sums
    std::vector<char> layerHasCurve_;
    std::vector<ParameterValue> values_;
    std::vector<LayerState> layers_;
    std::vector<PendingEvent> events_;
    mutable std::vector<int> reported_;

    // One layer's samples, blended over the layers below it when the layer is done
    std::array<Vec4, kHumanBoneCount> layerBoneRotation_{};  // weighted quaternion sums (x, y, z, w)
    std::array<Vec3, kHumanBoneCount> layerBoneOffset_{};
    std::array<float, kHumanBoneCount> layerBoneWeight_{};
    BoneMask layerBones_ = 0;
    Vec3 layerRootPosition_{0.0f};
    Vec4 layerRootRotation_{0.0f};
    float layerRootWeight_ = 0.0f;
    bool layerHasRoot_ = false;
    // The blended pose of the pass: rotation and offset from the rest pose per animated bone
    std::array<Quat, kHumanBoneCount> poseRotation_{};
    std::array<Vec3, kHumanBoneCount> poseOffset_{};
    BoneMask poseBones_ = 0;
    BoneMask mappedMask_ = 0;

    // Root motion of the last pass, in the object's frame
    Vec3 rootPositionSum_{0.0f};
    Quat rootRotationSum_ = kQuatIdentity;
    Vec3 deltaPosition_{0.0f};
    Quat deltaRotation_ = kQuatIdentity;
    Vec3 rootPosition_{0.0f};
    Quat rootRotation_ = kQuatIdentity;

    // Skeleton and IK
    std::array<BoneSlot, kHumanBoneCount> skeleton_{};
    std::vector<int> mappedBones_;
    bool skeletonBound_ = false;
    bool inIK_ = false;
    bool inPass_ = false;
    std::array<Goal, 4> goals_{};
    std::array<Hint, 4> hints_{};
    Vec3 lookAtPosition_{0.0f};
    float lookAtWeight_ = 0.0f, lookAtBody_ = 0.0f, lookAtHead_ = 1.0f, lookAtEyes_ = 0.0f, lookAtClamp_ = 0.5f;
};

}  // namespace platform

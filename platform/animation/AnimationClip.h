#pragma once
// An animation clip: its length, loop flag, events, root motion, bone tracks and named float curves.
//
// Clips are shared, immutable assets. They are defined inside a graph file or as their own JSON file in the
// content folder ("anim/Walk.json"), read through the content's field reader:
//
//   { "length": 1.0, "loop": true,
//     "events": [ { "method": "PlayStepSound", "float": 0.4, "time": 0.25 },
//                 { "method": "ChangeMagazineVisibility", "string": "hide", "time": 0.5 } ],
//     "rootMotion": [ { "time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0] },
//                     { "time": 1, "position": [0, 0, 1.5], "rotation": [0, 0, 0] } ],
//     "bones": [ { "bone": "LeftUpperLeg", "rotation": [ [0, 20, 0, 0], [0.5, -20, 0, 0], [1, 20, 0, 0] ] },
//                { "bone": "Hips", "position": [ [0, 0, 0, 0], [0.5, 0, 0.03, 0], [1, 0, 0, 0] ] } ],
//     "curves": [ { "name": "RightFoot", "keys": [ [0, 0], [0.5, 1], [1, 0] ] } ] }
//
// Root motion keys give the root's pose relative to the clip's start (metres, Euler degrees); the pose
// between keys is interpolated linearly (spherically for rotations). Bone keys are [time, x, y, z]: a
// rotation (Euler degrees) applied after the bone's rest rotation, or an offset (metres, in the parent's
// frame) added to its rest position; a clip is thus independent of the skeleton's proportions. Curves are
// [time, value] keys. Keys are linear between them and held beyond the ends.
//
// An event passes to the method of its name the argument of the method's parameter type: "float" (also
// "argument"), "int", "string", or "object" (a template asset by name); a method without a parameter takes none.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/HumanBone.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

/// A call of a component method at a clip time.
struct AnimationEvent {
    std::string method;  ///< name of the method registered with Describe's .Method
    float time = 0.0f;   ///< seconds from the clip's start. [Limit: 0 .. length]
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
    std::string objectParameter;  ///< name of a template asset, empty for none
};

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

/// A named float curve ("RightFoot").
struct FloatCurve {
    std::string name;
    std::vector<CurveKey> keys;  ///< ascending time
    float Sample(float time) const;
};

struct RootKey {
    static constexpr std::string_view kTypeName = "root key";
    float time = 0.0f;
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
    static void Describe(auto& f) {
        f.Field("time", &RootKey::time).Field("position", &RootKey::position).Field("rotation", &RootKey::rotation);
    }
};

struct BoneRotationKey {
    float time = 0.0f;
    Quat rotation = kQuatIdentity;
};

struct BonePositionKey {
    float time = 0.0f;
    Vec3 offset{0.0f};
};

/// The motion of one bone relative to its rest pose (rotations blend linearly, normalised, between keys).
struct BoneTrack {
    HumanBone bone = HumanBone::Hips;
    std::vector<BoneRotationKey> rotations;  ///< ascending time; empty: the rest rotation
    std::vector<BonePositionKey> positions;  ///< ascending time; empty: the rest position
    Quat SampleRotation(float time) const;
    Vec3 SamplePosition(float time) const;
};

/// Motion of the root between two clip times, in the root's frame at the first time.
struct RootDelta {
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
    /// This motion followed by next.
    RootDelta Then(const RootDelta& next) const {
        return {position + rotation * next.position, rotation * next.rotation};
    }
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, bool loop);

    /// Loads "<name>.json" from the content folder; null (with a log line naming the file) when missing or bad.
    static std::shared_ptr<const AnimationClip> LoadAsset(Assets& assets, std::string_view name);
    /// Reads a clip from its JSON description; faults are reported through ctx and skipped.
    static std::shared_ptr<AnimationClip> FromJson(std::string name, const Json& j, ReadContext& ctx);

    const std::string& Name() const { return name_; }
    /// Seconds. [Limit: > 0]
    float Length() const { return length_; }
    bool Loop() const { return loop_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }
    bool HasEvent(std::string_view method) const;
    const std::vector<FloatCurve>& Curves() const { return curves_; }
    /// Index of the curve of that name, or -1.
    int FindCurve(std::string_view name) const;
    bool HasRootMotion() const { return rootKeys_.size() >= 2; }
    const std::vector<RootKey>& RootKeys() const { return rootKeys_; }
    /// One track per animated bone, no bone twice.
    const std::vector<BoneTrack>& BoneTracks() const { return boneTracks_; }
    /// The track of a bone, or null.
    const BoneTrack* FindBoneTrack(HumanBone bone) const;

    /// Root pose at a clip time clamped to [0, length].
    RootKey SampleRoot(float time) const;
    /// Root motion from clip time `from` to `to` (unwrapped times: when looping, whole cycles count; else
    /// the clip holds its last pose). Zero motion when to <= from or without root keys.
    RootDelta RootMotion(double from, double to, bool loop) const;

    // ---- Building in code (tests, generated clips) ----
    void AddEvent(AnimationEvent event);
    void AddCurve(FloatCurve curve);
    void SetRootKeys(std::vector<RootKey> keys);
    /// Adds a bone's track, replacing an earlier one of the same bone; keys are sorted by time.
    void AddBoneTrack(BoneTrack track);

private:
    RootDelta Segment(float from, float to) const;

    std::string name_;
    float length_ = 1.0f;
    bool loop_ = false;
    std::vector<AnimationEvent> events_;
    std::vector<FloatCurve> curves_;
    std::vector<RootKey> rootKeys_;
    std::vector<BoneTrack> boneTracks_;
};

}  // namespace platform

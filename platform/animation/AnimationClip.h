#pragma once
// An animation clip: its length, loop flag, events, root motion and named float curves.
//
// Clips are shared, immutable assets. They are defined inside a graph file or as their own JSON file in the
// content folder ("anim/Walk.json"):
//
//   { "length": 1.0, "loop": true,
//     "events": [ { "method": "PlayStepSound", "argument": 0.4, "time": 0.25 } ],
//     "rootMotion": [ { "time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0] },
//                     { "time": 1, "position": [0, 0, 1.5], "rotation": [0, 0, 0] } ],
//     "curves": { "RightFoot": [ [0, 0], [0.5, 1], [1, 0] ] } }
//
// Root motion keys give the root's pose relative to the clip's start (metres, Euler degrees); the pose
// between keys is interpolated linearly (spherically for rotations). Curves are (time, value) keys, linear
// between keys and held beyond the ends.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

/// A call of a component method at a clip time.
struct AnimationEvent {
    std::string method;   ///< name of the method registered with Describe's .Method
    float argument = 0.0f;
    float time = 0.0f;    ///< seconds from the clip's start. [Limit: 0 .. length]
    std::string text;     ///< the event's text argument, kept for callers that read the event list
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
    float time = 0.0f;
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
};

/// Motion of the root between two clip times, in the root's frame at the first time.
struct RootDelta {
    Vec3 position{0.0f};
    Quat rotation = kQuatIdentity;
    /// This motion followed by next.
    RootDelta Then(const RootDelta& next) const { return {position + rotation * next.position, rotation * next.rotation}; }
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

    /// Root pose at a clip time clamped to [0, length].
    RootKey SampleRoot(float time) const;
    /// Root motion from clip time `from` to `to` (unwrapped times: when looping, whole cycles count; else
    /// the clip holds its last pose). Zero motion when to <= from or without root keys.
    RootDelta RootMotion(double from, double to, bool loop) const;

    // ---- Building in code (tests, generated clips) ----
    void AddEvent(AnimationEvent event);
    void AddCurve(FloatCurve curve);
    void SetRootKeys(std::vector<RootKey> keys);

private:
    RootDelta Segment(float from, float to) const;

    std::string name_;
    float length_ = 1.0f;
    bool loop_ = false;
    std::vector<AnimationEvent> events_;
    std::vector<FloatCurve> curves_;
    std::vector<RootKey> rootKeys_;
};

}  // namespace platform

/*
 * Turns a clip's JSON into an animation clip and answers the timed queries on it: bone poses,
 * curve values and root motion. LoadAsset reads and parses the text; FromJson reads it into small
 * records, checks them and hands the accepted ones to AddEvent, SetRootKeys, AddBoneTrack and
 * AddCurve. Those four keep keys and events in ascending time, which the binary searches of the
 * samplers depend on. A bad entry is reported through the read context and left out, so one fault
 * does not cost the whole clip.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/animation/AnimationRead.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

using animation_read::ForEachRecord;

// Seconds. FromJson accepts exactly this length and replaces a longer one by 1 s; the constructor
// does not apply the limit.
constexpr float kMaxClipLength = 3600.0f;

// The clip file's pieces, read by the content's field reader.
struct ClipRecord {
    static constexpr std::string_view kTypeName = "animation clip";
    float length = 1.0f;
    bool loop = false;
    static void Describe(auto& f) { f.Field("length", &ClipRecord::length).Field("loop", &ClipRecord::loop); }
};

struct EventRecord {
    static constexpr std::string_view kTypeName = "animation event";
    std::string method;
    float time = 0.0f;
    float floatValue = 0.0f;
    // NaN marks a file that does not give this field. No ordinary number could, since 0 is a valid
    // argument too. FromJson tests it with isnan.
    float argument = std::numeric_limits<float>::quiet_NaN();  // the float's older name
    int intValue = 0;
    std::string stringValue;
    std::string objectValue;
    static void Describe(auto& f) {
        f.Field("method", &EventRecord::method)
            .Field("time", &EventRecord::time)
            .Field("float", &EventRecord::floatValue)
            .Field("argument", &EventRecord::argument)
            .Field("int", &EventRecord::intValue)
            .Field("string", &EventRecord::stringValue)
            .Field("object", &EventRecord::objectValue);
    }
};

// Keys are packed with the time first, so a key's y, z and w hold the x, y and z of its value;
// FromJson unpacks them.
struct BoneRecord {
    static constexpr std::string_view kTypeName = "bone track";
    HumanBone bone = HumanBone::Hips;
    std::vector<Vec4> rotation;  // [time, x, y, z] Euler degrees
    std::vector<Vec4> position;  // [time, x, y, z] metres
    static void Describe(auto& f) {
        f.Field("bone", &BoneRecord::bone)
            .Field("rotation", &BoneRecord::rotation)
            .Field("position", &BoneRecord::position);
    }
};

struct CurveRecord {
    static constexpr std::string_view kTypeName = "curve";
    std::string name;
    std::vector<Vec2> keys;  // [time, value]
    static void Describe(auto& f) { f.Field("name", &CurveRecord::name).Field("keys", &CurveRecord::keys); }
};

/// The value of timed keys at a time: held beyond the ends, blended between neighbours.
template <class K, class V, class Blend>
V SampleKeys(const std::vector<K>& keys, float time, V K::*value, V none, Blend blend) {
    // Comes first because front() and back() need at least one key. The callers pass the neutral
    // value as none: the identity rotation, a zero offset or 0.
    if (keys.empty()) return none;
    // With this return and the next, the search below lands neither on the first key nor on the
    // end, so both it and it - 1 can be read.
    if (time <= keys.front().time) return keys.front().*value;
    if (time >= keys.back().time) return keys.back().*value;
    // Finds the first key strictly later than time. With keys at 0, 0.5 and 1 and time 0.6, b is
    // the key at 1, a the one at 0.5, and the factor is 0.1 / 0.5 = 0.2. Of several keys at one
    // time the last becomes a, so two keys at the same time make a step.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
    const K& b = *it;
    const K& a = *(it - 1);
    const float span = b.time - a.time;
    return span > 0.0f ? blend(a.*value, b.*value, (time - a.time) / span) : b.*value;
}

}  // namespace

Quat BoneTrack::SampleRotation(float time) const {
    // Normalised linear blending: keys are close together, and it costs a fraction of a spherical one.
    return SampleKeys(rotations, time, &BoneRotationKey::rotation, kQuatIdentity,
                      [](const Quat& a, const Quat& b, float f) { return Lerp(a, b, f); });
}

// A track without position keys gives a zero offset. The factor already lies within 0 and 1, so
// the unclamped blend cannot overshoot.
Vec3 BoneTrack::SamplePosition(float time) const {
    return SampleKeys(positions, time, &BonePositionKey::offset, Vec3(0.0f),
                      [](const Vec3& a, const Vec3& b, float f) { return LerpUnclamped(a, b, f); });
}

float FloatCurve::Sample(float time) const {
    return SampleKeys(keys, time, &CurveKey::value, 0.0f,
                      [](float a, float b, float f) { return LerpUnclamped(a, b, f); });
}

// A zero, negative, infinite or NaN length becomes 1 s, so length_ is finite and above 0.
// RootMotion divides by it, and so do the users of Length().
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length > 0.0f && std::isfinite(length) ? length : 1.0f), loop_(loop) {}

bool AnimationClip::HasEvent(std::string_view method) const {
    return std::any_of(events_.begin(), events_.end(), [&](const AnimationEvent& e) { return e.method == method; });
}

// When several curves share a name, the first one added is found; AddCurve does not reject
// duplicates.
int AnimationClip::FindCurve(std::string_view name) const {
    for (std::size_t i = 0; i < curves_.size(); ++i)
        if (curves_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The time is clamped before the search, so the place found fits the stored value. upper_bound
// puts the event behind those of equal time, which keeps events of one moment in the order they
// were added.
void AnimationClip::AddEvent(AnimationEvent event) {
    event.time = Clamp(event.time, 0.0f, length_);
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::AddCurve(FloatCurve curve) {
    // The sort is stable, so keys of equal time keep their given order and a step keeps its
    // direction.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    curves_.push_back(std::move(curve));
}

const BoneTrack* AnimationClip::FindBoneTrack(HumanBone bone) const {
    for (const BoneTrack& t : boneTracks_)
        if (t.bone == bone) return &t;
    return nullptr;
}

void AnimationClip::AddBoneTrack(BoneTrack track) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    std::stable_sort(track.rotations.begin(), track.rotations.end(), byTime);
    std::stable_sort(track.positions.begin(), track.positions.end(), byTime);
    // Replacing in place keeps one track per bone, so FindBoneTrack's first match is the only one.
    for (BoneTrack& t : boneTracks_) {
        if (t.bone == track.bone) {
            t = std::move(track);
            return;
        }
    }
    boneTracks_.push_back(std::move(track));
}

void AnimationClip::SetRootKeys(std::vector<RootKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const RootKey& a, const RootKey& b) { return a.time < b.time; });
    rootKeys_ = std::move(keys);
}

// Without keys this is the default pose at the origin. Before the first and after the last key the
// end key comes back with its own time, not the one asked for.
RootKey AnimationClip::SampleRoot(float time) const {
    if (rootKeys_.empty()) return {};
    if (time <= rootKeys_.front().time) return rootKeys_.front();
    if (time >= rootKeys_.back().time) return rootKeys_.back();
    auto it = std::upper_bound(rootKeys_.begin(), rootKeys_.end(), time,
                               [](float t, const RootKey& k) { return t < k.time; });
    const RootKey& b = *it;
    const RootKey& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0.0f ? (time - a.time) / span : 1.0f;
    return {time, LerpUnclamped(a.position, b.position, f), Slerp(a.rotation, b.rotation, f)};
}

// Expresses the pose at `to` in the frame of the pose at `from`. If the root is turned so that its
// own z axis points along the clip's x axis, a step of 1 along x comes out as 1 along z. This lets
// a caller apply the motion whichever way the object faces.
RootDelta AnimationClip::Segment(float from, float to) const {
    RootKey a = SampleRoot(from);
    RootKey b = SampleRoot(to);
    Quat inv = Inverse(a.rotation);
    return {inv * (b.position - a.position), NormalizeQuat(inv * b.rotation)};
}

RootDelta AnimationClip::RootMotion(double from, double to, bool loop) const {
    // Written as a negation so that a NaN time also gives zero motion.
    if (!HasRootMotion() || !(to > from)) return {};
    const double len = length_;
    // Clamping makes time beyond the ends add nothing: on a 2 s clip, 1.5 to 2.5 gives the motion
    // of 1.5 to 2.
    if (!loop) {
        float a = static_cast<float>(std::clamp(from, 0.0, len));
        float b = static_cast<float>(std::clamp(to, 0.0, len));
        return b > a ? Segment(a, b) : RootDelta{};
    }
    // Splits the span at the loop points. On a 1 s clip, 0.75 to 3.25 lies in cycles 0 and 3: the
    // tail 0.75 to 1, two whole cycles, then the head 0 to 0.25.
    double cycleFrom = std::floor(from / len);
    double cycleTo = std::floor(to / len);
    float a = static_cast<float>(from - cycleFrom * len);
    float b = static_cast<float>(to - cycleTo * len);
    if (cycleFrom == cycleTo) return Segment(a, b);
    RootDelta d = Segment(a, length_);
    // Whole cycles in between; a runaway span (a huge frame) is capped rather than looped for ever.
    double whole = std::min(cycleTo - cycleFrom - 1.0, 64.0);
    if (whole > 0.0) {
        RootDelta cycle = Segment(0.0f, length_);
        for (int i = 0; i < static_cast<int>(whole); ++i) d = d.Then(cycle);
    }
    // The pieces are chained with Then rather than added, because a clip that turns the root also
    // turns the direction of all motion after it.
    return d.Then(Segment(0.0f, b));
}

// Returns null only when j is not an object; any other fault is reported and still yields a clip.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string name, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a clip object");
        return nullptr;
    }
    ClipRecord head;
    TypeOf<ClipRecord>().ReadFields(&head, j, ctx, {"name", "events", "rootMotion", "bones", "curves"});
    // Tested as a negated range so that a NaN length fails as well. The correction must come
    // before the event and key times are checked against the length.
    if (!(head.length > 0.0f && head.length <= kMaxClipLength)) {
        ReadScope s(ctx, "length");
        ctx.Error("clip length must be above 0 and at most 3600 s; 1 s is used");
        head.length = 1.0f;
    }
    const float length = head.length;
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, head.loop);
    auto inClip = [&](float t) { return t >= 0.0f && t <= length; };

    ForEachRecord<EventRecord>(j, "events", ctx, true, [&](EventRecord& e, const Json&) {
        if (e.method.empty()) {
            ctx.Error("an event needs a method name");
            return;
        }
        if (!inClip(e.time)) {
            ReadScope s(ctx, "time");
            ctx.Error("event time outside the clip");
            return;
        }
        AnimationEvent ev;
        ev.method = std::move(e.method);
        ev.time = e.time;
        // When a file gives both "argument" and "float", "argument" wins.
        ev.floatParameter = std::isnan(e.argument) ? e.floatValue : e.argument;
        ev.intParameter = e.intValue;
        ev.stringParameter = std::move(e.stringValue);
        ev.objectParameter = std::move(e.objectValue);
        // A refused object name drops the whole event, not just its object.
        if (!ev.objectParameter.empty() && !Assets::IsSafeName(ev.objectParameter)) {
            ReadScope s(ctx, "object");
            ctx.Error("unsafe asset name");
            return;
        }
        clip->AddEvent(std::move(ev));
    });

    // Collected first because SetRootKeys replaces the whole list. It also sorts, so the file may
    // give the keys in any order.
    std::vector<RootKey> rootKeys;
    ForEachRecord<RootKey>(j, "rootMotion", ctx, true, [&](RootKey& k, const Json&) {
        if (!inClip(k.time)) {
            ReadScope s(ctx, "time");
            ctx.Error("root key time outside the clip");
            return;
        }
        rootKeys.push_back(k);
    });
    clip->SetRootKeys(std::move(rootKeys));

    ForEachRecord<BoneRecord>(j, "bones", ctx, true, [&](BoneRecord& b, const Json&) {
        // Here the first track of a bone wins. AddBoneTrack alone would let the later one replace
        // it without a message.
        if (clip->FindBoneTrack(b.bone) != nullptr) {
            ReadScope s(ctx, "bone");
            ctx.Error("bone animated twice: " + std::string(HumanBoneName(b.bone)));
            return;
        }
        BoneTrack track;
        track.bone = b.bone;
        for (const Vec4& k : b.rotation)
            if (inClip(k.x)) track.rotations.push_back({k.x, Euler(k.y, k.z, k.w)});
        for (const Vec4& k : b.position)
            if (inClip(k.x)) track.positions.push_back({k.x, Vec3(k.y, k.z, k.w)});
        // Comparing the counts gives one message per bone, however many keys were dropped.
        if (track.rotations.size() != b.rotation.size() || track.positions.size() != b.position.size())
            ctx.Error("bone key time outside the clip; the key is left out");
        clip->AddBoneTrack(std::move(track));
    });

    ForEachRecord<CurveRecord>(j, "curves", ctx, true, [&](CurveRecord& c, const Json&) {
        if (c.name.empty()) {
            ctx.Error("a curve needs a name");
            return;
        }
        FloatCurve curve{std::move(c.name), {}};
        for (const Vec2& k : c.keys) curve.keys.push_back({k.x, k.y});
        clip->AddCurve(std::move(curve));
    });
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::LoadAsset(Assets& assets, std::string_view name) {
    auto text = assets.ReadText(name, ".json");
    if (!text) {
        Log::Error("Animation", "<color=red>Missing animation clip</color> [" + std::string(name) + "]");
        return nullptr;
    }
    // The content's parser: the same depth limit and syntax errors with line and column.
    const std::string file = std::string(name) + ".json";
    Json j = ContentLoader::Parse(*text, file);
    if (j.is_discarded()) return nullptr;
    ReadContext ctx(file, &assets);
    return AnimationClip::FromJson(std::string(name), j, ctx);
}

}  // namespace platform

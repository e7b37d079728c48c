#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr float kMaxClipLength = 3600.0f;

bool ReadFloat(float& out, const Json& j, ReadContext& ctx, float lo, float hi) {
    double d;
    if (!ReadDouble(d, 3.0e38, j, ctx)) return false;
    if (d < lo || d > hi) {
        ctx.Error("number outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

}  // namespace

float FloatCurve::Sample(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float span = b.time - a.time;
    return span > 0.0f ? LerpUnclamped(a.value, b.value, (time - a.time) / span) : b.value;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length > 0.0f && std::isfinite(length) ? length : 1.0f), loop_(loop) {}

bool AnimationClip::HasEvent(std::string_view method) const {
    return std::any_of(events_.begin(), events_.end(), [&](const AnimationEvent& e) { return e.method == method; });
}

int AnimationClip::FindCurve(std::string_view name) const {
    for (std::size_t i = 0; i < curves_.size(); ++i)
        if (curves_[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimationClip::AddEvent(AnimationEvent event) {
    event.time = Clamp(event.time, 0.0f, length_);
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::AddCurve(FloatCurve curve) {
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    curves_.push_back(std::move(curve));
}

void AnimationClip::SetRootKeys(std::vector<RootKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const RootKey& a, const RootKey& b) { return a.time < b.time; });
    rootKeys_ = std::move(keys);
}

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

RootDelta AnimationClip::Segment(float from, float to) const {
    RootKey a = SampleRoot(from);
    RootKey b = SampleRoot(to);
    Quat inv = Inverse(a.rotation);
    return {inv * (b.position - a.position), NormalizeQuat(inv * b.rotation)};
}

RootDelta AnimationClip::RootMotion(double from, double to, bool loop) const {
    if (!HasRootMotion() || !(to > from)) return {};
    const double len = length_;
    if (!loop) {
        float a = static_cast<float>(std::clamp(from, 0.0, len));
        float b = static_cast<float>(std::clamp(to, 0.0, len));
        return b > a ? Segment(a, b) : RootDelta{};
    }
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
    return d.Then(Segment(0.0f, b));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string name, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a clip object");
        return nullptr;
    }
    float length = 1.0f;
    bool loop = false;
    if (auto it = j.find("length"); it != j.end()) {
        ReadScope s(ctx, "length");
        float v = 1.0f;
        if (ReadFloat(v, *it, ctx, 0.0f, kMaxClipLength)) {
            if (v > 0.0f)
                length = v;
            else
                ctx.Error("clip length must be above 0; 1 s is used");
        }
    }
    if (auto it = j.find("loop"); it != j.end()) {
        ReadScope s(ctx, "loop");
        ReadBool(loop, *it, ctx);
    }
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, loop);

    for (const auto& [key, value] : j.items()) {
        ReadScope s(ctx, key);
        if (key == "length" || key == "loop" || key == "name") continue;
        if (key == "events") {
            if (!value.is_array()) {
                ctx.Error("expected a list");
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                ReadScope si(ctx, i);
                const Json& e = value[i];
                AnimationEvent ev;
                if (!e.is_object() || !e.contains("method") || !ReadString(ev.method, e["method"], ctx) ||
                    ev.method.empty()) {
                    ctx.Error("an event needs a method name");
                    continue;
                }
                if (e.contains("time")) {
                    ReadScope st(ctx, "time");
                    if (!ReadFloat(ev.time, e["time"], ctx, 0.0f, length)) continue;
                }
                if (e.contains("argument")) {
                    ReadScope sa(ctx, "argument");
                    ReadFloat(ev.argument, e["argument"], ctx, -3.0e38f, 3.0e38f);
                }
                if (e.contains("text")) {
                    ReadScope sa(ctx, "text");
                    ReadString(ev.text, e["text"], ctx);
                }
                clip->AddEvent(std::move(ev));
            }
        } else if (key == "rootMotion") {
            if (!value.is_array()) {
                ctx.Error("expected a list");
                continue;
            }
            std::vector<RootKey> keys;
            for (std::size_t i = 0; i < value.size(); ++i) {
                ReadScope si(ctx, i);
                const Json& k = value[i];
                RootKey rk;
                if (!k.is_object() || !k.contains("time")) {
                    ctx.Error("a root key needs a time");
                    continue;
                }
                bool ok = true;
                {
                    ReadScope st(ctx, "time");
                    ok = ReadFloat(rk.time, k["time"], ctx, 0.0f, length);
                }
                if (ok && k.contains("position")) {
                    ReadScope sp(ctx, "position");
                    float f[3];
                    if ((ok = ReadFloats(f, 3, k["position"], ctx))) rk.position = Vec3(f[0], f[1], f[2]);
                }
                if (ok && k.contains("rotation")) {
                    ReadScope sr(ctx, "rotation");
                    float f[3];
                    if ((ok = ReadFloats(f, 3, k["rotation"], ctx))) rk.rotation = Euler(f[0], f[1], f[2]);
                }
                if (ok) keys.push_back(rk);
            }
            clip->SetRootKeys(std::move(keys));
        } else if (key == "curves") {
            if (!value.is_object()) {
                ctx.Error("expected an object of curves");
                continue;
            }
            for (const auto& [curveName, keysJson] : value.items()) {
                ReadScope sc(ctx, curveName);
                if (!keysJson.is_array()) {
                    ctx.Error("expected a list of [time, value] keys");
                    continue;
                }
                FloatCurve curve{curveName, {}};
                for (std::size_t i = 0; i < keysJson.size(); ++i) {
                    ReadScope si(ctx, i);
                    float f[2];
                    if (ReadFloats(f, 2, keysJson[i], ctx)) curve.keys.push_back({f[0], f[1]});
                }
                clip->AddCurve(std::move(curve));
            }
        } else {
            ctx.Error("unknown clip member");
        }
    }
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

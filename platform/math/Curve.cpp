#include "platform/math/Curve.h"

#include <algorithm>
#include <cmath>

namespace platform {

FlatCurve::FlatCurve(std::initializer_list<Keyframe> keys) {
    keys_.reserve(keys.size());
    for (const Keyframe& k : keys)
        if (std::isfinite(k.time) && std::isfinite(k.value)) keys_.push_back(k);
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float FlatCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also a NaN time
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key later than time; the one before it starts the span (equal times never form a span).
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float s = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * (s * s * (3.0f - 2.0f * s));
}

}  // namespace platform

/*
 * Records where the object has been as timestamped points. Each Sample call drops expired points,
 * then adds the current position if the object has moved far enough.
 */
#include "platform/effects/TrailStrip.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/EffectsSystem.h"

namespace platform {

namespace {
constexpr std::size_t kMaxPoints = 1024;
}

void TrailStrip::OnEnable() {
    points_.reserve(64);
    GetWorld().GetSystem<EffectsSystem>().Add(this);
}

void TrailStrip::OnDisable() {
    points_.clear();
    if (EffectsSystem* s = GetWorld().FindSystem<EffectsSystem>()) s->Remove(this);
}

void TrailStrip::Sample(double now) {
    const double life = time > 0.0f ? time : 1e-3;
    auto expired =
        std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) { return now - p.time < life; });
    // Points are appended in time order, so everything before the first live one has expired. This
    // runs even when not emitting, letting the old trail die out.
    points_.erase(points_.begin(), expired);
    if (!emitting) return;
    const Vec3 here = GetTransform().Position();
    // Measured from the last stored point, so slow movement adds up: at 0.04 per frame with a
    // minimum of 0.1, the third frame stores a point.
    if (points_.empty() || Distance(points_.back().position, here) >= std::max(minVertexDistance, 0.0f)) {
        if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
        points_.push_back({here, now});
    }
}

}  // namespace platform

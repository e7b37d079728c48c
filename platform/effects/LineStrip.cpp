/*
 * Guards edits to a line's points and works out its width at a given fraction. Bad counts, indices
 * or coordinates are logged and leave the points as they were, while reads out of range quietly
 * give the origin.
 */
#include "platform/effects/LineStrip.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
constexpr int kMaxPositions = 65536;
}

void LineStrip::SetPositionCount(int count) {
    if (count < 0 || count > kMaxPositions) {
        Log::Error("Effects",
                   "<color=red>Refused line point count</color> [" + std::to_string(count) + "] on " + Owner().Name());
        return;
    }
    // Shrinking drops points from the end; growing keeps the existing ones.
    positions.resize(static_cast<std::size_t>(count), Vec3(0.0f));
}

void LineStrip::SetPosition(int index, const Vec3& position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("Effects",
                   "<color=red>Line point out of range</color> [" + std::to_string(index) + "] on " + Owner().Name());
        return;
    }
    if (!IsFinite(position)) {
        Log::Error("Effects", "<color=red>Refused non-finite line point</color> [" + std::to_string(index) + "] on " +
                                  Owner().Name());
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineStrip::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vec3(0.0f);
    return positions[static_cast<std::size_t>(index)];
}

float LineStrip::WidthAt(float t) const {
    t = Clamp01(t);
    float w = Lerp(startWidth, endWidth, t);
    // A curve replaces the start-end blend entirely; only the multiplier still applies.
    if (!widthCurve.empty()) {
        // Keys are (fraction, width); linear between them, held beyond the ends.
        if (t <= widthCurve.front().x) {
            w = widthCurve.front().y;
        } else if (t >= widthCurve.back().x) {
            w = widthCurve.back().y;
        } else {
            // The search relies on keys in ascending order of fraction. With keys (0, 1), (0.5,
            // 3), (1, 1) and t = 0.25, the first pair matches and gives 1 + (3 - 1) * 0.5 = 2.
            for (std::size_t i = 0; i + 1 < widthCurve.size(); ++i) {
                const Vec2 a = widthCurve[i], b = widthCurve[i + 1];
                if (t >= a.x && t <= b.x) {
                    // Two keys at the same fraction would divide by zero, so the later key's width
                    // is taken.
                    w = b.x > a.x ? LerpUnclamped(a.y, b.y, (t - a.x) / (b.x - a.x)) : b.y;
                    break;
                }
            }
        }
    }
    return w * widthMultiplier;
}

}  // namespace platform

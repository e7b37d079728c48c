#pragma once
// A curve of (time, value) keys with flat tangents: between two keys the value eases out of the first and into
// the second (cubic Hermite with zero slopes, v = v0 + (v1 - v0)(3s^2 - 2s^3)). Before the first key and after
// the last the curve holds their values. Keys at the same time are allowed; the later one wins from that time on.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0.0f;  ///< [Units: s]
    float value = 0.0f;
};

class FlatCurve {
public:
    FlatCurve() = default;
    /// Keys in any order; they are kept sorted by time (keys of equal time keep their given order). Keys with a
    /// time or value that is not finite are left out.
    FlatCurve(std::initializer_list<Keyframe> keys);

    /// The value at time; 0 for a curve without keys.
    float Evaluate(float time) const;
    std::size_t KeyCount() const { return keys_.size(); }
    /// Key i; i must be below KeyCount().
    const Keyframe& Key(std::size_t i) const { return keys_[i]; }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace platform

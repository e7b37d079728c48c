#pragma once
// The world's seeded random generator. Gameplay takes every random number from here, so that a seed and the
// same input give the same run.

#include <cstdint>

#include "platform/math/Math.h"

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);
    /// Integer in [min, max); min when max <= min.
    int Range(int min, int max);
    /// Float in [min, max], both ends included; min when max <= min.
    float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    float Value();
    /// Uniform point inside the unit sphere.
    Vec3 InsideUnitSphere();
    /// Uniform point inside the unit circle.
    Vec2 InsideUnitCircle();
    /// Uniform direction.
    Vec3 OnUnitSphere();
    std::uint32_t NextU32();
    /// The generator's whole state, for hashing a run.
    std::uint64_t State() const { return state_; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace platform

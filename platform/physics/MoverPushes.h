#pragma once
// The dynamic bodies a capsule mover walked into during one move, and the push it gives them afterwards.
// For platform/physics only.

#include <array>

#include "platform/math/Math.h"

namespace platform {

struct Proxy;
struct BodyRecord;

class MoverPushes {
public:
    /// Notes a contact of the move along unit direction dir; kept when the collider belongs to an enabled
    /// dynamic body (static geometry and kinematic bodies are walls).
    void Note(const Proxy& proxy, const Vec3& dir);
    /// Gives each body met a velocity along the ground of at least speed in the direction it was met
    /// [Units: m/s]; the rest of its motion is kept.
    void Apply(float speed) const;

private:
    static constexpr int kMaxBodies = 8;
    struct Push {
        BodyRecord* body = nullptr;
        Vec3 direction{0.0f};
    };
    std::array<Push, kMaxBodies> pushes_{};
    int count_ = 0;
};

}  // namespace platform

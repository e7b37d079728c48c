#pragma once
// Copies of effect templates kept for reuse: muzzle flashes, tracers, sparks, bullet holes, blood, shells and
// flying bullets. A shot asks the pool instead of making a new object, so once a template has been used a few
// times the frame makes no new objects (and allocates nothing) for it.
//
// A copy is free again once it is inactive: its DestroyObject (which the pool marks to deactivate rather than
// destroy), a particle emitter that has finished (the pool makes "destroy when finished" into "disable"), a
// shell that has lain its time, or the pool itself when a template has kMaxCopies live copies and the oldest
// is taken for the newest (decals and sparks that never end). A copy destroyed with its parent is made anew.

#include <cstdint>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

class EffectPool final : public platform::WorldSystem {
public:
    /// Live copies one template keeps at most; the oldest is reused beyond it.
    static constexpr std::size_t kMaxCopies = 64;

    explicit EffectPool(platform::World& world) : WorldSystem(world) {}

    /// A copy of prefab at the world pose, under parent when given, active and hidden from the scene listing.
    /// lifetime > 0 frees it after that many seconds of scaled time (a DestroyObject). Null when the world
    /// refuses the copy (a parent on its way out).
    platform::SceneObject* Spawn(const platform::SceneObject& prefab, const platform::Vec3& position,
                                 const platform::Quat& rotation, platform::Transform* parent = nullptr,
                                 float lifetime = 0.0f);

    /// Copies made so far (the pool's warm-up cost).
    std::size_t CopiesMade() const { return made_; }

private:
    struct Bucket {
        const platform::SceneObject* prefab = nullptr;
        platform::Handle<platform::SceneObject> prefabHandle;  ///< to tell a freed template from a new one
        std::vector<platform::Handle<platform::SceneObject>> copies;
        std::size_t oldest = 0;  ///< the copy reused next when all are busy
        /// Foreign() when every copy was last seen busy (none: kUnknown). While it is unchanged they still
        /// are, and a spawn takes the oldest without testing each copy.
        std::uint64_t allBusyAt = kUnknown;
    };
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
    Bucket& BucketOf(const platform::SceneObject& prefab);
    platform::SceneObject* Make(const platform::SceneObject& prefab, platform::Transform* parent, float lifetime);

    /// Deactivations and destroys in the world that were not the pool's own switching of an oldest copy
    /// (which it switches on again at once): only these can free a busy copy.
    std::uint64_t Foreign() const { return GetWorld().DeactivationCount() - own_; }

    std::vector<Bucket> buckets_;
    std::size_t made_ = 0;
    std::uint64_t own_ = 0;
};

#pragma once
// A picture of a level seen straight from above, made from its solid colliders: each pixel looks down along
// a vertical ray and takes its shade from the height of what it meets (the floor dark, what stands on it
// lighter, its sides darker by their slope). It needs no GPU, so headless runs and tests make the same
// picture. Triggers are left out, and so is whatever lies on layers outside the mask.

#include <memory>

#include "platform/core/Reflection.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"

namespace platform {

class World;

struct MapPictureSettings {
    int width = 256;              ///< pixels. [Limit: 1 to 2048]
    int height = 256;             ///< pixels. [Limit: 1 to 2048]
    LayerMask mask{0xFFFFFFFFu};  ///< layers whose colliders show
    Color floor{0.2f, 0.23f, 0.27f, 0.9f};
    Color raised{0.78f, 0.8f, 0.84f, 1.0f};  ///< the top of what stands 2 m or more above the floor
    Color empty{0.05f, 0.05f, 0.07f, 0.6f};  ///< where no collider is below
};

/// The rectangle given by three of its corners on the ground (lower-left, lower-right, upper-left; the
/// picture's up points from lower-left to upper-left) as seen from above. Null for a degenerate rectangle or
/// non-finite corners (logged), or a size outside the limits.
std::shared_ptr<Texture> RenderMapPicture(World& world, const Vec3& lowerLeft, const Vec3& lowerRight,
                                          const Vec3& upperLeft, const MapPictureSettings& settings = {});

}  // namespace platform

/*
 * Draws a top-down picture of the level by casting one downward ray per pixel and colouring each
 * hit by its height and slope. It first finds the vertical span of the solid colliders, then casts
 * the rays as one batch, takes the lowest hit as the floor and only then shades, since a shade
 * depends on that floor. Rays, hits and pixels share one index, row by row from the lower-left
 * corner.
 */
#include "platform/render/MapPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

constexpr int kMaxSide = 2048;

Color Mix(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Rounds to the nearest step after clamping: 0.5 gives 127.5, stored as 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

std::shared_ptr<Texture> RenderMapPicture(World& world, const Vec3& lowerLeft, const Vec3& lowerRight,
                                          const Vec3& upperLeft, const MapPictureSettings& settings) {
    const int w = settings.width, h = settings.height;
    const Vec3 across = lowerRight - lowerLeft, up = upperLeft - lowerLeft;
    const bool finite = IsFinite(lowerLeft) && IsFinite(lowerRight) && IsFinite(upperLeft);
    if (!finite || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || Length(across) < 1e-4f || Length(up) < 1e-4f) {
        Log::Warning("MapPicture",
                     "no picture of the level: its rectangle is empty or not finite, or its size is "
                     "outside 1 to 2048 pixels");
        return nullptr;
    }

    // The rays start above every solid collider and end below them.
    float top = std::max({lowerLeft.y, lowerRight.y, upperLeft.y}), bottom = top;
    for (const Collider* c : world.FindAll<Collider>()) {
        if (c->isTrigger || !c->IsActiveAndEnabled()) continue;
        const Bounds b = c->WorldBounds();
        // One non-finite box would otherwise spoil the span used by all the rays.
        if (!IsFinite(b.center) || !IsFinite(b.extents)) continue;
        top = std::max(top, b.Max().y);
        bottom = std::min(bottom, b.Min().y);
    }
    // The margin starts rays clear of the highest surface and gives them a length of 2 even when
    // the level is flat.
    top += 1.0f;
    bottom -= 1.0f;

    std::vector<RayQuery> rays(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Half a pixel is added to aim at pixel centres: with w = 4 the first column lies at
            // 0.125 of the way across. Only x and z of the point are used.
            const Vec3 p = lowerLeft + across * ((static_cast<float>(i) + 0.5f) / static_cast<float>(w)) +
                           up * ((static_cast<float>(j) + 0.5f) / static_cast<float>(h));
            rays[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)] =
                RayQuery{Vec3{p.x, top, p.z}, Vec3{0.0f, -1.0f, 0.0f}, top - bottom};
        }
    std::vector<RaycastHit> hits(rays.size());
    world.GetSystem<PhysicsWorld>().RaycastBatch(rays, hits, settings.mask, QueryTriggers::Ignore);

    // The floor is the lowest height met; 2 m above it counts as fully raised.
    float floorHeight = top;
    for (const RaycastHit& hit : hits)
        if (hit.Hit()) floorHeight = std::min(floorHeight, hit.point.y);

    std::vector<std::uint8_t> pixels(rays.size() * 4);
    for (std::size_t k = 0; k < hits.size(); ++k) {
        const RaycastHit& hit = hits[k];
        Color c = settings.empty;
        if (hit.Hit()) {
            // A hit 1 m above the floor gets t = 0.5, halfway between the two colours.
            c = Mix(settings.floor, settings.raised, (hit.point.y - floorHeight) / 2.0f);
            // Level surfaces keep their full colour, a 45 degree slope about 0.87 of it and a
            // vertical side 0.55; alpha is untouched.
            const float slope = Clamp01(std::fabs(hit.normal.y));
            c = Color{c.r * (0.55f + 0.45f * slope), c.g * (0.55f + 0.45f * slope), c.b * (0.55f + 0.45f * slope), c.a};
        }
        pixels[k * 4 + 0] = Byte(c.r);
        pixels[k * 4 + 1] = Byte(c.g);
        pixels[k * 4 + 2] = Byte(c.b);
        pixels[k * 4 + 3] = Byte(c.a);
    }
    return std::make_shared<Texture>("Map Picture", w, h, std::move(pixels));
}

}  // namespace platform

/*
 * Converts points between world, camera, viewport and screen space, and builds the rays and
 * frustum planes used for picking and culling. World points go through camera space to the
 * viewport and then to pixels, and the inverse calls retrace that path. PixelRect and
 * HalfHeightAtOne supply the scale for both directions, so a change to either one affects
 * projection, rays and culling together. Enabling and disabling a camera keeps the Display's list
 * of cameras current.
 */
#include "platform/display/Camera.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"

namespace platform {

Camera* Camera::Main(World& world) {
    Display* d = world.FindSystem<Display>();
    return d ? d->MainCamera() : nullptr;
}

void Camera::OnEnable() { GetWorld().GetSystem<Display>().AddCamera(this); }

void Camera::OnDisable() {
    // FindSystem may return null, so a camera can be disabled when the world has no Display.
    if (Display* d = GetWorld().FindSystem<Display>()) d->RemoveCamera(this);
}

Vec4 Camera::PixelRect() const {
    float w, h;
    if (targetTexture) {
        w = static_cast<float>(targetTexture->Width());
        h = static_cast<float>(targetTexture->Height());
    } else {
        Display& d = GetWorld().GetSystem<Display>();
        w = static_cast<float>(d.Width());
        h = static_cast<float>(d.Height());
    }
    // The viewport is clipped to the target, as drawing would do.
    float x0 = Clamp01(viewport.x), y0 = Clamp01(viewport.y);
    // Both edges are clamped before subtracting, so an overhanging part is cut off, not shifted: x
    // = -0.25 with width 0.5 on a 1920 pixel target gives x0 = 0, x1 = 0.25 and 480 pixels.
    float x1 = Clamp01(viewport.x + viewport.width), y1 = Clamp01(viewport.y + viewport.height);
    // The minimum of one pixel keeps Aspect and ScreenToViewportPoint from dividing by zero when
    // the viewport is empty.
    float pw = std::max(1.0f, (x1 - x0) * w), ph = std::max(1.0f, (y1 - y0) * h);
    return {x0 * w, y0 * h, pw, ph};
}

float Camera::Aspect() const {
    Vec4 r = PixelRect();
    return r.z / r.w;
}

// Unusable settings fall back to 5 metres or 60 degrees, so the callers that divide by the result
// get a positive number. In perspective it is the half height at distance 1: 60 degrees gives
// tan(30°), about 0.577.
float Camera::HalfHeightAtOne() const {
    if (orthographic) return orthographicSize > 0.0f && IsFinite(orthographicSize) ? orthographicSize : 5.0f;
    float fov = fieldOfView > 0.0f && fieldOfView < 180.0f && IsFinite(fieldOfView) ? fieldOfView : 60.0f;
    return std::tan(0.5f * fov * kDeg2Rad);
}

Vec3 Camera::ToCameraSpace(const Vec3& world) const {
    const Transform& t = Owner().GetTransform();
    return Inverse(t.Rotation()) * (world - t.Position());
}

Vec3 Camera::FromCameraSpace(const Vec3& c) const {
    const Transform& t = Owner().GetTransform();
    return t.Position() + t.Rotation() * c;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec3 c = ToCameraSpace(world);
    float h = HalfHeightAtOne();
    float a = Aspect();
    float sy, sx;
    if (orthographic) {
        sx = c.x / (h * a);
        sy = c.y / h;
    } else {
        // A point in the camera's own plane has no projection; send it to infinity with the right sign.
        float z = c.z != 0.0f ? c.z : 1e-20f;
        sx = c.x / (z * h * a);
        sy = c.y / (z * h);
    }
    // Maps -1..1 to 0..1. With h = 1 and aspect 1, the perspective camera-space point (1, 0, 2)
    // gives sx = 0.5 and viewport (0.75, 0.5, 2). A point behind the camera can still land within
    // 0..1, so callers must check that z is positive.
    return {0.5f * (sx + 1.0f), 0.5f * (sy + 1.0f), c.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Vec4 r = PixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Vec4 r = PixelRect();
    return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    float h = HalfHeightAtOne();
    float a = Aspect();
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    // Undoes WorldToViewportPoint. Perspective offsets grow with depth, so (0.75, 0.5, 2) with h =
    // 1 and aspect 1 returns to (1, 0, 2), while z = 0 collapses every point onto the camera.
    Vec3 c = orthographic ? Vec3{nx * h * a, ny * h, v.z} : Vec3{nx * h * a * v.z, ny * h * v.z, v.z};
    return FromCameraSpace(c);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec2 v) const {
    // The distance must be positive: at zero a perspective start point would equal the camera
    // position and leave no direction to normalize.
    float n = nearClipPlane > 0.0f && IsFinite(nearClipPlane) ? nearClipPlane : 0.3f;
    Vec3 start = ViewportToWorldPoint({v.x, v.y, n});
    const Transform& t = Owner().GetTransform();
    Vec3 dir = orthographic ? t.Forward() : Normalize(start - t.Position());
    return Ray{start, dir};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0.0f});
    return ViewportPointToRay({v.x, v.y});
}

Frustum Camera::FrustumPlanes() const {
    float h = HalfHeightAtOne();
    float w = h * Aspect();
    float n = nearClipPlane, f = farClipPlane;
    Frustum c;
    if (orthographic) {
        c[kFrustumLeft] = {{1, 0, 0}, w};
        c[kFrustumRight] = {{-1, 0, 0}, w};
        c[kFrustumBottom] = {{0, 1, 0}, h};
        c[kFrustumTop] = {{0, -1, 0}, h};
    } else {
        // Inside the left side: x > -w z, so (1, 0, w)·p > 0; likewise for the others.
        c[kFrustumLeft] = {Normalize(Vec3{1, 0, w}), 0};
        c[kFrustumRight] = {Normalize(Vec3{-1, 0, w}), 0};
        c[kFrustumBottom] = {Normalize(Vec3{0, 1, h}), 0};
        c[kFrustumTop] = {Normalize(Vec3{0, -1, h}), 0};
    }
    c[kFrustumNear] = {{0, 0, 1}, -n};
    c[kFrustumFar] = {{0, 0, -1}, f};
    const Transform& t = Owner().GetTransform();
    Quat q = t.Rotation();
    Vec3 p = t.Position();
    Frustum out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        Vec3 nw = q * c[i].normal;
        // Moving a plane by p lowers its distance by the rotated normal's dot product with p. An
        // unrotated camera at z = 10 with near plane 0.3 gets -0.3 - 10 = -10.3, which is zero at
        // z = 10.3.
        out[i] = {nw, c[i].distance - Dot(nw, p)};
    }
    return out;
}

bool Camera::TestBounds(const Frustum& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // The box corner farthest along the normal decides: if even it is outside, the box is.
        float reach = std::fabs(p.normal.x) * b.extents.x + std::fabs(p.normal.y) * b.extents.y +
                      std::fabs(p.normal.z) * b.extents.z;
        // Rejects a box only when it lies wholly behind one plane, so a box outside near a frustum
        // edge can still pass. With normal (1, 0, 0) and extents of 1, a center at -0.5 gives 0.5
        // and stays.
        if (p.SignedDistance(b.center) + reach < 0.0f) return false;
    }
    return true;
}

bool Camera::InFrustum(const Vec3& point) const {
    for (const Plane& p : FrustumPlanes())
        if (p.SignedDistance(point) < 0.0f) return false;
    return true;
}

}  // namespace platform

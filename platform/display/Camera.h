#pragma once
// A camera component: how the world is viewed from its object.
//
// Camera space is the object's: x right, y up, z forward (left-handed). Screen points are pixels from the
// lower-left corner of the camera's target (the screen, or its render texture), with z the distance in
// metres in front of the camera along its forward axis. Viewport points are the same in [0, 1] of the
// camera's viewport rectangle. The object's scale is ignored.

#include <array>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Bounds.h"
#include "platform/math/Format.h"
#include "platform/math/Math.h"

namespace platform {

class RenderTexture;

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

/// A plane n·p + d = 0; points with n·p + d > 0 lie on the side the normal points to.
struct Plane {
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    float SignedDistance(const Vec3& p) const { return Dot(normal, p) + distance; }
};

/// Part of the target a camera draws to, in [0, 1] of its width and height from the lower-left.
struct ViewportRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    static void Describe(auto& f) {
        f.Field("x", &ViewportRect::x)
            .Field("y", &ViewportRect::y)
            .Field("width", &ViewportRect::width)
            .Field("height", &ViewportRect::height);
    }
};

/// The six planes of a view frustum, normals pointing inward.
enum FrustumPlane { kFrustumLeft, kFrustumRight, kFrustumBottom, kFrustumTop, kFrustumNear, kFrustumFar };
using Frustum = std::array<Plane, 6>;

class Camera final : public Component {
    PLATFORM_COMPONENT(Camera)

    float fieldOfView = 60.0f;  ///< vertical, degrees. [Limit: (0, 180)]
    static constexpr float kDefaultNearClip = 0.3f, kDefaultFarClip = 1000.0f;
    float nearClipPlane = kDefaultNearClip;  ///< metres. [Limit: > 0]
    float farClipPlane = kDefaultFarClip;    ///< metres. [Limit: > nearClipPlane]
    LayerMask cullingMask{0xffffffffu};
    float depth = 0.0f;  ///< cameras draw in ascending depth; the highest "MainCamera" is main
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view height in metres, when orthographic. [Limit: > 0]
    ViewportRect viewport;
    /// Draws into this texture instead of the screen (the scope screen); null for the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    static void Describe(auto& f) {
        f.Field("fieldOfView", &Camera::fieldOfView)
            .Above(0, 180)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Above(0)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Check([](Camera& c, ReadContext& ctx) {
                if (c.farClipPlane > c.nearClipPlane) return;
                ctx.Error("farClipPlane " + FormatGeneral(c.farClipPlane) + " is not beyond nearClipPlane " +
                          FormatGeneral(c.nearClipPlane) + "; the camera keeps its default planes");
                c.nearClipPlane = kDefaultNearClip;
                c.farClipPlane = kDefaultFarClip;
            })
            .Field("cullingMask", &Camera::cullingMask)
            .Field("depth", &Camera::depth)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Above(0)
            .Field("viewport", &Camera::viewport);
    }

    /// The main camera of the world (see Display::MainCamera), or null.
    static Camera* Main(World& world);

    /// The pixel rectangle drawn to: (x, y, width, height), at least 1 x 1.
    Vec4 PixelRect() const;
    int PixelWidth() const { return static_cast<int>(PixelRect().z); }
    int PixelHeight() const { return static_cast<int>(PixelRect().w); }
    /// Width over height of the pixel rectangle.
    float Aspect() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    /// screen: pixels and z metres in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewportPoint) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewportPoint) const;
    /// The ray from the near plane through a screen point (parallel to forward when orthographic).
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewportPoint) const;

    /// The frustum in world space, normals inward, in FrustumPlane order.
    Frustum FrustumPlanes() const;
    /// True when the box touches or lies inside the frustum.
    bool InFrustum(const Bounds& bounds) const { return TestBounds(FrustumPlanes(), bounds); }
    /// True when the point is inside or on the frustum.
    bool InFrustum(const Vec3& point) const;
    static bool TestBounds(const Frustum& planes, const Bounds& bounds);

    /// World to camera space (no scale) and its inverse.
    Vec3 ToCameraSpace(const Vec3& world) const;
    Vec3 FromCameraSpace(const Vec3& cameraSpace) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    /// tan of the half vertical angle (perspective) or the half height (orthographic).
    float HalfHeightAtOne() const;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::CameraClear, "Skybox", "SolidColor", "DepthOnly", "Nothing")

// Cameras: projections both ways, rays, frustum planes and the main-camera rule.

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Checks how cameras turn world points into screen and viewport points and back, which planes
// bound their view and which camera counts as the main one. Tests place a camera in the fixture's
// world, set its fields directly and read results straight away, with no frame in between, so a
// change takes effect at the next query. Screen points are pixels from the lower-left corner, with
// the depth along the view as third component; viewport points run from 0 to 1. Expected numbers
// rest on a screen of 1920 by 1080.
class CameraTest : public testing_support::WorldFixture {
protected:
    Camera* MakeCamera(Vec3 position, Vec3 euler, std::string name = "Camera") {
        SceneObject* o = W().CreateObject(std::move(name));
        o->GetTransform().SetPositionAndRotation(position, Euler(euler));
        return o->AddComponent<Camera>();
    }
};

// A failure is reported at the lines of this helper, so the text is needed to tell which case it
// came from.
void ExpectNear(Vec3 a, Vec3 b, float e, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, e) << what;
    EXPECT_NEAR(a.y, b.y, e) << what;
    EXPECT_NEAR(a.z, b.z, e) << what;
}

TEST_F(CameraTest, WorldToScreenFollowsTheConventions) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90.0f;  // tan(45) = 1: a point at depth d spans d above the centre at the top edge
    const float aspect = 1920.0f / 1080.0f;
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {960, 540, 10}, 1e-3f, "straight ahead");
    ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {960, 1080, 10}, 1e-2f, "top edge (y up)");
    // At depth 5 the view reaches 5 up and aspect * 5, about 8.89, to the right, which is the
    // screen edge at 1920.
    ExpectNear(cam->WorldToScreenPoint({aspect * 5, 0, 5}), {1920, 540, 5}, 1e-2f, "right edge (x right)");
    ExpectNear(cam->WorldToViewportPoint({-aspect * 2, -2, 2}), {0, 0, 2}, 1e-4f, "lower-left corner");

    // Yawed 90 degrees: the camera looks along +x.
    Camera* turned = MakeCamera({0, 0, 0}, {0, 90, 0}, "Turned");
    ExpectNear(turned->WorldToScreenPoint({7, 0, 0}), {960, 540, 7}, 1e-3f, "yawed");
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    struct Setup {
        Vec3 position, euler;
        bool ortho;
        ViewportRect viewport;
    };
    const Setup setups[] = {
        {{0, 1.6f, -4}, {15, 30, 0}, false, {}},
        {{10, 20, 30}, {80, -135, 10}, false, {0.5f, 0, 0.5f, 1}},  // right half of the screen
        {{0, 50, 0}, {90, 0, 0}, true, {}},                         // top-down, orthographic
    };
    // For the camera on the right half, points with x below 960 lie outside its rectangle. They
    // must convert unclamped: x = 300 becomes viewport (300 - 960) / 960 = -0.6875 and still finds
    // its way back.
    const Vec3 screenPoints[] = {{0, 0, 1}, {960, 540, 12.5f}, {1919, 1079, 0.5f}, {300, 900, 250}};
    int i = 0;
    for (const Setup& s : setups) {
        // i is raised while the name is built, so names count from 0 and the failure texts below
        // from 1.
        Camera* cam = MakeCamera(s.position, s.euler, "Camera" + std::to_string(i++));
        cam->orthographic = s.ortho;
        cam->viewport = s.viewport;
        for (Vec3 p : screenPoints) {
            Vec3 world = cam->ScreenToWorldPoint(p);
            ExpectNear(cam->WorldToScreenPoint(world), p, 2e-2f, "round trip " + std::to_string(i));
            Vec3 v = cam->ScreenToViewportPoint(p);
            // The tolerance grows with depth because rounding errors do: at depth 250 it is 0.25.
            ExpectNear(cam->ViewportToWorldPoint(v), world, 1e-3f * std::max(1.0f, p.z),
                       "viewport " + std::to_string(i));
            // The ray through the point passes through the world point at that depth.
            Ray ray = cam->ScreenPointToRay({p.x, p.y});
            Vec3 toWorld = world - ray.origin;
            // Taking away the part along the ray leaves the sideways distance from it. This holds
            // for a direction of length 1, which is checked below.
            Vec3 across = toWorld - ray.direction * Dot(toWorld, ray.direction);
            EXPECT_LT(Length(across), 1e-3f * std::max(1.0f, p.z)) << "ray " << i;
            EXPECT_NEAR(Length(ray.direction), 1.0f, 1e-5f);
        }
    }
}

TEST_F(CameraTest, RenderTextureTargetSetsThePixelRectangle) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // The square texture replaces the screen as the pixel area, so the aspect is 1 and the centre
    // 512. Releasing it brings the screen's size back.
    cam->targetTexture = std::make_shared<RenderTexture>(1024, 1024, 24);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 3}), {512, 512, 3}, 1e-3f, "texture centre");
    cam->targetTexture.reset();
    EXPECT_NEAR(cam->Aspect(), 1920.0f / 1080.0f, 1e-5f);
}

TEST_F(CameraTest, FrustumPlanesPointInwardAndTestBoxes) {
    Camera* cam = MakeCamera({0, 2, 0}, {0, 45, 0});
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 100;
    Frustum planes = cam->FrustumPlanes();
    Vec3 ahead = Vec3{0, 2, 0} + cam->Owner().GetTransform().Forward() * 10.0f;
    for (const Plane& p : planes) EXPECT_GT(p.SignedDistance(ahead), 0.0f);  // inward normals

    const Vec3 fwd = cam->Owner().GetTransform().Forward();
    const Vec3 right = cam->Owner().GetTransform().Right();
    struct Case {
        const char* name;
        Bounds box;
        bool inside;
    };
    // A box counts as inside once part of it is in view. The one centred at 100.5 lies half a unit
    // past the far plane but reaches back across it, and the one around the camera has its centre
    // nearer than the near plane.
    const Case cases[] = {
        {"ahead", {ahead, {1, 1, 1}}, true},
        {"behind", {Vec3{0, 2, 0} - fwd * 5.0f, {1, 1, 1}}, false},
        {"beyond far", {Vec3{0, 2, 0} + fwd * 110.0f, {2, 2, 2}}, false},
        {"straddles far", {Vec3{0, 2, 0} + fwd * 100.5f, {2, 2, 2}}, true},
        {"far to the right", {Vec3{0, 2, 0} + fwd * 5.0f + right * 50.0f, {1, 1, 1}}, false},
        {"big box around the camera", {{0, 2, 0}, {3, 3, 3}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(cam->InFrustum(c.box), c.inside) << c.name;
    EXPECT_TRUE(cam->InFrustum(ahead));
    EXPECT_FALSE(cam->InFrustum(Vec3{0, 2, 0} + fwd * 0.1f));  // nearer than the near plane
}

TEST_F(CameraTest, MainCameraIsTheEnabledTaggedOneWithTheHighestDepth) {
    EXPECT_EQ(Camera::Main(W()), nullptr);
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 0}, "A");
    Camera* b = MakeCamera({0, 0, 0}, {0, 0, 0}, "B");
    Camera* untagged = MakeCamera({0, 0, 0}, {0, 0, 0}, "Layer camera");
    a->Owner().SetTag("MainCamera");
    b->Owner().SetTag("MainCamera");
    // The highest depth of the three, yet without the tag it never becomes the main camera.
    untagged->depth = 10;
    EXPECT_EQ(Camera::Main(W()), a);  // equal depth: the one enabled first
    b->depth = 1;
    EXPECT_EQ(Camera::Main(W()), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(W()), a);
    b->SetEnabled(true);
    a->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(W()), b);
    // The result changes without a frame in between, and a is still inactive, so no candidate is
    // left.
    W().Destroy(&b->Owner());
    EXPECT_EQ(Camera::Main(W()), nullptr);
}

}  // namespace

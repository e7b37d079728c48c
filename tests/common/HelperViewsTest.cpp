/*
 * Checks the helpers that create and query cameras, canvases and interface elements, then reads a
 * settings record, and lastly covers frame waits and the reachability answer. Most tests hang new
 * objects under one rig from the fixture, so moving or turning the rig moves the camera with it.
 * Camera tests change the lens values first and work out the expected points from them. Culling is
 * tested as a chain of switches on one mask, where each step starts from the result of the step
 * before.
 */
#include <gtest/gtest.h>

#include "common/HelperViews.h"
#include "platform/core/Layers.h"
#include "platform/display/Camera.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/support/WorldFixture.h"

using platform::Camera;
using platform::Vec2;
using platform::Vec3;

namespace {

class HelperViewObjects : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        W().GetLayers().SetName(8, "Character");
        W().GetLayers().SetName(9, "Head");
        rig = W().CreateObject("rig");
        // The rig stands off the origin so that a child placed in world space instead of at its
        // parent would be noticed.
        rig->GetTransform().SetPosition(Vec3(1, 2, 3));
    }
    platform::SceneObject* rig = nullptr;
};

TEST_F(HelperViewObjects, OverlayCameraAndPlainCamera) {
    Camera* overlay = Helper::NewCamera("LayerCamera", rig->GetTransform(), "CameraController");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Owner().Name(), "LayerCamera");
    EXPECT_EQ(overlay->GetTransform().Parent(), &rig->GetTransform());
    EXPECT_EQ(overlay->GetTransform().Position(), Vec3(1, 2, 3));
    // 256 is 1 << 8, the bit of the `Character` layer named in the set-up, so this camera draws
    // that layer alone.
    EXPECT_EQ(overlay->cullingMask.value, 256u);
    EXPECT_EQ(overlay->depth, 1.0f);
    EXPECT_EQ(overlay->clearFlags, platform::CameraClear::DepthOnly);
    EXPECT_FLOAT_EQ(overlay->nearClipPlane, 0.01f);

    // The plain camera is compared with a default-built one, so the test holds even if the
    // platform's default values change.
    const Camera defaults;
    Camera* plain = Helper::NewCamera("Camera for switching", rig->GetTransform(), "GameManager");
    EXPECT_EQ(plain->cullingMask, defaults.cullingMask);
    EXPECT_EQ(plain->depth, defaults.depth);
    EXPECT_EQ(plain->clearFlags, defaults.clearFlags);
    EXPECT_EQ(plain->nearClipPlane, defaults.nearClipPlane);
}

TEST_F(HelperViewObjects, FrustumTestUsesThePivotAndCountsThePlanesAsInside) {
    Camera* cam = Helper::NewCamera("Main", rig->GetTransform(), "GameManager");
    cam->fieldOfView = 90.0f;
    cam->nearClipPlane = 1.0f;
    cam->farClipPlane = 100.0f;
    // This undoes the offset from the set-up. With the camera at the origin looking along +z, the
    // case positions can be read directly as right, up and depth.
    rig->GetTransform().SetPosition(Vec3(0));
    platform::SceneObject* target = W().CreateObject("flash");
    struct Case {
        Vec3 p;
        bool visible;
    };
    // The aspect is read from the camera and not assumed, because the width of the view depends on
    // it.
    const float aspect = cam->Aspect();
    // With a 90 degree field of view the half height equals the depth, so at z = 10 the top plane
    // is at y = 10 and 10.5 is outside. The half width there is 10 times the aspect; the factor
    // 0.999 keeps that point just inside, so rounding cannot decide the result.
    const Case cases[] = {
        {{0, 0, 10}, true},      {{0, 0, -10}, false},  // behind
        {{0, 10, 10}, true},                            // on the top plane (45 degrees up)
        {{0, 10.5f, 10}, false}, {{10 * aspect * 0.999f, 0, 10}, true},
        {{0, 0, 0.5f}, false},  // in front of the near plane
        {{0, 0, 101}, false},
    };
    for (const auto& c : cases) {
        target->GetTransform().SetPosition(c.p);
        EXPECT_EQ(Helper::canSeeObject(*target, *cam), c.visible) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

TEST_F(HelperViewObjects, NearPointsFollowTheCameraAxes) {
    Camera* cam = Helper::NewCamera("Main", rig->GetTransform(), "CameraController");
    cam->fieldOfView = 90.0f;
    rig->GetTransform().SetEulerAngles(Vec3(0, 90, 0));  // looking along +x: right is -z
    const float near = cam->nearClipPlane;               // 0.01
    const float halfW = near * cam->Aspect();
    // The corners are laid out around the position passed in, here the origin, although the camera
    // itself sits at (1, 2, 3); the camera supplies the axes and the lens values.
    const auto p = Helper::NearPoints(Vec3(0), *cam);
    // Forward is +x and right is -z, and the half height equals the near distance because tan 45
    // is 1. The upper right corner is therefore near along x, near along y and minus the half
    // width along z.
    EXPECT_NEAR(glm::distance(p.UpperRight, Vec3(near, near, -halfW)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(p.LowerLeft, Vec3(near, -near, halfW)), 0.0f, 1e-5f);
}

TEST_F(HelperViewObjects, CullingMaskSwitches) {
    Camera* cam = Helper::NewCamera("LayerCamera", rig->GetTransform(), "CameraController");  // mask 256
    CameraExtensions::LayerCullingHide(*cam, "Character");
    EXPECT_EQ(cam->cullingMask.value, 0u);
    CameraExtensions::LayerCullingShow(*cam, "Head");
    EXPECT_EQ(cam->cullingMask.value, 1u << 9);
    // Toggling flips each bit by itself: bit 9 was on and goes off, bit 3 was off and comes on.
    CameraExtensions::LayerCullingToggle(*cam, platform::LayerMask((1u << 9) | (1u << 3)));
    EXPECT_EQ(cam->cullingMask.value, 1u << 3);
    // The switch with a wanted state changes only what differs.
    CameraExtensions::LayerCullingToggle(*cam, platform::LayerMask(1u << 3), true);
    EXPECT_EQ(cam->cullingMask.value, 1u << 3);
    CameraExtensions::LayerCullingToggle(*cam, platform::LayerMask(1u << 3), false);
    EXPECT_EQ(cam->cullingMask.value, 0u);
    CameraExtensions::LayerCullingToggle(*cam, "Head", true);
    EXPECT_TRUE(CameraExtensions::LayerCullingIncludes(*cam, "Head"));
    EXPECT_FALSE(CameraExtensions::LayerCullingIncludes(*cam, "Character"));
    // The top layer counts like any other.
    CameraExtensions::LayerCullingShow(*cam, platform::LayerMask(1u << 31));
    // Read as a signed number this mask is negative, so a test for a value above 0 would miss the
    // layer.
    EXPECT_TRUE(CameraExtensions::LayerCullingIncludes(*cam, platform::LayerMask(1u << 31)));
    // An unknown layer name is no layer.
    const auto before = cam->cullingMask;
    CameraExtensions::LayerCullingToggle(*cam, "Smoke");
    EXPECT_EQ(cam->cullingMask, before);
    EXPECT_FALSE(CameraExtensions::LayerCullingIncludes(*cam, "Smoke"));
}

TEST_F(HelperViewObjects, CanvasesEventSystemAndElements) {
    platform::UICanvas* overlay = Helper::NewCanvas("HUD", Vec2(1920, 1080), rig->GetTransform());
    EXPECT_EQ(overlay->renderMode, platform::CanvasRenderMode::ScreenOverlay);
    EXPECT_EQ(overlay->scaleMode, platform::CanvasScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(overlay->referenceResolution, Vec2(1920, 1080));
    // The overload without a resolution makes a world-space canvas, which can be nested under the
    // overlay.
    platform::UICanvas* map = Helper::NewCanvas("Map Placeholder", overlay->GetTransform());
    EXPECT_EQ(map->renderMode, platform::CanvasRenderMode::WorldSpace);
    EXPECT_EQ(map->GetTransform().Parent(), &overlay->GetTransform());

    platform::UIEvents* events = Helper::CreateEventManager(rig->GetTransform());
    EXPECT_EQ(events->Owner().Name(), "EventSystem");
    EXPECT_EQ(events->GetTransform().LocalPosition(), Vec3(0));

    // After the parent come the anchored position, the size and the scale, in that order.
    platform::SceneObject* blip =
        Helper::NewUIElement("AI Blip", map->GetTransform(), Vec2(10, 20), Vec2(30, 30), Vec3(2));
    EXPECT_EQ(blip->Layer(), 5);
    auto* rect = blip->GetComponent<platform::UIRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(10, 20));
    EXPECT_EQ(rect->SizeDelta(), Vec2(30, 30));
    EXPECT_EQ(blip->GetTransform().LocalScale(), Vec3(2));
}

}  // namespace

#include "common/HelperRecords.h"
#include "platform/core/Content.h"

namespace {

TEST(HelperRecords, MinimapParametersReadFromContent) {
    const Helper::MinimapParameters defaults;
    EXPECT_FLOAT_EQ(defaults.blipsVisibleDistance, 70.0f);
    EXPECT_TRUE(defaults.rotateMinimap && defaults.rotateBlips);
    EXPECT_FALSE(defaults.useMinimap || defaults.blipsAreAlwaysVisible || defaults.scaleBlipsByDistance);

    Helper::MinimapParameters p;
    // The text sets two fields, and the record is filled in place. Fields that it does not name
    // keep their defaults, such as a `blipsScale` of 1.
    ASSERT_TRUE(platform::ContentLoader::LoadRecordText(R"({"mapScale": 2, "useMinimap": true})", "map.json", p));
    EXPECT_FLOAT_EQ(p.mapScale, 2.0f);
    EXPECT_TRUE(p.useMinimap);
    EXPECT_FLOAT_EQ(p.blipsScale, 1.0f);
}

}  // namespace

#include "common/HelperObjects.h"
#include "platform/services/Reachability.h"

namespace {

class HelperRoutines : public testing_support::WorldFixture {};

// Carries a routine that sets `done` once the wait is over, so the tests can see in which frame it
// resumed.
struct Waiter : platform::Component {
    PLATFORM_COMPONENT(Waiter)
    int frames = 0;
    bool done = false;
    platform::Routine Run(int n) {
        co_await Helper::WaitFor::Frames(n);
        done = true;
    }
};

TEST_F(HelperRoutines, WaitForFramesCountsFramesAndEndsAtOnceForNone) {
    auto* w = W().CreateObject("w")->AddComponent<Waiter>();
    // Starting a routine runs it at once up to its first real wait. A wait of 0 frames does not
    // suspend, so `done` is set before this call returns.
    w->StartRoutine(w->Run(0));
    EXPECT_TRUE(w->done);
    auto* v = W().CreateObject("v")->AddComponent<Waiter>();
    v->StartRoutine(v->Run(3));
    EXPECT_FALSE(v->done);
    // Here `Frames` is the fixture's stepping call, not the wait being tested. The starting call
    // does not count as a frame: after two steps the wait of 3 is still pending, and the third
    // step ends it.
    Frames(2);
    EXPECT_FALSE(v->done);
    Frames(1);
    EXPECT_TRUE(v->done);
}

TEST_F(HelperRoutines, ReachabilityAnswer) {
    auto& net = W().GetSystem<platform::Reachability>();
    // The override fixes the network state, so the result does not depend on the machine that runs
    // the test: no network gives an empty text, a local network gives the word checked below.
    net.SetOverride(platform::NetworkReachability::None);
    EXPECT_EQ(Helper::GetHtmlFromUrl(net, "https://example.invalid"), "");
    net.SetOverride(platform::NetworkReachability::LocalAreaNetwork);
    EXPECT_EQ(Helper::GetHtmlFromUrl(net, ""), "connected");
}

}  // namespace

/*
 * Builds cameras, canvases, the event object and UI elements at run time, tests what a camera sees
 * and edits its culling mask. Each builder creates its object in the world that owns the parent,
 * adds one component and returns a pointer to it or, for UI elements, to the object. The layer
 * functions that take a name turn it into a mask through the camera's own world and pass it to the
 * mask overload, so the bit work stands in one place. Nothing here keeps state between calls.
 */
#include "common/HelperViews.h"

#include <cmath>

#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"

using platform::Vec2;
using platform::Vec3;

namespace Helper {

namespace {

constexpr int kUILayer = 5;

platform::SceneObject* ChildAtOrigin(std::string name, platform::Transform& parent) {
    platform::SceneObject* o = parent.Owner().GetWorld().CreateObject(std::move(name), &parent);
    o->GetTransform().SetLocalPose(platform::kVec3Zero, platform::kQuatIdentity);
    return o;
}

}  // namespace

platform::Camera* NewCamera(std::string name, platform::Transform& parent, std::string_view type) {
    platform::SceneObject* o = ChildAtOrigin(std::move(name), parent);
    auto* camera = o->AddComponent<platform::Camera>();
    // Only the exact text "GameManager" skips this block; a misspelt type gives the overlay setup.
    // Clearing depth alone leaves the colours already on screen, so this camera draws over them.
    if (type != "GameManager") {
        camera->cullingMask = platform::LayerMask(1u << 8);
        camera->depth = 1.0f;
        camera->clearFlags = platform::CameraClear::DepthOnly;
        camera->nearClipPlane = 0.01f;
    }
    return camera;
}

platform::UICanvas* NewCanvas(std::string name, Vec2 size, platform::Transform& parent) {
    platform::SceneObject* o = parent.Owner().GetWorld().CreateObject(std::move(name), &parent);
    auto* canvas = o->AddComponent<platform::UICanvas>();
    canvas->renderMode = platform::CanvasRenderMode::ScreenOverlay;
    canvas->scaleMode = platform::CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = size;
    return canvas;
}

// Only the render mode is set; scale mode and reference resolution keep the component's defaults,
// and the local pose is not reset.
platform::UICanvas* NewCanvas(std::string name, platform::Transform& parent) {
    platform::SceneObject* o = parent.Owner().GetWorld().CreateObject(std::move(name), &parent);
    auto* canvas = o->AddComponent<platform::UICanvas>();
    canvas->renderMode = platform::CanvasRenderMode::WorldSpace;
    return canvas;
}

platform::UIEvents* CreateEventManager(platform::Transform& parent) {
    return ChildAtOrigin("EventSystem", parent)->AddComponent<platform::UIEvents>();
}

platform::SceneObject* NewUIElement(std::string name, platform::Transform& parent, Vec2 position, Vec2 size,
                                    Vec3 scale) {
    platform::SceneObject* o = parent.Owner().GetWorld().CreateObject(std::move(name), &parent);
    auto* rect = o->AddComponent<platform::UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    o->GetTransform().SetLocalScale(scale);
    o->SetLayer(kUILayer);
    return o;
}

bool canSeeObject(const platform::SceneObject& go, const platform::Camera& camera) {
    const Vec3 p = go.GetTransform().Position();
    // Plane distances count as positive towards the inside. The negated test also rejects a NaN
    // distance, so an object with a broken position is not seen.
    for (const platform::Plane& plane : camera.FrustumPlanes())
        if (!(plane.SignedDistance(p) >= 0.0f)) return false;
    return true;
}

ClipPlanePoints NearPoints(const Vec3& pos, const platform::Camera& camera) {
    const platform::Transform& t = camera.GetTransform();
    // Only the camera's orientation and lens are taken; pos stands in for its position, so a view
    // can be tried out before the camera moves there.
    return NearPoints(pos, camera.fieldOfView, camera.Aspect(), camera.nearClipPlane, t.Right(), t.Up(), t.Forward());
}

}  // namespace Helper

namespace CameraExtensions {

namespace {
platform::LayerMask MaskOf(const platform::Camera& cam, std::string_view layer) {
    return cam.GetWorld().GetLayers().GetMask({layer});
}
}  // namespace

void LayerCullingShow(platform::Camera& cam, platform::LayerMask layerMask) {
    cam.cullingMask.value |= layerMask.value;
}
void LayerCullingShow(platform::Camera& cam, std::string_view layer) { LayerCullingShow(cam, MaskOf(cam, layer)); }

void LayerCullingHide(platform::Camera& cam, platform::LayerMask layerMask) {
    cam.cullingMask.value &= ~layerMask.value;
}
void LayerCullingHide(platform::Camera& cam, std::string_view layer) { LayerCullingHide(cam, MaskOf(cam, layer)); }

void LayerCullingToggle(platform::Camera& cam, platform::LayerMask layerMask) {
    cam.cullingMask.value ^= layerMask.value;
}
void LayerCullingToggle(platform::Camera& cam, std::string_view layer) { LayerCullingToggle(cam, MaskOf(cam, layer)); }

void LayerCullingToggle(platform::Camera& cam, platform::LayerMask layerMask, bool isOn) {
    // One shared bit counts as included: with culling mask 0010, mask 0110 and isOn true nothing
    // is added, while isOn false clears both bits.
    const bool included = LayerCullingIncludes(cam, layerMask);
    if (!included && isOn)
        LayerCullingShow(cam, layerMask);
    else if (included && !isOn)
        LayerCullingHide(cam, layerMask);
}
void LayerCullingToggle(platform::Camera& cam, std::string_view layer, bool isOn) {
    LayerCullingToggle(cam, MaskOf(cam, layer), isOn);
}

bool LayerCullingIncludes(const platform::Camera& cam, platform::LayerMask layerMask) {
    return (cam.cullingMask.value & layerMask.value) != 0;
}
bool LayerCullingIncludes(const platform::Camera& cam, std::string_view layer) {
    return LayerCullingIncludes(cam, MaskOf(cam, layer));
}

}  // namespace CameraExtensions

#include "platform/services/Reachability.h"

std::string Helper::GetHtmlFromUrl(const platform::Reachability& reachability, std::string_view /*resource*/) {
    // An empty result means no network; a non-empty one tells only that a route is reported, not
    // that any server answered.
    return reachability.Reachable() ? "connected" : "";
}

#pragma once
// Helpers that build and test views: helper cameras, canvases, UI elements and the event system, the
// frustum test and near-plane corners of a camera, and layer switches on a camera's culling mask.

#include <string>
#include <string_view>

#include "common/HelperGeometry.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {
class Camera;
class SceneObject;
class Transform;
class UICanvas;
class UIEvents;
}  // namespace platform

namespace Helper {

/// A new object name with a camera, child of parent at local position and rotation zero. Unless type is
/// "GameManager", the camera draws only layer 8 (culling mask 256) at depth 1, clears depth only and has its
/// near plane at 0.01 (the overlay camera of the camera rig); "GameManager" keeps the camera's defaults.
platform::Camera* NewCamera(std::string name, platform::Transform& parent, std::string_view type);
/// A screen-overlay canvas that scales with the screen against the reference resolution size.
platform::UICanvas* NewCanvas(std::string name, platform::Vec2 size, platform::Transform& parent);
/// A world-space canvas.
platform::UICanvas* NewCanvas(std::string name, platform::Transform& parent);
/// The object "EventSystem" with the UI event system, child of parent at local position and rotation zero.
platform::UIEvents* CreateEventManager(platform::Transform& parent);
/// A UI element name under parent: anchored at position with size, local scale scale, on layer 5 (UI).
platform::SceneObject* NewUIElement(std::string name, platform::Transform& parent, platform::Vec2 position,
                                    platform::Vec2 size, platform::Vec3 scale);

/// The object's position (its pivot only, not its bounds) lies inside or on the camera's view frustum.
bool canSeeObject(const platform::SceneObject& go, const platform::Camera& camera);
/// The corners of camera's near plane placed around pos.
ClipPlanePoints NearPoints(const platform::Vec3& pos, const platform::Camera& camera);

}  // namespace Helper

/// Layer switches on a camera's culling mask, by mask or by layer name (an unknown name is no layer).
namespace CameraExtensions {

void LayerCullingShow(platform::Camera& cam, platform::LayerMask layerMask);
void LayerCullingShow(platform::Camera& cam, std::string_view layer);
void LayerCullingHide(platform::Camera& cam, platform::LayerMask layerMask);
void LayerCullingHide(platform::Camera& cam, std::string_view layer);
void LayerCullingToggle(platform::Camera& cam, platform::LayerMask layerMask);
void LayerCullingToggle(platform::Camera& cam, std::string_view layer);
/// Adds the mask when it shares no bit with the culling mask and isOn; removes it when it shares one and
/// not isOn; otherwise nothing.
void LayerCullingToggle(platform::Camera& cam, platform::LayerMask layerMask, bool isOn);
void LayerCullingToggle(platform::Camera& cam, std::string_view layer, bool isOn);
/// The culling mask shares at least one bit with the mask.
bool LayerCullingIncludes(const platform::Camera& cam, platform::LayerMask layerMask);
bool LayerCullingIncludes(const platform::Camera& cam, std::string_view layer);

}  // namespace CameraExtensions

namespace platform {
class Reachability;
}

namespace Helper {
/// "connected" when the platform reports any network reachability, else ""; the resource is not fetched.
/// (The game never downloads pages; a web check that sent the system's credentials to any address was left
/// out on purpose.)
std::string GetHtmlFromUrl(const platform::Reachability& reachability, std::string_view resource);
}  // namespace Helper

#pragma once
// A canvas: the root of a UI layout.
//
// A screen-overlay canvas covers the screen: its rectangle is the screen size divided by its scale, and
// the elements below it have world positions in screen pixels (origin lower-left, y up). With the
// "scale with screen size" mode the scale is (width / reference width)^(1 - m) * (height / reference
// height)^m, m = matchWidthOrHeight; with "constant pixel size" it is scaleFactor. A world-space canvas is
// a rectangle in the world placed by its transform (or inside its parent's rectangle); nested under an
// overlay element it shares the screen space of its parent. Canvases at the top draw in ascending sort
// order, so the highest order is hit first.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/display/Camera.h"
#include "platform/math/Math.h"
#include "platform/ui/UIRect.h"

namespace platform {

enum class CanvasRenderMode { ScreenOverlay, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class UICanvas final : public Component {
    PLATFORM_COMPONENT(UICanvas)

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    Vec2 referenceResolution{800.0f, 600.0f};  ///< pixels. [Limit: > 0]
    float matchWidthOrHeight = 0.0f;           ///< 0 matches width, 1 height. [Limit: 0-1]
    float scaleFactor = 1.0f;                  ///< constant pixel size. [Limit: > 0]
    int sortOrder = 0;
    /// The camera through which a world-space canvas is hit; the main camera when empty.
    Handle<Camera> eventCamera;

    static void Describe(auto& f) {
        f.Field("renderMode", &UICanvas::renderMode)
            .Field("scaleMode", &UICanvas::scaleMode)
            .Field("referenceResolution", &UICanvas::referenceResolution)
            .Above(0)
            .Field("matchWidthOrHeight", &UICanvas::matchWidthOrHeight)
            .Range(0, 1)
            .Field("scaleFactor", &UICanvas::scaleFactor)
            .Above(0)
            .Field("sortOrder", &UICanvas::sortOrder)
            .Field("eventCamera", &UICanvas::eventCamera)
            .template Requires<UIRect>()
            .SingleInstance();
    }

    /// (w / rw)^(1 - m) * (h / rh)^m; 1 for a reference with a side <= 0 or a screen without area.
    static float ScaleForScreen(Vec2 screen, Vec2 reference, float match);

    /// The scale in use (screen pixels per canvas unit).
    float Scale() const;
    /// No canvas above this one.
    bool IsRoot() const;
    /// A root screen-overlay canvas sizes and places its own rectangle.
    bool DrivesRect() const { return renderMode == CanvasRenderMode::ScreenOverlay && IsRoot(); }
    /// The canvas rectangle's size in its units (screen size / scale for a root overlay canvas).
    Vec2 SizeInUnits() const;
    /// The camera through which hits are tested: null for overlay canvases.
    Camera* HitCamera() const;

    /// Updates layout groups and rectangles of every canvas in the world now.
    static void ForceUpdateCanvases(World& world);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UIRect;
    void PlaceOnScreen();
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::CanvasRenderMode, "ScreenOverlay", "WorldSpace")
PLATFORM_ENUM_NAMES(platform::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")

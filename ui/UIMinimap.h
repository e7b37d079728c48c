#pragma once
// Records and helpers of the minimap: the frame's shape, one registered blip, and the making of blip
// images and their height arrows. The map's placement and the blips' per-frame placing are the UI root's
// (UIManager, in UIMinimap.cpp).

#include <memory>
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/ui/UIGraphic.h"

class Controller;
class UIManager;

namespace platform {
class Transform;
}

namespace UIHelper {

/// The shape of the map frame, which decides where a pinned blip sits.
enum class MiniMapType { Circle = 0, Rectangle = 1 };

/// One blip of the minimap.
struct MinimapImage {
    platform::Handle<::Controller> controller;  ///< the character owning a character blip, or none
    platform::Handle<platform::UIRawImage> image;
    platform::Handle<platform::UIRawImage> upArrow, downArrow;  ///< shown when the owner is above or below
    bool isBlipComponent = false;  ///< made by CreateNewBlip (items, soldiers, Blip components)

    static void Describe(auto& f) {
        f.Field("controller", &MinimapImage::controller)
            .Field("image", &MinimapImage::image)
            .Field("upArrow", &MinimapImage::upArrow)
            .Field("downArrow", &MinimapImage::downArrow)
            .Field("isBlipComponent", &MinimapImage::isBlipComponent);
    }
};

/// A blip image name in the map frame (30 x 30, blipTexture in color made opaque), returned through
/// blipRawImage; with createHeightDetection also its "upArrow" and "downArrow" from the pictures
/// "sprites/UpBlipArrow" and "sprites/DownBlipArrow". Nothing (an empty record) without a texture or a
/// map frame.
MinimapImage CreateNewBlip(UIManager& uiManager, platform::Handle<platform::UIRawImage>& blipRawImage,
                           std::shared_ptr<const platform::Texture> blipTexture, platform::Color color,
                           const std::string& name, bool createHeightDetection);
/// One height arrow under a blip: at (15, 0), 10 x 10, showing arrowTexture. Null without a texture.
platform::UIRawImage* CreateAdditionalArrows(std::shared_ptr<const platform::Texture> arrowTexture,
                                             platform::Transform& parent, const std::string& name);

}  // namespace UIHelper

PLATFORM_ENUM_NAMES(UIHelper::MiniMapType, "Circle", "Rectangle")

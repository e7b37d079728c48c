#pragma once
// A minimap blip for any scene object: an icon on the map that follows the object (and turns with it when
// asked). A dead soldier's ragdoll gets one that takes over the soldier's blip image.

#include <memory>

#include "platform/core/Component.h"
#include "platform/display/Texture.h"
#include "ui/UIMinimap.h"

class UIManager;

class Blip final : public platform::Component {
    PLATFORM_COMPONENT(Blip)
public:
    UIHelper::MinimapImage blipImage;  ///< the blip; made at the first frame unless given
    bool rotateWithObject = false;
    std::shared_ptr<const platform::Texture> icon;
    platform::Handle<::UIManager> uiManager;  ///< the scene's UI root, found at the first frame

    static void Describe(auto& f) { f.Field("rotateWithObject", &Blip::rotateWithObject).Field("icon", &Blip::icon); }

    /// Finds the UI root and, with an icon and a map frame, makes the blip ("Blip Item", white, with height
    /// arrows) and registers it.
    void OnStart() override;
    /// Places the blip after the frame's moves.
    void OnLateUpdate() override;
};

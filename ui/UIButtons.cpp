#include "ui/UIButtons.h"

#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "ui/UIManager.h"

using namespace platform;

namespace UIHelper {

namespace {

// Indices of the on-screen buttons.
enum Button {
    kSprint = 6,
    kCrouch = 7,
    kJump = 8,
    kPause = 9,
    kInventory = 10,
    kPickUp = 11,
    kUnused = 12,
    kChangeMovement = 16,
};

}  // namespace

bool IsMobile(const ProjectSettings* projectSettings, World& world) {
    return world.GetSystem<Display>().IsMobile() || (projectSettings != nullptr && projectSettings->mobileDebug);
}

void ManageUIButtons(Controller& controller, InventoryManager& /*manager*/, UIManager& uiManager,
                     bool /*isMultiplayer*/) {
    const ProjectSettings* settings = uiManager.projectSettings.get();
    const ProjectSettings defaults;
    const ProjectSettings& s = settings != nullptr ? *settings : defaults;
    const bool mobile = IsMobile(settings, uiManager.GetWorld());
    const bool wheelOpen = uiManager.CharacterUI.Inventory.IsOpen();
    const bool paused = controller.isPause;
    // No cars in this game: the character is never in one.
    const bool playing = mobile && !wheelOpen && !paused;
    const auto& b = uiManager.uiButtons;
    const auto at = [&b](int i) -> const Handle<UIButton>& { return b[static_cast<std::size_t>(i)]; };
    if (b.size() < 17) return;

    const CharacterHelper::CameraType view = controller.TypeOfCamera;
    SetVisible(at(kSprint), playing && s.IsActive(0) && !s.runWithJoystick);
    SetVisible(at(kCrouch), playing && s.IsActive(1) && view != CharacterHelper::CameraType::TopDown);
    SetVisible(at(kJump), playing && s.IsActive(2));
    SetVisible(at(kPause), mobile && !paused && !wheelOpen && s.IsActive(10));
    SetVisible(at(kInventory), mobile && !paused && s.IsActive(7));
    if (paused) SetVisible(at(kPickUp), false);
    SetVisible(at(kUnused), false);
    SetVisible(at(kChangeMovement), playing && s.IsActive(20) && view != CharacterHelper::CameraType::FirstPerson);
    // The weapon and view buttons (0-5, 13, 14) need the held weapon's attacks and the character's views;
    // out of play they hide, in play they keep what the weapon and view code last decided.
    if (!playing)
        for (int i : {0, 1, 2, 3, 4, 5, 13, 14}) SetVisible(at(i), false);
    SetVisible(uiManager.moveStick, playing);
    SetVisible(uiManager.moveStickOutline, playing);
}

}  // namespace UIHelper

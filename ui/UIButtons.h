#pragma once
// The touch controls: whether they are in use, and which of the 17 on-screen buttons and the move stick
// show for a character's current state.

class Controller;
class InventoryManager;
class ProjectSettings;
class UIManager;

namespace platform {
class World;
}

namespace UIHelper {

/// The touch controls are in use: a mobile platform, or the settings' mobile test mode.
bool IsMobile(const ProjectSettings* projectSettings, platform::World& world);

/// Shows or hides each on-screen button and the move stick for the character's state. Everything that
/// depends on play hides while the game is paused or the weapon wheel is open; the pause button shows only
/// while playing, the wheel's own button also while the wheel is open.
void ManageUIButtons(Controller& controller, InventoryManager& manager, UIManager& uiManager, bool isMultiplayer);

}  // namespace UIHelper

#pragma once
// The touch controls: whether they are in use, the wiring of the 17 on-screen buttons to the character,
// its inventory and the game manager, and which buttons and the move stick show for the character's state.
//
// Buttons by index: 0 aim, 1 reload, 2 change view, 3 change attack, 4 drop weapon, 5 attack (held),
// 6 sprint, 7 crouch, 8 jump, 9 pause, 10 inventory, 11 pick up, 12 unused, 13 previous weapon, 14 next
// weapon, 15 car interaction (none in this game), 16 change movement. A button's visibility also needs its
// activity status in the project settings (status k is entry k of ButtonsActivityStatuses).

#include <array>
#include <vector>

#include "character/CharacterHelper.h"
#include "platform/core/Handle.h"
#include "platform/ui/UIButton.h"

class Controller;
class GameManager;
class InventoryManager;
class ProjectSettings;
class UIManager;

namespace platform {
class World;
}

namespace UIHelper {

inline constexpr int kButtonCount = 17;

/// What the visibility of the on-screen buttons depends on, read from the character, its inventory, the
/// held weapon and the settings.
struct ButtonsState {
    bool mobile = false;     ///< the touch controls are in use
    bool wheelOpen = false;  ///< the weapon wheel is open
    bool paused = false;
    bool inCar = false;             ///< no cars in this game
    std::array<bool, 21> status{};  ///< the settings' activity statuses
    bool runWithJoystick = false;
    CharacterHelper::CameraType view = CharacterHelper::CameraType::ThirdPerson;
    int enabledViews = 3;                                  ///< of first person, third person and top-down
    bool weaponHeld = false;                               ///< a weapon (not bare hands) is in the hand
    bool anyWeapon = false;                                ///< the inventory carries at least one weapon
    bool fistsHeld = true;                                 ///< the held slot's current entry is bare hands
    bool slotHasWeapons = false;                           ///< the held slot carries entries
    int weaponCount = 0;                                   ///< carried entries over all slots
    bool canAttack = true;                                 ///< a weapon or bare fists to attack with
    bool grenade = false, melee = false, bullets = false;  ///< the held weapon's current attack
    int attackCount = 0;                                   ///< attacks of the held weapon
    bool aimMode = true;                                   ///< the held weapon can aim
    bool autoAttack = false;                               ///< the held weapon's attack fires by itself
    bool twoBulletSettings = false;                        ///< its one bullet attack has two active bullet settings

    /// Playing with the touch controls: mobile, the wheel closed, not paused, not in a car.
    bool Playing() const { return mobile && !wheelOpen && !paused && !inCar; }
};

/// The visibility of each button for a state (entry 11, pick up, is decided by the pick-up logic: it is
/// only ever hidden here, during pause), and of the move stick in stick.
std::array<bool, kButtonCount> ButtonsVisibility(const ButtonsState& state, bool& stick);

/// The touch controls are in use: a mobile platform, or the settings' mobile test mode.
bool IsMobile(const ProjectSettings* projectSettings, platform::World& world);

/// Wires the on-screen buttons of the scene's UI to a character as it is set up (and, with a game manager,
/// the pause button to its pause), then shows what applies. Missing buttons are skipped.
void SetMobileButtons(Controller& controller, GameManager* gameManager);

/// Shows or hides each on-screen button and the move stick for the character's state.
void ManageUIButtons(Controller& controller, InventoryManager& manager, UIManager& uiManager, bool isMultiplayer);

}  // namespace UIHelper

namespace Helper {

/// Gives each existing button its action: clicks replace the code-added click listeners, held buttons get
/// a pointer-down and a pointer-up entry. The inventory's actions are called by name, so one it does not
/// offer yet does nothing (logged once per name).
void AddButtonsEvents(std::vector<platform::Handle<platform::UIButton>>& buttons, InventoryManager& manager,
                      Controller& controller);
/// The hold wiring of one button: its event trigger (added when missing) is emptied and gets a press and a
/// release entry. type is the button's index (5 attack, 6 sprint, 7 crouch, 10 inventory).
void addEventTriger(platform::UIButton& button, InventoryManager& manager, Controller& controller, int type);

}  // namespace Helper

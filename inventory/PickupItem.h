#pragma once
// An item lying in the level that a player character takes: a health pack, an ammunition box or a weapon.
// It is taken by walking into its trigger area or by looking at it and pressing the pick-up button. Health
// and ammunition are applied at once or kept as kits in the inventory; a weapon joins an inventory slot and
// the item object becomes the carried weapon.

#include <memory>
#include <string>

#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "ui/UIMinimap.h"

class Controller;
class InventoryManager;
class UIManager;
class WeaponController;

namespace platform {
class BoxCollider;
}

class PickupItem : public platform::Component {
    PLATFORM_COMPONENT(PickupItem)

    enum class TypeOfPickUp { Health = 0, Ammo = 1, Weapon = 2 };
    enum class PickUpMethod {
        Collider = 0,  ///< walk into it
        Raycast = 1,   ///< look at it and press the pick-up button
        Both = 2,
    };

    int healthAmount = 20;       ///< health added
    int ammoAmount = 20;         ///< ammunition added
    int distance = 10;           ///< greatest distance of a look-at pick-up. [Units: m] [Limit: 1 to 100]
    int inventorySlot = 1;       ///< the slot a weapon goes into, counted from 1. [Limit: 1 to 8]
    float rotationSpeed = 0.0f;  ///< spin about the world's vertical. [Units: degrees/s]
    /// Health and ammunition are applied at once (and a picked weapon is selected) instead of stored as kits.
    bool autoApply = false;
    std::string ammoName;  ///< matched against the attacks' ammoName; empty means any
    std::string pickUpId;  ///< identity of this pick-up, copied into its kits
    std::shared_ptr<const platform::Texture> inventoryTexture;  ///< the kit's picture in the wheel
    std::shared_ptr<const platform::Texture> blipTexture;       ///< the minimap blip's picture
    PickUpMethod method = PickUpMethod::Both;
    TypeOfPickUp type = TypeOfPickUp::Health;
    std::shared_ptr<const platform::SoundClip> pickUpAudio;  ///< sound of taking health or ammunition
    platform::Vec3 colliderSize{1.0f};  ///< size of the trigger area added when none is given. [Units: m]
    platform::Handle<platform::BoxCollider> pickUpArea;  ///< the trigger area

    // ---- Runtime ----
    platform::Handle<::UIManager> uiManager;
    UIHelper::MinimapImage minimapImage;                    ///< the item's blip, while it lies in the level
    platform::Handle<platform::SceneObject> target;         ///< the character that took the item
    platform::Handle<::WeaponController> weaponController;  ///< the weapon of a Weapon pick-up

    static void Describe(auto& f) {
        f.Field("healthAmount", &PickupItem::healthAmount)
            .AtLeast(0)
            .Field("ammoAmount", &PickupItem::ammoAmount)
            .AtLeast(0)
            .Field("distance", &PickupItem::distance)
            .Range(1, 100)
            .Field("inventorySlot", &PickupItem::inventorySlot)
            .Range(1, 8)
            .Field("rotationSpeed", &PickupItem::rotationSpeed)
            .Field("autoApply", &PickupItem::autoApply)
            .Field("ammoName", &PickupItem::ammoName)
            .Field("pickUpId", &PickupItem::pickUpId)
            .Field("inventoryTexture", &PickupItem::inventoryTexture)
            .Field("blipTexture", &PickupItem::blipTexture)
            .Field("method", &PickupItem::method)
            .Field("type", &PickupItem::type)
            .Field("pickUpAudio", &PickupItem::pickUpAudio)
            .Field("colliderSize", &PickupItem::colliderSize)
            .AtLeast(0)
            .Field("pickUpArea", &PickupItem::pickUpArea);
    }

    /// The item lies on the ground; a trigger area is added when the method needs one and none is given.
    void OnEnable() override;
    /// Finds the UI root and, with a blip picture and a map frame, puts the item on the minimap ("Pick-up
    /// Item Blip", white, with height arrows).
    void OnStart() override;
    /// The spin.
    void OnUpdate() override;
    /// Moves the blip after the frame's moves.
    void OnLateUpdate() override;

    /// Takes the item for character, which must carry a Controller; anything else is ignored. An item is
    /// taken once: later calls (a second trigger entry, a look-at press in the same frame) do nothing.
    /// Returns whether the item was taken now.
    bool PickUpObject(platform::SceneObject& character);
    /// Puts the item's weapon into slot slotNumber (0 to 7) of weaponManager.
    void PlaceWeaponInInventory(int slotNumber, InventoryManager& weaponManager, Controller& controller);

    /// The item has been taken (it stays so until a dropped weapon is enabled as an item again).
    bool Taken() const { return taken_; }
    /// Walking in takes it.
    bool TakenByCollider() const { return method == PickUpMethod::Collider || method == PickUpMethod::Both; }

private:
    void ApplyAmmo(InventoryManager& inventory, Controller& controller);
    bool taken_ = false;
};

PLATFORM_ENUM_NAMES(PickupItem::TypeOfPickUp, "Health", "Ammo", "Weapon")
PLATFORM_ENUM_NAMES(PickupItem::PickUpMethod, "Collider", "Raycast", "Both")

/*
 * Resolves the handle of the active weapon and requests the inventory's platform type.
 */
#include "inventory/InventoryManager.h"

#include "weapons/WeaponController.h"

::WeaponController* InventoryManager::ActiveWeapon() const { return WeaponController.Get(); }

void RegisterInventoryTypes() { platform::TypeOf<InventoryManager>(); }

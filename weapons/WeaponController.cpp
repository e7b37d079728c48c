#include "weapons/WeaponController.h"

void RegisterWeaponsTypes() {
    platform::TypeOf<WeaponController>();
}

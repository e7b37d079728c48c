#include "weapons/WeaponController.h"

#include "weapons/Surface.h"

void RegisterWeaponsTypes() {
    platform::TypeOf<WeaponController>();
    platform::TypeOf<Surface>();
}

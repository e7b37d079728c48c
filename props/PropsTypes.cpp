/*
 * Registers Door, Portal, DamageZone and LookAtCamera by calling platform::TypeOf once for each.
 */
#include "props/PropsTypes.h"

#include "props/DamageZone.h"
#include "props/Door.h"
#include "props/LookAtCamera.h"
#include "props/Portal.h"

void RegisterPropsTypes() {
    platform::TypeOf<Door>();
    platform::TypeOf<Portal>();
    platform::TypeOf<DamageZone>();
    platform::TypeOf<LookAtCamera>();
}

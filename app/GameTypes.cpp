/*
 * Gathers the registration calls of the platform's and the game's modules in one function, to be
 * called before content that names their types is loaded.
 */
#include "app/GameTypes.h"

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/LevelTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/display/Display.h"
#include "platform/effects/EffectsTypes.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/UIEvents.h"
#include "props/PropsTypes.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

void RegisterGameTypes() {
    platform::RegisterPhysicsTypes();
    platform::RegisterNavigationTypes();
    platform::RegisterAnimationTypes();
    platform::RegisterAudioTypes();
    platform::RegisterEffectsTypes();
    // Not the same function as the unqualified RegisterUITypes below, which is the game's own; the
    // platform prefix keeps the two apart, so both calls are needed.
    platform::RegisterUITypes();
    platform::RegisterInputTypes();
    platform::RegisterDisplayTypes();
    RegisterCharacterTypes();
    RegisterAITypes();
    RegisterInventoryTypes();
    RegisterWeaponsTypes();
    RegisterCameraTypes();
    RegisterUITypes();
    RegisterLevelTypes();
    RegisterPropsTypes();
}

// The character's set-up at its first frame.

#include "character/Controller.h"
#include "input/InputHelper.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "platform/audio/SoundSource.h"
#include "platform/input/InputSystem.h"
#include "ui/UIManager.h"

using namespace platform;

void Controller::OnCreate() {
    if (!inventoryManager) inventoryManager = Handle<::InventoryManager>(Owner().GetComponent<::InventoryManager>());
}

void Controller::OnStart() {
    World& world = GetWorld();
    // The body-part colliders come first, before the rest of the set-up reads them.
    Helper::ManageBodyColliders(BodyParts, *this);
    if (firstSceneStart) {
        if (!projectSettings) projectSettings = ProjectSettings::LoadAsset(world.GetAssets(), "Input");
        if (!damageSounds.empty() && !audioSource) audioSource = Handle<SoundSource>(Owner().GetOrAddComponent<SoundSource>());
        InitializeHealth();
        if (::GameManager* manager = world.FindFirst<::GameManager>()) {
            gameManager = Handle<::GameManager>(manager);
            UIManager = manager->currentUIManager;
        } else {
            // Without a game manager the character is the one under control and sets the UI up itself.
            ActiveCharacter = true;
            ::UIManager* ui = ::UIManager::FindOrCreate(world);
            UIManager = Handle<::UIManager>(ui);
            if (ui != nullptr) ui->PrepareForPlay();
        }
        firstSceneStart = false;
    }
    ControlHealth("", std::nullopt);
    if (projectSettings) {
        InputSystem& input = world.GetSystem<InputSystem>();
        InputHelper::InitializeKeyboardAndMouseButtons(input, *projectSettings);
        InputHelper::InitializeGamepadButtons(input, *projectSettings);
        deviceChanges_ = input.DeviceChanges().Subscribe(*this, [this](InputDevice&, DeviceChange change) {
            if (change == DeviceChange::Added && projectSettings)
                InputHelper::InitializeGamepadButtons(GetWorld().GetSystem<InputSystem>(), *projectSettings);
        });
    }
    Owner().SetTag("Player");
}

/*
 * Runs one level from creation to exit. Creation prepares the UI, the input settings and the menu
 * buttons; the start then spawns the characters into parallel lists that CurrentCharacter indexes.
 * Each update settles audio listeners whose camera was not yet known, then checks the current
 * character's health and, while it lives, the pause key. Buttons and key meet in Pause and
 * OptionsMenu, which flip isPause and isOptions_ and leave the display to SwitchMenu. Work that
 * must wait a moment, such as releasing the character after a resume, runs in routines.
 */
#include "level/GameManager.h"

#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "common/HelperViews.h"
#include "input/InputHelper.h"
#include "inventory/InventoryManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundListener.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {
constexpr std::string_view kLog = "Game Manager";
constexpr int kPauseSlot = 10;        // keyboard, gamepad and activity entry of the pause binding
constexpr float kResumeDelay = 0.1f;  // seconds the character stays paused after the menu closes
constexpr float kFacingDelay = 0.1f;
constexpr float kFastRestartDelay = 1.0f;
}  // namespace

void GameManager::OnCreate() {
    // A disabled manager stops here with gameStarted still false, which keeps OnUpdate from doing
    // more than settling listeners.
    if (!Enabled()) return;
    World& world = GetWorld();

    ::UIManager* ui = ::UIManager::FindOrCreate(world);
    currentUIManager = Handle<::UIManager>(ui);
    if (ui != nullptr) ui->useMinimap = minimapParameters.useMinimap;

    projectSettings = world.GetAssets().Load<ProjectSettings>("Input");
    // The bindings' live controls follow the devices: keyboard, mouse and gamepads can come and go.
    ReadBindings();
    // ReadBindings has run once by now, so the callback covers later changes; it reads both kinds
    // of device again, whichever one changed.
    deviceChanges_ = world.GetSystem<InputSystem>().DeviceChanges().Subscribe(
        *this, [this](InputDevice&, DeviceChange) { ReadBindings(); });

    if (ui != nullptr) ui->PrepareForPlay();
    gameStarted = true;

    Camera* spare = Helper::NewCamera("Camera for switching", Owner().GetTransform(), "GameManager");
    if (auto* listener = spare->Owner().GetComponent<SoundListener>()) world.RemoveComponentNow(listener);
    cameraForSwitching_ = Handle<Camera>(spare);
    if (Camera* editing = defaultCamera.Get()) editing->Owner().SetActive(false);
    spare->Owner().SetActive(false);

    WireMenuButtons();
}

void GameManager::WireMenuButtons() {
    ::UIManager* ui = currentUIManager.Get();
    if (ui == nullptr) return;
    const auto wire = [this](const Handle<UIButton>& button, auto action) {
        if (UIButton* b = button.Get()) b->OnClick().AddListener(*this, action);
    };
    const auto& over = ui->SinglePlayerGame.SinglePlayerGameGameOver;
    const auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;
    wire(over.Exit, [this] { ExitGame(); });
    wire(over.Restart, [this] { RestartScene(); });
    wire(pause.Resume, [this] { Pause(true); });
    wire(pause.Exit, [this] { ExitGame(); });
    wire(pause.Options, [this] { OptionsMenu(); });
    wire(ui->gameOptions.back, [this] { OptionsMenu(); });
}

void GameManager::ReadBindings() {
    // If the settings did not load, the bindings are left alone and PausePressed reports false.
    if (!projectSettings) return;
    InputSystem& input = GetWorld().GetSystem<InputSystem>();
    InputHelper::InitializeKeyboardAndMouseButtons(input, *projectSettings);
    InputHelper::InitializeGamepadButtons(input, *projectSettings);
}

void GameManager::OnStart() {
    if (Characters.empty()) {
        Log::Error(kLog, "Game Manager hasn't any character.");
        return;
    }
    SpawnCharacters();
    if (UIRawImage* map = minimapParameters.mapExample.Get()) {
        SceneObject& o = map->Owner();
        // The hide flag doubles as a marker: an example that already carries one is left as it is.
        if (o.HideFlagsValue() == kHideNone) {
            o.SetHideFlags(kHideInHierarchy);
            o.SetActive(false);
        }
    }
    CurrentCharacter = 0;
}

void GameManager::SpawnCharacters() {
    World& world = GetWorld();
    ::UIManager* ui = currentUIManager.Get();
    const bool mobile = UIHelper::IsMobile(projectSettings.get(), world);
    for (const Helper::CharacterInGameManager& record : Characters) {
        SceneObject* prefab = record.characterPrefab.Get();
        // A record that yields no prefab, object or Controller is skipped before any list grows,
        // so index i means the same character in controllers, inventoryManager, cameraController
        // and listenerPending_.
        if (prefab == nullptr) continue;
        InstantiateOptions pose;
        pose.position = kVec3Zero;
        pose.rotation = kQuatIdentity;
        const SpawnZone* zone = record.spawnZone.Get();
        // Without a zone the character appears unrotated at the origin. With one it gets a random
        // point and the yaw alone, so a tilted zone does not tilt it.
        if (zone != nullptr) {
            pose.position = CharacterHelper::GetRandomPointInRectangleZone(*zone);
            pose.rotation = Euler(Vec3(0.0f, zone->Yaw(), 0.0f));
        }
        pose.name = prefab->Name();
        SceneObject* character = world.Instantiate(*prefab, pose);
        if (character == nullptr) continue;
        ::Controller* controller = character->GetComponent<::Controller>();
        if (controller == nullptr) {
            Log::Error(kLog, "<color=red>Missing component</color> [Controller] on [" + character->Name() + "]");
            continue;
        }

        // The lists, CurrentCharacter and everything after go by spawn order, so control, the listener
        // and the facing go to the first character actually spawned, whichever record it came from.
        const bool first = controllers.empty();
        controller->SetEnabled(true);
        if (::InventoryManager* own = controller->inventoryManager.Get()) own->SetEnabled(true);
        controllers.emplace_back(controller);
        // The entry is added even when the object has no inventory, to keep the indices aligned;
        // OnUpdate then ignores health and pause key for that character.
        inventoryManager.emplace_back(character->GetComponent<::InventoryManager>());
        cameraController.push_back(controller->CameraController);
        if (first) {
            // Stored before the routine starts, because FaceSpawnZone takes both values from these
            // members.
            hasFirstSpawnZone_ = zone != nullptr;
            if (zone != nullptr) firstSpawnYaw_ = zone->Yaw();
            // Every character's facing routine would do the same to the first character: start one.
            StartRoutine(FaceSpawnZone());
        }
        controller->ActiveCharacter = first;
        if (mobile && ui != nullptr)
            if (SceneObject* buttons = ui->UIButtonsMainObject.Get()) buttons->SetActive(true);
        listenerPending_.push_back(true);
    }
    SettleListeners();
}

void GameManager::SettleListeners() {
    // The camera may be found only by the character's own set-up, at its first frame: each character's
    // listener is settled once its camera is known, the first character's on, every other one off.
    for (std::size_t i = 0; i < listenerPending_.size() && i < controllers.size(); ++i) {
        if (!listenerPending_[i]) continue;
        ::Controller* controller = controllers[i].Get();
        // A character that is gone has no listener left to settle, so its entry is closed instead
        // of being retried.
        if (controller == nullptr) {
            listenerPending_[i] = false;
            continue;
        }
        // The controller's own camera object comes first, then the object of its rig. With
        // neither, the entry stays pending for a later frame.
        SceneObject* cam = controller->thisCamera.Get();
        if (cam == nullptr)
            if (::CameraController* rig = controller->CameraController.Get()) cam = &rig->Owner();
        if (cam == nullptr) continue;
        // Closed even if the camera carries no listener: the setting is made once per character,
        // and later changes to a listener are not overwritten here.
        listenerPending_[i] = false;
        if (auto* listener = cam->GetComponent<SoundListener>()) listener->SetEnabled(i == 0);
    }
}

Routine GameManager::FaceSpawnZone() {
    co_await Seconds(kFacingDelay);
    if (!hasFirstSpawnZone_ || controllers.empty()) co_return;
    ::Controller* first = controllers.front().Get();
    if (first != nullptr) first->Owner().GetTransform().SetRotation(Euler(Vec3(0.0f, firstSpawnYaw_, 0.0f)));
    ::CameraController* rig = first != nullptr ? first->CameraController.Get() : nullptr;
    if (rig == nullptr && !cameraController.empty()) rig = cameraController.front().Get();
    // The rig gets the same heading as the body: a zone with a yaw of 90 gives the character the
    // rotation (0, 90, 0) and _mouseAbsolute the value (90, 0).
    if (rig != nullptr) rig->_mouseAbsolute = Vec2(firstSpawnYaw_, 0.0f);
}

::Controller* GameManager::CurrentController() const {
    // CurrentCharacter is a public field and is 0 even while the list is empty, so both ends are
    // checked; 0 with no characters gives null.
    if (CurrentCharacter < 0 || CurrentCharacter >= static_cast<int>(controllers.size())) return nullptr;
    return controllers[static_cast<std::size_t>(CurrentCharacter)].Get();
}

::InventoryManager* GameManager::CurrentInventory() const {
    if (CurrentCharacter < 0 || CurrentCharacter >= static_cast<int>(inventoryManager.size())) return nullptr;
    return inventoryManager[static_cast<std::size_t>(CurrentCharacter)].Get();
}

::CameraController* GameManager::CurrentCameraController() const {
    ::Controller* controller = CurrentController();
    // The controller's present rig is asked first and the entry recorded at spawn is the fallback,
    // because a rig found during the character's own set-up is missing from the list.
    if (controller != nullptr)
        if (::CameraController* rig = controller->CameraController.Get()) return rig;
    if (CurrentCharacter < 0 || CurrentCharacter >= static_cast<int>(cameraController.size())) return nullptr;
    return cameraController[static_cast<std::size_t>(CurrentCharacter)].Get();
}

void GameManager::OnUpdate() {
    SettleListeners();
    if (!gameStarted || Characters.empty() || controllers.empty() || inventoryManager.empty()) return;
    ::Controller* controller = CurrentController();
    if (controller == nullptr || CurrentInventory() == nullptr) return;

    // Death has two outcomes: with a game-over menu that menu opens, without one the scene reloads
    // after a second. The ActiveSelf test keeps an open menu from being switched again in each
    // frame, and the return below keeps the pause key from acting.
    if (controller->health <= 0.0f) {
        ::UIManager* ui = currentUIManager.Get();
        SceneObject* gameOver =
            ui != nullptr ? ui->SinglePlayerGame.SinglePlayerGameGameOver.MainObject.Get() : nullptr;
        if (gameOver == nullptr) {
            // One restart is enough: the first would reload the scene anyway.
            if (!fastRestartStarted_) {
                fastRestartStarted_ = true;
                StartRoutine(FastRestart());
            }
        } else if (!gameOver->ActiveSelf()) {
            SwitchMenu("gameOver");
        }
        return;
    }

    // The key steps back from the options menu, does nothing here while the inventory is open, and
    // otherwise toggles the pause. Without a UI the pause still works, with no menu.
    if (PausePressed()) {
        ::UIManager* ui = currentUIManager.Get();
        // In the options menu the pause key steps back to the pause menu.
        if (isPause && isOptions_)
            OptionsMenu();
        else if (ui == nullptr || !ui->CharacterUI.Inventory.IsOpen())
            Pause(true);
    }
}

bool GameManager::PausePressed() const {
    if (!projectSettings || !projectSettings->IsActive(kPauseSlot)) return false;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    return InputHelper::WasKeyboardOrMouseButtonPressed(input, projectSettings->KeyboardControl(kPauseSlot)) ||
           InputHelper::WasGamepadButtonPressed(input, projectSettings->GamepadControl(kPauseSlot));
}

void GameManager::Pause(bool showUI) {
    World& world = GetWorld();
    ::UIManager* ui = currentUIManager.Get();
    isPause = !isPause;
    if (ui != nullptr) ui->HideAllSinglePlayerMenus();
    // Resuming must drop this flag, or the next pause would show the pause menu while the pause
    // key still took the options menu to be open.
    if (!isPause) isOptions_ = false;

    if (::CameraController* rig = CurrentCameraController()) rig->canUseCursorInPause = isPause;

    ::Controller* controller = CurrentController();
    ::InventoryManager* inventory = CurrentInventory();
    AudioSystem& audio = world.GetSystem<AudioSystem>();
    if (isPause) {
        audio.SetPaused(true);
        // A release still waiting from an earlier resume must not unpause the character now.
        StopRoutine("resume");
        if (controller != nullptr) {
            controller->isPause = true;
            if (inventory != nullptr && ui != nullptr) UIHelper::ManageUIButtons(*controller, *inventory, *ui, false);
        }
    } else {
        audio.SetPaused(false);
        // If the player pauses again after 0.05 s, StopRoutine cancels this routine by its name,
        // so the character's isPause is not cleared at 0.1 s.
        StartRoutine(ResumeAfterDelay(), "resume");
    }

    // "null" matches no menu name, so SwitchMenu hides the menus and shows none.
    SwitchMenu(isPause && showUI ? "pause" : "null");
    world.SetTimeScale(isPause ? 0.0f : 1.0f);
}

Routine GameManager::ResumeAfterDelay() {
    // Controller, inventory and UI are looked up after the wait, so the character released is the
    // one current at that time.
    co_await Seconds(kResumeDelay);
    ::Controller* controller = CurrentController();
    if (controller == nullptr) co_return;
    controller->isPause = false;
    ::UIManager* ui = currentUIManager.Get();
    ::InventoryManager* inventory = CurrentInventory();
    if (inventory != nullptr && ui != nullptr) UIHelper::ManageUIButtons(*controller, *inventory, *ui, false);
}

void GameManager::OptionsMenu() {
    // Time, audio and isPause stay as Pause left them; the flag and the visible menu are what
    // change.
    isOptions_ = !isOptions_;
    SwitchMenu(isOptions_ ? "options" : "pause");
}

void GameManager::SwitchMenu(std::string_view type) {
    ::UIManager* ui = currentUIManager.Get();
    if (ui == nullptr) return;
    ui->HideAllSinglePlayerMenus();
    if (type == "pause")
        ui->SinglePlayerGame.SinglePlayerGamePause.ActivateAll();
    else if (type == "options")
        ui->gameOptions.ActivateAll();
    else if (type == "gameOver")
        ui->SinglePlayerGame.SinglePlayerGameGameOver.ActivateAll();
}

void GameManager::RestartScene() { GetWorld().LoadScene(GetWorld().ActiveSceneIndex()); }

void GameManager::ExitGame() { GetWorld().Quit(); }

Routine GameManager::FastRestart() {
    co_await Seconds(kFastRestartDelay);
    GetWorld().LoadScene(GetWorld().ActiveSceneIndex());
}

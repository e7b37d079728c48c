// The character's set-up: creation, the first frame, re-enabling, and InitializeParameters.

#include <string>

#include "ai/AIArea.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "input/InputHelper.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Format.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/physics/PhysicsWorld.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

constexpr std::string_view kSource = "Controller";

// The capsule every character plays with, whatever the template gives it.
constexpr float kCapsuleSkinWidth = 0.01f;
constexpr float kCapsuleHeight = 1.0f;
constexpr float kCapsuleRadius = 0.35f;
constexpr float kCapsuleSlopeLimit = 90.0f;

}  // namespace

void Controller::OnCreate() {
    World& world = GetWorld();
    // The multiplayer statistics, overhead health bar and nickname text do not exist in this game's UI.
    world.GetSystem<InputSystem>().SetTouchEmulatesMouse(false);
    if (!inventoryManager) inventoryManager = Handle<::InventoryManager>(Owner().GetComponent<::InventoryManager>());
    if (::InventoryManager* inventory = inventoryManager.Get()) inventory->Controller = HandleOf<Controller>();
}

void Controller::OnStart() {
    World& world = GetWorld();
    // The body-part colliders come first, before the rest of the set-up reads them.
    Helper::ManageBodyColliders(BodyParts, *this);

    if (SceneObject* top = BodyObjects.TopBody.Get(); top != nullptr && !ColliderToObjectsDetection) {
        if (Transform* t = Helper::NewObject(top->GetTransform(), "ColliderToCheckObjects"))
            ColliderToObjectsDetection = t->Owner().GetHandle();
    }

    if (AIArea* zone = world.FindFirst<AIArea>()) zone->AddPlayerToGlobalList(*this);

    if (firstSceneStart) {
        InitializeParameters();
        if (::InventoryManager* inventory = inventoryManager.Get()) inventory->InitializeParameters(true);
        if (::CameraController* rig = CameraController.Get()) rig->InitializeParameters();
        firstSceneStart = false;
    }
    ControlHealth("", std::nullopt);
}

void Controller::OnEnable() {
    // The first enabling comes before the first frame, which does the whole set-up.
    if (firstSceneStart || isCharacterInLobby || !HasStarted()) return;
    StopAllRoutines();
    InitializeParameters();
    if (::InventoryManager* inventory = inventoryManager.Get()) {
        inventory->StopAllRoutines();
        inventory->InitializeParameters(false);
    }
}

void Controller::ChooseStartingView() {
    const CharacterHelper::CameraParameters& p = CameraParameters;
    using CharacterHelper::CameraType;
    const bool keep = (TypeOfCamera == CameraType::FirstPerson && p.activeFP) ||
                      (TypeOfCamera == CameraType::ThirdPerson && p.activeTP) ||
                      (TypeOfCamera == CameraType::TopDown && p.activeTD);
    if (!keep) {
        if (p.activeFP) {
            TypeOfCamera = CameraType::FirstPerson;
        } else if (p.activeTD) {
            TypeOfCamera = CameraType::TopDown;
        } else if (p.activeTP) {
            TypeOfCamera = CameraType::ThirdPerson;
        } else {
            Log::Error(kSource, "Please select any active camera view.");
            return;
        }
    }
    // Top-down without aiming or a fixed camera is played as a free top-down view of the third person.
    if (TypeOfCamera == CameraType::TopDown && !p.alwaysTDAim && !p.lockCamera) {
        TypeOfCamera = CameraType::ThirdPerson;
        emulateTDModeLikeTP = true;
    }
}

void Controller::SetUpAnimationGraph() {
    AnimationStateMachine* machine = anim.Get();
    if (machine == nullptr) return;
    // A template that names its graph on the machine alone plays that graph.
    if (!characterAnimatorController) characterAnimatorController = machine->graph;
    const std::shared_ptr<const AnimationGraph>& base = characterAnimatorController;
    if (!base) return;  // the machine reports its missing graph itself
    machine->Rebind();
    machine->SetGraph(base);
    // Weapons replace clips in this character's own copy of the graph, never in the shared asset.
    newController = std::make_shared<AnimationOverrides>(base);
    machine->SetOverrides(newController);
    ClipOverrides = Helper::AnimationClipOverrides(newController->SlotCount());
    ClipOverrides.Fill(*newController);
}

void Controller::SubscribeToDevices() {
    // One subscription per character, however often it is enabled; it ends with the character.
    if (deviceChanges_.Active()) return;
    InputSystem& input = GetWorld().GetSystem<InputSystem>();
    deviceChanges_ = input.DeviceChanges().Subscribe(*this, [this](InputDevice&, DeviceChange change) {
        if (change == DeviceChange::Added && projectSettings)
            InputHelper::InitializeGamepadButtons(GetWorld().GetSystem<InputSystem>(), *projectSettings);
    });
}

void Controller::InitializeParameters() {
    World& world = GetWorld();
    if (firstSceneStart) {
        // Settings, starting view and the pieces the template may lack
        // The settings are one shared object: the game manager's when it has loaded them.
        ::GameManager* manager = world.FindFirst<::GameManager>();
        if (!projectSettings && manager != nullptr) projectSettings = manager->projectSettings;
        if (!projectSettings) projectSettings = world.GetAssets().Load<ProjectSettings>("Input");
        emulateTDModeLikeTP = false;
        if (!damageSounds.empty() && !audioSource)
            audioSource = Handle<SoundSource>(Owner().GetOrAddComponent<SoundSource>());
        ChooseStartingView();
        healthPercent = health;
        if (const Vec3 f = Normalize(Vec3{GetTransform().Forward().x, 0.0f, GetTransform().Forward().z});
            f != Vec3{0.0f})
            referenceForward_ = f;
        anim = Handle<AnimationStateMachine>(Owner().GetComponent<AnimationStateMachine>());

        if (manager != nullptr) {
            gameManager = Handle<::GameManager>(manager);
            canKillOthers = MultiplayerHelper::CanKillOthers::Everyone;
            isRemoteCharacter = false;
            UIManager = manager->currentUIManager;
        } else {
            // Without a game manager the character is the one under control and sets the UI up itself.
            ActiveCharacter = true;
            ::UIManager* ui = ::UIManager::FindOrCreate(world);
            UIManager = Handle<::UIManager>(ui);
            if (ui != nullptr) ui->PrepareForPlay();
        }

        if (!projectSettings) {
            Log::Error(kSource, "<color=red>Missing component</color> [Project Settings]. Please reimport this kit.");
            projectSettings = std::make_shared<const ProjectSettings>();
        }

        if (!CharacterController) CharacterController = Handle<CapsuleMover>(Owner().GetOrAddComponent<CapsuleMover>());
        // Soldiers path around the character.
        if (Owner().GetComponent<NavObstacle>() == nullptr) {
            NavObstacle* obstacle = Owner().AddComponent<NavObstacle>();
            obstacle->shape = NavObstacleShape::Capsule;
            obstacle->center = Vec3{0.0f, -CharacterOffset.CharacterHeight, 0.0f};
            obstacle->radius = kCapsuleRadius;
            obstacle->height = kCapsuleHeight;
            obstacle->carve = true;
        }

        // There is no adjustment scene in this game.
        AdjustmentScene = false;
        if (::UIManager* ui = UIManager.Get()) {
            if (SceneObject* group = ui->UIButtonsMainObject.Get())
                group->SetActive(UIHelper::IsMobile(projectSettings.get(), world));
            UIHelper::SetMobileButtons(*this, manager);
        }

        StartRoutine(SetDefaultHeight(), "SetDefaultHeight");

        if (SceneObject* marker = DirectionObject.Get())
            marker->GetTransform().SetLocalEulerAngles(CharacterOffset.directionObjRotation);
        if (SceneObject* marker = handDirectionObject.Get())
            marker->GetTransform().SetLocalEulerAngles(CharacterOffset.handsDirectionObjRotation);

        if (!isRemoteCharacter) Helper::ChangeLayersRecursively(GetTransform(), "Character");

        if (!noiseCollider) Helper::CreateNoiseCollider(GetTransform(), *this);
        if (isRemoteCharacter)
            if (SphereCollider* noise = noiseCollider.Get()) noise->Owner().SetActive(false);
    }

    // ---- Every enabling ----
    if (::UIManager* ui = UIManager.Get())
        if (UIText* text = ui->CharacterUI.Health.Get()) text->SetText(FormatF0(health));

    isCrouch = false;
    isSprint = false;
    isJump = false;
    flyingUp_ = false;
    // Re-enabling stopped the crouch binding's pause with the other routines: the binding is ready again.
    crouchTimeOut_ = true;
    MoveVector = Vec3{0.0f};
    currentDamageSoundsDelay_ = static_cast<float>(playDamageSoundsDelay);

    if (!anim) anim = Handle<AnimationStateMachine>(Owner().GetComponent<AnimationStateMachine>());
    SetUpAnimationGraph();
    if (TypeOfCamera == CharacterHelper::CameraType::FirstPerson)
        if (AnimationStateMachine* machine = anim.Get()) machine->Play("Walk", 0);

    if (!thisCamera || !CameraController) {
        for (Transform* child : GetTransform().Children()) {
            if (::CameraController* rig = child->Owner().GetComponent<::CameraController>()) {
                CameraController = Handle<::CameraController>(rig);
                thisCamera = child->Owner().GetHandle();
                break;
            }
        }
    }

    defaultGravity = currentGravity = world.GetSystem<PhysicsWorld>().Gravity().y;

    if (CapsuleMover* mover = CharacterController.Get()) {
        defaultCharacterCenter = -CharacterOffset.CharacterHeight;
        mover->center = Vec3{0.0f, defaultCharacterCenter, 0.0f};
        mover->skinWidth = kCapsuleSkinWidth;
        mover->height = kCapsuleHeight;
        mover->radius = kCapsuleRadius;
        mover->slopeLimit = kCapsuleSlopeLimit;
        mover->ShapeChanged();
    }

    CharacterHelper::ChangeCameraType(TypeOfCamera, TypeOfCamera, *this);
    CharacterHelper::MovementInAllDirectionsStatus(*this);

    ::CameraController* rig = CameraController.Get();
    if (isRemoteCharacter) {
        if (rig != nullptr) rig->SetAnimVariables();
        return;
    }
    if (SceneObject* cameraObject = thisCamera.Get()) cameraObject->SetActive(true);

    if (projectSettings) {
        InputSystem& input = world.GetSystem<InputSystem>();
        InputHelper::InitializeKeyboardAndMouseButtons(input, *projectSettings);
        InputHelper::InitializeGamepadButtons(input, *projectSettings);
        SubscribeToDevices();
    }

    if (rig != nullptr) {
        rig->maxMouseAbsolute = middleAngleX + CameraParameters.fpXLimitMax;
        rig->minMouseAbsolute = middleAngleX + CameraParameters.fpXLimitMin;
    }
    Owner().SetTag("Player");
}

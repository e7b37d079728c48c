// The aiming view of the camera rig: the frame update with the aiming offsets and the field of view, the aim
// and deep-aim toggles, the aim camera (aim texture and scope), the cursor and the HUD crosshair.

#include <cmath>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "ui/UIButtons.h"
#include "ui/UIHud.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;

namespace {

constexpr float kOffsetAimBlend = 5.0f;     // per second, towards the aiming offsets
constexpr float kDistanceBlend = 10.0f;     // per second, towards the aiming or normal distance
constexpr float kFieldOfViewBlend = 10.0f;  // per second, times the weapon's aiming speed
constexpr float kAdjustmentBlend = 15.0f;
constexpr float kAimTextureBlend = 10.0f;  // the aim texture's alpha, per second
constexpr float kAimTextureDelay = 0.1f;   // first-person aiming shows the aim texture after this. [Units: s]
constexpr float kScopeBlend = 0.5f;        // the scope camera's field of view moves half way each frame
constexpr float kCrosshairRay = 100.0f;    // [Units: m]
constexpr int kPickUpButton = 11;          // the touch button that picks up

// The image's owning object is switched, not the image component alone, and an empty handle is
// ignored, so callers need not check for HUD parts that are not there.
void SetActive(const Handle<UIImage>& image, bool active) {
    if (UIImage* i = image.Get()) i->Owner().SetActive(active);
}

// Both indices are checked before use, as either may point outside its list. Bare hands sit in a
// slot as an entry with fistAttack set and count as no weapon, which keeps the crosshair hidden
// for them in ControlCrosshair.
bool CurrentSlotHoldsWeapon(const InventoryManager& inventory) {
    if (inventory.currentSlot < 0 || inventory.currentSlot >= static_cast<int>(inventory.slots.size())) return false;
    const CharacterHelper::InventorySlot& slot = inventory.slots[static_cast<std::size_t>(inventory.currentSlot)];
    const int entry = slot.currentWeaponInSlot;
    if (entry < 0 || entry >= static_cast<int>(slot.weaponSlotInGame.size())) return false;
    return !slot.weaponSlotInGame[static_cast<std::size_t>(entry)].fistAttack;
}

// The axes are tested one by one, not as a combined length: inputs of 0.25 and 0.25 count as
// standing, 0.0 and 0.35 as moving.
bool Moving(const AnimationStateMachine* machine) {
    if (machine == nullptr) return false;
    return std::fabs(machine->GetFloat("Horizontal")) > 0.3f || std::fabs(machine->GetFloat("Vertical")) > 0.3f;
}

}  // namespace

// ---- Frame ----

void CameraController::OnUpdate() {
    ::Controller* c = Character();
    if (c == nullptr || !initialized_) return;
    World& world = GetWorld();

    // 1. An inactive character keeps no aim camera.
    if (!c->ActiveCharacter)
        if (platform::Camera* aim = AimCamera.Get()) aim->Owner().SetActive(false);

    // 2.
    if (const ProjectSettings* settings = c->projectSettings.get())
        InputHelper::CheckGamepad(world.GetSystem<InputSystem>(), useGamepad, *settings);
    // Runs even when the aiming view below has nothing to do, since it also looks after the
    // cursor, its lock and the pick-up prompt.
    ControlCrosshair();

    // 3-4.
    AimingView(*c);
    // The copy is taken before step 5, so layerCamera gets the field of view as it stood before
    // this frame's blend.
    if (platform::Camera* extra = layerCamera.Get())
        if (const platform::Camera* camera = Camera.Get()) extra->fieldOfView = camera->fieldOfView;
    // While debugging, the rig is rebuilt each frame, so offsets edited by hand show even when
    // AimingView found nothing to move.
    if (cameraDebug) Reset();
    desiredOffsetX = currentOffsetX;

    // 5.
    FieldOfView(*c);
}

// The working offsets and distance in CameraOffset drift towards either the aiming set or the
// normal set. Both sets are only read here; the tp offsets and Distance are what changes.
void CameraController::AimingView(::Controller& c) {
    if (c.AdjustmentScene) {
        Reset();
        return;
    }
    // Leaves the working offsets as they are: shoulder offsets for aiming have no part in a
    // third-person view that plays as top-down.
    if (ThirdPersonPlaysTopDown()) return;
    const float dt = GetWorld().DeltaTime();
    CharacterHelper::CameraOffset& o = CameraOffset;
    bool changed = false;
    // A Lerp by a fraction of the gap slows down as it nears its target, so a value within the
    // tolerance counts as arrived and is left there, not snapped. With a gap of 1, a factor of 0.1
    // and a tolerance of 0.1, the gap goes 0.9, 0.81 and so on, and the movement stops after 22
    // steps.
    auto approach = [&changed](float& value, float target, float within, float factor) {
        if (std::fabs(value - target) <= within) return;
        value = Lerp(value, target, factor);
        changed = true;
    };
    float targetDistance = 0.0f;
    if (isCameraAimEnabled) {
        approach(o.tpCameraOffsetX, o.aimCameraOffsetX, 0.1f, dt * kOffsetAimBlend);
        approach(o.tpCameraOffsetY, o.aimCameraOffsetY, 0.1f, dt * kOffsetAimBlend);
        targetDistance = o.aimDistance;
    } else {
        // The way back has a tighter tolerance than the way in, 0.01 against 0.1, so the normal
        // view comes to rest closer to its set offsets than the aiming view does.
        approach(o.tpCameraOffsetX, o.normCameraOffsetX, 0.01f, dt * kOffsetAimBlend);
        approach(o.tpCameraOffsetY, o.normCameraOffsetY, 0.01f, dt * kOffsetAimBlend);
        targetDistance = o.normDistance;
    }
    approach(o.Distance, targetDistance, 0.1f, dt * kDistanceBlend);
    // Reset is called once for all three values, and not at all once they have settled.
    if (changed) Reset();
}

// Blends the main camera's field of view for the current view and aim state, then either shows the
// aim texture or hands over to DisableAimTextures. The paths that return early leave the aim
// camera and the placeholder as they are.
void CameraController::FieldOfView(::Controller& c) {
    platform::Camera* camera = Camera.Get();
    if (camera == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    const CharacterHelper::CameraParameters& p = c.CameraParameters;

    // The adjustment scene uses a fixed blend speed, whatever weapon is held, and touches neither
    // the aim texture nor the scope.
    if (c.AdjustmentScene) {
        if (c.TypeOfCamera == CameraType::ThirdPerson)
            camera->fieldOfView =
                Lerp(camera->fieldOfView, isCameraAimEnabled ? p.tpAimDepth : normDepth, dt * kAdjustmentBlend);
        return;
    }

    ::WeaponController* weapon = nullptr;
    if (const ::InventoryManager* inventory = c.inventoryManager.Get()) weapon = inventory->ActiveWeapon();
    // A weapon scales the speed by its aimingSpeed: at 0.02 s per frame the factor is 0.2 with
    // bare hands or with a speed of 1, and 0.4 with a speed of 2.
    const float blend = (weapon != nullptr ? kFieldOfViewBlend * weapon->aimingSpeed : kFieldOfViewBlend) * dt;
    // Counts on in every frame that gets here, aiming or not. Aim() sets it back to zero, so below
    // it holds the time since the last toggle.
    enableAimTextureTimeout += dt;

    if (isCameraAimEnabled) {
        switch (c.TypeOfCamera) {
            case CameraType::FirstPerson:
                camera->fieldOfView = Lerp(camera->fieldOfView, p.fpAimDepth, blend);
                if (weapon != nullptr && weapon->useAimTexture && enableAimTextureTimeout > kAimTextureDelay) {
                    if (platform::Camera* aim = AimCamera.Get()) {
                        // DisableAimTextures may have pointed this camera at the scope's screen;
                        // the full-view aim texture needs that target cleared.
                        aim->targetTexture = nullptr;
                        aim->Owner().SetActive(true);
                        aim->fieldOfView = Lerp(aim->fieldOfView, weapon->aimTextureDepth, blend);
                    }
                    // Once the aim texture covers most of the view the HUD steps aside.
                    if (BlendAimTexture(c, 1.0f))
                        if (::UIManager* ui = c.UIManager.Get()) {
                            ui->CharacterUI.DisableAll();
                            ui->DisableAllBlips();
                        }
                    // Returning here skips DisableAimTextures, which would fade the placeholder
                    // out again and switch the aim camera off in the same frame.
                    return;
                }
                // Reached without an aim texture or before its delay has passed.
                // DisableAimTextures then runs and drives a scope if the weapon has one.
                break;
            case CameraType::TopDown: return;
            case CameraType::ThirdPerson:
                camera->fieldOfView =
                    Lerp(camera->fieldOfView, ThirdPersonPlaysTopDown() ? normDepth : p.tpAimDepth, blend);
                break;
        }
    } else {
        // With permanent third-person aiming the view stays at the aiming depth even when the aim
        // button is not in use.
        const bool alwaysAiming = c.TypeOfCamera == CameraType::ThirdPerson && c.isAlwaysTpAimEnabled;
        camera->fieldOfView = Lerp(camera->fieldOfView, alwaysAiming ? p.tpAimDepth : normDepth, blend);
    }
    DisableAimTextures();
}

// The placeholder's alpha moves towards target; returns whether it has passed the half-way mark upwards.
bool CameraController::BlendAimTexture(::Controller& c, float target) {
    ::UIManager* ui = c.UIManager.Get();
    UIRawImage* placeholder = ui != nullptr ? ui->CharacterUI.aimPlaceholder.Get() : nullptr;
    // Without a placeholder the answer is false, so the caller keeps the HUD on when there is no
    // texture to replace it.
    if (placeholder == nullptr) return false;
    const float factor = GetWorld().DeltaTime() * kAimTextureBlend;
    // Has to come back on here, because DisableAimTextures switches the object off at the end of
    // its fade.
    placeholder->Owner().SetActive(true);
    // At 0.02 s per frame the factor is 0.2, and from 0 the alpha goes 0.2, 0.36, 0.488, 0.59: the
    // fourth frame is the first to return true.
    placeholder->color.a = Lerp(placeholder->color.a, target, factor);
    return placeholder->color.a > 0.5f;
}

// Called frame after frame while no aim texture is wanted, so the fade advances one step per call.
// It also does more than switch off: a weapon with a scope gets its aim camera from here.
void CameraController::DisableAimTextures() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    ::InventoryManager* inventory = c->inventoryManager.Get();
    ::WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
    ::UIManager* ui = c->UIManager.Get();
    platform::Camera* aim = AimCamera.Get();

    // 1. The aim texture fades out; the HUD comes back once it no longer covers the view.
    UIRawImage* placeholder = ui != nullptr ? ui->CharacterUI.aimPlaceholder.Get() : nullptr;
    // The placeholder's own active state marks a fade in progress. Once it is off, this block is
    // skipped and the HUD is no longer switched on each frame, leaving other code free to hide it.
    if (weapon != nullptr && weapon->useAimTexture && placeholder != nullptr && placeholder->Owner().ActiveSelf()) {
        weapon->canEnableAimTexture = false;
        const float factor = GetWorld().DeltaTime() * kAimTextureBlend;
        placeholder->color.a = Lerp(placeholder->color.a, 0.0f, factor);
        if (placeholder->color.a < 0.5f) {
            ui->CharacterUI.ActivateAll(ui->useMinimap);
            ui->EnableAllBlips();
        }
        // The Lerp towards 0 never quite gets there, hence the cut-off. With a factor of 0.2 from
        // an alpha of 1, the HUD returns in the 4th frame (0.41) and the placeholder goes off in
        // the 14th (0.044).
        if (placeholder->color.a <= 0.05f) placeholder->Owner().SetActive(false);
    }

    // 2. A scope draws the zoomed view into the scope's screen; without a screen to draw into it stays off, so
    // that it never covers the view.
    if (aim == nullptr) return;
    std::shared_ptr<RenderTexture> screen = inventory != nullptr ? inventory->ScopeScreenTexture : nullptr;
    // The aim state is not asked for: a scope's screen shows its zoomed view whenever this method
    // runs with such a weapon in hand.
    if (weapon != nullptr && weapon->useScope && screen) {
        aim->Owner().SetActive(true);
        aim->fieldOfView = Lerp(aim->fieldOfView, weapon->scopeDepth, kScopeBlend);
        // The local pointer is a shared copy, so moving it into the camera leaves the inventory's
        // own pointer intact.
        aim->targetTexture = std::move(screen);
    } else {
        aim->targetTexture = nullptr;
        aim->Owner().SetActive(false);
    }
}

// ---- Aim ----

void CameraController::Aim() {
    ::Controller* c = Controller.Get();
    if (c == nullptr) return;
    // Restarts the delay before the aim texture may show, so each toggle waits for it afresh.
    enableAimTextureTimeout = 0.0f;
    if (c->TypeOfCamera == CameraType::TopDown) return;
    isCameraAimEnabled = !isCameraAimEnabled;
    if (AnimationStateMachine* machine = c->anim.Get()) machine->SetBool("Aim", isCameraAimEnabled);
    // Dropping the aim in first person while deep aim is on also has to end the deep aim. The
    // routine does this after a frame's wait, by going back to third person.
    if (c->TypeOfCamera == CameraType::FirstPerson && !isCameraAimEnabled && isDeepAimEnabled)
        StartRoutine(DeepAimDelay(), "DeepAimDelay");
    Reset();
}

void CameraController::DeepAim() { StartRoutine(DeepAimDelay(), "DeepAimDelay"); }

platform::Routine CameraController::DeepAimDelay() {
    // The switch waits for the next frame, and everything it depends on is read after the wait, as
    // the character, its view or the aim may have changed by then.
    co_await NextFrame{};
    ::Controller* c = Controller.Get();
    if (c == nullptr) co_return;
    if (!isDeepAimEnabled) {
        if (c->TypeOfCamera != CameraType::ThirdPerson) co_return;
        // Aim() is a toggle, so it is called only when the aim is off; otherwise entering deep aim
        // would drop an aim already held.
        if (!isCameraAimEnabled) Aim();
        c->ChangeCameraType(CameraType::FirstPerson);
        isDeepAimEnabled = true;
        SetSensitivity();
    } else {
        if (c->TypeOfCamera != CameraType::FirstPerson) co_return;
        if (isCameraAimEnabled) Aim();
        c->ChangeCameraType(CameraType::ThirdPerson);
        isDeepAimEnabled = false;
    }
}

// ---- Cursor and crosshair ----

void CameraController::ControlCrosshair() {
    ::Controller* c = Controller.Get();
    if (c == nullptr || !c->ActiveCharacter || c->AdjustmentScene) return;
    ::UIManager* ui = c->UIManager.Get();
    if (ui == nullptr) return;
    World& world = GetWorld();
    Display& display = world.GetSystem<Display>();
    const CharacterHelper::CameraParameters& p = c->CameraParameters;
    const ProjectSettings* settings = c->projectSettings.get();
    const bool mobileDebug = settings != nullptr && settings->mobileDebug;
    // Mobile debugging takes the touch layout on any device, but steps 1 and 7 still test
    // mobileDebug by itself to keep the mouse cursor usable.
    const bool mobile = display.IsMobile() || mobileDebug;
    // The UI's menus go by the same gamepad-or-mouse test as the rig.
    const bool uiGamepad = useGamepad;
    ::InventoryManager* inventory = c->inventoryManager.Get();
    const bool wheelOpen = inventory != nullptr && inventory->inventoryIsOpened;
    const bool paused = c->isPause || cameraPause;
    const bool dead = c->IsDead();
    const bool topDown = c->TypeOfCamera == CameraType::TopDown;
    const bool fixedTopDown = topDown && p.lockCamera;
    // Two ways lead to top-down play, the real top-down camera and a third-person camera set up to
    // act like one; the crosshair's look depends on this, the cursor on fixedTopDown.
    const bool playsTopDown = topDown || ThirdPersonPlaysTopDown();
    UIHelper::CharacterUI& hud = ui->CharacterUI;

    // 1. Cursor visibility.
    bool visible = false;
    // The first match decides. A pause that may not use the cursor falls through to the last case,
    // where an open inventory wheel or a dead character can still show it.
    if (fixedTopDown && !useGamepad && !mobile)
        visible = true;
    else if (paused && canUseCursorInPause && !useGamepad && !uiGamepad)
        visible = true;
    else if (mobileDebug && !fixedTopDown)
        visible = true;
    else
        visible = (wheelOpen || dead) && !uiGamepad;
    display.SetCursorVisible(visible);

    // 2. Cursor picture: fixed top-down during play.
    const auto& picture = p.CursorImage;
    if (fixedTopDown && !paused && !wheelOpen && !dead && picture && picture->GetTexture()) {
        // The flag makes the picture a one-time change on entering this state, and the branch
        // below undoes it once on leaving.
        if (!cursorImageHasChanged) {
            display.SetCursorImage(picture->GetTexture(), Vec2{0.0f});
            cursorImageHasChanged = true;
        }
    } else if (cursorImageHasChanged) {
        display.SetCursorImage(nullptr);
        cursorImageHasChanged = false;
    }

    // 3. No crosshair on the HUD, or nothing to aim at now.
    SceneObject* crosshair = hud.crosshairMainObject.Get();
    if (crosshair == nullptr) return;
    // The list may be shorter than the HUD expects: button 11 needs at least 12 entries, otherwise
    // there is no touch button to switch.
    UIButton* pickUpButton = ui->uiButtons.size() > kPickUpButton ? ui->uiButtons[kPickUpButton].Get() : nullptr;
    if (paused || wheelOpen || c->isRemoteCharacter) {
        crosshair->SetActive(false);
        if (UIRawImage* pickUp = hud.PickupImage.Get()) pickUp->Owner().SetActive(false);
        if (pickUpButton != nullptr) pickUpButton->Owner().SetActive(false);
        // A locked cursor is freed so that menus can be used. A remote character alone does not
        // free it, since the lock belongs to the local player.
        if (display.CursorLockState() == CursorLock::Locked && (paused || wheelOpen || mobileDebug))
            display.SetCursorLockState(CursorLock::None);
        return;
    }

    // 4. Whether the crosshair shows.
    ::WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    const bool pickUpOffered = inventory != nullptr && inventory->enablePickUpTooltip;
    bool viewAllows = false;
    switch (c->TypeOfCamera) {
        case CameraType::ThirdPerson:
            viewAllows = (isCameraAimEnabled || c->isAlwaysTpAimEnabled) && !cameraOcclusion;
            // Overrides the line above: in top-down play the crosshair does not depend on aiming,
            // only on the camera not being blocked.
            if (ThirdPersonPlaysTopDown()) viewAllows = !cameraOcclusion;
            break;
        case CameraType::FirstPerson: viewAllows = !isCameraAimEnabled; break;
        case CameraType::TopDown: viewAllows = true; break;
    }
    // Here the mouse cursor itself, shown in step 1, marks the aim, so a crosshair would be a
    // second pointer.
    const bool mouseDrivesFixedTopDown = fixedTopDown && !useGamepad && !mobile;
    const bool holdsEntry = inventory != nullptr && CurrentSlotHoldsWeapon(*inventory);
    bool show = !pickUpOffered && !dead && !mouseDrivesFixedTopDown && viewAllows && holdsEntry;
    // Even when the view allows it, the weapon can hide the crosshair: while DetectObject is set,
    // during a reload outside top-down play, and while aiming a grenade or grenade launcher.
    if (show && weapon != nullptr) {
        const bool reloading = weapon->isReloadEnabled && !playsTopDown;
        const bool aimedThrow = attack != nullptr && weapon->isAimEnabled &&
                                (attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade ||
                                 attack->AttackType == WeaponsHelper::TypeOfAttack::GrenadeLauncher);
        show = !weapon->DetectObject && !reloading && !aimedThrow;
    }
    crosshair->SetActive(show);

    // 5. Spread.
    const AnimationStateMachine* machine = c->anim.Get();
    // Attacking is tested first, so a character that shoots while moving gets 1.5 and not the
    // wider 2.0.
    if (machine != nullptr && machine->GetBool("Attack"))
        crosshairMultiplier = 1.5f;
    else if (Moving(machine))
        crosshairMultiplier = 2.0f;
    else
        crosshairMultiplier = 1.0f;

    // 6. The parts: they spread from their places on the HUD by the multiplier, take the colour of what the view
    // points at, and follow the attack's sight type; in top-down only the middle shows, without its outline.
    const Handle<UIImage>* outerParts[] = {&hud.topCrosshairPart, &hud.bottomCrosshairPart, &hud.rightCrosshairPart,
                                           &hud.leftCrosshairPart};
    // The resting places must be read once, before the parts are first moved; reading them again
    // later would take spread positions as the base and push the parts further out. Places 1 to 4
    // are top, bottom, right and left, in the order of outerParts.
    if (!crosshairLayoutTaken_) {
        for (std::size_t i = 0; i < 4; ++i)
            if (UIImage* part = outerParts[i]->Get())
                if (const UIRect* rect = UIRect::Of(part->Owner())) crosshairLayout_[i + 1] = rect->AnchoredPosition();
        currentCrosshairPositions = crosshairLayout_;
        crosshairLayoutTaken_ = true;
    }
    if (weapon != nullptr) {
        UIHelper::CalculateCrosshairPartsPositions(crosshairLayout_, crosshairMultiplier, currentCrosshairPositions,
                                                   world.DeltaTime());
        for (std::size_t i = 0; i < 4; ++i)
            if (UIImage* part = outerParts[i]->Get())
                if (UIRect* rect = UIRect::Of(part->Owner()))
                    rect->SetAnchoredPosition(currentCrosshairPositions[i + 1]);
        CrosshairColor(*c, *weapon);
        if (playsTopDown) {
            hud.DisableAllCrosshairParts();
            // Follows the call that hides all parts, so the order matters: swapped, the middle
            // would be hidden too.
            SetActive(hud.middleCrosshairPart, true);
        } else if (attack != nullptr) {
            hud.ManageCrosshairParts(static_cast<int>(attack->sightType));
        }
        if (UIImage* middle = hud.middleCrosshairPart.Get())
            if (UIOutline* outline = middle->Owner().GetComponent<UIOutline>()) outline->SetEnabled(!playsTopDown);
    } else {
        hud.DisableAllCrosshairParts();
        SetActive(hud.middleCrosshairPart, false);
    }

    // 7. Placement and the cursor lock.
    Vec2 place{0.0f};
    // A place of zero is the middle of the screen, because the anchors are set to 0.5 below. It
    // also stands when the look target or the camera is not there.
    bool move = true;
    if (fixedTopDown) {
        if (!mobileDebug) display.SetCursorLockState(CursorLock::Confined);
        if (useGamepad || mobile) {
            if (const SceneObject* look = BodyLookAt.Get())
                if (const platform::Camera* camera = Camera.Get()) {
                    // Screen points count from a corner, the crosshair's place from the centre, so
                    // half the display is taken off: on 1920 x 1080 the point (1200, 700) becomes
                    // (240, 160).
                    const Vec3 screen = camera->WorldToScreenPoint(look->GetTransform().Position());
                    place = Vec2{screen.x, screen.y} -
                            0.5f * Vec2{static_cast<float>(display.Width()), static_cast<float>(display.Height())};
                }
        } else {
            move = false;
        }
    } else {
        if (!mobileDebug) display.SetCursorLockState(CursorLock::Locked);
        if (playsTopDown) place = Vec2{CrosshairOffsetX, CrosshairOffsetY};
    }
    // Placing switches the object off and on, so it is done only for a new place. The
    // crosshairPlaced_ flag lets the first placement through even if it equals the stored starting
    // value.
    if (move && (!crosshairPlaced_ || place != crosshairPlace_))
        if (UIRect* rect = UIRect::Of(*crosshair)) {
            rect->SetAnchors(Vec2{0.5f}, Vec2{0.5f});
            rect->SetAnchoredPosition(place);
            crosshairPlace_ = place;
            crosshairPlaced_ = true;
            // Switched off and on so that the HUD takes the new place at once.
            const bool active = crosshair->ActiveSelf();
            crosshair->SetActive(false);
            // Restores the state chosen in step 4; a plain true would show a crosshair that should
            // stay hidden.
            crosshair->SetActive(active);
        }

    // 8. The pick-up prompt.
    if (mobile) {
        if (pickUpButton != nullptr) pickUpButton->Owner().SetActive(pickUpOffered);
    } else if (UIRawImage* pickUp = hud.PickupImage.Get()) {
        pickUp->Owner().SetActive(pickUpOffered);
    }
}

// Colours the parts by what lies under the view's centre: green for a living ally, red for another
// living character or soldier, white for anything else or a target beyond the attack's reach.
void CameraController::CrosshairColor(::Controller& c, const ::WeaponController& weapon) {
    const platform::Camera* camera = Camera.Get();
    const WeaponsHelper::Attack* attack = weapon.CurrentAttack();
    if (camera == nullptr || attack == nullptr) return;
    World& world = GetWorld();
    const Transform& t = camera->GetTransform();
    Color color = Color::White();
    RaycastHit hit;
    // The ray is 100 m long whatever the weapon, and the attack's distance is checked on the hit:
    // with a reach of 40 m, an enemy at 60 m leaves the crosshair white.
    if (world.GetSystem<PhysicsWorld>().Raycast(t.Position(), t.Forward(), hit, kCrosshairRay, layerMask_,
                                                QueryTriggers::Ignore) &&
        hit.object != nullptr && hit.distance <= attack->attackDistance) {
        // The ray may strike a child such as a limb, while the components that hold health and
        // team are looked up on the root.
        const SceneObject& root = hit.object->GetTransform().Root().Owner();
        const MultiplayerHelper::Teams team = c.multiplayerTeam;
        if (const AIController* soldier = root.GetComponent<AIController>();
            soldier != nullptr && soldier->health > 0.0f) {
            // Null means no team, so two characters without one are not allies and show red.
            const bool ally =
                soldier->multiplayerTeam != MultiplayerHelper::Teams::Null && soldier->multiplayerTeam == team;
            color = ally ? Color::Green() : Color::Red();
        } else if (const ::Controller* other = root.GetComponent<::Controller>();
                   other != nullptr && !other->IsDead()) {
            const bool ally =
                other->multiplayerTeam != MultiplayerHelper::Teams::Null && other->multiplayerTeam == team;
            color = ally ? Color::Green() : Color::Red();
        }
    }
    ::UIManager* ui = c.UIManager.Get();
    if (ui == nullptr) return;
    UIHelper::CharacterUI& hud = ui->CharacterUI;
    // Only the colour channels change; each part keeps its own alpha, so transparency set
    // elsewhere survives.
    for (const Handle<UIImage>* part : {&hud.topCrosshairPart, &hud.rightCrosshairPart, &hud.leftCrosshairPart,
                                        &hud.bottomCrosshairPart, &hud.middleCrosshairPart})
        if (UIImage* image = part->Get()) image->color = Color{color.r, color.g, color.b, image->color.a};
}

// The weapon's frame, its buttons, the automatic attack, the attack gate and dispatch, bullet shots with
// pellets and the minigun's spin-up, and fire modes.

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/HandsIK.h"
#include "common/Helper.h"
#include "common/MultiplayerHelper.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/EffectPool.h"
#include "weapons/ShellControll.h"
#include "weapons/ShotLog.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::TypeOfAttack;

namespace {

constexpr std::string_view kSource = "Weapon";

// Button slots of the input settings.
constexpr int kAttackSlot = 3;
constexpr int kReloadSlot = 4;
constexpr int kChangeAttackKeySlot = 19;
constexpr int kChangeAttackPadSlot = 17;

constexpr float kDropAimAfter = 5.0f;     // an aim raised for an attack drops this long after the last shot
constexpr float kBarrelSpinRate = 10.0f;  // barrel speed gained or lost per second
constexpr float kBarrelTopSpeed = 30.0f;
// From rest at 10 per second the barrel reaches 20 after 2 s and its top speed of 30 after 3 s;
// released at the top, it is back at 20 after 1 s.
constexpr float kBarrelFiringSpeed = 20.0f;  // a minigun fires from this barrel speed on
constexpr float kMuzzleFlashLife = 1.0f;     // [Units: s]
constexpr float kAutoAttackRay = 10000.0f;   // [Units: m]
constexpr float kPelletMissSpread = 100.0f;  // a pellet that hits nothing lands this far out per unit of scatter
// Extra pellets of a shotgun shot: the pass continues while its count is below a draw from 4 to 6.
constexpr int kPelletsMin = 4;
// Also sizes the fixed pellet arrays in BulletAttack, so the loop there can never write past them.
constexpr int kPelletsMax = 6;

// A missing carrier counts as not paused; otherwise either the character's own pause or the
// camera's is enough.
bool Paused(const Controller* carrier) {
    if (carrier == nullptr) return false;
    const CameraController* rig = carrier->CameraController.Get();
    return carrier->isPause || (rig != nullptr && rig->cameraPause);
}

}  // namespace

// ======== The frame ========

void WeaponController::OnUpdate() {
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    ::Controller* carrier = Controller.Get();
    WeaponsHelper::Attack* attack = CurrentAttack();

    // Placement upkeep: a new settings slot re-places the weapon; the hands sway after the camera's turns in
    // first person; the wall probe rides on the muzzle (on the right-hand target for strikes and grenades).
    if (settingsSlotIndex != lastSettingsSlotIndex) {
        // Runs only on a change of slot, because the index is stored right after; doing it every
        // frame would override the hand transitions in progress.
        WeaponsHelper::SetWeaponPositions(*this, true, carrier != nullptr ? carrier->DirectionObject.Get() : nullptr);
        lastSettingsSlotIndex = settingsSlotIndex;
    }
    // SmoothWeaponMovement swings the hands only once this flag is set, so the sway waits for the
    // first horizontal turn of the camera. A vertical turn alone does not start it.
    if (const CameraController* rig = carrier != nullptr ? carrier->CameraController.Get() : nullptr;
        rig != nullptr && rig->mouseDelta.x != 0.0f)
        canUseSmoothWeaponRotation = true;
    WeaponsHelper::SmoothWeaponMovement(*this);
    // While the weapon is pulled back, or on its way, the probe stays where it met the wall. If it
    // followed the retreating muzzle it would leave the wall, DetectObjects would see no obstacle,
    // and the weapon would swing forward and back without end.
    if (carrier != nullptr && attack != nullptr && !carrier->AdjustmentScene && !DetectObject &&
        setHandsPositionsObjectDetection) {
        if (SceneObject* probe = carrier->ColliderToObjectsDetection.Get()) {
            const bool hand = attack->AttackType == TypeOfAttack::Melee || attack->AttackType == TypeOfAttack::Grenade;
            const SceneObject* anchor = hand ? IkObjects.RightObject.Get() : attack->AttackSpawnPoint.Get();
            if (anchor != nullptr)
                probe->GetTransform().SetPositionAndRotation(anchor->GetTransform().Position(),
                                                             anchor->GetTransform().Rotation());
        }
    }

    WeaponsHelper::MinigunBarrelRotation(*this);
    IKHelper::ManageHandsPositions(*this);
    // Both timers advance before the buttons are read, so an attack this frame sees the current
    // time. Shots therefore fall on whole frames: with a rate of 0.09 s and frames of 0.02 s, the
    // next one leaves on the fifth frame, at 0.10 s.
    rateOfAttackTimer += dt;
    disableAimAfterAttackTimer += dt;

    if (carrier != nullptr && carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson &&
        aimWasSetBeforeAttack && isAimEnabled && !isReloadEnabled && disableAimAfterAttackTimer > kDropAimAfter) {
        // The first argument ends the aim at once, which Aim does not refuse, so the drop works
        // even when a normal toggle would be turned down. Clearing the mark afterwards keeps a
        // later aim by button from being dropped by this timer.
        Aim(true, false, false);
        aimWasSetBeforeAttack = false;
    }

    // Everything above also runs for multiplayer weapons and inactive characters, whose hands and
    // barrel still have to move. What follows reads local input and the local wall probe, so it
    // must stay behind this return.
    if (WeaponManager.Get() == nullptr || carrier == nullptr || carrier->AdjustmentScene || !carrier->ActiveCharacter ||
        isMultiplayerWeapon)
        return;

    DetectObjects();

    // The three flags together let only one reload start: without startAutoReloadProcess, each
    // frame with an empty magazine would start another ReloadTimeout before the first one had got
    // as far as reloading.
    if (attack != nullptr && autoReload && attack->curAmmo <= 0.0f && attack->inventoryAmmo > 0.0f &&
        !isReloadEnabled && !reloadProcessHasBeenStarted && !startAutoReloadProcess) {
        startAutoReloadProcess = true;
        reloadTimeoutRoutine_ = StartRoutine(ReloadTimeout());
    }

    CheckButtons();
}

// ======== Buttons ========

void WeaponController::CheckButtons() {
    ::Controller* carrier = Controller.Get();
    // The weapon's own settings win over the carrier's; with neither, no button is read.
    const ProjectSettings* settings = projectSettings != nullptr
                                          ? projectSettings.get()
                                          : (carrier != nullptr ? carrier->projectSettings.get() : nullptr);
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (carrier == nullptr || settings == nullptr || attack == nullptr) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();

    // Aim comes before attack, because Attack decides from isAimEnabled whether the weapon must be
    // raised first.
    AimButton();

    const ButtonControl changeKey = settings->KeyboardControl(kChangeAttackKeySlot);
    const ButtonControl changePad = settings->GamepadControl(kChangeAttackPadSlot);
    // Keyboard and gamepad use different slots for this action, each with its own active switch,
    // so one can be disabled without the other.
    if ((settings->IsActive(kChangeAttackKeySlot) && InputHelper::WasKeyboardOrMouseButtonPressed(input, changeKey)) ||
        (settings->IsActive(kChangeAttackPadSlot) && InputHelper::WasGamepadButtonPressed(input, changePad, *carrier)))
        ChangeAttack();
    // ChangeAttack may have moved currentAttack, so the old pointer could describe the previous
    // attack. It is fetched again before the buttons are matched to an attack type.
    attack = CurrentAttack();
    if (attack == nullptr) return;

    const bool attackOn = settings->IsActive(kAttackSlot);
    const ButtonControl attackKey = settings->KeyboardControl(kAttackSlot);
    const ButtonControl attackPad = settings->GamepadControl(kAttackSlot);
    // Letting go re-arms the empty-magazine click. Attack sets the flag after one click, so
    // holding the button on an empty magazine does not repeat the sound every frame.
    if (attackOn && (InputHelper::WasKeyboardOrMouseButtonRealised(input, attackKey) ||
                     InputHelper::WasGamepadButtonRealised(input, attackPad)))
        wasEmptyMagSoundPlayed = false;

    if (attack->autoAttack) {
        AutoAttack(*attack);
    } else {
        const TypeOfAttack type = attack->AttackType;
        // These types attack once per press and so test the press itself. The rest (flame,
        // minigun, bullets in mode 1) attack for as long as the button is held.
        const bool pressStyle = type == TypeOfAttack::Melee || type == TypeOfAttack::Rockets ||
                                type == TypeOfAttack::GrenadeLauncher || type == TypeOfAttack::Grenade ||
                                (type == TypeOfAttack::Bullets && attack->currentBulletType == 0);
        // Attack is called every frame, pressed or not: the call with false is what clears the
        // animator's flag, ends a melee strike or flame and slows the barrel. Skipping it when
        // nothing is pressed would leave those running.
        if (pressStyle) {
            if (!attackOn)
                Attack(false, "Single");
            else if (settings->mobileDebug)
                Attack(uiButtonAttack, "Single");
            else if (InputHelper::WasKeyboardOrMouseButtonPressed(input, attackKey))
                Attack(true, "Single");
            else
                Attack(InputHelper::WasGamepadButtonPressed(input, attackPad, *carrier) || uiButtonAttack, "Single");
        } else {
            if (!attackOn)
                Attack(false, "Auto");
            else if (!settings->mobileDebug)
                Attack(InputHelper::IsKeyboardOrMouseButtonPressed(input, attackKey) ||
                           InputHelper::IsGamepadButtonPressed(input, attackPad, *carrier),
                       "Auto");
            else
                Attack(uiButtonAttack, "Auto");
        }
    }

    const ButtonControl reloadKey = settings->KeyboardControl(kReloadSlot);
    const ButtonControl reloadPad = settings->GamepadControl(kReloadSlot);
    if (settings->IsActive(kReloadSlot) && (InputHelper::WasKeyboardOrMouseButtonPressed(input, reloadKey) ||
                                            InputHelper::WasGamepadButtonPressed(input, reloadPad, *carrier)))
        Reload();
}

// Attacks without a button when the aim ray meets an enemy soldier that this character may damage.
// The caller has already checked the carrier, so it is used here without a null test.
void WeaponController::AutoAttack(const WeaponsHelper::Attack& attack) {
    ::Controller* carrier = Controller.Get();
    World& world = GetWorld();
    const CameraController* rig = carrier->CameraController.Get();
    const Camera* camera = rig != nullptr ? rig->Camera.Get() : nullptr;
    const bool thirdPerson = carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson;
    const bool topDown =
        carrier->TypeOfCamera == CharacterHelper::CameraType::TopDown || (thirdPerson && carrier->emulateTDModeLikeTP);
    // In top-down play the camera does not look where the character aims, so the ray starts from
    // the direction object. With no origin at all nothing qualifies, and the release calls below
    // run.
    const SceneObject* origin =
        topDown ? carrier->DirectionObject.Get() : (camera != nullptr ? &camera->Owner() : nullptr);

    bool qualifies = false;
    if (origin != nullptr) {
        RaycastHit target;
        const Transform& t = origin->GetTransform();
        if (world.GetSystem<PhysicsWorld>().Raycast(t.Position(), t.Forward(), target, kAutoAttackRay,
                                                    Helper::LayerMask(world.GetLayers())) &&
            target.distance <= attack.attackDistance) {
            // A hit may land on a limb or another child collider, so the soldier is looked up on
            // the root of the hierarchy. A hit beyond attackDistance was already ruled out: a
            // soldier at 60 with a reach of 50 starts nothing.
            const AIController* soldier = target.collider->GetTransform().Root().Owner().GetComponent<AIController>();
            qualifies = soldier != nullptr && MultiplayerHelper::CanDamageInMultiplayer(*carrier, *soldier);
        }
    }

    bool allowed = false;
    if (qualifies) {
        // What else is needed depends on the view: nothing in top-down, an aim in third person,
        // and in first person either an aim or not running.
        const AnimationStateMachine* anim = carrier->anim.Get();
        const bool running = anim != nullptr && anim->CurrentState(1).IsName("Run");
        if (carrier->TypeOfCamera == CharacterHelper::CameraType::TopDown)
            allowed = true;
        else if (thirdPerson && carrier->emulateTDModeLikeTP)
            allowed = isAimEnabled;
        else if (carrier->TypeOfCamera == CharacterHelper::CameraType::FirstPerson)
            allowed = isAimEnabled || !running;
        else
            allowed = isAimEnabled;
    }
    // Both release paths run, whatever the attack type, so that the animator flag, a melee strike,
    // a flame and the barrel are all wound down once the target is lost.
    if (!allowed) {
        Attack(false, "Single");
        Attack(false, "Auto");
        return;
    }
    const TypeOfAttack type = attack.AttackType;
    if ((type == TypeOfAttack::Bullets && attack.currentBulletType == 0) || type == TypeOfAttack::Rockets ||
        type == TypeOfAttack::Melee || type == TypeOfAttack::GrenadeLauncher) {
        // The rate is tested before the gate is entered, so between two shots Attack is not called
        // at all and the attack flag is left alone.
        if (rateOfAttackTimer > attack.RateOfAttack) Attack(true, "Single");
    } else if (type == TypeOfAttack::Bullets || type == TypeOfAttack::Flame || type == TypeOfAttack::Minigun) {
        // Held types go in every frame, because the minigun needs each call to gain barrel speed
        // and BulletAttack applies the rate itself. Grenades match neither branch, so they are not
        // thrown automatically.
        Attack(true, "Auto");
    }
}

// ======== The gate and the dispatch ========

void WeaponController::Attack(bool isAttack, std::string_view type) {
    // A press that passes the gate returns early. One that is refused, by a reload, a pause, an
    // empty magazine or an open pickup tooltip, falls through to the release path exactly like no
    // press.
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    ::Controller* carrier = Controller.Get();
    AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
    const float dt = GetWorld().DeltaTime();

    if (isAttack && !isReloadEnabled) {
        const bool paused = Paused(carrier);
        if (!paused && canAttack && !wasEmptyMagSoundPlayed && attack->curAmmo <= 0.0f) {
            PlayNoAmmoSound();
            wasEmptyMagSoundPlayed = true;
        }
        const InventoryManager* inventory = WeaponManager.Get();
        const bool tooltip = inventory != nullptr && inventory->enablePickUpTooltip;
        if (!paused && canAttack && !tooltip && attack->curAmmo > 0.0f) {
            // Each accepted call restarts the wait, even one that BulletAttack then turns down for
            // its rate, so the aim does not drop while the button is held.
            disableAimAfterAttackTimer = 0.0f;
            const bool thirdPerson =
                carrier != nullptr && carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson;
            if (thirdPerson && !isAimEnabled && activeAimMode && !DetectObject && aimForAttack) {
                // The weapon comes up first; the attack leaves at the end of this frame.
                Aim(false, false, false);
                aimWasSetBeforeAttack = true;
                // The routine outlives this call, so it gets its own copy of the type; a string
                // view could point at text that is gone by the time it resumes.
                StartRoutine(SetAimBeforeAttackTimeout(std::string(type)));
                return;
            }
            // Speed is gained before the dispatch, and SwitchAttack fires the minigun only from
            // the firing speed on. Below that, holding the button just spins the barrel and spends
            // no ammunition.
            if (attack->AttackType == TypeOfAttack::Minigun)
                BarrelRotationSpeed = std::min(BarrelRotationSpeed + kBarrelSpinRate * dt, kBarrelTopSpeed);
            SwitchAttack(type);
            return;
        }
    }

    // The release path: no attack this frame.
    if (type == "Single") {
        if (attack->AttackType != TypeOfAttack::Melee) {
            const WeaponsHelper::Clip& clip = attack->fpAttacks.empty() ? nullptr : attack->fpAttacks.front();
            // The flag drops at whichever comes first, the attack interval or the end of the clip:
            // with a rate of 0.8 s and a clip of 0.5 s it drops just after 0.5 s. A reload drops
            // it at once.
            const bool over = rateOfAttackTimer > attack->RateOfAttack ||
                              (clip != nullptr && rateOfAttackTimer > clip->Length()) || isReloadEnabled;
            if (over && anim != nullptr) anim->SetBool("Attack", false);
        } else if (rateOfAttackTimer > rateOfAttackLimit && activateMeleeTimer) {
            MeleeAttackOff();
        }
    } else if (type == "Auto") {
        if (attack->AttackType == TypeOfAttack::Flame) FireAttackOff();
        if (anim != nullptr) anim->SetBool("Attack", false);
        // Spin-down happens only on this path, and the floor below keeps the speed from going
        // negative, which would otherwise delay the next spin-up.
        BarrelRotationSpeed -= kBarrelSpinRate * dt;
    }
    BarrelRotationSpeed = std::max(BarrelRotationSpeed, 0.0f);
}

void WeaponController::SwitchAttack(std::string_view type) {
    // The attack is fetched again because the delayed call from SetAimBeforeAttackTimeout arrives
    // at the end of the frame. The press style must fit the attack: "Single" on bullets in mode 1,
    // for example, does nothing.
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    const TypeOfAttack kind = attack->AttackType;
    if (type == "Single") {
        switch (kind) {
            case TypeOfAttack::Bullets:
                if (attack->currentBulletType == 0) BulletAttack();
                break;
            case TypeOfAttack::Rockets:
            case TypeOfAttack::GrenadeLauncher: RocketAttack(); break;
            case TypeOfAttack::Melee: MeleeAttack(); break;
            case TypeOfAttack::Grenade: {
                const ::Controller* carrier = Controller.Get();
                const AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
                // The full-body throw is for a third-person character that is not aiming and whose
                // animator layer 2 has almost no weight; a missing animator counts as no weight.
                const bool fullBody = carrier != nullptr &&
                                      carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson &&
                                      !isAimEnabled && (anim == nullptr || anim->GetLayerWeight(2) < 0.1f);
                ThrowGrenade(fullBody);
                break;
            }
            default: break;
        }
    } else if (type == "Auto") {
        if (kind == TypeOfAttack::Bullets && attack->currentBulletType == 1)
            BulletAttack();
        else if (kind == TypeOfAttack::Minigun && BarrelRotationSpeed >= kBarrelFiringSpeed)
            BulletAttack();
        else if (kind == TypeOfAttack::Flame)
            FireAttack();
    }
}

Routine WeaponController::SetAimBeforeAttackTimeout(std::string type) {
    co_await EndOfFrame{};
    // Goes straight to the dispatch, since the gate was passed when the aim was raised. Calling
    // Attack here would run the whole check a second time and could raise the aim again.
    SwitchAttack(type);
}

// ======== Bullet shots ========

void WeaponController::BulletAttack() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    // A held button calls this every frame, and this test is what spaces the shots. Multiplayer
    // weapons skip it, so their caller decides when a shot is due.
    if (!isMultiplayerWeapon && rateOfAttackTimer <= attack->RateOfAttack) return;
    World& world = GetWorld();
    ::Controller* carrier = Controller.Get();

    // The on-screen button is used up by a single shot; left set, it would fire again as soon as
    // the interval had passed. Held modes keep it.
    if (attack->AttackType == TypeOfAttack::Bullets && attack->currentBulletType == 0) uiButtonAttack = false;
    // Reset before the muzzle is checked, so a weapon without a spawn point also waits out its
    // interval and does not log the error every frame.
    rateOfAttackTimer = 0.0f;

    SoundSource* audio = Owner().GetComponent<SoundSource>();
    if (attack->AttackAudio != nullptr && audio != nullptr)
        audio->PlayOneShot(attack->AttackAudio);
    else if (attack->AttackAudio == nullptr)
        Log::Warning(kSource, "<color=yellow>Missing component</color> [Attack Audio].");

    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr) {
        anim->SetBool("Attack", true);
        anim->CrossFade("Attack", 0.0f, 1);
    }

    SceneObject* muzzle = attack->AttackSpawnPoint.Get();
    if (muzzle == nullptr) {
        Log::Error(kSource, "<color=red>Missing component</color> [AttackSpawnPoint]");
        return;
    }
    // Ammunition is spent only after the muzzle is known to exist. From here on the shot counts,
    // even if no direction can be found for it below.
    attack->curAmmo -= 1.0f;
    ++shotsFired_;
    const Transform& muzzleAt = muzzle->GetTransform();
    EffectPool& pool = world.GetSystem<EffectPool>();
    const int characterLayer = world.GetLayers().NameToLayer("Character");

    if (const SceneObject* flash = attack->MuzzleFlash.Get()) {
        if (SceneObject* f =
                pool.Spawn(*flash, muzzleAt.Position(), muzzleAt.Rotation(), &GetTransform(), kMuzzleFlashLife);
            f != nullptr && characterLayer >= 0)
            f->SetLayerRecursively(characterLayer);
    }

    if (attack->spawnShellsImmediately) SpawnShell();

    // The entry is opened before any bullet is fired, because FireOne adds its hits to it. Play
    // goes on the same without a log.
    if (ShotLog* log = world.FindSystem<ShotLog>())
        log->Begin(carrier != nullptr ? std::string_view(carrier->Owner().Name()) : std::string_view(), Owner().Name(),
                   currentAttack);

    // The main shot, with the scatter of the aim state as it is now (a view change may have ended the aim).
    UpdateScatter();
    bool isHit = false;
    // When no direction is found, only the main bullet is dropped; a shotgun still sends its
    // pellets.
    if (WeaponsHelper::UpdateAttackDirection(*this, hit, isHit)) FireOne(hit, isHit);

    if (!isShotgun) return;

    // Pellets: each has its own scatter; their rays go to physics as one batch. They cost no ammunition.
    constexpr std::size_t kMaxPellets = static_cast<std::size_t>(kPelletsMax);
    std::array<WeaponsHelper::ShotRay, kMaxPellets> shots;
    std::array<RayQuery, kMaxPellets> rays;
    std::array<RaycastHit, kMaxPellets> hits;
    std::array<Vec3, kMaxPellets> directions;
    std::array<bool, kMaxPellets> usable{};
    std::size_t pellets = 0;
    Random& random = world.Rand();
    // The limit is drawn anew on each pass, so four pellets are certain and more get rarer: after
    // four, a 5 or 6 continues (2 in 3), and after five only a 6 does (1 in 3). That gives four in
    // 3 of 9 shots, five in 4 and six in 2.
    while (pellets < kMaxPellets && static_cast<int>(pellets) < random.Range(kPelletsMin, kPelletsMax + 1)) {
        // An unusable pellet still takes its place in every array, so that one index means the
        // same pellet in the rays, hits and directions. It is skipped after the batch.
        usable[pellets] = WeaponsHelper::AimShot(*this, shots[pellets]);
        rays[pellets] = shots[pellets].ray;
        directions[pellets] = attackDirection;
        ++pellets;
    }
    world.GetSystem<PhysicsWorld>().RaycastBatch(std::span<const RayQuery>(rays.data(), pellets),
                                                 std::span<RaycastHit>(hits.data(), pellets),
                                                 Helper::MultiplayerLayerMask(world.GetLayers(), isMultiplayerWeapon));
    if (ShotLog* log = world.FindSystem<ShotLog>()) log->SetPellets(static_cast<int>(pellets));
    for (std::size_t i = 0; i < pellets; ++i) {
        if (!usable[i]) continue;
        // attackDirection is one member shared by all shots and holds the last pellet's value
        // after the loop above. Each pellet's own direction is put back before FireOne passes the
        // weapon on to the bullet helpers.
        attackDirection = directions[i];
        RaycastHit& pellet = hits[i];
        const bool pelletHit = pellet.Hit();
        if (!pelletHit) {
            if (!WeaponsHelper::MissPoint(*this, shots[i], pellet)) continue;
            // A miss has no surface to spread over, so the far point itself is moved. With a
            // scatter of 0.03 it shifts by up to 3 along x and y; aiming cuts the scatter to a
            // third, so by up to 1.
            pellet.point +=
                Vec3{random.Range(-currentBulletsScatter.x, currentBulletsScatter.x) * kPelletMissSpread,
                     random.Range(-currentBulletsScatter.y, currentBulletsScatter.y) * kPelletMissSpread, 0.0f};
        }
        FireOne(pellet, pelletHit);
    }
}

// Sends one bullet or pellet to the target point by the attack's method. The point must be filled
// in for misses as well, since both the bullet object and the trail are aimed at it.
void WeaponController::FireOne(const RaycastHit& target, bool isHit) {
    WeaponsHelper::Attack* attack = CurrentAttack();
    const SceneObject* muzzle = attack != nullptr ? attack->AttackSpawnPoint.Get() : nullptr;
    if (muzzle == nullptr) return;
    const Vec3 from = muzzle->GetTransform().Position();
    if (attack->shootingMethod == WeaponsHelper::ShootingMethod::InstantiateBullet) {
        WeaponsHelper::InstantiateBullet(*this, from, target.point);
        // The hit is logged from the ray at the moment of firing, not when the bullet object
        // arrives. The return keeps the same shot from also being applied as a ray hit.
        if (ShotLog* log = GetWorld().FindSystem<ShotLog>(); log != nullptr && isHit && target.object != nullptr)
            log->AddHit(target.object->Name(), -1, static_cast<float>(attack->weapon_damage), true);
        return;
    }
    // A trail is drawn for misses too; only a real hit goes on to the surface and damage handling.
    if (const SceneObject* trail = attack->bulletTrail.Get()) WeaponsHelper::CreateTrail(from, target.point, trail);
    if (isHit) WeaponsHelper::CheckBulletRaycast(target, *this);
}

// ======== Fire modes and attacks ========

void WeaponController::ChangeAttack() {
    const ::Controller* carrier = Controller.Get();
    InventoryManager* inventory = WeaponManager.Get();
    // For the local player a reload, a pickup tooltip or a pause blocks the change; a multiplayer
    // weapon follows regardless.
    if (!isMultiplayerWeapon &&
        (isReloadEnabled || (inventory != nullptr && inventory->enablePickUpTooltip) || Paused(carrier)))
        return;
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr || Attacks.empty()) return;
    const bool bothModes =
        attack->BulletsSettings.size() >= 2 && attack->BulletsSettings[0].Active && attack->BulletsSettings[1].Active;
    // Modes come before attacks. With a two-mode bullet attack followed by a grenade launcher, the
    // presses give mode 0, mode 1, launcher, then mode 0 again.
    if (attack->AttackType == TypeOfAttack::Bullets && bothModes && attack->currentBulletType == 0) {
        attack->currentBulletType = 1;
        ChangeBulletType();
        // The automatic mode's attack clip; the crosshair stays the attack's.
        if (inventory != nullptr && carrier != nullptr) inventory->SetWeaponAnimations(true, carrier->TypeOfCamera);
        return;
    }
    // The index wraps around, so a weapon with a single attack returns to itself, which is how its
    // mode 1 gets back to mode 0.
    currentAttack = (currentAttack + 1) % static_cast<int>(Attacks.size());
    attack = CurrentAttack();
    const bool nextBothModes =
        attack->BulletsSettings.size() >= 2 && attack->BulletsSettings[0].Active && attack->BulletsSettings[1].Active;
    if (attack->AttackType == TypeOfAttack::Bullets && nextBothModes) {
        // The attack was left in mode 1 when it was last cycled through, so it is set back;
        // otherwise its first mode would be skipped on every later round.
        if (attack->currentBulletType == 1) attack->currentBulletType = 0;
        ChangeBulletType();
    }
    // Needed for attacks without two modes, which do not pass through ChangeBulletType and would
    // keep the previous attack's scatter.
    UpdateScatter();
    // The crosshair and the attack clips follow the new attack.
    if (inventory != nullptr && carrier != nullptr) {
        inventory->SetCrosshair();
        inventory->SetWeaponAnimations(true, carrier->TypeOfCamera);
    }
}

void WeaponController::ChangeBulletType() {
    // Copies the chosen mode's values over the attack's own fields, which the shooting code reads.
    // Values written to those fields directly are lost at the next change of mode.
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    // A negative mode turns into a huge unsigned number here, so the one comparison below catches
    // both ends of the range.
    const auto mode = static_cast<std::size_t>(attack->currentBulletType);
    if (mode >= attack->BulletsSettings.size()) {
        Log::Error(kSource,
                   "<color=red>Missing fire mode</color> [" + std::to_string(mode) + "] of [" + Owner().Name() + "]");
        return;
    }
    const WeaponsHelper::BulletsSettings& settings = attack->BulletsSettings[mode];
    attack->weapon_damage = settings.weapon_damage;
    attack->RateOfAttack = settings.RateOfShoot;
    attack->bulletsScatterX = settings.bulletsScatterX;
    attack->bulletsScatterY = settings.bulletsScatterY;
    attack->attackImage = settings.attackImage;
    UpdateScatter();
}

void WeaponController::SpawnShell() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    const SceneObject* shellPoint = attack->ShellPoint.Get();
    const SceneObject* shell = attack->Shell.Get();
    // Both the template and the ejection point are needed; an attack lacking either simply throws
    // no shell.
    if (shell == nullptr || shellPoint == nullptr) return;
    World& world = GetWorld();
    // Oriented by the ejection point's own (local) rotation, as the shells were always thrown.
    SceneObject* s = world.GetSystem<EffectPool>().Spawn(*shell, shellPoint->GetTransform().Position(),
                                                         shellPoint->GetTransform().LocalRotation());
    if (s == nullptr) return;
    if (const int characterLayer = world.GetLayers().NameToLayer("Character"); characterLayer >= 0)
        s->SetLayerRecursively(characterLayer);
    ShellControll* control = s->GetComponent<ShellControll>();
    // An instance from the pool may already carry the component from an earlier use, so it is
    // added only when absent. The ejection point is set every time, since the last use may have
    // been another weapon's.
    if (control == nullptr) control = s->AddComponent<ShellControll>();
    control->ShellPoint = attack->ShellPoint;
    control->ReturnToPool();
}

void WeaponController::PlayNoAmmoSound() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    // Melee has no magazine to click, and a reload already has the hands busy. Attack marks the
    // click as played even when this stays silent, so it is not tried again until the button is
    // released.
    if (attack == nullptr || attack->AttackType == TypeOfAttack::Melee || isReloadEnabled) return;
    const ::Controller* carrier = Controller.Get();
    const CameraController* rig = carrier != nullptr ? carrier->CameraController.Get() : nullptr;
    if (rig != nullptr && rig->cameraPause) return;
    if (attack->NoAmmoShotAudio == nullptr) return;
    if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->PlayOneShot(attack->NoAmmoShotAudio);
}

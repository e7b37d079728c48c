// Strikes and flame. Neither computes damage: each switches on the attack's damage volume, and the body
// colliders it touches hurt their owner (once per strike; per second of contact for flame).

#include <algorithm>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "weapons/EffectPool.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

constexpr std::string_view kSource = "Weapon";
constexpr float kFullBodyStrikeShare = 1.7f;  // a whole-body strike ends after 1/1.7 of its clip

// Gives null for an index outside the list, including the -1 that GetRandomIndex returns for an
// empty one. A non-null result can still point at an empty list entry, which is why callers test
// both the pointer and the clip behind it. The pointer leads into the vector, so it holds only
// while the list is unchanged.
const WeaponsHelper::Clip* ClipAt(const std::vector<WeaponsHelper::Clip>& clips, int index) {
    if (index < 0 || index >= static_cast<int>(clips.size())) return nullptr;
    return &clips[static_cast<std::size_t>(index)];
}

}  // namespace

// Starts one strike. A local weapon checks its rate, draws the clips and opens the damage volume;
// a multiplayer weapon only plays the animation, using whatever animationIndex and
// crouchAnimationIndex already hold.
void WeaponController::MeleeAttack() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    ::Controller* carrier = Controller.Get();
    if (attack == nullptr || carrier == nullptr) return;
    const bool local = !isMultiplayerWeapon;
    // The timer must have passed the rate, not just reached it: at a rate of 0.5, a timer of
    // exactly 0.5 still refuses. Each accepted local strike sets the timer back to zero further
    // down.
    if (local && rateOfAttackTimer <= attack->RateOfAttack) return;
    AnimationStateMachine* anim = carrier->anim.Get();
    Random& random = GetWorld().Rand();
    const CharacterHelper::CameraType view = carrier->TypeOfCamera;
    // The whole body strikes only in third person while animation layer 2 has almost no weight
    // (below 0.1). A carrier without a state machine counts as such too.
    const bool fullBody =
        view == CharacterHelper::CameraType::ThirdPerson && (anim == nullptr || anim->GetLayerWeight(2) < 0.1f);

    // The strike's clips: never the same one twice in a row where the list has more.
    if (local) {
        if (fullBody) {
            // Standing and crouching clips are both drawn, each against its own last index,
            // because both overrides are filled below and the stance is read only afterwards.
            animationIndex = WeaponsHelper::GetRandomIndex(attack->tpAttacks, lastAttackAnimationIndex, random);
            crouchAnimationIndex =
                WeaponsHelper::GetRandomIndex(attack->tpCrouchAttacks, lastCrouchAttackAnimationIndex, random);
        } else {
            const auto& clips =
                view == CharacterHelper::CameraType::FirstPerson ? attack->fpAttacks : attack->tdAttacks;
            // This uses the same last index as the standing third-person list, so after a change
            // of view the repeat check compares positions in two different lists.
            animationIndex = WeaponsHelper::GetRandomIndex(clips, lastAttackAnimationIndex, random);
        }
    }

    // Overrides and the strike's length. A strike without its clip lasts the attack's rate.
    const WeaponsHelper::Clip* inUse = nullptr;
    if (fullBody) {
        const WeaponsHelper::Clip* standing = ClipAt(attack->tpAttacks, animationIndex);
        const WeaponsHelper::Clip* crouching = ClipAt(attack->tpCrouchAttacks, crouchAnimationIndex);
        if (standing != nullptr && *standing != nullptr) carrier->ClipOverrides.Set("_FullbodyMeleeAttack", *standing);
        if (crouching != nullptr && *crouching != nullptr)
            carrier->ClipOverrides.Set("_FullbodyCrouchMeleeAttack", *crouching);
        inUse = carrier->isCrouch ? crouching : standing;
        // A clip of 1.7 s gives a limit of 1 s. The other branch uses the clip's full length.
        rateOfAttackLimit =
            inUse != nullptr && *inUse != nullptr ? (*inUse)->Length() / kFullBodyStrikeShare : attack->RateOfAttack;
    } else {
        const auto& clips = view == CharacterHelper::CameraType::FirstPerson ? attack->fpAttacks : attack->tdAttacks;
        inUse = ClipAt(clips, animationIndex);
        if (inUse != nullptr && *inUse != nullptr) carrier->ClipOverrides.Set("_WeaponAttack", *inUse);
        rateOfAttackLimit = inUse != nullptr && *inUse != nullptr ? (*inUse)->Length() : attack->RateOfAttack;
    }
    // The overrides have to be applied before the cross-fades below start the strike, or it would
    // begin with the earlier clips.
    if (carrier->newController != nullptr) carrier->ClipOverrides.ApplyTo(*carrier->newController);

    if (anim != nullptr) {
        if (view == CharacterHelper::CameraType::FirstPerson) anim->CrossFade("Attack", 0.0f, 1);
        if (fullBody) {
            const AnimationStateInfo base = anim->CurrentState(0);
            // Idle is tested first, so an idle base state blends over 0.02 even with "Move" set.
            // Otherwise a moving carrier gets 0.3 and the rest switch at once.
            const float blend = base.IsName("Main Idle") || base.IsName("Crouch_Idle") ? 0.02f
                                : anim->GetBool("Move")                                ? 0.3f
                                                                                       : 0.0f;
            anim->CrossFade(carrier->isCrouch ? "Crouch Melee" : "Melee", blend, 0);
        }
        anim->SetBool("Attack", true);
    }
    // A multiplayer weapon stops here, so its strike never switches on the damage volume or
    // touches the timers.
    if (!local) return;

    uiButtonAttack = false;
    const platform::AnimationClip* clip = inUse != nullptr ? inUse->get() : nullptr;
    // A clip with the collider event leaves the volume alone here. Without that event, or without
    // a clip at all, the volume opens at once and stays on until MeleeAttackOff.
    if (BoxCollider* volume = attack->AttackCollider.Get();
        volume != nullptr && !WeaponsHelper::HasAnimationCollidersEvent(clip))
        volume->SetEnabled(true);
    rateOfAttackTimer = 0.0f;
    activateMeleeTimer = true;
}

// Ends a strike. Each part is checked separately, so the timer flag is cleared even with no attack
// or carrier. The volume closed is that of the attack current at the time of the call, so call
// this before switching attacks.
void WeaponController::MeleeAttackOff() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack != nullptr)
        if (BoxCollider* volume = attack->AttackCollider.Get()) volume->SetEnabled(false);
    activateMeleeTimer = false;
    const ::Controller* carrier = Controller.Get();
    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr) {
        anim->SetBool("Attack", false);
        anim->SetBool("Pause", false);
    }
}

// Runs one frame of flame and is meant to be called every frame while the burst lasts, since
// ammunition and effects advance per call. FireAttackOff ends the burst.
void WeaponController::FireAttack() {
    if (isReloadEnabled) return;
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    const ::Controller* carrier = Controller.Get();
    AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
    if (anim != nullptr) anim->SetBool("Attack", true);

    // The burst's first frame starts the looped sound (without a sound every frame counts as the first).
    if (!attackAudioPlay) {
        // attackAudioPlay marks a burst in progress. The end or cancelling of a reload clears it
        // as well, so the next call fades in and starts the sound again.
        if (anim != nullptr) anim->CrossFade("Attack", 0.0f, 1, dt, 10.0f);
        SoundSource* audio = Owner().GetComponent<SoundSource>();
        if (attack->AttackAudio != nullptr) {
            if (audio != nullptr) {
                audio->loop = true;
                audio->clip = attack->AttackAudio;
                audio->Play();
            }
            // Set even when the owner has no SoundSource; otherwise the cross-fade above would
            // restart every frame.
            attackAudioPlay = true;
        } else {
            Log::Warning(kSource, "<color=yellow>Missing component</color> [AttackAudio].");
        }
    }

    const SceneObject* spawn = attack->AttackSpawnPoint.Get();
    if (spawn != nullptr && !attack->attackEffects.empty()) {
        // Ammunition is burnt by time, one unit per second: 0.016 goes in a frame of 0.016 s
        // whatever the number of effects. The clamp keeps the last frame from going below zero.
        attack->curAmmo = std::max(0.0f, attack->curAmmo - dt);
        EffectPool& pool = world.GetSystem<EffectPool>();
        const Transform& at = spawn->GetTransform();
        for (const auto& effect : attack->attackEffects)
            if (const SceneObject* particles = effect.Get()) pool.Spawn(*particles, at.Position(), at.Rotation());
    } else {
        Log::Error(kSource,
                   "<color=red>Missing components</color>: [AttackSpawnPoint] and/or [Fire_prefab]. Add it, "
                   "otherwise the flamethrower won't attack.");
    }

    if (BoxCollider* volume = attack->AttackCollider.Get())
        volume->SetEnabled(true);
    else
        Log::Error(kSource,
                   "<color=red>Missing components</color>: [FireCollider]. Add it, otherwise the "
                   "flamethrower won't attack.");
}

void WeaponController::FireAttackOff() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    // The sound is stopped only if a burst started it, because PlayReloadAudio uses the same
    // SoundSource.
    if (attack->AttackAudio != nullptr && attackAudioPlay) {
        attackAudioPlay = false;
        if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->Stop();
    }
    if (BoxCollider* volume = attack->AttackCollider.Get()) volume->SetEnabled(false);
}

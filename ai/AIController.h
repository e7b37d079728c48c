#pragma once
// An AI soldier: its settings and state. The work is split by topic: AIController.cpp (creation, set-up,
// the frame order, the calm states: patrol, observing and search, and the movement primitives),
// AIPerception.cpp (sight, hearing, touch, attention and its decay, hits and the corpse routine),
// AIDeath.cpp (damage, health, and leaving the zone at death), AIHelper.cpp (shared sight and point helpers, the body
// after death) and AIBodyColliders.cpp (hit colliders).
//
// Attack behaviour, attack movement and covers, and the coupling of agent and animation fill the methods
// marked "attack" and "motion" below; those not built yet are documented no-ops. Damage and death are in
// AIDeath.cpp.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AIHelper.h"
#include "ai/MovementBehavior.h"
#include "common/Helper.h"
#include "common/MultiplayerHelper.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/UIGraphic.h"

class AIArea;
class AIAttack;
class BodyPartCollider;
class UIManager;

namespace platform {
class AnimationStateMachine;
class AnimationOverrides;
class Collider;
class NavAgent;
}  // namespace platform

class AIController : public platform::Component {
    PLATFORM_COMPONENT(AIController)

    static constexpr std::size_t kVisionHits = 20;

    // ---- Zone, targets and knowledge (run-time) ----
    platform::Handle<AIArea> aiArea;  ///< the soldier's zone; set by the zone
    platform::Handle<AIAttack> aiAttack;
    platform::Handle<UIManager> currentUIManager;
    platform::Handle<Controller> globalTarget;   ///< the character this soldier attacks, dealt by the zone
    platform::Handle<Controller> closestTarget;  ///< a nearer visible character that overrides it for aiming
    AIHelper::OpponentPtr lastOpponentWhoHitThisEnemy;
    AIHelper::OpponentList allPlayersInScene;  ///< the soldier's own record of every character
    AIHelper::OpponentList playersToRemove;    ///< dropped at the next frame update
    AIHelper::OpponentList allPlayersSeenByEnemy, allPlayersHeardByEnemy, allPlayersNearEnemy;
    std::vector<platform::Handle<platform::SceneObject>> pointsToCheckForThisEnemy;  ///< search points held
    platform::Handle<platform::SceneObject> currentPointToMove;  ///< the search or random point walked to
    AIHelper::CoverPoint* currentCoverPoint = nullptr;           ///< the cover point held (owned by its cover)

    // ---- State ----
    AIHelper::EnemyStates currentState = AIHelper::EnemyStates::Waypoints;

    // ---- Perception ----
    AIHelper::OpponentsDetectionType opponentsDetectionType = AIHelper::OpponentsDetectionType::All;
    float visionDetectionTime = 5.0f;         ///< seconds for attention to rise by 1 through sight
    float hearingDetectionTime = 5.0f;        ///< ... through hearing
    float rangeDetectionTime = 5.0f;          ///< ... through nearness
    float distanceToSee = 30.0f;              ///< [Units: m] [Limit: 1 to 100]
    float attackDistancePercent = 50.0f;      ///< attack range as a share of distanceToSee. [Limit: 1 to 100]
    float peripheralHorizontalAngle = 60.0f;  ///< full width of the sight cone. [Units: degrees] [Limit: 1 to 180]
    float centralHorizontalAngle = 30.0f;     ///< full width of its central part. [Units: degrees] [Limit: 1 to 180]
    float heightToSee = 20.0f;                ///< vertical extent of the cone at distanceToSee. [Limit: 1 to 180]
    float detectionDistance = 5.0f;           ///< close-range radius. [Units: m] [Limit: 1 to 100]
    float attentionValue = 0.0f;              ///< 1 or more: search; 2 or more: attack
    float increaseAttentionValueTimer = 0.0f;
    bool canReduceAttentionValue = false;
    bool damageTakenFromPlayer = false;
    std::array<platform::RaycastHit, kVisionHits> visionHits{};
    bool observer = false;        ///< never walks: stands and looks around
    bool UseStates = true;        ///< use the search state; false goes straight from patrol to attack
    bool multiplayerBot = false;  ///< false for every soldier of a single-player level
    MultiplayerHelper::Teams multiplayerTeam = MultiplayerHelper::Teams::Null;
    MultiplayerHelper::CanKillOthers canKillOthers = MultiplayerHelper::CanKillOthers::OnlyOpponents;
    std::string nickname = "Enemy";

    // ---- Movement ----
    AIHelper::NavMeshAgentParameters navMeshAgentParameters;
    float walkForwardSpeed = 2.0f;  ///< agent speeds when root motion is off. [Units: m/s]
    float runForwardSpeed = 3.0f;
    float runBackwardSpeed = 1.0f;
    float runLateralSpeed = 1.0f;
    float currentSpeed = 0.0f;  ///< run-time: the speed GetCurrentSpeed chose
    bool rootMotionMovement = true;
    float SpeedOffset = 1.0f;  ///< [Limit: 0.1 to 2]
    float turnSpeed = 3.0f;
    bool allSidesMovement = false;
    bool runWhileAttacking = true;
    bool useCovers = false;
    bool setNavMeshHeightMoreAccurately = false;
    platform::Handle<MovementBehavior> MovementBehaviour;  ///< the patrol route; may be empty
    int currentWayPointIndex = -1;
    int previousWayPointIndex = -1;
    bool isMovementPause = false, isNextAction = false, agentIsStopped = false, canAttack = false;
    bool adjustAgentPosition = false, playStartLinkAnimation = false;
    bool inAttackZone = false, notSeeTarget = false, targetOutOfSight = true;
    float monitoringTimer = 0.0f;
    platform::Vec3 currentMonitoringDirection{0.0f, 0.0f, 1.0f};
    float timerBehindCover = 0.0f;
    float timeBehindCover = 5.0f;
    float endAttackTimer = 0.0f;
    platform::Handle<platform::SceneObject> directionObject;      ///< eyes and facing; required
    platform::Handle<platform::SceneObject> bodyDirectionObject;  ///< aiming reference on the hips
    platform::Handle<platform::SceneObject> genericAvatarBody;
    platform::Vec2 bodyRotationLimits{30.0f, 30.0f};
    platform::Vec2 currentBodyRotationLimits{0.0f}, desiredBodyRotationAngle{0.0f};
    float bodyRotationSpeed = 1.0f;
    platform::Quat desiredRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float desiredRotationAngle = 0.0f;
    /// Height profile of an off-mesh-link jump as (time, height) keys; created empty.
    std::vector<platform::Vec2> transitionCurve;
    platform::Handle<platform::NavAgent> agent;

    // ---- Attack ----
    /// The soldier's attacks; created with one entry with its defaults. Only entry 0 is used.
    std::vector<AIHelper::EnemyAttack> Attacks{AIHelper::EnemyAttack{}};
    float rateOfAttack = 0.0f;
    platform::RoutineHandle reloadRoutine;
    platform::Handle<platform::SceneObject> weapon;  ///< held in the hands; may be empty
    bool grenadeEffect = false;
    float grenadeEffectTimeout = 0.0f;

    // ---- Health and damage ----
    float health = 100.0f;  ///< [Limit: 1 to 1000]
    float defaultHealth = 100.0f;
    bool oneShotOneKill = false;
    float headMultiplier = 1.0f;
    float bodyMultiplier = 1.0f;
    float handsMultiplier = 1.0f;
    float legsMultiplier = 1.0f;
    /// Bones of a humanoid soldier in a fixed order: 0-1 body (0 the hips), 2 head, 3-6 legs, 7-10 hands.
    std::vector<platform::Handle<platform::SceneObject>> BodyParts =
        std::vector<platform::Handle<platform::SceneObject>>(11);
    std::vector<AIHelper::GenericCollider> genericColliders;
    std::vector<platform::Handle<BodyPartCollider>> allBodyColliders;
    /// Melee attackers already counted (one record per attacker, see Helper::Attacker).
    std::vector<Helper::Attacker> attackers;
    std::vector<Helper::ActorID> opponentsWhoAttackedThisAI;
    platform::Handle<platform::SceneObject> bloodProjector;
    std::vector<std::shared_ptr<const platform::Texture>> BloodHoles{nullptr};
    std::vector<platform::Handle<platform::SceneObject>> additionalHitEffects;
    std::vector<platform::Handle<platform::SceneObject>> bloodMarkersOnBody;
    std::vector<std::shared_ptr<const platform::SoundClip>> damageSounds;
    int playDamageSoundsDelay = 0;  ///< [Limit: 0 to 100]
    float currentDamageSoundsDelay = 0.0f;
    float damageAnimationTimeout = 0.0f;
    float currentDamageAnimationTime = 0.0f;
    int currentDamageAnimationIndex = 0;
    float destroyRagdollTime = 10.0f;
    platform::Handle<platform::SceneObject> ragdoll;  ///< template, for soldiers that are not humanoid
    bool deleteWeaponAfterDeath = false;
    std::vector<platform::Handle<platform::SceneObject>> itemsAppearingAfterDeath;

    // ---- Animation ----
    platform::Handle<platform::AnimationStateMachine> anim;
    std::shared_ptr<const platform::AnimationGraph> AnimatorController;  ///< the base graph
    std::shared_ptr<platform::AnimationOverrides> newController;
    Helper::AnimationClipOverrides ClipOverrides;
    using Clip = std::shared_ptr<const platform::AnimationClip>;
    Clip LeftRotationAnimation, RightRotationAnimation, SpotRun, SpotWalk, IdleAnimation, AttackIdleAnimation,
        CrouchIdleAnimation, WalkAnimation, RunAnimation, GrenadeReaction, DeathAnimation;
    std::vector<Clip> FindAnimations, DamageAnimations;
    std::vector<Clip> AllSidesMovementAnimations = std::vector<Clip>(8);  ///< paired by index with the slots
    std::array<std::string, 8> allSidesMovementOverrideAnimations{
        "_EnemyMoveForward", "_EnemyMoveForwardLeft",  "_EnemyMoveForwardRight",  "_EnemyMoveLeft",
        "_EnemyMoveRight",   "_EnemyMoveBackwardLeft", "_EnemyMoveBackwardRight", "_EnemyMoveBackward"};
    bool isHuman = false;

    // ---- Sound ----
    platform::Handle<platform::SoundSource> FeetAudioSource;
    platform::Handle<platform::SoundSource> audioSource;
    int enemyType = 0;

    // ---- User interface ----
    platform::Handle<platform::SceneObject> statsCanvas;
    float statsCanvasHeight = 0.0f;
    platform::Handle<platform::SceneObject> attentionStatusMainObject, healthBarMainObject;
    platform::Handle<platform::UIImage> yellowImg, redImg, healthBarValue;
    platform::Handle<platform::UIText> nameText;
    platform::Handle<platform::UIRawImage> blipRawImage;
    std::shared_ptr<const platform::Texture> blipMainTexture, blipDeathTexture;
    platform::Color opponentBlipColor{1.0f, 0.0f, 0.0f, 1.0f};
    platform::Color opponentHealthBarColor{1.0f, 0.0f, 0.0f, 1.0f};
    platform::Color teammateBlipColor{0.0f, 1.0f, 0.0f, 1.0f};
    platform::Color teammateHealthBarColor{0.0f, 1.0f, 0.0f, 1.0f};
    bool rotateBlipWithEnemy = true;
    bool opponentForLocalPlayer = false;

    bool parametersAreInitialised = false;

    static void Describe(auto& f) {
        f.Field("opponentsDetectionType", &AIController::opponentsDetectionType)
            .Field("visionDetectionTime", &AIController::visionDetectionTime)
            .AtLeast(0)
            .Field("hearingDetectionTime", &AIController::hearingDetectionTime)
            .AtLeast(0)
            .Field("rangeDetectionTime", &AIController::rangeDetectionTime)
            .AtLeast(0)
            .Field("distanceToSee", &AIController::distanceToSee)
            .Range(1, 100)
            .Field("attackDistancePercent", &AIController::attackDistancePercent)
            .Range(1, 100)
            .Field("peripheralHorizontalAngle", &AIController::peripheralHorizontalAngle)
            .Range(1, 180)
            .Field("centralHorizontalAngle", &AIController::centralHorizontalAngle)
            .Range(0, 180)
            .Field("heightToSee", &AIController::heightToSee)
            .Range(1, 180)
            .Field("detectionDistance", &AIController::detectionDistance)
            .Range(1, 100)
            .Field("observer", &AIController::observer)
            .Field("UseStates", &AIController::UseStates)
            .Field("multiplayerBot", &AIController::multiplayerBot)
            .Field("multiplayerTeam", &AIController::multiplayerTeam)
            .Field("canKillOthers", &AIController::canKillOthers)
            .Field("nickname", &AIController::nickname)
            .Field("navMeshAgentParameters", &AIController::navMeshAgentParameters)
            .Field("walkForwardSpeed", &AIController::walkForwardSpeed)
            .AtLeast(0)
            .Field("runForwardSpeed", &AIController::runForwardSpeed)
            .AtLeast(0)
            .Field("runBackwardSpeed", &AIController::runBackwardSpeed)
            .AtLeast(0)
            .Field("runLateralSpeed", &AIController::runLateralSpeed)
            .AtLeast(0)
            .Field("rootMotionMovement", &AIController::rootMotionMovement)
            .Field("SpeedOffset", &AIController::SpeedOffset)
            .Range(0.1, 2)
            .Field("turnSpeed", &AIController::turnSpeed)
            .AtLeast(0)
            .Field("allSidesMovement", &AIController::allSidesMovement)
            .Field("runWhileAttacking", &AIController::runWhileAttacking)
            .Field("useCovers", &AIController::useCovers)
            .Field("setNavMeshHeightMoreAccurately", &AIController::setNavMeshHeightMoreAccurately)
            .Field("MovementBehaviour", &AIController::MovementBehaviour)
            .Field("timeBehindCover", &AIController::timeBehindCover)
            .AtLeast(0)
            .Field("directionObject", &AIController::directionObject)
            .Field("bodyDirectionObject", &AIController::bodyDirectionObject)
            .Field("genericAvatarBody", &AIController::genericAvatarBody)
            .Field("bodyRotationLimits", &AIController::bodyRotationLimits)
            .Field("bodyRotationSpeed", &AIController::bodyRotationSpeed)
            .AtLeast(0)
            .Field("transitionCurve", &AIController::transitionCurve)
            .Field("Attacks", &AIController::Attacks)
            .Field("weapon", &AIController::weapon)
            .Field("health", &AIController::health)
            .Range(1, 1000)
            .Field("oneShotOneKill", &AIController::oneShotOneKill)
            .Field("headMultiplier", &AIController::headMultiplier)
            .AtLeast(0)
            .Field("bodyMultiplier", &AIController::bodyMultiplier)
            .AtLeast(0)
            .Field("handsMultiplier", &AIController::handsMultiplier)
            .AtLeast(0)
            .Field("legsMultiplier", &AIController::legsMultiplier)
            .AtLeast(0)
            .Field("BodyParts", &AIController::BodyParts)
            .Field("genericColliders", &AIController::genericColliders)
            .Field("bloodProjector", &AIController::bloodProjector)
            .Field("BloodHoles", &AIController::BloodHoles)
            .Field("additionalHitEffects", &AIController::additionalHitEffects)
            .Field("damageSounds", &AIController::damageSounds)
            .Field("playDamageSoundsDelay", &AIController::playDamageSoundsDelay)
            .Range(0, 100)
            .Field("damageAnimationTimeout", &AIController::damageAnimationTimeout)
            .AtLeast(0)
            .Field("destroyRagdollTime", &AIController::destroyRagdollTime)
            .AtLeast(0)
            .Field("ragdoll", &AIController::ragdoll)
            .Field("deleteWeaponAfterDeath", &AIController::deleteWeaponAfterDeath)
            .Field("itemsAppearingAfterDeath", &AIController::itemsAppearingAfterDeath)
            .Field("AnimatorController", &AIController::AnimatorController)
            .Field("LeftRotationAnimation", &AIController::LeftRotationAnimation)
            .Field("RightRotationAnimation", &AIController::RightRotationAnimation)
            .Field("SpotRun", &AIController::SpotRun)
            .Field("SpotWalk", &AIController::SpotWalk)
            .Field("IdleAnimation", &AIController::IdleAnimation)
            .Field("AttackIdleAnimation", &AIController::AttackIdleAnimation)
            .Field("CrouchIdleAnimation", &AIController::CrouchIdleAnimation)
            .Field("WalkAnimation", &AIController::WalkAnimation)
            .Field("RunAnimation", &AIController::RunAnimation)
            .Field("GrenadeReaction", &AIController::GrenadeReaction)
            .Field("DeathAnimation", &AIController::DeathAnimation)
            .Field("FindAnimations", &AIController::FindAnimations)
            .Field("DamageAnimations", &AIController::DamageAnimations)
            .Field("AllSidesMovementAnimations", &AIController::AllSidesMovementAnimations)
            .Field("FeetAudioSource", &AIController::FeetAudioSource)
            .Field("enemyType", &AIController::enemyType)
            .Field("statsCanvas", &AIController::statsCanvas)
            .Field("attentionStatusMainObject", &AIController::attentionStatusMainObject)
            .Field("healthBarMainObject", &AIController::healthBarMainObject)
            .Field("yellowImg", &AIController::yellowImg)
            .Field("redImg", &AIController::redImg)
            .Field("healthBarValue", &AIController::healthBarValue)
            .Field("nameText", &AIController::nameText)
            .Field("blipMainTexture", &AIController::blipMainTexture)
            .Field("blipDeathTexture", &AIController::blipDeathTexture)
            .Field("opponentBlipColor", &AIController::opponentBlipColor)
            .Field("opponentHealthBarColor", &AIController::opponentHealthBarColor)
            .Field("teammateBlipColor", &AIController::teammateBlipColor)
            .Field("teammateHealthBarColor", &AIController::teammateHealthBarColor)
            .Field("rotateBlipWithEnemy", &AIController::rotateBlipWithEnemy)
            .Method("PlayStepSound", &AIController::PlayStepSound)
            .Method("PlayAttackSound", &AIController::PlayAttackSound);
    }

    // ---- Lifecycle ----
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    /// After the animation pass: who places the body (the agent, or the animation in the states that move
    /// the soldier by their clips), the start of an off-mesh link jump, ground snapping and the agent's speed.
    void OnRootMotion() override;
    /// Set-up before the first frame: clips, layers, body colliders, the starting state.
    void InitializeParameters();

    // ---- Movement primitives (also called by the zone) ----
    void StartMovement(bool coversMovement);
    void StopMovement();
    void SetDest(const platform::Vec3& position);
    /// Takes the nearest held search point as the one to walk to.
    void SetNewPointToCheck();
    /// Stops the timed routines of the calm states (pauses and search waits).
    void StopStateRoutines();

    // ---- States ----
    void WayPointsMovement();
    void ChoiceNextAction();
    void CalculationNextPointIndex(Helper::NextPointAction action);
    void ObserverBehavior();
    void WarningState();
    void CalculateNextWarningAction();
    void GetFindAnimation();
    void AttackState();
    void EndGrenadeEffect();
    void EndAttackIndependentOpponent();
    /// The route's waypoints, or null for a soldier without a route (or one of no points).
    const std::vector<AIHelper::CheckPoint>* Route() const;
    /// The object of the current waypoint, or null.
    platform::SceneObject* CurrentWaypoint() const;

    // ---- Perception ----
    /// Adds the soldier's own record of a character. The per-frame sense lists get room for every known
    /// character here, so perceiving one later never allocates.
    void AddOpponentRecord(AIHelper::OpponentPtr record);
    void ScanningProcess();
    void ClearEmptyPlayers();
    void ManageValuesWhenGetDamage(const AIHelper::OpponentPtr& opponent);
    void CalculateAttentionValueBasedOnVisiblePlayers();
    void CalculateAttentionValueBasedOnAudiblePlayers();
    void CalculateAttentionValueBasedOnNearPlayers();
    void CharacterDetection(float time, const AIHelper::OpponentList& activePlayers, std::string_view type);
    void IncreaseAttentionValue(float time, const AIHelper::OpponentList& activePlayers, std::string_view type);
    void CalculateAttentionValueBasedOnDamageTaken(Controller& player);
    /// The corpse routine: tried once per frame until a comrade notices this dead soldier.
    platform::Routine SomeoneSeeCorps();
    /// Attention decay and the observer's timer (the frame update's timers step).
    void UpdateAttentionTimers(float deltaTime);
    /// A character hidden from patrolling and searching eyes (in a stealth zone).
    static bool TargetHidden(const Controller& character);
    /// The eye sight tests start from.
    platform::Transform& Eye() const;

    /// A physics step's report of another collider inside the soldier's hearing trigger (its first body-part
    /// collider): the smoke and hearing steps of perception.
    void OnHearingTriggerStay(platform::Collider& other);
    /// A collider left the soldier's hearing trigger: the end-of-hearing step.
    void OnHearingTriggerExit(platform::Collider& other);

    // ---- Attack, attack movement, damage, motion ----
    /// Firing in Attack: the rate of attack, the body-twist and sight gates, the ammunition and the reload.
    void AttackBehaviour();
    /// The magazine refills at once after its second; the upper body shows the reload for 0.5 s.
    void Reload();
    platform::Routine ReloadTimeout();
    /// Animation event: the attack's sound on the held weapon (or the soldier's own source).
    void PlayAttackSound();
    /// Moving in Attack: closing in and holding ground, or running to the zone's cover point and the cover
    /// cycle there.
    void AttackMovement();
    /// At the cover point: hidden 5 s first, then firing 7-9 s and hidden 3-4 s in turn.
    void CoverBehaviour();
    /// Fighting without cover: closing in until the target is in range and in view, then holding ground
    /// facing it, or strafing between random points on the soldier's side of it.
    void RandomMovementOnMap();
    void MoveToPlayer();
    void SetRandomPoint();
    /// Strafing on (the body keeps facing the target while the agent walks) or off.
    void AllSidesMovement(bool enable);
    /// Turns the soldier toward its aiming target by turnSpeed.
    void RotateToTarget();
    /// The character the soldier aims at: the closest one unless its attack is a flame or melee.
    Controller* AimTarget() const;
    /// [Units: m] distanceToSee x attackDistancePercent / 100.
    float AttackRange() const;
    /// The body-twist angles toward the aim point and their limits; a target beyond them keeps the soldier
    /// from firing (targetOutOfSight); the spine (or the generic body bone) is turned by the clamped angles.
    void UpdateBodyAiming();
    /// Damage from a bullet, an explosion or a burning zone. attackType is "bullet", "headshot", "explosion"
    /// or "fire"; attackerActorNumber names the attacker when known.
    void Damage(float damage, std::string_view attackType, const std::optional<Helper::ActorID>& attackerActorNumber);
    /// The common damage path: the hit sound, the loss of health, the death check, and the attacker's hit
    /// remembered for attention. Hits on a dead soldier are ignored.
    void TakingDamage(float damage, std::string_view attackType, bool syncInMultiplayer,
                      const std::optional<Helper::ActorID>& attackerActorNumber);
    /// Damage from a melee or flame volume touching one of the soldier's body-part colliders; attacker is the
    /// volume's root object, attackType "melee" or "fire". A character's melee weapon deals its damage, its
    /// flame its damage per second, bare hands the punch damage; another soldier deals its attack's damage.
    void TakingDamageFromBodyColliders(platform::SceneObject* attacker, std::string_view attackType);
    /// The hit reaction: one of DamageAnimations, at most once per damageAnimationTimeout.
    void PlayDamageAnimation();
    /// Death when health is gone, and the minimap blip of a dead soldier.
    void ControlHealth(std::string_view attackType, const std::optional<Helper::ActorID>& attackerActorNumber);

    /// The soldier dies: in a multiplayer match it stops and stays listed; otherwise it leaves its zone,
    /// giving back its search points, its cover point and its places in the characters' attacker lists (in
    /// a zone whose soldiers communicate its comrades may then find the body), and its body is handled
    /// (weapon dropped, ragdoll or death clip). attackType and killer name the fatal hit.
    void Death(std::string_view attackType, const std::optional<Helper::ActorID>& killer);

    /// Animation event at each footfall: the step sound of the surface underfoot on the feet's source.
    void PlayStepSound(float volume);
    /// One off-mesh link crossed in a second: the body slides from where it stands to the link's end, raised
    /// by transitionCurve; then the agent goes on and the landing plays.
    platform::Routine NavMeshLinkMovement();
    /// The height of transitionCurve's keys at t (flat tangents; 0 without keys).
    static float TransitionHeight(const std::vector<platform::Vec2>& curve, float t);

    /// Debug-overlay and trace text of the state.
    std::string_view StateName() const;

private:
    platform::Routine MovePause();
    platform::Routine PlayFindAnimationTimeout();
    /// The zone, logging once when the soldier has none.
    AIArea* Zone();
    void SetupClips();
    bool IsMelee() const;
    float DefaultUpperBodyWeight() const;

    bool loggedNoZone_ = false;
    bool loggedNoAttacks_ = false;
    platform::RoutineHandle movePause_;
    platform::RoutineHandle findTimeout_;
};

void RegisterAITypes();

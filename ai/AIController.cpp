// The soldier's creation, set-up, frame order, movement primitives and calm states (patrol, observing,
// search).

#include "ai/AIController.h"

#include <algorithm>

#include "ai/AIArea.h"
#include "ai/AIAttack.h"
#include "ai/Cover.h"
#include "ai/MovementBehavior.h"
#include "character/Controller.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "ui/UIManager.h"

using namespace platform;
using AIHelper::EnemyStates;

namespace {

// Drives one AI soldier through its frame. Creation fetches or adds the components and gives the
// soldier its own set of clip overrides; start-up then derives settings from the first attack and
// picks the opening state from the zone. Each update steers the agent and animator, refreshes the
// bars, and only then runs perception and the current state. States move the soldier through a few
// shared primitives: SetDest picks the target, while StartMovement and StopMovement record the
// wish in agentIsStopped, which the next update passes to the agent. Patrol waits and search
// pauses are routines that resume movement when they finish.
const std::string kSource = "Enemy";

// MovePause asks this before it sends the soldier back to its route. A searched point is
// deactivated before it is dropped, so a live handle alone does not mean there is still something
// to walk to.
bool HasActivePoint(const AIController& ai) {
    const SceneObject* p = ai.currentPointToMove.Get();
    return p != nullptr && p->ActiveSelf();
}

}  // namespace

void RegisterAITypes() {
    platform::TypeOf<AIController>();
    platform::TypeOf<AIAttack>();
    platform::TypeOf<AIArea>();
    platform::TypeOf<Cover>();
    platform::TypeOf<MovementBehavior>();
}

// The state's integer value is used directly as the index, so the names must stand in enumerator
// order with one entry for each state.
std::string_view AIController::StateName() const {
    return EnumNames<EnemyStates>::names[static_cast<int>(currentState)];
}

// ---- Creation and set-up ----

void AIController::OnCreate() {
    NavAgent* navAgent = Owner().GetOrAddComponent<NavAgent>();
    agent = Handle<NavAgent>(navAgent);
    if (navAgent != nullptr) {
        navAgent->radius = navMeshAgentParameters.radius;
        navAgent->height = navMeshAgentParameters.height;
        navAgent->agentTypeId = navMeshAgentParameters.agentType;
        // Without braking and with a stopping distance of zero, the agent does not decide arrival.
        // The distance tests do: 2 units in WayPointsMovement, 3 units in WarningState.
        navAgent->autoBraking = false;
        navAgent->stoppingDistance = 0.0f;
    }
    // Taken at creation as the full-health value; OnUpdate divides by it to fill the health bar.
    defaultHealth = health;
    if (AIAttack* attacker = Owner().GetOrAddComponent<AIAttack>()) {
        // The link runs both ways: the attack component gets a handle to this controller, and the
        // controller keeps one to it.
        attacker->aiController = HandleOf<AIController>();
        aiAttack = attacker->HandleOf<AIAttack>();
    }

    AnimationStateMachine* machine = Owner().GetComponent<AnimationStateMachine>();
    anim = Handle<AnimationStateMachine>(machine);
    if (machine != nullptr) {
        // A template that names its graph on the machine alone plays that graph.
        if (!AnimatorController) AnimatorController = machine->graph;
        if (AnimatorController) {
            machine->SetGraph(AnimatorController);
            // The soldier's clips replace slots in its own copy of the graph, never in the shared asset.
            newController = std::make_shared<AnimationOverrides>(AnimatorController);
            machine->SetOverrides(newController);
            // This table is the working copy of the clip slots. It starts from what the graph
            // already plays, and edits to it reach the animator only through ApplyTo.
            ClipOverrides = Helper::AnimationClipOverrides(newController->SlotCount());
            ClipOverrides.Fill(*newController);
        }
    }

    // Only items standing at the scene root are hidden here; an item parented to something else
    // keeps its active state.
    for (const auto& item : itemsAppearingAfterDeath)
        if (SceneObject* o = item.Get(); o != nullptr && o->IsSceneRoot()) o->SetActive(false);
}

// The first attack alone decides. A soldier with no attacks counts as not melee.
bool AIController::IsMelee() const { return !Attacks.empty() && Attacks[0].AttackType == AIHelper::AttackTypes::Melee; }

// Layer 1 carries the upper body. Only humans with a non-melee first attack use it, so isHuman
// must be set before this is called; both the set-up and the end of a grenade effect take the
// weight from here.
float AIController::DefaultUpperBodyWeight() const { return isHuman && !IsMelee() ? 1.0f : 0.0f; }

// Copies the configured clips into the named slots. An empty clip is skipped, so the slot keeps
// the clip the graph came with, and without a graph nothing happens at all.
void AIController::SetupClips() {
    if (!newController) return;
    auto set = [&](std::string_view slot, const Clip& clip) {
        if (clip) ClipOverrides.Set(slot, clip);
    };
    set("_EnemyWalk", WalkAnimation);
    set("_EnemyIdle", IdleAnimation);
    set("_SpotRun", SpotRun);
    set("_SpotWalk", SpotWalk);
    set("_EnemyAttackIdle", AttackIdleAnimation ? AttackIdleAnimation : IdleAnimation);
    set("_LeftRotation", LeftRotationAnimation);
    set("_RightRotation", RightRotationAnimation);
    set("_EnemyCrouchIdle", CrouchIdleAnimation);
    set("_EnemyRun", RunAnimation);
    set("_EnemyDeath", DeathAnimation);
    set("_EnemyGrenadeReaction", GrenadeReaction);
    if (!Attacks.empty()) {
        const AIHelper::EnemyAttack& attack = Attacks[0];
        set("_EnemyHandsIdle", attack.HandsIdleAnimation);
        set("_EnemyHandsAttack", attack.HandsAttackAnimation);
        set("_EnemyHandsReload", attack.HandsReloadAnimation);
        // Only one strike fits the slot, so the first non-empty clip of the list is taken and the
        // rest are ignored here.
        for (const Clip& strike : attack.MeleeAttackAnimations) {
            if (!strike) continue;
            set("_EnemyAttack", strike);
            break;
        }
    }
    // Slot names and clips are paired by index, and the loop ends with the shorter list: 8 names
    // and 6 clips fill the first 6 slots.
    for (std::size_t i = 0; i < allSidesMovementOverrideAnimations.size() && i < AllSidesMovementAnimations.size(); ++i)
        set(allSidesMovementOverrideAnimations[i], AllSidesMovementAnimations[i]);
    ClipOverrides.ApplyTo(*newController);
}

// OnUpdate calls this each frame, so the flag keeps a soldier without a zone from repeating the
// warning. The result may be null and callers have to check it.
AIArea* AIController::Zone() {
    AIArea* zone = aiArea.Get();
    if (zone == nullptr && !loggedNoZone_) {
        loggedNoZone_ = true;
        Log::Warning(kSource, "<color=yellow>No AI zone</color> under [" + Owner().Name() +
                                  "]: it stands idle. Place it on an AIArea's navigation mesh.");
    }
    return zone;
}

void AIController::OnStart() {
    InitializeParameters();
    parametersAreInitialised = true;
}

// The order matters: isHuman is read first because the layer weight, the stats canvas, the
// colliders and the hips lookup depend on it. The zone comes last, so a soldier without one is
// still fully set up but stays halted.
void AIController::InitializeParameters() {
    AnimationStateMachine* machine = anim.Get();
    isHuman = machine != nullptr && machine->IsHuman();
    if (NavAgent* navAgent = agent.Get()) {
        // Links are crossed by the soldier's own motion, not by the agent.
        navAgent->autoTraverseOffMeshLink = false;
        navAgent->angularSpeed = 120.0f;
    }
    Owner().SetName(Helper::CorrectName(Owner().Name()));
    audioSource = Handle<SoundSource>(Owner().GetComponent<SoundSource>());
    currentDamageSoundsDelay = static_cast<float>(playDamageSoundsDelay);

    SetupClips();
    if (machine != nullptr && machine->LayerCount() > 1) machine->SetLayerWeight(1, DefaultUpperBodyWeight());
    if (SceneObject* held = weapon.Get()) held->GetOrAddComponent<SoundSource>();

    if (Attacks.empty()) {
        if (!loggedNoAttacks_) {
            loggedNoAttacks_ = true;
            Log::Error(kSource, "<color=red>Missing attack</color> [Attacks] on [" + Owner().Name() +
                                    "]: the soldier never attacks.");
        }
    } else {
        // Held by reference because the reload flag and the ammunition are written back into the
        // soldier's own attack.
        AIHelper::EnemyAttack& attack = Attacks[0];
        if (attack.AttackType == AIHelper::AttackTypes::Melee) {
            attack.UseReload = false;
            if (machine != nullptr) machine->SetBool("Melee", true);
        }
        // Melee and fire attackers do not use cover, whatever was configured.
        if (attack.AttackType == AIHelper::AttackTypes::Melee || attack.AttackType == AIHelper::AttackTypes::Fire)
            useCovers = false;
        attack.CurrentAmmo = attack.InventoryAmmo;
        rateOfAttack = attack.RateOfAttack;
    }
    // For these two detection types the configured distance percentage and height are overwritten
    // with fixed values.
    if (opponentsDetectionType == AIHelper::OpponentsDetectionType::Hearing ||
        opponentsDetectionType == AIHelper::OpponentsDetectionType::CloseRange) {
        attackDistancePercent = 100.0f;
        heightToSee = 20.0f;
    }

    // The full distance between canvas and head is kept, and OnUpdate then places the canvas
    // straight above the head by that amount. A canvas 0.3 to the side and 0.4 up therefore ends
    // up 0.5 above the head.
    Transform* head = machine != nullptr ? machine->GetBone(HumanBone::Head) : nullptr;
    if (SceneObject* canvas = statsCanvas.Get(); canvas != nullptr && isHuman && head != nullptr)
        statsCanvasHeight = Distance(canvas->GetTransform().Position(), head->Position());
    if (SceneObject* o = attentionStatusMainObject.Get()) o->SetActive(UseStates);
    if (SceneObject* o = healthBarMainObject.Get()) o->SetActive(true);
    if (UIText* t = nameText.Get()) t->Owner().SetActive(true);

    Helper::ChangeLayersRecursively(GetTransform(), "Enemy");
    if (isHuman)
        Helper::ManageBodyColliders(BodyParts, *this);
    else
        Helper::ManageBodyColliders(genericColliders, *this);

    // An object assigned beforehand is kept. Otherwise one is made at the hips bone, or at
    // genericAvatarBody when there is no such bone, and it starts with the rotation of
    // directionObject so that body and look direction agree at first.
    if (!bodyDirectionObject) {
        Transform* hips = isHuman && machine != nullptr ? machine->GetBone(HumanBone::Hips) : nullptr;
        if (hips == nullptr)
            if (SceneObject* body = genericAvatarBody.Get()) hips = &body->GetTransform();
        if (hips != nullptr) {
            SceneObject* object = GetWorld().CreateObject("body direction object", hips);
            if (object != nullptr) {
                const SceneObject* eyes = directionObject.Get();
                object->GetTransform().SetPositionAndRotation(
                    hips->Position(), eyes != nullptr ? eyes->GetTransform().Rotation() : GetTransform().Rotation());
                bodyDirectionObject = object->GetHandle();
            }
        }
    }
    if (!directionObject) {
        Log::Error(kSource, "<color=red>Missing component</color> [directionObject] on [" + Owner().Name() +
                                "]: the soldier looks from its own origin.");
    }

    if (IsMelee()) allSidesMovement = false;
    // The health bar colour, the blip and opponentForLocalPlayer are set only when the world has a
    // UIManager. A blip that already exists is not created again.
    if (UIManager* ui = GetWorld().FindFirst<UIManager>()) {
        currentUIManager = ui->HandleOf<UIManager>();
        opponentForLocalPlayer = true;
        if (UIImage* bar = healthBarValue.Get()) bar->color = opponentHealthBarColor;
        // The soldier on the minimap, in the opponents' colour, without height arrows.
        if (blipRawImage.Empty()) {
            const UIHelper::MinimapImage blip =
                UIHelper::CreateNewBlip(*ui, blipRawImage, blipMainTexture, opponentBlipColor, "AI Blip", false);
            if (!blip.image.Empty()) ui->allMinimapImages.push_back(blip);
        }
    }

    // An observer holds its post: it gives up cover and remembers the direction it faces now,
    // which ObserverBehavior later turns step by step.
    if (observer) {
        useCovers = false;
        currentMonitoringDirection =
            directionObject ? directionObject.Get()->GetTransform().Forward() : GetTransform().Forward();
        StopMovement();
    }
    GetFindAnimation();
    // The soldier begins halted. Only the branches below set it moving, so one without a zone or
    // without a usable waypoint stays where it is.
    StopMovement();
    previousWayPointIndex = currentWayPointIndex = 0;

    AIArea* zone = Zone();
    if (zone == nullptr) return;
    // A soldier starting in a shared zone that is already fighting joins at once. An attention
    // value of 2 gives the red bar 2 - 1 = 1, a full fill.
    if (zone->globalAttackState && !zone->Independent()) {
        currentState = EnemyStates::Attack;
        attentionValue = 2.0f;
        if (!observer) StartMovement(false);
        zone->ManagePlayersBetweenOpponents();
    } else if (!observer) {
        if (SceneObject* waypoint = CurrentWaypoint()) {
            SetDest(waypoint->GetTransform().Position());
            StartMovement(false);
        }
    }
}

// ---- Frame ----

void AIController::OnUpdate() {
    // The order counts. Movement, animator values and bars are handled for each soldier; bots and
    // soldiers without a zone then leave. For the rest, perception and damage come before the
    // state step, so the state acts on this frame's findings.
    World& world = GetWorld();
    const float dt = world.DeltaTime();
    AnimationStateMachine* machine = anim.Get();
    NavAgent* navAgent = agent.Get();
    AIArea* zone = Zone();

    // Only the first player in the zone's list is used, and only while its object is active.
    if (zone != nullptr && !zone->allPlayersInScene.empty() && zone->allPlayersInScene.front())
        if (const Controller* c = zone->allPlayersInScene.front()->controller.Get();
            c != nullptr && c->Owner().ActiveSelf())
            AIHelper::UILookAtCharacter(*this, *c);

    if (navAgent != nullptr && navAgent->IsOnNavMesh()) {
        // With no animator graph there is no walk state to wait for, so the agent may move
        // straight away.
        bool walkingState = machine == nullptr || machine->Graph() == nullptr;
        if (!walkingState) {
            const AnimationStateInfo state = machine->CurrentState(0);
            walkingState = state.IsName("Walk") || state.IsName("Covers Movement") || state.IsName("Run") ||
                           state.IsName("All-Sides Movement");
        }
        // A halt takes effect at once, but a start waits until the animator has reached a walking
        // state. In between neither branch runs and the agent keeps its last setting, which stops
        // the soldier from sliding while another clip plays.
        if (!agentIsStopped && walkingState)
            navAgent->SetStopped(false);
        else if (agentIsStopped)
            navAgent->SetStopped(true);
    }

    if (machine != nullptr && navAgent != nullptr) {
        const Vec3 steering = navAgent->SteeringTarget();
        const Vec3 eyesForward =
            directionObject ? directionObject.Get()->GetTransform().Forward() : GetTransform().Forward();
        const float angle = Helper::AngleBetween(eyesForward, steering - GetTransform().Position());
        // Close to the steering target the angle swings sharply with small moves, so within 1 unit
        // it is eased in. At dt = 0.02 the factor is 0.014, and a stored 10 heading for 90 becomes
        // 11.12 in one frame.
        if (Distance(steering, GetTransform().Position()) > 1.0f)
            machine->SetFloat("AngleToTarget", angle);
        else
            machine->SetFloat("AngleToTarget", Lerp(machine->GetFloat("AngleToTarget"), angle, dt * 0.7f));

        // On patrol, or in a warning with no points of its own, the distance fades towards zero
        // instead of following the destination: 4 becomes 3.92 in a frame of 0.02 seconds.
        const bool towardDestination = currentState != EnemyStates::Waypoints &&
                                       (currentState != EnemyStates::Warning || !pointsToCheckForThisEnemy.empty());
        if (towardDestination) {
            machine->SetFloat("DistanceToTarget", Distance(GetTransform().Position(), navAgent->Destination()));
        } else {
            const float d = machine->GetFloat("DistanceToTarget");
            if (d > 0.0f) machine->SetFloat("DistanceToTarget", Lerp(d, 0.0f, dt));
        }
    }

    UpdateAttentionTimers(dt);

    if (machine != nullptr && currentState != EnemyStates::Attack) machine->SetBool("Aim", false);
    currentDamageAnimationTime += dt;

    // The two bars share one value: 0 to 1 fills yellow, 1 to 2 fills red. An attention of 1.4
    // passes 1.4 to yellow and 0.4 to red, with no clamping on this side.
    if (UIImage* img = yellowImg.Get()) img->SetFillAmount(attentionValue);
    if (UIImage* img = redImg.Get()) img->SetFillAmount(attentionValue - 1.0f);
    if (UIImage* img = healthBarValue.Get()) img->SetFillAmount(defaultHealth > 0.0f ? health / defaultHealth : 0.0f);
    if (SceneObject* canvas = statsCanvas.Get(); canvas != nullptr && isHuman && machine != nullptr)
        if (Transform* head = machine->GetBone(HumanBone::Head))
            canvas->GetTransform().SetPosition(head->Position() + kVec3Up * statsCanvasHeight);

    // Blindness runs only while the soldier is blinded: without the gate every calm soldier would report
    // an explosion at its own feet each frame.
    if (grenadeEffect) {
        grenadeEffectTimeout += dt;
        if (machine != nullptr) {
            // Repeated each frame of the blindness so the upper body layer stays off;
            // EndGrenadeEffect gives the weight back.
            if (isHuman && machine->LayerCount() > 1) machine->SetLayerWeight(1, 0.0f);
            machine->SetBool("Covers State", false);
        }
        // A flash grenade's own timer, when the attacks bring one, holds the blindness longer.
        if (grenadeEffectTimeout > 1.0f) EndGrenadeEffect();
    }
    // Set after the block above, so an effect that ends in this frame also leaves the animator in
    // this frame.
    if (machine != nullptr) machine->SetBool("Grenade Reaction", grenadeEffect);

    if (multiplayerBot || zone == nullptr) return;

    ScanningProcess();
    ClearEmptyPlayers();
    ManageValuesWhenGetDamage(lastOpponentWhoHitThisEnemy);

    switch (currentState) {
        case EnemyStates::Attack: AttackState(); break;
        case EnemyStates::Warning: WarningState(); break;
        case EnemyStates::Waypoints: WayPointsMovement(); break;
        case EnemyStates::FindAfterAttack: break;
    }

    // The agent's speed for the way it moves relative to the soldier's facing (root motion sets it from the
    // clips instead, after the animation pass).
    if (navAgent != nullptr && (!rootMotionMovement || machine == nullptr)) {
        AIHelper::GetCurrentSpeed(*this);
        navAgent->speed = currentSpeed;
    }

    // In an independent zone the fight ends after a stretch without perceiving anyone. Only
    // players who are inside the zone and seen, heard or near count, and one such frame resets the
    // timer. While the zone holds no player the timer stands still.
    if (zone->Independent() && currentState != EnemyStates::Waypoints && zone->hasAnyPlayerInZone) {
        bool perceived = false;
        for (const auto& r : allPlayersInScene) {
            if (!r) continue;
            const Controller* c = r->controller.Get();
            if (c == nullptr || !zone->InZone(*c)) continue;
            if (r->seePlayerHead || r->seePlayerHips || r->hearPlayer || r->inAttentionZone) perceived = true;
        }
        if (perceived) {
            endAttackTimer = 0.0f;
        } else {
            endAttackTimer += dt;
            if (endAttackTimer > zone->disableAttackStateTime) {
                endAttackTimer = 0.0f;
                EndAttackIndependentOpponent();
            }
        }
    }
}

void AIController::OnLateUpdate() {
    // The blip follows the soldier after the frame's moves.
    if (UIManager* ui = currentUIManager.Get())
        if (UIRawImage* blip = blipRawImage.Get())
            ui->SetBlip(GetTransform(), rotateBlipWithEnemy ? "positionAndRotation" : "positionOnly", nullptr, blip);
    // Body aiming also runs for bots and soldiers without a zone, while the attention sums below
    // need a zone.
    UpdateBodyAiming();
    if (multiplayerBot || aiArea.Get() == nullptr) return;
    CalculateAttentionValueBasedOnVisiblePlayers();
    CalculateAttentionValueBasedOnAudiblePlayers();
    CalculateAttentionValueBasedOnNearPlayers();
}

void AIController::EndGrenadeEffect() {
    // The upper body returns to the weight the set-up gave it (none for melee soldiers).
    if (AnimationStateMachine* machine = anim.Get(); machine != nullptr && isHuman && machine->LayerCount() > 1)
        machine->SetLayerWeight(1, DefaultUpperBodyWeight());
    // A soldier that was already alert walks on, unless it is an observer. One still on patrol
    // reports an explosion at its own position to the zone instead.
    if (currentState != EnemyStates::Waypoints) {
        if (!observer) StartMovement(false);
    } else if (AIArea* zone = aiArea.Get()) {
        zone->CheckExplosion(GetTransform().Position());
    }
    grenadeEffect = false;
}

// While blinded the soldier neither aims nor attacks. The check on agentIsStopped makes the halt
// happen once, and EndGrenadeEffect later starts the movement again.
void AIController::AttackState() {
    if (grenadeEffect) {
        if (!agentIsStopped) StopMovement();
        return;
    }
    AttackBehaviour();
    if (!multiplayerBot) AttackMovement();
}

// Returns an independent zone to calm: the player records are cleared, the search point is hidden
// and patrol resumes. The waypoint index is untouched, so the soldier heads for the waypoint it
// was bound for before the fight.
void AIController::EndAttackIndependentOpponent() {
    AIArea* zone = aiArea.Get();
    if (zone == nullptr) return;
    // The loop walks a copy, so changes ClearEmptyPlayer makes to the zone's list cannot upset the
    // iteration.
    const AIHelper::OpponentList records = zone->allPlayersInScene;
    for (const auto& r : records) zone->ClearEmptyPlayer(r, false);
    if (SceneObject* p = currentPointToMove.Get(); p != nullptr && p->ActiveSelf()) p->SetActive(false);
    zone->globalAttackState = false;
    currentState = EnemyStates::Waypoints;
    increaseAttentionValueTimer = 0.0f;
    if (SceneObject* waypoint = CurrentWaypoint()) {
        SetDest(waypoint->GetTransform().Position());
        StartMovement(false);
    } else {
        StopMovement();
    }
}

// ---- Movement primitives ----

void AIController::StartMovement(bool coversMovement) {
    // Sets only the wish to move and the animator flags. The destination is a separate matter for
    // SetDest, and OnUpdate releases the agent once a walking state plays.
    if (AnimationStateMachine* machine = anim.Get()) {
        machine->SetBool("Attack", false);
        machine->SetBool("Covers State", coversMovement);
        machine->SetBool("AllSidesMovement", false);
        machine->SetBool("Move", true);
        machine->SetBool("Find", false);
    }
    if (NavAgent* navAgent = agent.Get()) navAgent->updateRotation = true;
    agentIsStopped = false;
}

void AIController::StopMovement() {
    agentIsStopped = true;
    if (NavAgent* navAgent = agent.Get()) navAgent->updateRotation = false;
    if (AnimationStateMachine* machine = anim.Get()) {
        machine->SetBool("Move", false);
        machine->SetBool("Run", false);
    }
    // A patrol wait begins here, so isMovementPause has to be set before the call. The running
    // check keeps repeated halts from stacking several waits.
    if (isMovementPause && !movePause_.IsRunning()) movePause_ = StartRoutine(MovePause(), "MovePause");
}

// Off the navigation mesh the request is silently dropped and the agent keeps its former
// destination.
void AIController::SetDest(const Vec3& position) {
    if (NavAgent* navAgent = agent.Get(); navAgent != nullptr && navAgent->IsOnNavMesh())
        navAgent->SetDestination(position);
}

// Gives up the current point, through the zone when there is one, and heads for the nearest
// remaining one. With none left, currentPointToMove stays empty and the destination is unchanged.
// Callers start the movement themselves.
void AIController::SetNewPointToCheck() {
    if (SceneObject* old = currentPointToMove.Get()) {
        if (AIArea* zone = aiArea.Get())
            zone->DropPoint(old);
        else
            GetWorld().Destroy(old);
    }
    currentPointToMove = {};
    std::erase_if(pointsToCheckForThisEnemy, [](const Handle<SceneObject>& h) { return !h; });
    SceneObject* nearest = AIHelper::GetNearestPoint(pointsToCheckForThisEnemy, GetTransform().Position());
    if (nearest == nullptr) return;
    currentPointToMove = nearest->GetHandle();
    SetDest(nearest->GetTransform().Position());
}

void AIController::StopStateRoutines() {
    movePause_.Stop();
    findTimeout_.Stop();
}

// ---- Patrol ----

const std::vector<AIHelper::CheckPoint>* AIController::Route() const {
    // A route without points is reported as null, so callers need only one check. The pointer
    // leads into the behaviour's own list and should be fetched anew rather than stored.
    const MovementBehavior* route = MovementBehaviour.Get();
    if (route == nullptr || route->points.empty()) return nullptr;
    return &route->points;
}

SceneObject* AIController::CurrentWaypoint() const {
    // Null covers a missing route, an index outside it and a waypoint object that is gone; callers
    // treat all three as having nowhere to go.
    const auto* points = Route();
    if (points == nullptr || currentWayPointIndex < 0 || currentWayPointIndex >= static_cast<int>(points->size()))
        return nullptr;
    return (*points)[static_cast<std::size_t>(currentWayPointIndex)].point.Get();
}

void AIController::WayPointsMovement() {
    if (AnimationStateMachine* machine = anim.Get()) {
        machine->SetBool("Run", false);
        machine->SetFloat("Angle", 0.0f);
    }
    if (observer) {
        ObserverBehavior();
        return;
    }
    const SceneObject* waypoint = CurrentWaypoint();
    if (waypoint == nullptr) return;
    if (Distance(GetTransform().Position(), waypoint->GetTransform().Position()) <= 2.0f) {
        // isNextAction makes an arrival count once, however many frames the soldier spends within
        // 2 units. When the index moves on, the distance is measured to the new waypoint, and
        // being farther than 2 from it clears the flag.
        if (!isNextAction) {
            isNextAction = true;
            ChoiceNextAction();
        }
    } else {
        isNextAction = false;
    }
}

void AIController::ChoiceNextAction() {
    const auto* points = Route();
    if (points == nullptr || currentWayPointIndex < 0 || currentWayPointIndex >= static_cast<int>(points->size()))
        return;
    // The action belongs to the waypoint just reached, while the wait time checked further down
    // belongs to the one chosen next.
    const Helper::NextPointAction action = (*points)[static_cast<std::size_t>(currentWayPointIndex)].action;
    if (action == Helper::NextPointAction::Stop) {
        StopMovement();
        return;
    }
    CalculationNextPointIndex(action);
    if (agentIsStopped && points->size() < 2) return;  // a route of one point ends here
    const AIHelper::CheckPoint& next = (*points)[static_cast<std::size_t>(currentWayPointIndex)];
    if (next.waitTime > 0.0f && next.action != Helper::NextPointAction::Stop) {
        // The flag must come before StopMovement, which starts MovePause only when it is set. No
        // destination is given here because MovePause sets it after the wait.
        isMovementPause = true;
        StopMovement();
    } else if (const SceneObject* p = next.point.Get()) {
        SetDest(p->GetTransform().Position());
    }
}

void AIController::CalculationNextPointIndex(Helper::NextPointAction action) {
    const auto* points = Route();
    if (points == nullptr || points->size() < 2) {
        StopMovement();
        return;
    }
    const int count = static_cast<int>(points->size());
    // The last waypoint wraps round to the first: on a route of 4, index 3 is followed by 0.
    const int next = currentWayPointIndex + 1 < count ? currentWayPointIndex + 1 : 0;
    switch (action) {
        case Helper::NextPointAction::NextPoint:
            previousWayPointIndex = currentWayPointIndex;
            currentWayPointIndex = next;
            break;
        // Draws evenly among points that are neither the current nor the previous one, by counting
        // them and then walking to the k-th. With 5 distinct points, current 2 and previous 1, the
        // candidates are 0, 3 and 4, and k = 1 picks 3. With no candidate, as on a shuttle between
        // two points, the next in order is taken.
        case Helper::NextPointAction::RandomPoint: {
            const SceneObject* current = (*points)[static_cast<std::size_t>(currentWayPointIndex)].point.Get();
            const SceneObject* previous = previousWayPointIndex >= 0 && previousWayPointIndex < count
                                              ? (*points)[static_cast<std::size_t>(previousWayPointIndex)].point.Get()
                                              : nullptr;
            int candidates = 0;
            for (const auto& p : *points)
                if (p.point.Get() != current && p.point.Get() != previous) ++candidates;
            int chosen = next;
            if (candidates > 0) {
                int k = GetWorld().Rand().Range(0, candidates);
                for (int i = 0; i < count; ++i) {
                    const SceneObject* o = (*points)[static_cast<std::size_t>(i)].point.Get();
                    if (o == current || o == previous) continue;
                    if (k-- == 0) {
                        chosen = i;
                        break;
                    }
                }
            }
            previousWayPointIndex = currentWayPointIndex;
            currentWayPointIndex = chosen;
            break;
        }
        case Helper::NextPointAction::ClosestPoint: {
            // With two points there is nothing to choose, so the route simply alternates between
            // them.
            const int chosen = count < 3 ? next
                                         : AIHelper::GetNearestPoint(*points, GetTransform().Position(),
                                                                     currentWayPointIndex, previousWayPointIndex);
            previousWayPointIndex = currentWayPointIndex;
            currentWayPointIndex = chosen;
            break;
        }
        case Helper::NextPointAction::Stop: StopMovement(); break;
    }
}

Routine AIController::MovePause() {
    const SceneObject* waypointAtStart = CurrentWaypoint();
    // Each pause lasts at least 2 seconds, plus the wait time of the waypoint the index now names:
    // a waitTime of 3 gives 5 seconds.
    float wait = 2.0f;
    if (const auto* points = Route(); points != nullptr && waypointAtStart != nullptr)
        wait += (*points)[static_cast<std::size_t>(currentWayPointIndex)].waitTime;
    co_await Seconds(wait);
    isMovementPause = false;
    if (NavAgent* navAgent = agent.Get()) navAgent->updateRotation = true;
    agentIsStopped = false;
    // The waypoint is looked up again after the wait, since the index may have changed meanwhile.
    // If a search point became active during the pause, its destination is left in place.
    if (NavAgent* navAgent = agent.Get(); navAgent != nullptr && navAgent->IsOnNavMesh() && !HasActivePoint(*this))
        if (const SceneObject* waypoint = CurrentWaypoint()) SetDest(waypoint->GetTransform().Position());
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool("Move", true);
}

void AIController::ObserverBehavior() {
    const float dt = GetWorld().DeltaTime();
    // Once the timer passes 10 the watched direction makes a quarter turn, so four such turns
    // bring it back to the start.
    if (monitoringTimer > 10.0f) {
        monitoringTimer = 0.0f;
        currentMonitoringDirection = AngleAxis(-90.0f, kVec3Up) * currentMonitoringDirection;
    }
    Vec3 look = currentMonitoringDirection;
    // Flattening keeps the body upright. A direction that pointed straight up or down becomes zero
    // and is rejected next, as it gives no heading to turn to.
    look.y = 0.0f;
    if (Length(look) <= 0.0f) return;
    const float angle = Helper::AngleBetween(GetTransform().Forward(), look);
    if (AnimationStateMachine* machine = anim.Get()) machine->SetFloat("Angle", angle);
    // Slerp covers a share of the remaining angle, so it slows down near the goal. The higher rate
    // within 5 offsets that: at dt = 0.02 the share rises from 0.06 to 0.14.
    const float rate = std::abs(angle) > 5.0f ? 3.0f : 7.0f;
    GetTransform().SetRotation(Slerp(GetTransform().Rotation(), LookRotation(look), dt * rate));
}

// ---- Search ----

void AIController::WarningState() {
    if (AnimationStateMachine* machine = anim.Get()) machine->SetFloat("Angle", 0.0f);
    if (pointsToCheckForThisEnemy.empty()) {
        // An observer looks around and others patrol (the patrol handles the observer too).
        WayPointsMovement();
        return;
    }
    const SceneObject* p = currentPointToMove.Get();
    // StopMovement sets agentIsStopped, so this condition fails on the following frames and the
    // look-around is not started a second time for the same point.
    if (p != nullptr && p->ActiveSelf() && !agentIsStopped &&
        Distance(GetTransform().Position(), p->GetTransform().Position()) <= 3.0f) {
        StopMovement();
        findTimeout_ = StartRoutine(PlayFindAnimationTimeout(), "PlayFindAnimationTimeout");
    }
}

Routine AIController::PlayFindAnimationTimeout() {
    GetFindAnimation();
    if (NavAgent* navAgent = agent.Get()) navAgent->updateRotation = false;
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool("Find", true);
    // The agent and the animator are fetched from their handles again after this wait, because
    // either may be gone five seconds later.
    co_await Seconds(5.0f);
    CalculateNextWarningAction();
    if (AnimationStateMachine* machine = anim.Get()) machine->SetBool("Find", false);
    if (NavAgent* navAgent = agent.Get()) navAgent->updateRotation = true;
}

// Draws one look-around clip at random for the single find slot. An empty entry leaves the earlier
// clip in place.
void AIController::GetFindAnimation() {
    if (FindAnimations.empty() || !newController) return;
    // Every clip of the list can be drawn, the last one included.
    const int k = GetWorld().Rand().Range(0, static_cast<int>(FindAnimations.size()));
    if (const Clip& clip = FindAnimations[static_cast<std::size_t>(k)]) {
        ClipOverrides.Set("_EnemyFind", clip);
        ClipOverrides.ApplyTo(*newController);
    }
}

void AIController::CalculateNextWarningAction() {
    AIArea* zone = aiArea.Get();
    // The searched point leaves the soldier's list and both zone lists, so it is not handed out
    // again. It is only deactivated here; SetNewPointToCheck drops it when another point follows.
    if (SceneObject* p = currentPointToMove.Get()) {
        std::erase(pointsToCheckForThisEnemy, p->GetHandle());
        if (zone != nullptr) {
            std::erase(zone->pointsToCheck, p->GetHandle());
            std::erase(zone->assignedPointsToCheck, p->GetHandle());
        }
        p->SetActive(false);
    }
    std::erase_if(pointsToCheckForThisEnemy, [](const Handle<SceneObject>& h) { return !h; });
    if (!pointsToCheckForThisEnemy.empty()) {
        SetNewPointToCheck();
        StartMovement(false);
        return;
    }
    // The state may have changed during the look-around, for instance to an attack. In that case
    // the destination is left alone.
    if (currentState != EnemyStates::Warning) return;
    if (zone != nullptr) {
        std::erase_if(zone->pointsToCheck, [](const Handle<SceneObject>& h) { return !h; });
        // While the zone still has points for others the soldier stays in the warning state, yet
        // it walks its route, because WarningState falls back to patrol when its own list is
        // empty.
        if (zone->pointsToCheck.empty()) currentState = EnemyStates::Waypoints;
    }
    const NavAgent* navAgent = agent.Get();
    if (navAgent == nullptr || !navAgent->IsOnNavMesh()) return;
    if (SceneObject* waypoint = CurrentWaypoint()) {
        SetDest(waypoint->GetTransform().Position());
        StartMovement(false);
    } else {
        StopMovement();
    }
}

#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperGeometry.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "level/myenemctr.h"
#include "platform/display/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualGamepad.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "props/Door.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

constexpr float kRadToDeg = 57.29577951308232f;
/// Height of a soldier's chest above its feet (a chaser's origin is its middle already). [Units: m]
constexpr float kSoldierChest = 1.3f;
/// The seed offset that keeps the bot's numbers apart from the world's own sequence.
constexpr std::uint64_t kSeedSalt = 0x9e3779b97f4a7c15ull;
/// Seconds between scans for opponents.
constexpr double kFoeScanSeconds = 2.0;
/// Frames the view takes to close its error at most (the stick is proportional below it).
constexpr float kLookFrames = 3.0f;
/// The stick's dead zone as the camera rig reads it.
constexpr float kStickDeadZone = 0.1f;

/// The yaw (degrees) of a direction on the ground: 0 along +z, 90 along +x.
float YawOf(const Vec3& d) { return std::atan2(d.x, d.z) * kRadToDeg; }

/// The pitch (degrees) of a direction: positive looks down, as the view's pitch does.
float PitchOf(const Vec3& d) { return -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg; }

/// a - b folded into (-180, 180].
float AngleDelta(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

/// A stick value that moves the view by about error this frame, past the dead zone when it moves at all.
float StickFor(float error, float degreesPerFullStick) {
    if (degreesPerFullStick <= 0.0f) return 0.0f;
    float v = error / (degreesPerFullStick * kLookFrames);
    if (std::fabs(error) < 0.25f) return 0.0f;
    if (std::fabs(v) < kStickDeadZone + 0.01f) v = std::copysign(kStickDeadZone + 0.01f, v);
    return Clamp(v, -1.0f, 1.0f);
}

}  // namespace

void Autoplay::Start() {
    World& world = GetWorld();
    random_.Seed(world.Rand().State() ^ kSeedSalt);
    auto pad = std::make_unique<VirtualGamepad>();
    pad_ = pad.get();
    pad_->SetDriver([this](VirtualGamepad& p, long long frame) { Drive(p, frame); });
    world.GetSystem<InputSystem>().SetSource(std::move(pad));
}

const char* Autoplay::ActivityName(Activity a) {
    switch (a) {
        case Activity::Hunting: return "hunting";
        case Activity::Engaging: return "engaging";
        case Activity::Fleeing: return "fleeing";
        case Activity::Fetching: return "fetching";
        default: return "waiting";
    }
}

Controller* Autoplay::Player() {
    if (Controller* c = player_.Get(); c != nullptr && c->ActiveCharacter) return c;
    player_ = {};
    for (Controller* c : GetWorld().FindAll<Controller>())
        if (c->ActiveCharacter) player_ = Handle<Controller>(c);
    return player_.Get();
}

void Autoplay::RefreshFoes() {
    // One walk over the scene's objects, the inactive ones too (whether one is in play is asked when it is
    // weighed): a list of each kind would cost a list per object that has one. The lists keep their room.
    foes_.clear();
    items_.clear();
    const std::vector<SceneObject*> objects = GetWorld().LiveObjects();
    for (SceneObject* o : objects)
        if (PickupItem* item = o->GetComponent<PickupItem>()) items_.push_back(Handle<PickupItem>(item));
    for (SceneObject* o : objects)
        if (myenemctr* c = o->GetComponent<myenemctr>()) foes_.push_back({o->GetHandle(), Handle<myenemctr>(c), {}});
    for (SceneObject* o : objects)
        if (AIController* a = o->GetComponent<AIController>())
            foes_.push_back({o->GetHandle(), {}, Handle<AIController>(a)});
}

bool Autoplay::Alive(const Foe& foe) {
    const SceneObject* o = foe.object.Get();
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    if (const myenemctr* c = foe.chaser.Get()) return !c->Dead();
    if (const AIController* a = foe.soldier.Get()) return a->health > 0.0f;
    return false;
}

Vec3 Autoplay::AimPoint(const Foe& foe) {
    const SceneObject* o = foe.object.Get();
    const Vec3 p = o != nullptr ? o->GetTransform().Position() : Vec3{0.0f};
    return foe.soldier ? p + Vec3{0.0f, kSoldierChest, 0.0f} : p;
}

const Autoplay::Foe* Autoplay::NearestFoe(const Vec3& from) const {
    const Foe* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Foe& f : foes_) {
        if (!Alive(f)) continue;
        const float d = Distance(AimPoint(f), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = &f;
        }
    }
    return best;
}

const Autoplay::Foe* Autoplay::VisibleFoe(const Vec3& eye) {
    World& world = GetWorld();
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask walls = Helper::LayerMask(world.GetLayers());
    const Foe* best = nullptr;
    float bestDistance = kSightRange;
    for (const Foe& f : foes_) {
        if (!Alive(f)) continue;
        const Vec3 at = AimPoint(f);
        // The one under fire stays the target unless another is much nearer: every switch costs a turn.
        const float d = Distance(at, eye) * (f.object == target_ ? kKeepTargetFactor : 1.0f);
        if (d >= bestDistance) continue;
        // The line may end on the opponent's own body (a soldier's hit colliders): that is in sight.
        RaycastHit hit;
        if (physics.Linecast(eye, at, hit, walls, QueryTriggers::Ignore) && hit.object != nullptr &&
            &hit.object->GetTransform().Root() != &f.object.Get()->GetTransform().Root())
            continue;
        bestDistance = d;
        best = &f;
    }
    return best;
}

const PickupItem* Autoplay::VisibleItem(const Vec3& eye) const {
    World& world = GetWorld();
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask walls = Helper::LayerMask(world.GetLayers());
    const PickupItem* best = nullptr;
    float bestDistance = kItemRange;
    for (const Handle<PickupItem>& h : items_) {
        const PickupItem* item = h.Get();
        // A weapon that was taken stays as the carried weapon, its pick-up switched off.
        if (item == nullptr || !item->Enabled() || !item->Owner().ActiveInHierarchy()) continue;
        const Vec3 at = item->GetTransform().Position();
        const float d = Distance(at, eye);
        if (d >= bestDistance) continue;
        RaycastHit hit;
        if (physics.Linecast(eye, at, hit, walls, QueryTriggers::Ignore) && hit.object != nullptr &&
            &hit.object->GetTransform().Root() != &item->GetTransform().Root())
            continue;
        bestDistance = d;
        best = item;
    }
    return best;
}

float Autoplay::WeaponWorth(const WeaponController* weapon) {
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    if (attack == nullptr || attack->AttackType == WeaponsHelper::TypeOfAttack::Melee ||
        attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade || attack->curAmmo + attack->inventoryAmmo <= 0.0f)
        return 0.0f;
    float rate = attack->RateOfAttack;
    if (attack->AttackType == WeaponsHelper::TypeOfAttack::Bullets)
        for (const WeaponsHelper::BulletsSettings& mode : attack->BulletsSettings)
            if (mode.Active && mode.RateOfShoot > 0.0f) rate = std::min(rate, mode.RateOfShoot);
    return rate > 0.0f ? 1.0f / rate : 0.0f;
}

bool Autoplay::WeaponLowered(const Controller& me) {
    const InventoryManager* inventory = me.inventoryManager.Get();
    const WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
    return weapon != nullptr && weapon->DetectObject;
}

bool Autoplay::BetterWeaponCarried(const InventoryManager& inventory) {
    const float held = WeaponWorth(inventory.ActiveWeapon());
    for (const CharacterHelper::InventorySlot& slot : inventory.slots)
        for (const CharacterHelper::Weapon& entry : slot.weaponSlotInGame) {
            const SceneObject* object = entry.weapon.Get();
            const WeaponController* weapon = object != nullptr ? object->GetComponent<WeaponController>() : nullptr;
            if (weapon != nullptr && weapon != inventory.ActiveWeapon() && WeaponWorth(weapon) > 1.5f * held)
                return true;
        }
    return false;
}

Vec3 Autoplay::NextWaypoint(const Vec3& from, const Vec3& goal) {
    const double now = GetWorld().GetTime().time;
    if (fleeing_ || now >= nextRepath_ || Distance(goal, pathGoal_) > 1.0f) {
        fleeing_ = false;
        nextRepath_ = now + kRepathSeconds;
        pathGoal_ = goal;
        corner_ = 0;
        if (!GetWorld().GetSystem<Navigation>().CalculatePath(from, goal, 0xFFFFFFFFu, path_)) path_.Clear();
        // An opponent on another mesh (the soldiers' zone beyond the wall) is reached over a crossing; without
        // one the way as far as it goes is kept.
        if (path_.status != NavPathStatus::Complete) PathOverCrossing(from, goal);
    }
    return FollowPath(from, goal);
}

bool Autoplay::SameArea(const Vec3& a, const Vec3& b) {
    Navigation& nav = GetWorld().GetSystem<Navigation>();
    NavHit ha, hb;
    return nav.SamplePosition(a, 2.0f, 0xFFFFFFFFu, ha) && nav.SamplePosition(b, 2.0f, 0xFFFFFFFFu, hb) &&
           ha.mask == hb.mask;
}

void Autoplay::FindCrossings(const Vec3& from) {
    crossingsFound_ = true;
    crossings_.clear();
    World& world = GetWorld();
    Navigation& nav = world.GetSystem<Navigation>();
    NavHit start;
    if (!nav.SamplePosition(from, 2.0f, 0xFFFFFFFFu, start)) return;
    const std::uint32_t mine = start.mask;
    // Over the ground the opponents and the player stand on, with a margin.
    Vec3 lo = from, hi = from;
    for (const Foe& f : foes_)
        if (const SceneObject* o = f.object.Get()) {
            const Vec3 p = o->GetTransform().Position();
            lo = Vec3{std::min(lo.x, p.x), lo.y, std::min(lo.z, p.z)};
            hi = Vec3{std::max(hi.x, p.x), hi.y, std::max(hi.z, p.z)};
        }
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask walls = Helper::LayerMask(world.GetLayers());
    // A point of the grid finds a gap when it lies within reach of both meshes' edges, which stand apart by
    // the agents' room on either side of the wall (about 1.2 m): the reach leaves a band wider than the grid's
    // step, so some row of points falls in it wherever the gap lies. The grid keeps to the world's lines
    // (not to where the opponents happen to stand), so it is the same every run of a level.
    constexpr float kMargin = 6.0f, kGrid = 0.5f, kReach = 1.0f, kWidest = 2.0f, kApart = 2.5f;
    const float x0 = std::floor((lo.x - kMargin) / kGrid) * kGrid, z0 = std::floor((lo.z - kMargin) / kGrid) * kGrid;
    for (float x = x0; x <= hi.x + kMargin; x += kGrid)
        for (float z = z0; z <= hi.z + kMargin; z += kGrid) {
            const Vec3 p{x, start.position.y, z};
            NavHit here, there;
            if (!nav.SamplePosition(p, kReach, mine, here) || !nav.SamplePosition(p, kReach, ~mine, there)) continue;
            const float gap = Distance(here.position, there.position);
            if (gap > kWidest) continue;
            // A step through the wall is no crossing; a door in the way opens as the player comes.
            RaycastHit hit;
            const Vec3 up{0.0f, 1.0f, 0.0f};
            if (physics.Linecast(here.position + up, there.position + up, hit, walls, QueryTriggers::Ignore) &&
                (hit.object == nullptr || hit.object->GetComponentInParent<Door>() == nullptr))
                continue;
            // One per gap: the narrowest step.
            bool merged = false;
            for (Crossing& c : crossings_)
                if (Distance(c.near, here.position) < kApart) {
                    if (gap < Distance(c.near, c.far)) c = {here.position, there.position};
                    merged = true;
                    break;
                }
            if (!merged) crossings_.push_back({here.position, there.position});
        }
}

bool Autoplay::PathOverCrossing(const Vec3& from, const Vec3& goal) {
    if (!crossingsFound_) FindCrossings(from);
    Navigation& nav = GetWorld().GetSystem<Navigation>();
    float best = std::numeric_limits<float>::max();
    bool found = false;
    // A crossing is walked either way: from the side it was found on, or back from the other one.
    for (const Crossing& c : crossings_)
        for (const auto& [entry, exit] : {std::pair{c.near, c.far}, std::pair{c.far, c.near}}) {
            if (!nav.CalculatePath(from, entry, 0xFFFFFFFFu, scratch_) || scratch_.status != NavPathStatus::Complete)
                continue;
            const float length = scratch_.Length() + Distance(entry, exit) + Distance(exit, goal);
            if (length >= best) continue;
            best = length;
            found = true;
            std::swap(path_, scratch_);
            path_.corners.push_back(exit);
        }
    return found;
}

Vec3 Autoplay::FollowPath(const Vec3& from, const Vec3& fallback) {
    // The first corner is where the path starts (under the player's feet).
    while (corner_ < path_.corners.size()) {
        Vec3 d = path_.corners[corner_] - from;
        d.y = 0.0f;
        if (Length(d) > kCornerReached) break;
        ++corner_;
    }
    return corner_ < path_.corners.size() ? path_.corners[corner_] : fallback;
}

namespace {
/// The distance on the ground from p to the segment a-b. [Units: m]
float GroundDistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec2 ab{b.x - a.x, b.z - a.z};
    const Vec2 ap{p.x - a.x, p.z - a.z};
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float t = len2 > 1e-6f ? Clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec2 d{ap.x - t * ab.x, ap.y - t * ab.y};
    return std::sqrt(d.x * d.x + d.y * d.y);
}
}  // namespace

Vec3 Autoplay::FleeWaypoint(const Vec3& from, const Vec3& threat) {
    const double now = GetWorld().GetTime().time;
    if (!fleeing_ || now >= nextRepath_ || corner_ >= path_.corners.size()) {
        fleeing_ = true;
        nextRepath_ = now + kRepathSeconds;
        Navigation& nav = GetWorld().GetSystem<Navigation>();
        // What is weighed: the threat and every other opponent near enough to matter.
        near_.clear();
        near_.push_back(threat);
        for (const Foe& f : foes_) {
            if (!Alive(f)) continue;
            const Vec3 p = AimPoint(f);
            if (Distance(p, from) < kCrowdDistance && Distance(p, threat) > 0.5f) near_.push_back(p);
        }
        // Ways out to points around (turned by a random offset, at two reaches): the best keeps its way clear
        // of everyone near, ends far from them and is not much longer than the straight line.
        const float offset = random_.Range(0.0f, 360.0f / kFleeDirections);
        float bestScore = -std::numeric_limits<float>::max();
        bool found = false;
        for (int k = 0; k < 2 * kFleeDirections; ++k) {
            const float r = (offset + 360.0f * static_cast<float>(k % kFleeDirections) / kFleeDirections) / kRadToDeg;
            const float reach = k < kFleeDirections ? kFleeDistance : 0.6f * kFleeDistance;
            const Vec3 probe = from + Vec3{std::sin(r), 0.0f, std::cos(r)} * reach;
            NavHit hit;
            if (!nav.SamplePosition(probe, 3.0f, 0xFFFFFFFFu, hit)) continue;
            if (!nav.CalculatePath(from, hit.position, 0xFFFFFFFFu, scratch_) || scratch_.corners.size() < 2) continue;
            if (Distance(scratch_.corners.back(), from) < 2.0f) continue;
            // How near the way passes to anyone: its start counts less (everyone is near where the bot is).
            float clearance = std::numeric_limits<float>::max();
            float nearestEnd = std::numeric_limits<float>::max();
            for (const Vec3& p : near_) {
                for (std::size_t i = 1; i < scratch_.corners.size(); ++i)
                    clearance =
                        std::min(clearance, GroundDistanceToSegment(p, scratch_.corners[i - 1], scratch_.corners[i]) +
                                                (i == 1 ? 0.5f : 0.0f));
                nearestEnd = std::min(nearestEnd, Distance(scratch_.corners.back(), p));
            }
            const float score = 2.0f * std::min(clearance, 4.0f) + nearestEnd - 0.5f * scratch_.Length();
            if (score <= bestScore) continue;
            bestScore = score;
            found = true;
            std::swap(path_, scratch_);
        }
        if (!found) path_.Clear();
        corner_ = 0;
    }
    return FollowPath(from, from + (from - threat));
}

void Autoplay::Look(VirtualGamepad& pad, float yawError, float pitchError) {
    // Right on the stick turns the view right; up turns it up (the pitch falls).
    pad.SetStick(GamepadStick::Right, {StickFor(yawError, turnX_), -StickFor(pitchError, turnY_)});
}

void Autoplay::Drive(VirtualGamepad& pad, long long) {
    World& world = GetWorld();
    const double now = world.GetTime().time;
    if (now >= nextFoeScan_ || foes_.empty()) {
        nextFoeScan_ = now + kFoeScanSeconds;
        RefreshFoes();
    }
    pad.SetStick(GamepadStick::Left, {0.0f, 0.0f});
    pad.SetStick(GamepadStick::Right, {0.0f, 0.0f});
    pad.SetTrigger(GamepadStick::Right, 0.0f);
    pad.SetTrigger(GamepadStick::Left, 0.0f);

    Controller* me = Player();
    CameraController* rig = me != nullptr ? me->CameraController.Get() : nullptr;
    if (me == nullptr || rig == nullptr || me->health <= 0.0f || me->isPause) {
        activity_ = Activity::Waiting;
        return;
    }
    const Vec3 feet = me->GetTransform().Position();
    const Vec3 eye = feet + Vec3{0.0f, kEyeHeight, 0.0f};
    const CharacterHelper::CameraParameters& camera = me->CameraParameters;
    const Camera* cam = rig->Camera.Get();
    // The view as the picture shows it: the camera's own facing, in either view.
    const Vec3 facing = cam != nullptr ? cam->GetTransform().Forward() : me->GetTransform().Forward();
    const float viewYaw = YawOf(facing);
    const float viewPitch = PitchOf(facing);
    // How far a full stick turns the view in a frame: the shoulder view turns by half its sensitivity, the
    // eyes' view by a tenth of it times its smoothing (which it reaches after a few frames).
    const bool firstPerson = me->TypeOfCamera == CharacterHelper::CameraType::FirstPerson;
    const bool aimed = rig->isCameraAimEnabled;
    if (firstPerson) {
        turnX_ = (aimed ? camera.fpAimXMouseSensitivity : camera.fpXMouseSensitivity) / 10.0f * camera.fpXSmooth;
        turnY_ = (aimed ? camera.fpAimYMouseSensitivity : camera.fpYMouseSensitivity) / 10.0f * camera.fpYSmooth;
    } else {
        turnX_ = 0.5f * (aimed ? camera.tpAimXMouseSensitivity : camera.tpXMouseSensitivity);
        turnY_ = 0.5f * (aimed ? camera.tpAimYMouseSensitivity : camera.tpYMouseSensitivity);
    }

    const Foe* seen = VisibleFoe(eye);
    // Reloading, switching, kits and pickups take the pad's buttons; a step that does so keeps the view and
    // the sticks going.
    Housekeeping(pad, *me, seen != nullptr);
    // The shoulder view is pushed in by the maze's walls at nearly every step, and a pushed-in camera takes no
    // aim (the shot then leaves along the barrel, wherever the body faces): the bot plays from the eyes, the
    // view change a person makes in tight corridors.
    // (The view takes one change a second; the housekeeping's buttons go first.)
    if (!firstPerson && now >= nextButton_ && now >= nextViewPress_) {
        pad.Tap(GamepadButton::RightStickPress);
        nextViewPress_ = now + kViewPause;
    }
    if (seen != nullptr) {
        activity_ = Activity::Engaging;
        if (target_.Get() != seen->object.Get()) {
            target_ = seen->object;
            targetSince_ = now;
            reaction_ = random_.Range(0.08f, 0.2f);
        }
        const Vec3 at = AimPoint(*seen);
        const Vec3 to = at - eye;
        // The shot goes where the picture's middle is: the view is steered by the camera's own line to the
        // target (it sits behind and beside the character), the error measured from its facing.
        const Vec3 lookFrom = cam != nullptr ? cam->GetTransform().Position() : eye;
        const Vec3 sight = at - lookFrom;
        const float yawError = AngleDelta(YawOf(sight), YawOf(facing));
        const float pitchError = PitchOf(sight) - PitchOf(facing);
        Look(pad, yawError, pitchError);
        const float range = std::sqrt(to.x * to.x + to.z * to.z);
        // One that comes close is backed away from along a way out, the view kept on it.
        if (range < kBackOff) {
            activity_ = Activity::Fleeing;
            Step(pad, *me, feet, FleeWaypoint(feet, at), viewYaw, true);
        } else if (WeaponLowered(*me)) {
            // The muzzle is against a wall (looking past its edge through a gap): a lowered weapon neither
            // fires nor reloads, so the bot steps on towards the target, out from the wall's edge.
            Step(pad, *me, feet, NextWaypoint(feet, seen->object.Get()->GetTransform().Position()), viewYaw, false);
        }
        // Aim, and fire once the view is on the body and the reaction time has passed: the cone narrows
        // with the distance to what the body covers.
        const float cone = Clamp(std::atan2(kBodyHalfWidth, range) * kRadToDeg, kFireConeMin, kFireCone);
        if (std::fabs(yawError) < cone && std::fabs(pitchError) < cone && now - targetSince_ >= reaction_)
            PullTrigger(pad, *me, now);
        return;
    }

    target_ = {};
    const Foe* hunted = NearestFoe(feet);
    // A chaser that screams is coming: rather than walk into it round a corner, the bot waits where it stands
    // with the view on the way it will come.
    // One held back by a wall between the areas (it walks its own area only) never comes: it is gone for.
    const myenemctr* coming = hunted != nullptr ? hunted->chaser.Get() : nullptr;
    if (coming != nullptr && (coming->flwplr || coming->startflw) &&
        Distance(hunted->object.Get()->GetTransform().Position(), feet) < kAmbushDistance &&
        SameArea(feet, hunted->object.Get()->GetTransform().Position())) {
        if (activity_ != Activity::Waiting) waitingSince_ = now;
    } else {
        coming = nullptr;
    }
    if (coming != nullptr && now - waitingSince_ < kAmbushSeconds) {
        activity_ = Activity::Waiting;
        const Vec3 way = NextWaypoint(feet, hunted->object.Get()->GetTransform().Position());
        Vec3 to = way - feet;
        to.y = 0.0f;
        if (Length(to) > 1e-3f) Look(pad, AngleDelta(YawOf(to), viewYaw), -viewPitch);
        if (me->isSprint) pad.Tap(GamepadButton::LeftStickPress);
        return;
    }
    // An item in sight is fetched first: kits, ammunition and weapons a person would not walk past.
    if (const PickupItem* item = VisibleItem(eye)) {
        activity_ = Activity::Fetching;
        Walk(pad, *me, feet, NextWaypoint(feet, item->GetTransform().Position()), viewYaw, viewPitch, false);
        return;
    }
    if (hunted == nullptr) {
        activity_ = Activity::Waiting;
        return;
    }
    activity_ = Activity::Hunting;
    Walk(pad, *me, feet, NextWaypoint(feet, hunted->object.Get()->GetTransform().Position()), viewYaw, viewPitch,
         false);
}

void Autoplay::PullTrigger(VirtualGamepad& pad, const Controller& me, double now) {
    const InventoryManager* inventory = me.inventoryManager.Get();
    const WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    const bool perPress = attack == nullptr || attack->AttackType != WeaponsHelper::TypeOfAttack::Bullets ||
                          attack->currentBulletType == 0 || attack->autoAttack;
    if (!perPress) {
        pad.SetTrigger(GamepadStick::Right, 1.0f);
        return;
    }
    // A press a frame long, then the finger comes off; the next one waits for the weapon's rate.
    if (now < nextPress_) return;
    pad.SetTrigger(GamepadStick::Right, 1.0f);
    const float rate = attack != nullptr ? attack->RateOfAttack : 0.25f;
    nextPress_ = now + rate + random_.Range(0.03f, 0.08f);
}

void Autoplay::Step(VirtualGamepad& pad, const Controller& me, const Vec3& feet, const Vec3& next, float viewYaw,
                    bool sprint) {
    Vec3 to = next - feet;
    to.y = 0.0f;
    if (Length(to) < 1e-3f) return;
    Push(pad, me, feet, (YawOf(to) - viewYaw) / kRadToDeg, sprint);
}

void Autoplay::Walk(VirtualGamepad& pad, const Controller& me, const Vec3& feet, const Vec3& next, float viewYaw,
                    float viewPitch, bool sprint) {
    Vec3 to = next - feet;
    to.y = 0.0f;
    if (Length(to) < 1e-3f) return;
    const float yaw = YawOf(to);
    Look(pad, AngleDelta(yaw, viewYaw), kWalkPitch - viewPitch);
    // The stick is read in the view's frame (forward is where the view looks): it pushes along the way at once,
    // while the view turns down it.
    Push(pad, me, feet, (yaw - viewYaw) / kRadToDeg, sprint);
}

void Autoplay::Push(VirtualGamepad& pad, const Controller& me, const Vec3& feet, float radians, bool sprint) {
    const double now = GetWorld().GetTime().time;
    // Held against a corner the character does not move: a short step to one side and back frees it.
    if (Distance(feet, stuckFrom_) > kStuckDistance || now - stuckSince_ > 2.0 * kStuckSeconds) {
        stuckFrom_ = feet;
        stuckSince_ = now;
    } else if (now - stuckSince_ > kStuckSeconds && now >= sidestepUntil_) {
        sidestepUntil_ = now + kSidestepSeconds;
        sidestep_ = random_.Range(0, 2) == 0 ? 2.2f : -2.2f;
        stuckSince_ = now;
    }
    if (now < sidestepUntil_) radians += sidestep_;
    pad.SetStick(GamepadStick::Left, Vec2{std::sin(radians), std::cos(radians)});
    // Sprint is a toggle on the stick's press: pressed whenever it is not as wanted.
    if (sprint != me.isSprint) pad.Tap(GamepadButton::LeftStickPress);
}

void Autoplay::Housekeeping(VirtualGamepad& pad, const Controller& me, bool engaging) {
    const double now = GetWorld().GetTime().time;
    const InventoryManager* inventory = me.inventoryManager.Get();
    if (inventory == nullptr) return;
    // A kit is used from the open weapon wheel: open it, choose, close it, one press a frame.
    if (kitStep_ > 0) {
        if (kitStep_ == 2) pad.Tap(kitButton_);
        if (kitStep_ == 1) pad.Tap(GamepadButton::North);
        --kitStep_;
        return;
    }
    if (now < nextButton_) return;
    if (inventory->enablePickUpTooltip) {
        pad.Tap(GamepadButton::West);  // the pick-up button, which the pick-up takes while it is offered
        nextButton_ = now + kButtonPause;
        return;
    }
    const WeaponController* weapon = inventory->ActiveWeapon();
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    const bool reloading = weapon != nullptr && (weapon->isReloadEnabled || weapon->reloadProcessHasBeenStarted);
    const bool empty = attack != nullptr && attack->curAmmo <= 0.0f;
    const bool dry = empty && attack->inventoryAmmo <= 0.0f;
    auto useKit = [&](GamepadButton choose) {
        pad.Tap(GamepadButton::North);
        kitButton_ = choose;
        kitStep_ = 2;
        nextButton_ = now + kButtonPause;
    };
    if (me.health < kHealAt && !inventory->HealthKits.empty() && !inventory->inventoryIsOpened) {
        useKit(GamepadButton::DpadLeft);
    } else if (dry && !inventory->ReserveAmmo.empty() && !inventory->inventoryIsOpened) {
        useKit(GamepadButton::DpadRight);
    } else if (dry) {
        pad.Tap(GamepadButton::RightShoulder);  // the next weapon
        nextButton_ = now + kButtonPause;
    } else if (attack != nullptr && !reloading && attack->inventoryAmmo > 0.0f &&
               (empty || (!engaging && attack->curAmmo < 0.5f * attack->maxAmmo))) {
        pad.Tap(GamepadButton::West);  // reload: when empty, or half empty with nobody in sight
        nextButton_ = now + kButtonPause;
    } else if (!engaging && !reloading && !inventory->inventoryIsOpened && BetterWeaponCarried(*inventory)) {
        pad.Tap(GamepadButton::RightShoulder);  // on to the better weapon carried
        nextButton_ = now + kButtonPause;
    }
}

/*
 * Writes the state of a running world as JSON lines at the end of each frame, while a trace file
 * is open. Open has to succeed first, since OnFrameEnd returns at once without a file. OnFrameEnd
 * writes the characters' lines itself, then runs the shot, projectile, soldier and prop passes,
 * which append to the same file before one flush. Two lists carry over between frames: last
 * positions, from which velocities are derived, and last seen prop counters, which reduce doors,
 * portals and damage zones to lines about changes. Shots arrive through a ShotLog that Open
 * requests and the shot pass empties.
 */
#include "app/CharacterTrace.h"

#include <algorithm>

#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Reflection.h"
#include "props/DamageZone.h"
#include "props/Door.h"
#include "props/Portal.h"
#include "weapons/Explosion.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ShotLog.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

/// A name as a JSON string body: quotes and backslashes escaped, control characters dropped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // The backslash goes in ahead of the character, which the next line then appends: a"b
        // becomes a\"b.
        if (ch == '"' || ch == '\\') out += '\\';
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
        // there, compare below 0x20 and be dropped.
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
    }
    return out;
}

/// The inventory as a JSON object: each slot's entries by name ("hands" for bare hands), the chosen slot and
/// entry, what is in the hand, whether the wheel is open, the kits, the grenades carried and the last item taken.
std::string InventoryJson(const Controller& c) {
    const InventoryManager* inv = c.inventoryManager.Get();
    // The bare word null is valid as a JSON value, so the caller can insert the result without
    // quotes either way.
    if (inv == nullptr) return "null";
    std::string slots = "[";
    int grenades = 0;
    for (std::size_t s = 0; s < inv->slots.size(); ++s) {
        slots += s == 0 ? "[" : ", [";
        const auto& entries = inv->slots[s].weaponSlotInGame;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const SceneObject* o = entries[e].weapon.Get();
            // An entry with neither bare hands nor a weapon is written as an empty string, so the
            // position in the JSON array still equals the entry's index.
            slots += (e == 0 ? "\"" : ", \"") +
                     (entries[e].fistAttack ? std::string("hands")
                      : o != nullptr        ? Escaped(o->Name())
                                            : std::string()) +
                     "\"";
            // The sum covers the entries of every slot, not just the one in hand, but counts a
            // weapon only if its current attack is of the grenade kind. Two such weapons with
            // curAmmo 2 and 1 give 3.
            if (const WeaponController* w = o != nullptr ? o->GetComponent<WeaponController>() : nullptr)
                if (const WeaponsHelper::Attack* a = w->CurrentAttack();
                    a != nullptr && a->AttackType == WeaponsHelper::TypeOfAttack::Grenade)
                    grenades += static_cast<int>(a->curAmmo);
        }
        slots += "]";
    }
    slots += "]";
    const WeaponController* active = inv->ActiveWeapon();
    // A null entry gives "entry": -1 and "ammoKits": 0. The check also guards the lookup by
    // currentSlot below, which happens only when there is a current entry.
    const CharacterHelper::Weapon* entry = inv->CurrentEntry();
    char buffer[256];
    // The strings made by Escaped are temporaries that live until the end of this whole call, so
    // their c_str() pointers stay valid while it formats.
    std::snprintf(buffer, sizeof buffer,
                  ", \"slot\": %d, \"entry\": %d, \"inHand\": \"%s\", \"wheel\": %s, \"healthKits\": %zu, "
                  "\"ammoKits\": %zu, \"reserveKits\": %zu, \"grenades\": %d, \"picked\": \"%s\"}",
                  inv->currentSlot,
                  entry != nullptr ? inv->slots[static_cast<std::size_t>(inv->currentSlot)].currentWeaponInSlot : -1,
                  active != nullptr ? Escaped(active->Owner().Name()).c_str() : "hands",
                  inv->inventoryIsOpened ? "true" : "false", inv->HealthKits.size(),
                  entry != nullptr ? entry->WeaponAmmoKits.size() : 0, inv->ReserveAmmo.size(), grenades,
                  Escaped(inv->currentPickUpId).c_str());
    // The slot list grows with the inventory, so it is joined as a string and kept out of the
    // fixed buffer.
    return "{\"slots\": " + slots + buffer;
}

}  // namespace

CharacterTrace::~CharacterTrace() {
    if (file_ != nullptr) std::fclose(file_);
}

bool CharacterTrace::Open(const std::string& path) {
    // Opening again ends the previous trace. If the new file then fails to open, file_ is null and
    // OnFrameEnd writes nothing.
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        std::fprintf(stderr, "game: cannot write the trace file %s\n", path.c_str());
        return false;
    }
    // The weapons record their shots for the trace only while one is written.
    GetWorld().GetSystem<ShotLog>();
    return true;
}

void CharacterTrace::OnFrameEnd() {
    if (file_ == nullptr) return;
    World& world = GetWorld();
    const Time& time = world.GetTime();
    for (const Controller* c : world.FindAll<Controller>()) {
        const Transform& t = c->GetTransform();
        const Vec3 p = t.Position();
        const int id = c->Owner().InstanceId();
        // Positions are matched by the owner object's instance id, so the order in which FindAll
        // returns the characters may change between frames without mixing up their velocities.
        auto last = std::find_if(last_.begin(), last_.end(), [id](const Last& l) { return l.id == id; });
        Vec3 v{0.0f};
        // A character seen for the first time has no earlier position to compare with, so its
        // velocity is written as zero.
        if (last == last_.end()) {
            last_.push_back({id, p});
        } else {
            // Velocity comes from displacement, not from the movement code: going from x 2.0 to
            // 2.1 in 0.02 s gives 5 m/s, and a sudden relocation shows as a spike. A frame of zero
            // length keeps the zero velocity instead of dividing by it, while the position is
            // still stored for the next frame.
            if (time.deltaTime > 0.0f) v = (p - last->position) / time.deltaTime;
            last->position = p;
        }
        const std::string name = Escaped(c->Owner().Name());
        // The character's camera: where it is, where it looks, its field of view and whether a wall hides
        // the character from its ideal spot.
        std::string camera = "null";
        // The value stays null when the character has no camera controller or that controller has
        // no camera.
        if (const CameraController* rig = c->CameraController.Get())
            if (const Camera* cam = rig->Camera.Get()) {
                const Transform& ct = cam->GetTransform();
                const Vec3 cp = ct.Position();
                const Vec3 ce = ct.EulerAngles();
                char buffer[256];
                std::snprintf(buffer, sizeof buffer,
                              "{\"position\": [%.4f, %.4f, %.4f], \"rotation\": [%.3f, %.3f, %.3f], "
                              "\"fov\": %.3f, \"occluded\": %s}",
                              cp.x, cp.y, cp.z, ce.x, ce.y, ce.z, cam->fieldOfView,
                              rig->cameraOcclusion ? "true" : "false");
                camera = buffer;
            }
        // The weapon in hand: its name, the current attack's kind, the magazine and the reserve, whether it
        // aims (and its scatter), is pulled back from a wall, holds the crouch pose, and whether a hand move runs.
        std::string weapon = "null";
        const InventoryManager* inventory = c->inventoryManager.Get();
        if (const WeaponController* w = inventory != nullptr ? inventory->ActiveWeapon() : nullptr)
            if (const WeaponsHelper::Attack* a = w->CurrentAttack()) {
                // Each flag is false while its own hand move is unfinished, so one false flag
                // among the three is enough to report movement.
                const bool handsMoving =
                    !w->setHandsPositionsAim || !w->setHandsPositionsObjectDetection || !w->setHandsPositionsCrouch;
                char buffer[512];
                // %g prints whole ammunition counts without decimals, so 30 appears as 30 and not
                // 30.000000. The attack's enumerator value is the index into the name table.
                std::snprintf(
                    buffer, sizeof buffer,
                    "{\"name\": \"%s\", \"attack\": \"%s\", \"magazine\": %g, \"reserve\": %g, \"aiming\": %s, "
                    "\"scatter\": [%.4f, %.4f], \"pulledBack\": %s, \"crouchHands\": %s, \"handsMoving\": %s}",
                    Escaped(w->Owner().Name()).c_str(),
                    std::string(EnumNames<WeaponsHelper::TypeOfAttack>::names[static_cast<int>(a->AttackType)]).c_str(),
                    a->curAmmo, a->inventoryAmmo, w->isAimEnabled ? "true" : "false", w->currentBulletsScatter.x,
                    w->currentBulletsScatter.y, w->DetectObject ? "true" : "false",
                    w->ActiveCrouchHands ? "true" : "false", handsMoving ? "true" : "false");
                weapon = buffer;
            }
        std::fprintf(
            file_,
            "{\"frame\": %lld, \"time\": %.4f, \"name\": \"%s\", \"position\": [%.4f, %.4f, %.4f], "
            "\"yaw\": %.3f, \"velocity\": [%.4f, %.4f, %.4f], \"grounded\": %s, \"crouching\": %s, "
            "\"sprinting\": %s, \"jumping\": %s, \"health\": %.2f, \"view\": \"%s\", \"camera\": %s, "
            "\"weapon\": %s, \"inventory\": %s}\n",
            time.frameCount, time.time, name.c_str(), p.x, p.y, p.z, t.EulerAngles().y, v.x, v.y, v.z,
            c->IsOnFloor() ? "true" : "false", c->isCrouch ? "true" : "false", c->isSprint ? "true" : "false",
            c->isJump ? "true" : "false", c->health,
            std::string(EnumNames<CharacterHelper::CameraType>::names[static_cast<int>(c->TypeOfCamera)]).c_str(),
            camera.c_str(), weapon.c_str(), InventoryJson(*c).c_str());
    }
    // The order of these calls fixes the order of the lines within a frame, which matters to
    // anyone comparing two traces line by line.
    TraceShots();
    TraceProjectiles();
    TraceSoldiers();
    TraceProps();
    // Flushing every frame hands the finished lines to the system, so a run that ends abruptly
    // still leaves them in the file.
    std::fflush(file_);
}

// Finds the record for an id or adds a fresh one. The reference points into a vector, so a later
// call that adds a record may invalidate it; callers use it only within one loop pass.
CharacterTrace::PropSeen& CharacterTrace::Seen(int id) {
    auto it = std::find_if(props_.begin(), props_.end(), [id](const PropSeen& p) { return p.id == id; });
    if (it != props_.end()) return *it;
    // The other members keep their defaults, and the count of -1 marks a prop that has not been
    // traced yet.
    props_.push_back({id});
    return props_.back();
}

void CharacterTrace::TraceSoldiers() {
    World& world = GetWorld();
    const Time& time = world.GetTime();
    for (const AIController* s : world.FindAll<AIController>()) {
        const Vec3 p = s->GetTransform().Position();
        const Controller* target = s->globalTarget.Get();
        // The quotes are part of the value, so that a missing target is written as a JSON null and
        // not as the string "null".
        const std::string targetName = target != nullptr ? "\"" + Escaped(target->Owner().Name()) + "\"" : "null";
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"soldier\": \"%s\", \"state\": \"%s\", "
                     "\"attention\": %.4f, \"target\": %s, \"position\": [%.4f, %.4f, %.4f], \"health\": %.2f}\n",
                     time.frameCount, time.time, Escaped(s->Owner().Name()).c_str(),
                     std::string(s->StateName()).c_str(), s->attentionValue, targetName.c_str(), p.x, p.y, p.z,
                     s->health);
    }
}

void CharacterTrace::TraceProps() {
    World& world = GetWorld();
    const Time& time = world.GetTime();
    for (const Door* d : world.FindAll<Door>()) {
        // Doors, portals and zones share one list of records, keyed by the component's own id, so
        // the ids must differ across all three kinds.
        PropSeen& seen = Seen(d->InstanceId());
        const int state = static_cast<int>(d->CurrentState());
        // A new record holds -1, which equals no state index, so each door gets a line in its
        // first traced frame. After that only a change gets through.
        if (seen.count == state) continue;
        seen.count = state;
        // Indexed by the door's state value, so the names must follow the order of that enum, and
        // a state added there needs a name here.
        static constexpr const char* kStates[] = {"closed", "opening", "open", "waiting", "closing"};
        std::fprintf(file_, "{\"frame\": %lld, \"time\": %.4f, \"door\": \"%s\", \"state\": \"%s\"}\n", time.frameCount,
                     time.time, Escaped(d->Owner().Name()).c_str(), kStates[state]);
    }
    for (const Portal* p : world.FindAll<Portal>()) {
        PropSeen& seen = Seen(p->InstanceId());
        // Raises the initial -1 to 0, so a portal that has moved nobody writes no line, unlike a
        // door.
        seen.count = std::max(seen.count, 0);
        // Several transfers within one frame produce a single line, which names the last
        // traveller.
        if (seen.count == p->TransferCount()) continue;
        seen.count = p->TransferCount();
        const SceneObject* to = p->destination.Get();
        // A portal without a destination is written with the origin as its target.
        const Vec3 at = to != nullptr ? to->GetTransform().Position() : Vec3(0.0f);
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"portal\": \"%s\", \"traveller\": \"%s\", "
                     "\"to\": [%.4f, %.4f, %.4f]}\n",
                     time.frameCount, time.time, Escaped(p->Owner().Name()).c_str(),
                     Escaped(p->LastTraveller()).c_str(), at.x, at.y, at.z);
    }
    for (const DamageZone* z : world.FindAll<DamageZone>()) {
        PropSeen& seen = Seen(z->InstanceId());
        seen.count = std::max(seen.count, 0);
        if (seen.count == z->HitCount()) continue;
        // The zone keeps running totals and the trace wants this frame's share. With 3 hits and
        // 10.0 damage recorded earlier and totals now at 5 and 12.5, the line says 2 hits and 2.5
        // damage. Both differences must be taken before the record is updated.
        const int hits = z->HitCount() - seen.count;
        const float damage = z->DamageDealt() - seen.amount;
        seen.count = z->HitCount();
        seen.amount = z->DamageDealt();
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"damageZone\": \"%s\", \"hits\": %d, "
                     "\"damage\": %.4f}\n",
                     time.frameCount, time.time, Escaped(z->Owner().Name()).c_str(), hits, damage);
    }
}

void CharacterTrace::TraceShots() {
    // FindSystem may return null, in which case there is nothing to write.
    ShotLog* log = GetWorld().FindSystem<ShotLog>();
    if (log == nullptr) return;
    const Time& time = GetWorld().GetTime();
    for (std::size_t i = 0; i < log->Count(); ++i) {
        const ShotLog::Shot& shot = log->At(i);
        std::string hits;
        for (std::size_t h = 0; h < shot.hitCount; ++h) {
            const ShotLog::Hit& hit = shot.hits[h];
            // A negative bone means the hit has no body part and becomes null; other values index
            // the body part names.
            const std::string bone =
                hit.bone >= 0 ? "\"" + std::string(EnumNames<BodyPartCollider::BodyPart>::names[hit.bone]) + "\""
                              : "null";
            char buffer[256];
            // The separator is written in front of every hit but the first, so the pieces can
            // simply be appended to form the array.
            std::snprintf(buffer, sizeof buffer, "%s{\"object\": \"%s\", \"bone\": %s, \"damage\": %g%s}",
                          h > 0 ? ", " : "", Escaped(std::string(hit.object.View())).c_str(), bone.c_str(), hit.damage,
                          hit.flying ? ", \"flying\": true" : "");
            hits += buffer;
        }
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"shot\": \"%s\", \"weapon\": \"%s\", \"attack\": %d, "
                     "\"pellets\": %d, \"hits\": [%s]}\n",
                     time.frameCount, time.time, Escaped(std::string(shot.character.View())).c_str(),
                     Escaped(std::string(shot.weapon.View())).c_str(), shot.attack, shot.pellets, hits.c_str());
    }
    // The log is emptied once its shots are written; otherwise the next frame would write them
    // again.
    log->Clear();
}

void CharacterTrace::TraceProjectiles() {
    World& world = GetWorld();
    const Time& time = world.GetTime();
    for (const FlyingProjectile* p : world.FindAll<FlyingProjectile>()) {
        // A projectile that has gone off is no longer in flight, even if its object is still in
        // the world.
        if (p->Detonated()) continue;
        const Vec3 at = p->GetTransform().Position();
        // The first flag that is set decides, so a rocket that also has FlashExplosion set is
        // still a "rocket". With no flag set it is a "grenade".
        const char* kind = p->isRocket         ? "rocket"
                           : p->isBullet       ? "bullet"
                           : p->isTracer       ? "tracer"
                           : p->FlashExplosion ? "flash"
                                               : "grenade";
        const Controller* owner = p->characterOwner.Get();
        const std::string ownerName = owner != nullptr ? "\"" + Escaped(owner->Owner().Name()) + "\"" : "null";
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"projectile\": \"%s\", \"owner\": %s, "
                     "\"position\": [%.4f, %.4f, %.4f], \"touched\": %s}\n",
                     time.frameCount, time.time, kind, ownerName.c_str(), at.x, at.y, at.z,
                     p->touchGround ? "true" : "false");
    }
    for (const Explosion* e : world.FindAll<Explosion>()) {
        // An explosion object can be found in more frames than the one it acts in; comparing frame
        // numbers gives it a line in that frame alone.
        if (e->actedFrame != time.frameCount) continue;
        const Vec3 at = e->GetTransform().Position();
        // An explosion with an empty kind is written as "blast".
        std::fprintf(file_,
                     "{\"frame\": %lld, \"time\": %.4f, \"explosion\": \"%s\", \"position\": [%.4f, %.4f, %.4f], "
                     "\"damage\": %.4f}\n",
                     time.frameCount, time.time, e->kind.empty() ? "blast" : e->kind.c_str(), at.x, at.y, at.z,
                     e->damageDealt);
    }
}

/*
 * Keeps a Bullet rigid body or cone-twist constraint behind the enabled body and joint components.
 * Component calls reach their BodyRecord through native_; velocities and impulses change the
 * Bullet body at once, while lasting forces and move targets wait in the record. PrepareBodies
 * goes before the simulation: it settles attachments, rebuilds changed compounds, applies fields,
 * poses and gathered forces, and then lets RebuildJoints remake constraints. WriteBack goes after
 * it and copies the simulated poses to the transforms. Constraints refer to Bullet bodies, so code
 * that replaces or drops a body destroys its constraints first.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RagdollJoint.h"

namespace platform {

namespace {

// Null while the body is not registered: AddBody sets native_ and RemoveBody clears it, so callers
// must test the result.
BodyRecord* Rec(const RigidBody& b) { return static_cast<BodyRecord*>(b.native_); }

bool RefuseInput(const RigidBody& b, const char* what) {
    Log::Error("Physics", std::string("refused a non-finite ") + what + " on [" + b.Owner().Name() + "]");
    return false;
}

bool RefuseOutOfRange(const RigidBody& b, const char* what) {
    Log::Error("Physics", std::string("refused a ") + what + " beyond " +
                              std::to_string(static_cast<int>(kPhysicsLimit)) + " on [" + b.Owner().Name() + "]");
    return false;
}

/// Whether the body's pose and motion are something the simulation can take.
bool PoseInRange(const btRigidBody& rb) {
    // Judges Bullet's own state rather than the component's transform, so it also catches what the
    // solver produced. The rotation has no size limit and need only be finite.
    return InRange(FromBt(rb.getWorldTransform().getOrigin())) && InRange(FromBt(rb.getLinearVelocity())) &&
           InRange(FromBt(rb.getAngularVelocity())) && IsFinite(FromBt(rb.getWorldTransform().getRotation()));
}

// The mass field can be written without SetMass, so an unusable value counts as 1 kg here. A zero
// mass would make Bullet treat the body as immovable.
float ValidMass(const RigidBody& b) { return std::isfinite(b.mass) && b.mass > 0.0f ? b.mass : 1.0f; }

// Carries position and rotation only; scale is not part of a Bullet rigid pose.
btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

// Returns the shape about its own origin and hands back through worldPose where that origin stands
// in the world. The caller must combine the two when placing it in a compound.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, btTransform& worldPose) {
    worldPose = btTransform::getIdentity();
    switch (s.kind) {
        case ColliderShape::Box:
            worldPose = btTransform(ToBt(s.rotation), ToBt(s.center));
            // The floor of 0.1 mm per side keeps a flat or zero-sized box from becoming a
            // degenerate Bullet shape; sphere and capsule radii get the same floor.
            return std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(1e-4f))));
        case ColliderShape::Sphere:
            worldPose.setOrigin(ToBt(s.center));
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case ColliderShape::Capsule: {
            // Bullet's capsule stands along y and its height is the distance between the end
            // centres, caps excluded. Ends at y 0 and y 2 with radius 0.5 give height 2, for a
            // total length of 3. Coincident ends have no direction, so up is used.
            const Vec3 axis = s.b - s.a;
            worldPose =
                btTransform(ToBt(FromToRotation(kVec3Up, Length(axis) > 1e-6f ? axis : kVec3Up)), ToBt(s.center));
            return std::make_unique<btCapsuleShape>(std::max(s.radius, 1e-4f), Length(axis));
        }
        case ColliderShape::Mesh: {
            // A moving mesh collides as the hull of its points.
            auto hull = std::make_unique<btConvexHullShape>();
            // The points go in as they are with an identity pose, so RebuildBody's body-inverse
            // transform alone brings them into body space. Passing false puts off the bounds
            // update, which is then done once after the last point.
            for (const Vec3& p : s.triangles) hull->addPoint(ToBt(p), false);
            hull->recalcLocalAabb();
            return hull;
        }
    }
    return nullptr;
}

// Counts the ancestors: a root gives 0, its child 1. WriteBack sorts by this.
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) ++d;
    return d;
}

}  // namespace

// ---- Records ----

BodyRecord* PhysicsWorld::Impl::AddBody(RigidBody& body) {
    // Adding a body twice is harmless: the existing record is returned and nothing is rebuilt.
    if (Rec(body) != nullptr) return Rec(body);
    auto rec = std::make_unique<BodyRecord>();
    BodyRecord* r = rec.get();
    r->body = &body;
    r->order = nextBodyOrder++;
    body.native_ = r;
    bodies.push_back(std::move(rec));
    world.NotifyMoves(body.Owner(), true);
    // Attachments come before the rebuild because RebuildBody makes the compound from the record's
    // member list.
    RefreshAttachments();
    RebuildBody(*r);
    return r;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& body) {
    BodyRecord* r = Rec(body);
    if (r == nullptr) return;
    // Constraints hold references to the Bullet body, so they must go before it does. The dirty
    // mark makes RebuildJoints look at these joints again.
    for (auto& j : joints) {
        if (j->a == r || j->b == r) {
            DestroyJoint(*j);
            j->dirty = true;
        }
    }
    if (r->rb && r->inWorld) dynamics->removeRigidBody(r->rb.get());
    // Cleared before the colliders are handed on, so that Rec no longer finds a record that is
    // about to be erased.
    body.native_ = nullptr;
    // Its colliders go to the next enabled body above, or become static geometry.
    const std::vector<Proxy*> members = r->members;
    // Walks a copy, so the loop stays valid if reattaching edits the member list. The record
    // itself is erased only after the loop, because the proxies may still refer to it until then.
    for (Proxy* p : members)
        if (Reattach(*p)) UpdateProxy(*p);
    std::erase_if(bodies, [r](const auto& b) { return b.get() == r; });
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& r) {
    // The Bullet body is about to be replaced, so its constraints are dropped now and remade by
    // RebuildJoints. Their stored frames survive, which keeps the ragdoll's rest pose.
    for (auto& j : joints) {
        if (j->a == &r || j->b == &r) {
            DestroyJoint(*j);
            j->dirty = true;
        }
    }
    // Velocities are carried over to the new Bullet body, so adding or changing a collider does
    // not stop a moving object.
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (r.rb) {
        linear = r.rb->getLinearVelocity();
        angular = r.rb->getAngularVelocity();
        if (r.inWorld) dynamics->removeRigidBody(r.rb.get());
        r.inWorld = false;
    }
    const btTransform pose = PoseOf(r.body->GetTransform());
    // Child shapes are placed relative to the body. With an unrotated body at (10, 0, 0), a box at
    // (10, 2, 0) becomes a child at (0, 2, 0).
    const btTransform toBody = pose.inverse();
    r.compound = std::make_unique<btCompoundShape>();
    r.childShapes.clear();
    r.children.clear();
    // Sorting by registration order makes the compound's child order independent of the order in
    // which colliders were attached.
    std::sort(r.members.begin(), r.members.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
    for (Proxy* p : r.members) {
        // Only solid parts enter the compound; triggers and movers must not add contacts or
        // inertia to the body.
        if (p->trigger || p->isMover || p->outOfRange) continue;
        // A refused shape is not computed again, so the last one stored in the proxy is used.
        if (!p->refusedShape) p->collider->ComputeShape(p->shape);
        if (!ShapeInRange(p->shape, p->shape.ComputeBounds())) continue;  // found out at the next sync
        btTransform world;
        auto shape = MakeShape(p->shape, world);
        if (!shape) continue;
        r.compound->addChildShape(toBody * world, shape.get());
        // The compound keeps raw pointers, so childShapes must own the shapes for as long as it
        // lives. childShapes, children and the compound's children share one index and must be
        // extended together.
        r.childShapes.push_back(std::move(shape));
        r.children.push_back(p);
    }
    // Starts with zero mass, which ApplyBodySettings replaces below. There is no motion state, so
    // PrepareBodies and WriteBack must carry poses in and out by hand.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.compound.get(), btVector3(0, 0, 0));
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    r.rb = std::make_unique<btRigidBody>(info);
    r.rb->setWorldTransform(pose);
    r.rb->setInterpolationWorldTransform(pose);
    r.rb->setUserPointer(&r);
    r.rb->setUserIndex(2);
    r.rb->setUserIndex2(r.body->Owner().Layer());
    // These values match no valid mass or on/off flag, so the call below applies every setting to
    // the new Bullet body and adds it to the world if it is in range.
    r.appliedMass = -1.0f;
    r.appliedKinematic = -1;
    r.appliedGravity = -1;
    r.appliedConstraints = -1;
    r.shapeDirty = false;
    ApplyBodySettings(r, 0.0f);
    // Restored only after the settings are applied, and only for dynamic bodies; a kinematic body
    // was just set to rest.
    if (!r.body->isKinematic) {
        r.rb->setLinearVelocity(linear);
        r.rb->setAngularVelocity(angular);
    }
}

// Compares the component's fields with what was last applied and pushes only the differences, so
// it is cheap to call often and picks up fields written directly. The unnamed time argument has no
// effect.
void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& r, float) {
    RigidBody& b = *r.body;
    btRigidBody& rb = *r.rb;
    const float mass = ValidMass(b);
    const int kinematic = b.isKinematic ? 1 : 0;
    if (kinematic != r.appliedKinematic || mass != r.appliedMass) {
        // Bullet chooses a body's collision group and its list of moving bodies when it is added.
        // It must therefore leave the world before its mass or kinematic flag changes, and is
        // added again below.
        if (r.inWorld) {
            dynamics->removeRigidBody(&rb);
            r.inWorld = false;
        }
        if (kinematic) {
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body must not fall asleep, or its movement would stop affecting the
            // bodies it touches.
            rb.forceActivationState(DISABLE_DEACTIVATION);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            // An empty compound has no volume to take inertia from, so a small one in proportion
            // to mass is used: 2 kg gives 0.2 on each axis. Zero inertia would leave the body
            // unable to turn.
            if (r.compound->getNumChildShapes() > 0)
                r.compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
            rb.setMassProps(mass, inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0.0f);
            // Only a real switch from kinematic matches 1; a freshly rebuilt body holds -1 here
            // and so keeps its velocity and pose.
            if (r.appliedKinematic == 1) {  // turned dynamic: starts at rest where the transform is
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                r.teleport = true;
            }
        }
        rb.updateInertiaTensor();
        r.appliedKinematic = kinematic;
        r.appliedMass = mass;
        // Bullet stores gravity as a force that depends on mass, so it must be set again after a
        // mass change. At 9.81 m/s², going from 1 kg to 2 kg raises it from 9.81 N to 19.62 N.
        r.appliedGravity = -1;
        r.appliedConstraints = -1;
    }
    if (!r.inWorld && !r.outOfRange) {
        // Without this flag, adding the body would give it the world's gravity and override its
        // own useGravity setting.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        dynamics->addRigidBody(&rb);
        r.inWorld = true;
    }
    const int gravityOn = b.useGravity ? 1 : 0;
    if (gravityOn != r.appliedGravity) {
        rb.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
        r.appliedGravity = gravityOn;
    }
    if (b.constraints != r.appliedConstraints) {
        const int c = b.constraints;
        // A factor of 0 stops motion on that axis and 1 leaves it free: freezing only Y gives (1,
        // 0, 1).
        rb.setLinearFactor(
            btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1, (c & kFreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(
            btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1, (c & kFreezeRotationZ) ? 0 : 1));
        r.appliedConstraints = c;
    }
    rb.setUserIndex2(b.Owner().Layer());
}

// Removes the body from the simulation at rest, back at its transform's pose. Callers may repeat
// this each step; the line is logged only on the change to out of range. The why text completes
// the log sentence.
void PhysicsWorld::Impl::TakeOut(BodyRecord& r, const char* why) {
    if (r.inWorld) {
        dynamics->removeRigidBody(r.rb.get());
        r.inWorld = false;
    }
    r.rb->setLinearVelocity(btVector3(0, 0, 0));
    r.rb->setAngularVelocity(btVector3(0, 0, 0));
    r.rb->setWorldTransform(PoseOf(r.body->GetTransform()));
    if (!r.outOfRange)
        Log::Error("Physics", "<color=red>Body out of range</color> [" + r.body->Owner().Name() + "] " + why +
                                  " beyond " + std::to_string(static_cast<int>(kPhysicsLimit)) +
                                  "; left out of the simulation until its transform is written");
    r.outOfRange = true;
}

void PhysicsWorld::Impl::PrepareBodies(float dt) {
    // Member lists must be current before any compound is built from them, and every rebuild must
    // finish before the loop below poses bodies and applies forces.
    if (attachmentsDirty) RefreshAttachments();
    for (auto& r : bodies)
        if (r->shapeDirty) RebuildBody(*r);
    for (auto& up : bodies) {
        BodyRecord& r = *up;
        ApplyBodySettings(r, dt);
        btRigidBody& rb = *r.rb;
        const Transform& t = r.body->GetTransform();
        // Pose: a kinematic target, or the transform when it was written since the last step.
        bool posed = false;
        if (r.hasTargetPosition || r.hasTargetRotation) {
            // A target may hold only one half; the other comes from the transform. MovePosition
            // alone thus keeps the transform's rotation.
            const btTransform target(ToBt(r.hasTargetRotation ? r.targetRotation : t.Rotation()),
                                     ToBt(r.hasTargetPosition ? r.targetPosition : t.Position()));
            rb.setWorldTransform(target);
            // For a kinematic body the old interpolation pose is kept on purpose: Bullet derives
            // its velocity from the difference, so 0.1 m in a 0.02 s step pushes others at 5 m/s.
            // A dynamic body is simply placed there.
            if (!r.body->isKinematic) rb.setInterpolationWorldTransform(target);
            posed = true;
        } else if (r.teleport) {
            // Both poses are set alike, so Bullet sees a jump and not a fast movement that would
            // fling whatever the body touches.
            rb.setWorldTransform(PoseOf(t));
            rb.setInterpolationWorldTransform(PoseOf(t));
            if (r.outOfRange && PoseInRange(rb)) {  // written back into range: in again, at rest
                r.outOfRange = false;
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                // The call at the top of the loop skipped adding the body because it was still
                // marked out of range, so a second call puts it into the world.
                ApplyBodySettings(r, dt);
            }
            posed = true;
        }
        // Cleared even when a target was used instead, so an older transform write cannot act in a
        // later step.
        r.teleport = false;
        if (!r.outOfRange && !PoseInRange(rb)) TakeOut(r, "stands or moves");
        if (!r.inWorld) {
            // Forces for a body that is left out are dropped; otherwise they would pile up and be
            // released all at once on its return.
            r.pendingForce = r.pendingAcceleration = r.pendingTorque = r.pendingAngularAcceleration = Vec3(0.0f);
            continue;
        }
        if (posed && !r.body->isKinematic) rb.activate(true);
        // Taken before drag and this step's forces change the velocity.
        r.preStepVelocity = FromBt(rb.getLinearVelocity());
        if (!r.body->isKinematic && rb.isActive()) {
            const float drag = std::isfinite(r.body->drag) ? std::max(0.0f, r.body->drag) : 0.0f;
            const float angularDrag = std::isfinite(r.body->angularDrag) ? std::max(0.0f, r.body->angularDrag) : 0.0f;
            // Dividing instead of subtracting keeps the velocity from reversing however large the
            // drag is. Drag 2 at a 0.02 s step scales it by 1 / 1.04, about 0.96.
            rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + drag * dt)));
            rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + angularDrag * dt)));
        }
        // Forces added since the last step act on the body as it is now built, whatever was rebuilt meanwhile.
        if (!r.body->isKinematic) {
            // Acceleration becomes force with the mass as it is now: 3 m/s² on 2 kg is 6 N. A mass
            // changed after AddForce is therefore respected.
            const Vec3 force = r.pendingForce + r.pendingAcceleration * ValidMass(*r.body);
            if (force != Vec3(0.0f)) rb.applyCentralForce(ToBt(force));
            btVector3 torque = ToBt(r.pendingTorque);
            if (r.pendingAngularAcceleration != Vec3(0.0f)) {
                // Bullet takes torque, so the angular acceleration is multiplied by the world
                // inertia, found by inverting the inverse tensor. That tensor depends on
                // orientation and must be refreshed first, since the pose may just have changed.
                rb.updateInertiaTensor();
                torque += rb.getInvInertiaTensorWorld().inverse() * ToBt(r.pendingAngularAcceleration);
            }
            if (torque != btVector3(0, 0, 0)) rb.applyTorque(torque);
        }
        r.pendingForce = r.pendingAcceleration = r.pendingTorque = r.pendingAngularAcceleration = Vec3(0.0f);
    }
    // Must come after the loop, because a joint is made only when its bodies are in the world, and
    // that is settled above.
    RebuildJoints();
}

void PhysicsWorld::Impl::WriteBack() {
    // Parents before children, and in body order among equals; the list keeps its capacity.
    auto& order = writeBackOrder;
    order.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        order.push_back({Depth(bodies[i]->body->GetTransform()), i, bodies[i].get()});
    // Writing a parent moves its children too, so a child must be written later to end at its own
    // simulated pose. The index settles ties because std::sort does not keep equal entries in
    // order.
    std::sort(order.begin(), order.end(), [](const WriteBackEntry& x, const WriteBackEntry& y) {
        return x.depth != y.depth ? x.depth < y.depth : x.index < y.index;
    });
    // The loop below skips bodies with continue, so the flag is lowered again afterwards; a return
    // inside it would leave the flag raised.
    writingBack = true;
    for (const WriteBackEntry& entry : order) {
        BodyRecord* r = entry.body;
        if (!r->inWorld) {
            r->hasTargetPosition = r->hasTargetRotation = false;
            continue;
        }
        if (!PoseInRange(*r->rb)) {
            // Flung out of any level (a huge force): stopped where it last was and left out.
            TakeOut(*r, "was thrown");
            r->hasTargetPosition = r->hasTargetRotation = false;
            continue;
        }
        Transform& t = r->body->GetTransform();
        // A target lasts one step. Its result is written even for kinematic or sleeping bodies,
        // which the test below would skip.
        if (r->hasTargetPosition || r->hasTargetRotation) {
            const btTransform& x = r->rb->getWorldTransform();
            t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
            r->hasTargetPosition = r->hasTargetRotation = false;
            continue;
        }
        // Without a target a kinematic body follows its transform, and a sleeping body has not
        // moved, so neither has anything to write back.
        if (r->body->isKinematic || !r->rb->isActive()) continue;
        const btTransform& x = r->rb->getWorldTransform();
        t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
    }
    writingBack = false;
}

// Applies pending field changes before handing out the record, so a mass or kinematic flag written
// just before a call already counts in it. Null means the body is not registered.
BodyRecord* PhysicsWorld::Impl::Live(const RigidBody& body) {
    BodyRecord* r = Rec(body);
    if (r == nullptr || !r->rb) return nullptr;
    body.GetWorld().GetSystem<PhysicsWorld>().Internals().ApplyBodySettings(*r, 0.0f);
    return r;
}

// ---- RigidBody ----

Vec3 RigidBody::Velocity() const {
    BodyRecord* r = Rec(*this);
    return r && r->rb ? FromBt(r->rb->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::SetVelocity(const Vec3& v) {
    if (!IsFinite(v)) {
        RefuseInput(*this, "velocity");
        return;
    }
    if (!InRange(v)) {
        RefuseOutOfRange(*this, "velocity");
        return;
    }
    // Ignored without a log line on a kinematic or unregistered body. The body is woken because
    // Bullet does not move sleeping ones.
    if (BodyRecord* r = PhysicsWorld::Impl::Live(*this); r && r->rb && !isKinematic) {
        r->rb->setLinearVelocity(ToBt(v));
        r->rb->activate(true);
    }
}

Vec3 RigidBody::AngularVelocity() const {
    BodyRecord* r = Rec(*this);
    return r && r->rb ? FromBt(r->rb->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    if (!IsFinite(w)) {
        RefuseInput(*this, "angular velocity");
        return;
    }
    if (!InRange(w)) {
        RefuseOutOfRange(*this, "angular velocity");
        return;
    }
    if (BodyRecord* r = PhysicsWorld::Impl::Live(*this); r && r->rb && !isKinematic) {
        r->rb->setAngularVelocity(ToBt(w));
        r->rb->activate(true);
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    // Takes effect at once, unlike the setters for gravity, mass, drag and constraints, which only
    // store a field for later use.
    if (BodyRecord* r = Rec(*this)) GetWorld().GetSystem<PhysicsWorld>().Internals().ApplyBodySettings(*r, 0.0f);
}

void RigidBody::SetUseGravity(bool use) { useGravity = use; }

void RigidBody::SetMass(float kilograms) {
    if (!std::isfinite(kilograms) || kilograms <= 0.0f) {
        Log::Error("Physics", "refused a mass that is not a positive number on [" + Owner().Name() + "]");
        return;
    }
    mass = kilograms;
}

void RigidBody::SetDrag(float linear, float angular) {
    // The two values are taken or refused together: SetDrag(1, -1) changes neither.
    if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0.0f || angular < 0.0f) {
        Log::Error("Physics", "refused a drag that is not a finite number >= 0 on [" + Owner().Name() + "]");
        return;
    }
    drag = linear;
    angularDrag = angular;
}

// The mask drops bits that are not freeze flags.
void RigidBody::SetConstraints(int bodyConstraints) { constraints = bodyConstraints & kFreezeAll; }

Vec3 RigidBody::WorldCenterOfMass() const {
    BodyRecord* r = Rec(*this);
    // Bullet's centre of mass is the body's origin, which is set from the transform. Colliders
    // placed off to one side therefore do not shift it.
    return r && r->rb ? FromBt(r->rb->getCenterOfMassPosition()) : GetTransform().Position();
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    // Only finiteness is checked, not size; a push that throws the body out of range is caught
    // later by PoseInRange.
    if (!IsFinite(force)) {
        RefuseInput(*this, "force");
        return;
    }
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    btRigidBody& rb = *r->rb;
    rb.activate(true);
    // Force and Acceleration gather until the next step, while the other two change velocity now.
    // On a 2 kg body an Impulse of 10 adds 5 m/s and a VelocityChange of 10 adds 10 m/s.
    switch (mode) {
        case ForceMode::Force: r->pendingForce += force; break;
        case ForceMode::Acceleration: r->pendingAcceleration += force; break;
        case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
            // Setting a velocity bypasses frozen axes, so the factor is applied by hand;
            // applyCentralImpulse does that itself.
            rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
            break;
    }
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!IsFinite(torque)) {
        RefuseInput(*this, "torque");
        return;
    }
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    btRigidBody& rb = *r->rb;
    rb.activate(true);
    switch (mode) {
        case ForceMode::Force: r->pendingTorque += torque; break;
        case ForceMode::Acceleration: r->pendingAngularAcceleration += torque; break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange:
            // The angular factor is applied here for the same reason as in AddForce: a frozen
            // rotation axis must not gain speed.
            rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
            break;
    }
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!IsFinite(force)) {
        RefuseInput(*this, "force");
        return;
    }
    if (!IsFinite(worldPoint)) {
        RefuseInput(*this, "force position");
        return;
    }
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    btRigidBody& rb = *r->rb;
    rb.activate(true);
    const btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    const float m = ValidMass(*this);
    // Over the step: the force at the centre of mass plus the torque it makes about it.
    auto pend = [&](const Vec3& f) {
        r->pendingForce += f;
        // The force is filtered by the linear factor before it makes torque, so a frozen axis adds
        // no turning. An arm of (0, 1, 0) and a force of (4, 0, 0) give a torque of (0, 0, -4).
        r->pendingTorque += FromBt(rel.cross(ToBt(f) * rb.getLinearFactor()));
    };
    switch (mode) {
        case ForceMode::Force: pend(force); break;
        // Mass is multiplied in at the time of the call, whereas AddForce waits for the step to do
        // so.
        case ForceMode::Acceleration: pend(force * m); break;
        case ForceMode::Impulse: rb.applyImpulse(ToBt(force), rel); break;
        case ForceMode::VelocityChange: rb.applyImpulse(ToBt(force * m), rel); break;
    }
}

void RigidBody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !IsFinite(center) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
        RefuseInput(*this, "explosion");
        return;
    }
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    // Fall-off by the distance from the centre to the body's nearest surface point (zero inside it).
    const Vec3 com = WorldCenterOfMass();
    // The distance to the centre of mass is the starting value, so a body without solid colliders
    // still gets a usable fall-off.
    float distance = Length(com - center);
    const auto probe = shapes::QueryShape::Sphere(center, 0.0f);
    for (Proxy* p : r->children) {
        // A mesh is measured triangle by triangle, other shapes as a single part. Since triangles
        // are surfaces, a point inside a closed mesh still has a distance to it.
        const int parts = p->shape.kind == ColliderShape::Mesh ? static_cast<int>(shapes::TriangleCount(p->shape)) : 1;
        for (int i = 0; i < parts; ++i) distance = std::min(distance, shapes::Distance(probe, p->shape, i));
    }
    if (radius > 0.0f && distance > radius) return;
    // Falls linearly from full force at distance 0 to none at the radius: radius 10 and distance
    // 2.5 give 0.75, so a force of 100 becomes 75. A radius of zero or less means no fall-off and
    // no distance limit.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // The apparent centre sits upwardsModifier below the real one, which lifts what is thrown.
    Vec3 dir = Normalize(com - (center - kVec3Up * upwardsModifier));
    // A body exactly at the apparent centre has no direction away from it, so it is thrown upward.
    if (Length(dir) == 0.0f) dir = kVec3Up;
    AddForce(dir * (force * falloff), mode);
}

void RigidBody::Sleep() {
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    // Velocities are cleared first, so the body does not resume its old motion when something
    // wakes it.
    r->rb->setLinearVelocity(btVector3(0, 0, 0));
    r->rb->setAngularVelocity(btVector3(0, 0, 0));
    r->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (BodyRecord* r = Rec(*this); r && r->rb) r->rb->activate(true);
}

bool RigidBody::IsSleeping() const {
    BodyRecord* r = Rec(*this);
    // A kinematic body is reported as awake whatever its Bullet state.
    return r && r->rb && !isKinematic && !r->rb->isActive();
}

void RigidBody::MovePosition(const Vec3& position) {
    if (!IsFinite(position)) {
        RefuseInput(*this, "position");
        return;
    }
    if (!InRange(position)) {
        RefuseOutOfRange(*this, "position");
        return;
    }
    // Only stores the target for PrepareBodies, so the transform does not change yet. A later call
    // before the step replaces it, and an unregistered body keeps nothing.
    if (BodyRecord* r = Rec(*this)) {
        r->hasTargetPosition = true;
        r->targetPosition = position;
    }
}

void RigidBody::MoveRotation(const Quat& rotation) {
    if (!IsFinite(rotation)) {
        RefuseInput(*this, "rotation");
        return;
    }
    if (BodyRecord* r = Rec(*this)) {
        r->hasTargetRotation = true;
        r->targetRotation = NormalizeQuat(rotation);
    }
}

void RigidBody::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisable() {
    // FindSystem may give null when the world no longer has a physics system. Coming here from
    // both OnDisable and OnDestroy is fine, because RemoveBody returns when there is no record.
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveBody(*this);
}

void RigidBody::OnDestroy() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveBody(*this);
}

// ---- Joints ----

void PhysicsWorld::Impl::DestroyJoint(JointRecord& j) {
    // The constraint must leave the world before it is freed, since Bullet holds only a raw
    // pointer. The frames in the record are kept for a rebuild.
    if (j.constraint) {
        dynamics->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
}

namespace {

// Kept apart from the limits because a change here makes RebuildJoints take new frames from the
// current poses, while a changed limit only remakes the constraint with the old frames.
std::array<float, 9> FrameFields(const RagdollJoint& joint) {
    return {joint.anchor.x, joint.anchor.y,    joint.anchor.z,    joint.axis.x,     joint.axis.y,
            joint.axis.z,   joint.swingAxis.x, joint.swingAxis.y, joint.swingAxis.z};
}

std::array<float, 4> LimitFields(const RagdollJoint& joint) {
    return {joint.lowTwistLimit, joint.highTwistLimit, joint.swing1Limit, joint.swing2Limit};
}

/// The joint frame in world space from the poses as they are now: at the anchor, x along the twist axis, y
/// toward the swing axis. False when the anchor lies out of range.
bool WorldFrame(const RagdollJoint& joint, btTransform& out) {
    const Transform& t = joint.GetTransform();
    const Vec3 anchor = t.TransformPoint(IsFinite(joint.anchor) ? joint.anchor : Vec3(0.0f));
    if (!InRange(anchor)) return false;
    Vec3 x = IsFinite(joint.axis) ? Normalize(t.TransformDirection(joint.axis)) : Vec3(0.0f);
    // A zero or non-finite twist axis falls back to the object's right direction.
    if (Length(x) == 0.0f) x = t.Right();
    Vec3 y =
        IsFinite(joint.swingAxis) ? Normalize(ProjectOnPlane(t.TransformDirection(joint.swingAxis), x)) : Vec3(0.0f);
    // When the swing axis is unusable or parallel to the twist axis, up takes its place. If the
    // twist axis is itself within about 6 degrees of vertical, right is used so the projection
    // does not vanish.
    if (Length(y) == 0.0f) y = Normalize(ProjectOnPlane(Length(Cross(x, kVec3Up)) > 0.1f ? kVec3Up : kVec3Right, x));
    const Vec3 z = Cross(x, y);
    // btMatrix3x3 takes its numbers row by row, so x, y and z end up as its columns.
    out = btTransform(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z), ToBt(anchor));
    return true;
}

/// Fixes the joint's frame in each body's space from the poses as they are now. The frames are taken once,
/// when the joint is enabled (or later when its anchor, axes or connected body change); rebuilding either body
/// keeps them, so the rest pose stays the one the joint was made in. False when the anchor is out of range.
bool FrameFromPoses(JointRecord& j) {
    const RagdollJoint& joint = *j.joint;
    const RigidBody* own = joint.GetComponent<RigidBody>();
    btTransform frameWorld;
    if (own == nullptr || !WorldFrame(joint, frameWorld)) return false;
    const RigidBody* other = joint.connectedBody.Get();
    j.frameInA = PoseOf(own->GetTransform()).inverse() * frameWorld;
    // Without a connected body, side B is the world itself, so the world frame is stored
    // unchanged.
    j.frameInB = other != nullptr ? PoseOf(other->GetTransform()).inverse() * frameWorld : frameWorld;
    j.framed = true;
    // Remembered so that RebuildJoints can tell when the frames no longer match the component.
    j.framedWith = other;
    j.framedFields = FrameFields(joint);
    return true;
}

}  // namespace

void PhysicsWorld::Impl::RebuildJoints() {
    for (auto& up : joints) {
        JointRecord& j = *up;
        RagdollJoint& joint = *j.joint;
        RigidBody* own = joint.GetComponent<RigidBody>();
        BodyRecord* a = own ? Rec(*own) : nullptr;
        RigidBody* other = joint.connectedBody.Get();
        BodyRecord* b = other ? Rec(*other) : nullptr;
        const bool reframe = !j.framed || j.framedWith != other || FrameFields(joint) != j.framedFields;
        // An unchanged joint keeps its constraint. One still waiting for a body has null in j.a,
        // so it differs from its registered own body and is tried again each step.
        if (!j.dirty && !reframe && a == j.a && b == j.b && LimitFields(joint) == j.builtLimits) continue;
        DestroyJoint(j);
        j.dirty = false;
        // Made once both bodies are in the simulation (a connected body not yet enabled is waited for).
        if (a == nullptr || a == b || !a->inWorld || (other != nullptr && (b == nullptr || !b->inWorld))) continue;
        if (reframe && !FrameFromPoses(j)) {
            if (!j.loggedOutOfRange)
                Log::Error("Physics", "<color=red>Joint out of range</color> [" + joint.Owner().Name() +
                                          "] its anchor lies beyond the physics range; the joint is left out");
            j.loggedOutOfRange = true;
            continue;
        }
        j.loggedOutOfRange = false;
        const float low = std::isfinite(joint.lowTwistLimit) ? joint.lowTwistLimit : 0.0f;
        const float high = std::isfinite(joint.highTwistLimit) ? joint.highTwistLimit : 0.0f;
        // Limits of -20 and 70 give a middle of 25 and a half range of 45. Swapped limits give the
        // same result.
        const float twistMid = (std::min(low, high) + std::max(low, high)) * 0.5f;
        const float twistHalf = std::fabs(high - low) * 0.5f;
        // The limits are centred on the middle of the twist range by turning body A's frame.
        btTransform frameA = j.frameInA;
        // Bullet's twist limit is symmetric, so turning the frame about x by the middle angle
        // turns 25 plus or minus 45 back into -20 to 70.
        frameA.setBasis(frameA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), twistMid * kDeg2Rad)));
        // Without a connected body the joint holds to the world where it was made.
        btRigidBody& bodyB = b != nullptr ? *b->rb : btTypedConstraint::getFixedBody();
        auto c = std::make_unique<btConeTwistConstraint>(*a->rb, bodyB, frameA, j.frameInB);
        auto limit = [](float deg) {
            // The sign is ignored and the angle is held between 0.5 and 179 degrees: 0 becomes
            // 0.5, 180 becomes 179, and a non-finite value becomes 0.5. This avoids a zero or
            // fully open cone.
            return std::clamp(std::isfinite(deg) ? std::fabs(deg) : 0.0f, 0.5f, 179.0f) * kDeg2Rad;
        };
        // Bullet's first swing span turns about the frame's z axis, the second about y.
        c->setLimit(limit(joint.swing2Limit), limit(joint.swing1Limit), std::max(twistHalf, 0.5f) * kDeg2Rad);
        // Passing true turns off collisions between the two linked bodies, whose colliders often
        // overlap at the joint.
        dynamics->addConstraint(c.get(), true);
        j.constraint = std::move(c);
        j.a = a;
        j.b = b;
        j.builtLimits = LimitFields(joint);
    }
}

void PhysicsWorld::AddBody(RigidBody& body) { impl_->AddBody(body); }
void PhysicsWorld::RemoveBody(RigidBody& body) { impl_->RemoveBody(body); }

void PhysicsWorld::AddJoint(RagdollJoint& joint) {
    // A joint already registered keeps its record, and with it its original rest pose.
    for (auto& j : impl_->joints)
        if (j->joint == &joint) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &joint;
    FrameFromPoses(*rec);  // the pose it is enabled in is its rest pose (an out-of-range anchor is logged later)
    impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::RemoveJoint(RagdollJoint& joint) {
    // The constraint must be taken out of the world before the erase below frees it with its
    // record.
    for (auto& j : impl_->joints)
        if (j->joint == &joint) impl_->DestroyJoint(*j);
    std::erase_if(impl_->joints, [&joint](const auto& j) { return j->joint == &joint; });
}

void RagdollJoint::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddJoint(*this); }

void RagdollJoint::OnDisable() {
    // As with bodies, the second call from OnDestroy finds no record and changes nothing.
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveJoint(*this);
}

void RagdollJoint::OnDestroy() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveJoint(*this);
}

}  // namespace platform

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

BodyRecord* Rec(const RigidBody& b) { return static_cast<BodyRecord*>(b.native_); }

bool RefuseInput(const RigidBody& b, const char* what) {
    Log::Error("Physics", std::string("refused a non-finite ") + what + " on [" + b.Owner().Name() + "]");
    return false;
}

float ValidMass(const RigidBody& b) { return std::isfinite(b.mass) && b.mass > 0.0f ? b.mass : 1.0f; }

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, btTransform& worldPose) {
    worldPose = btTransform::getIdentity();
    switch (s.kind) {
        case ColliderShape::Box:
            worldPose = btTransform(ToBt(s.rotation), ToBt(s.center));
            return std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(1e-4f))));
        case ColliderShape::Sphere:
            worldPose.setOrigin(ToBt(s.center));
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case ColliderShape::Capsule: {
            const Vec3 axis = s.b - s.a;
            worldPose = btTransform(ToBt(FromToRotation(kVec3Up, Length(axis) > 1e-6f ? axis : kVec3Up)),
                                    ToBt(s.center));
            return std::make_unique<btCapsuleShape>(std::max(s.radius, 1e-4f), Length(axis));
        }
        case ColliderShape::Mesh: {
            // A moving mesh collides as the hull of its points.
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : s.triangles) hull->addPoint(ToBt(p), false);
            hull->recalcLocalAabb();
            return hull;
        }
    }
    return nullptr;
}

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) ++d;
    return d;
}

}  // namespace

// ---- Records ----

BodyRecord* PhysicsWorld::Impl::AddBody(RigidBody& body) {
    if (Rec(body) != nullptr) return Rec(body);
    auto rec = std::make_unique<BodyRecord>();
    BodyRecord* r = rec.get();
    r->body = &body;
    r->order = nextBodyOrder++;
    body.native_ = r;
    bodies.push_back(std::move(rec));
    world.NotifyMoves(body.Owner(), true);
    RefreshAttachments();
    RebuildBody(*r);
    return r;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& body) {
    BodyRecord* r = Rec(body);
    if (r == nullptr) return;
    for (auto& j : joints) {
        if (j->a == r || j->b == r) {
            DestroyJoint(*j);
            j->dirty = true;
        }
    }
    if (r->rb && r->inWorld) dynamics->removeRigidBody(r->rb.get());
    body.native_ = nullptr;
    for (Proxy* p : r->members) p->body = nullptr;
    r->members.clear();
    std::erase_if(bodies, [r](const auto& b) { return b.get() == r; });
    attachmentsDirty = true;
    RefreshAttachments();
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& r) {
    for (auto& j : joints) {
        if (j->a == &r || j->b == &r) {
            DestroyJoint(*j);
            j->dirty = true;
        }
    }
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (r.rb) {
        linear = r.rb->getLinearVelocity();
        angular = r.rb->getAngularVelocity();
        if (r.inWorld) dynamics->removeRigidBody(r.rb.get());
        r.inWorld = false;
    }
    const btTransform pose = PoseOf(r.body->GetTransform());
    const btTransform toBody = pose.inverse();
    r.compound = std::make_unique<btCompoundShape>();
    r.childShapes.clear();
    r.children.clear();
    std::sort(r.members.begin(), r.members.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
    for (Proxy* p : r.members) {
        if (p->trigger || p->isMover) continue;
        if (!p->refusedShape) p->collider->ComputeShape(p->shape);
        btTransform world;
        auto shape = MakeShape(p->shape, world);
        if (!shape) continue;
        r.compound->addChildShape(toBody * world, shape.get());
        r.childShapes.push_back(std::move(shape));
        r.children.push_back(p);
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.compound.get(), btVector3(0, 0, 0));
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    r.rb = std::make_unique<btRigidBody>(info);
    r.rb->setWorldTransform(pose);
    r.rb->setInterpolationWorldTransform(pose);
    r.rb->setUserPointer(&r);
    r.rb->setUserIndex(2);
    r.rb->setUserIndex2(r.body->Owner().Layer());
    r.appliedMass = -1.0f;
    r.appliedKinematic = -1;
    r.appliedGravity = -1;
    r.appliedConstraints = -1;
    r.shapeDirty = false;
    ApplyBodySettings(r, 0.0f);
    if (!r.body->isKinematic) {
        r.rb->setLinearVelocity(linear);
        r.rb->setAngularVelocity(angular);
    }
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& r, float) {
    RigidBody& b = *r.body;
    btRigidBody& rb = *r.rb;
    const float mass = ValidMass(b);
    const int kinematic = b.isKinematic ? 1 : 0;
    if (kinematic != r.appliedKinematic || mass != r.appliedMass) {
        if (r.inWorld) {
            dynamics->removeRigidBody(&rb);
            r.inWorld = false;
        }
        if (kinematic) {
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(DISABLE_DEACTIVATION);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            if (r.compound->getNumChildShapes() > 0)
                r.compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
            rb.setMassProps(mass, inertia);
            rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0.0f);
            if (r.appliedKinematic == 1) {  // turned dynamic: starts at rest where the transform is
                rb.setLinearVelocity(btVector3(0, 0, 0));
                rb.setAngularVelocity(btVector3(0, 0, 0));
                r.teleport = true;
            }
        }
        rb.updateInertiaTensor();
        r.appliedKinematic = kinematic;
        r.appliedMass = mass;
        r.appliedGravity = -1;
        r.appliedConstraints = -1;
    }
    if (!r.inWorld) {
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
        rb.setLinearFactor(btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1,
                                     (c & kFreezePositionZ) ? 0 : 1));
        rb.setAngularFactor(btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1,
                                      (c & kFreezeRotationZ) ? 0 : 1));
        r.appliedConstraints = c;
    }
    rb.setUserIndex2(b.Owner().Layer());
}

void PhysicsWorld::Impl::PrepareBodies(float dt) {
    if (attachmentsDirty) RefreshAttachments();
    for (auto& r : bodies)
        if (r->shapeDirty) RebuildBody(*r);
    RebuildJoints();
    for (auto& up : bodies) {
        BodyRecord& r = *up;
        ApplyBodySettings(r, dt);
        btRigidBody& rb = *r.rb;
        const Transform& t = r.body->GetTransform();
        if (r.hasTargetPosition || r.hasTargetRotation) {
            const btTransform target(ToBt(r.hasTargetRotation ? r.targetRotation : t.Rotation()),
                                     ToBt(r.hasTargetPosition ? r.targetPosition : t.Position()));
            rb.setWorldTransform(target);
            if (!r.body->isKinematic) {
                rb.setInterpolationWorldTransform(target);
                rb.activate(true);
            }
            r.teleport = false;
        } else if (r.teleport) {
            rb.setWorldTransform(PoseOf(t));
            rb.setInterpolationWorldTransform(PoseOf(t));
            if (!r.body->isKinematic) rb.activate(true);
            r.teleport = false;
        }
        r.preStepVelocity = FromBt(rb.getLinearVelocity());
        if (!r.body->isKinematic && rb.isActive()) {
            const float drag = std::isfinite(r.body->drag) ? std::max(0.0f, r.body->drag) : 0.0f;
            const float angularDrag = std::isfinite(r.body->angularDrag) ? std::max(0.0f, r.body->angularDrag) : 0.0f;
            rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + drag * dt)));
            rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + angularDrag * dt)));
        }
    }
}

void PhysicsWorld::Impl::WriteBack() {
    std::vector<BodyRecord*> order;
    for (auto& r : bodies) order.push_back(r.get());
    std::stable_sort(order.begin(), order.end(), [](BodyRecord* a, BodyRecord* b) {
        return Depth(a->body->GetTransform()) < Depth(b->body->GetTransform());
    });
    writingBack = true;
    for (BodyRecord* r : order) {
        Transform& t = r->body->GetTransform();
        if (r->hasTargetPosition || r->hasTargetRotation) {
            const btTransform& x = r->rb->getWorldTransform();
            t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
            r->hasTargetPosition = r->hasTargetRotation = false;
            continue;
        }
        if (r->body->isKinematic || !r->rb->isActive()) continue;
        const btTransform& x = r->rb->getWorldTransform();
        t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
    }
    writingBack = false;
}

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
    if (BodyRecord* r = PhysicsWorld::Impl::Live(*this); r && r->rb && !isKinematic) {
        r->rb->setAngularVelocity(ToBt(w));
        r->rb->activate(true);
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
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
    if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0.0f || angular < 0.0f) {
        Log::Error("Physics", "refused a drag that is not a finite number >= 0 on [" + Owner().Name() + "]");
        return;
    }
    drag = linear;
    angularDrag = angular;
}

void RigidBody::SetConstraints(int bodyConstraints) { constraints = bodyConstraints & kFreezeAll; }

Vec3 RigidBody::WorldCenterOfMass() const {
    BodyRecord* r = Rec(*this);
    return r && r->rb ? FromBt(r->rb->getCenterOfMassPosition()) : GetTransform().Position();
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    if (!IsFinite(force)) {
        RefuseInput(*this, "force");
        return;
    }
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    btRigidBody& rb = *r->rb;
    rb.activate(true);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * ValidMass(*this))); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange:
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
    const btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
        case ForceMode::Acceleration: rb.applyTorque(inertia * ToBt(torque)); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::VelocityChange:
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
    switch (mode) {
        case ForceMode::Force: rb.applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: rb.applyForce(ToBt(force * m), rel); break;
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
    float distance = Length(com - center);
    const auto probe = shapes::QueryShape::Sphere(center, 0.0f);
    for (Proxy* p : r->children) {
        const int parts = p->shape.kind == ColliderShape::Mesh ? static_cast<int>(shapes::TriangleCount(p->shape)) : 1;
        for (int i = 0; i < parts; ++i) distance = std::min(distance, shapes::Distance(probe, p->shape, i));
    }
    if (radius > 0.0f && distance > radius) return;
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // The apparent centre sits upwardsModifier below the real one, which lifts what is thrown.
    Vec3 dir = Normalize(com - (center - kVec3Up * upwardsModifier));
    if (Length(dir) == 0.0f) dir = kVec3Up;
    AddForce(dir * (force * falloff), mode);
}

void RigidBody::Sleep() {
    BodyRecord* r = PhysicsWorld::Impl::Live(*this);
    if (!r || !r->rb || isKinematic) return;
    r->rb->setLinearVelocity(btVector3(0, 0, 0));
    r->rb->setAngularVelocity(btVector3(0, 0, 0));
    r->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (BodyRecord* r = Rec(*this); r && r->rb) r->rb->activate(true);
}

bool RigidBody::IsSleeping() const {
    BodyRecord* r = Rec(*this);
    return r && r->rb && !isKinematic && !r->rb->isActive();
}

void RigidBody::MovePosition(const Vec3& position) {
    if (!IsFinite(position)) {
        RefuseInput(*this, "position");
        return;
    }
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
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveBody(*this);
}

void RigidBody::OnDestroy() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveBody(*this);
}

// ---- Joints ----

void PhysicsWorld::Impl::DestroyJoint(JointRecord& j) {
    if (j.constraint) {
        dynamics->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
}

void PhysicsWorld::Impl::RebuildJoints() {
    for (auto& up : joints) {
        JointRecord& j = *up;
        RagdollJoint& joint = *j.joint;
        RigidBody* own = joint.GetComponent<RigidBody>();
        BodyRecord* a = own ? Rec(*own) : nullptr;
        RigidBody* other = joint.connectedBody.Get();
        BodyRecord* b = other ? Rec(*other) : nullptr;
        if (!j.dirty && a == j.a && b == j.b) continue;
        DestroyJoint(j);
        j.dirty = false;
        if (a == nullptr || a == b) continue;
        // The joint frame in world space: at the anchor, x along the twist axis, y toward the swing axis.
        const Transform& t = joint.GetTransform();
        const Vec3 anchor = t.TransformPoint(IsFinite(joint.anchor) ? joint.anchor : Vec3(0.0f));
        Vec3 x = Normalize(t.TransformDirection(joint.axis));
        if (Length(x) == 0.0f) x = t.Right();
        Vec3 y = Normalize(ProjectOnPlane(t.TransformDirection(joint.swingAxis), x));
        if (Length(y) == 0.0f) y = Normalize(ProjectOnPlane(Length(Cross(x, kVec3Up)) > 0.1f ? kVec3Up : kVec3Right, x));
        const Vec3 z = Cross(x, y);
        const float low = std::isfinite(joint.lowTwistLimit) ? joint.lowTwistLimit : 0.0f;
        const float high = std::isfinite(joint.highTwistLimit) ? joint.highTwistLimit : 0.0f;
        const float twistMid = (std::min(low, high) + std::max(low, high)) * 0.5f;
        const float twistHalf = std::fabs(high - low) * 0.5f;
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        const btTransform frameWorld(basis, ToBt(anchor));
        // The limits are centred on the middle of the twist range by turning body A's frame.
        btTransform frameA = a->rb->getWorldTransform().inverse() * frameWorld;
        frameA.setBasis(frameA.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), twistMid * kDeg2Rad)));
        std::unique_ptr<btConeTwistConstraint> c;
        if (b != nullptr) {
            const btTransform frameB = b->rb->getWorldTransform().inverse() * frameWorld;
            c = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
        } else {
            c = std::make_unique<btConeTwistConstraint>(*a->rb, frameA);
        }
        auto limit = [](float deg) { return std::clamp(std::isfinite(deg) ? std::fabs(deg) : 0.0f, 0.5f, 179.0f) * kDeg2Rad; };
        // Bullet's first swing span turns about the frame's z axis, the second about y.
        c->setLimit(limit(joint.swing2Limit), limit(joint.swing1Limit), std::max(twistHalf, 0.5f) * kDeg2Rad);
        dynamics->addConstraint(c.get(), true);
        j.constraint = std::move(c);
        j.a = a;
        j.b = b;
    }
}

void PhysicsWorld::AddBody(RigidBody& body) { impl_->AddBody(body); }
void PhysicsWorld::RemoveBody(RigidBody& body) { impl_->RemoveBody(body); }

void PhysicsWorld::AddJoint(RagdollJoint& joint) {
    for (auto& j : impl_->joints)
        if (j->joint == &joint) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &joint;
    impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::RemoveJoint(RagdollJoint& joint) {
    for (auto& j : impl_->joints)
        if (j->joint == &joint) impl_->DestroyJoint(*j);
    std::erase_if(impl_->joints, [&joint](const auto& j) { return j->joint == &joint; });
}

void RagdollJoint::OnEnable() { GetWorld().GetSystem<PhysicsWorld>().AddJoint(*this); }

void RagdollJoint::OnDisable() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveJoint(*this);
}

void RagdollJoint::OnDestroy() {
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->RemoveJoint(*this);
}

}  // namespace platform

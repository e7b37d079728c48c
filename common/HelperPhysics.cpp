/*
 * Builds child objects that carry physics components: a trigger sphere on a kinematic body, and
 * scaled markers with an optional collider. The markers start from the two-argument NewObject,
 * which settles parent, pose and layer, and this code adds scale and shape.
 */
#include "common/HelperPhysics.h"

#include "common/HelperObjects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace Helper {

namespace {
// This index is fixed, while LayerMask() finds "Noise Collider" by name, so the layer table must
// hold that name at 12 for rays to pass through the sphere.
constexpr int kNoiseColliderLayer = 12;
}

platform::SphereCollider* NewNoiseCollider(platform::Transform& parent) {
    platform::SceneObject* o = parent.Owner().GetWorld().CreateObject("Noise Collider", &parent);
    o->SetLayer(kNoiseColliderLayer);
    o->GetTransform().SetLocalPosition(platform::kVec3Zero);
    o->GetTransform().SetLocalEulerAngles(platform::kVec3Zero);
    auto* sphere = o->AddComponent<platform::SphereCollider>();
    sphere->isTrigger = true;
    auto* body = o->AddComponent<platform::RigidBody>();
    // A kinematic body is not pushed by forces, so the trigger stays with its parent.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    return sphere;
}

platform::Transform* NewObject(platform::Transform& parent, std::string name, PrimitiveType type, float size) {
    platform::Transform* marker = NewObject(parent, std::move(name));
    // Size is in hundredths: 100 gives scale 1 and 5 gives 0.05.
    marker->SetLocalScale(platform::Vec3(size / 100.0f));
    if (type == PrimitiveType::Sphere) marker->Owner().AddComponent<platform::SphereCollider>();
    if (type == PrimitiveType::Cube) marker->Owner().AddComponent<platform::BoxCollider>();
    return marker;
}

}  // namespace Helper

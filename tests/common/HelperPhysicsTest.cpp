/*
 * Checks the helpers that create objects with colliders: a trigger sphere that hangs on a body,
 * and small marker shapes that hang on a hand. Each test calls a helper on a parent and then
 * inspects the new child's layer, parent, scale and components; no physics step is run.
 */
#include <gtest/gtest.h>

#include "common/HelperPhysics.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/WorldFixture.h"

using platform::Vec3;

namespace {

// The helper accepts this local type, so all it needs from a character is a member `noiseCollider`
// that can take the handle.
struct Character {
    platform::Handle<platform::SphereCollider> noiseCollider;
};

class HelperPhysics : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        W().GetLayers().SetName(8, "Character");
        W().GetLayers().SetName(12, "Noise Collider");
    }
};

TEST_F(HelperPhysics, NoiseColliderIsAKinematicTriggerOnItsLayer) {
    platform::SceneObject* body = W().CreateObject("player");
    // The body is moved and turned, so a child left at the world origin would fail the check for
    // local position 0.
    body->GetTransform().SetPositionAndRotation(Vec3(4, 0, 2), platform::Euler(0, 90, 0));
    Character c;
    Helper::CreateNoiseCollider(body->GetTransform(), c);
    // The handle is resolved to a pointer, which is null if nothing was stored.
    platform::SphereCollider* sphere = c.noiseCollider.Get();
    ASSERT_NE(sphere, nullptr);
    platform::SceneObject& noise = sphere->Owner();
    EXPECT_EQ(noise.Name(), "Noise Collider");
    EXPECT_EQ(noise.Layer(), 12);
    EXPECT_EQ(noise.GetTransform().Parent(), &body->GetTransform());
    EXPECT_EQ(noise.GetTransform().LocalPosition(), Vec3(0));
    EXPECT_TRUE(sphere->isTrigger);
    auto* rb = noise.GetComponent<platform::RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
}

TEST_F(HelperPhysics, MarkerShapesAreHiddenScaledCharacterLayerChildren) {
    platform::SceneObject* hand = W().CreateObject("hand");
    platform::Transform* cube =
        Helper::NewObject(hand->GetTransform(), "Right Hand Object", Helper::PrimitiveType::Cube, 5.0f);
    // The size argument is in hundredths: 5 becomes a scale of 0.05 on each axis.
    EXPECT_EQ(cube->LocalScale(), Vec3(0.05f));
    EXPECT_EQ(cube->Owner().Layer(), 8);
    EXPECT_TRUE(cube->Owner().HideFlagsValue() & platform::kHideInHierarchy);
    EXPECT_NE(cube->Owner().GetComponent<platform::BoxCollider>(), nullptr);
    platform::Transform* sphere =
        Helper::NewObject(hand->GetTransform(), "Right Elbow Object", Helper::PrimitiveType::Sphere, 1.0f);
    EXPECT_NE(sphere->Owner().GetComponent<platform::SphereCollider>(), nullptr);
    EXPECT_EQ(sphere->Parent(), &hand->GetTransform());
}

}  // namespace

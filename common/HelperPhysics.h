#pragma once
// Helpers that build physics pieces: the character's noise trigger and the invisible IK marker shapes.

#include <string>

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace platform {
class SceneObject;
class SphereCollider;
class Transform;
}  // namespace platform

namespace Helper {

/// Shapes of the invisible marker objects.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

/// The object "Noise Collider" on layer 12, child of parent at local position and angles zero, with a trigger
/// sphere and a kinematic rigid body without gravity. Returns the sphere.
platform::SphereCollider* NewNoiseCollider(platform::Transform& parent);

/// Gives script (a character) its noise trigger in its `noiseCollider` field.
template <class Script>
void CreateNoiseCollider(platform::Transform& parent, Script& script) {
    script.noiseCollider = platform::Handle<platform::SphereCollider>(NewNoiseCollider(parent));
}

/// An invisible marker shape name (IK targets): hidden in the hierarchy, uniform local scale size / 100,
/// child of parent at local position and rotation zero, its layers set to "Character". Spheres and cubes
/// carry a collider of their shape (the IK code removes it), the other shapes none. The marker is never
/// drawn, so it carries no material; colour and draw mode are for the editing tools only.
platform::Transform* NewObject(platform::Transform& parent, std::string name, PrimitiveType type, float size);

}  // namespace Helper

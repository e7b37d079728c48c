#pragma once
// Helpers that work on scene objects: layers down a hierarchy, activation up to the root, copying poses by
// name, names of copies, random names, and empty marker objects.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace platform {
class Random;
class SceneObject;
class Transform;
}  // namespace platform

namespace Helper {

/// Puts trans's object and everything below it on the layer named name. When name is "Character", a
/// subtree whose root is on "Head" keeps its layers (a character's head stays on the head layer). An
/// unknown layer name changes nothing and is logged.
void ChangeLayersRecursively(platform::Transform& trans, std::string_view name);
/// Activates childObject and every ancestor up to the root.
void EnableAllParents(platform::SceneObject& childObject);
/// Copies world position and rotation from src to dst, then recurses into every child of dst that has a
/// child of src with the same name; children without a namesake are skipped.
void CopyTransformsRecurse(const platform::Transform& src, platform::Transform& dst);
/// An empty object, hidden in the hierarchy, child of parent at local position and rotation zero, with its
/// layers set to "Character".
platform::Transform* NewObject(platform::Transform& parent, std::string name);

/// The name with every "(Clone)" removed.
std::string CorrectName(std::string_view currentName);
/// count characters drawn uniformly from "abcdefghijklmnopqrstuvwxyz0123456789"; empty for count <= 0.
std::string GenerateRandomString(int count, platform::Random& random);
/// size entries, all true; empty for size <= 0.
std::vector<bool> ButtonsStatus(int size);
/// A random index in [0, count) other than the previous index when count > 1 (the next one is taken on a
/// repeat, wrapping to 0); stored back into index and returned. 0 for count <= 0.
int GetRandomIndex(int& index, int count, platform::Random& random);

namespace WaitFor {
/// Waits frameCount frames; ends at once for 0 or less.
platform::Routine Frames(int frameCount);
}  // namespace WaitFor

}  // namespace Helper

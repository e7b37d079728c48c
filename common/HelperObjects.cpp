/*
 * Edits transform hierarchies and produces names, flags and random picks. NewObject creates a
 * child in its parent's world and hands it to ChangeLayersRecursively, which resolves layer names
 * in that world's table and leaves the descent to SetLayerBelow. Random results draw from the
 * caller's generator, so they depend on its state and advance it.
 */
#include "common/HelperObjects.h"

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace Helper {

namespace {

void SetLayerBelow(platform::Transform& trans, int layer, bool keepHeads, int headLayer) {
    platform::SceneObject& object = trans.Owner();
    // Returning here also ends the descent, so objects below a head are not visited. A negative
    // headLayer means the table has no such layer, and then no branch is skipped.
    if (keepHeads && headLayer >= 0 && object.Layer() == headLayer) return;
    object.SetLayer(layer);
    for (platform::Transform* child : trans.Children()) SetLayerBelow(*child, layer, keepHeads, headLayer);
}

}  // namespace

void ChangeLayersRecursively(platform::Transform& trans, std::string_view name) {
    const platform::Layers& layers = trans.Owner().GetWorld().GetLayers();
    // The name is resolved before any object is touched, so an unknown one cannot leave the
    // hierarchy half changed.
    const int layer = layers.NameToLayer(name);
    if (layer < 0) {
        platform::Log::Error("Helper", "<color=red>Missing layer</color> [" + std::string(name) + "] for " +
                                           trans.Owner().Name() + "; its layers stay as they are");
        return;
    }
    SetLayerBelow(trans, layer, name == "Character", layers.NameToLayer("Head"));
}

void EnableAllParents(platform::SceneObject& childObject) {
    // Top down, so that no object is activated (and called back) while an ancestor is still off.
    std::vector<platform::SceneObject*> chain;
    for (platform::Transform* t = &childObject.GetTransform(); t != nullptr; t = t->Parent())
        chain.push_back(&t->Owner());
    // The chain starts with childObject and ends with the root, hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SetActive(true);
}

void CopyTransformsRecurse(const platform::Transform& src, platform::Transform& dst) {
    // The parent is posed before its children, because moving it afterwards would carry them away
    // from the world poses just copied. Scale is not copied.
    dst.SetPositionAndRotation(src.Position(), src.Rotation());
    for (platform::Transform* child : dst.Children()) {
        for (const platform::Transform* candidate : src.Children()) {
            if (candidate->Owner().Name() == child->Owner().Name()) {
                CopyTransformsRecurse(*candidate, *child);
                // The first namesake wins, so two children of dst with the same name both take
                // their pose from the same child of src.
                break;
            }
        }
    }
}

platform::Transform* NewObject(platform::Transform& parent, std::string name) {
    platform::World& world = parent.Owner().GetWorld();
    platform::SceneObject* object = world.CreateObject(std::move(name), &parent);
    object->SetHideFlags(platform::kHideInHierarchy);
    object->GetTransform().SetLocalPose(platform::kVec3Zero, platform::kQuatIdentity);
    // If the table lacks this layer, an error is logged and the object is still returned, on the
    // layer it already had.
    ChangeLayersRecursively(object->GetTransform(), "Character");
    return &object->GetTransform();
}

std::string CorrectName(std::string_view currentName) {
    constexpr std::string_view kClone = "(Clone)";
    std::string out;
    out.reserve(currentName.size());
    std::size_t at = 0;
    while (at < currentName.size()) {
        const std::size_t found = currentName.find(kClone, at);
        if (found == std::string_view::npos) {
            out.append(currentName.substr(at));
            break;
        }
        out.append(currentName.substr(at, found - at));
        // The search resumes after the removed text: "Gun(Clone)(Clone)" gives "Gun". Text joined
        // by a removal is not searched again, so "(Clo(Clone)ne)" gives "(Clone)".
        at = found + kClone.size();
    }
    return out;
}

std::string GenerateRandomString(int count, platform::Random& random) {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    // The upper bound of Range has to be exclusive, since the alphabet's size as an index would
    // lie past its end.
    for (int i = 0; i < count; ++i)
        out.push_back(kAlphabet[static_cast<std::size_t>(random.Range(0, static_cast<int>(kAlphabet.size())))]);
    return out;
}

std::vector<bool> ButtonsStatus(int size) {
    return std::vector<bool>(size > 0 ? static_cast<std::size_t>(size) : 0u, true);
}

int GetRandomIndex(int& index, int count, platform::Random& random) {
    if (count <= 0) {
        index = 0;
        return 0;
    }
    int next = random.Range(0, count);
    // With count 4 and previous index 2, a draw of 2 becomes 3, so 3 comes up twice as often as 0
    // or 1. An index outside the range, such as -1, excludes nothing.
    if (next == index && count > 1) next = next == count - 1 ? 0 : next + 1;
    index = next;
    return next;
}

namespace WaitFor {

platform::Routine Frames(int frameCount) {
    // Ending before the co_await means a count of 0 or less costs no frame.
    if (frameCount <= 0) co_return;
    co_await platform::Frames(frameCount);
}

}  // namespace WaitFor

}  // namespace Helper

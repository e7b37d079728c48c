/*
 * Keeps a local copy of an override graph's clip pairs so that clips can be swapped by name, and
 * also tests an animator for a parameter and sets up a line strip. Pairs come in through Fill, are
 * edited with Set, and reach a graph when ApplyTo is called, so a Set without a later ApplyTo
 * changes no graph. Lookups scan in list order, so the first of two pairs with one name hides the
 * second.
 */
#include "common/HelperAnimation.h"

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/SceneObject.h"
#include "platform/effects/LineStrip.h"

namespace Helper {

namespace {

/// The name a pair is found by: its base clip's, or the slot's when the base clip is missing.
std::string_view BaseName(const platform::ClipOverride& pair) {
    return pair.original ? std::string_view(pair.original->Name()) : std::string_view(pair.slot);
}

}  // namespace

AnimationClipOverrides::AnimationClipOverrides(int capacity) {
    // A negative capacity cast to size_t would be a huge request and make reserve throw. Reserving
    // adds no pairs, so the list stays empty until Fill.
    if (capacity > 0) overrides.reserve(static_cast<std::size_t>(capacity));
}

void AnimationClipOverrides::Fill(const platform::AnimationOverrides& graph) { graph.GetOverrides(overrides); }

void AnimationClipOverrides::ApplyTo(platform::AnimationOverrides& graph) const { graph.ApplyOverrides(overrides); }

std::shared_ptr<const platform::AnimationClip> AnimationClipOverrides::operator[](std::string_view name) const {
    for (const auto& pair : overrides)
        if (BaseName(pair) == name) return pair.replacement;
    return nullptr;
}

bool AnimationClipOverrides::Set(std::string_view name, std::shared_ptr<const platform::AnimationClip> clip) {
    platform::ClipOverride* pair = Find(name);
    if (pair == nullptr) return false;
    // A null clip is stored like any other. operator[] then returns null just as for an unknown
    // name, and the result of Set is what tells the two apart.
    pair->replacement = std::move(clip);
    return true;
}

// The pointer aims into the vector, so it must not be kept across a Fill or any change to the
// list's size.
platform::ClipOverride* AnimationClipOverrides::Find(std::string_view name) {
    for (auto& pair : overrides)
        if (BaseName(pair) == name) return &pair;
    return nullptr;
}

bool HasParameter(std::string_view paramName, const platform::AnimationStateMachine& animator) {
    const int count = animator.ParameterCount();
    for (int i = 0; i < count; ++i) {
        const platform::ParameterDesc* p = animator.ParameterAt(i);
        if (p != nullptr && p->name == paramName) return true;
    }
    return false;
}

void SetLineRenderer(platform::LineStrip*& lineRenderer, platform::SceneObject& parent) {
    lineRenderer = parent.AddComponent<platform::LineStrip>();
    // The caller's pointer has already been overwritten here, so on failure it is left null.
    if (lineRenderer == nullptr) return;
    lineRenderer->SetEnabled(false);
    lineRenderer->widthMultiplier = 0.1f;
    lineRenderer->SetPositionCount(50);
    lineRenderer->castShadows = false;
    lineRenderer->receiveShadows = false;
    lineRenderer->widthCurve = {platform::Vec2(0.0f, 0.5f), platform::Vec2(1.0f, 1.0f)};
}

}  // namespace Helper

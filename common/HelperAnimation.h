#pragma once
// Animation helpers: the name-indexed clip override list the characters and soldiers use to swap weapon and
// attack clips, a parameter test, and the trajectory line renderer.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationOverrides.h"

namespace platform {
class AnimationStateMachine;
class LineStrip;
class SceneObject;
}  // namespace platform

namespace Helper {

/// An ordered list of (base clip, replacement clip) pairs, read and written by the base clip's name.
/// Filled from an override graph, changed by name and applied back:
///
///   Helper::AnimationClipOverrides clips(overrides->SlotCount());
///   clips.Fill(*overrides);
///   clips.Set("_WeaponIdle", weapon.idleClip);
///   clips.ApplyTo(*overrides);
struct AnimationClipOverrides {
    explicit AnimationClipOverrides(int capacity = 0);

    /// Replaces the pairs with the override graph's list, in slot order.
    void Fill(const platform::AnimationOverrides& graph);
    /// Writes every pair's replacement into the override graph.
    void ApplyTo(platform::AnimationOverrides& graph) const;

    /// The replacement clip of the first pair whose base clip is named name; null when no pair is.
    std::shared_ptr<const platform::AnimationClip> operator[](std::string_view name) const;
    /// Gives the first pair whose base clip is named name the replacement clip, keeping its base clip.
    /// A name no pair has changes nothing (no pair is added); returns whether a pair took it.
    bool Set(std::string_view name, std::shared_ptr<const platform::AnimationClip> clip);

    /// The pairs in slot order.
    std::vector<platform::ClipOverride> overrides;

private:
    platform::ClipOverride* Find(std::string_view name);
};

/// The state machine's graph has a parameter of exactly that name.
bool HasParameter(std::string_view paramName, const platform::AnimationStateMachine& animator);

/// Adds the trajectory line to parent and hands it back through lineRenderer: switched off, width
/// multiplier 0.1, 50 points, no shadows, width rising from half at the start to full at the end.
void SetLineRenderer(platform::LineStrip*& lineRenderer, platform::SceneObject& parent);

}  // namespace Helper

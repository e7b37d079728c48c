#pragma once
// An override graph: a base graph whose clip slots can be given other clips.
//
// Gameplay builds one on the base graph of a character, reads the (original, replacement) list in slot
// order, changes replacements and applies the list; a state machine using the overrides plays the
// replacements from its next animation pass.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationGraph.h"

namespace platform {

struct ClipOverride {
    std::string slot;  ///< the slot's name (the base clip's name as the graph refers to it)
    std::shared_ptr<const AnimationClip> original;     ///< the base graph's clip (null when it is missing)
    std::shared_ptr<const AnimationClip> replacement;  ///< null: the original plays
};

class AnimationOverrides {
public:
    explicit AnimationOverrides(std::shared_ptr<const AnimationGraph> base);

    const std::shared_ptr<const AnimationGraph>& Base() const { return base_; }
    /// Number of clip slots of the base graph.
    int SlotCount() const { return static_cast<int>(replacements_.size()); }
    /// Name of a slot (the base clip's name), empty out of range.
    std::string_view SlotName(int slot) const;

    /// Fills out with one (original, replacement) pair per slot, in slot order.
    void GetOverrides(std::vector<ClipOverride>& out) const;
    std::vector<ClipOverride> GetOverrides() const;
    /// Sets the replacement of every slot named in the list (by slot name, or by the original's identity
    /// when the name is empty). Entries naming no slot are ignored with a log line.
    void ApplyOverrides(const std::vector<ClipOverride>& list);
    /// Sets one slot by its name; false (logged) when the base graph has no such slot.
    bool Set(std::string_view slotName, std::shared_ptr<const AnimationClip> clip);
    /// The replacement in a slot by name, or null.
    std::shared_ptr<const AnimationClip> Get(std::string_view slotName) const;

    /// The clip that plays in a slot: the replacement, else the original.
    const std::shared_ptr<const AnimationClip>& Effective(int slot) const;
    /// Bumped on every change, so state machines refresh their clip table only when needed.
    std::uint32_t Version() const { return version_; }

private:
    std::shared_ptr<const AnimationGraph> base_;
    std::vector<std::shared_ptr<const AnimationClip>> replacements_;
    std::uint32_t version_ = 1;
};

}  // namespace platform

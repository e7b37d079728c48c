/*
 * Keeps one replacement clip per slot of a base graph, and a null replacement means the slot plays
 * the base clip. Edits find their slot through the base graph and raise a version number, which
 * readers compare to see whether their clip table is stale. Index loops are bounded by the
 * replacement list, which is empty without a base, so they never reach a null base.
 */
#include "platform/animation/AnimationOverrides.h"

#include "platform/core/Log.h"

namespace platform {

namespace {
// Effective returns a reference, so an out-of-range slot needs a null pointer that outlives the
// call.
const std::shared_ptr<const AnimationClip> kNoClip;
}

AnimationOverrides::AnimationOverrides(std::shared_ptr<const AnimationGraph> base) : base_(std::move(base)) {
    if (base_)
        replacements_.resize(base_->SlotClips().size());
    else
        Log::Error("Animation", "<color=red>Missing animation graph</color> [override graph base]");
}

std::string_view AnimationOverrides::SlotName(int slot) const {
    if (!base_ || slot < 0 || slot >= SlotCount()) return {};
    return base_->SlotNames()[slot];
}

void AnimationOverrides::GetOverrides(std::vector<ClipOverride>& out) const {
    out.clear();
    for (int i = 0; i < SlotCount(); ++i)
        out.push_back({base_->SlotNames()[i], base_->SlotClips()[i], replacements_[i]});
}

std::vector<ClipOverride> AnimationOverrides::GetOverrides() const {
    std::vector<ClipOverride> out;
    GetOverrides(out);
    return out;
}

void AnimationOverrides::ApplyOverrides(const std::vector<ClipOverride>& list) {
    for (const ClipOverride& entry : list) {
        int slot = -1;
        if (!entry.slot.empty()) {
            slot = base_ ? base_->FindSlot(entry.slot) : -1;
        } else if (entry.original) {
            // Compares clip pointers, not names, and the first match wins: a clip used in slots 1
            // and 3 changes only slot 1.
            for (int i = 0; i < SlotCount() && slot < 0; ++i)
                if (base_->SlotClips()[i] == entry.original) slot = i;
        }
        if (slot < 0) {
            std::string name = !entry.slot.empty() ? entry.slot : entry.original ? entry.original->Name() : "none";
            Log::Error("Animation", "<color=red>Missing clip slot</color> [" + name + "]");
            continue;
        }
        replacements_[slot] = entry.replacement;
    }
    // One bump covers the whole list, so a batch costs readers one refresh; an empty list bumps it
    // too.
    ++version_;
}

bool AnimationOverrides::Set(std::string_view slotName, std::shared_ptr<const AnimationClip> clip) {
    int slot = base_ ? base_->FindSlot(slotName) : -1;
    if (slot < 0) {
        Log::Error("Animation", "<color=red>Missing clip slot</color> [" + std::string(slotName) + "]");
        return false;
    }
    replacements_[slot] = std::move(clip);
    ++version_;
    return true;
}

std::shared_ptr<const AnimationClip> AnimationOverrides::Get(std::string_view slotName) const {
    int slot = base_ ? base_->FindSlot(slotName) : -1;
    return slot < 0 ? nullptr : replacements_[slot];
}

const std::shared_ptr<const AnimationClip>& AnimationOverrides::Effective(int slot) const {
    if (slot < 0 || slot >= SlotCount()) return kNoClip;
    // The returned reference points into this object or its base graph, so copy the pointer to
    // keep the clip beyond either.
    return replacements_[slot] ? replacements_[slot] : base_->SlotClips()[slot];
}

}  // namespace platform

/*
 * Keeps the registered machines as raw pointers in one list and runs them front to back in each
 * pass. A removal only nulls its entry, so indices stay valid while callbacks run, and the holes
 * are closed when the pass ends. Closing them keeps the remaining machines in order.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/AnimationStateMachine.h"

namespace platform {

AnimationSystem::AnimationSystem(World& world) : WorldSystem(world) { machines_.reserve(64); }

void AnimationSystem::Add(AnimationStateMachine* machine) {
    // A machine removed and added again during a pass no longer matches its nulled entry, so it
    // joins the end and runs in the next pass.
    if (std::find(machines_.begin(), machines_.end(), machine) == machines_.end()) machines_.push_back(machine);
}

void AnimationSystem::Remove(AnimationStateMachine* machine) {
    auto it = std::find(machines_.begin(), machines_.end(), machine);
    if (it == machines_.end()) return;
    // Callbacks of one machine may disable another during the pass: leave a hole, close it afterwards.
    *it = nullptr;
    holes_ = true;
    if (!running_) Compact();
}

std::size_t AnimationSystem::MachineCount() const {
    return static_cast<std::size_t>(
        std::count_if(machines_.begin(), machines_.end(), [](const AnimationStateMachine* m) { return m != nullptr; }));
}

void AnimationSystem::Compact() {
    if (!holes_) return;
    machines_.erase(std::remove(machines_.begin(), machines_.end(), nullptr), machines_.end());
    holes_ = false;
}

void AnimationSystem::OnAnimationPass(float deltaTime) {
    running_ = true;
    // Machines enabled during the pass wait for the next one.
    const std::size_t count = machines_.size();
    // Indexed access, because an Add from a callback may reallocate the vector and invalidate
    // iterators.
    for (std::size_t i = 0; i < count; ++i) {
        AnimationStateMachine* m = machines_[i];
        if (m != nullptr && !m->IsDestroyed() && m->IsActiveAndEnabled()) m->RunPass(deltaTime);
    }
    running_ = false;
    Compact();
}

void AnimationSystem::OnFrameEnd() { Compact(); }

}  // namespace platform

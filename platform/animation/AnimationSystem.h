#pragma once
// The animation service: runs every live state machine in the world's animation pass, in the order the
// machines were enabled.

#include <vector>

#include "platform/core/World.h"

namespace platform {

class AnimationStateMachine;

class AnimationSystem final : public WorldSystem {
public:
    explicit AnimationSystem(World& world);
    SystemOrder Order() const override { return SystemOrder::Animation; }

    void OnAnimationPass(float deltaTime) override;
    void OnFrameEnd() override;

    /// Machines register themselves while enabled on an active object.
    void Add(AnimationStateMachine* machine);
    void Remove(AnimationStateMachine* machine);
    /// Live machines (removed ones may leave empty entries until the frame ends).
    std::size_t MachineCount() const;

private:
    void Compact();

    std::vector<AnimationStateMachine*> machines_;
    bool running_ = false;
    bool holes_ = false;
};

}  // namespace platform

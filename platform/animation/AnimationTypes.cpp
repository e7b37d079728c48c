/*
 * Registers the state machine and its bone-map entry through TypeOf.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimationStateMachine.h"

namespace platform {

void RegisterAnimationTypes() {
    TypeOf<AnimationStateMachine>();
    TypeOf<BoneBinding>();
}

}  // namespace platform

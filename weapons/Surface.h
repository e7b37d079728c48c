#pragma once
// What a collider's surface sounds like underfoot. Bullet impacts, shell drops and the shared material asset
// join this component when weapons hit surfaces; until then the footstep sets are designer fields of the
// component itself (a surface without sets plays no footsteps).

#include <memory>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"

namespace SurfaceParameters {

/// One footstep set: the clips a step on the surface picks from.
struct FootstepsSounds {
    std::vector<std::shared_ptr<const platform::SoundClip>> FootstepsAudios;

    static void Describe(auto& f) { f.Field("FootstepsAudios", &FootstepsSounds::FootstepsAudios); }
};

}  // namespace SurfaceParameters

class Surface : public platform::Component {
    PLATFORM_COMPONENT(Surface)

    /// Footstep sets of player characters, indexed by the character's tag.
    std::vector<SurfaceParameters::FootstepsSounds> CharacterFootstepsSounds;
    /// Footstep sets of AI soldiers, indexed by the soldier's type.
    std::vector<SurfaceParameters::FootstepsSounds> EnemyFootstepsSounds;

    static void Describe(auto& f) {
        f.Field("CharacterFootstepsSounds", &Surface::CharacterFootstepsSounds)
            .Field("EnemyFootstepsSounds", &Surface::EnemyFootstepsSounds);
    }
};

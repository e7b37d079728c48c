#pragma once
// A collider's material as bullets, shells and footsteps meet it. With a Material the component takes the
// material's effects and sounds when it is created; without one its own footstep sets still sound, and
// bullets leave no sparks, decals, ricochets or penetration.

#include <memory>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "weapons/SurfaceParameters.h"

class Surface : public platform::Component {
    PLATFORM_COMPONENT(Surface)

    platform::Handle<SurfaceParameters> Material;    ///< the shared material record
    platform::Handle<platform::SceneObject> Sparks;  ///< copies of the material's values, taken on creation
    platform::Handle<platform::SceneObject> Hit;
    std::shared_ptr<const platform::SoundClip> HitAudio;
    std::vector<std::shared_ptr<const platform::SoundClip>> ShellDropSounds;
    /// Footstep sets of player characters, indexed by the character's tag.
    std::vector<SurfaceParameters::FootstepsSounds> CharacterFootstepsSounds;
    /// Footstep sets of AI soldiers, indexed by the soldier's type.
    std::vector<SurfaceParameters::FootstepsSounds> EnemyFootstepsSounds;
    platform::Handle<platform::SceneObject> Shadow;  ///< serves the content tools only

    static void Describe(auto& f) {
        f.Field("Material", &Surface::Material)
            .Field("Sparks", &Surface::Sparks)
            .Field("Hit", &Surface::Hit)
            .Field("HitAudio", &Surface::HitAudio)
            .Field("ShellDropSounds", &Surface::ShellDropSounds)
            .Field("CharacterFootstepsSounds", &Surface::CharacterFootstepsSounds)
            .Field("EnemyFootstepsSounds", &Surface::EnemyFootstepsSounds)
            .Field("Shadow", &Surface::Shadow);
    }

    /// Takes the material's effects and sounds when Material is set.
    void OnCreate() override;
    /// The material when it still exists.
    const SurfaceParameters* MaterialOf() const { return Material.Get(); }
};

#pragma once
// What a kind of material (concrete, metal, wood ...) does to bullets, shells and footsteps. One shared
// record per material: a template in content/surfaces/ carries it, and every Surface of that material points
// at it (`"Material": {"asset": "surfaces/concrete"}`), so the sounds and effects are loaded once.

#include <memory>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class SurfaceParameters : public platform::Component {
    PLATFORM_COMPONENT(SurfaceParameters)

    /// One footstep set: the clips a step on the surface picks from.
    struct FootstepsSounds {
        std::vector<std::shared_ptr<const platform::SoundClip>> FootstepsAudios;

        static void Describe(auto& f) { f.Field("FootstepsAudios", &FootstepsSounds::FootstepsAudios); }
    };

    platform::Handle<platform::SceneObject> Sparks;       ///< template of the impact sparks of bullets
    platform::Handle<platform::SceneObject> Hit;          ///< template of the bullet-hole decal
    std::shared_ptr<const platform::SoundClip> HitAudio;  ///< impact sound
    std::vector<std::shared_ptr<const platform::SoundClip>> ShellDropSounds;  ///< shells landing
    std::vector<FootstepsSounds> CharacterFootstepsSounds;  ///< player characters' sets, by character tag
    std::vector<FootstepsSounds> EnemyFootstepsSounds;      ///< AI soldiers' sets, by soldier type
    // Editing state of the material editor; not read in play.
    int currentCharacterTag = 0;
    int currentEnemyTag = 0;
    int tagsCount = 0;
    int inspectorTab = 0;
    int stepsTab = 0;
    int ricochetChance = 50;          ///< percent chance that a grazing bullet ricochets. [Limit: 0 to 100]
    float penetrationWidth = 1.0f;    ///< thickness a bullet passes through. [Units: m] [Limit: >= 0]
    bool stepsForAllEnemies = false;  ///< editing aid

    static void Describe(auto& f) {
        f.Field("Sparks", &SurfaceParameters::Sparks)
            .Field("Hit", &SurfaceParameters::Hit)
            .Field("HitAudio", &SurfaceParameters::HitAudio)
            .Field("ShellDropSounds", &SurfaceParameters::ShellDropSounds)
            .Field("CharacterFootstepsSounds", &SurfaceParameters::CharacterFootstepsSounds)
            .Field("EnemyFootstepsSounds", &SurfaceParameters::EnemyFootstepsSounds)
            .Field("currentCharacterTag", &SurfaceParameters::currentCharacterTag)
            .Field("currentEnemyTag", &SurfaceParameters::currentEnemyTag)
            .Field("tagsCount", &SurfaceParameters::tagsCount)
            .Field("inspectorTab", &SurfaceParameters::inspectorTab)
            .Field("stepsTab", &SurfaceParameters::stepsTab)
            .Field("ricochetChance", &SurfaceParameters::ricochetChance)
            .Range(0, 100)
            .Field("penetrationWidth", &SurfaceParameters::penetrationWidth)
            .AtLeast(0)
            .Field("stepsForAllEnemies", &SurfaceParameters::stepsForAllEnemies);
    }
};

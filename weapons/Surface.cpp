/*
 * Copies the shared material's handles and clips once on creation, so fields changed in the record
 * later do not reach this surface.
 */
#include "weapons/Surface.h"

void Surface::OnCreate() {
    const SurfaceParameters* material = Material.Get();
    if (material == nullptr) return;
    Sparks = material->Sparks;
    Hit = material->Hit;
    HitAudio = material->HitAudio;
    ShellDropSounds = material->ShellDropSounds;
    CharacterFootstepsSounds = material->CharacterFootstepsSounds;
    EnemyFootstepsSounds = material->EnemyFootstepsSounds;
}

/*
 * Calls TypeOf once for each of the four effects components; a new component type needs its own
 * line here.
 */
#include "platform/effects/EffectsTypes.h"

#include "platform/effects/Decal.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"

namespace platform {

void RegisterEffectsTypes() {
    TypeOf<ParticleEmitter>();
    TypeOf<LineStrip>();
    TypeOf<TrailStrip>();
    TypeOf<Decal>();
}

}  // namespace platform

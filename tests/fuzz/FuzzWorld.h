#pragma once
// For the entries that load content into a world: every game type registered once per process (so content
// can name them), and the settings of a fresh, seeded world over the shipped content folder.

#include "app/GameTypes.h"
#include "platform/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

inline platform::WorldSettings GameWorldSettings() {
    static const bool registered = [] {
        QuietLog();
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
    platform::WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = SHOOTER_SOURCE_DIR "/content";
    settings.scenes = {"scenes/fuzz"};  // no build list to read for every input
    return settings;
}

}  // namespace fuzz

#pragma once
// The level's home button: asks for an interstitial when it appears, and returns to the home screen.

#include "platform/core/World.h"

class myhomebtn final : public platform::Component {
    PLATFORM_COMPONENT(myhomebtn)
public:
    static void Describe(auto& f) { f.Method("myhome", &myhomebtn::myhome); }
    void OnStart() override;
    /// Un-pauses audio, restores the volume and the time scale, and loads the home screen (scene 0).
    void myhome();
};

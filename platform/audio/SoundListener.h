#pragma once
// The ears of the world, on a camera. Of the enabled listeners on active objects, the one enabled last
// hears; a second enabled listener is reported once.

#include "platform/core/Component.h"

namespace platform {

class SoundListener final : public Component {
    PLATFORM_COMPONENT(SoundListener)

    static void Describe(auto& f) { f.SingleInstance(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform

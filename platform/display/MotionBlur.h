#pragma once
// A camera's motion-blur settings (a flash grenade's blinding smear). The renderer does not draw it yet; the
// settings are what gameplay drives and what a later pass reads.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {

class MotionBlur final : public Component {
    PLATFORM_COMPONENT(MotionBlur)

    float shutterAngle = 270.0f;  ///< share of the frame the shutter is open, as an angle. [Units: degrees]
    int sampleCount = 5;          ///< samples along the motion. [Limit: 0 to 64]
    float frameBlending = 0.0f;   ///< share of the previous frame kept. [Limit: 0 to 1]

    static void Describe(auto& f) {
        f.Field("shutterAngle", &MotionBlur::shutterAngle)
            .Range(0, 360)
            .Field("sampleCount", &MotionBlur::sampleCount)
            .Range(0, 64)
            .Field("frameBlending", &MotionBlur::frameBlending)
            .Range(0, 1)
            .SingleInstance();
    }
};

}  // namespace platform

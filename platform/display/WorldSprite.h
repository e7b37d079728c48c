#pragma once
// A picture drawn in the world as a camera-facing quad (a chaser's face, a sign).

#include <memory>

#include "platform/core/World.h"
#include "platform/display/Texture.h"

namespace platform {

class WorldSprite final : public Component {
    PLATFORM_COMPONENT(WorldSprite)

    std::shared_ptr<const Sprite> sprite;  ///< the picture; nothing is drawn without one
    Color color = Color::White();          ///< multiplies the picture
    Vec2 size{1.0f, 1.0f};                 ///< width and height of the quad. [Units: m] [Limit: > 0]
    bool faceCamera = true;                ///< turn toward the camera; otherwise use the object's rotation

    static void Describe(auto& f) {
        f.Field("sprite", &WorldSprite::sprite)
            .Field("color", &WorldSprite::color)
            .Field("size", &WorldSprite::size)
            .Above(0)
            .Field("faceCamera", &WorldSprite::faceCamera);
    }
};

}  // namespace platform

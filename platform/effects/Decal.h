#pragma once
// A decal projector: projects a texture along the object's forward onto what lies in its box (blood,
// bullet holes). Each projector carries its own material values, so changing one never changes another.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

struct DecalMaterial {
    std::string mainTexture;  ///< texture asset name
    Color color;
    static void Describe(auto& f) {
        f.Field("mainTexture", &DecalMaterial::mainTexture).Field("color", &DecalMaterial::color);
    }
};

class Decal final : public Component {
    PLATFORM_COMPONENT(Decal)

    DecalMaterial material;
    Vec3 size{1.0f, 1.0f, 1.0f};  ///< projection box: width, height, depth in metres
    float fadeFactor = 1.0f;      ///< [Limit: 0 .. 1]

    static void Describe(auto& f) {
        f.Field("material", &Decal::material)
            .Field("size", &Decal::size)
            .AtLeast(0)
            .Field("fadeFactor", &Decal::fadeFactor)
            .Range(0, 1);
    }

    void SetMainTexture(std::string texture) { material.mainTexture = std::move(texture); }
    const std::string& MainTexture() const { return material.mainTexture; }
};

}  // namespace platform

#pragma once
// A damage-direction marker on the HUD: a copy of one of the HUD's marker pictures that sits at the screen's
// edge (or on a circle about the centre) in the direction the damage came from, seen from the character's
// view, and points at the centre. It fades in after 0.1 s and out 2.5 s after its hit; a hit from within 50
// degrees of a live marker renews that marker instead of adding one.

#include "character/Controller.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/UIGraphic.h"

class HitMarker final : public platform::Component {
    PLATFORM_COMPONENT(HitMarker)
public:
    platform::Vec3 targetPosition{0.0f};            ///< world point the marker points to
    platform::Handle<::Controller> player;          ///< the damaged character
    platform::Handle<platform::SceneObject> enemy;  ///< the attacker, for sizing only; none keeps the size
    platform::Handle<platform::UIRawImage> image;   ///< the marker's own picture
    platform::Vec2 center{0.0f};                    ///< screen centre, pixels
    float halfHeightScreen = 0.0f;
    float halfWeightScreen = 0.0f;
    float angleBetweenEnemyAndPlayer = 0.0f;  ///< the last direction, degrees clockwise from straight ahead
    int circleRadius = -1;                    ///< -1 along the screen's edge, else px of a 1080 px screen
    bool setPosition = false;                 ///< the marker has joined the character's list

    static void Describe(auto& f) {
        f.Field("targetPosition", &HitMarker::targetPosition)
            .Field("player", &HitMarker::player)
            .Field("enemy", &HitMarker::enemy)
            .Field("circleRadius", &HitMarker::circleRadius);
    }

    void OnStart() override;
    void OnUpdate() override;

    /// A new hit from about the same direction: fully visible again and a fresh 2.5 s before fading.
    void Restart();
    /// Scales the marker by the attacker's distance: 1.5 below 10 m, 1.3 below 30 m, 0.8 beyond 60 m.
    void CalculateSize();

    /// Distance of the marker from the screen centre for direction angle (degrees) on a screen with the
    /// given halves, along its edge.
    static float EdgeDistance(float angle, float halfWidth, float halfHeight);

private:
    platform::Routine EnableColor();
    platform::Routine DestroyTimeout();
    platform::Routine Destroy();
    void SetAlpha(float alpha);
};

#pragma once
// A grass zone: a player character standing (or, with hideOnlyWhenSquatting, crouching) inside the zone's
// rectangle is hidden in its grass. The rectangle is the zone's position plus or minus half its local scale
// in x and z; height plays no part. The zone marks the character itself (Controller::inGrass and
// currentGrassID), so soldiers' perception and the character's movement noise read the character alone.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

class AIArea;
class Controller;

class StealthZone final : public platform::Component {
    PLATFORM_COMPONENT(StealthZone)
public:
    /// Only a crouching character hides; one standing up inside the zone is seen again the next frame.
    bool hideOnlyWhenSquatting = false;

    // ---- Runtime ----
    platform::Handle<::AIArea> aiArea;  ///< the scene's AI zone, found at the first frame

    static void Describe(auto& f) { f.Field("hideOnlyWhenSquatting", &StealthZone::hideOnlyWhenSquatting); }

    /// Takes the scene's AI zone. Without one the zone idles (an optional scene element).
    void OnStart() override;
    /// Marks every character of the AI zone's records that is inside the rectangle, and clears the mark of
    /// one that has left it while marked by this zone.
    void OnUpdate() override;

    /// Strictly inside the zone's rectangle on the ground plane (world position).
    bool Contains(const platform::Vec3& position) const;
    /// The character is hidden in some grass zone: what perception asks before it sees a target.
    static bool IsHidden(const Controller& character);
    /// Applies the rule of this zone to one character now.
    void Apply(Controller& character) const;
};

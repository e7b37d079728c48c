#pragma once
// A sliding door. Its own object carries a trigger around the doorway; the moving part (door) slides in its
// parent's space between closedPosition and openedPosition. The player entering the trigger opens it; with
// automaticallyClose it closes 3 s after the player has left. With saveStatus the door remembers, in the
// preferences under its object's name, that it was opened, and starts open in every later load of a level
// holding a door of that name.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

class Door final : public platform::Component {
    PLATFORM_COMPONENT(Door)
public:
    /// What the door does this frame, for traces and tests.
    enum class State { Closed, Opening, Open, Waiting, Closing };

    platform::Handle<platform::SceneObject> door;  ///< the moving part
    platform::Vec3 openedPosition{0.0f};           ///< local position of the moving part when open. [Units: m]
    platform::Vec3 closedPosition{0.0f};           ///< local position of the moving part when closed. [Units: m]
    bool saveStatus = false;
    bool automaticallyClose = false;
    float speed = 1.0f;  ///< sliding speed. [Units: m/s] [Limit: >= 0]

    // ---- Runtime ----
    bool openDoor = false;  ///< the player is inside the trigger
    float timeout = 0.0f;   ///< seconds since the player left. [Units: s]

    /// Seconds the door waits after the player has left before it closes.
    static constexpr float kCloseDelay = 3.0f;
    /// Distance on each axis within which a closing door counts as shut.
    static constexpr float kClosedDelta = 0.1f;

    static void Describe(auto& f) {
        f.Field("door", &Door::door)
            .Field("openedPosition", &Door::openedPosition)
            .Field("closedPosition", &Door::closedPosition)
            .Field("saveStatus", &Door::saveStatus)
            .Field("automaticallyClose", &Door::automaticallyClose)
            .Field("speed", &Door::speed)
            .AtLeast(0);
    }

    /// A saved opening places the moving part open at once (the player still has to enter to keep it so).
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    State CurrentState() const;
    /// Times the player has entered the doorway.
    int OpenCount() const { return openCount_; }

private:
    platform::Vec3 PartPosition() const;
    int openCount_ = 0;
};

#pragma once
// The --trace file: one JSON object per line for each player character at the end of every frame, so a run
// (headless, replayed or in the window) can be followed and compared. Fields, in this order:
//   frame     the world's frame count (1 in the first frame)
//   time      game time in seconds
//   name      the character's object name
//   position  world position [x, y, z] in metres
//   yaw       the character's yaw in degrees, [0, 360)
//   velocity  the change of position since the previous traced frame over the frame time [x, y, z], m/s
//   grounded  the ground check found the floor; crouching, sprinting, jumping: the movement states
//   health    current health
//   view      the current camera type: "ThirdPerson", "FirstPerson" or "TopDown"
//   camera    the character's camera (position, rotation, field of view, occluded) or null
//   weapon    the weapon in hand, {"name", "attack": its current attack's kind, "magazine", "reserve"}, or null
// After them, a line for each shot fired this frame (a shotgun's pellets in the same line):
//   {"frame", "time", "shot": the character, "weapon": name, "attack": index, "pellets": n,
//    "hits": [{"object": name, "bone": "Head" | "Hands" | "Legs" | "Body" or null, "damage": d}...]}
//   where a flying bullet's target is listed with its damage and "flying": true (the bullet delivers it).
// After them, a line for each AI soldier every frame:
//   {"frame", "time", "soldier": name, "state": "Waypoints" | "Warning" | "Attack", "attention": value,
//    "target": the name of the character it attacks or null, "position": [x, y, z], "health": value}
// then a line for each level prop that did something this frame:
//   {"frame", "time", "door": name, "state": "closed" | "opening" | "open" | "waiting" | "closing"}
//     when a door's state changes (and once for each door in its first traced frame);
//   {"frame", "time", "portal": name, "traveller": name, "to": [x, y, z]} for a transfer;
//   {"frame", "time", "damageZone": name, "hits": n, "damage": d} for the burns of the frame (one hit is one
//     character or soldier burnt in one physics step).

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Math.h"

class CharacterTrace final : public platform::WorldSystem {
public:
    explicit CharacterTrace(platform::World& world) : WorldSystem(world) {}
    ~CharacterTrace() override;

    /// Starts writing to path (truncating it); false with a message on stderr when it cannot be opened.
    bool Open(const std::string& path);
    void OnFrameEnd() override;

private:
    void TraceShots();
    struct Last {
        int id = 0;
        platform::Vec3 position{0.0f};
    };
    /// What the trace last wrote about a prop: a door's state, a portal's transfers, a zone's hits and damage.
    struct PropSeen {
        int id = 0;
        int count = -1;
        float amount = 0.0f;
    };
    PropSeen& Seen(int id);
    void TraceProps();
    void TraceSoldiers();
    /// One line per projectile in flight, and one per explosion in the frame it acted (with the damage it dealt).
    void TraceProjectiles();

    std::FILE* file_ = nullptr;
    std::vector<Last> last_;
    std::vector<PropSeen> props_;
};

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
    struct Last {
        int id = 0;
        platform::Vec3 position{0.0f};
    };
    std::FILE* file_ = nullptr;
    std::vector<Last> last_;
};

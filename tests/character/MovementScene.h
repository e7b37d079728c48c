#pragma once
// A world for the character's movement tests: the shipped settings and layers, a floor, and a player
// character with hips, head and upper-body bones, a direction marker and a small animation graph whose
// walk carries root motion (4 m/s forward). Keys are pushed through the scripted keyboard.

#include <memory>

#include "character/Controller.h"
#include "platform/core/World.h"
#include "platform/input/InputTypes.h"
#include "tests/support/WorldFixture.h"

namespace character_tests {

/// The test graph: Idle and "Walk" (a blend over Horizontal/Vertical with root motion, footstep
/// events), the jump states, and every parameter the controller writes.
std::shared_ptr<const platform::AnimationGraph> WalkerGraph();

struct Walker {
    platform::SceneObject* root = nullptr;
    Controller* controller = nullptr;
    platform::SceneObject* hips = nullptr;
    platform::SceneObject* head = nullptr;
    platform::SceneObject* topBody = nullptr;
    platform::SceneObject* direction = nullptr;
};

class MovementWorld : public testing_support::WorldFixture {
protected:
    explicit MovementWorld(float frameStep = 1.0f / 60.0f);
    ~MovementWorld() override;

    /// A fresh world on the shipped content with a keyboard, a mouse and a touchscreen.
    void FreshWorld();
    /// A static box (a floor, a wall, a ceiling) of full size `size` centred at `centre`.
    platform::SceneObject* Box(const platform::Vec3& centre, const platform::Vec3& size);
    /// The floor: its top at y = 0.
    void Floor() { Box({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f}); }
    /// A character at position in view; its set-up runs in the next frame.
    Walker MakeWalker(const platform::Vec3& position,
                      CharacterHelper::CameraType view = CharacterHelper::CameraType::FirstPerson);
    /// Runs the set-up and the height measurement (0.1 s).
    void Settle() { Step(0.25f); }
    void Press(platform::Key key, bool down);
};

}  // namespace character_tests

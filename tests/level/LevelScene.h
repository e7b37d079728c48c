#pragma once
// Small level scenes built in code for the level tests: a floor with a navigation mesh, a player character
// with a "swat" body collider, chasers with their agent, trigger, effects and face, the level's rule keeper
// with its texts and win panel, and the "myscreen" flash.

#include <vector>

#include "character/Controller.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

namespace level_test {

/// Height of a chaser's origin above the ground, where its trigger and sight fan sit.
inline constexpr float kChaserBodyHeight = 0.9f;

class LevelScene : public testing_support::WorldFixture {
protected:
    explicit LevelScene(float frameStep = 1.0f / 60.0f);
    void SetUp() override;

    /// A flat floor of the given size with a navigation surface built over it.
    void BuildFloor(float size = 40.0f);
    /// The player character at p: tag "Player", a Controller, an audio source and a "swat body" collider.
    Controller* AddPlayer(const platform::Vec3& p, float health = 100.0f);
    /// A chaser at p facing yaw, with patrol points (at least one).
    myenemctr* AddChaser(const platform::Vec3& p, std::vector<platform::Vec3> patrol, float yaw = 0.0f);
    /// The rule keeper with its texts and win panel; faces optional.
    ingamemanage* AddRules(float limit, float adstim = 1000.0f, int faces = 0);
    /// An object tagged "bul" with a small trigger and a kinematic body, at p.
    platform::SceneObject* AddBullet(const platform::Vec3& p);
    /// Moves an object with a body and lets one physics step see it.
    void Place(platform::SceneObject& o, const platform::Vec3& p) { o.GetTransform().SetPosition(p); }
    platform::UIText* TimeText() { return timeText_.Get(); }
    platform::UIText* KillText() { return killText_.Get(); }
    platform::SceneObject* WinPanel() { return winPanel_.Get(); }
    platform::SceneObject* Screen() { return screen_.Get(); }

    platform::Handle<platform::UIText> timeText_, killText_;
    platform::Handle<platform::SceneObject> winPanel_, screen_;
};

}  // namespace level_test

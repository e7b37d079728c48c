#pragma once
// A world for tests: seeded generator, fixed frame step, Step(seconds).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace testing_support {

/// The project's content folder in the source tree.
std::filesystem::path ContentDir();

class WorldFixture : public ::testing::Test {
protected:
    explicit WorldFixture(float frameStep = 1.0f / 60.0f, std::uint64_t seed = 1234);

    platform::World& W() { return *world_; }
    /// Runs frames of the fixture's step until at least seconds of unscaled time have passed.
    void Step(float seconds);
    void Frames(int count);
    /// A fresh world with other settings (replaces the current one).
    void ResetWorld(platform::WorldSettings settings);

    float frameStep_;
    std::unique_ptr<platform::World> world_;
};

}  // namespace testing_support

/*
 * Builds the test world and advances it in equal ticks, so tests count time in whole frames.
 */
#include "tests/support/WorldFixture.h"

#include <cmath>

namespace testing_support {

std::filesystem::path ContentDir() { return std::filesystem::path(SHOOTER_SOURCE_DIR) / "content"; }

WorldFixture::WorldFixture(float frameStep, std::uint64_t seed) : frameStep_(frameStep) {
    platform::WorldSettings s;
    s.seed = seed;
    world_ = std::make_unique<platform::World>(s);
}

void WorldFixture::Step(float seconds) {
    // Rounds up to whole frames; the 1e-4 slack keeps float error from adding one, so 0.15 s at
    // 1/60 is 9 frames.
    int n = static_cast<int>(std::ceil(seconds / frameStep_ - 1e-4f));
    Frames(n);
}

void WorldFixture::Frames(int count) {
    for (int i = 0; i < count; ++i) world_->Tick(frameStep_);
}

void WorldFixture::ResetWorld(platform::WorldSettings settings) {
    // The old world goes first, and pointers into it die here.
    world_.reset();
    world_ = std::make_unique<platform::World>(std::move(settings));
}

}  // namespace testing_support

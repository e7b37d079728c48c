#pragma once
// Small levels for navigation tests: a world with one surface built from boxes fed in directly.

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavLink.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/Navigation.h"
#include "tests/support/WorldFixture.h"

namespace nav_test {

using platform::Vec3;

class NavLevel : public testing_support::WorldFixture {
protected:
    explicit NavLevel(float frameStep = 1.0f / 60.0f) : WorldFixture(frameStep) {
        platform::RegisterNavigationTypes();
        MakeSurface();
    }

    /// The level object with its surface (4 m tiles, 0.1 m cells, agents of radius 0.3).
    void MakeSurface() {
        level_ = W().CreateObject("Level");
        level_->SetActive(false);  // configure before the surface's first enable
        surface_ = level_->AddComponent<platform::NavSurface>();
        surface_->buildOnEnable = false;
        surface_->agentRadius = 0.3f;
        surface_->cellSize = 0.1f;
        surface_->cellHeight = 0.1f;
        surface_->tileSize = 40;
        level_->SetActive(true);
    }

    platform::Navigation& Nav() { return W().GetSystem<platform::Navigation>(); }

    /// A floor slab whose top lies at height y.
    int Floor(float x0, float z0, float x1, float z1, float y = 0.0f) {
        return surface_->AddBox(Vec3((x0 + x1) * 0.5f, y - 0.25f, (z0 + z1) * 0.5f),
                                Vec3((x1 - x0) * 0.5f, 0.25f, (z1 - z0) * 0.5f));
    }
    /// A wall standing on the ground at y = 0, from (x0, z0) to (x1, z1), 2 m high.
    int Wall(float x0, float z0, float x1, float z1, float height = 2.0f) {
        return surface_->AddBox(Vec3((x0 + x1) * 0.5f, height * 0.5f, (z0 + z1) * 0.5f),
                                Vec3((x1 - x0) * 0.5f, height * 0.5f, (z1 - z0) * 0.5f));
    }
    void Build() {
        const auto& r = surface_->BuildNow();
        ASSERT_EQ(r.status, platform::NavBuildStatus::Built);
    }

    platform::NavAgent* Agent(const Vec3& p, const char* name = "Agent") {
        platform::SceneObject* o = W().CreateObject(name);
        o->GetTransform().SetPosition(p);
        platform::NavAgent* a = o->AddComponent<platform::NavAgent>();
        a->radius = 0.3f;
        return a;
    }

    /// Runs frames until done() holds or seconds pass; returns whether it held.
    template <class F>
    bool StepUntil(float seconds, F done) {
        const int frames = static_cast<int>(seconds / frameStep_) + 1;
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            W().Tick(frameStep_);
        }
        return done();
    }

    static float Flat(const Vec3& a, const Vec3& b) {
        const Vec3 d = a - b;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    platform::SceneObject* level_ = nullptr;
    platform::NavSurface* surface_ = nullptr;
};

}  // namespace nav_test

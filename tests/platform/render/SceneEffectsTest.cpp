// A world's effects drawn by the scene renderer: particles, trails and line strips show where they are.

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/effects/Decal.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"
#include "platform/render/SceneRenderer.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

// Puts effect components into a small world, draws it through the scene renderer and checks which
// part of the picture changed. SetUp adds a tagged camera at z = -10, and Picture draws the world
// over a black background and reads the pixels back. The test compares each picture with that
// background, so one effect at a time may be present: each object is destroyed and the world
// ticked before the next is made. The trail comes last because it needs several ticks of movement.
class SceneEffectsTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one goes on running.
        // Without a context it has to stop here too, before building the scene.
        if (!context_) GTEST_SKIP();
        SceneObject* cam = world_.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        cam->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -10.0f));
    }
    /// The picture of the world as the game draws it.
    RgbaImage Picture() {
        SceneRenderer scene(*renderer_);
        SceneDrawOptions options;
        options.clearColor = kClear;
        scene.Draw(world_, options);
        return context_->ReadPixels();
    }
    const Color kClear{0.0f, 0.0f, 0.0f, 1.0f};
    World world_;
};

TEST_F(SceneEffectsTest, ParticlesTrailsAndLinesShowWhereTheyAre) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> make;
        bool leftHalf;  // where in the picture it must show
    };
    const Case cases[] = {
        {"particles",
         [](SceneObject& o) {
             o.GetTransform().SetPosition(Vec3(-2.0f, 0.0f, 0.0f));
             auto* e = o.AddComponent<ParticleEmitter>();
             e->startSpeed = 0.0f;
             e->startSize = 1.5f;
             e->startColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
             // No tick runs between this call and the picture, so the particles are drawn where
             // they were emitted.
             e->Emit(3);
         },
         true},
        {"line strip",
         [](SceneObject& o) {
             auto* l = o.AddComponent<LineStrip>();
             l->positions = {Vec3(2.0f, -1.0f, 0.0f), Vec3(2.0f, 1.0f, 0.0f), Vec3(3.0f, 1.0f, 0.0f)};
             l->startColor = Color(0.0f, 1.0f, 0.0f, 1.0f);
         },
         false},
        {"decal",
         [](SceneObject& o) {
             // Projecting away from the camera onto a wall behind it, as a scorch mark is made.
             o.GetTransform().SetPosition(Vec3(-2.5f, -1.0f, 0.0f));
             auto* d = o.AddComponent<Decal>();
             d->size = Vec3(1.5f, 1.5f, 0.2f);
             d->material.color = Color(0.9f, 0.1f, 0.1f, 1.0f);
         },
         true},
        {"faded decal",
         [](SceneObject& o) {
             auto* d = o.AddComponent<Decal>();
             d->fadeFactor = 0.0f;
         },
         true},
    };
    for (const Case& c : cases) {
        SceneObject* o = world_.CreateObject(c.what);
        c.make(*o);
        const PixelBox box = Differing(Picture(), Expected(kClear));
        if (std::string_view(c.what) == "faded decal") {
            EXPECT_EQ(box.count, 0) << "a decal faded out draws nothing";
            world_.Destroy(o);
            // A tick of zero seconds gives the world a step after Destroy without moving time on.
            world_.Tick(0.0f);
            continue;
        }
        // This check must accompany the side checks: an empty box has maxX = -1 and minX = 64,
        // which would pass either of them.
        EXPECT_GT(box.count, 0) << c.what;
        // The camera looks along +z, so world +x is the picture's right.
        if (c.leftHalf)
            EXPECT_LT(box.maxX, kWidth / 2) << c.what;
        else
            EXPECT_GE(box.minX, kWidth / 2) << c.what;
        world_.Destroy(o);
        world_.Tick(0.0f);
        EXPECT_EQ(Differing(Picture(), Expected(kClear)).count, 0) << c.what << " gone";
    }

    // A trail shows the way its object went.
    SceneObject* runner = world_.CreateObject("Runner");
    auto* trail = runner->AddComponent<TrailStrip>();
    trail->startColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    trail->time = 10.0f;
    // Eleven ticks take about 0.18 seconds, far below the trail time of 10, while x runs from -3
    // to 0 at height 2.
    for (int i = 0; i <= 10; ++i) {
        runner->GetTransform().SetPosition(Vec3(-3.0f + 0.3f * i, 2.0f, 0.0f));
        world_.Tick(1.0f / 60.0f);
    }
    ASSERT_GE(trail->PointCount(), 2);
    const PixelBox box = Differing(Picture(), Expected(kClear));
    EXPECT_GT(box.count, 0);
    EXPECT_LT(box.maxY, kHeight / 2) << "above the middle of the picture";
}

}  // namespace
}  // namespace render_test

// The game's own drawing pass: a held weapon shows as a box at its place (in the eyes' view low on the right,
// where the hands do not reach), and one put away shows nothing; the debug overlay shows the hand targets and
// a grenade's arc.

#include <gtest/gtest.h>

#include "app/GameDrawing.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

/// Pixels of the picture that are not the clear colour (black).
int Drawn(const RgbaImage& image) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] > 0) ++n;
    return n;
}

TEST(GameDrawing, AHeldWeaponIsABoxAtItsPlace) {
    auto context = OffscreenContext::Create(64, 48);
    if (!context) GTEST_SKIP() << "no offscreen drawing context on this machine";
    Renderer renderer(*context);
    SceneRenderer scene(renderer);
    AddGameDrawing(scene);
    World world;
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -1.0f));
    // Held across the view: its length lies along the picture's rows.
    SceneObject* hand = world.CreateObject("Hand");
    hand->GetTransform().SetPosition(Vec3(-0.12f, 0.0f, 0.0f));
    hand->GetTransform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    WeaponController* weapon = hand->AddComponent<WeaponController>();
    SceneDrawOptions options;
    options.clearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    auto picture = [&] {
        scene.Draw(world, options);
        return context->ReadPixels();
    };

    const RgbaImage held = picture();
    // 0.32 m by 0.12 m seen from 1 m away: about 13 by 5 pixels of the 48 rows that show 1.15 m.
    EXPECT_GT(Drawn(held), 40) << "the box is drawn whole";
    const std::size_t middle = (static_cast<std::size_t>(24) * 64 + 32) * 4;
    EXPECT_GT(held.pixels[middle] + held.pixels[middle + 1] + held.pixels[middle + 2], 0) << "at its place";
    weapon->SetEnabled(false);
    EXPECT_EQ(Drawn(picture()), 0) << "a weapon put away is not drawn";
}

TEST(GameDrawing, InTheEyesViewThePlayersWeaponIsSeenLowOnTheRight) {
    auto context = OffscreenContext::Create(64, 48);
    if (!context) GTEST_SKIP() << "no offscreen drawing context on this machine";
    LogCapture quiet;
    Renderer renderer(*context);
    SceneRenderer scene(renderer);
    AddGameDrawing(scene);
    World world;
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    auto* rig = cam->AddComponent<CameraController>();
    rig->Camera = Handle<Camera>(camera);
    SceneObject* body = world.CreateObject("Player");
    auto* player = body->AddComponent<Controller>();
    player->ActiveCharacter = true;
    player->CameraController = Handle<CameraController>(rig);
    // The hand hangs far below the view, as it does at the eyes' height.
    SceneObject* hand = world.CreateObject("Hand");
    hand->GetTransform().SetPosition(Vec3(0.2f, -0.8f, 0.0f));
    WeaponController* weapon = hand->AddComponent<WeaponController>();
    weapon->Controller = Handle<Controller>(player);
    SceneDrawOptions options;
    options.clearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    auto picture = [&] {
        scene.Draw(world, options);
        return context->ReadPixels();
    };
    // Drawn pixels in the picture's lower right and upper left quarters (the rows run from the top).
    auto quarters = [](const RgbaImage& image) {
        int lowerRight = 0, upperLeft = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
                if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] == 0) continue;
                if (x >= 32 && y >= 24) ++lowerRight;
                if (x < 32 && y < 24) ++upperLeft;
            }
        return std::pair{lowerRight, upperLeft};
    };

    player->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    EXPECT_EQ(Drawn(picture()), 0) << "over the shoulder the weapon is at the hand, out of this view";
    player->TypeOfCamera = CharacterHelper::CameraType::FirstPerson;
    const auto [lowerRight, upperLeft] = quarters(picture());
    EXPECT_GT(lowerRight, 20);
    EXPECT_EQ(upperLeft, 0);
}

TEST(GameDrawing, TheOverlayShowsTheHandTargetsAndAGrenadesArc) {
    auto context = OffscreenContext::Create(64, 48);
    if (!context) GTEST_SKIP() << "no offscreen drawing context on this machine";
    LogCapture quiet;
    Renderer renderer(*context);
    SceneRenderer scene(renderer);
    bool overlay = false;
    AddGameDrawing(scene, [&] { return overlay; });
    World world;
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -0.5f));
    SceneObject* body = world.CreateObject("Player");
    auto* player = body->AddComponent<Controller>();
    player->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    // The weapon lies out of the view; its right-hand target stands in the middle of it.
    SceneObject* hand = world.CreateObject("Hand");
    hand->GetTransform().SetPosition(Vec3(0.0f, -5.0f, 0.0f));
    WeaponController* weapon = hand->AddComponent<WeaponController>();
    weapon->Controller = Handle<Controller>(player);
    SceneObject* target = world.CreateObject("Right Hand Object");
    weapon->IkObjects.RightObject = target->GetHandle();
    SceneDrawOptions options;
    options.clearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    auto picture = [&] {
        scene.Draw(world, options);
        return context->ReadPixels();
    };
    EXPECT_EQ(Drawn(picture()), 0) << "without the overlay nothing shows";
    overlay = true;
    const int targets = Drawn(picture());
    EXPECT_GT(targets, 4) << "the target's cross";

    // A grenade in hand: its throw rises from the hand into the view and falls again.
    weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Grenade;
    weapon->Attacks[0].flightSpeed = 10.0f;
    weapon->Attacks[0].applyGravity = true;
    hand->GetTransform().SetPosition(Vec3(-0.25f, -0.15f, 0.5f));
    player->GetTransform().SetEulerAngles(Vec3(-45.0f, 90.0f, 0.0f));
    EXPECT_GT(Drawn(picture()), targets + 10) << "the arc";
}

}  // namespace

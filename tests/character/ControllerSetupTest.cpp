// The character's set-up: the starting view, what the set-up adds, the settings fallback, the device
// subscription across re-enabling, and the game manager's rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "level/GameManager.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavObstacle.h"
#include "tests/character/MovementScene.h"

namespace {

using namespace character_tests;
using CharacterHelper::CameraType;

// The character's set-up runs with its first frames, so these tests write fields between
// MakeWalker and the first Frames or Settle call as the set-up's input, and read its results
// afterwards. A value written later tests what a running character keeps or resets instead.
class Setup : public MovementWorld {};

// An active designed view is kept. Otherwise the order first person, top-down, third person
// decides: a designed first person that is inactive goes to top-down although third person is
// active too. With no active view the designed third person stays and one error is logged.
TEST_F(Setup, StartingViewComesFromTheDesignedViewAndTheActiveFlags) {
    struct Case {
        CameraType designed;
        bool fp, tp, td, alwaysTDAim, lockCamera;
        CameraType expected;
        bool emulated;
        bool error;
    };
    const Case cases[] = {
        {CameraType::ThirdPerson, true, true, true, true, false, CameraType::ThirdPerson, false, false},
        {CameraType::FirstPerson, true, true, true, true, false, CameraType::FirstPerson, false, false},
        {CameraType::TopDown, true, true, true, true, false, CameraType::TopDown, false, false},
        {CameraType::TopDown, true, true, true, false, true, CameraType::TopDown, false, false},
        // Top-down without aiming or a fixed camera is the free top-down view of the third person.
        {CameraType::TopDown, true, true, true, false, false, CameraType::ThirdPerson, true, false},
        // An inactive designed view: the first active of first person, top-down, third person.
        {CameraType::ThirdPerson, true, false, true, true, false, CameraType::FirstPerson, false, false},
        {CameraType::FirstPerson, false, true, true, true, false, CameraType::TopDown, false, false},
        {CameraType::TopDown, false, true, false, true, false, CameraType::ThirdPerson, false, false},
        {CameraType::ThirdPerson, false, false, false, true, false, CameraType::ThirdPerson, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "designed " << static_cast<int>(k.designed) << " fp " << k.fp << " tp "
                                          << k.tp << " td " << k.td);
        Walker w = MakeWalker({0, 0, 0}, k.designed);
        CharacterHelper::CameraParameters& p = w.controller->CameraParameters;
        p.activeFP = k.fp;
        p.activeTP = k.tp;
        p.activeTD = k.td;
        p.alwaysTDAim = k.alwaysTDAim;
        p.lockCamera = k.lockCamera;
        // Created anew for each row and before the frame that runs the set-up, so the count below
        // covers this row alone.
        platform::LogCapture log;
        Frames(1);
        EXPECT_EQ(w.controller->TypeOfCamera, k.expected);
        EXPECT_EQ(w.controller->emulateTDModeLikeTP, k.emulated);
        EXPECT_EQ(log.Count("Please select any active camera view."), k.error ? 1 : 0) << log.Dump();
        W().Destroy(w.root);
        // Gives the destruction a frame to finish, so the next row's walker starts without this
        // one beside it.
        Frames(1);
    }
}

TEST_F(Setup, FirstFrameMakesTheCharacterPlayable) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    // Starts before the first frame, so an error logged anywhere in the set-up makes the last
    // expectation fail and the dump shows it.
    platform::LogCapture log;
    Settle();
    Controller& c = *w.controller;
    ASSERT_NE(c.CharacterController.Get(), nullptr);
    const platform::CapsuleMover& mover = *c.CharacterController.Get();
    // With a height of 1.0 and its centre at 0.51, the capsule spans from 0.01 to 1.01 m above the
    // character's origin.
    EXPECT_FLOAT_EQ(mover.center->y, 0.51f);
    EXPECT_FLOAT_EQ(mover.height, 1.0f);
    EXPECT_FLOAT_EQ(mover.radius, 0.35f);
    EXPECT_NE(w.root->GetComponent<platform::NavObstacle>(), nullptr);
    ASSERT_NE(c.noiseCollider.Get(), nullptr);
    EXPECT_EQ(w.root->Tag(), "Player");
    EXPECT_EQ(w.head->Layer(), W().GetLayers().NameToLayer("Character"));
    ASSERT_NE(c.newController, nullptr) << "the character plays its own copy of the graph";
    EXPECT_EQ(c.anim.Get()->Overrides(), c.newController);
    // The override list holds one entry for each slot of the copied graph.
    EXPECT_EQ(c.ClipOverrides.overrides.size(), static_cast<std::size_t>(c.newController->SlotCount()));
    EXPECT_FLOAT_EQ(c.defaultGravity, -9.81f);
    EXPECT_NEAR(c.defaultHeight, 1.0f, 0.02f) << "hips to the floor";
    EXPECT_NEAR(c.headHeight, 1.7f, 0.02f) << "head to the floor";
    EXPECT_TRUE(c.ActiveCharacter) << "without a game manager the character is under control";
    ASSERT_NE(c.ColliderToObjectsDetection.Get(), nullptr);
    EXPECT_EQ(c.ColliderToObjectsDetection.Get()->Name(), "ColliderToCheckObjects");
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0) << log.Dump();
}

TEST_F(Setup, ReEnablingRepeatsOnlyTheEveryTimeStepsAndKeepsOneDeviceSubscription) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    Controller& c = *w.controller;
    platform::InputSystem& input = W().GetSystem<platform::InputSystem>();
    // Taken after Settle, so the count already includes this character's own subscription. The
    // checks below compare with it and do not assume that nobody else listens.
    const int listeners = input.DeviceChanges().ListenerCount();
    // Keeps the pointer itself: the later comparison holds only if re-enabling leaves the same
    // settings object in place, and a fresh load with equal values would fail it.
    const auto settings = c.projectSettings;
    Press(platform::Key::C, true);  // crouching starts the binding's one-second pause
    Frames(1);
    Press(platform::Key::C, false);
    // Makes sure the pause is really running; otherwise the later check that the binding is ready
    // would prove nothing.
    ASSERT_FALSE(c.CrouchBindingReady());
    c.isSprint = true;
    c.TypeOfCamera = CameraType::ThirdPerson;  // a later view change is kept, not chosen again
    // Several rounds make a leak add up: one extra subscription on each enabling would leave three
    // too many.
    for (int i = 0; i < 3; ++i) {
        c.SetEnabled(false);
        Frames(1);
        c.SetEnabled(true);
        Frames(1);
    }
    EXPECT_EQ(input.DeviceChanges().ListenerCount(), listeners);
    EXPECT_EQ(c.projectSettings, settings);
    EXPECT_EQ(c.TypeOfCamera, CameraType::ThirdPerson);
    EXPECT_FALSE(c.isSprint) << "the movement states are reset";
    EXPECT_FALSE(c.isCrouch);
    // Disabling stops the routine that would have ended the pause, so enabling has to make the
    // binding ready itself.
    EXPECT_TRUE(c.CrouchBindingReady()) << "its stopped pause does not leave the binding dead";
    // One of each shows that the components added by the first set-up are not added again.
    EXPECT_EQ(w.root->GetComponents<platform::NavObstacle>().size(), 1u);
    EXPECT_EQ(w.root->GetComponents<platform::CapsuleMover>().size(), 1u);

    // The subscription ends with the character; a device arriving later reaches nobody.
    W().Destroy(w.root);
    Frames(1);
    EXPECT_EQ(input.DeviceChanges().ListenerCount(), listeners - 1);
    platform::DeviceDescription pad;
    pad.kind = platform::DeviceKind::Gamepad;
    // Nothing is expected after this event: the frame only has to pass without a call into the
    // destroyed character.
    input.Scripted().Push(platform::InputEvent::Added(platform::InputScript::kFirstGamepad, pad));
    Frames(1);
}

TEST_F(Setup, AMissingInputAssetIsLoggedAndTheDefaultsServe) {
    platform::WorldSettings s;
    s.contentRoot = std::filesystem::path(SHOOTER_SOURCE_DIR) / "tests" / "character";  // no Input.json here
    // Has to come before the floor and the walker, because it replaces the world they are created
    // in.
    ResetWorld(s);
    Floor();
    platform::LogCapture log;
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    // Asks for at least one message naming the file, so logging it more than once is allowed.
    EXPECT_GE(log.Count("Input.json"), 1) << log.Dump();
    ASSERT_NE(w.controller->projectSettings, nullptr);
    EXPECT_FALSE(w.controller->projectSettings->mobileDebug);
    Step(0.5f);  // plays on without bindings
    EXPECT_NEAR(w.root->GetTransform().Position().y, 0.0f, 0.02f);
}

TEST_F(Setup, AGameManagerMakesEveryoneFairGameAndTheCharacterLocal) {
    platform::SceneObject* o = W().CreateObject("Game Manager");
    o->AddComponent<GameManager>();
    // Created after the manager, so the manager is already in the scene when the set-up looks for
    // it.
    Walker w = MakeWalker({0, 0, 0});
    // Both fields start out different from the expected values, so the checks pass only if the
    // set-up overwrites them.
    w.controller->canKillOthers = MultiplayerHelper::CanKillOthers::OnlyOpponents;
    w.controller->isRemoteCharacter = true;
    Frames(1);
    EXPECT_EQ(w.controller->canKillOthers, MultiplayerHelper::CanKillOthers::Everyone);
    EXPECT_FALSE(w.controller->isRemoteCharacter);
    EXPECT_EQ(w.controller->gameManager.Get(), o->GetComponent<GameManager>());
}

}  // namespace

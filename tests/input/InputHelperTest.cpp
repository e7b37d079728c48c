/*
 * Checks the input helpers by feeding scripted keys, touches, mouse moves and pad reports into a
 * test world and reading back what the helpers write into a character, two stick objects and a few
 * direction values. The tests queue events, run a frame so the input system takes them in, and
 * then call the helper. Live controls are built from the saved slots in a separate step, which has
 * to be repeated when a device comes or goes. The stick arithmetic is also tested without a world,
 * and the last test uses the real Controller.
 */
#include <gtest/gtest.h>

#include <memory>

#include "input/InputHelper.h"
#include "input/LogitechDualAction.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "tests/platform/ui/UIFixture.h"

using platform::ButtonControl;
using platform::InputEvent;
using platform::Key;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr int kPad = platform::InputScript::kFirstGamepad;

struct FakeInventory {
    bool enablePickUpTooltip = false;
};
struct InventoryRef {
    FakeInventory* inventory = nullptr;
    FakeInventory* Get() const { return inventory; }
};
struct FakeUIManager {
    bool moveStickAlwaysVisible = false;
    bool fixedPosition = false;
    float moveStickRange = 100.0f;
};
/// The character fields the input helpers read and write.
struct FakeCharacter {
    platform::Handle<platform::AnimationStateMachine> anim;
    std::shared_ptr<const ProjectSettings> projectSettings;
    InventoryRef inventoryManager;
    Vec3 directionVector{0.0f};
    bool hasMoveButtonPressed = false;
    // Set while a move key is down and already cleared in the release frame, although that frame
    // still adds movement.
    bool clickMoveButton = false;
    bool isSprint = false;
    bool isCrouch = false;
    bool isPause = false;
    // Sprint by stick ends once this timer passes 0.5 seconds. Nothing in this struct raises it,
    // so the sprint test sets it by hand.
    float changeSprintStateTimeout = 0.0f;
    // The id of the finger the stick follows, or -1 for none. Zero is a real finger id, so it
    // cannot mean none.
    int touchId = -1;
};

// Saved bindings, indexed by slot. The tests rely on slot 2 being Space or South, slot 12 moving
// forward, slot 15 moving left, and gamepad slots 4 and 8 sharing one button. Gamepad slot 0 must
// stay unbound.
std::shared_ptr<ProjectSettings> BoundSettings() {
    auto s = std::make_shared<ProjectSettings>();
    using InputHelper::GamepadButtons;
    using InputHelper::KeyboardCodes;
    s->keyboardButtonsInProjectSettings[2] = KeyboardCodes::Space;
    s->keyboardButtonsInProjectSettings[3] = KeyboardCodes::LeftMouseButton;
    s->keyboardButtonsInProjectSettings[12] = KeyboardCodes::W;
    s->keyboardButtonsInProjectSettings[15] = KeyboardCodes::A;
    s->gamepadButtonsInProjectSettings[2] = GamepadButtons::SouthButton;
    s->gamepadButtonsInProjectSettings[4] = GamepadButtons::WestButton;  // reload shares the pick-up button
    s->gamepadButtonsInProjectSettings[8] = GamepadButtons::WestButton;
    s->gamepadButtonsInProjectSettings[9] = GamepadButtons::DpadDownButton;
    s->gamepadSticksInProjectSettings[1] = InputHelper::GamepadSticks::RightStick;
    return s;
}

// The character, UI values and stick objects are shared by the helper calls of a test, so a press,
// a drag and a release can be checked one after the other.
class InputHelperTest : public testing_support::UIFixture {
protected:
    InputHelperTest() {
        settings = BoundSettings();
        character.projectSettings = settings;
        character.inventoryManager.inventory = &inventory;
        stick = W().CreateObject("Stick", CanvasT());
        outline = W().CreateObject("Outline", CanvasT());
        stick->SetActive(false);
        outline->SetActive(false);
    }

    platform::InputSystem& Input() { return *input_; }
    // Plugs in a scripted pad with no manufacturer and zero ids. The pad exists once the next
    // frame has run, so Bind has to come after that frame to attach its buttons.
    void AddPad(std::string product = "Pad") {
        Script().Push(
            InputEvent::Added(kPad, {platform::DeviceKind::Gamepad, "Scripted", "", std::move(product), 0, 0}));
    }
    void PadButton(platform::GamepadButton b, bool down) {
        Script().Push(InputEvent::PadButton(kPad, static_cast<int>(b), down));
    }
    // Turns the saved slots into live controls for the devices connected right now. The result
    // does not follow later changes: after a pad is added or the mouse removed, the tests call
    // this again.
    void Bind() {
        InputHelper::InitializeKeyboardAndMouseButtons(Input(), *settings);
        InputHelper::InitializeGamepadButtons(Input(), *settings);
    }
    /// One frame of the movement stick.
    void MoveStick() {
        Frames(1);
        InputHelper::CheckMobileJoystick(stick, outline, character.touchId, ui, A, B, direction, character);
    }
    // The overload with the extra flag captures on the right half and reports through useJoystick
    // whether the stick is in use. It shares the touch id with MoveStick, so a finger held by one
    // must be released before the other is tried.
    void CameraStick() {
        Frames(1);
        InputHelper::CheckMobileJoystick(stick, outline, character.touchId, ui, A, B, direction, useJoystick,
                                         character);
    }
    Vec2 StickAt() const {
        const Vec3 p = stick->GetTransform().Position();
        return {p.x, p.y};
    }

    std::shared_ptr<ProjectSettings> settings;
    FakeInventory inventory;
    FakeCharacter character;
    FakeUIManager ui;
    platform::SceneObject* stick = nullptr;
    platform::SceneObject* outline = nullptr;
    Vec2 A{0.0f}, B{0.0f}, direction{0.0f};
    bool useJoystick = false;
};

// ---- Bindings and queries ----

TEST_F(InputHelperTest, KeyboardSlotsBecomeLiveControlsOnlyWithKeyboardAndMouse) {
    Bind();
    ASSERT_EQ(settings->keyboardButtonsInVorlaInputSystem.size(), 22u);
    EXPECT_EQ(settings->KeyboardControl(2), platform::Keyboard::Control(Key::Space));
    EXPECT_EQ(settings->KeyboardControl(3), platform::Mouse::Control(platform::MouseButton::Left));

    KeyEvent(Key::Space, true);
    Frames(1);
    EXPECT_TRUE(InputHelper::WasKeyboardOrMouseButtonPressed(Input(), settings->KeyboardControl(2)));
    EXPECT_TRUE(InputHelper::IsKeyboardOrMouseButtonPressed(Input(), settings->KeyboardControl(2)));
    Frames(1);
    EXPECT_FALSE(InputHelper::WasKeyboardOrMouseButtonPressed(Input(), settings->KeyboardControl(2)));
    EXPECT_TRUE(InputHelper::IsKeyboardOrMouseButtonPressed(Input(), settings->KeyboardControl(2)));
    KeyEvent(Key::Space, false);
    Frames(1);
    EXPECT_TRUE(InputHelper::WasKeyboardOrMouseButtonRealised(Input(), settings->KeyboardControl(2)));

    // Without a mouse every keyboard query is false, and a rebuild gives unattached controls.
    KeyEvent(Key::Space, true);
    Script().Push(InputEvent::Removed(platform::InputScript::kMouse));
    Frames(1);
    // Asks with a fresh control rather than a list slot, in a frame where Space really went down.
    // So the false result comes from the query's own check for a mouse, not from an outdated list.
    EXPECT_FALSE(InputHelper::WasKeyboardOrMouseButtonPressed(Input(), platform::Keyboard::Control(Key::Space)));
    Bind();
    EXPECT_FALSE(settings->KeyboardControl(2).Attached());
}

TEST_F(InputHelperTest, GamepadSlotsFollowTheConnectedPad) {
    Bind();  // no pad yet: every slot unattached, sticks read zero
    ASSERT_EQ(settings->gamepadButtonsInVorlaInputSystem.size(), 20u);
    ASSERT_EQ(settings->gamepadAxisControlsInVorlaInputSystem.size(), 4u);
    for (int slot = 0; slot < 20; ++slot) EXPECT_FALSE(settings->GamepadControl(slot).Attached()) << slot;

    AddPad();
    Frames(1);
    Bind();  // the device-added rebuild
    EXPECT_TRUE(settings->GamepadControl(2).Attached());
    EXPECT_FALSE(settings->GamepadControl(0).Attached());  // NotUse never fires
    EXPECT_EQ(settings->AxisControl(1).stick, platform::GamepadStick::Right);

    PadButton(platform::GamepadButton::South, true);
    Script().Push(InputEvent::PadAxis(kPad, platform::GamepadAxis::RightX, 0.5f));
    Frames(1);
    EXPECT_TRUE(InputHelper::WasGamepadButtonPressed(Input(), settings->GamepadControl(2)));
    EXPECT_TRUE(InputHelper::IsGamepadButtonPressed(Input(), settings->GamepadControl(2), character));
    EXPECT_FALSE(InputHelper::WasGamepadButtonPressed(Input(), settings->GamepadControl(0)));
    EXPECT_FLOAT_EQ(InputHelper::ReadAxis(Input(), *settings, 1).x, 0.5f);
    EXPECT_EQ(InputHelper::ReadAxis(Input(), *settings, 7), Vec2(0.0f));  // a slot the lists lack
    PadButton(platform::GamepadButton::South, false);
    Frames(1);
    EXPECT_TRUE(InputHelper::WasGamepadButtonRealised(Input(), settings->GamepadControl(2)));
}

TEST_F(InputHelperTest, QueriesBeforeAnySetUpNeverFire) {
    // The pad is connected and South goes down in the same frame, so the press is real; the
    // queries below are false because Bind was not called.
    AddPad();
    PadButton(platform::GamepadButton::South, true);
    Frames(1);
    // The live lists are still empty: every slot reads as unattached.
    EXPECT_FALSE(InputHelper::WasGamepadButtonPressed(Input(), settings->GamepadControl(2), character));
    bool useGamepad = false;
    InputHelper::CheckGamepad(Input(), useGamepad, *settings);
    EXPECT_FALSE(useGamepad);
}

TEST_F(InputHelperTest, PickUpTooltipBlocksActionsSharingThePickUpButton) {
    AddPad();
    Frames(1);
    Bind();
    PadButton(platform::GamepadButton::West, true);
    Frames(1);
    const ButtonControl reload = settings->GamepadControl(4), pickUp = settings->GamepadControl(8);
    ASSERT_EQ(reload, pickUp);
    EXPECT_TRUE(InputHelper::WasGamepadButtonPressed(Input(), reload, character));

    // No frame runs between these checks, so the press from above still counts and the tooltip
    // flag is the one thing that changed. The overloads that take the character apply the rule.
    inventory.enablePickUpTooltip = true;
    EXPECT_FALSE(InputHelper::WasGamepadButtonPressed(Input(), reload, character));
    EXPECT_FALSE(InputHelper::IsGamepadButtonPressed(Input(), reload, character));
    // The pick-up itself asks without the rule.
    EXPECT_TRUE(InputHelper::WasGamepadButtonPressed(Input(), pickUp));
    // Buttons that do not share it are unaffected.
    EXPECT_TRUE(InputHelper::ResolveInputConflict(settings->GamepadControl(2), character));
    // A car interaction decides its own button by its tooltip.
    EXPECT_FALSE(InputHelper::ResolveInputConflict(*settings, settings->GamepadControl(18), true, true, false));
}

// One flag is carried through three frames: a push of 0.05 leaves it false, a push of -0.3 sets it
// by size regardless of sign, and mouse movement with the stick centred clears it.
TEST_F(InputHelperTest, CheckGamepadSwitchesBetweenStickAndMouse) {
    AddPad();
    Frames(1);
    Bind();
    bool useGamepad = false;
    Script().Push(InputEvent::PadAxis(kPad, platform::GamepadAxis::LeftY, 0.05f));
    Frames(1);
    InputHelper::CheckGamepad(Input(), useGamepad, *settings);
    EXPECT_FALSE(useGamepad);                                                        // inside the 0.1 dead band
    Script().Push(InputEvent::PadAxis(kPad, platform::GamepadAxis::RightX, -0.3f));  // the camera's stick
    Frames(1);
    InputHelper::CheckGamepad(Input(), useGamepad, *settings);
    EXPECT_TRUE(useGamepad);
    Script().Push(InputEvent::PadAxis(kPad, platform::GamepadAxis::RightX, 0.0f));
    MouseTo(Vec2(300, 300));
    Frames(1);
    InputHelper::CheckGamepad(Input(), useGamepad, *settings);
    EXPECT_FALSE(useGamepad);
}

TEST_F(InputHelperTest, KeyHeldForFramesMovesInTheReleaseFrameToo) {
    Bind();
    // Runs a frame, then asks for the four directions. The direction is cleared in between because
    // each call adds its own part; without this the last check would still find the old (-1, 0,
    // 1).
    auto step = [&] {
        Frames(1);
        character.directionVector = Vec3(0.0f);
        for (const char* d : {"forward", "backward", "left", "right"})
            InputHelper::ProcessMoveButton(Input(), character, d);
    };
    KeyEvent(Key::W, true);
    step();
    EXPECT_TRUE(character.clickMoveButton);
    EXPECT_EQ(character.directionVector, Vec3(0, 0, 1));
    KeyEvent(Key::A, true);
    step();
    EXPECT_EQ(character.directionVector, Vec3(-1, 0, 1));
    step();
    KeyEvent(Key::W, false);
    KeyEvent(Key::A, false);
    step();
    EXPECT_EQ(character.directionVector, Vec3(-1, 0, 1));  // the release frame still moves
    EXPECT_FALSE(character.clickMoveButton);
    step();
    EXPECT_EQ(character.directionVector, Vec3(0.0f));
}

TEST_F(InputHelperTest, MoveKeysAndStickWriteTheAnimationBools) {
    // A small graph: the three bools the helpers write, and one looping state to start in.
    const platform::Json j = platform::Json::parse(R"({
        "parameters": [ { "name": "Move", "type": "bool" }, { "name": "MoveButtonHasPressed", "type": "bool" },
                        { "name": "Sprint", "type": "bool" } ],
        "clips": { "Idle": { "length": 1, "loop": true } },
        "layers": [ { "name": "Base", "defaultState": "Idle", "states": [ { "name": "Idle", "clip": "Idle" } ] } ] })");
    platform::ReadContext ctx("character.json", nullptr);
    auto* machine = W().CreateObject("body")->AddComponent<platform::AnimationStateMachine>();
    machine->SetGraph(platform::AnimationGraph::FromJson("character", j, ctx, nullptr));
    character.anim = machine->HandleOf<platform::AnimationStateMachine>();
    Bind();

    // Set to true first, so the false found after the press must have been written by the helper.
    machine->SetBool("MoveButtonHasPressed", true);
    KeyEvent(Key::W, true);
    Frames(1);
    InputHelper::ProcessMoveButton(Input(), character, "forward");
    EXPECT_FALSE(machine->GetBool("MoveButtonHasPressed"));  // a press clears it
    KeyEvent(Key::W, false);
    Frames(1);
    InputHelper::ProcessMoveButton(Input(), character, "forward");
    EXPECT_TRUE(machine->GetBool("MoveButtonHasPressed"));  // released while "Move" is off

    machine->SetBool("MoveButtonHasPressed", false);
    settings->runWithJoystick = true;
    Finger(0, TouchPhase::Began, Vec2(300, 200));
    MoveStick();
    EXPECT_FALSE(machine->GetBool("Move"));  // not pushed yet
    // 90 pixels of a 100-pixel reach is a push of 0.9, enough to turn on Sprint as well as Move
    // while runWithJoystick is set.
    Finger(0, TouchPhase::Moved, Vec2(390, 200));
    MoveStick();
    EXPECT_TRUE(machine->GetBool("Move"));
    EXPECT_TRUE(machine->GetBool("MoveButtonHasPressed"));
    EXPECT_TRUE(machine->GetBool("Sprint"));
}

// ---- Stick geometry ----

TEST(StickGeometry, DirectionScalesWithScreenWidth) {
    struct Case {
        int width;
        float pushed, expectedX, drawnX;
    };
    const Case cases[] = {
        {1920, 50, 0.5f, 50},     // half the reach
        {1920, 150, 1.0f, 100},   // beyond the reach: clamped, drawn at the reach
        {3840, 150, 0.75f, 150},  // twice the screen, twice the reach
        {960, 25, 0.5f, 25},      // narrower screens keep a proportional reach
    };
    for (const auto& c : cases) {
        Vec2 drawn;
        // The reach is 100 * width / 1920, which gives 200 at 3840 and 50 at 960. So 150 pixels
        // reads 150 / 200 = 0.75 on the widest screen but clamps to 1 at 1920.
        const float R = InputHelper::StickRange(100.0f, c.width);
        const Vec2 d = InputHelper::StickDirection(Vec2(200, 100), Vec2(200 + c.pushed, 100), R, &drawn);
        EXPECT_NEAR(d.x, c.expectedX, 1e-5f) << c.width << " " << c.pushed;
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(drawn.x, 200 + c.drawnX, 1e-3f);
    }
    // A diagonal push beyond the reach keeps its direction and length 1.
    const Vec2 diag = InputHelper::StickDirection(Vec2(0), Vec2(300, 300), 100.0f);
    // The push is about 424 pixels long against a reach of 100, so it is shortened to about
    // (0.707, 0.707). Clamping x and y separately would give (1, 1), which is longer than 1.
    EXPECT_NEAR(platform::Length(diag), 1.0f, 1e-5f);
    EXPECT_NEAR(diag.x, diag.y, 1e-6f);
}

TEST(StickGeometry, NoReachGivesNoDirection) {
    // NaN is listed because it fails any ordering test: a guard written as R <= 0 would let it
    // through and yield NaN directions.
    for (float R : {0.0f, -5.0f, std::nanf("")}) {
        // Starts at a value that is wrong for this case, so the check on drawn proves it is
        // written even when there is no reach. It falls back to the stick's centre.
        Vec2 drawn(-1.0f);
        const Vec2 d = InputHelper::StickDirection(Vec2(10, 10), Vec2(60, 10), R, &drawn);
        EXPECT_EQ(d, Vec2(0.0f)) << R;
        EXPECT_EQ(drawn, Vec2(10, 10));
    }
    EXPECT_EQ(InputHelper::StickRange(0.0f, 1920), 0.0f);
}

TEST(StickGeometry, CaptureRegions) {
    struct Case {
        Vec2 p;
        bool movement, camera;
    };
    // 1921 x 1081: halves are 960 and 540 whole pixels.
    const Case cases[] = {
        {{100, 100}, true, false},  {{959, 539}, true, false},  {{960, 100}, false, true},
        {{1900, 539}, false, true}, {{100, 540}, false, false}, {{1500, 900}, false, false},
    };
    // The limits are half-open: x 959 belongs to movement and 960 to the camera, while y 539 is
    // inside and 540 is outside both.
    for (const auto& c : cases) {
        EXPECT_EQ(InputHelper::InCaptureRegion(c.p, 1921, 1081, false), c.movement) << c.p.x << "," << c.p.y;
        EXPECT_EQ(InputHelper::InCaptureRegion(c.p, 1921, 1081, true), c.camera) << c.p.x << "," << c.p.y;
    }
}

// ---- Touch sticks ----

TEST_F(InputHelperTest, TouchOnTheLeftDrivesTheMovementStick) {
    Finger(0, TouchPhase::Began, Vec2(300, 200));
    MoveStick();
    EXPECT_EQ(character.touchId, 0);
    EXPECT_TRUE(stick->ActiveSelf());
    EXPECT_TRUE(outline->ActiveSelf());
    EXPECT_EQ(A, Vec2(300, 200));

    Finger(0, TouchPhase::Moved, Vec2(350, 200));
    MoveStick();
    EXPECT_NEAR(direction.x, 0.5f, 1e-5f);
    EXPECT_TRUE(character.hasMoveButtonPressed);
    EXPECT_NEAR(StickAt().x, 350.0f, 1e-3f);

    Finger(0, TouchPhase::Moved, Vec2(450, 200));
    MoveStick();
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(StickAt().x, 400.0f, 1e-3f);  // drawn at the reach

    Finger(0, TouchPhase::Ended, Vec2(450, 200));
    MoveStick();
    // Release frees the id at once, so the next touch can capture the stick. The direction drops
    // to zero in the same frame, or the character would keep walking.
    EXPECT_EQ(character.touchId, -1);
    EXPECT_EQ(direction, Vec2(0.0f));
    EXPECT_FALSE(stick->ActiveSelf());
}

TEST_F(InputHelperTest, WideScreenStretchesTheReach) {
    // Doubling the width doubles the reach to 200 pixels, so the 150-pixel push below reads 0.75;
    // at the default width it would clamp to 1.
    W().GetSystem<platform::Display>().SetScreenSize(3840, 2160);
    Finger(0, TouchPhase::Began, Vec2(300, 200));
    MoveStick();
    Finger(0, TouchPhase::Moved, Vec2(450, 200));
    MoveStick();
    EXPECT_NEAR(direction.x, 0.75f, 1e-5f);
}

TEST_F(InputHelperTest, CancelledTouchReleasesTheStick) {
    Finger(4, TouchPhase::Began, Vec2(300, 200));
    MoveStick();
    Finger(4, TouchPhase::Moved, Vec2(360, 200));
    MoveStick();
    // A cancelled touch gets no Ended event, so it has to free the stick by itself; otherwise
    // touchId would stay 4 and later touches would be ignored.
    Finger(4, TouchPhase::Cancelled, Vec2(360, 200));
    MoveStick();
    EXPECT_EQ(character.touchId, -1);
    EXPECT_EQ(direction, Vec2(0.0f));
}

TEST_F(InputHelperTest, TouchesOnUIOrOnTheWrongHalfCaptureNothing) {
    Button("Attack", Vec2(200, 200), Vec2(-600, -300));  // centred at (360, 240)
    Frames(1);
    // In order: on the button, which is otherwise inside the movement region; at y 800, past the
    // half height of 540; and on the camera's half. Each place is refused for a different reason.
    const Vec2 places[] = {Vec2(360, 240), Vec2(300, 800), Vec2(1500, 200)};
    int id = 0;
    for (Vec2 p : places) {
        Finger(id, TouchPhase::Began, p);
        MoveStick();
        EXPECT_EQ(character.touchId, -1) << p.x << "," << p.y;
        Finger(id, TouchPhase::Ended, p);
        MoveStick();
        ++id;
    }
    // The camera stick takes the right half.
    Finger(9, TouchPhase::Began, Vec2(1500, 200));
    CameraStick();
    EXPECT_EQ(character.touchId, 9);
    Finger(9, TouchPhase::Moved, Vec2(1500, 260));
    CameraStick();
    EXPECT_TRUE(useJoystick);
    EXPECT_NEAR(direction.y, 0.6f, 1e-5f);
    Finger(9, TouchPhase::Ended, Vec2(1500, 260));
    CameraStick();
    EXPECT_FALSE(useJoystick);
}

TEST_F(InputHelperTest, FixedPositionStartsAtTheOutline) {
    ui.fixedPosition = true;
    // 60 pixels to the left of where the finger lands. A fixed stick measures from here and not
    // from the touch, so the first frame already gives a push of 60 / 100 = 0.6.
    outline->GetTransform().SetPosition(Vec3(200, 150, 0));
    Finger(0, TouchPhase::Began, Vec2(260, 150));
    MoveStick();
    EXPECT_EQ(A, Vec2(200, 150));
    EXPECT_NEAR(direction.x, 0.6f, 1e-5f);
    EXPECT_NEAR(StickAt().x, 260.0f, 1e-3f);

    // Always visible: the stick goes back onto the outline on release and both stay shown.
    ui.moveStickAlwaysVisible = true;
    Finger(0, TouchPhase::Ended, Vec2(260, 150));
    MoveStick();
    EXPECT_TRUE(stick->ActiveSelf());
    EXPECT_NEAR(StickAt().x, 200.0f, 1e-3f);
}

TEST_F(InputHelperTest, SprintByStickTurnsOffOnlyAfterHalfASecond) {
    settings->runWithJoystick = true;
    // The push needed for sprinting: 80 pixels gives 0.8 and passes it, 50 pixels gives 0.5 and
    // does not.
    settings->runJoystickRange = 0.7f;
    Finger(0, TouchPhase::Began, Vec2(300, 200));
    MoveStick();
    Finger(0, TouchPhase::Moved, Vec2(380, 200));  // 0.8
    MoveStick();
    EXPECT_TRUE(character.isSprint);
    EXPECT_EQ(character.changeSprintStateTimeout, 0.0f);

    // Eased back to 0.5: sprint holds until the timer (raised by the character each frame) passes 0.5 s.
    Finger(0, TouchPhase::Moved, Vec2(350, 200));
    // Exactly 0.5 is in the list because sprint must still hold there; it ends strictly after
    // that, at 0.52 below. The finger stays where it is, so between these steps just the timer
    // differs.
    for (float t : {0.1f, 0.3f, 0.5f}) {
        character.changeSprintStateTimeout = t;
        MoveStick();
        EXPECT_TRUE(character.isSprint) << t;
    }
    character.changeSprintStateTimeout = 0.52f;
    MoveStick();
    EXPECT_FALSE(character.isSprint);

    // Crouching never sprints by stick.
    character.isCrouch = true;
    // A push of 0.9 would start sprinting if the character were standing, so the false result
    // comes from isCrouch.
    Finger(0, TouchPhase::Moved, Vec2(390, 200));
    MoveStick();
    EXPECT_FALSE(character.isSprint);
}

TEST_F(InputHelperTest, MouseStandsInForAFingerAndHandsBackCleanly) {
    MouseTo(Vec2(300, 200));
    MouseButton(true);
    MoveStick();
    EXPECT_EQ(character.touchId, InputHelper::kMouseFinger);
    MouseTo(Vec2(340, 200));
    MoveStick();
    EXPECT_NEAR(direction.x, 0.4f, 1e-5f);
    MouseButton(false);
    MoveStick();
    // No finger is followed afterwards (not finger 0), so the next touch captures the stick.
    EXPECT_EQ(character.touchId, -1);
    EXPECT_EQ(direction, Vec2(0.0f));

    Finger(0, TouchPhase::Began, Vec2(500, 300));
    MoveStick();
    EXPECT_EQ(character.touchId, 0);
    EXPECT_EQ(A, Vec2(500, 300));
    // A mouse click and release elsewhere leaves the followed finger alone.
    MouseTo(Vec2(1500, 900));
    // This point is outside both capture regions. The release matters most here: ending the mouse
    // press must not clear an id that belongs to finger 0.
    MouseButton(true);
    Finger(0, TouchPhase::Moved, Vec2(520, 300));
    MoveStick();
    MouseButton(false);
    MoveStick();
    EXPECT_EQ(character.touchId, 0);
    EXPECT_NEAR(direction.x, 0.2f, 1e-5f);
}

TEST_F(InputHelperTest, TouchCameraDragsOnTheRightHalf) {
    int cameraFinger = -1;
    Vec2 delta(0.0f);
    Finger(2, TouchPhase::Began, Vec2(1500, 500));
    Frames(1);
    InputHelper::CheckTouchCamera(Input(), cameraFinger, delta, character, stick, outline);
    EXPECT_EQ(cameraFinger, 2);
    Finger(2, TouchPhase::Moved, Vec2(1575, 500));
    Frames(1);
    InputHelper::CheckTouchCamera(Input(), cameraFinger, delta, character, stick, outline);
    EXPECT_NEAR(delta.x, 1.0f, 1e-5f);             // 75 pixels / 75
    Finger(2, TouchPhase::Moved, Vec2(700, 500));  // onto the left half
    Frames(1);
    InputHelper::CheckTouchCamera(Input(), cameraFinger, delta, character, stick, outline);
    // Without this cut the jump of 875 pixels would turn the camera by 875 / 75, more than 11
    // units, in one frame.
    EXPECT_EQ(delta, Vec2(0.0f));
    Finger(2, TouchPhase::Ended, Vec2(700, 500));
    Frames(1);
    InputHelper::CheckTouchCamera(Input(), cameraFinger, delta, character, stick, outline);
    EXPECT_EQ(cameraFinger, -1);

    // The mouse drags by movement / 30 on the right half.
    MouseTo(Vec2(1200, 500));
    MouseButton(true);
    // This frame takes in the jump to the start point and the press. Movement is counted per
    // frame, so the next one holds just the 60 pixels, and 60 / 30 gives 2.
    Frames(1);
    MouseTo(Vec2(1260, 500));
    Frames(1);
    InputHelper::CheckTouchCamera(Input(), cameraFinger, delta, character, stick, outline);
    EXPECT_NEAR(delta.x, 2.0f, 1e-5f);
    EXPECT_FALSE(stick->ActiveSelf());
}

// ---- The extra gamepad through the input system ----

TEST_F(InputHelperTest, DualActionReportsDriveAGamepad) {
    LogitechDualAction::Register(Input());
    LogitechDualAction::Register(Input());  // a second registration keeps the first
    Script().Push(InputEvent::Added(kPad, {platform::DeviceKind::Gamepad, "HID", "", "", 1133, 49686}));
    Frames(1);
    platform::Gamepad* pad = Input().CurrentGamepad();
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->Layout(), nullptr);
    EXPECT_EQ(pad->DisplayName(static_cast<int>(platform::GamepadButton::West)), "One");
    EXPECT_EQ(pad->DisplayName(static_cast<int>(platform::GamepadButton::Start)), "Ten");

    // 0xFF and 0x00 put the left stick at full right and full up. In 0x12 the low four bits are
    // the hat and bit 4 is west; in 0x22 bit 1 is the right shoulder and bit 5 is start.
    Script().Push(
        InputEvent::Report(kPad, {0xFF, 0x00, 0x80, 0x80, 0x12, 0x22}));  // hat 2, west, right shoulder, start
    Frames(1);
    pad = Input().CurrentGamepad();
    EXPECT_TRUE(pad->Held(platform::GamepadButton::DpadRight));
    EXPECT_TRUE(pad->Held(platform::GamepadButton::West));
    EXPECT_TRUE(pad->Held(platform::GamepadButton::RightShoulder));
    EXPECT_TRUE(pad->Held(platform::GamepadButton::Start));
    EXPECT_FALSE(pad->Held(platform::GamepadButton::South));
    EXPECT_NEAR(pad->LeftStick().x, 1.0f, 1e-6f);
    EXPECT_NEAR(pad->LeftStick().y, 1.0f, 1e-6f);

    // A short report is refused and changes nothing.
    const int refused = Input().RefusedReports();
    Script().Push(InputEvent::Report(kPad, {0x80, 0x80, 0x80}));
    Frames(1);
    EXPECT_EQ(Input().RefusedReports(), refused + 1);
    // West is still down from the last good report, so the short one was not partly applied.
    EXPECT_TRUE(Input().CurrentGamepad()->Held(platform::GamepadButton::West));
}

}  // namespace

#include "character/Controller.h"

namespace {

// The helpers' field contract with the real character.
TEST_F(InputHelperTest, RealCharacterMovesByKeysAndStick) {
    // Makes the same calls as the tests with the fake, so this stops building or fails when a
    // field the helpers use is renamed, retyped or given another meaning.
    auto* ctl = W().CreateObject("Player")->AddComponent<Controller>();
    ctl->projectSettings = settings;
    Bind();
    KeyEvent(Key::W, true);
    Frames(1);
    ctl->directionVector = Vec3(0.0f);
    InputHelper::ProcessMoveButton(Input(), *ctl, "forward");
    EXPECT_EQ(ctl->directionVector, Vec3(0, 0, 1));
    EXPECT_TRUE(ctl->hasMoveButtonPressed);
    // The test turns on no tooltip for this character, so slot 4 is allowed even though it shares
    // the pick-up button.
    EXPECT_TRUE(InputHelper::ResolveInputConflict(settings->GamepadControl(4), *ctl));

    Finger(0, TouchPhase::Began, Vec2(300, 200));
    Frames(1);
    InputHelper::CheckMobileJoystick(stick, outline, ctl->touchId, ui, A, B, direction, *ctl);
    EXPECT_EQ(ctl->touchId, 0);
}

}  // namespace

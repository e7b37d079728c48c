// The event system: hit tests, pointer and touch routing, selection and navigation.

#include <gtest/gtest.h>

#include "platform/display/Camera.h"
#include "tests/platform/ui/UIFixture.h"

using namespace platform;

namespace {

class UIEventsTest : public testing_support::UIFixture {};

TEST_F(UIEventsTest, HitTestTakesTheElementDrawnLast) {
    SceneObject* back = Element("Back", nullptr, {400, 400});
    SceneObject* front = Element("Front", nullptr, {100, 100}, {50, 0});  // later sibling, drawn over Back
    SceneObject* child = Element("Child", &back->GetTransform(), {40, 40}, {-150, 0});  // over its parent
    SceneObject* glass = Element("Glass", nullptr, {400, 400});  // on top of all, lets hits through
    glass->GetComponent<UIImage>()->raycastTarget = false;

    struct Case {
        Vec2 point;
        SceneObject* expected;
    };
    const Case cases[] = {
        {{1010, 540}, front},   // Front and Back overlap here
        {{930, 540}, back},     // Back only
        {{810, 540}, child},    // the child of Back
        {{100, 100}, nullptr},  // nothing
    };
    for (const Case& c : cases) {
        UIGraphic* hit = eventSystem_->Raycast(c.point);
        EXPECT_EQ(hit ? &hit->Owner() : nullptr, c.expected) << c.point.x << ", " << c.point.y;
    }
    EXPECT_EQ(eventSystem_->RaycastAll({1010, 540}).size(), 2u);

    front->SetActive(false);
    EXPECT_EQ(&eventSystem_->Raycast({1010, 540})->Owner(), back);
}

TEST_F(UIEventsTest, HigherSortOrderCanvasIsHitFirst) {
    SceneObject* low = Element("Low", nullptr, {100, 100});
    auto* top = W().CreateObject("Popup")->AddComponent<UICanvas>();
    top->sortOrder = 5;
    SceneObject* high = Element("High", &top->Owner().GetTransform(), {100, 100});
    EXPECT_EQ(&eventSystem_->Raycast({960, 540})->Owner(), high);
    top->sortOrder = -5;
    EXPECT_EQ(&eventSystem_->Raycast({960, 540})->Owner(), low);
}

TEST_F(UIEventsTest, MaskHidesChildrenOutsideItsRectangle) {
    SceneObject* under = Element("Under", nullptr, {600, 100});
    SceneObject* viewport = Element("Viewport", nullptr, {200, 100});
    viewport->AddComponent<UIMask>();
    viewport->GetComponent<UIImage>()->color.a = 1.0f / 255.0f;  // barely visible still masks
    SceneObject* wide = Element("Wide", &viewport->GetTransform(), {600, 100});

    EXPECT_EQ(&eventSystem_->Raycast({960, 540})->Owner(), wide);    // inside the mask
    EXPECT_EQ(&eventSystem_->Raycast({1200, 540})->Owner(), under);  // the clipped part lets the hit through
    viewport->GetComponent<UIMask>()->SetEnabled(false);
    EXPECT_EQ(&eventSystem_->Raycast({1200, 540})->Owner(), wide);
}

TEST_F(UIEventsTest, PointerOverUIForMouseAndFingers) {
    Element("Button", nullptr, {100, 100});
    MouseTo({960, 540});
    Finger(0, TouchPhase::Began, {100, 100});
    Finger(3, TouchPhase::Began, {950, 530});
    Frames(1);
    EXPECT_TRUE(eventSystem_->IsPointerOverUI());
    EXPECT_FALSE(eventSystem_->IsPointerOverUI(0));
    EXPECT_TRUE(eventSystem_->IsPointerOverUI(3));
    EXPECT_FALSE(eventSystem_->IsPointerOverUI(7));  // no such finger
}

TEST_F(UIEventsTest, ClickReachesTheButtonThroughItsChild) {
    UIButton* button = Button("Play", {200, 80}, {0, 0});
    Element("Label", &button->Owner().GetTransform(), {180, 60});  // an image over the button's face
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });

    Click({960, 540});
    EXPECT_EQ(clicks, 1);
    Click({960, 540}, Vec2{1500, 900});  // released away from the button
    EXPECT_EQ(clicks, 1);
    Click({1500, 900}, Vec2{960, 540});  // pressed elsewhere, released on it
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventsTest, DisabledButtonTakesTheClickButCallsNobody) {
    SceneObject* panel = Element("Panel", nullptr, {600, 600});
    auto* behind = panel->AddComponent<UIButton>();
    UIButton* button = Button("Buy", {200, 80}, {0, 0}, &panel->GetTransform());
    int clicks = 0, behindClicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    behind->OnClick().AddListener([&] { ++behindClicks; });
    button->SetInteractable(false);

    Click({960, 540});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(button->CurrentState(), UISelectable::State::Disabled);
    Color tint = button->TargetGraphic()->Tint();
    EXPECT_FLOAT_EQ(tint.a, button->colors.disabledColor.a);

    button->Click();  // code pressing the button ignores interactable
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventsTest, NoEventSystemNoClicks) {
    UIButton* button = Button("Play", {200, 80}, {0, 0});
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    W().Destroy(&eventSystem_->Owner());
    Frames(1);
    Click({960, 540});
    EXPECT_EQ(clicks, 0);
}

TEST_F(UIEventsTest, ColourTintAndSpriteSwapFollowTheState) {
    UIButton* tinted = Button("Tinted", {100, 100}, {-200, 0});
    UIButton* swapped = Button("Swapped", {100, 100}, {200, 0});
    auto pressedPicture = std::make_shared<Sprite>("pressed", nullptr, Vec4{0, 0, 1, 1});
    swapped->transition = UITransition::SpriteSwap;
    swapped->spriteState.pressedSprite = pressedPicture;

    MouseTo(Centre(&tinted->Owner()));
    Frames(1);
    EXPECT_EQ(tinted->CurrentState(), UISelectable::State::Highlighted);
    EXPECT_EQ(tinted->TargetGraphic()->Tint(), tinted->colors.highlightedColor);
    MouseButton(true);
    Frames(1);
    EXPECT_EQ(tinted->TargetGraphic()->Tint(), tinted->colors.pressedColor);
    MouseButton(false);
    MouseTo({10, 10});
    Frames(1);
    // Pressing selected it; the pointer left, so it shows as selected.
    EXPECT_EQ(tinted->CurrentState(), UISelectable::State::Selected);

    MouseTo(Centre(&swapped->Owner()));
    MouseButton(true);
    Frames(1);
    EXPECT_EQ(swapped->TargetImage()->DisplayedSprite(), pressedPicture);
    MouseButton(false);
    MouseTo({10, 10});
    Frames(1);
    EXPECT_EQ(swapped->TargetImage()->DisplayedSprite(), nullptr);
}

TEST_F(UIEventsTest, ListenersCanBeRemovedAndEndWithTheirOwner) {
    UIButton* button = Button("Play", {200, 80}, {0, 0});
    SceneObject* menu = W().CreateObject("Menu");
    std::vector<std::string> calls;
    ListenerId first = button->OnClick().AddListener([&] { calls.push_back("first"); });
    button->OnClick().AddListener(*menu, [&] { calls.push_back("menu"); });
    ListenerId self = 0;
    self = button->OnClick().AddListener([&] {
        calls.push_back("once");
        button->OnClick().RemoveListener(self);  // removing itself while the click is delivered
    });

    button->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "menu", "once"}));
    button->OnClick().RemoveListener(first);
    W().Destroy(menu);
    calls.clear();
    button->Click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(button->OnClick().ListenerCount(), 0);

    button->OnClick().AddListener([&] { calls.push_back("again"); });
    button->OnClick().RemoveAllListeners();
    button->Click();
    EXPECT_TRUE(calls.empty());
}

TEST_F(UIEventsTest, PointerUpReachesAHoldButtonHiddenWhilePressed) {
    SceneObject* sprint = Element("Sprint", nullptr, {150, 150});
    auto* trigger = sprint->AddComponent<UIEventTrigger>();
    bool held = false;
    trigger->AddEntry(UIEventKind::PointerDown, [&](const PointerEventData&) { held = true; });
    trigger->AddEntry(UIEventKind::PointerUp, [&](const PointerEventData&) { held = false; });

    Finger(0, TouchPhase::Began, {960, 540});
    Frames(1);
    EXPECT_TRUE(held);
    sprint->SetActive(false);  // the touch controls hide the button mid-press
    Frames(1);
    Finger(0, TouchPhase::Ended, {960, 540});
    Frames(1);
    EXPECT_FALSE(held);
}

TEST_F(UIEventsTest, TurningTheEventSystemOffMidPressStillReleases) {
    auto* trigger = Element("Crouch", nullptr, {150, 150})->AddComponent<UIEventTrigger>();
    bool held = false;
    trigger->AddEntry(UIEventKind::PointerDown, [&](const PointerEventData&) { held = true; });
    trigger->AddEntry(UIEventKind::PointerUp, [&](const PointerEventData&) { held = false; });
    Finger(0, TouchPhase::Began, {960, 540});
    Frames(1);
    ASSERT_TRUE(held);
    eventSystem_->Owner().SetActive(false);
    Frames(1);
    EXPECT_FALSE(held);
}

TEST_F(UIEventsTest, TouchRoutingThroughAFullPhaseCycle) {
    UIButton* button = Button("Fire", {200, 200}, {0, 0});
    auto* trigger = button->Owner().AddComponent<UIEventTrigger>();
    std::vector<UIEventKind> seen;
    for (UIEventKind k : {UIEventKind::PointerEnter, UIEventKind::PointerDown, UIEventKind::PointerUp,
                          UIEventKind::PointerClick, UIEventKind::PointerExit})
        trigger->AddEntry(k, [&seen, k](const PointerEventData&) { seen.push_back(k); });
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });

    // Began, stationary, moved, ended: one click.
    Finger(2, TouchPhase::Began, {950, 540});
    Frames(2);
    Finger(2, TouchPhase::Moved, {970, 540});
    Frames(1);
    Finger(2, TouchPhase::Ended, {970, 540});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen,
              (std::vector<UIEventKind>{UIEventKind::PointerEnter, UIEventKind::PointerDown, UIEventKind::PointerUp,
                                        UIEventKind::PointerClick, UIEventKind::PointerExit}));

    // Cancelled: released, but no click.
    seen.clear();
    Finger(2, TouchPhase::Began, {950, 540});
    Frames(1);
    Finger(2, TouchPhase::Cancelled, {950, 540});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, (std::vector<UIEventKind>{UIEventKind::PointerEnter, UIEventKind::PointerDown,
                                              UIEventKind::PointerUp, UIEventKind::PointerExit}));
    EXPECT_EQ(button->CurrentState(), UISelectable::State::Selected);  // not stuck pressed
}

TEST_F(UIEventsTest, NavigationMovesInGridOrderAndSubmitsTheSelection) {
    // A 3 x 2 grid of buttons, columns 200 units apart, rows 250.
    UIButton* grid[2][3];
    std::vector<std::string> clicked;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            std::string name = "B" + std::to_string(row) + std::to_string(col);
            grid[row][col] = Button(name, {100, 60}, {-200.0f + 200.0f * col, 125.0f - 250.0f * row});
            grid[row][col]->OnClick().AddListener([&clicked, name] { clicked.push_back(name); });
        }
    grid[1][1]->SetInteractable(false);  // skipped by navigation
    grid[0][0]->Select();

    auto selected = [&] { return eventSystem_->Selected() ? eventSystem_->Selected()->Name() : std::string("none"); };
    std::vector<std::string> path;
    for (platform::Key k : {Key::RightArrow, Key::RightArrow, Key::RightArrow, Key::DownArrow, Key::LeftArrow,
                            Key::LeftArrow, Key::UpArrow}) {
        Tap(k);
        path.push_back(selected());
    }
    // Right stops at the edge; from B12 left skips the disabled B11 and reaches B10.
    EXPECT_EQ(path, (std::vector<std::string>{"B01", "B02", "B02", "B12", "B10", "B10", "B00"}));

    Tap(Key::Return);
    EXPECT_EQ(clicked, (std::vector<std::string>{"B00"}));
}

TEST_F(UIEventsTest, HeldDirectionRepeatsAfterTheDelayAndCancelReachesTheSelection) {
    UIButton* row[4];
    for (int i = 0; i < 4; ++i) row[i] = Button("B" + std::to_string(i), {100, 60}, {-300.0f + 200.0f * i, 0});
    auto* trigger = row[0]->Owner().AddComponent<UIEventTrigger>();
    int cancels = 0;
    trigger->AddEntry(UIEventKind::Cancel, [&](const PointerEventData&) { ++cancels; });
    Tap(Key::Escape);
    EXPECT_EQ(cancels, 0);  // nothing selected: navigation waits
    row[0]->Select();
    Tap(Key::Escape);
    EXPECT_EQ(cancels, 1);

    eventSystem_->repeatDelay = 0.5f;
    eventSystem_->repeatRate = 0.1f;
    KeyEvent(Key::RightArrow, true);
    Frames(1);
    EXPECT_EQ(eventSystem_->Selected(), &row[1]->Owner());
    Step(0.4f);
    EXPECT_EQ(eventSystem_->Selected(), &row[1]->Owner());  // still within the delay
    Step(0.15f);
    EXPECT_EQ(eventSystem_->Selected(), &row[2]->Owner());
    Step(0.1f);
    EXPECT_EQ(eventSystem_->Selected(), &row[3]->Owner());
}

TEST_F(UIEventsTest, GamepadStickAndFaceButtonsNavigateAndSubmit) {
    constexpr int kPad = InputScript::kFirstGamepad;
    Script().Push(InputEvent::Added(kPad, {DeviceKind::Gamepad, "Scripted", "", "Pad", 0, 0}));
    UIButton* left = Button("Left", {100, 60}, {-150, 0});
    UIButton* right = Button("Right", {100, 60}, {150, 0});
    int clicks = 0;
    right->OnClick().AddListener([&] { ++clicks; });
    left->Select();
    Script().Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, 0.3f));  // inside the dead zone
    Frames(1);
    EXPECT_EQ(eventSystem_->Selected(), &left->Owner());
    Script().Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, 0.9f));
    Frames(1);
    EXPECT_EQ(eventSystem_->Selected(), &right->Owner());
    Script().Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, 0.0f));
    Script().Push(InputEvent::PadButton(kPad, static_cast<int>(GamepadButton::South), true));
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventsTest, WorldSpaceCanvasIsHitThroughTheMainCamera) {
    SceneObject* eye = W().CreateObject("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    SceneObject* board = W().CreateObject("Stats");
    auto* canvas = board->AddComponent<UICanvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    board->GetComponent<UIRect>()->SetSizeDelta({2, 1});  // 2 m x 1 m
    board->AddComponent<UIImage>();
    board->GetTransform().SetPosition({0, 0, 10});
    UICanvas::ForceUpdateCanvases(W());
    UIGraphic* hit = eventSystem_->Raycast({960, 540});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->Owner(), board);
    EXPECT_EQ(eventSystem_->Raycast({100, 100}), nullptr);
    board->GetTransform().SetPosition({0, 0, -10});  // behind the camera
    EXPECT_EQ(eventSystem_->Raycast({960, 540}), nullptr);
}

}  // namespace

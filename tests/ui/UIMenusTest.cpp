// The level menus as the UI root sees them: which menu is open, the highlight moved by the gamepad's stick,
// the d-pad and the arrow keys, confirm and back, and the resolution list kept scrolled on the highlight.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/display/Display.h"
#include "platform/ui/UIEvents.h"
#include "tests/ui/UIScene.h"
#include "ui/UIHelper.h"
#include "ui/UIPreset.h"
#include "ui/UISettings.h"

using namespace platform;

namespace {

// Each test starts from a finished Start: the world runs, the UI root exists and no menu is open
// yet. A test that needs another display calls Start again, which replaces the world, so pointers
// taken before that call must not be used after it.
class UIMenus : public ui_test::UIScene {
protected:
    UIMenus() { Start(); }
    bool Shown(const Handle<SceneObject>& root) const { return root.Get() != nullptr && root.Get()->ActiveSelf(); }
    const UIHelper::SinglePlayerGamePause& PauseMenu() { return Ui().SinglePlayerGame.SinglePlayerGamePause; }
    // Reads the flag on the world's current event system. The tests check it together with
    // currentMenuType, because a confirm press would otherwise reach a button by two routes while
    // a menu is open.
    bool EventSystemNavigates() { return UIEvents::Current(W())->sendNavigationEvents; }
};

TEST(UINavigationTarget, PicksTheNearestButtonInsideTheCone) {
    // Builds an offset from the highlight with y pointing up. Sine gives x and cosine gives y
    // because the angle is measured from the vertical: at(30, 100) is about (50, 86.6). The factor
    // is pi / 180.
    const auto at = [](float degrees, float distance) {
        const float r = degrees * 0.017453292f;
        return Vec2(std::sin(r), std::cos(r)) * distance;  // degrees clockwise from straight up
    };
    struct Case {
        const char* what;
        std::vector<Vec2> buttons;
        float minDot;
        int expected;
    };
    // minDot is the cosine of the widest angle allowed from the direction of travel, so 0.95
    // admits about 18 degrees: cos 15 = 0.966 passes, cos 30 = 0.866 does not. Inside the cone
    // only distance counts, so 120 at 10 degrees beats 300 straight ahead. A button at zero offset
    // has no direction and must be skipped, or the highlight would find itself.
    const Case cases[] = {
        {"30 degrees off is outside the stick's cone", {at(30, 100)}, 0.95f, -1},
        {"15 degrees off is inside it", {at(15, 100)}, 0.95f, 0},
        {"the nearest candidate wins", {at(0, 300), at(10, 120), at(-5, 200)}, 0.95f, 1},
        {"the first one on a tie", {at(5, 150), at(-5, 150)}, 0.95f, 0},
        {"behind is never a candidate", {at(180, 50)}, 0.5f, -1},
        {"the highlight itself is not a candidate", {Vec2(0.0f), at(0, 80)}, 0.95f, 1},
    };
    // The highlight is at the origin and the search goes straight up. The result is an index into
    // buttons, or -1 when no button qualifies.
    for (const Case& c : cases)
        EXPECT_EQ(UIHelper::FindNavigationTarget(Vec2(0.0f), c.buttons, Vec2(0.0f, 1.0f), c.minDot), c.expected)
            << c.what;
}

TEST(UINavigationTarget, AKeyStepsToTheNextRowInItsDirection) {
    struct Case {
        const char* what;
        std::vector<Vec2> buttons;
        int expected;
    };
    // The search goes down, and within 60 degrees the shortest step down wins over the best
    // alignment. In the first case (160, -150) is about 47 degrees aside but only 150 down, so it
    // beats (0, -500). In the second, (300, -100) is about 72 degrees aside and loses to (150,
    // -250) at 31, although its row is nearer. The third button is 76 degrees aside and is taken
    // only because nothing lies inside the limit.
    const Case cases[] = {
        {"the next row, though aside, before one further down in line", {Vec2(0, -500), Vec2(160, -150)}, 1},
        {"within 60 degrees before anything further aside", {Vec2(300, -100), Vec2(150, -250)}, 1},
        {"anything on that side when nothing is within 60 degrees", {Vec2(400, -100)}, 0},
        {"nothing behind", {Vec2(0, 100)}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIHelper::FindStepTarget(Vec2(0.0f), c.buttons, Vec2(0.0f, -1.0f)), c.expected) << c.what;
}

TEST_F(UIMenus, TheOpenMenuFollowsTheRootsAndEachOpeningHighlightsItsChoice) {
    // No open menu is the text "null", not an empty string.
    EXPECT_EQ(Ui().currentMenuType, "null");
    EXPECT_TRUE(EventSystemNavigates());

    // Pause(true) works as a toggle in these tests: this call opens the pause menu, and the same
    // call further down closes it. The frame after it lets the UI root notice the change before
    // currentMenuType is read.
    Manager().Pause(true);
    Frames(1);
    EXPECT_EQ(Ui().currentMenuType, "singlePlayerPause");
    EXPECT_EQ(Highlighted(), "Resume") << "the first opening highlights Resume";
    EXPECT_FALSE(EventSystemNavigates()) << "the UI root presses the buttons while its menu is open";
    ASSERT_EQ(Ui().allButtonsInCurrentMenu.size(), 3u);

    Manager().OptionsMenu();
    Frames(1);
    EXPECT_EQ(Ui().currentMenuType, "gameOptions");
    // The fallback of -1 tells a missing key from a stored index. The assertion has to come before
    // the cast below, where -1 would turn into a huge index.
    const int stored = Prefs().GetInt(UIHelper::kResolutionKey, -1);
    ASSERT_GE(stored, 0);
    EXPECT_EQ(Ui().currentButton, Ui().gameOptions.resolutionButtons[static_cast<std::size_t>(stored)].button)
        << "the options open on the stored resolution";

    // OptionsMenu toggles as well: the second call leaves the options and brings the pause menu
    // back.
    Manager().OptionsMenu();
    Frames(1);
    EXPECT_EQ(Ui().currentMenuType, "singlePlayerPause");
    Manager().Pause(true);
    Frames(1);
    EXPECT_EQ(Ui().currentMenuType, "null");
    EXPECT_TRUE(EventSystemNavigates());

    // The menu opens shrunk to its centre (as while it grows in) and then stands at its size: the frame goes
    // to the button where it ends up, not where it stood when the menu opened.
    Transform& panel = Ui().SinglePlayerGame.SinglePlayerGameGameOver.MainObject.Get()->GetTransform();
    // At a hundredth of its size the panel pulls its buttons almost onto its own centre. A target
    // position read once at opening would stay there, so this fails unless the target is read
    // again after the panel has grown.
    panel.SetLocalScale(Vec3(0.01f));
    Manager().SwitchMenu("gameOver");
    Frames(1);
    EXPECT_EQ(Ui().currentMenuType, "singlePlayerGameOver");
    EXPECT_EQ(Highlighted(), "Restart");
    panel.SetLocalScale(Vec3(1.0f));
    // The frame gets 40 frames to reach the button, and the comparison allows one unit on each
    // axis.
    Frames(40);
    const Vec3 restart =
        Ui().SinglePlayerGame.SinglePlayerGameGameOver.Restart.Get()->Owner().GetTransform().Position();
    const Vec3 frame = Ui().gamepadCursor.Get()->Owner().GetTransform().Position();
    EXPECT_NEAR(frame.x, restart.x, 1.0f);
    EXPECT_NEAR(frame.y, restart.y, 1.0f);
}

TEST_F(UIMenus, OneStickPushMovesTheHighlightOnceAndThePauseMenuRemembersIt) {
    Manager().Pause(true);
    Frames(1);
    Ui().useGamepad = true;
    Stick(Vec2(0.0f));         // a stick at rest arms the navigation
    // About 6 degrees off straight down, so a slightly slanted push still counts as down.
    Stick(Vec2(0.1f, -0.9f));  // down and a little to the side, held
    EXPECT_EQ(Highlighted(), "Options");
    // Two more frames with the stick held, the second at a slightly different angle. A change of
    // direction without a return towards the centre must not count as a new push.
    Stick(Vec2(0.1f, -0.9f));
    Stick(Vec2(0.0f, -1.0f));
    EXPECT_EQ(Highlighted(), "Options") << "held, the stick moves the highlight once";
    // The stick need not reach zero to arm again; 0.2 and 0.25 are both under the limit. The next
    // push then moves on from Options to Exit.
    Stick(Vec2(0.2f, -0.25f));  // back inside 0.3 on both axes: armed again
    Stick(Vec2(0.0f, -1.0f));
    EXPECT_EQ(Highlighted(), "Exit");
    Stick(Vec2(0.0f));

    // Closed and opened again: the highlight the gamepad left.
    Manager().Pause(true);
    Frames(1);
    Manager().Pause(true);
    Frames(1);
    // A first opening highlights Resume, so Exit can only come from the remembered choice.
    EXPECT_EQ(Highlighted(), "Exit");
}

TEST_F(UIMenus, KeysAndPadButtonsMoveConfirmAndBackOut) {
    Manager().Pause(true);
    Frames(1);
    Key(Key::DownArrow);
    EXPECT_EQ(Highlighted(), "Options");
    Key(Key::Return);
    EXPECT_EQ(Ui().currentMenuType, "gameOptions") << "Return pressed Options";
    Key(Key::Backspace);
    EXPECT_EQ(Ui().currentMenuType, "singlePlayerPause") << "Backspace pressed Back";
    // The highlight left by the keys is remembered too: coming back from the options lands on the
    // button that opened them.
    EXPECT_EQ(Highlighted(), "Options");

    // The d-pad moves the highlight although the test never sets useGamepad.
    Pad(GamepadButton::DpadUp);
    EXPECT_EQ(Highlighted(), "Resume");
    Pad(GamepadButton::DpadDown);
    // The d-pad has just moved from Resume to Options, so South confirms Options.
    Pad(GamepadButton::South);
    EXPECT_EQ(Ui().currentMenuType, "gameOptions");
    // East goes back one level per press: first from the options to the pause menu, then out of
    // the pause menu, which also ends the pause.
    Pad(GamepadButton::East);
    EXPECT_EQ(Ui().currentMenuType, "singlePlayerPause");
    Pad(GamepadButton::East);
    EXPECT_EQ(Ui().currentMenuType, "null") << "back in the pause menu resumes";
    EXPECT_FALSE(Manager().isPause);
}

TEST_F(UIMenus, TheArrowKeysReachEveryRowOfTheOptions) {
    Manager().Pause(true);
    // There is no frame between the two calls, so the UI root's next frame already finds the
    // options open.
    Manager().OptionsMenu();
    Frames(1);
    // From the stored (largest) resolution down through the window modes to the frame rates, where the
    // list of choices ends (Back is the back key's).
    std::vector<std::string> seen{Highlighted()};
    // Three presses for two steps: the third has nowhere to go and must leave the highlight where
    // it is, which is why the last name appears twice in the expected list.
    for (int i = 0; i < 3; ++i) {
        Key(Key::DownArrow);
        seen.push_back(Highlighted());
    }
    const std::vector<std::string> expected{"Resolution(Clone)", "Full Screen", "Frame Rate 60", "Frame Rate 60"};
    EXPECT_EQ(seen, expected);
    Key(Key::UpArrow);
    EXPECT_EQ(Highlighted(), "Full Screen");
    Key(Key::UpArrow);
    // Compares the button itself and not its name, which pins down the exact row: going up returns
    // to the last resolution, the one the walk started from.
    EXPECT_EQ(Ui().currentButton, Ui().gameOptions.resolutionButtons.back().button);
    // The two window modes are reached from the same row by different keys: Down led to Full
    // Screen, Right leads to Windowed.
    Key(Key::RightArrow);
    EXPECT_EQ(Highlighted(), "Windowed");
}

// With no menu open currentButton is empty. Stick, arrow key and confirm each have to cope with
// that, and the confirm must not start a pause.
TEST_F(UIMenus, NoHighlightMeansNoMoveAndNoPress) {
    Ui().useGamepad = true;
    Stick(Vec2(0.0f, 1.0f));
    Key(Key::DownArrow);
    Pad(GamepadButton::South);
    EXPECT_EQ(Ui().currentButton.Get(), nullptr);
    EXPECT_FALSE(Manager().isPause);
}

TEST_F(UIMenus, TheResolutionListScrollsToTheHighlightAndTheFrameWaitsInsideItsEdge) {
    // The callback runs before the game manager creates the UI, so the resolution rows are built
    // from these nine sizes, 800x600 up to 1600x1000. Nine rows are enough to put the last one
    // outside the view.
    Start({}, [](Display& display) {
        std::vector<Resolution> many;
        for (int i = 0; i < 9; ++i) many.push_back({800 + 100 * i, 600 + 50 * i, 60});
        display.SetResolutions(many);
    });
    Manager().Pause(true);
    Manager().OptionsMenu();
    Frames(1);
    UIScrollView* list = Ui().gameOptions.resolutionsScrollRect.Get();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Ui().gameOptions.resolutionButtons.size(), 9u);
    // The options have been open for a frame, but useGamepad is still off, so the list has not had
    // its first placement yet.
    EXPECT_TRUE(Ui().gameOptions.firstTimeMenuOpened == false);

    // The first keyboard frame places the list once; the last row then scrolls into view a tenth at a time.
    Ui().useGamepad = true;
    Frames(1);
    EXPECT_TRUE(Ui().gameOptions.firstTimeMenuOpened);
    list->SetVerticalNormalizedPosition(1.0f);  // back to the top: the stored last row is below the view
    // Position 1 is the top and 0 the bottom, so scrolling down lowers the value: one frame takes
    // it from 1.0 to 0.9.
    const float before = list->VerticalNormalizedPosition();
    Frames(1);
    EXPECT_NEAR(list->VerticalNormalizedPosition(), before - 0.1f, 1e-4f);
    const UIRect* viewport = list->Viewport();
    // The viewport's position is used as its top edge, so the lower edge is y minus the height.
    // With y 500, height 200 and a row 40 high, the edge is at 300 and the frame waits at 310.
    const Vec3 v = viewport->Owner().GetTransform().Position();
    const UIRect* row = UIRect::Of(Ui().currentButton.Get()->Owner());
    EXPECT_NEAR(Ui().targetPosition.y, v.y - viewport->Rect().height + 0.25f * row->Rect().height, 1e-3f)
        << "the frame waits a quarter row inside the lower edge";
    // One frame moves the list by a tenth, so ten would cross its whole range; twenty leave room
    // to spare.
    for (int i = 0; i < 20; ++i) Frames(1);
    const Vec3 b = Ui().currentButton.Get()->Owner().GetTransform().Position();
    // The row's position is its centre, so half its height below that is its lower edge. Testing
    // that edge makes sure the row is not cut off at the bottom.
    EXPECT_TRUE(viewport->ContainsScreenPoint(Vec2(b.x, b.y - row->Rect().height / 2.0f))) << "in view at last";
    // Once the row is in view the frame aims at the row itself and no longer at the edge.
    EXPECT_NEAR(Ui().targetPosition.y, b.y, 1e-3f);

    // Opened again later, the list keeps its place.
    const float kept = list->VerticalNormalizedPosition();
    // Closes the options and opens them again. The first placement must not be repeated, and a
    // highlight already in view must not scroll the list, so two frames later the position is
    // unchanged.
    Manager().OptionsMenu();
    Frames(1);
    Manager().OptionsMenu();
    Frames(2);
    EXPECT_NEAR(list->VerticalNormalizedPosition(), kept, 1e-4f);
}

}  // namespace

// A group shows the elements its record lists, with their parents; dropdowns, filled images and lists are
// the record's own business, and the gamepad's highlight button keeps its state when the group is shown.
TEST_F(UIMenus, AGroupShowsAndHidesTheElementsItsRecordLists) {
    // The parent starts hidden, so it can only become active through ActivateAll showing the
    // parents of the listed elements.
    SceneObject* screen = W().CreateObject("Lobby Screen", &Ui().Owner().GetTransform());
    screen->SetActive(false);
    // Every element starts hidden too, so one that is active later was switched on by the group or
    // by the test itself.
    const auto child = [&](const char* name) {
        SceneObject* o = W().CreateObject(name, &screen->GetTransform());
        o->SetActive(false);
        return o;
    };
    UIHelper::LobbyMainMenu menu;
    menu.MainObject = child("Main")->GetHandle();
    menu.ConnectionStatus = child("Status")->AddComponent<UIText>()->HandleOf<UIText>();
    menu.Avatar = child("Avatar")->AddComponent<UIRawImage>()->HandleOf<UIRawImage>();
    menu.RegionsDropdown.MainObject = child("Regions")->GetHandle();
    menu.NicknameInputField = child("Nickname")->GetHandle();
    menu.PlayButton = child("Play")->AddComponent<UIButton>()->HandleOf<UIButton>();
    menu.currentSelectedButton = child("currentSelectedButton")->AddComponent<UIButton>()->HandleOf<UIButton>();
    UIHelper::ProfileMenu profile;
    SceneObject* progress = child("Progress");
    // Switched on beforehand, so that DisableAll wrongly hiding it would be noticed.
    progress->SetActive(true);
    profile.LevelProgress = progress->AddComponent<UIImage>()->HandleOf<UIImage>();
    profile.MainObject = child("Profile")->GetHandle();

    // The record mixes handles to objects with handles to components; ObjectOf turns either kind
    // into its scene object.
    const auto active = [](const auto& h) { return UIHelper::ObjectOf(h)->ActiveSelf(); };
    menu.ActivateAll();
    EXPECT_TRUE(screen->ActiveSelf()) << "the elements' parents are shown with them";
    for (bool shown : {active(menu.MainObject), active(menu.ConnectionStatus), active(menu.Avatar),
                       active(menu.NicknameInputField), active(menu.PlayButton)})
        EXPECT_TRUE(shown);
    EXPECT_FALSE(active(menu.RegionsDropdown.MainObject)) << "a dropdown is not the rule's";
    EXPECT_FALSE(active(menu.currentSelectedButton)) << "the highlight button is left as it is";

    // Showing and hiding are not mirror images. ActivateAll left these two alone, but DisableAll
    // must hide both, so they are switched on by hand first to make the change visible.
    menu.RegionsDropdown.MainObject.Get()->SetActive(true);
    menu.currentSelectedButton.Get()->Owner().SetActive(true);
    menu.DisableAll();
    profile.DisableAll();
    for (bool shown : {active(menu.MainObject), active(menu.ConnectionStatus), active(menu.Avatar),
                       active(menu.NicknameInputField), active(menu.PlayButton), active(menu.currentSelectedButton),
                       active(menu.RegionsDropdown.MainObject), active(profile.MainObject)})
        EXPECT_FALSE(shown);
    EXPECT_TRUE(screen->ActiveSelf()) << "hiding touches only the listed elements";
    EXPECT_TRUE(progress->ActiveSelf()) << "a filled image is not the rule's";
}

TEST_F(UIMenus, TheNetworkedScreensAreHiddenAtStartAndTheRoomListTakesItsRows) {
    const auto shown = [](const Handle<SceneObject>& h) { return h.Get() != nullptr && h.Get()->ActiveSelf(); };
    std::vector<Handle<SceneObject>> roots = {Ui().advancedMultiplayerGameLobby.MainMenu.MainObject,
                                              Ui().advancedMultiplayerGameLobby.Profile.MainObject,
                                              Ui().basicMultiplayerGameLobby.AllRooms.MainObject,
                                              Ui().advancedMultiplayerGameRoom.PreMatch.MainObject,
                                              Ui().advancedMultiplayerGameRoom.GameOver.FirstPlace.mainObject,
                                              Ui().basicMultiplayerGameRoom.Stats.MainObject};
    // Each root is switched on first, so that finding it hidden afterwards proves the two calls
    // did it. The null check comes first because the next line uses the pointer.
    for (const auto& root : roots) {
        ASSERT_NE(root.Get(), nullptr) << "the UI root's content holds every networked screen";
        root.Get()->SetActive(true);
    }
    Ui().HideAllMultiplayerLobbyUI();
    Ui().HideAllMultiplayerRoomUI();
    for (const auto& root : roots) EXPECT_FALSE(shown(root)) << root.Get()->Name();

    // Room rows: the list's rows that carry a row template and a button, in list order.
    UIHelper::AllRoomsMenu& rooms = Ui().basicMultiplayerGameLobby.AllRooms;
    SceneObject* list = W().CreateObject("Rooms", &rooms.MainObject.Get()->GetTransform());
    SceneObject* content = W().CreateObject("Content", &list->GetTransform());
    // ResetRoomsButtons finds its rows through the record's scroll list, so the list needs its
    // content handle set and has to be stored in the record before the call.
    auto* scroll = list->AddComponent<UIScrollView>();
    scroll->content = content->AddComponent<UIRect>()->HandleOf<UIRect>();
    rooms.ScrollRect = scroll->HandleOf<UIScrollView>();
    for (const char* name : {"Room A", "Title", "Room B"}) {
        SceneObject* row = W().CreateObject(name, &content->GetTransform());
        row->AddComponent<UIButton>();
        // All three rows have a button, but "Title" gets no room template. It must be left out,
        // which gives a count of 2 and puts Room B at index 1.
        if (name[0] == 'R') row->AddComponent<UIPreset>()->ContentType = UIPreset::Content::Room;
    }
    Ui().ResetRoomsButtons("basic");
    // The assertion stops the test before the two lines below index a list that is too short.
    ASSERT_EQ(Ui().roomsCount, 2);
    EXPECT_EQ(Ui().allButtonsInCurrentMenu[0].Get()->Owner().Name(), "Room A");
    EXPECT_EQ(Ui().allButtonsInCurrentMenu[1].Get()->Owner().Name(), "Room B");
    // Switching lobby must replace the earlier count of 2, not keep it.
    Ui().ResetRoomsButtons("advanced");
    EXPECT_EQ(Ui().roomsCount, 0) << "the advanced lobby has no rooms listed";
}

TEST_F(UIMenus, TheCharacterChooserStepsOncePerSidewaysPush) {
    UIHelper::LobbyCharactersMenu& chooser = Ui().advancedMultiplayerGameLobby.Characters;
    int up = 0, down = 0;
    // Pairs each button handle of the chooser with its own counter, so one loop can wire both.
    for (auto [button, count] : {std::pair{&chooser.UpButton, &up}, std::pair{&chooser.DownButton, &down}}) {
        auto* b = W().CreateObject("Step", &Ui().Owner().GetTransform())->AddComponent<UIButton>();
        // The init capture copies the pointer into the listener, so it does not depend on the
        // loop's variables. The counters belong to the test, so clicks may only happen while it
        // runs.
        b->OnClick().AddListener([count = count] { ++*count; });
        *button = b->HandleOf<UIButton>();
    }
    // No lobby is ever open in a level, so the chooser's frames are played by hand.
    Ui().SetEnabled(false);
    Ui().currentMenuType = "characters";
    const auto push = [&](Vec2 s) {
        Stick(s);
        Ui().GamepadNavigation();
    };
    // A centred stick arms the chooser, as it does the menus; without this the first push would
    // not count.
    push(Vec2(0.0f));
    push(Vec2(0.9f, 0.1f));
    push(Vec2(1.0f, 0.0f));
    EXPECT_EQ(up, 1) << "held, the push steps once";
    push(Vec2(0.0f));
    // To the left presses the down button. The last check makes sure that neither this push nor
    // the return to the centre pressed up again.
    push(Vec2(-0.8f, 0.0f));
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 1);
}

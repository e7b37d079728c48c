// The UI root's menus: which menu is open, the highlight moved by keyboard and gamepad, confirm and back,
// and scroll views kept on the highlighted button.

#include <algorithm>
#include <cmath>

#include "input/InputHelper.h"
#include "level/GameManager.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEvents.h"
#include "ui/UIManager.h"
#include "ui/UIPreset.h"
#include "ui/UISettings.h"

using namespace platform;

namespace {

constexpr int kNavigationAxis = 3;     // the input settings' stick entry that moves menu highlights
constexpr float kStickPush = 0.3f;     // a stick beyond this on either axis is a push
constexpr float kStickCone = 0.95f;    // dot product above which a button lies in the pushed direction
constexpr float kKeyCone = 0.5f;       // the arrow keys' wider cone, tried when nothing lies straight ahead
constexpr float kCursorSpeed = 10.0f;  // the highlight frame closes this fraction of the way per second
constexpr float kCursorTimeout = 0.05f;

bool IsNullMenu(std::string_view type) { return type == "null" || type == "characters" || type == "createRoom"; }

// The lobby's lists show the details of the highlighted entry, so a highlight there is also a click.
bool ClicksOnHighlight(std::string_view type) {
    return type == "loadout" || type == "gameModes" || type == "maps" || type == "avatars";
}

void ClickIfInteractable(UIButton* button) {
    if (button != nullptr && button->IsInteractable()) button->Click();
}

Vec3 PositionOf(const UIButton& b) { return b.Owner().GetTransform().Position(); }

}  // namespace

namespace UIHelper {

int FindNavigationTarget(Vec2 from, std::span<const Vec2> positions, Vec2 d, float minDot) {
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vec2 offset = positions[i] - from;
        const float distance = Length(offset);
        if (!(distance > 1e-5f)) continue;
        if (!((offset.x * d.x + offset.y * d.y) / distance > minDot)) continue;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

int FindStepTarget(Vec2 from, std::span<const Vec2> positions, Vec2 d) {
    for (const float cone : {kKeyCone, 0.0f}) {
        int best = -1;
        float bestScore = 0.0f;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const Vec2 offset = positions[i] - from;
            const float distance = Length(offset);
            const float along = offset.x * d.x + offset.y * d.y;
            if (!(distance > 1e-5f) || !(along / distance > cone)) continue;
            const float aside = std::fabs(offset.x * d.y - offset.y * d.x);
            const float score = along + 0.5f * aside;
            if (best < 0 || score < bestScore) {
                best = static_cast<int>(i);
                bestScore = score;
            }
        }
        if (best >= 0) return best;
    }
    return -1;
}

}  // namespace UIHelper

void UIManager::OnUpdate() {
    UpdateMinimap();
    World& world = GetWorld();
    const InputSystem& input = world.GetSystem<InputSystem>();
    if (projectSettings) InputHelper::CheckGamepad(input, useGamepad, *projectSettings);
    // The highlight frame shows once a menu is used from the keyboard (the key that opened it included) and
    // goes when the mouse moves.
    if (const Mouse* mouse = input.GetMouse(); mouse != nullptr && Length(mouse->Delta()) > 0.1f) keysUsed_ = false;
    if (const Keyboard* kb = input.GetKeyboard(); kb != nullptr && kb->AnyPressed()) keysUsed_ = true;
    GetCurrentMenuType();
    LayoutScopeFills();
    UpdateFrameRateCounter();
    if (UIRawImage* cursor = gamepadCursor.Get()) {
        const bool show = (useGamepad || keysUsed_) && !IsNullMenu(currentMenuType) && currentButton.Get() != nullptr;
        if (cursor->Owner().ActiveSelf() != show) {
            // A frame that appears starts on its button rather than flying in from where it was last left.
            if (show) cursor->Owner().GetTransform().SetPosition(targetPosition);
            cursor->Owner().SetActive(show);
        }
    }
    ManageButtonsInCurrentMenu();
    if (useGamepad) GamepadNavigation();
    KeyboardNavigation();
}

void UIManager::GetCurrentMenuType() {
    if (gameManager.Get() != nullptr) {
        const auto open = [](const Handle<SceneObject>& root) {
            const SceneObject* o = root.Get();
            return o != nullptr && o->ActiveSelf();
        };
        if (open(SinglePlayerGame.SinglePlayerGamePause.MainObject))
            currentMenuType = "singlePlayerPause";
        else if (open(gameOptions.MainObject))
            currentMenuType = "gameOptions";
        else if (open(SinglePlayerGame.SinglePlayerGameGameOver.MainObject))
            currentMenuType = "singlePlayerGameOver";
        else
            currentMenuType = "null";
    }
    if (currentMenuType != lastMenuType) {
        SwitchMenu(currentMenuType);
        lastMenuType = currentMenuType;
    }
}

void UIManager::SwitchMenu(std::string_view menu, std::string_view /*multiplayerType*/) {
    // A copy first: the caller may pass currentMenuType itself.
    const std::string type(menu);
    currentMenuType = type;
    UIButton* highlight = currentButton.Get();
    if (type == "singlePlayerPause") {
        const UIHelper::SinglePlayerGamePause& pause = SinglePlayerGame.SinglePlayerGamePause;
        allButtonsInCurrentMenu = pause.GetAllButtons();
        highlight = pause.currentSelectedButton.Get();
        if (highlight == nullptr) highlight = pause.Resume.Get();
    } else if (type == "singlePlayerGameOver") {
        const UIHelper::SinglePlayerGameOver& over = SinglePlayerGame.SinglePlayerGameGameOver;
        allButtonsInCurrentMenu = over.GetAllOptionButtons();
        highlight = over.Restart.Get();
    } else if (type == "gameOptions") {
        allButtonsInCurrentMenu = gameOptions.GetAllButtons();
        highlight = gameOptions.currentSelectedSettingsButton.Get();
        if (highlight == nullptr) {
            // The stored resolution's button; the first choice when there is none to show.
            const int stored = GetWorld().Prefs().GetInt(UIHelper::kResolutionKey, 0);
            const auto& list = gameOptions.resolutionButtons;
            if (!list.empty())
                highlight = list[static_cast<std::size_t>(std::clamp(stored, 0, static_cast<int>(list.size()) - 1))]
                                .button.Get();
            if (highlight == nullptr && !allButtonsInCurrentMenu.empty())
                highlight = allButtonsInCurrentMenu.front().Get();
        }
    }
    if (ClicksOnHighlight(type)) ClickIfInteractable(highlight);
    StopAllRoutines();
    Highlight(highlight);
    SetNavigationOwner(!IsNullMenu(currentMenuType));
}

void UIManager::Highlight(UIButton* button) {
    currentButton = Handle<UIButton>(button);
    if (button == nullptr) return;
    targetPosition = PositionOf(*button);
    // The frame takes the button's size, a little larger.
    if (UIRawImage* cursor = gamepadCursor.Get())
        if (UIRect* frame = UIRect::Of(cursor->Owner()); frame != nullptr)
            if (const UIRect* r = UIRect::Of(button->Owner())) frame->SetSizeDelta(r->Rect().Size() + Vec2(16.0f));
    // The button shows its selected look too, so the highlight reads without the frame.
    if (UIEvents* events = UIEvents::Current(GetWorld())) events->SetSelected(&button->Owner());
}

void UIManager::SetNavigationOwner(bool menuOpen) {
    // While one of these menus is open the UI root moves the highlight and presses buttons; the event
    // system's own navigation would press the same button a second time.
    if (UIEvents* events = UIEvents::Current(GetWorld())) events->sendNavigationEvents = !menuOpen;
}

void UIManager::ManageButtonsInCurrentMenu() {
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    const Keyboard* kb = input.GetKeyboard();
    const Gamepad* pad = input.CurrentGamepad();
    // Confirm: the pad's south face button, or Return / Space. Back: the east face button, or Backspace
    // (Escape is the pause key, which the game manager turns into back itself).
    const bool confirm =
        (pad != nullptr && pad->Pressed(GamepadButton::South)) ||
        (kb != nullptr && (kb->Pressed(Key::Return) || kb->Pressed(Key::KeypadEnter) || kb->Pressed(Key::Space)));
    const bool back =
        (pad != nullptr && pad->Pressed(GamepadButton::East)) || (kb != nullptr && kb->Pressed(Key::Backspace));
    const auto click = [](const Handle<UIButton>& b) {
        if (UIButton* button = b.Get(); button != nullptr && button->IsInteractable()) button->Click();
    };

    // The frame heads for the button's place read afresh each frame (a menu that grows in from its centre
    // moves its buttons after the highlight was chosen); a scroll view's edge may override it below.
    if (!IsNullMenu(currentMenuType))
        if (const UIButton* button = currentButton.Get()) targetPosition = PositionOf(*button);
    if (currentMenuType == "gameOptions") {
        if (confirm)
            click(currentButton);
        else if (back)
            click(gameOptions.back);
        if (UIScrollView* scroll = gameOptions.resolutionsScrollRect.Get())
            ScrollRectFitPosition(*scroll, gameOptions.firstTimeMenuOpened);
    } else if (currentMenuType == "singlePlayerPause") {
        if (confirm)
            click(currentButton);
        else if (back)
            click(SinglePlayerGame.SinglePlayerGamePause.Resume);
    } else if (currentMenuType == "singlePlayerGameOver") {
        if (confirm) click(currentButton);
    } else {
        return;
    }
    EaseCursor();
}

void UIManager::EaseCursor() {
    UIRawImage* cursor = gamepadCursor.Get();
    if (cursor == nullptr) return;
    Transform& t = cursor->Owner().GetTransform();
    const float k = std::clamp(GetWorld().UnscaledDeltaTime() * kCursorSpeed, 0.0f, 1.0f);
    const Vec3 p = t.Position();
    t.SetPosition(p + (targetPosition - p) * k);
}

bool UIManager::MoveHighlight(Vec2 d, float minDot) {
    UIButton* from = currentButton.Get();
    if (from == nullptr) return false;  // nothing highlighted: nothing to move from
    std::vector<Vec2> positions;
    std::vector<UIButton*> buttons;
    for (const Handle<UIButton>& h : allButtonsInCurrentMenu) {
        UIButton* b = h.Get();
        if (b == nullptr || !b->Owner().ActiveInHierarchy()) continue;
        buttons.push_back(b);
        const Vec3 p = PositionOf(*b);
        positions.emplace_back(p.x, p.y);
    }
    const Vec3 origin = PositionOf(*from);
    // A cone of -1 is a key's step; the stick takes the nearest button inside its cone.
    const Vec2 o(origin.x, origin.y);
    const int winner = minDot < 0.0f ? UIHelper::FindStepTarget(o, positions, d)
                                     : UIHelper::FindNavigationTarget(o, positions, d, minDot);
    if (winner < 0) return false;
    UIButton* next = buttons[static_cast<std::size_t>(winner)];
    if (currentMenuType == "allRooms") {
        currentRoom = Handle<UIButton>(next);
        roomIndex = winner;
    }
    Highlight(next);
    if (ClicksOnHighlight(currentMenuType)) ClickIfInteractable(next);
    if (currentMenuType == "mainMenu") {
        LobbyMainMenuInUse().currentSelectedButton = currentButton;
    } else if (currentMenuType == "singlePlayerPause")
        SinglePlayerGame.SinglePlayerGamePause.currentSelectedButton = currentButton;
    else if (currentMenuType == "gameOptions")
        gameOptions.currentSelectedSettingsButton = currentButton;
    return true;
}

void UIManager::GamepadNavigation() {
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    if (input.CurrentGamepad() == nullptr || !projectSettings) return;
    const Vec2 s = InputHelper::ReadAxis(input, *projectSettings, kNavigationAxis);
    if (canSwitchButton && currentMenuType != "characters" &&
        (std::fabs(s.x) > kStickPush || std::fabs(s.y) > kStickPush)) {
        canSwitchButton = false;
        MoveHighlight(Normalize(s), kStickCone);
    } else if (canSwitchButton && currentMenuType == "characters") {
        // The character chooser steps through the characters with the stick's sideways push.
        const UIHelper::LobbyCharactersMenu& chooser = CharactersMenuInUse();
        if (s.x > kStickPush) {
            canSwitchButton = false;
            ClickIfInteractable(chooser.UpButton.Get());
        } else if (s.x < -kStickPush) {
            canSwitchButton = false;
            ClickIfInteractable(chooser.DownButton.Get());
        }
    }
    if (std::fabs(s.x) < kStickPush && std::fabs(s.y) < kStickPush) canSwitchButton = true;
}

void UIManager::KeyboardNavigation() {
    if (IsNullMenu(currentMenuType)) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    Vec2 d{0.0f};
    if (const Keyboard* kb = input.GetKeyboard()) {
        if (kb->Pressed(Key::UpArrow)) d = {0.0f, 1.0f};
        if (kb->Pressed(Key::DownArrow)) d = {0.0f, -1.0f};
        if (kb->Pressed(Key::LeftArrow)) d = {-1.0f, 0.0f};
        if (kb->Pressed(Key::RightArrow)) d = {1.0f, 0.0f};
    }
    if (const Gamepad* pad = input.CurrentGamepad()) {
        if (pad->Pressed(GamepadButton::DpadUp)) d = {0.0f, 1.0f};
        if (pad->Pressed(GamepadButton::DpadDown)) d = {0.0f, -1.0f};
        if (pad->Pressed(GamepadButton::DpadLeft)) d = {-1.0f, 0.0f};
        if (pad->Pressed(GamepadButton::DpadRight)) d = {1.0f, 0.0f};
    }
    if (d == Vec2{0.0f}) return;
    keysUsed_ = true;
    MoveHighlight(d, -1.0f);
}

void UIManager::ScrollRectFitPosition(UIScrollView& scrollRect, bool& firstTimeMenuOpened) {
    if (!useGamepad && !keysUsed_) return;
    UIButton* button = currentButton.Get();
    UIRect* content = scrollRect.content.Get();
    if (button == nullptr || content == nullptr) return;
    if (button->Owner().GetTransform().Parent() != &content->Owner().GetTransform()) return;
    const bool horizontal = scrollRect.horizontal && !scrollRect.vertical;
    if (!firstTimeMenuOpened) {
        UpdateRectPos(scrollRect, firstTimeMenuOpened, horizontal ? "horizontal" : "vertical");
        return;
    }
    UIRect* viewport = scrollRect.Viewport();
    UIRect* rect = UIRect::Of(button->Owner());
    if (viewport == nullptr || rect == nullptr) return;
    const Vec3 v = viewport->Owner().GetTransform().Position();
    const UILocalRect vr = viewport->Rect();
    const Vec3 b = PositionOf(*button);
    const UILocalRect br = rect->Rect();
    const float step = currentMenuType == "allRooms" ? 0.05f : 0.1f;
    if (!horizontal) {
        const float m = b.y > v.y - vr.height / 2.0f ? 1.0f : -1.0f;
        if (viewport->ContainsScreenPoint(Vec2(b.x, b.y + m * br.height / 2.0f))) {
            targetPosition = b;
        } else {
            scrollRect.SetVerticalNormalizedPosition(scrollRect.VerticalNormalizedPosition() + m * step);
            targetPosition = m > 0.0f ? Vec3(b.x, v.y - 0.25f * br.height, 0.0f)
                                      : Vec3(b.x, v.y - vr.height + 0.25f * br.height, 0.0f);
        }
    } else {
        const float g = b.x > v.x + vr.width / 2.0f ? 1.0f : -1.0f;
        if (viewport->ContainsScreenPoint(Vec2(b.x + g * br.width / 2.0f, b.y))) {
            targetPosition = b;
        } else {
            scrollRect.SetHorizontalNormalizedPosition(scrollRect.HorizontalNormalizedPosition() + g * 0.05f);
            targetPosition =
                g < 0.0f ? Vec3(v.x + 0.25f * br.width, b.y, 0.0f) : Vec3(v.x + vr.width - 0.25f * br.width, b.y, 0.0f);
        }
    }
    EaseCursor();
}

void UIManager::UpdateRectPos(UIScrollView& scrollRect, bool& firstTimeMenuOpened, std::string_view type) {
    UICanvas::ForceUpdateCanvases(GetWorld());
    UIRect* content = scrollRect.content.Get();
    const int children = content != nullptr ? content->Owner().GetTransform().ChildCount() : 0;
    int k = 0;
    for (std::size_t i = 0; i < allButtonsInCurrentMenu.size(); ++i)
        if (allButtonsInCurrentMenu[i] == currentButton) k = static_cast<int>(i);
    if (children > 0) {
        const float x = static_cast<float>(k + 1) / static_cast<float>(children);
        if (type == "horizontal")
            scrollRect.SetHorizontalNormalizedPosition(x);
        else
            scrollRect.SetVerticalNormalizedPosition(1.0f - x);
    }
    firstTimeMenuOpened = true;
}

Routine UIManager::setCursorTimeout() {
    co_await Seconds(kCursorTimeout);
    if (UIButton* b = currentButton.Get()) targetPosition = PositionOf(*b);
}

namespace {
bool Shown(const Handle<SceneObject>& root) {
    const SceneObject* o = root.Get();
    return o != nullptr && o->ActiveInHierarchy();
}
}  // namespace

UIHelper::LobbyMainMenu& UIManager::LobbyMainMenuInUse() {
    return Shown(basicMultiplayerGameLobby.MainMenu.MainObject) ? basicMultiplayerGameLobby.MainMenu
                                                                : advancedMultiplayerGameLobby.MainMenu;
}

const UIHelper::LobbyCharactersMenu& UIManager::CharactersMenuInUse() const {
    return Shown(basicMultiplayerGameLobby.Characters.MainObject) ? basicMultiplayerGameLobby.Characters
                                                                  : advancedMultiplayerGameLobby.Characters;
}

void UIManager::ResetRoomsButtons(std::string_view multiplayerType) {
    const UIHelper::AllRoomsMenu& rooms =
        multiplayerType == "advanced" ? advancedMultiplayerGameLobby.AllRooms : basicMultiplayerGameLobby.AllRooms;
    allButtonsInCurrentMenu = rooms.GetRoomButtons();
    roomsCount = static_cast<int>(allButtonsInCurrentMenu.size());
}

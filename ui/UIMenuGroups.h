#pragma once
// Menu groups shown and hidden as a whole, and the records of the networked game's lobby and room screens.
//
// A group record lists its elements as fields. Showing a group activates every element held directly in a
// field of type scene object, text, button, raw image or scroll view, together with the objects above it (a
// button whose object is named "currentSelectedButton" is the gamepad's highlight and stays as it is); hiding
// it deactivates the same elements. Fields of other types (filled images, dropdowns, lists, nested records,
// numbers) are left alone: the record says what else it does with them.
//
// The lobby and room screens exist in the content so that a level can hide them; nothing in this game shows
// them. Text-input fields are plain objects here (the platform has no text-input widget): they follow the
// group like any object.

#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIScrollView.h"

namespace UIHelper {

/// Activates the object together with every object above it.
void EnableAllParents(platform::SceneObject* object);

namespace detail {

/// Walks a record's field list (its Describe) and shows or hides the elements the group rule covers.
template <class R>
class GroupVisibility {
public:
    GroupVisibility(const R& record, bool show) : record_(record), show_(show) {}

    template <class C, class V>
    GroupVisibility& Field(std::string_view, V C::*member) {
        Apply(record_.*member);
        return *this;
    }
    // Bounds and the other notes of a field list mean nothing here.
    GroupVisibility& Range(double, double) { return *this; }
    GroupVisibility& AtLeast(double) { return *this; }
    GroupVisibility& Above(double) { return *this; }
    GroupVisibility& Above(double, double) { return *this; }

private:
    // Fields of any other kind (images, dropdowns, lists, nested records) are left as they are: the group rule
    // does not cover them.
    template <class V>
    void Apply(const V&) {}
    void Apply(const platform::Handle<platform::SceneObject>& h) { Set(h.Get(), false); }
    void Apply(const platform::Handle<platform::UIText>& h) { SetOwner(h.Get(), false); }
    void Apply(const platform::Handle<platform::UIRawImage>& h) { SetOwner(h.Get(), false); }
    void Apply(const platform::Handle<platform::UIScrollView>& h) { SetOwner(h.Get(), false); }
    void Apply(const platform::Handle<platform::UIButton>& h) { SetOwner(h.Get(), true); }

    template <class Comp>
    void SetOwner(Comp* c, bool isButton) {
        if (c != nullptr) Set(&c->Owner(), isButton);
    }
    void Set(platform::SceneObject* o, bool isButton) {
        if (o == nullptr) return;
        if (!show_)
            o->SetActive(false);
        else if (!isButton || o->Name() != "currentSelectedButton")
            EnableAllParents(o);
    }

    const R& record_;
    bool show_;
};

}  // namespace detail

/// Shows every element of the record's field list that the group rule covers, with its parents.
template <class R>
void ActivateGroup(const R& record) {
    detail::GroupVisibility<R> walk(record, true);
    R::Describe(walk);
}

/// Hides every element of the record's field list that the group rule covers.
template <class R>
void DisableGroup(const R& record) {
    detail::GroupVisibility<R> walk(record, false);
    R::Describe(walk);
}

/// A dropdown list: only its object, which the group rule does not touch.
struct Dropdown {
    platform::Handle<platform::SceneObject> MainObject;
    static void Describe(auto& f) { f.Field("MainObject", &Dropdown::MainObject); }
};

/// The lobby's main screen.
struct LobbyMainMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> ConnectionStatus;
    platform::Handle<platform::UIText> CurrentModeAndMap;
    platform::Handle<platform::UIRawImage> Avatar;
    Dropdown RegionsDropdown;
    platform::Handle<platform::SceneObject> NicknameInputField;
    platform::Handle<platform::UIButton> PlayButton;
    platform::Handle<platform::UIButton> ChangeModeButton;
    platform::Handle<platform::UIButton> ChangeMapButton;
    platform::Handle<platform::UIButton> ChangeCharacterButton;
    platform::Handle<platform::UIButton> LoadoutButton;
    platform::Handle<platform::UIButton> AllRoomsButton;
    platform::Handle<platform::UIButton> SettingsButton;
    platform::Handle<platform::UIButton> ExitButton;
    platform::Handle<platform::UIButton> currentSelectedButton;  ///< last highlighted by the gamepad

    static void Describe(auto& f) {
        f.Field("MainObject", &LobbyMainMenu::MainObject)
            .Field("ConnectionStatus", &LobbyMainMenu::ConnectionStatus)
            .Field("CurrentModeAndMap", &LobbyMainMenu::CurrentModeAndMap)
            .Field("Avatar", &LobbyMainMenu::Avatar)
            .Field("RegionsDropdown", &LobbyMainMenu::RegionsDropdown)
            .Field("NicknameInputField", &LobbyMainMenu::NicknameInputField)
            .Field("PlayButton", &LobbyMainMenu::PlayButton)
            .Field("ChangeModeButton", &LobbyMainMenu::ChangeModeButton)
            .Field("ChangeMapButton", &LobbyMainMenu::ChangeMapButton)
            .Field("ChangeCharacterButton", &LobbyMainMenu::ChangeCharacterButton)
            .Field("LoadoutButton", &LobbyMainMenu::LoadoutButton)
            .Field("AllRoomsButton", &LobbyMainMenu::AllRoomsButton)
            .Field("SettingsButton", &LobbyMainMenu::SettingsButton)
            .Field("ExitButton", &LobbyMainMenu::ExitButton)
            .Field("currentSelectedButton", &LobbyMainMenu::currentSelectedButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    /// The group rule, and the region dropdown hidden too.
    void DisableAll() const;
};

/// The player's profile in the advanced lobby.
struct ProfileMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> Money;
    platform::Handle<platform::UIText> Score;
    platform::Handle<platform::UIText> Level;
    platform::Handle<platform::UIImage> LevelProgress;  ///< filled image
    platform::Handle<platform::UIText> Nickname;
    platform::Handle<platform::UIRawImage> Avatar;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &ProfileMenu::MainObject)
            .Field("Money", &ProfileMenu::Money)
            .Field("Score", &ProfileMenu::Score)
            .Field("Level", &ProfileMenu::Level)
            .Field("LevelProgress", &ProfileMenu::LevelProgress)
            .Field("Nickname", &ProfileMenu::Nickname)
            .Field("Avatar", &ProfileMenu::Avatar)
            .Field("BackButton", &ProfileMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// A lobby screen that is one scrolling list with a title and a way back: game modes, maps, loadout
/// weapons or avatars.
struct LobbyListMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> Title;
    platform::Handle<platform::UIScrollView> ScrollRect;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &LobbyListMenu::MainObject)
            .Field("Title", &LobbyListMenu::Title)
            .Field("ScrollRect", &LobbyListMenu::ScrollRect)
            .Field("BackButton", &LobbyListMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

using LobbyGameModesUI = LobbyListMenu;  ///< the game-mode list of the advanced lobby
using LobbyMapsUI = LobbyListMenu;       ///< the map list
using AvatarsMenu = LobbyListMenu;       ///< the avatar list

/// The weapon loadout list of the advanced lobby.
struct LobbyLoadoutMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIScrollView> ScrollRect;
    platform::Handle<platform::UIText> WeaponName;
    platform::Handle<platform::UIButton> EquipButton;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &LobbyLoadoutMenu::MainObject)
            .Field("ScrollRect", &LobbyLoadoutMenu::ScrollRect)
            .Field("WeaponName", &LobbyLoadoutMenu::WeaponName)
            .Field("EquipButton", &LobbyLoadoutMenu::EquipButton)
            .Field("BackButton", &LobbyLoadoutMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The character chooser: the stick's sideways push steps with the up and down buttons.
struct LobbyCharactersMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> CharacterName;
    platform::Handle<platform::UIButton> UpButton;
    platform::Handle<platform::UIButton> DownButton;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &LobbyCharactersMenu::MainObject)
            .Field("CharacterName", &LobbyCharactersMenu::CharacterName)
            .Field("UpButton", &LobbyCharactersMenu::UpButton)
            .Field("DownButton", &LobbyCharactersMenu::DownButton)
            .Field("BackButton", &LobbyCharactersMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The room list: its rows (list rows carrying a UIPreset and a button) under the scroll view's content,
/// the password of a closed room and the join button.
struct AllRoomsMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIScrollView> ScrollRect;
    platform::Handle<platform::SceneObject> PasswordInputField;
    platform::Handle<platform::UIButton> JoinButton;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &AllRoomsMenu::MainObject)
            .Field("ScrollRect", &AllRoomsMenu::ScrollRect)
            .Field("PasswordInputField", &AllRoomsMenu::PasswordInputField)
            .Field("JoinButton", &AllRoomsMenu::JoinButton)
            .Field("BackButton", &AllRoomsMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
    /// The buttons of the shown room rows (children of the list carrying a UIPreset), in list order.
    std::vector<platform::Handle<platform::UIButton>> GetRoomButtons() const;
};

/// The room creation form.
struct CreateRoomMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::SceneObject> RoomNameInputField;
    platform::Handle<platform::SceneObject> PasswordInputField;
    platform::Handle<platform::UIText> MaxPlayers;
    platform::Handle<platform::UIText> MatchTime;
    platform::Handle<platform::UIButton> CreateButton;
    platform::Handle<platform::UIButton> BackButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &CreateRoomMenu::MainObject)
            .Field("RoomNameInputField", &CreateRoomMenu::RoomNameInputField)
            .Field("PasswordInputField", &CreateRoomMenu::PasswordInputField)
            .Field("MaxPlayers", &CreateRoomMenu::MaxPlayers)
            .Field("MatchTime", &CreateRoomMenu::MatchTime)
            .Field("CreateButton", &CreateRoomMenu::CreateButton)
            .Field("BackButton", &CreateRoomMenu::BackButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The match's pause screens: teams and free-for-all.
struct PauseMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::SceneObject> TeamsPause;
    platform::Handle<platform::SceneObject> FreeForAllPause;
    platform::Handle<platform::UIButton> ResumeButton;
    platform::Handle<platform::UIButton> SettingsButton;
    platform::Handle<platform::UIButton> ExitButton;
    platform::Handle<platform::UIButton> currentSelectedButton;  ///< last highlighted by the gamepad

    static void Describe(auto& f) {
        f.Field("MainObject", &PauseMenu::MainObject)
            .Field("TeamsPause", &PauseMenu::TeamsPause)
            .Field("FreeForAllPause", &PauseMenu::FreeForAllPause)
            .Field("ResumeButton", &PauseMenu::ResumeButton)
            .Field("SettingsButton", &PauseMenu::SettingsButton)
            .Field("ExitButton", &PauseMenu::ExitButton)
            .Field("currentSelectedButton", &PauseMenu::currentSelectedButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// One place of the match result's podium.
struct GameOverPlayerInfo {
    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<platform::UIText> nickname;
    platform::Handle<platform::UIText> score;
    platform::Handle<platform::UIRawImage> avatar;

    static void Describe(auto& f) {
        f.Field("mainObject", &GameOverPlayerInfo::mainObject)
            .Field("nickname", &GameOverPlayerInfo::nickname)
            .Field("score", &GameOverPlayerInfo::score)
            .Field("avatar", &GameOverPlayerInfo::avatar);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The match result screens, with the three best players on the podium.
struct GameOverMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::SceneObject> TeamsResult;
    platform::Handle<platform::SceneObject> FreeForAllResult;
    platform::Handle<platform::UIText> Result;
    GameOverPlayerInfo FirstPlace;
    GameOverPlayerInfo SecondPlace;
    GameOverPlayerInfo ThirdPlace;
    platform::Handle<platform::UIButton> MatchStatsButton;
    platform::Handle<platform::UIButton> ExitButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &GameOverMenu::MainObject)
            .Field("TeamsResult", &GameOverMenu::TeamsResult)
            .Field("FreeForAllResult", &GameOverMenu::FreeForAllResult)
            .Field("Result", &GameOverMenu::Result)
            .Field("FirstPlace", &GameOverMenu::FirstPlace)
            .Field("SecondPlace", &GameOverMenu::SecondPlace)
            .Field("ThirdPlace", &GameOverMenu::ThirdPlace)
            .Field("MatchStatsButton", &GameOverMenu::MatchStatsButton)
            .Field("ExitButton", &GameOverMenu::ExitButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    /// The group rule, and the three podium places hidden too.
    void DisableAll() const;
};

/// The match's scoreboards and capture-point widgets.
struct MatchStats {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::SceneObject> TeamsStats;
    platform::Handle<platform::SceneObject> FreeForAllStats;
    platform::Handle<platform::SceneObject> CapturePoints;
    platform::Handle<platform::UIText> RedTeamScore;
    platform::Handle<platform::UIText> BlueTeamScore;
    platform::Handle<platform::UIText> MatchTimer;
    platform::Handle<platform::UIScrollView> KillDeathStatsScroll;  ///< the kill-death list

    static void Describe(auto& f) {
        f.Field("MainObject", &MatchStats::MainObject)
            .Field("TeamsStats", &MatchStats::TeamsStats)
            .Field("FreeForAllStats", &MatchStats::FreeForAllStats)
            .Field("CapturePoints", &MatchStats::CapturePoints)
            .Field("RedTeamScore", &MatchStats::RedTeamScore)
            .Field("BlueTeamScore", &MatchStats::BlueTeamScore)
            .Field("MatchTimer", &MatchStats::MatchTimer)
            .Field("KillDeathStatsScroll", &MatchStats::KillDeathStatsScroll);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The spectator's controls of the advanced room.
struct SpectateMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> PlayerName;
    platform::Handle<platform::UIButton> PreviousButton;
    platform::Handle<platform::UIButton> NextButton;
    platform::Handle<platform::UIButton> ExitButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &SpectateMenu::MainObject)
            .Field("PlayerName", &SpectateMenu::PlayerName)
            .Field("PreviousButton", &SpectateMenu::PreviousButton)
            .Field("NextButton", &SpectateMenu::NextButton)
            .Field("ExitButton", &SpectateMenu::ExitButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// Waiting for players in the advanced room.
struct StartMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> Status;
    platform::Handle<platform::UIText> PlayersCount;
    platform::Handle<platform::UIButton> StartButton;
    platform::Handle<platform::UIButton> ExitButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &StartMenu::MainObject)
            .Field("Status", &StartMenu::Status)
            .Field("PlayersCount", &StartMenu::PlayersCount)
            .Field("StartButton", &StartMenu::StartButton)
            .Field("ExitButton", &StartMenu::ExitButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// A countdown screen: before the match or after a death.
struct TimerMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> Timer;
    platform::Handle<platform::UIText> Status;

    static void Describe(auto& f) {
        f.Field("MainObject", &TimerMenu::MainObject)
            .Field("Timer", &TimerMenu::Timer)
            .Field("Status", &TimerMenu::Status);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The pre-match status of the advanced room.
struct PreMatchMenu {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIText> Status;
    platform::Handle<platform::UIButton> ExitButton;

    static void Describe(auto& f) {
        f.Field("MainObject", &PreMatchMenu::MainObject)
            .Field("Status", &PreMatchMenu::Status)
            .Field("ExitButton", &PreMatchMenu::ExitButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
};

/// The advanced lobby's screens.
struct AdvancedMultiplayerGameLobby {
    LobbyMainMenu MainMenu;
    ProfileMenu Profile;
    LobbyGameModesUI GameModes;
    LobbyMapsUI Maps;
    LobbyLoadoutMenu Loadout;
    AvatarsMenu Avatars;
    LobbyCharactersMenu Characters;
    AllRoomsMenu AllRooms;
    CreateRoomMenu CreateRoom;

    static void Describe(auto& f) {
        f.Field("MainMenu", &AdvancedMultiplayerGameLobby::MainMenu)
            .Field("Profile", &AdvancedMultiplayerGameLobby::Profile)
            .Field("GameModes", &AdvancedMultiplayerGameLobby::GameModes)
            .Field("Maps", &AdvancedMultiplayerGameLobby::Maps)
            .Field("Loadout", &AdvancedMultiplayerGameLobby::Loadout)
            .Field("Avatars", &AdvancedMultiplayerGameLobby::Avatars)
            .Field("Characters", &AdvancedMultiplayerGameLobby::Characters)
            .Field("AllRooms", &AdvancedMultiplayerGameLobby::AllRooms)
            .Field("CreateRoom", &AdvancedMultiplayerGameLobby::CreateRoom);
    }
    /// Hides every screen of the lobby.
    void DisableAll() const;
};

/// The basic lobby's screens.
struct BasicMultiplayerGameLobby {
    LobbyMainMenu MainMenu;
    LobbyMapsUI Maps;
    AvatarsMenu Avatars;
    LobbyCharactersMenu Characters;
    AllRoomsMenu AllRooms;
    CreateRoomMenu CreateRoom;

    static void Describe(auto& f) {
        f.Field("MainMenu", &BasicMultiplayerGameLobby::MainMenu)
            .Field("Maps", &BasicMultiplayerGameLobby::Maps)
            .Field("Avatars", &BasicMultiplayerGameLobby::Avatars)
            .Field("Characters", &BasicMultiplayerGameLobby::Characters)
            .Field("AllRooms", &BasicMultiplayerGameLobby::AllRooms)
            .Field("CreateRoom", &BasicMultiplayerGameLobby::CreateRoom);
    }
    /// Hides every screen of the lobby.
    void DisableAll() const;
};

/// The advanced room's screens.
struct AdvancedMultiplayerGameRoom {
    SpectateMenu Spectate;
    MatchStats Stats;
    GameOverMenu GameOver;
    PauseMenu Pause;
    StartMenu Start;
    TimerMenu TimerBeforeMatch;
    TimerMenu TimerAfterDeath;
    PreMatchMenu PreMatch;

    static void Describe(auto& f) {
        f.Field("Spectate", &AdvancedMultiplayerGameRoom::Spectate)
            .Field("Stats", &AdvancedMultiplayerGameRoom::Stats)
            .Field("GameOver", &AdvancedMultiplayerGameRoom::GameOver)
            .Field("Pause", &AdvancedMultiplayerGameRoom::Pause)
            .Field("Start", &AdvancedMultiplayerGameRoom::Start)
            .Field("TimerBeforeMatch", &AdvancedMultiplayerGameRoom::TimerBeforeMatch)
            .Field("TimerAfterDeath", &AdvancedMultiplayerGameRoom::TimerAfterDeath)
            .Field("PreMatch", &AdvancedMultiplayerGameRoom::PreMatch);
    }
    /// Hides every screen of the room, and the match stats' kill-death list.
    void DisableAll() const;
};

/// The basic room's screens.
struct BasicMultiplayerGameRoom {
    PauseMenu Pause;
    MatchStats Stats;
    GameOverMenu GameOver;

    static void Describe(auto& f) {
        f.Field("Pause", &BasicMultiplayerGameRoom::Pause)
            .Field("Stats", &BasicMultiplayerGameRoom::Stats)
            .Field("GameOver", &BasicMultiplayerGameRoom::GameOver);
    }
    /// Hides every screen of the room.
    void DisableAll() const;
};

}  // namespace UIHelper

#pragma once
// Who may damage whom: the rule between teams that every damage path asks first.
//
// The rule reads three fields of the combatants: `multiplayerTeam`, `canKillOthers` and, on AI soldiers,
// `multiplayerBot`. In single-player play a character's `canKillOthers` is Everyone and soldiers are not bots,
// so the player hurts everyone and soldiers never hurt each other.

#include <concepts>

#include "platform/core/Reflection.h"

struct MultiplayerHelper {
    enum class Teams { Null = 0, FirstTeam = 1, SecondTeam = 2 };
    enum class CanKillOthers { OnlyOpponents = 0, Everyone = 1, NoOne = 2 };

    /// A combatant with a team and a damage rule (a player character).
    template <class T>
    static constexpr bool kIsCombatant = requires(const T& t) {
        { t.multiplayerTeam } -> std::convertible_to<Teams>;
        { t.canKillOthers } -> std::convertible_to<CanKillOthers>;
    };
    /// An AI soldier: a combatant that may be a multiplayer bot.
    template <class T>
    static constexpr bool kIsSoldier = kIsCombatant<T>&& requires(const T& t) {
        { t.multiplayerBot } -> std::convertible_to<bool>;
    };
    template <class T>
    static constexpr bool kIsCharacter = kIsCombatant<T> && !kIsSoldier<T>;

    /// The pair may fight when a has no team or a's team differs from b's.
    static constexpr bool OpposingSides(Teams a, Teams b) { return a == Teams::Null || a != b; }

    /// What rule allows between a (whose rule is consulted) and b.
    static constexpr bool ByRule(CanKillOthers rule, Teams a, Teams b) {
        switch (rule) {
            case CanKillOthers::Everyone: return true;
            case CanKillOthers::OnlyOpponents: return OpposingSides(a, b);
            case CanKillOthers::NoOne: return false;
        }
        return false;
    }

    /// Two AI soldiers: only multiplayer bots ever damage each other.
    template <class A, class B>
    requires(kIsSoldier<A>&& kIsSoldier<B>) static bool CanDamageInMultiplayer(const A& aiController1,
                                                                               const B& aiController2) {
        if (!aiController1.multiplayerBot || !aiController2.multiplayerBot) return false;
        return ByRule(aiController1.canKillOthers, aiController1.multiplayerTeam, aiController2.multiplayerTeam);
    }

    /// Two player characters, by the first one's rule.
    template <class A, class B>
    requires(kIsCharacter<A>&& kIsCharacter<B>) static bool CanDamageInMultiplayer(const A& controller1,
                                                                                   const B& controller2) {
        return ByRule(controller1.canKillOthers, controller1.multiplayerTeam, controller2.multiplayerTeam);
    }

    /// A player character and an AI soldier: an ordinary soldier can always be fought; a bot by the
    /// character's rule.
    template <class A, class B>
    requires(kIsCharacter<A>&& kIsSoldier<B>) static bool CanDamageInMultiplayer(const A& controller,
                                                                                 const B& aiController) {
        if (!aiController.multiplayerBot) return true;
        return ByRule(controller.canKillOthers, controller.multiplayerTeam, aiController.multiplayerTeam);
    }
};

PLATFORM_ENUM_NAMES(MultiplayerHelper::Teams, "Null", "FirstTeam", "SecondTeam")
PLATFORM_ENUM_NAMES(MultiplayerHelper::CanKillOthers, "OnlyOpponents", "Everyone", "NoOne")

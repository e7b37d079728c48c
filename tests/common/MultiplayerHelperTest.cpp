// The team damage rule as one truth table over every combination.

#include <gtest/gtest.h>

#include "common/MultiplayerHelper.h"

namespace {

using Teams = MultiplayerHelper::Teams;
using Kill = MultiplayerHelper::CanKillOthers;

struct Character {
    Teams multiplayerTeam = Teams::Null;
    Kill canKillOthers = Kill::Everyone;
};
struct Soldier {
    Teams multiplayerTeam = Teams::Null;
    Kill canKillOthers = Kill::OnlyOpponents;
    bool multiplayerBot = false;
};

static_assert(MultiplayerHelper::kIsCharacter<Character>);
static_assert(MultiplayerHelper::kIsSoldier<Soldier>);

// What the rule of the first side gives, independent of the overload.
bool Expected(Kill rule, Teams a, Teams b) {
    if (rule == Kill::Everyone) return true;
    if (rule == Kill::NoOne) return false;
    return a == Teams::Null || a != b;
}

constexpr Teams kTeams[] = {Teams::Null, Teams::FirstTeam, Teams::SecondTeam};
constexpr Kill kRules[] = {Kill::OnlyOpponents, Kill::Everyone, Kill::NoOne};

TEST(TeamDamageRules, TruthTableOfAllThreeOverloads) {
    int checked = 0;
    for (Teams t1 : kTeams)
        for (Teams t2 : kTeams)
            for (Kill r1 : kRules)
                for (Kill r2 : kRules)
                    for (bool bot1 : {false, true})
                        for (bool bot2 : {false, true}) {
                            Character c1{t1, r1}, c2{t2, r2};
                            Soldier s1{t1, r1, bot1}, s2{t2, r2, bot2};
                            SCOPED_TRACE(::testing::Message()
                                         << int(t1) << int(t2) << int(r1) << int(r2) << bot1 << bot2);
                            // Two soldiers: both must be bots, then the first soldier's rule.
                            EXPECT_EQ(MultiplayerHelper::CanDamageInMultiplayer(s1, s2),
                                      bot1 && bot2 && Expected(r1, t1, t2));
                            // Two characters: the first character's rule.
                            EXPECT_EQ(MultiplayerHelper::CanDamageInMultiplayer(c1, c2), Expected(r1, t1, t2));
                            // Character and soldier: an ordinary soldier always; a bot by the character's rule.
                            EXPECT_EQ(MultiplayerHelper::CanDamageInMultiplayer(c1, s2), !bot2 || Expected(r1, t1, t2));
                            ++checked;
                        }
    EXPECT_EQ(checked, 3 * 3 * 3 * 3 * 2 * 2);
}

TEST(TeamDamageRules, SinglePlayerDefaults) {
    Character player;  // Everyone, set by the character's set-up when a game manager exists
    Soldier a, b;      // ordinary soldiers
    EXPECT_TRUE(MultiplayerHelper::CanDamageInMultiplayer(player, a));
    EXPECT_FALSE(MultiplayerHelper::CanDamageInMultiplayer(a, b));
    a.canKillOthers = b.canKillOthers = Kill::Everyone;
    EXPECT_FALSE(MultiplayerHelper::CanDamageInMultiplayer(a, b)) << "whatever their rule";
    Character nullTeam{Teams::Null, Kill::OnlyOpponents};
    Character first{Teams::FirstTeam, Kill::OnlyOpponents};
    EXPECT_TRUE(MultiplayerHelper::CanDamageInMultiplayer(nullTeam, first));
    EXPECT_FALSE(MultiplayerHelper::CanDamageInMultiplayer(first, first));
}

}  // namespace

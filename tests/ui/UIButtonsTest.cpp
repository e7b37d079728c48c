// Which on-screen buttons show for a character's state.

#include <gtest/gtest.h>

#include "ui/UIButtons.h"

using CharacterHelper::CameraType;
using UIHelper::ButtonsState;

namespace {

/// Playing on a phone with every status on, a gun with one bullet attack in the hand of a character
/// that carries two weapons.
ButtonsState Playing() {
    ButtonsState s;
    s.mobile = true;
    // Every status starts on, so a case only has to switch off the ones it is about.
    s.status.fill(true);
    s.weaponHeld = true;
    s.anyWeapon = true;
    s.fistsHeld = false;
    s.slotHasWeapons = true;
    s.weaponCount = 2;
    s.bullets = true;
    s.attackCount = 1;
    return s;
}

// Writes one digit per button in index order, with "+stick" after them when the stick shows, so a
// failed comparison prints both rows and the differing column is the button's index.
std::string Shown(const ButtonsState& s) {
    bool stick = false;
    // ButtonsVisibility returns the buttons and reports the stick separately, through its second
    // argument.
    const auto v = UIHelper::ButtonsVisibility(s, stick);
    std::string out;
    for (bool b : v) out += b ? '1' : '0';
    return out + (stick ? "+stick" : "");
}

TEST(UIButtons, VisibilityTable) {
    struct Case {
        const char* what;
        ButtonsState state;
        const char* shown;  // buttons 0-16, then the stick
    };
    // Each case takes a fresh Playing() and changes a few fields, so its row is best read against
    // the first one. Top-down, for example, differs from it only in columns 0 and 7.
    std::vector<Case> cases;
    //                                               0123456789abcdefg
    cases.push_back({"playing with a gun", Playing(), "11101111111001101+stick"});
    {
        ButtonsState s = Playing();
        s.mobile = false;
        cases.push_back({"desktop", s, "00000000000000000"});
    }
    {
        ButtonsState s = Playing();
        s.wheelOpen = true;
        cases.push_back({"wheel open: only the inventory button", s, "00000000001000000"});
    }
    {
        ButtonsState s = Playing();
        s.paused = true;
        cases.push_back({"paused", s, "00000000000000000"});
    }
    {
        ButtonsState s = Playing();
        s.view = CameraType::TopDown;
        cases.push_back({"top-down: no aim, no crouch", s, "01101110111001101+stick"});
    }
    {
        ButtonsState s = Playing();
        s.view = CameraType::FirstPerson;
        s.enabledViews = 1;
        cases.push_back({"first person only: no view or movement change", s, "11001111111001100+stick"});
    }
    {
        ButtonsState s = Playing();
        // The bullets flag stays set from Playing(), yet buttons 0, 1, 4, 13 and 14 go: without a
        // held weapon it does not bring them back.
        s.weaponHeld = false;
        s.fistsHeld = true;
        s.weaponCount = 1;
        cases.push_back({"bare hands", s, "00100111111000001+stick"});
    }
    {
        ButtonsState s = Playing();
        s.bullets = false;
        s.grenade = true;
        cases.push_back({"grenade: no reload, no drop", s, "10100111111001101+stick"});
    }
    {
        ButtonsState s = Playing();
        s.attackCount = 2;
        s.autoAttack = true;
        s.runWithJoystick = true;
        cases.push_back({"two attacks, automatic, stick sprint", s, "11111001111001101+stick"});
    }
    {
        ButtonsState s = Playing();
        // Status indices are not button indices: switching off statuses 10 and 3 hides buttons 5
        // and 9, while button 10 stays and button 3 was hidden already.
        s.status[10] = false;
        s.status[3] = false;
        cases.push_back({"statuses off", s, "11101011101001101+stick"});
    }
    for (const Case& c : cases) EXPECT_EQ(Shown(c.state), c.shown) << c.what;
}

}  // namespace

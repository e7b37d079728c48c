/*
 * Runs a level from start to outcome. At the start it collects the chasers, which fixes the total
 * to kill, and deals them faces; each frame it then writes the kill counter, counts the time down
 * and settles the outcome. Chasers report their deaths by raising enemkiled, which is only read
 * here. The win and loss checks share onetm, so one of them acts, and just once, while the ad
 * requests run on regardless.
 */
#include "level/ingamemanage.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"

#include <algorithm>
#include <cmath>

#include "character/Controller.h"
#include "level/myenemctr.h"
#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "platform/display/WorldSprite.h"
#include "platform/math/Format.h"
#include "platform/services/AdsClient.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"

using namespace platform;

namespace {
// Rounds towards negative infinity where plain division truncates towards zero, so a time below
// zero keeps its seconds within 0 to 59: -1 s gives minute -1 and second 59. b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}  // namespace

void ingamemanage::OnStart() {
    World& world = GetWorld();
    world.GetSystem<AdsClient>().Initialize();
    world.GetSystem<Display>().SetTargetFrameRate(60);

    enctr.clear();
    for (myenemctr* chaser : world.FindAll<myenemctr>()) enctr.push_back(chaser->HandleOf<myenemctr>());
    enemnumber = static_cast<int>(enctr.size());

    b = world.Rand().Range(0, static_cast<int>(sp.size()));
    DealFaces();
    WriteKillText();
    world.GetSystem<Display>().SetQualityLevel(0, true);
}

// Hands out faces in turn from b, wrapping at the end of the list: with 3 faces and b = 2, four
// chasers get 2, 0, 1, 2. b must be a valid index on entry.
void ingamemanage::DealFaces() {
    if (sp.empty()) return;
    for (const auto& handle : enctr) {
        myenemctr* chaser = handle.Get();
        if (chaser == nullptr) continue;
        Transform* faceChild = chaser->GetTransform().Child(3);
        WorldSprite* face = faceChild != nullptr ? faceChild->Owner().GetComponent<WorldSprite>() : nullptr;
        if (face == nullptr) {
            Log::Warning("Level", "<color=yellow>Missing face</color> [child 3 with a sprite] on [" +
                                      chaser->Owner().Name() + "]");
        } else {
            face->sprite = sp[static_cast<std::size_t>(b)];
        }
        // The pick advances even past a chaser without a face, so the others keep their cyclic order.
        ++b;
        if (b >= static_cast<int>(sp.size())) b = 0;
    }
}

void ingamemanage::ReadLimit() {
    // An exact float comparison is right here: mtime equals the last written value unless
    // something else set it, and skipping the reload then keeps the ticks that a float cannot
    // hold.
    if (limitRead_ && mtime == mtimeWritten_) return;
    limitRead_ = true;
    // Beyond this a count of ticks would overflow; no level runs for thirty years.
    constexpr double kLongest = 1e9;
    // A NaN or infinite limit counts as no time left.
    const double seconds = std::isfinite(mtime) ? std::clamp(static_cast<double>(mtime), -kLongest, kLongest) : 0.0;
    remainingTicks_ = std::llround(seconds * static_cast<double>(kTicksPerSecond));
    mtimeWritten_ = mtime;
}

std::string ingamemanage::KillText() const { return std::to_string(enemkiled) + "/" + std::to_string(enemnumber); }

std::string ingamemanage::TimeText() const {
    // Half a second past the end, the floored values are minute -1 and second 59, which must not
    // be shown.
    if (mtime <= 0.0f) return "00:00";
    return "0" + FormatMinutesSeconds(mint, sec);
}

void ingamemanage::WriteKillText() {
    if (UIText* t = enemtxt.Get()) {
        t->SetText(KillText());
    } else if (!warnedTexts_) {
        // The text is written every frame, so the flag keeps this to one warning.
        warnedTexts_ = true;
        Log::Warning("Level", "<color=yellow>Missing component</color> [enemtxt]");
    }
}

void ingamemanage::OnUpdate() {
    World& world = GetWorld();
    const float dt = world.DeltaTime();

    WriteKillText();

    // Countdown, in whole ticks; minutes and seconds are floored from the exact count.
    ReadLimit();
    // At 60 frames a second, each frame takes off 1,176,000 ticks.
    remainingTicks_ -= std::llround(static_cast<double>(dt) * static_cast<double>(kTicksPerSecond));
    mtime = static_cast<float>(static_cast<double>(remainingTicks_) / static_cast<double>(kTicksPerSecond));
    mtimeWritten_ = mtime;
    const std::int64_t minuteTicks = 60 * kTicksPerSecond;
    // With 90.5 s left this gives mint 1 and sec 30.
    const std::int64_t minutes = FloorDiv(remainingTicks_, minuteTicks);
    mint = static_cast<int>(minutes);
    sec = static_cast<int>(FloorDiv(remainingTicks_ - minutes * minuteTicks, kTicksPerSecond));
    const bool timeOut = remainingTicks_ <= 0;
    UIText* time = timetxt.Get();
    if (timeOut) {
        if (enemkiled < enemnumber && !onetm) losegm = true;
    }
    if (time != nullptr) {
        time->SetText(TimeText());
        if (remainingTicks_ <= static_cast<std::int64_t>(kRedTextTime) * kTicksPerSecond)
            time->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    }

    // Win
    if (enemkiled >= 1 && !timeOut && enemkiled == enemnumber && !onetm) {
        // Set before the panel is looked up, so the win is settled even without one. The test for
        // at least one kill keeps a level with no chasers, 0 of 0, from being won.
        onetm = true;
        if (SceneObject* panel = winpnl.Get()) {
            panel->SetActive(true);
            // The panel's button takes Return and the pad's south button at once.
            if (UIButton* button = panel->GetComponentInChildren<UIButton>())
                if (UIEvents* events = UIEvents::Current(world)) events->SetSelected(&button->Owner());
        }
    }

    // Loss: the time-out deals lethal damage once; with no player character nothing is dealt.
    if (losegm && !onetm) {
        if (Controller* player = world.FindFirst<Controller>()) player->Damage(kTimeOutDamage);
        // losegm stays set, so this flag is what stops the damage from being dealt again each
        // frame.
        onetm = true;
    }

    // Interstitial cadence, in scaled time, so a paused game asks for none.
    adstim -= dt;
    if (adstim <= 0.0f) {
        // Restarting from the full interval, rather than adding to it, means one long frame asks
        // for a single interstitial.
        adstim = kAdInterval;
        world.GetSystem<AdsClient>().ShowInterstitial();
    }
}

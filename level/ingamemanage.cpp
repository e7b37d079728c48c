#include "level/ingamemanage.h"

#include <cmath>

#include "character/Controller.h"
#include "level/myenemctr.h"
#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "platform/display/WorldSprite.h"
#include "platform/math/Format.h"
#include "platform/services/AdsClient.h"

using namespace platform;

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

std::string ingamemanage::KillText() const { return std::to_string(enemkiled) + "/" + std::to_string(enemnumber); }

std::string ingamemanage::TimeText() const {
    if (mtime <= 0.0f) return "00:00";
    return "0" + FormatMinutesSeconds(mint, sec);
}

void ingamemanage::WriteKillText() {
    if (UIText* t = enemtxt.Get()) {
        t->SetText(KillText());
    } else if (!warnedTexts_) {
        warnedTexts_ = true;
        Log::Warning("Level", "<color=yellow>Missing component</color> [enemtxt]");
    }
}

void ingamemanage::OnUpdate() {
    World& world = GetWorld();
    const float dt = world.DeltaTime();

    WriteKillText();

    // Countdown
    mtime -= dt;
    mint = static_cast<int>(std::floor(mtime / 60.0f));
    sec = static_cast<int>(std::floor(mtime - 60.0f * static_cast<float>(mint)));
    UIText* time = timetxt.Get();
    if (mtime <= 0.0f) {
        if (enemkiled < enemnumber && !onetm) losegm = true;
    }
    if (time != nullptr) {
        time->SetText(TimeText());
        if (mtime <= kRedTextTime) time->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
    }

    // Win
    if (enemkiled >= 1 && mtime > 0.0f && enemkiled == enemnumber && !onetm) {
        onetm = true;
        if (SceneObject* panel = winpnl.Get()) panel->SetActive(true);
    }

    // Loss: the time-out deals lethal damage once; with no player character nothing is dealt.
    if (losegm && !onetm) {
        if (Controller* player = world.FindFirst<Controller>()) player->Damage(kTimeOutDamage);
        onetm = true;
    }

    // Interstitial cadence, in scaled time, so a paused game asks for none.
    adstim -= dt;
    if (adstim <= 0.0f) {
        adstim = kAdInterval;
        world.GetSystem<AdsClient>().ShowInterstitial();
    }
}

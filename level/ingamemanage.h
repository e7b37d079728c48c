#pragma once
// The level's rules: a countdown against which every chaser must be killed, the kill counter, the faces dealt
// to the chasers, the win panel, the lethal time-out and the interstitial cadence.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/myenemctr.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/World.h"
#include "platform/display/Texture.h"
#include "platform/ui/UIGraphic.h"

class ingamemanage final : public platform::Component {
    PLATFORM_COMPONENT(ingamemanage)
public:
    std::vector<std::shared_ptr<const platform::Sprite>> sp;  ///< face pictures dealt to the chasers
    std::vector<platform::Handle<myenemctr>> enctr;           ///< chasers found at the first frame
    std::shared_ptr<const platform::SoundClip> pant;          ///< played by chasers on the player character
    std::shared_ptr<const platform::SoundClip> grunt;         ///< played by chasers on the player character
    int b = 0;                                                ///< index of the next face to deal
    int mint = 0;                                             ///< whole minutes of the remaining time
    int sec = 0;                                              ///< whole seconds beyond mint
    int enemnumber = 0;                                       ///< chasers in the level, counted at the first frame
    int enemkiled = 0;  ///< chasers killed so far; each chaser adds one as it dies
    /// Bullets that struck at least one chaser (a bullet flies on and may strike several); the run's report
    /// takes its accuracy from it. Not content.
    long long bulletsThatStruck = 0;
    float mtime = 0.0f;  ///< seconds left of the countdown (the level's limit in the content); kept in
                         ///< whole ticks and written back here every frame
    platform::Handle<platform::UIText> timetxt;      ///< shows the countdown
    platform::Handle<platform::UIText> enemtxt;      ///< shows the kill counter
    bool losegm = false;                             ///< the time ran out with chasers left
    bool onetm = false;                              ///< the outcome is settled; neither win nor loss is acted on again
    platform::Handle<platform::SceneObject> winpnl;  ///< the win panel, inactive until the level is won
    float adstim = 0.0f;                             ///< seconds until the next interstitial; 40 after the first

    static constexpr float kAdInterval = 40.0f;      ///< seconds of unpaused play between interstitials
    static constexpr float kTimeOutDamage = 100.0f;  ///< dealt once to the player character at the time-out
    static constexpr float kRedTextTime = 30.0f;     ///< the time text turns red at or below this

    static void Describe(auto& f) {
        f.Field("sp", &ingamemanage::sp)
            .Field("enctr", &ingamemanage::enctr)
            .Field("pant", &ingamemanage::pant)
            .Field("grunt", &ingamemanage::grunt)
            .Field("b", &ingamemanage::b)
            .Field("mint", &ingamemanage::mint)
            .Field("sec", &ingamemanage::sec)
            .Field("enemnumber", &ingamemanage::enemnumber)
            .AtLeast(0)
            .Field("enemkiled", &ingamemanage::enemkiled)
            .AtLeast(0)
            .Field("mtime", &ingamemanage::mtime)
            .AtLeast(0)
            .Field("timetxt", &ingamemanage::timetxt)
            .Field("enemtxt", &ingamemanage::enemtxt)
            .Field("losegm", &ingamemanage::losegm)
            .Field("onetm", &ingamemanage::onetm)
            .Field("winpnl", &ingamemanage::winpnl)
            .Field("adstim", &ingamemanage::adstim)
            .AtLeast(0);
    }

    void OnStart() override;
    void OnUpdate() override;

    /// The kill counter's text: kills, "/", total.
    std::string KillText() const;
    /// The countdown's text: "00:00" at or below zero, else "0" then "{0:0}:{1:00}" of mint and sec.
    std::string TimeText() const;

    /// Ticks of the countdown per second. Every usual frame rate (24, 25, 30, 48, 50, 60, 90, 100, 120,
    /// 144 a second) is a whole number of ticks, and a frame time given as a float still rounds to its
    /// exact count, so the countdown keeps the true time where summing float seconds drifts below it.
    static constexpr std::int64_t kTicksPerSecond = 70'560'000;

private:
    void DealFaces();
    void WriteKillText();
    /// Takes the remaining time from mtime when it differs from what the countdown last wrote there
    /// (the content's limit at the start, or a value set by other code since).
    void ReadLimit();

    bool warnedTexts_ = false;
    std::int64_t remainingTicks_ = 0;
    float mtimeWritten_ = 0.0f;
    bool limitRead_ = false;
};

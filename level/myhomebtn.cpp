/*
 * Asks for an interstitial when the button starts. The press resets audio and time scale before
 * loading, so a paused level does not leave the home screen frozen or silent.
 */
#include "level/myhomebtn.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/services/AdsClient.h"

using namespace platform;

void myhomebtn::OnStart() {
    Log::Info("", "one");
    GetWorld().GetSystem<AdsClient>().ShowInterstitial();
}

void myhomebtn::myhome() {
    AudioSystem& audio = GetWorld().GetSystem<AudioSystem>();
    audio.SetPaused(false);
    audio.SetVolume(1.0f);
    GetWorld().SetTimeScale(1.0f);
    GetWorld().LoadScene(0);
}

/*
 * Starts the ads client with the home screen and serves its two buttons; with no page address set,
 * the privacy button only logs a warning.
 */
#include "level/homecontrol.h"

#include "platform/core/Log.h"
#include "platform/services/AdsClient.h"
#include "platform/services/UrlOpener.h"

using namespace platform;

void homecontrol::OnStart() { GetWorld().GetSystem<AdsClient>().Initialize(); }

void homecontrol::mygohom(int i) { GetWorld().LoadScene(i); }

void homecontrol::openmypriv() {
    if (privacyPolicyUrl.empty()) {
        Log::Warning("Home", "<color=yellow>Missing setting</color> [privacyPolicyUrl]");
        return;
    }
    GetWorld().GetSystem<UrlOpener>().Open(privacyPolicyUrl);
}

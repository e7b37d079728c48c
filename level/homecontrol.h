#pragma once
// The home screen's buttons: start a level by build index, open the privacy-policy page.

#include <string>

#include "platform/core/World.h"

class homecontrol final : public platform::Component {
    PLATFORM_COMPONENT(homecontrol)
public:
    /// Address of the privacy-policy page; a content setting. Only http and https addresses are opened.
    std::string privacyPolicyUrl;

    static void Describe(auto& f) {
        f.Field("privacyPolicyUrl", &homecontrol::privacyPolicyUrl)
            .Method("mygohom", &homecontrol::mygohomFloat)
            .Method("openmypriv", &homecontrol::openmypriv);
    }

    void OnStart() override;
    /// Loads the scene with build index i (the level buttons).
    void mygohom(int i);
    /// Opens the privacy-policy page in the platform's browser.
    void openmypriv();

private:
    void mygohomFloat(float i) { mygohom(static_cast<int>(i)); }
};

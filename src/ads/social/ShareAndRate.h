#pragma once
// ShareAndRate: what the share, rate and in-house-ad buttons are bound to.
// Sharing goes through the phone's share chooser, titled "Share Via".
#include <string>

#include "platform/core/Component.h"

namespace quorvel {

class ShareAndRate : public Component {
    QUORVEL_COMPONENT(ShareAndRate, Component)
public:
    // Its object exists; the body defaults to this game's configured store page.
    void onCreate() override;

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick();
    void RateUs();
    void InHouseAd();

    const std::string& shareSubject() const { return subject; }
    const std::string& shareBody() const { return body; }

private:
    Routine ShareAndroidText();

    std::string subject = "Quorvel\n";
    std::string body;
};

}  // namespace quorvel

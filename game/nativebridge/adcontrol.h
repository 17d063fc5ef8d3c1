#pragma once
// An inert ad-configuration component kept for scene compatibility: it carries the ad network's
// identifiers and flags but does nothing; all advertising goes through QN::Sdk. Its identifier
// fields are scene values: the sample identifiers live in the template "Adcontrol"
// (content/templates/Adcontrol.json), not in code.
#include <string>

#include "platform/core/component.h"

namespace game {

class Adcontrol : public rs::Component {
public:
    std::string AppID;
    std::string BannerID;
    std::string InterstitialID;
    std::string VideoAd;
    bool ActivateVideoAd = false;
    bool ShowAdAtEveryGameover = false;
    int AdInterval = 0;
    float deltaTime = 0;

    static inline rs::Ref<Adcontrol> instance;  // never set: the component is inert
    static std::string outputMessage;
    static void OutputMessage(const std::string& message) { outputMessage = message; }

    void RequestBanner() {}
    void RequestInterstitial() {}
    void RequestRewardBasedVideo() {}
    void ShowInterstitial() {}
    void ShowRewardBasedVideo() {}
    void ADs() {}
    void ShowAds() {}
};

}  // namespace game

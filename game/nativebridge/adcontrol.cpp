/*
 * Binds the configuration fields to scene data and defines the static message string; the
 * component's request and show methods read none of it.
 */
#include "game/nativebridge/adcontrol.h"

namespace game {

// OutputMessage overwrites this, so it holds just the latest message.
std::string Adcontrol::outputMessage;

RS_COMPONENT(Adcontrol, "Adcontrol") {
    t.field("AppID", &Adcontrol::AppID);
    t.field("BannerID", &Adcontrol::BannerID);
    t.field("InterstitialID", &Adcontrol::InterstitialID);
    t.field("VideoAd", &Adcontrol::VideoAd);
    t.field("ActivateVideoAd", &Adcontrol::ActivateVideoAd);
    t.field("ShowAdAtEveryGameover", &Adcontrol::ShowAdAtEveryGameover);
    t.field("AdInterval", &Adcontrol::AdInterval);
    t.field("deltaTime", &Adcontrol::deltaTime);
}

}  // namespace game

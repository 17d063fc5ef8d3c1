#pragma once
// The main menu: level and coin labels, the play and shop buttons, the privacy and more-games
// pages, the support e-mail label and the share button.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class MenuManager : public rs::Component {
public:
    std::string RateUsUrl;     // not read: the rate button does nothing
    std::string MoreGamesURL;  // not read: more games go through the bridge
    rs::Ref<rs::Text> CurrentLevelText;
    rs::Ref<rs::Text> Totalcoins;
    std::string Subject;
    std::string Body;
    int CurrentLevel = 0;
    int coins = 0;  // not written or read
    rs::Ref<rs::Entity> moreGameTxt;
    rs::Ref<rs::Text> serviceEmail;

    void LoadLevel();
    void Restart();
    void Home();
    void Shop();
    void RateUs() {}
    void MoreGames();
    void ShowPrivacy();
    void ShareClick();

    void onEnable() override;
    void start() override;

private:
    rs::Routine StartShare();
};

}  // namespace game

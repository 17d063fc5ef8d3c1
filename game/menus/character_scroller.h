#pragma once
// The shop's carousel: the characters side by side along x, scrolled by dragging (a touch or the
// mouse), snapping on release so the nearest one stands at the centre, enlarged, brought forward
// and turning. It shows the price and the buttons that fit the centred character, buys with the
// wallet's coins, stores the selection, and offers a rewarded video worth 200 coins.
#include <vector>

#include "game/nativebridge/qn_sdk.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/ui/ui.h"

namespace game {

class Character;

class CharacterScroller : public rs::Component {
public:
    static constexpr int kVideoReward = 200;

    float minScale = 1;
    float maxScale = 1.5f;
    float characterSpace = 3;
    float moveForwardAmount = 2;
    float swipeThresholdX = 5;
    float swipeThresholdY = 30;
    float rotateSpeed = 30;
    float snapTime = 0.3f;
    float resetRotateSpeed = 180;
    float scrollSpeedFactor = 0.25f;
    rs::Vec3 centerPoint{0};
    rs::Vec3 originalScale{1};
    rs::Vec3 originalRotation{0};
    rs::Ref<rs::Text> totalCoins;
    rs::Ref<rs::Text> priceText;
    rs::Ref<rs::Image> priceImg;
    rs::Ref<rs::Button> selectButon;
    rs::Ref<rs::Button> unlockButton;
    rs::Ref<rs::Button> lockButton;
    rs::Color lockColor{0, 0, 0, 1};
    std::vector<rs::Ref<rs::Entity>> listCharacter;
    rs::Ref<rs::Entity> currentCharacter;
    rs::Ref<rs::Entity> lastCurrentCharacter;
    rs::RoutineHandle rotateCoroutine;
    rs::Vec3 startPos{0}, endPos{0};
    float startTime = 0, endTime = 0;
    bool isCurrentCharacterRotating = false;
    bool hasMoved = false;
    rs::Ref<rs::AudioSource> audio;
    rs::AudioClipRef audioC;

    // Buttons.
    void UnlockButton();
    void SelectButton();
    void addMoeny();

    void start() override;
    void update() override;

    // The character nearest the centre in x; the earlier one on a tie. Null for an empty list.
    rs::Entity* nearestToCenter() const;
    // Moves one character by m and sets its scale and depth from its distance to the centre.
    void moveAndScale(rs::Entity& character, const rs::Vec3& m) const;
    bool snapping() const;

private:
    struct Pointer {
        bool down = false, held = false, up = false;
        rs::Vec2 position{0};
    };
    Pointer primaryPointer() const;
    int walletCoins();
    Character* centred() const;
    void refreshButtons(Character& c, int coins);
    void beginRotation();
    void stopRotation(bool reset);
    rs::Routine SnapAndRotate(float snapDistance);
    rs::Routine CRRotateCharacter(rs::Ref<rs::Entity> character);
    rs::Routine CRResetCharacterRotation(rs::Ref<rs::Entity> character);
    rs::Routine Exit();

    QN::AdHandler videoHandler_;
    rs::RoutineHandle snapRoutine_;
    int buttonsShownForCoins_ = -1;
};

}  // namespace game

#pragma once
// A lightning storm: every strike is two short flashes of a light, the camera background and a
// bolt sprite placed at random in the sky, with thunder on the second flash, then a quiet time.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/rendering/rendering.h"

namespace game {

class LightningScript : public rs::Component {
public:
    float minIntensity = 1;
    float maxIntensity = 3;
    float lightDuration = 0.025f;
    float minFlashDelay = 0.05f;
    float maxFlashDelay = 2;
    float minDelay = 5;
    float maxDelay = 15;
    float delay = 0;
    float flashDelay = 0;
    bool isWaiting = false;
    rs::Color mainBackgroundColor;
    rs::Color lightningBackgroundColor;
    float minSize = 0;
    float maxSize = 0;
    // The camera whose background flashes. A scene with one rig per character cannot name the
    // one that plays, so when it is left unset the flashes reach the main camera, the one the
    // player sees, looked up at each flash.
    rs::Ref<rs::Camera> gunCamera;
    rs::Ref<rs::Light> lightObject;
    rs::Ref<rs::AudioSource> lightningSound;
    std::vector<rs::SpriteRef> lightningSprites;
    rs::Ref<rs::SpriteRenderer> lightningSpriteRenderer;
    float x = 0, y = 0;
    rs::Vec3 lightningPos{0};
    float lightningScale = 0;

    void start() override;
    void update() override;

private:
    rs::Routine Strike();
    void flashOn();
    void flashOff();
    rs::Camera* camera();
};

}  // namespace game

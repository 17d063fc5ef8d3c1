/*
 * Runs the storm as a loop between update and the Strike routine. update starts a strike when
 * isWaiting is false and sets the flag; Strike clears it after its closing pause, so one strike
 * runs at a time. The two share delay and flashDelay, which update rolls anew every frame and
 * Strike reads as it reaches each wait. flashOn and flashOff switch the light, background and bolt
 * together, skipping whichever is not there.
 */
#include "game/fpweapons/lightning_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(LightningScript, "LightningScript") {
    t.field("minIntensity", &LightningScript::minIntensity);
    t.field("maxIntensity", &LightningScript::maxIntensity);
    t.field("lightDuration", &LightningScript::lightDuration);
    t.field("minFlashDelay", &LightningScript::minFlashDelay);
    t.field("maxFlashDelay", &LightningScript::maxFlashDelay);
    t.field("minDelay", &LightningScript::minDelay);
    t.field("maxDelay", &LightningScript::maxDelay);
    t.field("delay", &LightningScript::delay);
    t.field("flashDelay", &LightningScript::flashDelay);
    t.field("isWaiting", &LightningScript::isWaiting);
    t.field("mainBackgroundColor", &LightningScript::mainBackgroundColor);
    t.field("lightningBackgroundColor", &LightningScript::lightningBackgroundColor);
    t.field("minSize", &LightningScript::minSize);
    t.field("maxSize", &LightningScript::maxSize);
    t.field("gunCamera", &LightningScript::gunCamera);
    t.field("lightObject", &LightningScript::lightObject);
    t.field("lightningSound", &LightningScript::lightningSound);
    t.field("lightningSprites", &LightningScript::lightningSprites);
    t.field("lightningSpriteRenderer", &LightningScript::lightningSpriteRenderer);
    t.field("x", &LightningScript::x);
    t.field("y", &LightningScript::y);
    t.field("lightningPos", &LightningScript::lightningPos);
    t.field("lightningScale", &LightningScript::lightningScale);
}

rs::Camera* LightningScript::camera() {
    if (rs::Camera* c = gunCamera.get()) return c;
    return rs::Camera::main(engine());
}

void LightningScript::start() {
    if (rs::Light* l = lightObject.get()) l->setEnabled(false);
    // Starts from the same colour that flashOff restores, so the sky does not change shade after
    // the first flash.
    if (rs::Camera* c = camera()) c->backgroundColor = mainBackgroundColor;
}

void LightningScript::update() {
    rs::Random& r = engine().random();
    delay = RandomRange(r, minDelay, maxDelay);
    flashDelay = RandomRange(r, minFlashDelay, maxFlashDelay);
    if (!isWaiting) {
        isWaiting = true;
        startRoutine(Strike());
    }
}

void LightningScript::flashOn() {
    rs::Random& r = engine().random();
    if (rs::Light* l = lightObject.get()) {
        l->setEnabled(true);
        l->intensity = RandomRange(r, minIntensity, maxIntensity);
    }
    if (rs::Camera* c = camera()) c->backgroundColor = lightningBackgroundColor;
    rs::SpriteRenderer* bolt = lightningSpriteRenderer.get();
    if (bolt) {
        bolt->setEnabled(true);
        // With no sprites listed, the bolt keeps the sprite its renderer already has.
        if (!lightningSprites.empty())
            bolt->sprite = lightningSprites[static_cast<size_t>(
                RandomRange(r, 0, static_cast<int>(lightningSprites.size())))];
    }
    // Rolled again on every flash, so the two flashes of one strike can show the bolt in different
    // places and sizes. The integer rolls give whole-unit positions, and the depth stays at 75.
    x = static_cast<float>(RandomRange(r, -100, 100));
    y = static_cast<float>(RandomRange(r, 12, 28));
    lightningPos = {x, y, 75};
    lightningScale = RandomRange(r, minSize, maxSize);
    if (bolt) {
        bolt->transform().setPosition(lightningPos);
        bolt->transform().setLocalScale(rs::Vec3(lightningScale));
    }
}

void LightningScript::flashOff() {
    if (rs::Light* l = lightObject.get()) l->setEnabled(false);
    // Goes back to the configured colour, not to whatever the camera showed before the flash.
    if (rs::Camera* c = camera()) c->backgroundColor = mainBackgroundColor;
    if (rs::SpriteRenderer* bolt = lightningSpriteRenderer.get()) bolt->setEnabled(false);
}

rs::Routine LightningScript::Strike() {
    flashOn();
    co_await rs::Seconds(lightDuration);
    flashOff();
    co_await rs::Seconds(flashDelay);
    flashOn();
    if (rs::AudioSource* s = lightningSound.get()) s->play();
    co_await rs::Seconds(lightDuration);
    flashOff();
    co_await rs::Seconds(delay);
    isWaiting = false;
}

}  // namespace game

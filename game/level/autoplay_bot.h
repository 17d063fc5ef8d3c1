#pragma once
// The --autoplay player. It plays the helicopter game in a loop without a person: it taps Play on
// the menu and Restart on the result screens, and in a level it turns towards the nearest
// "Target" or "Enemy" it can see, by dragging a finger over the look field as a player would,
// and fires by holding a second finger on the HUD's fire button, pressing R when the magazine is
// empty.
//
// It acts only through the input layer (touches and keys, queued like a window's events), never
// by setting game state, so a recording of an autoplay run holds everything the bot did and
// replays bit for bit. During a replay the bot may run beside the tape: the replay throws its
// queued input away, and since it reads the same game state it keeps the same tally.
#include <string>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/message.h"

namespace rs {
class Entity;
}

namespace game {

class AutoplayBot : public rs::Component {
public:
    float menuDelay = 1.0f;     // seconds on a menu or result screen before tapping its button
    float aimTolerance = 1.0f;  // degrees off the target at which it fires
    float lookGain = 0.3f;      // share of the aiming error the finger closes each frame
    int levelsWon = 0;          // levels decided since the bot started, by their result
    int levelsLost = 0;
    // Ends the run (Engine::quit) once this many levels are decided; 0 plays on.
    int levelsToPlay = 0;
    // Plays as on a phone: fingers only, no keys (the guns reload by themselves when empty).
    bool touchOnly = false;

    void update() override;

    // The nearest target whose aim point a ray from `eye` reaches unobstructed, or null.
    rs::Entity* nearestVisibleTarget(const rs::Vec3& eye, rs::Vec3& aimPoint) const;

private:
    void tapScreenButton(const rs::MessageId& method);
    void playLevel();
    void liftFireFinger();
    void liftAllFingers();

    std::string scene_;
    float sceneTime_ = 0;
    bool tapDown_ = false;  // the tap finger is on a screen button; it lifts next frame
    rs::Vec2 tapAt_{0};
    rs::LogOnce noButtonWarning_;
    bool lookDown_ = false;
    rs::Vec2 lookAt_{0};
    bool fireDown_ = false;
    rs::Vec2 fireAt_{0};
    int holdFrames_ = 0;
    int reloadCooldown_ = 0;
    bool reloadKeyDown_ = false;
};

}  // namespace game

#pragma once
// The --autoplay player. It plays the helicopter game in a loop without a person: Play on the
// menu, Restart on the result screens, and in a level it turns towards the nearest "Target" or
// "Enemy" it can see, by dragging a finger over the look field as a player would, and fires
// through the HUD's fire button (the mouse held over it, so the guns that read the mouse button
// fire too), pressing R when the magazine is empty.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rs {
class Entity;
}

namespace game {

class AutoplayBot : public rs::Component {
public:
    float menuDelay = 1.0f;     // seconds on a menu or result screen before pressing its button
    float aimTolerance = 1.0f;  // degrees off the target at which it fires
    float lookGain = 0.3f;      // share of the aiming error the finger closes each frame

    void update() override;

    // The nearest target whose aim point a ray from `eye` reaches unobstructed, or null.
    rs::Entity* nearestVisibleTarget(const rs::Vec3& eye, rs::Vec3& aimPoint) const;

private:
    void pressScreenButton(const char* method);
    void playLevel();
    void releaseAll();

    std::string scene_;
    float sceneTime_ = 0;
    bool pressedScreenButton_ = false;
    bool fingerDown_ = false;
    rs::Vec2 finger_{0};
    bool mouseDown_ = false;
    int holdFrames_ = 0;
    int reloadCooldown_ = 0;
    bool reloadKeyDown_ = false;
};

}  // namespace game

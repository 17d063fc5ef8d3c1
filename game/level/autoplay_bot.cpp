#include "game/level/autoplay_bot.h"

#include <algorithm>
#include <cmath>

#include "game/common/messages.h"
#include "game/common/scenes.h"
#include "game/common/tags.h"
#include "game/controls/fixed_touch_field.h"
#include "game/controls/fps_controller_tamo.h"
#include "game/controls/shoot_button.h"
#include "game/fpweapons/gun_script_base.h"
#include "game/menus/menu_manager.h"
#include "game/menus/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(AutoplayBot, "AutoplayBot") {
    t.field("menuDelay", &AutoplayBot::menuDelay);
    t.field("aimTolerance", &AutoplayBot::aimTolerance);
    t.field("lookGain", &AutoplayBot::lookGain);
    t.field("levelsWon", &AutoplayBot::levelsWon);
    t.field("levelsLost", &AutoplayBot::levelsLost);
    t.field("touchOnly", &AutoplayBot::touchOnly);
}

namespace {
// The look finger goes down first and stays down while the bot plays, so it is the first touch
// on screen; the second finger taps FIRE and the screens' buttons.
constexpr int kLookFinger = 0;
constexpr int kTapFinger = 1;
constexpr int kHoldFrames = 12;  // frames the trigger is held before it is released and tapped again

rs::Vec3 aimPointOf(rs::Entity& target) {
    if (rs::Collider* c = target.getComponentInChildren<rs::Collider>()) return c->bounds().center;
    return target.transform().position() + rs::Vec3(0, 1, 0);
}

float yawOf(const rs::Vec3& d) {
    return std::atan2(d.x, d.z) * rs::math::kRadToDeg;
}
float pitchOf(const rs::Vec3& d) {
    return std::asin(std::clamp(glm::normalize(d).y, -1.0f, 1.0f)) * rs::math::kRadToDeg;
}
float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    return (a < 0 ? a + 360.0f : a) - 180.0f;
}
bool centreOf(const rs::Entity& e, rs::Vec2& out) {
    const rs::RectTransform* r = e.getComponent<rs::RectTransform>();
    if (!r) return false;
    const rs::PixelRect& p = r->screenRect();
    out = {p.x + p.width * 0.5f, p.y + p.height * 0.5f};
    return true;
}
// The centre of an active, interactable button bound to `method`.
bool buttonFor(rs::Engine& e, const std::string& method, rs::Vec2& out) {
    for (rs::Button* b : e.findObjectsOfType<rs::Button>()) {
        if (!b->interactable) continue;
        for (const rs::UiCallback& call : b->onClick)
            if (call.method == method && centreOf(b->entity(), out)) return true;
    }
    return false;
}
}  // namespace

void AutoplayBot::update() {
    rs::Engine& e = engine();
    const std::string& scene = e.scenes().activeName();
    if (scene != scene_) {
        if (scene_ == scenes::Game && scene == scenes::GameWin) ++levelsWon;
        if (scene_ == scenes::Game && scene == scenes::GameOver) ++levelsLost;
        scene_ = scene;
        sceneTime_ = 0;
        liftAllFingers();
        if (levelsToPlay > 0 && levelsWon + levelsLost >= levelsToPlay) {
            e.quit();
            return;
        }
    }
    sceneTime_ += e.time().unscaledDeltaTime();
    if (scene == scenes::Menu)
        tapScreenButton(msg::LoadLevel);
    else if (scene == scenes::GameWin || scene == scenes::GameOver)
        tapScreenButton(msg::Restart);
    else
        playLevel();
}

void AutoplayBot::tapScreenButton(const rs::MessageId& method) {
    rs::Input& in = engine().input();
    if (tapDown_) {
        // Up where it went down: the button sees a completed tap and clicks.
        in.touchUp(kTapFinger, tapAt_);
        tapDown_ = false;
        sceneTime_ = 0;  // should the tap not take, the next comes a delay later
        return;
    }
    if (sceneTime_ < menuDelay) return;
    if (!buttonFor(engine(), method.name(), tapAt_)) {
        noButtonWarning_.warning(engine().log(), "autoplay: \"{}\" has no button that calls {}", scene_,
                                 method.name());
        return;
    }
    in.touchDown(kTapFinger, tapAt_);
    tapDown_ = true;
}

void AutoplayBot::liftFireFinger() {
    if (fireDown_) engine().input().touchUp(kTapFinger, fireAt_);
    fireDown_ = false;
    holdFrames_ = 0;
}

void AutoplayBot::liftAllFingers() {
    rs::Input& in = engine().input();
    liftFireFinger();
    if (tapDown_) in.touchUp(kTapFinger, tapAt_);
    if (lookDown_) in.touchUp(kLookFinger, lookAt_);
    if (reloadKeyDown_) in.releaseKey(rs::Key::R);
    tapDown_ = lookDown_ = reloadKeyDown_ = false;
}

rs::Entity* AutoplayBot::nearestVisibleTarget(const rs::Vec3& eye, rs::Vec3& aimPoint) const {
    rs::Engine& e = const_cast<rs::Engine&>(engine());
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    // Whatever counts for the level ("Enemy") comes first; other targets only when none is in
    // sight. An enemy may be a marker inside the body that is hit, or the body itself.
    for (const char* tag : {tags::Enemy, tags::Target}) {
        rs::Entity* best = nullptr;
        float bestDistance = rs::kInfinity;
        for (rs::Entity* target : e.findAllWithTag(tag)) {
            if (!target->activeInHierarchy()) continue;
            const rs::Vec3 point = aimPointOf(*target);
            const rs::Vec3 to = point - eye;
            const float distance = glm::length(to);
            if (distance < 1e-3f || distance >= bestDistance) continue;
            rs::RaycastHit hit;
            rs::QueryFilter filter;
            filter.triggers = rs::QueryTriggers::Ignore;
            if (world && world->raycast(eye, to / distance, hit, distance + 0.5f, filter)) {
                rs::Entity* blocker = hit.entity();
                if (!blocker) continue;
                const bool onTarget = blocker->transform().isChildOf(target->transform()) ||
                                      target->transform().isChildOf(blocker->transform());
                if (!onTarget && hit.distance < distance) continue;
            }
            best = target;
            bestDistance = distance;
            aimPoint = point;
        }
        if (best) return best;
    }
    return nullptr;
}

void AutoplayBot::playLevel() {
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    if (reloadKeyDown_) {
        in.releaseKey(rs::Key::R);
        reloadKeyDown_ = false;
    }
    if (reloadCooldown_ > 0) --reloadCooldown_;
    rs::Camera* camera = rs::Camera::main(e);
    if (!camera) return liftFireFinger();

    GunScriptBase* gun = e.findObjectOfType<GunScriptBase>();
    if (gun && gun->currentAmmo <= 0 && reloadCooldown_ == 0 && !touchOnly) {
        // The launchers refill by themselves; R is simply not read by them.
        in.pressKey(rs::Key::R);
        reloadKeyDown_ = true;
        reloadCooldown_ = 30;
    }

    rs::Transform& eye = camera->transform();
    rs::Vec3 aimPoint{0};
    rs::Entity* target = nearestVisibleTarget(eye.position(), aimPoint);
    if (!target) return liftFireFinger();

    const rs::Vec3 forward = eye.forward();
    const rs::Vec3 wanted = glm::normalize(aimPoint - eye.position());
    const float yawError = wrap180(yawOf(wanted) - yawOf(forward));
    const float pitchError = pitchOf(wanted) - pitchOf(forward);

    // Without a look field the bot cannot turn (it moves nothing but fingers); it still fires at
    // whatever comes into its sights.
    if (FixedTouchField* look = e.findObjectOfType<FixedTouchField>()) {
        if (!lookDown_) {
            if (centreOf(look->entity(), lookAt_)) {
                in.touchDown(kLookFinger, lookAt_);
                lookDown_ = true;
            }
        } else {
            // The controller turns by the finger's pixels times its sensitivity, so the finger
            // moves by the share of the error to close this frame over that sensitivity. Each
            // step stays well under half a turn, which the controller's smoothing would take the
            // short way round.
            float sensitivity = 1;
            if (auto* c = e.findObjectOfType<FPSControllerTAMO::FpsControllerTAMO>())
                sensitivity = std::max(0.01f, std::abs(c->mouseSensitivity));
            auto step = [&](float error) {
                return std::clamp(error * lookGain, -20.0f, 20.0f) / sensitivity;
            };
            lookAt_ += rs::Vec2(step(yawError), step(pitchError));
            in.touchMove(kLookFinger, lookAt_);
        }
    }

    const bool aligned = std::abs(yawError) < aimTolerance && std::abs(pitchError) < aimTolerance;
    ShootButton* button = e.findObjectOfType<ShootButton>();
    if (!aligned || !button) return liftFireFinger();
    // Hold the trigger for a few frames, then let go, so that the guns that fire on taps fire
    // too (a completed tap is a click).
    if (!fireDown_) {
        if (!centreOf(button->entity(), fireAt_)) return;
        in.touchDown(kTapFinger, fireAt_);
        fireDown_ = true;
        holdFrames_ = 0;
    } else if (++holdFrames_ >= kHoldFrames) {
        liftFireFinger();
    }
}

}  // namespace game

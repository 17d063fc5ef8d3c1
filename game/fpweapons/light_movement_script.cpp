/*
 * Eases the light toward a target point that is picked anew around StartPos at short intervals,
 * and sets its brightness from smooth noise. start has to run first, as it records the centre and
 * the noise offset that update reads.
 */
#include "game/fpweapons/light_movement_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(LightMovementScript, "LightMovementScript") {
    t.field("StartPos", &LightMovementScript::StartPos);
    t.field("randomPos", &LightMovementScript::randomPos);
    t.field("minIntensity", &LightMovementScript::minIntensity);
    t.field("maxIntensity", &LightMovementScript::maxIntensity);
    t.field("random", &LightMovementScript::random);
    t.field("TimeSinceRandomRefresh", &LightMovementScript::TimeSinceRandomRefresh);
}

namespace {
constexpr float kRefreshInterval = 0.1f;
constexpr float kDriftSpeed = 0.2f;
}  // namespace

void LightMovementScript::start() {
    StartPos = transform().position();
    // A random offset into the noise, so lights started together do not flicker in step.
    random = RandomRange(engine().random(), 0.0f, 25000.0f);
}

void LightMovementScript::update() {
    rs::Engine& e = engine();
    const float dt = e.time().deltaTime();
    // The default of 9999 makes the first update pick a target at once, before the zero randomPos
    // can pull the light toward the origin.
    if (TimeSinceRandomRefresh > kRefreshInterval) {
        randomPos = StartPos + e.random().insideUnitSphere();
        TimeSinceRandomRefresh = 0;
    } else {
        TimeSinceRandomRefresh += dt;
    }
    rs::Transform& t = transform();
    // A 0.02 second frame covers 0.02 * 0.2 = 0.004 of the remaining gap, so the drift stays slow.
    t.setPosition(t.position() + (randomPos - t.position()) * rs::math::clamp01(dt * kDriftSpeed));
    if (rs::Light* light = getComponent<rs::Light>()) {
        const float n = rs::perlinNoise(random, static_cast<float>(e.time().time()));
        light->intensity = minIntensity + (maxIntensity - minIntensity) * n;
    }
}

}  // namespace game

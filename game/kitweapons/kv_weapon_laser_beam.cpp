/*
 * Activate rewinds the beam's clock and shows its line, SetPositions then lays it between two
 * points, and update dims both end colours along the curve until the time runs out and ResetBeam
 * hides it again. All of them work through the cached actualLine, so without a line renderer on
 * the entity nothing is drawn.
 */
#include "game/kitweapons/kv_weapon_laser_beam.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/entity.h"

namespace game {

RS_COMPONENT(KvWeaponLaserBeam, "KvWeaponLaserBeam") {
    t.field("isActive", &KvWeaponLaserBeam::isActive);
    t.field("timeToLive", &KvWeaponLaserBeam::timeToLive);
    t.field("actualTimeToLive", &KvWeaponLaserBeam::actualTimeToLive);
    t.field("startWidth", &KvWeaponLaserBeam::startWidth);
    t.field("endWidth", &KvWeaponLaserBeam::endWidth);
    t.field("actualIntensityCurve", &KvWeaponLaserBeam::actualIntensityCurve);
    t.field("curveTime", &KvWeaponLaserBeam::curveTime);
    t.field("actualintensity", &KvWeaponLaserBeam::actualintensity);
    t.field("actualLine", &KvWeaponLaserBeam::actualLine);
    t.field("startColor", &KvWeaponLaserBeam::startColor);
    t.field("endColor", &KvWeaponLaserBeam::endColor);
    t.field("startPointParent", &KvWeaponLaserBeam::startPointParent);
}

namespace {
rs::Color scaled(const rs::Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

void KvWeaponLaserBeam::start() {
    actualLine = entity().getComponent<rs::LineRenderer>();
}

// Widths are computed from the unscaled fields, so calling this again with another factor replaces
// the old width instead of compounding it.
void KvWeaponLaserBeam::InitializeLine(float widthFactor, rs::Entity* initialPos) {
    if (rs::LineRenderer* line = entity().getComponent<rs::LineRenderer>()) {
        actualLine = line;
        line->startWidth = startWidth * widthFactor;
        line->endWidth = endWidth * widthFactor;
    }
    startPointParent = initialPos;
}

void KvWeaponLaserBeam::Activate(float time) {
    if (!actualLine) actualLine = entity().getComponent<rs::LineRenderer>();
    timeToLive = time;
    // The reset copies timeToLive into the countdown, so the new life must be stored before it; it
    // also clears isActive and hides the line, so both are switched on after it.
    ResetBeam();
    isActive = true;
    if (rs::LineRenderer* line = actualLine.get()) line->setEnabled(true);
}

void KvWeaponLaserBeam::ResetBeam() {
    actualTimeToLive = timeToLive;
    isActive = false;
    curveTime = 0;
    if (rs::LineRenderer* line = actualLine.get()) {
        line->setEnabled(false);
        line->startColor = startColor;
        line->endColor = endColor;
    }
}

void KvWeaponLaserBeam::SetPositions(rs::Vec3 start, rs::Vec3 end) {
    rs::LineRenderer* line = actualLine.get();
    if (!line) return;
    if (line->positionCount() < 2) line->setPositionCount(2);
    line->setPosition(0, start);
    line->setPosition(1, end);
    // A tiled beam texture keeps its scale whatever the beam's length.
    line->material().setFloat("_Tile", glm::distance(start, end));
}

void KvWeaponLaserBeam::update() {
    rs::LineRenderer* line = actualLine.get();
    if (!isActive || !line) return;
    // Tested before the countdown, so the frame that uses up the time still draws the curve's end.
    // With a life of 0.25 s and frames of 0.125 s, curveTime reads 0.5, then 1, and the third
    // update hides the beam.
    if (actualTimeToLive <= 0) {
        ResetBeam();
        return;
    }
    const float dt = engine().time().deltaTime();
    actualTimeToLive -= dt;
    // A beam of no life reads the curve's end at once and hides on the next frame.
    curveTime += timeToLive > 0 ? dt / timeToLive : 1.0f;
    actualintensity = actualIntensityCurve.evaluate(curveTime);
    // Scaled from the stored colours, not the line's current ones, so the dimming does not build
    // up from frame to frame.
    line->startColor = scaled(startColor, actualintensity);
    line->endColor = scaled(endColor, actualintensity);
}

}  // namespace game

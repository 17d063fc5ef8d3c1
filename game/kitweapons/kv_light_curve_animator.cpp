/*
 * Scales a light, and optionally a glowing material, by a curve read at engine time. start records
 * the light's intensity and range and the material's emission as base values; update multiplies
 * those bases by the curve while active. Without a light on the same entity the component logs a
 * warning and destroys itself.
 */
#include "game/kitweapons/kv_light_curve_animator.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"

namespace game {

namespace {
const char* const kEmission = "_EmissionFactor";
}

RS_COMPONENT(KvLightCurveAnimator, "KvLightCurveAnimator") {
    t.field("LightComp", &KvLightCurveAnimator::LightComp);
    t.field("LightFactor", &KvLightCurveAnimator::LightFactor);
    t.field("LightMaterial", &KvLightCurveAnimator::LightMaterial);
    t.field("affectRange", &KvLightCurveAnimator::affectRange);
    t.field("ActualLightFactor", &KvLightCurveAnimator::ActualLightFactor);
    t.field("ActualLightMaterialFactor", &KvLightCurveAnimator::ActualLightMaterialFactor);
    t.field("ActualLightRange", &KvLightCurveAnimator::ActualLightRange);
    t.field("FactorSpeed", &KvLightCurveAnimator::FactorSpeed);
    t.field("active", &KvLightCurveAnimator::active);
    t.field("randomStart", &KvLightCurveAnimator::randomStart);
}

void KvLightCurveAnimator::start() {
    rs::Light* light = entity().getComponent<rs::Light>();
    if (!light) {
        engine().log().warning(
            "Light curve animator script can\u00b4t find light component on gameobject : {}{}",
            entity().name(), "Destroying Component...");
        engine().destroy(*this);
        return;
    }
    LightComp = light;
    // Captured once, because update overwrites the light's own values; multiplying those instead
    // would compound the curve from frame to frame.
    ActualLightFactor = light->intensity;
    ActualLightRange = light->range;
    if (rs::Renderer* r = LightMaterial.get()) ActualLightMaterialFactor = r->material().getFloat(kEmission);
    randomStart = RandomRange(engine().random(), 0.0f, 0.9f);
}

void KvLightCurveAnimator::update() {
    rs::Light* light = LightComp.get();
    // Clearing active leaves the light at its last written values, not at the base ones.
    if (!light || !active) return;
    const float t = static_cast<float>(engine().time().time());
    // With t 3, randomStart 0.5 and FactorSpeed 2 the curve is read at 7; a value of 0.5 there
    // turns a base intensity of 4 into 2.
    const float f = LightFactor.evaluate((t + randomStart) * FactorSpeed);
    light->intensity = ActualLightFactor * f;
    if (affectRange) light->range = ActualLightRange * f;
    // The glowing mesh runs without the random offset, so meshes that share a curve pulse together.
    if (rs::Renderer* r = LightMaterial.get())
        r->material().setFloat(kEmission, ActualLightMaterialFactor * LightFactor.evaluate(t * FactorSpeed));
}

}  // namespace game
